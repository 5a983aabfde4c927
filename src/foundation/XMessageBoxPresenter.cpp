#include "foundation/XMessageBoxPresenter.h"

#include "foundation/XLog.h"

#include <atomic>

namespace
{
    std::atomic<XMessageBoxPresenter*> registered { nullptr };

    bool showThroughPresenter (const char* origin, XMessageBoxPresenter::Icon icon,
                               XMessageBoxPresenter::Buttons buttons, const juce::String& message)
    {
        if (auto* presenter = XMessageBoxPresenter::getInstance())
            return presenter->showMessageBox (icon, buttons, message);

        XUtility::XlogMessageString (XUtility::XlogError,
                                     juce::String (origin) + ": No message box presenter, not shown: " + message);
        return false;
    }
}

XMessageBoxPresenter* XMessageBoxPresenter::setInstance (XMessageBoxPresenter* presenter) noexcept
{
    return registered.exchange (presenter);
}

XMessageBoxPresenter* XMessageBoxPresenter::getInstance() noexcept
{
    return registered.load();
}

bool XshowOkCancelQuestionBox (const juce::String& message)
{
    return showThroughPresenter ("XshowOkCancelQuestionBox", XMessageBoxPresenter::Icon::question,
                                 XMessageBoxPresenter::Buttons::yesNo, message);
}

bool XshowOkCancelWarningBox (const juce::String& message)
{
    return showThroughPresenter ("XshowOkCancelWarningBox", XMessageBoxPresenter::Icon::warning,
                                 XMessageBoxPresenter::Buttons::okCancel, message);
}

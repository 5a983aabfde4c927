#include "foundation/XMessageBoxPresenter.h"

#include "foundation/XLog.h"

#include <atomic>

namespace
{
    std::atomic<XMessageBoxPresenter*> registered { nullptr };

    /** The registered presenter; logs what could not be shown when there is none. */
    XMessageBoxPresenter* presenterFor (const char* origin, const juce::String& message)
    {
        if (auto* presenter = XMessageBoxPresenter::getInstance())
            return presenter;

        XUtility::XlogMessageString (XUtility::XlogError,
                                     juce::String (origin) + ": No message box presenter, not shown: " + message);
        return nullptr;
    }

    bool showThroughPresenter (const char* origin, XMessageBoxPresenter::Icon icon,
                               XMessageBoxPresenter::Buttons buttons, const juce::String& message)
    {
        if (auto* presenter = presenterFor (origin, message))
            return presenter->showMessageBox (icon, buttons, message);

        return false;
    }

    juce::File chooseThroughPresenter (const char* origin, XMessageBoxPresenter::FileMode mode, const juce::String& title,
                                       const juce::File& folder, const juce::String& pattern)
    {
        if (auto* presenter = presenterFor (origin, title))
            return presenter->chooseFile (mode, title, folder, pattern);

        return {};
    }

    using Icon = XMessageBoxPresenter::Icon;
    using Buttons = XMessageBoxPresenter::Buttons;
}

XMessageBoxPresenter* XMessageBoxPresenter::setInstance (XMessageBoxPresenter* presenter) noexcept
{
    return registered.exchange (presenter);
}

XMessageBoxPresenter* XMessageBoxPresenter::getInstance() noexcept
{
    return registered.load();
}

void XshowInformationBox (const juce::String& message)
{
    showThroughPresenter ("XshowInformationBox", Icon::information, Buttons::ok, message);
}

bool XshowWarningOkCancelBox (const juce::String& message)
{
    return showThroughPresenter ("XshowWarningOkCancelBox", Icon::warning, Buttons::okCancel, message);
}

bool XshowQuestionYesNoBox (const juce::String& message)
{
    return showThroughPresenter ("XshowQuestionYesNoBox", Icon::question, Buttons::yesNo, message);
}

bool XshowQuestionOkCancelBox (const juce::String& message)
{
    return showThroughPresenter ("XshowQuestionOkCancelBox", Icon::question, Buttons::okCancel, message);
}

int XshowQuestionYesNoCancelBox (const juce::String& message)
{
    // Cancel, not the second button: "No" often means "go on without saving".
    if (auto* presenter = presenterFor ("XshowQuestionYesNoCancelBox", message))
        return presenter->showYesNoCancelBox (message);

    return XMessageBoxPresenter::cancelAnswer;
}

bool XshowTextInputBox (const juce::String& title, const juce::String& message, juce::String& text, bool isPassword)
{
    if (auto* presenter = presenterFor ("XshowTextInputBox", message))
        return presenter->showTextInputBox (title, message, text, isPassword);

    return false;
}

bool XshowOkCancelQuestionBox (const juce::String& message)
{
    return showThroughPresenter ("XshowOkCancelQuestionBox", Icon::question, Buttons::yesNo, message);
}

bool XshowOkCancelWarningBox (const juce::String& message)
{
    return showThroughPresenter ("XshowOkCancelWarningBox", Icon::warning, Buttons::okCancel, message);
}

juce::File chooseFileToOpen (const juce::String& title, const juce::File& folder, const juce::String& pattern)
{
    return chooseThroughPresenter ("chooseFileToOpen", XMessageBoxPresenter::FileMode::open, title, folder, pattern);
}

juce::File chooseFileToSave (const juce::String& title, const juce::File& folder, const juce::String& pattern)
{
    return chooseThroughPresenter ("chooseFileToSave", XMessageBoxPresenter::FileMode::save, title, folder, pattern);
}

juce::File chooseDirectory (const juce::String& title, const juce::File& folder)
{
    return chooseThroughPresenter ("chooseDirectory", XMessageBoxPresenter::FileMode::directory, title, folder, {});
}

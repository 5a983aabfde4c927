/*
 * Wraps content owned by the caller in a window that deletes itself, and turns the end of its
 * modal state into a result for the listeners. The content's own buttons, the close button and
 * Escape all lead to that same end; for the last two the window first asks the content which
 * result to give. Deleting the window directly is the one way out that reports nothing.
 */
#include "gui/widgets/XAsyncModalDialog.h"

#include "foundation/XLog.h"
#include "gui/widgets/DialogWindowFitting.h"
#include "gui/widgets/XModalDialogResultListener.h"

namespace
{
    const juce::Colour dialogBackground { 0xffd3d3d3 };

    /** A dialog window whose close button and Escape end it with the
        content's dismiss result instead of hiding it (which would report 0). */
    class ModalDialogWindow final : public juce::DialogWindow
    {
    public:
        ModalDialogWindow (juce::Component& content, const juce::String& title, bool resizable, bool escapeCloses)
            : DialogWindow (title, dialogBackground, escapeCloses, true),
              escapeEndsDialog (escapeCloses)
        {
            setUsingNativeTitleBar (true);
            // The window takes its size from the content here, so centring has to follow.
            setContentNonOwned (&content, true);
            centreAroundComponent (nullptr, getWidth(), getHeight());
            setResizable (resizable, false);
        }

        void closeButtonPressed() override
        {
            exitModalState (dismissResult());
        }

        bool escapeKeyPressed() override
        {
            // Returning false leaves the key unhandled, so the dialog stays open.
            if (! escapeEndsDialog)
                return false;

            closeButtonPressed();
            return true;
        }

    private:
        int dismissResult()
        {
            if (auto* declared = dynamic_cast<DialogDismissResult*> (getContentComponent()))
                return declared->getDismissResult();

            return 0;
        }

        const bool escapeEndsDialog;
    };
}

void XlaunchAsyncModalDialog (juce::Component* content, const juce::String& title,
                              bool resizable, bool escapeCloses, int resultId)
{
    // Checked first because the window takes the content by reference.
    if (content == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XlaunchAsyncModalDialog: No content to show for " + title);
        return;
    }

    auto* window = new ModalDialogWindow (*content, title, resizable, escapeCloses);
    DialogWindowFitting::fitWithin (*window, DialogWindowFitting::getScreenArea (*window));
    juce::ModalComponentManager::Callback* callback = nullptr;

    // A window deleted while open (XcloseDialogWindowWithoutResult) reports nothing.
    if (resultId > 0)
        callback = juce::ModalCallbackFunction::create ([resultId, shown = juce::Component::SafePointer<juce::Component> (window)] (int modalResult)
        {
            // On a normal end JUCE runs this callback before it deletes the window, so the pointer
            // is still set and the result goes out.
            if (shown != nullptr)
                XModalDialogResultListener::XdispatchResult (modalResult, resultId);
        });

    // JUCE takes over the callback, and the last argument makes it delete the window on dismissal.
    // The call does not wait for the user.
    window->enterModalState (true, callback, true);

    // Has to follow the modal call, which gives the focus to the window.
    content->grabKeyboardFocus();
}

void XcloseDialogWindowWithoutResult (juce::Component& content)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
    {
        // Detached first, so that the content outlives the window and the caller can still delete
        // it.
        window->clearContentComponent();
        delete window;
    }
}

#pragma once

#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XDialogScreenListener.h"
#include "gui/widgets/XModalDialogResultListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The base of every dialog. A concrete dialog is also a component; its
    buttons and keys store the dialog's outputs and then call XendDialog.
    Shown in a dialog window (XlaunchAsyncModalDialog), the result ends the
    window and reaches the launcher's listeners; shown anywhere else it goes
    to the dialog's own listeners, under the dialog's result identifier.

    A window closed by its close button answers getDismissResult: 0 unless
    a dialog stores and reports what its Cancel does.

    Message thread only.
*/
class XBaseDialog : public XDialogScreenListener,
                    public DialogDismissResult
{
public:
    ~XBaseDialog() override = default;

    /** Screens of these dialogs report nothing the dialog acts on. */
    void XdialogScreenAction (int) override {}

    int getDismissResult() override { return 0; }

    //==============================================================================
    /** Listeners are not owned; null and one already added are ignored. */
    void XaddResultListener (XModalDialogResultListener* listener);
    void XremoveResultListener (XModalDialogResultListener* listener);

    void XsetResultId (int id) noexcept  { resultId = id; }
    int XgetResultId() const noexcept    { return resultId; }

    /** Tells the own listeners, the last added first; one may remove itself
        (or others) during its call without another being skipped. */
    void XnotifyDialogResult (int result);

    //==============================================================================
    /** The look shared by the dialogs. */
    static inline const juce::Colour backgroundColour { 0xffbfc6cd };
    static inline const juce::Colour frameColour { 0xff555555 };
    static inline const juce::Colour editorBackground { 0xffeeeeee };

    static constexpr int buttonWidth = 70;
    static constexpr int buttonHeight = 30;

    /** Ok left and Cancel right at the bottom of an area of width x height. */
    static void XplaceTwoButtons (juce::Component& ok, juce::Component& cancel, int width, int height);

    /** One button centred at the bottom. */
    static void XplaceOneButton (juce::Component& button, int width, int height);

    /** The prompts' background with a one-pixel dark grey frame. */
    static void XpaintFramedBackground (juce::Graphics& g, juce::Rectangle<int> area);

    /** A titled group box of a screen of the given width: a rounded outline
        from x 50 to 50 short of the right edge, its title inside the top. */
    static void XpaintGroupBox (juce::Graphics& g, int screenWidth, int top, int height, const juce::String& title);

protected:
    /** Ends the dialog: the window around dialogComponent takes the result,
        or, with none, the own listeners hear of it. */
    void XendDialog (juce::Component& dialogComponent, int result);

private:
    juce::Array<XModalDialogResultListener*> resultListeners;
    int resultId = -1;
};

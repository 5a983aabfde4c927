/*
 * Puts the device control IP screen in a scroll window with "Ok" and "Cancel" below it.
 * XsetDeviceList starts a new round by clearing the accepted flag and filling the screen; "Ok" is
 * the only path that writes the edited values back and sets the flag again.
 */
#include "gui/dialogs/XConsoleDeviceIPMappingDialog.h"
#include "gui/dialogs/XScrolledDialogLayout.h"

XConsoleDeviceIPMappingDialog::XConsoleDeviceIPMappingDialog()
{
    scrollWindow.setViewedComponent (&screen, false);
    addAndMakeVisible (scrollWindow);

    XScrolledDialogLayout::XprepareOkCancel (okButton, cancelButton, *this, *this);
    setWantsKeyboardFocus (true);
    setSize (640, 130);
}

XConsoleDeviceIPMappingDialog::~XConsoleDeviceIPMappingDialog()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
    scrollWindow.setViewedComponent (nullptr, false);
}

void XConsoleDeviceIPMappingDialog::XsetDeviceList (const juce::String& controlIP, XGenericFieldBuffer* values,
                                                    const juce::OwnedArray<XGenericParameterKeyDefinition>* descriptors)
{
    accepted = false;
    screen.XsetDeviceList (controlIP, values, descriptors);
}

void XConsoleDeviceIPMappingDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsoleDeviceIPMappingDialog::resized()
{
    XScrolledDialogLayout::XlayOut (scrollWindow, screen, minimumScreenWidth, getWidth(), getHeight());
    XScrolledDialogLayout::XplaceOkCancel (okButton, cancelButton, getWidth(), getHeight());
}

void XConsoleDeviceIPMappingDialog::focusGained (FocusChangeType)
{
    // The dialog itself takes no text, so the focus it receives is passed on to the screen.
    screen.grabKeyboardFocus();
}

void XConsoleDeviceIPMappingDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // The values are written and the flag is set before the dialog ends, so both are in place
        // for whoever handles the result.
        screen.XapplyChanges();
        accepted = true;
        XendDialog (*this, 0);
    }
    else if (button == &cancelButton)
    {
        XendDialog (*this, 1);
    }
}

#pragma once

#include "gui/dialogs/XDeviceSetupScreen.h"
#include "gui/widgets/XTextEditor.h"

/**
    The "General" tab of the serial-bridge set-up dialog: the bridge's name
    and its identity (MAC address, model, firmware version), read from its
    proxy at every paint.

    The name has an edit cycle ("Modify", then "Apply" or "Cancel", Return or
    Escape in the field, "Modify" enabled only while the bridge is online).
    A new name is checked (not the current one, not blank, not another known
    device's) and confirmed, but a bridge has no command that takes a name:
    nothing is sent, and the field always shows the bridge's name again.

    Message thread only; the boxes are modal. A device destroyed while a box
    is open is let go of; the edit then just ends.
*/
class XIP232DeviceSetupGeneralScreen final : public XDeviceSetupScreen,
                                             private juce::TextEditor::Listener
{
public:
    static constexpr int nameFrameHeight = 55, identityFrameHeight = 105;

    XIP232DeviceSetupGeneralScreen();
    ~XIP232DeviceSetupGeneralScreen() override;

    /** Attaches, leaves any name editing and shows the bridge's name. */
    void XsetPhysicalDevice (XPhysicalDevice* device) override;

    /** Leaves any name editing, then detaches. */
    void XclearPhysicalDevice() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override     { repaint(); }
    void buttonClicked (juce::Button* button) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    bool isEditing() const noexcept                         { return editing; }
    bool areSectionsShown() const noexcept                  { return sectionsShown; }
    int getNameSectionTop() const noexcept                  { return nameTop; }
    int getIdentitySectionTop() const noexcept              { return identityTop; }

    juce::TextEditor& getNameField() noexcept               { return nameField; }
    juce::TextButton& getModifyButton() noexcept            { return modifyButton; }
    juce::TextButton& getCancelButton() noexcept            { return cancelButton; }

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    void startNameEdit();

    /** Checks the typed name and asks for it, telling the user what is wrong
        with it; the name is not sent (the bridge takes none). */
    void xapplyDeviceName();

    /** Ends editing and shows the bridge's name again. */
    void xcancelNameEdit();

    /** The NAME of the bridge's proxy record; empty without device or proxy. */
    juce::String getProxyName() const;

    bool sectionsShown = false;
    bool editing = false;
    int nameTop = firstSectionTop, identityTop = firstSectionTop;

    XTextEditor nameField;
    juce::TextButton modifyButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XIP232DeviceSetupGeneralScreen)
};

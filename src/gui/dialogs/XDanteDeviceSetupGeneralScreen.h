#pragma once

#include "devices/XDanteConnectionDetailDevice.h"
#include "gui/dialogs/XDanteDeviceSetupScreen.h"

/**
    The "Dante" tab: the device's Dante name with its rename, the identity
    texts the Dante device reports, an identify request and a soft reset.

    Three sections (name, identity, reset) while a device is held, none
    without. A host device's set-up passes standalone false: the name is then
    fixed and the soft reset withheld. The rename is checked (same name,
    refused characters) and confirmed before it is sent; every refused or
    unconfirmed edit shows the device's name again. Requests go through the
    device model, which passes them only to a Dante-capable physical device.

    The identity texts, identify and the soft reset are Dante monitoring's:
    without it the monitoring status stands in place of the texts and of the
    reset, and identify is disabled; the rename goes through routing and
    stays.

    Message thread only.
*/
class XDanteDeviceSetupGeneralScreen final : public XDanteDeviceSetupScreen,
                                             public XDanteDetailListener,
                                             public juce::TextEditor::Listener
{
public:
    XDanteDeviceSetupGeneralScreen();
    ~XDanteDeviceSetupGeneralScreen() override;

    void XsetDevice (XDanteConnectionDetailDevice* device, bool standalone) override;
    void XclearDevice() override;

    void XdanteDetailsChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    bool isEditing() const noexcept                 { return editing; }
    bool isNameChangeable() const noexcept          { return nameChangeable; }
    bool isResetSupported() const noexcept          { return resetSupported; }

    juce::TextEditor& getNameField() noexcept       { return nameField; }
    juce::TextButton& getModifyButton() noexcept    { return modifyButton; }
    juce::TextButton& getCancelButton() noexcept    { return cancelButton; }
    juce::TextButton& getIdentifyButton() noexcept  { return identifyButton; }
    juce::TextButton& getSoftResetButton() noexcept { return softResetButton; }

    /** The reset section's text when the soft reset is not offered: message
        109 when the device could reboot its Dante module, else 110. */
    juce::String getResetNotSupportedText() const;

    static constexpr int nameTop = 10, nameBoxHeight = 55, nameAdvance = 65;
    static constexpr int identityBoxHeight = 230, identityAdvance = 240;
    static constexpr int resetBoxHeight = 55, resetAdvance = 65;

private:
    /** Enables identify and offers the soft reset only while Dante monitoring is reached. */
    void applyMonitoringState();

    /** Sends the rename when it passes and is confirmed; true when it was sent. */
    bool XapplyDanteName();

    /** Leaves editing and shows the device's name again. */
    void XcancelNameEdit();

    void startNameEdit();
    void leaveNameEdit();
    void identifyDevice();
    void softResetDevice();

    juce::String currentDanteName() const;
    juce::uint32 capabilityMask() const;

    bool shown = false;
    bool nameChangeable = false, resetSupported = false, editing = false, standaloneSetup = false;
    juce::String unavailableText;
    int identityTop = 0, resetTop = 0;

    juce::TextEditor nameField;
    juce::TextButton modifyButton, cancelButton, identifyButton, softResetButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteDeviceSetupGeneralScreen)
};

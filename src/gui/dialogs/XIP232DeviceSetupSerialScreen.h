#pragma once

#include "gui/dialogs/IP232ConfigScreen.h"
#include "gui/widgets/XTextEditor.h"

/**
    The "Serial Interface" tab of the serial-bridge set-up dialog: the
    operating mode (which way the bridge converts), the serial line (baud
    rate, data size, stop bits, parity) and, in the mode that sends serial
    commands on to a network device, that device's address and port.

    The lists use the codes of the bridge's record as item ids: mode + 1,
    baud rate + 1, and each field of the line-parameter byte + 1 (bits 0-1
    data size, bit 2 stop bits, bits 3-5 parity). A stored code no entry
    stands for selects nothing, and Apply then keeps the stored code.

    "Modify Config" starts editing; choosing a mode shows or hides the target
    section at once. "Apply" sends the record copy with mode, baud rate, line
    byte and target replaced (target 0.0.0.0 and port 0 outside the target
    mode), then leaves editing. A refused target address or port shows
    message 53 and its last accepted value; nothing is sent then.

    Message thread only.
*/
class XIP232DeviceSetupSerialScreen final : public IP232ConfigScreen,
                                            private juce::ComboBox::Listener,
                                            private juce::TextEditor::Listener
{
public:
    /** The operating modes the lists offer. */
    static constexpr int targetMode = 1, serialPortMode = 3;

    static constexpr int modeFrameHeight = 105, serialFrameHeight = 130, targetFrameHeight = 80;

    XIP232DeviceSetupSerialScreen();
    ~XIP232DeviceSetupSerialScreen() override;

    /** Attaches, leaves any editing and shows the bridge's stored values. */
    void XsetPhysicalDevice (XPhysicalDevice* device) override;

    /** Leaves any editing, then detaches. */
    void XclearPhysicalDevice() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    juce::ComboBox& getModeBox() noexcept                   { return modeBox; }
    juce::ComboBox& getBaudRateBox() noexcept               { return baudRateBox; }
    juce::ComboBox& getDataSizeBox() noexcept               { return dataSizeBox; }
    juce::ComboBox& getStopBitsBox() noexcept               { return stopBitsBox; }
    juce::ComboBox& getParityBox() noexcept                 { return parityBox; }
    juce::TextEditor& getTargetIPField() noexcept           { return targetIPField; }
    juce::TextEditor& getTargetPortField() noexcept         { return targetPortField; }

    bool isModeSectionShown() const noexcept                { return modeSectionShown; }
    bool isTargetSectionShown() const noexcept              { return targetSectionShown; }
    int getSerialSectionTop() const noexcept                { return serialTop; }
    int getTargetSectionTop() const noexcept                { return targetTop; }
    int getButtonRowTop() const noexcept                    { return buttonRowTop; }

    /** The working mode: the stored one, or the one chosen while editing. */
    int getWorkingMode() const noexcept                     { return mode; }

    /** The message row describing a mode, or 0 for a mode without description. */
    static int descriptionRowOf (int mode) noexcept;

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    void startEditing() override;
    void applyEditing() override;
    void cancelEditing() override;

    /** Reads the lists (keeping the stored code where a list has no
        selection) and, in the target mode, the target fields; false after
        message 53 for a refused target. */
    bool xvalidateSerialSettings();

    /** Shows the bridge's stored values; nothing while editing or without a bridge. */
    void xloadSerialSettings();

    /** Shows or hides the target section for the working mode, swaps the
        buttons, unlocks or locks the widgets, and lays the sections out. */
    void xsetEditMode (bool on);

    bool readTargetIP();
    bool readTargetPort (bool store);

    bool modeSectionShown = false, serialSectionShown = false, targetSectionShown = false;
    int modeTop = firstSectionTop, serialTop = firstSectionTop, targetTop = firstSectionTop, buttonRowTop = 0;

    juce::uint16 targetPort = 0;
    Address targetIP {};
    int mode = serialPortMode;
    juce::uint32 baudRate = 115200;
    juce::uint8 lineParameters = 3;

    juce::ComboBox modeBox, baudRateBox, dataSizeBox, stopBitsBox, parityBox;
    XTextEditor targetIPField, targetPortField;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XIP232DeviceSetupSerialScreen)
};

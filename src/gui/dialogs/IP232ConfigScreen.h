#pragma once

#include "gui/dialogs/XDeviceSetupScreen.h"
#include "identity/XIP232DeviceID.h"

#include <array>
#include <functional>
#include <optional>

class XIP232PhysicalDevice;

/**
    The base of the serial-bridge screens that change the bridge's
    configuration (network and serial interface). Every change goes to the
    bridge as one record: a copy of the bridge's identity with the screen's
    fields replaced, queued on the bridge's proxy.

    While attached to a bridge whose proxy carries a bridge record the screen
    keeps a private copy of that record, made at each attach and released at
    detach; the bridge's own record is never changed. Each send hands the
    proxy's worker a record of its own, so a later Apply never changes a
    record a worker may still be reading.

    The edit cycle's buttons live here: out of editing one change button,
    enabled only while the bridge is online and has a record to copy; while
    editing "Apply" and "Cancel". A bridge without proxy shows no values and
    cannot be changed.

    Message thread only.
*/
class IP232ConfigScreen : public XDeviceSetupScreen
{
public:
    /** Four IPv4 address bytes, the first number of the dotted text first. */
    using Address = std::array<juce::uint8, 4>;

    /** Attaches (the base's attach), then copies the bridge's record when its proxy has one. */
    void XsetPhysicalDevice (XPhysicalDevice* device) override;

    /** Releases the record copy, then detaches. */
    void XclearPhysicalDevice() override;

    void buttonClicked (juce::Button* button) override;

    //==============================================================================
    bool isEditing() const noexcept                         { return editing; }
    const XIP232DeviceID* getIdentityCopy() const noexcept  { return identityCopy.get(); }

    juce::TextButton& getChangeButton() noexcept            { return changeButton; }
    juce::TextButton& getApplyButton() noexcept             { return applyButton; }
    juce::TextButton& getCancelButton() noexcept            { return cancelButton; }


    /** A port typed as decimal digits only, 1 to 65535; nothing otherwise. */
    static std::optional<juce::uint16> parsePort (const juce::String& text);

protected:
    /** changeTextRow: the GUI text row of the change button. */
    explicit IP232ConfigScreen (int changeTextRow);

    /** The attached device when it is a serial bridge, else null. */
    XIP232PhysicalDevice* getBridge() const;

    /** The button presses of the edit cycle. */
    virtual void startEditing() = 0;
    virtual void applyEditing() = 0;
    virtual void cancelEditing() = 0;

    /** Out of editing the change button, while editing "Apply" and "Cancel";
        none of them when the screen shows no section. */
    void showEditButtons (bool shown = true);

    /** The change button centred, "Apply" and "Cancel" either side of the middle, at y. */
    void placeEditButtons (int y);

    /** Sends a copy of the record copy after change has edited it, and tells
        the user whether it was queued (message 54 or 55); true when queued. */
    bool sendConfiguration (const std::function<void (XIP232DeviceID&)>& change);

    /** Message 53, for an address or port that was refused. */
    static void warnInvalidInput();

    /** A value text field in the screens' font, locked. */
    static void prepareField (juce::TextEditor& field);

    static juce::String guiText (int row);

    bool editing = false;

private:
    juce::TextButton changeButton, applyButton, cancelButton;
    XIP232DeviceID::Ptr identityCopy;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IP232ConfigScreen)
};

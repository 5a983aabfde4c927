#pragma once

#include "gui/dialogs/XDialogScreenLook.h"
#include "model/XComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XDanteConnectionDetailDevice;
class XPhysicalDevice;

/**
    The base of the Dante set-up screens: one Dante device model at a time,
    not owned, watched for its destruction and for its change broadcasts.

    A screen class overrides XsetDevice and XclearDevice to join and leave the
    device's Dante listener lists around the base attach and detach, and
    leaves them again in its own destructor. When the device is being
    destroyed the screen's XclearDevice runs with getLiveDevice() null: the
    device's own lists are gone by then, so only the screen lets go.

    Screens are stacked sections on the look's background; the helpers below
    draw the boxes and labels every screen shares. Message thread only.
*/
class XDanteDeviceSetupScreen : public XComponentDestroyedListener,
                                public juce::Component,
                                public juce::ChangeListener,
                                public juce::Button::Listener,
                                public XDialogScreenLook
{
public:
    XDanteDeviceSetupScreen() = default;

    /** Stops watching the device; a screen class leaves its lists first. */
    ~XDanteDeviceSetupScreen() override;

    /** The held device is being destroyed: runs the screen's XclearDevice. */
    void XcomponentDestroyed (XComponent* component) override;

    /** Detaches from the previous device, then watches the new one (null: none). */
    virtual void XsetDevice (XDanteConnectionDetailDevice* device, bool standalone);

    /** Stops watching the device and forgets it. */
    virtual void XclearDevice();

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void buttonClicked (juce::Button*) override {}

    XDanteConnectionDetailDevice* XgetDevice() const noexcept   { return device; }

protected:
    /** The device while it is alive; null without one and while it is being destroyed. */
    XDanteConnectionDetailDevice* getLiveDevice() const noexcept   { return deviceDestroying ? nullptr : device; }

    /** The physical device the held device is mapped to, or null. */
    XPhysicalDevice* getPhysicalDevice() const;

    /** Empty while Dante monitoring is reached; else its status, which the
        screens show in place of what only monitoring reports (addressing,
        clocking, encoding, sample rate, statistics, identity) and of the
        controls that only it carries out. */
    juce::String getMonitoringUnavailableText() const;

    /** The monitoring status in the box where the unavailable values would be. */
    static void paintMonitoringUnavailable (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& text);

    /** A section box at the top given, with its title, across the screen width. */
    void paintSection (juce::Graphics& g, int top, int height, const juce::String& title) const;

    /** A text editor in the standard height, disabled on the read-only background. */
    static void prepareField (juce::TextEditor& field);

    static juce::String guiText (int row);
    static juce::String messageText (int row);

private:
    XDanteConnectionDetailDevice* device = nullptr;
    XComponent* watched = nullptr;
    bool deviceDestroying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteDeviceSetupScreen)
};

#pragma once

#include "containers/XPhysicalDeviceStatusListener.h"
#include "gui/dialogs/XDialogScreenLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XPhysicalDevice;

/**
    The base of the tab screens of the device set-up dialogs: it holds the
    discovered device the screen shows, follows the device's change
    broadcasts and status notifications while attached, and repaints when
    the device's online state, status flags, progress or command state
    change. The dialog attaches the screen of its visible tab only.

    Screens paint and lay themselves out in the shared dialog-screen look
    (XDialogScreenLook): sections stack from y 10, each taking its frame
    height plus 10, hidden sections take no room, and the screen's height is
    the running top after the last shown one.

    Does not own the device. A device that is destroyed while attached
    detaches the screen (through the concrete screen's XclearPhysicalDevice),
    so a screen never keeps a pointer to a destroyed device.
    Message thread only.
*/
class XDeviceSetupScreen : public XPhysicalDeviceStatusListener,
                           public juce::Component,
                           public juce::ChangeListener,
                           public juce::Button::Listener,
                           public XDialogScreenLook
{
public:
    /** Where the first section starts and the room between two sections. */
    static constexpr int firstSectionTop = 10;
    static constexpr int sectionGap = 10;

    XDeviceSetupScreen() = default;

    /** Detaches from the device (the base's detach). */
    ~XDeviceSetupScreen() override;

    /** Attaches the device (not null), detaching from the previous one first. */
    virtual void XsetPhysicalDevice (XPhysicalDevice* device);

    /** Detaches from the attached device; nothing when none is attached. */
    virtual void XclearPhysicalDevice();

    XPhysicalDevice* XgetPhysicalDevice() const noexcept    { return physicalDevice; }

    //==============================================================================
    void XphysicalDeviceOnlineStatusChanged (DiscoveredDevice*, juce::uint8) override   { repaint(); }
    void XphysicalDeviceStatusFlagsChanged (DiscoveredDevice*) override                 { repaint(); }
    void XphysicalDeviceDataStateChanged (DiscoveredDevice*) override                   { repaint(); }
    void XphysicalDeviceTestStateChanged (DiscoveredDevice*) override                   { repaint(); }

    /** Detaches (the concrete screen's XclearPhysicalDevice) when it is the attached device. */
    void XphysicalDeviceDeleted (DiscoveredDevice* device) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void buttonClicked (juce::Button*) override {}

protected:
    /** The online flag of the attached device; false with none. */
    bool isDeviceOnline() const;

private:
    void detach();

    XPhysicalDevice* physicalDevice = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceSetupScreen)
};

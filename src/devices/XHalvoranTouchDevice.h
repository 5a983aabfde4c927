#pragma once

#include "devices/XHalvoranPanelDevice.h"

/**
    The compact-family project device of a touch-screen control panel: touch
    panels ("TOUCH_PANEL") of controls bound to the parameters of other
    devices, each panel with its own password.

    Its compile, when the device is mapped to a touch-panel unit,
    re-addresses the panel controls and collects the panel images (panel
    backgrounds and the pictures of image items, buttons and page buttons)
    into a new image list, renaming each registered picture "PanelImage_" and
    its number. Its push writes the device file ("PLEXPAD_TOUCH_DEVICE"
    under header type 3), reads it into a panel configuration and hands
    configuration and image list to the unit; then the rack base's common
    push runs. A push needs a compile of the same device before it.

    Made by the factory (130012, 700104, 700172, 700211, 700303, 700361,
    700409, 700452, 700642) with an optional discovered device; owned by its
    project; owns its panels and the image list between compile and push.
    Message thread only. Failures are false answers with a line in the
    caller's message text or the log; the device file is written readable by
    its owner alone, since panels may carry passwords.
*/
class XHalvoranTouchDevice : public XHalvoranPanelDevice
{
public:
    static constexpr int panelTypeID = 130013;
    static constexpr int panelEditorTypeID = 220011;

    explicit XHalvoranTouchDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XHalvoranTouchDevice() override;

    /** Writes the device file; clears the modified state on success. */
    bool XsaveTouchDeviceXML (const juce::String& targetPath)  { return savePanelDeviceFile (targetPath); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranTouchDevice)
};

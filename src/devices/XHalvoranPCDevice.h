#pragma once

#include "devices/XHalvoranPanelDevice.h"

/**
    The compact-family project device of a control panel shown by a PC
    application or panel computer: PC panels ("PC_PANEL") of controls bound
    to the parameters of other devices. Built like the touch panel device,
    except that its compile collects no panel images: the image list it hands
    to the unit is always empty. Its device file is "PLEXPAD_PC_DEVICE" under
    header type 3.

    Made by the factory (700100 to 700103, 700170, 700171, 700200, 700201,
    700301, 700302, 700350, 700351, 700400, 700401, 700450, 700451, 700600,
    700601, 701000) with an optional discovered device; owned by its project.
    Message thread only. Failures as for the touch panel device.
*/
class XHalvoranPCDevice : public XHalvoranPanelDevice
{
public:
    static constexpr int panelTypeID = 130007;
    static constexpr int panelEditorTypeID = 220004;

    explicit XHalvoranPCDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XHalvoranPCDevice() override;

    /** Writes the device file; clears the modified state on success. */
    bool XsavePCDeviceXML (const juce::String& targetPath)  { return savePanelDeviceFile (targetPath); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranPCDevice)
};

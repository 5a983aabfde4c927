#pragma once

#include "devices/XHalvoranDevice.h"

/**
    What the compact family's multi-page panel devices (the touch panel and
    the PC panel) share: their panels in display order, one editor each, a
    first panel "Page 1", a compile that re-addresses the controls and
    makes the image list, and a push that writes the device file and hands
    configuration and image list to the unit before the rack base's common
    push. What tells them apart is data, a Kind.

    Message thread only. Failures are false answers with a line in the
    caller's message text or the log.
*/
class XHalvoranPanelDevice : public XHalvoranDevice
{
public:
    /** What one kind of panel device is made of and called. */
    struct Kind
    {
        const char* className;           // in log lines
        const char* panelNoun;           // in log lines: "PC panel", "touch panel"
        const char* deviceElement;       // the project file's element of the device
        const char* panelElement;        // its panels' element
        int panelTypeID;
        int panelEditorTypeID;
        DiscoveredDevice::PanelUnit unit;
        const char* workFileName;        // the device file written for a push
        const char* saveOrigin;          // names the device file's writer in log lines
        bool collectsPanelImages;        // false: the image list stays empty
        bool (*isPanel) (const XBaseObject&);
    };

    ~XHalvoranPanelDevice() override;

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    //==============================================================================
    /** One editor per panel, in display order; editor kind 1; true. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;

    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                               XBaseObject* child) override;

    /** The first panel, "Page 1". */
    XBaseObject* XcreateDefaultChild() override;

    void XdeviceHook (const DeviceRemapTables& tables) override;

    bool XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                         juce::uint8& onlineState, int& syncState, juce::String& message, int& errorCode) override;

    /** Severity 0, true. */
    bool XvalidateDevice (int& severity, juce::String& message) override;

    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                       bool skipDante, juce::String& message) override;

    //==============================================================================
    /** The image list of the last compile, or null. */
    XHalvoranPanelImageConfig* getPanelImages() const noexcept  { return panelImages.get(); }

protected:
    XHalvoranPanelDevice (const Kind& kind, DiscoveredDevice* physicalDevice);

    /** Writes the device file; clears the modified state on success. */
    bool savePanelDeviceFile (const juce::String& targetPath);

private:
    const Kind& kind;
    XHalvoranPanelImageConfig::Ptr panelImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranPanelDevice)
};

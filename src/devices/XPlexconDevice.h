#pragma once

#include "devices/DSPDeviceServices.h"
#include "devices/HalvoranCompiledData.h"
#include "devices/XHalvoranBaseDevice.h"
#include "model/XHalvoranMiniPanelConfig.h"
#include "model/XHalvoranPanelConfig.h"
#include "model/XHalvoranPanelImageConfig.h"
#include "model/XHalvoranWebFileListConfig.h"

class XProjectContainer;

/**
    The console device: a compact unit whose role comes from its compact
    definition's COMPILE_TYPE rather than from its class. The kind makes it
    a DSP processor (1, one schematic), a touch panel (2), a mini panel (3),
    a PC panel (4), a site manager (5, web server, third-party control and
    schedule containers) or a rack control panel (6); kind 7 and unknown
    kinds (0) hold nothing of their own. It creates, compiles and pushes the
    documents of its kind with the steps of the device class that owns that
    kind, and answers the DSP services only as a DSP processor.

    Compiled data (the four compact DSP pieces, a panel configuration, a
    mini-panel image with its panel schematic, a panel image list, a web file
    list) exist only between a compile and the following push, which
    releases them whatever its outcome. A site manager's push uploads the
    site-manager files with the site-manager device's upload list. Panel
    device files are written readable by their owner alone, since panels may
    carry passwords.

    Saved as "\n<PLEXCON_DEVICE", the compact device base's body,
    "\n</PLEXCON_DEVICE>". Made by the factory (200000 to 200238) with an
    optional discovered device to map to; owned by its project; owns its
    documents. Message thread only. Failures are false answers with a line
    in the caller's message text or the log.
*/
class XPlexconDevice : public XHalvoranBaseDevice,
                       public DSPDeviceServices
{
public:
    /** The device kinds, as the definition's COMPILE_TYPE codes them. */
    enum Kind
    {
        noKind = 0,
        dspKind = 1,
        touchKind = 2,
        miniKind = 3,
        pcKind = 4,
        siteManagerKind = 5,
        rackControlKind = 6,
        rackDSPKind = 7
    };

    explicit XPlexconDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XPlexconDevice() override;

    /** The kind of the compact definition; noKind without one. */
    int getKind() const;

    bool XloadXML (const juce::XmlElement& element) override;
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    //==============================================================================
    /** As a DSP processor, the module preset requests of the schematic's
        modules go to the parent with this device's component identifier;
        otherwise false or 0. */
    bool XisModulePresetNameAvailable (juce::uint16 deviceComponentID, const juce::String& entryName) override;
    int XgetModulePresetCount (juce::uint16 deviceComponentID) override;
    bool XaddModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID,
                           const juce::String& entryName) override;
    bool XremoveModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID) override;

    /** As the compact DSP device (labels pass to and from the schematic's IO
        module) when the device is a DSP processor; false otherwise. */
    bool XsetIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, int reserved,
                           const juce::String& label) override;
    bool XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, const juce::String& label) override;

    //==============================================================================
    /** The documents of the kind (see the class comment); the first one
        added, or null (logged for kinds 1 to 6) when one cannot be made. */
    XBaseObject* XcreateDefaultChild() override;

    /** The network view shows every console as a compact device. */
    static constexpr int networkViewGUIObjectID = 410001;

    int XgetNetworkViewGUIObjectID() const override             { return networkViewGUIObjectID; }
    bool XisDSPDevice() const override;
    juce::String XgetManufacturerName() const override;
    juce::String XgetDeviceImageName() const override;

    DeviceKind getDeviceKind() const override                   { return DeviceKind::console; }

    /** A site manager runs its own schedule. */
    bool hostsOwnSchedule() const override;

    /** Panel kinds (2, 4, 6) re-address their panel controls. */
    void XdeviceHook (const DeviceRemapTables& tables) override;

    /** Not mapped: mapped false, error code 1, true. No definition or
        project: "COM0001", error code 2, false. Otherwise the compile of the
        kind; a DSP processor compares only netlist and schematic hashes. */
    bool XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                         juce::uint8& onlineState, int& syncState, juce::String& message, int& errorCode) override;

    /** No definition: "VAL0001", severity 2, false; a DSP processor checks
        its schematics' resources; other kinds pass. */
    bool XvalidateDevice (int& severity, juce::String& message) override;

    /** As a DSP processor: whether the mapped unit still reports the netlist
        and design the last compile, not yet pushed, found it holding. */
    bool stillHoldsCompiledDesign() override;

    /** Hands the compiled data of the kind to the unit and releases it;
        after a successful load the Dante channel push follows. */
    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                       bool skipDante, juce::String& message) override;

    /** A DSP processor takes an online unit's values as its current values. */
    bool XupdateFromPhysicalDevice (int, int) override;

    //==============================================================================
    bool XexportSchematic (const juce::File& targetFile) override;

    /** Replaces the children by the design of the file when it is a compact
        design (DSP_TYPE 0); the message is replaced on refusal. */
    bool XimportSchematic (const juce::File& sourceFile, juce::String& message) override;

    juce::String XgetModuleName (juce::uint16 moduleComponentID) override;
    juce::String XgetParameterName (juce::uint16 moduleComponentID, int parameterNumber) override;
    void XgetParameterRange (juce::uint16 moduleComponentID, int parameterNumber, double& maximum,
                             double& minimum, int& rawMaximum, int& rawMinimum, juce::String& unit) override;
    bool XapplyPreset (int presetNumber) override;
    bool recallPreset (int presetNumber, PresetRecall& recall) override;
    bool XhasModulePreset (int presetNumber) override;
    bool XhasModule3rdPartyControls() override;
    bool XsetCurrentValueToPreset (int presetNumber) override;
    bool XcopyPreset (int sourcePresetNumber, int targetPresetNumber) override;
    bool XremoveModulePresets (int presetNumber) override;
    bool XisModule3rdPartyControlNameFree (const juce::String& controlName) override;
    void XcountModule3rdPartyControls (int& count) override;
    void XcollectModule3rdPartyControlNames() override;
    void XcollectModule3rdPartyControlList (juce::Array<XDSP3rdPartyControlEntry*>& list) override;
    void XcollectPresetParameterList (juce::Array<XModulePresetValue*>& list, int presetNumber) override;
    int XgetModule3rdPartyControlCount() override;
    bool XaddModule3rdPartyControl (int entryKey, juce::uint16 moduleComponentID,
                                    const juce::String& controlName) override;
    bool XremoveModule3rdPartyControl (int entryKey, juce::uint16 moduleComponentID) override;

    //==============================================================================
    /** The definition values given to every schematic of a DSP processor. */
    void xapplyDefinitionToSchematics();

    /** Writes "\n<" and the element name, the device's body with the writer
        mode, "\n</", the name and ">"; false at the first failed write. */
    bool xwritePanelDeviceElement (juce::OutputStream& stream, const char* elementName, bool writerMode) const;

    /** Whether any compiled data is held (between a compile and its push). */
    bool hasCompiledData() const noexcept;

    XHalvoranPanelConfig* getPanelConfiguration() const noexcept    { return panelConfiguration.get(); }
    XHalvoranPanelImageConfig* getPanelImages() const noexcept      { return panelImages.get(); }
    XHalvoranMiniPanelConfig* getMiniPanelImage() const noexcept    { return miniImage.get(); }
    XHalvoranWebFileListConfig* getWebFileList() const noexcept     { return webFiles.get(); }

protected:
    bool recallPresetOnDevice (int presetNumber, PresetRecall::Answer::Ptr answer) override;

private:
    struct PanelFile;

    void releaseCompiledData();
    bool compileDSP (DiscoveredDevice& physicalDevice, XProjectContainer& project, int& syncState,
                     juce::uint8& onlineState, juce::String& message, int& errorCode);
    bool compilePanels (int kind, const DeviceRemapTables& tables, DiscoveredDevice& physicalDevice,
                        XProjectContainer& project, const juce::String& mappedName, juce::String& message,
                        int& errorCode);
    bool compileSiteManager (const DeviceRemapTables& tables, XProjectContainer& project, juce::String& message,
                             int& errorCode);
    bool pushSiteManager (DiscoveredDevice& physicalDevice, juce::Array<DiscoveredDevice*>& pushedDevices,
                          juce::String& message);
    bool pushPanelFile (int kind, DiscoveredDevice& physicalDevice, juce::Array<DiscoveredDevice*>& pushedDevices,
                        juce::String& message);
    bool savePanelFile (const juce::File& target, const PanelFile& panelFile) const;
    XBaseObject* addDefaultPanel (int kind);

    HalvoranCompiledData compiledDSP;
    XHalvoranPanelConfig::Ptr panelConfiguration;
    XHalvoranMiniPanelConfig::Ptr miniImage;
    XDSPTavrinSchematic::Ptr panelSchematic;
    XHalvoranPanelImageConfig::Ptr panelImages;
    XHalvoranWebFileListConfig::Ptr webFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XPlexconDevice)
};

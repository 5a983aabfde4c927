#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class XDeviceID;

/**
    The requests the compact DSP, panel and site-manager proxies make of their device.
    The standard link passes each to XHalvoranService with the identity as the
    receiver; tests give the proxy a recording one. Owned jointly (shared) by
    the proxies that use it. Calls come from the proxy's worker or the
    service thread; a link must allow that.
*/
class CompactDeviceLink
{
public:
    virtual ~CompactDeviceLink() = default;

    virtual bool sendNetlistInfoRequest (const XDeviceID& device, juce::uint32& size, juce::String& hash) = 0;
    virtual bool sendSchematicInfoRequest (const XDeviceID& device, juce::uint32& size, juce::String& hash) = 0;
    virtual bool sendPresetInfoRequest (const XDeviceID& device, juce::Array<juce::uint8>& states,
                                        juce::Array<juce::String>& texts, juce::Array<juce::String>& hashes) = 0;
    virtual bool readNetlist (const XDeviceID& device, juce::uint8* room, juce::uint32 length) = 0;
    virtual bool readSchematic (const XDeviceID& device, juce::uint8* room, juce::uint32 length) = 0;
    virtual bool readPreset (const XDeviceID& device, juce::uint16 preset, juce::uint8* room, juce::uint32 length) = 0;
    virtual bool readCurrentValues (const XDeviceID& device, juce::uint8* room) = 0;
    virtual bool read3rdPartyConfig (const XDeviceID& device, juce::uint8* room, juce::uint32 length) = 0;

    virtual bool loadNetlistInfo (const XDeviceID& device, juce::uint32 size, const juce::String& hash) = 0;
    virtual bool loadSchematicInfo (const XDeviceID& device, juce::uint32 size, const juce::String& hash) = 0;
    virtual bool loadNetlist (const XDeviceID& device, const juce::uint8* data, juce::uint32 length) = 0;
    virtual bool loadSchematic (const XDeviceID& device, const juce::uint8* data, juce::uint32 length) = 0;
    virtual bool loadPreset (const XDeviceID& device, juce::uint16 preset, const juce::uint8* data, juce::uint32 length) = 0;
    virtual bool load3rdPartyConfig (const XDeviceID& device, const juce::uint8* data, juce::uint32 length) = 0;
    virtual bool loadPresetMask (const XDeviceID& device, const juce::uint8* mask) = 0;
    virtual bool sendNameChange (const XDeviceID& device, const juce::String& name) = 0;
    virtual bool sendCPUAction (const XDeviceID& device, juce::uint16 command, bool action) = 0;
    virtual bool sendNetlistRun (const XDeviceID& device) = 0;
    /** onConnection: the connection serial the request must go on (0: as it stands). */
    virtual bool sendPresetRecall (const XDeviceID& device, juce::uint16 preset, juce::uint64 onConnection) = 0;
    virtual bool loadMiniPanelConfig (const XDeviceID& device, const juce::uint8* data, juce::uint32 length) = 0;
    virtual bool readMiniPanelConfig (const XDeviceID& device, juce::uint8* room, juce::uint32 length) = 0;

    /** Over TCP only. */
    virtual bool sendRemoteReset (const XDeviceID& device) = 0;

    virtual bool loadPCPanelConfig (const XDeviceID& device, const juce::String& fileName, const juce::uint8* data,
                                    juce::uint32 size) = 0;
    virtual bool loadPCImageFile (const XDeviceID& device, const juce::String& fileName, const juce::uint8* data,
                                  juce::uint32 size) = 0;
    virtual bool readFileInfo (const XDeviceID& device, const juce::String& fileName, juce::String& hash,
                               juce::uint32& size) = 0;
    virtual bool loadSiteManagerFile (const XDeviceID& device, const juce::String& fileName, const juce::String& hash,
                                      const juce::uint8* data, juce::uint32 size) = 0;
    virtual bool sendSiteManagerClear (const XDeviceID& device) = 0;
    virtual bool sendSiteManagerReload (const XDeviceID& device) = 0;
    virtual bool readRTClock (const XDeviceID& device, juce::String& clockText) = 0;

    /** The serial of the connection the device's requests go on now; 0 without one
        (XHalvoranService::getConnectionSerial). */
    virtual juce::uint64 getConnectionSerial (const XDeviceID& device) = 0;

    /** The link to the compact service. */
    static std::shared_ptr<CompactDeviceLink> makeServiceLink();
};

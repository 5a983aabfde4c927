/*
 * Supplies the standard device link, which hands each request to the one XHalvoranService instance
 * and returns the service's answer unchanged. Proxies see only the abstract CompactDeviceLink and
 * get this implementation from makeServiceLink, so another link can take its place. The class
 * holds no data of its own: it adds no lock, retry, check or log line, and whatever a request
 * needs in order or timing is up to the caller and the service.
 */
#include "proxies/CompactDeviceLink.h"

#include "services/XHalvoranService.h"

namespace
{
    class ServiceLink final : public CompactDeviceLink
    {
    public:
        // The service takes the receiver as a pointer. Here and in the methods below it is the
        // address of the caller's reference, so it is never null, and the identity must stay alive
        // for the length of the call.
        bool sendNetlistInfoRequest (const XDeviceID& d, juce::uint32& size, juce::String& hash) override
        { return service().XsendNetlistInfoRequest (&d, size, hash); }

        bool sendSchematicInfoRequest (const XDeviceID& d, juce::uint32& size, juce::String& hash) override
        { return service().XsendSchematicInfoRequest (&d, size, hash); }

        // The three arrays are the caller's own and are passed by reference, so the answer arrives
        // in them and not in the return value, which is just the service's bool.
        bool sendPresetInfoRequest (const XDeviceID& d, juce::Array<juce::uint8>& states, juce::Array<juce::String>& texts,
                                    juce::Array<juce::String>& hashes) override
        { return service().XsendPresetInfoRequest (&d, states, texts, hashes); }

        // room belongs to the caller and must hold at least length bytes; the link neither
        // allocates nor checks it. The same goes for the other reads that take a length.
        bool readNetlist (const XDeviceID& d, juce::uint8* room, juce::uint32 length) override
        { return service().XreadNetlistFromDevice (&d, room, length); }

        bool readSchematic (const XDeviceID& d, juce::uint8* room, juce::uint32 length) override
        { return service().XreadSchematicFromDevice (&d, room, length); }

        bool readPreset (const XDeviceID& d, juce::uint16 preset, juce::uint8* room, juce::uint32 length) override
        { return service().XreadPresetFromDevice (&d, preset, room, length); }

        // No length goes with this buffer, so the caller has to make it large enough beforehand;
        // nothing here could notice one that is too small.
        bool readCurrentValues (const XDeviceID& d, juce::uint8* room) override
        { return service().XreadCurrentValueFromDevice (&d, room); }

        bool read3rdPartyConfig (const XDeviceID& d, juce::uint8* room, juce::uint32 length) override
        { return service().Xread3rdPartyConfigFromDevice (&d, room, length); }

        // Passes on just the size and hash. The data itself goes through loadNetlist as a separate
        // request, and the link does not tie the two together or compare them.
        bool loadNetlistInfo (const XDeviceID& d, juce::uint32 size, const juce::String& hash) override
        { return service().XloadNetlistInfoToDevice (&d, size, hash); }

        bool loadSchematicInfo (const XDeviceID& d, juce::uint32 size, const juce::String& hash) override
        { return service().XloadSchematicInfoToDevice (&d, size, hash); }

        bool loadNetlist (const XDeviceID& d, const juce::uint8* data, juce::uint32 length) override
        { return service().XloadNetlistToDevice (&d, data, length); }

        bool loadSchematic (const XDeviceID& d, const juce::uint8* data, juce::uint32 length) override
        { return service().XloadSchematicToDevice (&d, data, length); }

        bool loadPreset (const XDeviceID& d, juce::uint16 preset, const juce::uint8* data, juce::uint32 length) override
        { return service().XloadPresetToDevice (&d, preset, data, length); }

        bool load3rdPartyConfig (const XDeviceID& d, const juce::uint8* data, juce::uint32 length) override
        { return service().Xload3rdPartyConfigToDevice (&d, data, length); }

        // As with readCurrentValues, no length is passed, so the mask must already have the full
        // size the service expects.
        bool loadPresetMask (const XDeviceID& d, const juce::uint8* mask) override
        { return service().XloadPresetMaskToDevice (&d, mask); }

        bool sendNameChange (const XDeviceID& d, const juce::String& name) override
        { return service().XsendDeviceNameChangeRequest (&d, name); }

        bool sendCPUAction (const XDeviceID& d, juce::uint16 command, bool action) override
        { return service().xtcpSendSimpleCPUActionCommandMessage (&d, command, action); }

        bool sendNetlistRun (const XDeviceID& d) override
        { return service().XsendDeviceNetlistRunRequest (&d); }

        // A caller can take the serial from getConnectionSerial earlier and pass it here, which
        // binds the recall to that connection and not to a later one.
        bool sendPresetRecall (const XDeviceID& d, juce::uint16 preset, juce::uint64 onConnection) override
        { return service().XsendDevicePresetRecallRequest (&d, preset, onConnection); }

        bool loadMiniPanelConfig (const XDeviceID& d, const juce::uint8* data, juce::uint32 length) override
        { return service().XloadMiniPanelConfigToDevice (&d, data, length); }

        bool readMiniPanelConfig (const XDeviceID& d, juce::uint8* room, juce::uint32 length) override
        { return service().XreadMiniPanelConfigFromDevice (&d, room, length); }

        // The service call has a second argument that this link fixes at false; users of the link
        // cannot choose it.
        bool sendRemoteReset (const XDeviceID& d) override
        { return service().XsendRemoteResetRequest (&d, false); }

        bool loadPCPanelConfig (const XDeviceID& d, const juce::String& fileName, const juce::uint8* data,
                                juce::uint32 size) override
        { return service().XloadPCPanelConfigToDevice (&d, fileName, data, size); }

        bool loadPCImageFile (const XDeviceID& d, const juce::String& fileName, const juce::uint8* data,
                              juce::uint32 size) override
        { return service().XloadPCImageFileToDevice (&d, fileName, data, size); }

        // The hash comes before the size here, the reverse of the netlist and schematic info
        // requests, so take care with the order when adding a similar call.
        bool readFileInfo (const XDeviceID& d, const juce::String& fileName, juce::String& hash, juce::uint32& size) override
        { return service().XreadFileInfoFromDevice (&d, fileName, hash, size); }

        // The hash is the caller's and is passed on as given; it is not worked out from data here.
        bool loadSiteManagerFile (const XDeviceID& d, const juce::String& fileName, const juce::String& hash,
                                  const juce::uint8* data, juce::uint32 size) override
        { return service().XloadSiteManagerConfigToDevice (&d, fileName, hash, data, size); }

        bool sendSiteManagerClear (const XDeviceID& d) override
        { return service().XsendDeviceSiteManagerClearConfigRequest (&d); }

        bool sendSiteManagerReload (const XDeviceID& d) override
        { return service().XsendDeviceSiteManagerConfigReloadRequest (&d); }

        bool readRTClock (const XDeviceID& d, juce::String& clockText) override
        { return service().XreadDeviceRTClock (&d, clockText); }

        juce::uint64 getConnectionSerial (const XDeviceID& d) override
        { return service().getConnectionSerial (&d); }

    private:
        // Fetched anew for each call and not kept in a member, which leaves the link without state
        // and lets several proxies share one object.
        static XHalvoranService& service()     { return XHalvoranService::getInstance(); }
    };
}

std::shared_ptr<CompactDeviceLink> CompactDeviceLink::makeServiceLink()
{
    // Each call makes a new link, but all of them lead to the same service instance, so separate
    // links do not mean separate connections.
    return std::make_shared<ServiceLink>();
}

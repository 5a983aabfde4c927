/*
 * Brings a panel's configuration image and schematic onto the device and proves the result by
 * reading both back. Remote command 18 is unpacked, checked for null and handed to load, which
 * compares the device's records with the new data, sends it, runs xcheckMiniDeviceOnlineAction,
 * then caches the copies, updates the identity and resets the device. deviceConfig and
 * deviceSchematic link the two halves: readFromDevice fills them and load compares their hashes
 * with what it sent.
 */
#include "proxies/XHalvoranMiniDeviceProxy.h"

#include "foundation/XLog.h"
#include "identity/XHalvoranDeviceID.h"

namespace
{
    constexpr const char* loadOrigin = "XHalvoranMiniDeviceProxy::xloadDeviceMiniPanelConfig: ";
    constexpr const char* checkOrigin = "XHalvoranMiniDeviceProxy::xcheckMiniDeviceOnlineAction: ";

    constexpr int loadStateInStep = 1;
    constexpr int loadStateEmpty = 3;
    constexpr int loadSteps = 4;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

XHalvoranMiniDeviceProxy::XHalvoranMiniDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn)
    : XHalvoranDeviceProxy (std::move (identityToOwn)),
      deviceConfig (new XHalvoranMiniPanelConfig()),
      deviceSchematic (new XDSPTavrinSchematic()),
      link (CompactDeviceLink::makeServiceLink())
{
    // The parameter was moved into the base, so the identity is fetched from there. When it is
    // null, the image has no device ID and the schematic no header; the later methods test for
    // null again.
    auto* device = getCompactIdentity();

    if (device == nullptr)
        return;

    deviceConfig->XsetDeviceID (device->XgetID());
    deviceSchematic->XsetHeader (device->XgetID(), {}, 1000);
}

void XHalvoranMiniDeviceProxy::readCacheFiles()
{
    auto* device = getCompactIdentity();

    if (device == nullptr)
        return;

    const bool loaded = deviceConfig->XloadFromCacheFile();
    // The hash is generated even after a failed load, so it describes whatever the image holds
    // now.
    const auto hash = deviceConfig->XgenerateHash();
    juce::String identityHash;

    {
        // The lock covers only the copying of the hash; comparing and logging work on the copy.
        const juce::ScopedLock sl (getIdentityLock());
        identityHash = device->XgetNetlistHash();
    }

    // Both causes give the same messages. Equal hashes in the log mean that the file load itself
    // failed.
    if (! loaded || hash != identityHash)
    {
        logError ("XHalvoranMiniDeviceProxy::XHalvoranMiniDeviceProxy: panel mini local cache and hash mismatch");
        logError ("Cache File Hash:" + hash);
        logError ("DeviceID Hash:" + identityHash);
    }
}

// The wait has no upper limit and must happen here, because the members of this class are
// destroyed before the base destructor runs.
XHalvoranMiniDeviceProxy::~XHalvoranMiniDeviceProxy()
{
    // Command 18 uses the local copies: let it end first.
    while (! waitForRunningCommands (1000))
        XUtility::XlogMessageString (XUtility::XlogWarning, "XHalvoranMiniDeviceProxy->~XHalvoranMiniDeviceProxy: waiting for "
                                                                + juce::String (getNumRunningCommands()) + " running command(s)");
}

void XHalvoranMiniDeviceProxy::setLink (std::shared_ptr<CompactDeviceLink> newLink)
{
    const juce::ScopedLock sl (linkLock);
    link = std::move (newLink);
}

// Hands out a shared copy, so a transfer that has begun keeps its link alive and finishes on it
// even if setLink replaces it meanwhile.
std::shared_ptr<CompactDeviceLink> XHalvoranMiniDeviceProxy::getLink() const
{
    const juce::ScopedLock sl (linkLock);
    return link;
}

//==============================================================================
bool XHalvoranMiniDeviceProxy::XperformRemoteCommand (int command)
{
    if (command == 6)
    {
        XsetDeviceLoadState (loadStateInStep);
        return true;
    }

    if (command == 7)
        return true;

    return XHalvoranDeviceProxy::XperformRemoteCommand (command);
}

bool XHalvoranMiniDeviceProxy::XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4)
{
    if (command != 18)
        return XHalvoranDeviceProxy::XperformRemoteCommand (command, a1, a2, a3, a4);

    // getObject gives null for a value that holds no object, so a missing argument and one of the
    // wrong type both end in false. The by-value arguments keep the objects alive until the load
    // returns.
    auto* config = dynamic_cast<XHalvoranMiniPanelConfig*> (a1.getObject());
    auto* schematic = dynamic_cast<XDSPTavrinSchematic*> (a2.getObject());

    if (config == nullptr || schematic == nullptr)
        return false;

    return xloadDeviceMiniPanelConfig (config, schematic, a3.toString(), (bool) a4);
}

//==============================================================================
bool XHalvoranMiniDeviceProxy::xloadDeviceMiniPanelConfig (XHalvoranMiniPanelConfig* config, XDSPTavrinSchematic* schematic,
                                                           const juce::String& name, bool force)
{
    // Tested again because this method is public and can be called without command 18.
    if (config == nullptr || schematic == nullptr)
    {
        logError (juce::String (loadOrigin) + "Null panel config passed in!");
        return false;
    }

    auto* device = getCompactIdentity();

    if (device == nullptr)
    {
        logError (juce::String (loadOrigin) + "Invalid Device ID object");
        return false;
    }

    return load (*device, *config, *schematic, name, force);
}

bool XHalvoranMiniDeviceProxy::load (XHalvoranDeviceID& device, XHalvoranMiniPanelConfig& config,
                                     XDSPTavrinSchematic& schematic, const juce::String& name, bool force)
{
    auto deviceLink = getLink();

    int configLength = 0;
    // Sizes and hashes are taken once, and the same values serve the comparison, the records sent
    // to the device and the final check.
    const auto* configData = config.XgetImageBuffer (configLength);
    const auto configSize = (juce::uint32) configLength;
    const auto configHash = config.XgetHash();
    const auto schematicSize = (juce::uint32) schematic.getData().getSize();
    const auto schematicHash = schematic.XgetHash();

    // With force the device's records are not even read, so a failing information request cannot
    // stop the load.
    if (! force)
    {
        juce::uint32 deviceConfigSize = 0, deviceSchematicSize = 0;
        juce::String deviceConfigHash, deviceSchematicHash;

        if (! deviceLink->sendNetlistInfoRequest (device, deviceConfigSize, deviceConfigHash)
            || ! deviceLink->sendSchematicInfoRequest (device, deviceSchematicSize, deviceSchematicHash))
        {
            logError (juce::String (loadOrigin) + "error reading Config or Schematic info!");
            return false;
        }

        // All four values must match. After a transfer broken off midway the config record says
        // size 0, so a 9000-byte config differs and is sent again. A match returns before the name
        // change and reset, so a new name alone is sent only with force.
        if (deviceConfigSize == configSize && deviceSchematicSize == schematicSize
            && deviceConfigHash == configHash && deviceSchematicHash == schematicHash)
        {
            XUtility::XlogMessageString (XUtility::XlogInfo, juce::String (loadOrigin) + "No need to load same config to device.");
            return true;
        }
    }

    // From setLoading (true) on, every exit must call setLoading (false) itself.
    setStepTotal (loadSteps);
    setLoading (true);

    const auto* schematicData = static_cast<const juce::uint8*> (schematic.getData().getData());

    // The order matters: both records are cleared, then the data is sent, and the real sizes and
    // hashes come last. The first failure stops the chain, so valid records are written only after
    // both transfers succeeded.
    if (! (deviceLink->loadNetlistInfo (device, 0, {})
           && deviceLink->loadSchematicInfo (device, 0, {})
           && deviceLink->loadMiniPanelConfig (device, configData, configSize)
           && deviceLink->loadSchematic (device, schematicData, schematicSize)
           && deviceLink->loadNetlistInfo (device, configSize, configHash)
           && deviceLink->loadSchematicInfo (device, schematicSize, schematicHash)))
    {
        logError (juce::String (loadOrigin) + "error updating device Panel Config!");
        setLoading (false);
        return false;
    }

    // The hashes are compared as well because the check also answers true when it could not start
    // and read nothing.
    if (! xcheckMiniDeviceOnlineAction()
        || deviceConfig->XgetHash() != configHash
        || deviceSchematic->XgetHash() != schematicHash)
    {
        logError (juce::String (loadOrigin) + "error reading device Panel Config!");
        setLoading (false);
        return false;
    }

    setLoading (false);

    // What is cached is the copy read back, not the objects passed in.
    if (! deviceConfig->XwriteToCacheFile() || ! deviceSchematic->XwriteToCacheFile())
    {
        logError ("XHalvoranMiniDeviceProxy->xloadDeviceMiniPanelConfig: error saving config to cache file!");
        return false;
    }

    // The identity gets its new values before the action code goes out, so a handler of that code
    // finds them in place.
    device.XsetNetlistHash (configHash);
    device.XsetNetlistSize (configSize);
    device.XsetSchematicHash (schematicHash);
    device.XsetSchematicSize ((juce::uint32) deviceSchematic->getData().getSize());
    XsendProxyActionCode (XProxyAction::onlineCheckChanged);

    if (! deviceLink->sendNameChange (device, name))
    {
        logError (juce::String (loadOrigin) + "error setting device name!");
        return false;
    }

    if (! deviceLink->sendRemoteReset (device))
    {
        logError (juce::String (loadOrigin) + "error remote reset device!");
        return false;
    }

    return true;
}

//==============================================================================
bool XHalvoranMiniDeviceProxy::xcheckMiniDeviceOnlineAction()
{
    if (! xstartOnlineCheckProcess())
        return true;

    bool result = false;

    // Both branches go on to xstopOnlineCheckProcess; an early return here would leave the started
    // check open.
    if (auto* device = getCompactIdentity())
        result = readFromDevice (*device);
    else
        logError (juce::String (checkOrigin) + "Invalid Device ID object");

    xstopOnlineCheckProcess();
    return result;
}

bool XHalvoranMiniDeviceProxy::readFromDevice (XHalvoranDeviceID& device)
{
    auto deviceLink = getLink();

    juce::uint32 configSize = 0, schematicSize = 0;
    juce::String configHash, schematicHash;

    if (! deviceLink->sendNetlistInfoRequest (device, configSize, configHash)
        || ! deviceLink->sendSchematicInfoRequest (device, schematicSize, schematicHash))
    {
        logError (juce::String (checkOrigin) + "error reading Config or Schematic info!");
        return false;
    }

    // Tested before the size limits, since 0xFFFFFFFF would otherwise be logged as a read error.
    // One empty part is enough, and the local copies stay as they were.
    if (configSize == emptySize || schematicSize == emptySize)
    {
        XUtility::XlogMessageString (XUtility::XlogInfo, juce::String (checkOrigin) + "Empty Config and Schematic");
        XsetDeviceLoadState (loadStateEmpty);
        return false;
    }

    // The image holds 15360 bytes: a larger size from the device is a read error.
    int imageLength = 0;
    auto* image = deviceConfig->XgetImageBuffer (imageLength);

    if (configSize > (juce::uint32) XHalvoranMiniPanelConfig::imageSize
        || ! deviceLink->readMiniPanelConfig (device, image, configSize))
    {
        logError (juce::String (checkOrigin) + "error reading Config Data from Device!");
        return false;
    }

    // The size is set first so that the hash is generated with the new length in place.
    deviceConfig->XsetDataSize ((int) configSize);
    deviceConfig->XgenerateHash();

    auto* room = schematicSize <= maximumSchematicSize ? deviceSchematic->XallocateDataBuffer (schematicSize) : nullptr;

    // A size above the maximum leaves room null and fails. Size 0 passes without a read. The
    // config copy has already been replaced here, so false does not mean that the local copies are
    // unchanged.
    if ((schematicSize > 0 && room == nullptr)
        || (schematicSize > 0 && ! deviceLink->readSchematic (device, room, schematicSize)))
    {
        logError (juce::String (checkOrigin) + "error reading Schematic Data from Device!");
        return false;
    }

    deviceSchematic->XgenerateHash();
    return true;
}

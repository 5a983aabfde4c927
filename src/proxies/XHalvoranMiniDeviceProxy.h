#pragma once

#include "model/XDSPTavrinSchematic.h"
#include "model/XHalvoranMiniPanelConfig.h"
#include "proxies/CompactDeviceLink.h"
#include "proxies/XHalvoranDeviceProxy.h"

#include <memory>

/**
    The proxy of a compact mini panel (buttons and knobs). It keeps the
    panel's configuration image and schematic text as the device last held
    them, loads new ones with a size-and-hash handshake that marks the
    device's copies invalid while the transfer runs, reads them back to
    verify, and caches the image per device.

    Ownership: the factory makes it (type identifier 300003, context: the
    identity it takes over); the compact proxy manager owns it.

    Thread: the load and the read-back run on the worker of remote command
    18; the online-check lock keeps two reads of one panel apart. Failures
    are logged and answered false; the device may then hold cleared
    information records, which the next load detects.
*/
class XHalvoranMiniDeviceProxy : public XHalvoranDeviceProxy
{
public:
    /** A device size that means "nothing loaded". */
    static constexpr juce::uint32 emptySize = 0xFFFFFFFF;

    /** Schematics larger than this are refused as read errors. */
    static constexpr juce::uint32 maximumSchematicSize = XDSPTavrinSchematic::maximumDataSize;

    /** Takes over the identity (may be null). The image is restored from its
        cache file once the proxy has its definition (readCacheFiles): the
        proxy is made where every device's reports are handled. */
    explicit XHalvoranMiniDeviceProxy (std::unique_ptr<XDeviceID> identity);
    ~XHalvoranMiniDeviceProxy() override;

    using XHalvoranDeviceProxy::XperformRemoteCommand;

    /** 6 sets load state 1, 7 does nothing; others go to the compact base. */
    bool XperformRemoteCommand (int command) override;

    /** 18: config, schematic, device name, force. */
    bool XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4) override;

    bool xloadDeviceMiniPanelConfig (XHalvoranMiniPanelConfig* config, XDSPTavrinSchematic* schematic,
                                     const juce::String& name, bool force);

    /** Reads the device's image and schematic into the local copies. */
    bool xcheckMiniDeviceOnlineAction();

    //==============================================================================
    const XHalvoranMiniPanelConfig& getDeviceConfig() const noexcept   { return *deviceConfig; }
    const XDSPTavrinSchematic& getDeviceSchematic() const noexcept     { return *deviceSchematic; }

    /** Replaces the device link (tests record the requests). */
    void setLink (std::shared_ptr<CompactDeviceLink> newLink);

protected:
    /** Restores the image from its cache file; one that does not match the
        identity's netlist hash is logged and still kept. */
    void readCacheFiles() override;

private:
    bool load (XHalvoranDeviceID& device, XHalvoranMiniPanelConfig& config, XDSPTavrinSchematic& schematic,
               const juce::String& name, bool force);
    bool readFromDevice (XHalvoranDeviceID& device);
    std::shared_ptr<CompactDeviceLink> getLink() const;

    XHalvoranMiniPanelConfig::Ptr deviceConfig;
    XDSPTavrinSchematic::Ptr deviceSchematic;

    mutable juce::CriticalSection linkLock;
    std::shared_ptr<CompactDeviceLink> link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranMiniDeviceProxy)
};

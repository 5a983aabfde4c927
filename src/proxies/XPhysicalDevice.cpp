#include "proxies/XPhysicalDevice.h"

#include "containers/XPhysicalDanteDeviceStatusListener.h"
#include "containers/XPhysicalDeviceStatusListener.h"
#include "foundation/XLog.h"
#include "proxies/DanteProxyRequestRole.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XHalvoranMiniDeviceProxy.h"
#include "proxies/XHalvoranPanelProxies.h"
#include "proxies/XRackPanelProxies.h"
#include "proxies/identity/XDanteDeviceID.h"
#include "proxies/identity/XDravikDeviceID.h"
#include "proxies/identity/XHalvoranDeviceID.h"

XPhysicalDevice::XPhysicalDevice (XDeviceProxy* proxy)
    : deviceProxy (proxy)
{
    if (deviceProxy != nullptr)
    {
        attachTo (deviceProxy);
        online = deviceProxy->XgetOnlineFlag() ? 1 : 0;
        name = getName();
    }
}

XPhysicalDevice::~XPhysicalDevice()
{
    callEach (statusListeners, [this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceDeleted (this); });
    detachFrom (deviceProxy);
    detachFrom (danteProxy);
    deviceProxy = nullptr;
    danteProxy = nullptr;
}

void XPhysicalDevice::attachTo (XDeviceProxy* proxy)
{
    if (proxy == nullptr)
        return;

    proxy->addChangeListener (this);
    proxy->addActionListener (this);
}

void XPhysicalDevice::detachFrom (XDeviceProxy* proxy)
{
    if (proxy == nullptr)
        return;

    proxy->removeChangeListener (this);
    proxy->removeActionListener (this);
}

juce::String XPhysicalDevice::getName() const
{
    if (deviceProxy != nullptr)
        if (auto* record = deviceProxy->getDeviceIdentity())
            return record->XgetName();

    return {};
}

void XPhysicalDevice::XsetDanteProxy (XDeviceProxy* dante)
{
    detachFrom (danteProxy);
    danteProxy = dante;
    attachTo (danteProxy);
    callEach (statusListeners, [this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceDanteProxyChanged (this); });
}

void XPhysicalDevice::detachDanteProxy (XDeviceProxy* dante)
{
    if (dante == nullptr || dante != danteProxy)
        return;

    detachFrom (danteProxy);
    danteProxy = nullptr;
    callEach (statusListeners, [this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceDanteProxyChanged (this); });
}

//==============================================================================
int XPhysicalDevice::XgetNetworkViewObjectID() const
{
    return deviceProxy != nullptr ? deviceProxy->XgetNetworkViewObjectID() : XDeviceProxy::networkViewObjectID;
}

juce::String XPhysicalDevice::XgetManufacturerName() const   { return "Unknown"; }

juce::String XPhysicalDevice::XgetDeviceTypeName() const
{
    return deviceProxy != nullptr ? deviceProxy->XgetDeviceTypeName() : juce::String ("device_default_png");
}

juce::String XPhysicalDevice::XgetFirmwareVersion() const
{
    return deviceProxy != nullptr ? deviceProxy->XgetFirmwareVersion() : juce::String();
}

juce::String XPhysicalDevice::XgetFullVersionText() const
{
    return deviceProxy != nullptr ? deviceProxy->XgetFullVersionText() : juce::String();
}

std::optional<std::array<juce::uint8, 4>> XPhysicalDevice::XgetDanteDeviceIp (int interfaceIndex) const
{
    auto* dante = activeDanteProxy();

    if (dante == nullptr)
        return {};

    if (interfaceIndex != 0 && interfaceIndex != 1)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XPhysicalDevice->XgetDanteDeviceIp: Invalid interface Number "
                                                              + juce::String (interfaceIndex));
        return {};
    }

    if (auto* requests = DanteProxyRequestRole::getInstance())
        return requests->XgetDanteDeviceIp (*dante, interfaceIndex);

    return {};
}

//==============================================================================
juce::uint64 XPhysicalDevice::XgetDeviceKey() const
{
    if (deviceProxy != nullptr)
        if (auto* record = deviceProxy->getDeviceIdentity())
            return record->XgetID();

    return 0;
}

juce::String XPhysicalDevice::getModelName() const
{
    if (deviceProxy != nullptr)
        if (auto* record = deviceProxy->getDeviceIdentity())
            return record->XgetModelName();

    return {};
}

juce::uint8 XPhysicalDevice::getProxyOnlineState() const
{
    return deviceProxy != nullptr && deviceProxy->XgetOnlineFlag() ? 1 : 0;
}

bool XPhysicalDevice::XisDeviceOnline() const
{
    return deviceProxy != nullptr ? deviceProxy->XgetOnlineFlag() : online != 0;
}

int XPhysicalDevice::getIOCount (int pointType, int direction) const
{
    return deviceProxy != nullptr ? deviceProxy->XgetDeviceIOCount (pointType, direction) : 0;
}

std::optional<juce::uint32> XPhysicalDevice::getProxyStateWord() const
{
    if (deviceProxy != nullptr)
        if (auto* record = deviceProxy->getDeviceIdentity())
            return record->XgetStatusWord();

    return {};
}

juce::String XPhysicalDevice::getDevicePassword() const
{
    if (deviceProxy != nullptr)
        if (auto* record = dynamic_cast<XHalvoranDeviceID*> (deviceProxy->getDeviceIdentity()))
            return record->XgetPassword();

    return {};
}

juce::String XPhysicalDevice::getLoginPassword() const
{
    if (deviceProxy != nullptr)
        if (auto* record = dynamic_cast<XHalvoranDeviceID*> (deviceProxy->getDeviceIdentity()))
            return record->XgetLocalPassword();

    return {};
}

XDanteDeviceID* XPhysicalDevice::getDanteRecord() const
{
    if (auto* dante = activeDanteProxy())
        return dynamic_cast<XDanteDeviceID*> (dante->getDeviceIdentity());

    return nullptr;
}

juce::String XPhysicalDevice::XgetDanteDeviceName() const
{
    if (auto* dante = activeDanteProxy())
        if (auto* record = dante->getDeviceIdentity())
            return record->XgetName();

    return {};
}

int XPhysicalDevice::getDanteInputCount() const
{
    auto* record = getDanteRecord();
    return record != nullptr ? (int) record->XgetDanteNumIn() : 0;
}

int XPhysicalDevice::getDanteOutputCount() const
{
    auto* record = getDanteRecord();
    return record != nullptr ? (int) record->XgetDanteNumOut() : 0;
}

//==============================================================================
void XPhysicalDevice::XaddStatusListener (XPhysicalDeviceStatusListener* l)            { if (l != nullptr) statusListeners.addIfNotAlreadyThere (l); }
void XPhysicalDevice::XremoveStatusListener (XPhysicalDeviceStatusListener* l)         { statusListeners.removeFirstMatchingValue (l); }
void XPhysicalDevice::XaddDanteStatusListener (XPhysicalDanteDeviceStatusListener* l)  { if (l != nullptr) danteStatusListeners.addIfNotAlreadyThere (l); }
void XPhysicalDevice::XremoveDanteStatusListener (XPhysicalDanteDeviceStatusListener* l) { danteStatusListeners.removeFirstMatchingValue (l); }
void XPhysicalDevice::XaddDanteDetailListener (XPhysicalDanteDeviceStatusListener* l)  { if (l != nullptr) danteDetailListeners.addIfNotAlreadyThere (l); }
void XPhysicalDevice::XremoveDanteDetailListener (XPhysicalDanteDeviceStatusListener* l) { danteDetailListeners.removeFirstMatchingValue (l); }

void XPhysicalDevice::sendChange()
{
    sendChangeMessage();
}

void XPhysicalDevice::actionListenerCallback (const juce::String& message)
{
    if (deviceProxy == nullptr)
        return;

    if (handleFamilyAction (message))
        return;

    if (message == "a" || message == "j" || message == "k")
    {
        sendChange();
    }
    else if (message == "b")
    {
        auto state = deviceProxy->getLoadState();

        if (state != loadState)
        {
            loadState = state;
            callEach (statusListeners, [this, state] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceLoadStateChanged (this, state); });
        }
    }
    else if (message == "c" || message == "N")
    {
        juce::uint8 flag = deviceProxy->XgetOnlineFlag() ? 1 : 0;

        if (flag != online)
        {
            online = flag;
            callEach (statusListeners, [this, flag] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceOnlineStatusChanged (this, flag); });
        }
    }
    else if (message == "d")
    {
        name = getName();
        sendChange();
    }
    else if (message == "e")
    {
        callEach (statusListeners, [this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceStatusFlagsChanged (this); });
    }
    else if (message == "f")
    {
        callEach (statusListeners, [this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceDataStateChanged (this); });
    }
    else if (message == "g" || message == "h")
    {
        callEach (statusListeners, [this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceTestStateChanged (this); });
    }
    else if (message == "p" && activeDanteProxy() != nullptr)
    {
        bool danteOnline = activeDanteProxy()->XgetOnlineFlag();
        callEach (danteStatusListeners, [this, danteOnline] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteDeviceOnlineStatusChanged (this, danteOnline); });
        sendChange();
    }
    else if ((message == "s" || message == "K" || message == "L" || message.upToFirstOccurrenceOf ("@", false, false) == "M")
             && activeDanteProxy() != nullptr)
    {
        callEach (danteDetailListeners, [] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteDeviceDetailsChanged(); });
    }
    else if (message.containsChar ('@') || message.length() == 1)
    {
        // Channel messages carry "@" and a decimal index; without one the index is 0.
        const auto code = message.upToFirstOccurrenceOf ("@", false, false);
        const auto index = message.containsChar ('@') ? message.fromFirstOccurrenceOf ("@", false, false).getIntValue() : 0;

        if (message == "t" && getDanteRecord() != nullptr)
        {
            int in = getDanteInputCount(), out = getDanteOutputCount();
            callEach (danteStatusListeners, [in, out] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteDeviceIOCountChanged (in, out); });
        }
        else
        {
            handleChannelAction (code, index);
        }
    }
}

bool XPhysicalDevice::handleChannelAction (const juce::String& code, int index)
{
    auto* dante = activeDanteProxy();
    auto* requests = DanteProxyRequestRole::getInstance();

    if (dante == nullptr || requests == nullptr || code.length() != 1)
        return false;

    const auto letter = code[0];
    const bool flag = letter >= 'D' && letter <= 'J';
    auto& list = danteStatusListeners;

    switch (letter)
    {
        case 'u': case 'D':
        {
            const auto text = requests->XgetDanteTransmitChannelName (*dante, index);
            callEach (list, [&] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteTransmitChannelNameChanged (flag, index, text); });
            return true;
        }
        case 'v': case 'E':
        {
            const auto text = requests->XgetDanteTransmitChannelLabel (*dante, index);
            callEach (list, [&] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteTransmitChannelLabelChanged (flag, index, text); });
            return true;
        }
        case 'x': case 'F':
        {
            const auto state = requests->XgetDanteTransmitChannelMuteState (*dante, index);
            callEach (list, [&] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteTransmitChannelMuteChanged (flag, index, state); });
            return true;
        }
        case 'y': case 'G':
        {
            const auto state = requests->XgetDanteTransmitChannelEnableState (*dante, index);
            callEach (list, [&] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteTransmitChannelEnableChanged (flag, index, state); });
            return true;
        }
        case 'z': case 'H':
        {
            const auto text = requests->XgetDanteReceiveConnectionName (*dante, index);
            callEach (list, [&] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteReceiveChannelChanged (flag, index, text); });
            return true;
        }
        case 'B': case 'I':
        {
            const auto state = requests->XgetDanteReceiveChannelMuteState (*dante, index);
            callEach (list, [&] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteReceiveChannelMuteChanged (flag, index, state); });
            return true;
        }
        case 'C': case 'J':
        {
            const auto text = requests->XgetDanteReceiveConnectionName (*dante, index);
            callEach (list, [&] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteReceiveChannelConnectionChanged (flag, index, text); });
            return true;
        }
        default:
            return false;
    }
}

void XPhysicalDevice::XconfigSetDeviceTransmitChannelLabel (int channel, const juce::String& label)
{
    if (auto* dante = activeDanteProxy())
        if (auto* requests = DanteProxyRequestRole::getInstance())
            requests->XconfigSetDeviceTransmitChannelLabel (*dante, channel, label);
}

void XPhysicalDevice::XconfigSetDeviceReceiveChannelName (int channel, const juce::String& channelName)
{
    if (auto* dante = activeDanteProxy())
        if (auto* requests = DanteProxyRequestRole::getInstance())
            requests->XconfigSetDeviceReceiveChannelName (*dante, channel, channelName);
}

void XPhysicalDevice::XconfigConnectDeviceReceiveChannel (int channel, const juce::String& transmitChannelName,
                                                          const juce::String& transmitDeviceName)
{
    if (auto* dante = activeDanteProxy())
        if (auto* requests = DanteProxyRequestRole::getInstance())
            requests->XconfigConnectDeviceReceiveChannel (*dante, channel, transmitChannelName, transmitDeviceName);
}

void XPhysicalDevice::XconfigClearDeviceReceiveChannel (int channel)
{
    if (auto* dante = activeDanteProxy())
        if (auto* requests = DanteProxyRequestRole::getInstance())
            requests->XconfigClearDeviceReceiveChannel (*dante, channel);
}

void XPhysicalDevice::XconfigSetDeviceTransmitChannelMute (int channel, bool mute)
{
    if (auto* dante = activeDanteProxy())
        if (auto* requests = DanteProxyRequestRole::getInstance())
            requests->XconfigSetDeviceTransmitChannelMute (*dante, channel, mute);
}

//==============================================================================
XHalvoranPhysicalDevice::XHalvoranPhysicalDevice (XDeviceProxy* proxy, int typeIdentifier, int viewObjectID)
    : XPhysicalDevice (proxy), physicalTypeID (typeIdentifier), viewID (viewObjectID)
{
}

XHalvoranDeviceProxy* XHalvoranPhysicalDevice::getFamilyProxy() const
{
    return dynamic_cast<XHalvoranDeviceProxy*> (getDeviceProxy());
}

juce::String XHalvoranPhysicalDevice::XgetManufacturerName() const
{
    return "Tavrin";
}

juce::String XHalvoranPhysicalDevice::XgetDeviceTypeName() const
{
    return getDeviceProxy() != nullptr ? getDeviceProxy()->XgetDeviceTypeName() : juce::String ("device_default_png");
}

bool XHalvoranPhysicalDevice::isPanelUnit (PanelUnit unit) const
{
    auto* proxy = getDeviceProxy();

    switch (unit)
    {
        case PanelUnit::dravikControl: return dynamic_cast<XDravikControlDeviceProxy*> (proxy) != nullptr;
        case PanelUnit::lumora:        return dynamic_cast<XLumoraDeviceProxy*> (proxy) != nullptr;
        case PanelUnit::pelma:         return dynamic_cast<XPelmaDeviceProxy*> (proxy) != nullptr;
        case PanelUnit::halvoranTouch: return dynamic_cast<XHalvoranTouchDeviceProxy*> (proxy) != nullptr;
        case PanelUnit::halvoranPC:    return dynamic_cast<XHalvoranPCDeviceProxy*> (proxy) != nullptr;
        case PanelUnit::halvoranMini:  return dynamic_cast<XHalvoranMiniDeviceProxy*> (proxy) != nullptr;
    }

    return false;
}

std::optional<std::array<juce::uint8, 4>> XHalvoranPhysicalDevice::XgetDanteDeviceIp (int interfaceIndex) const
{
    if (getDanteProxy() != nullptr)
        return XPhysicalDevice::XgetDanteDeviceIp (interfaceIndex);

    if (auto* proxy = getFamilyProxy())
    {
        if (interfaceIndex == 0) return proxy->XgetDanteIP1();
        if (interfaceIndex == 1) return proxy->XgetDanteIP2();
    }

    return {};
}

bool XHalvoranPhysicalDevice::handleFamilyAction (const juce::String& message)
{
    if (getFamilyProxy() == nullptr)
        return false;

    bool completed = false, failed = false;

    if (message == "m")       completed = true;
    else if (message == "n")  failed = true;
    else if (message != "l")  return false;

    callEach (statusListeners, [this, completed, failed] (XPhysicalDeviceStatusListener& l)
              { l.XphysicalDeviceUSBUpgradeStateChanged (this, completed, failed); });
    sendChange();
    return true;
}

//==============================================================================
juce::String XDantePhysicalDevice::XgetManufacturerName() const
{
    if (getDeviceProxy() == nullptr)
        return "Unknown";

    if (auto* record = getDanteRecord())
        return record->XgetDanteVendorName();

    return {};
}

//==============================================================================
XDravikDSPDeviceProxy* XDravikDSPPhysicalDevice::getDSPProxy() const
{
    return dynamic_cast<XDravikDSPDeviceProxy*> (getDeviceProxy());
}

bool XDravikDSPPhysicalDevice::XrecallDravikPreset (int presetNumber)
{
    auto* proxy = getDSPProxy();
    return proxy != nullptr && proxy->XprocessRemoteCommand (XBaseProxy::asynchronousMode, 21, (int) (juce::uint16) presetNumber);
}

bool XDravikDSPPhysicalDevice::XloadCompiledDSPData (bool fullLoad, XDSPDravikNetlist::Ptr netlist,
                                                     XDSPDravikPreset::Ptr presets, XDSPTavrinSchematic::Ptr design,
                                                     XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                                                     bool hasControlDevices, const juce::String& deviceName,
                                                     const juce::String& projectFilePath)
{
    // The proxy's flag argument says whether the control devices' configuration goes along.
    return queueDesignLoad (fullLoad, netlist, design, presets, thirdPartyData, hasControlDevices, deviceName,
                            projectFilePath);
}

int XDravikDSPPhysicalDevice::XgetDravikSamplingRate() const
{
    auto* proxy = getDSPProxy();
    auto* device = proxy != nullptr ? proxy->getRackIdentity() : nullptr;
    return device != nullptr ? (int) device->XgetSamplingRate() : 0;
}

juce::String XDravikDSPPhysicalDevice::XgetDravikNetlistHash() const
{
    auto* proxy = getDSPProxy();
    auto* device = proxy != nullptr ? proxy->getRackIdentity() : nullptr;
    return device != nullptr ? device->XgetNetlistHash() : juce::String();
}

juce::String XDravikDSPPhysicalDevice::XgetDravikSchematicHash() const
{
    auto* proxy = getDSPProxy();
    auto* device = proxy != nullptr ? proxy->getRackIdentity() : nullptr;
    return device != nullptr ? device->XgetSchematicHash() : juce::String();
}

juce::String XDravikDSPPhysicalDevice::XgetDravikControlDeviceHash() const
{
    auto* proxy = getDSPProxy();
    auto* device = proxy != nullptr ? proxy->getRackIdentity() : nullptr;
    return device != nullptr ? device->XgetLumoraConfigHash() : juce::String();
}

juce::String XDravikDSPPhysicalDevice::XgetDravikPresetHash (int presetNumber) const
{
    auto* proxy = getDSPProxy();
    return proxy != nullptr ? proxy->XgetPresetHash (presetNumber) : juce::String();
}

bool XDravikDSPPhysicalDevice::XisDravikSchedulerOn() const
{
    auto* proxy = getDSPProxy();
    auto* device = proxy != nullptr ? proxy->getRackIdentity() : nullptr;
    return device != nullptr && device->XisScheduler();
}

bool XDravikDSPPhysicalDevice::XisDravikControllerOn() const
{
    auto* proxy = getDSPProxy();
    auto* device = proxy != nullptr ? proxy->getRackIdentity() : nullptr;
    return device != nullptr && device->XisController();
}

juce::String XDravikDSPPhysicalDevice::XgetDravikSchedulerHash() const
{
    auto* proxy = getDSPProxy();
    auto* device = proxy != nullptr ? proxy->getRackIdentity() : nullptr;
    return device != nullptr ? device->XgetSchedulerHash() : juce::String();
}

juce::String XDravikDSPPhysicalDevice::XgetDravikControllerHash() const
{
    auto* proxy = getDSPProxy();
    auto* device = proxy != nullptr ? proxy->getRackIdentity() : nullptr;
    return device != nullptr ? device->XgetControllerHash() : juce::String();
}

//==============================================================================
XHalvoranDSPDeviceProxy* XHalvoranDSPPhysicalDevice::getDSPProxy() const
{
    return dynamic_cast<XHalvoranDSPDeviceProxy*> (getDeviceProxy());
}

bool XHalvoranDSPPhysicalDevice::XrecallHalvoranPreset (int presetNumber)
{
    auto* proxy = getDSPProxy();
    return proxy != nullptr && proxy->XprocessRemoteCommand (XBaseProxy::asynchronousMode, 21, (int) (juce::uint16) presetNumber);
}

bool XHalvoranDSPPhysicalDevice::XloadNetlistPresetSchematic (XDSPHalvoranNetlist::Ptr netlist,
                                                              XDSPHalvoranPreset::Ptr presets,
                                                              XDSPTavrinSchematic::Ptr design,
                                                              XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                                                              const juce::String& deviceName, bool fullLoad)
{
    return XloadHalvoranDesign (netlist, design, presets, thirdPartyData, deviceName, fullLoad);
}

juce::String XHalvoranDSPPhysicalDevice::XgetHalvoranNetlistHash() const
{
    auto* proxy = getDSPProxy();
    auto* device = proxy != nullptr ? dynamic_cast<XHalvoranDeviceID*> (proxy->getDeviceIdentity()) : nullptr;
    return device != nullptr ? device->XgetNetlistHash() : juce::String();
}

juce::String XHalvoranDSPPhysicalDevice::XgetHalvoranSchematicHash() const
{
    auto* proxy = getDSPProxy();
    auto* device = proxy != nullptr ? dynamic_cast<XHalvoranDeviceID*> (proxy->getDeviceIdentity()) : nullptr;
    return device != nullptr ? device->XgetSchematicHash() : juce::String();
}

juce::String XHalvoranDSPPhysicalDevice::XgetHalvoranPresetHash (int presetNumber) const
{
    auto* proxy = getDSPProxy();
    return proxy != nullptr ? proxy->XgetPresetHash (presetNumber) : juce::String();
}

//==============================================================================
bool XHalvoranSMPhysicalDevice::XloadWebFiles (XHalvoranWebFileListConfig::Ptr webFiles,
                                               XHalvoranPanelImageConfig::Ptr panelImages,
                                               const juce::String& deviceName)
{
    return XloadHalvoranSMConfig (webFiles, panelImages, deviceName);
}

/*
 * Stands between a device proxy and the views that show the device. Queries are mostly answered
 * from the proxy or its identity record at the moment of asking, with a neutral value when either
 * is missing. In the other direction, the proxy's short action messages are turned into listener
 * calls; the last online flag and load state are kept here so that a repeated message is not
 * reported twice. The family classes narrow the proxy by a cast and add their own names, images,
 * hashes, recalls and loads.
 */
#include "proxies/XPhysicalDevice.h"

#include "containers/XPhysicalDeviceStatusListener.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"
#include "proxies/DesignHoldingProxy.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHalvoranDeviceDefinition.h"
#include "model/XSharedConstantTables.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XHalvoranMiniDeviceProxy.h"
#include "proxies/XHalvoranPanelProxies.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "proxies/XRackPanelProxies.h"
#include "identity/XDanteDeviceID.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"

XPhysicalDevice::XPhysicalDevice (XDeviceProxy* proxy)
    : deviceProxy (proxy)
{
    // A family constructor runs after this one and may call setDefaultSize again, in which case
    // the later size counts.
    setDefaultSize (defaultWidth, defaultHeight);

    if (deviceProxy != nullptr)
    {
        // Attached first and read afterwards: a change that falls between the two is already in
        // the flag read here, and its message then finds no difference in handleDeviceAction. The
        // other way round, such a change would be lost.
        attachTo (deviceProxy);
        online = deviceProxy->XgetOnlineFlag() ? 1 : 0;
        XsetName (getName());
    }
}

XPhysicalDevice::~XPhysicalDevice()
{
    // Listeners are told while both proxies are still attached, so they can still ask for the key
    // or the name. The derived part of the object is already gone by now: virtual calls on the
    // device land in XPhysicalDevice, and a cast to a family class gives null. The proxies are
    // left, not deleted, as this class does not own them.
    callEach (statusListeners, [this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceDeleted (this); });
    detachFrom (deviceProxy);
    detachFrom (danteProxy);
    deviceProxy = nullptr;
    danteProxy = nullptr;
}

void XPhysicalDevice::XobjectInitialize()
{
    XNamedComponent::XobjectInitialize();

    // The component's initialisation gives every box 10 x 10; a physical device keeps its class's size.
    setSize (initialWidth, initialHeight);

    if (deviceProxy != nullptr)
        XsetName (getName());
}

// The target stays as it was. As nothing is returned, the log line is the sole sign that no copy
// was made.
void XPhysicalDevice::XobjectClone (XBaseObject&, bool) const
{
    XUtility::XlogMessage (XUtility::XlogError, "XPhysicalDevice::XobjectClone: Does NOT support object clone for Physical Device!");
}

// Keeps the size as well as applying it, because XobjectInitialize has to set it a second time
// from these two fields.
void XPhysicalDevice::setDefaultSize (int newWidth, int newHeight) noexcept
{
    initialWidth = newWidth;
    initialHeight = newHeight;
    setSize (newWidth, newHeight);
}

// Subscribes to both kinds of message. Each attachment needs a detachFrom before the proxy pointer
// is dropped or this object goes, or the proxy would go on calling a listener that no longer
// exists.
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

// Gives the name in the identity record, which can differ from the component's own XgetName until
// a "d" message copies it over.
juce::String XPhysicalDevice::getName() const
{
    if (deviceProxy != nullptr)
        if (auto* record = deviceProxy->getDeviceIdentity())
            return record->XgetName();

    return {};
}

// Null takes the Dante proxy away, since attachTo and detachFrom both ignore it. The old proxy is
// left before the new one is attached, so setting the same one again leaves it attached; the
// listeners are told in that case too.
void XPhysicalDevice::XsetDanteProxy (XDeviceProxy* dante)
{
    detachFrom (danteProxy);
    danteProxy = dante;
    attachTo (danteProxy);
    callEach (statusListeners, [this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceDanteProxyChanged (this); });
}

// Acts when the given proxy is the current one and otherwise does nothing, so a late call for a
// proxy that has already been replaced cannot take away its successor.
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

juce::String XPhysicalDevice::XgetManufacturerName() const   { return XSharedConstants::XunknownManufacturer; }

juce::String XPhysicalDevice::XgetDeviceTypeName() const
{
    return deviceProxy != nullptr ? deviceProxy->XgetDeviceTypeName() : juce::String (XSharedConstants::XdefaultDeviceIcon);
}

juce::String XPhysicalDevice::XgetFirmwareVersion() const
{
    return deviceProxy != nullptr ? deviceProxy->XgetFirmwareVersion() : juce::String();
}

juce::String XPhysicalDevice::XgetFullVersionText() const
{
    return deviceProxy != nullptr ? deviceProxy->XgetFullVersionText() : juce::String();
}

int XPhysicalDevice::XgetDeviceIOCount (int kind, int direction) const
{
    return deviceProxy != nullptr ? deviceProxy->XgetDeviceIOCount (kind, direction) : 0;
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
    // The && binds more tightly than the ?:, so a missing proxy gives 0.
    return deviceProxy != nullptr && deviceProxy->XgetOnlineFlag() ? 1 : 0;
}

// With a proxy its present flag counts, which may be ahead of the stored one until the message is
// handled. Without a proxy the stored flag answers, unlike getProxyOnlineState, which then gives
// 0.
bool XPhysicalDevice::XisDeviceOnline() const
{
    return deviceProxy != nullptr ? deviceProxy->XgetOnlineFlag() : online != 0;
}

// An empty answer means that there is no proxy or no record, which a caller can thus tell from a
// status word of 0.
std::optional<juce::uint32> XPhysicalDevice::getProxyStateWord() const
{
    if (deviceProxy != nullptr)
        if (auto* record = deviceProxy->getDeviceIdentity())
            return record->XgetStatusWord();

    return {};
}

// Asks the proxy and not the loadState member, which follows only when a "b" message is handled.
std::optional<int> XPhysicalDevice::getProxyLoadState() const
{
    if (deviceProxy == nullptr)
        return {};

    return deviceProxy->getLoadState();
}

// Has three answers: empty without a record, the record's progress while a local load runs, and
// 1.0 in every other case.
std::optional<double> XPhysicalDevice::getLoadProgress() const
{
    auto* record = deviceProxy != nullptr ? deviceProxy->getDeviceIdentity() : nullptr;

    if (record == nullptr)
        return {};

    // Both conditions are needed. If the flag is still set when the proxy no longer loads, a
    // progress left at 0.4 is answered as 1.0, so a display does not stay stuck. A record that is
    // not null also proves that deviceProxy is not null.
    if ((record->XgetLocalFlags() & XDeviceID::XlocalOperationFlag) != 0 && deviceProxy->isLoading())
        return record->XgetProgress();

    return 1.0;
}

DesignLoadOutcome XPhysicalDevice::getDesignLoadOutcome() const
{
    return deviceProxy != nullptr ? deviceProxy->getDesignLoadOutcome() : DesignLoadOutcome();
}

void XPhysicalDevice::abandonLoadProgress()
{
    if (deviceProxy != nullptr)
        deviceProxy->abandonLocalProgress();
}

// The cast gives null for a missing proxy and for one that holds no design, so the call has no
// effect on such devices.
void XPhysicalDevice::watchDesign (bool watch)
{
    if (auto* holder = dynamic_cast<DesignHoldingProxy*> (deviceProxy))
        holder->watchDesign (watch);
}

void XPhysicalDevice::followDesign (bool mapped)
{
    // Mapping a device counts as the user's touch; releasing it does not.
    if (mapped)
        noteTouchedByUser();

    if (auto* holder = dynamic_cast<DesignHoldingProxy*> (deviceProxy))
        holder->followDesign (mapped);
}

// Looks for an existing manager and does not create one just to note a device.
void XPhysicalDevice::noteTouchedByUser() const
{
    if (auto* registry = XPhysicalDeviceManager::getInstanceIfExists())
        registry->noteUsersDevice (XgetDeviceKey());
}

bool XPhysicalDevice::hasLostDesign() const
{
    auto* holder = dynamic_cast<const DesignHoldingProxy*> (deviceProxy);
    return holder != nullptr && holder->hasLostDesign();
}

// True means that the recall must not go on. The family recalls ask this before queueRecall, so a
// refused recall does not reach the proxy. The answer object is not notified here: the caller
// learns of the refusal from the false it gets back.
bool XPhysicalDevice::refusesRecall (const DesignHoldingProxy& processor) const
{
    if (! processor.hasLostDesign())
        return false;

    XUtility::XlogMessageString (XUtility::XlogError, "XPhysicalDevice::XrecallPreset: Device " + XUtility::escapeForLog (getName())
                                                          + " does not hold the design loaded into it. Recall refused.");
    return true;
}

bool XPhysicalDevice::queueRecall (XBaseProxy& processor, int presetNumber, PresetRecall::Answer::Ptr answer)
{
    // Keeps the low 16 bits: 5 stays 5, 65537 becomes 1 and -1 becomes 65535.
    const int preset = (int) (juce::uint16) presetNumber;

    if (answer == nullptr)
        return processor.XprocessRemoteCommand (XBaseProxy::asynchronousMode, recallCommand, preset);

    // The var holds a counted reference to the answer, which therefore outlives this call while
    // the queued command still needs it.
    return processor.XprocessRemoteCommand (XBaseProxy::asynchronousMode, recallCommand, preset, juce::var (answer.get()));
}

// Just a record of type XHalvoranDeviceID is asked; with any other record, or none, the text is
// empty.
juce::String XPhysicalDevice::getDevicePassword() const
{
    if (deviceProxy != nullptr)
        if (auto* record = dynamic_cast<XHalvoranDeviceID*> (deviceProxy->getDeviceIdentity()))
            return record->XgetPassword();

    return {};
}

// Reads the same record as getDevicePassword but another field, the local password, so the two
// must not be exchanged.
juce::String XPhysicalDevice::getLoginPassword() const
{
    if (deviceProxy != nullptr)
        if (auto* record = dynamic_cast<XHalvoranDeviceID*> (deviceProxy->getDeviceIdentity()))
            return record->XgetLocalPassword();

    return {};
}

// Null when there is no active Dante proxy, and also when its record is of another type, so
// callers have to check the result.
XDanteDeviceID* XPhysicalDevice::getDanteRecord() const
{
    if (auto* dante = activeDanteProxy())
        return dynamic_cast<XDanteDeviceID*> (dante->getDeviceIdentity());

    return nullptr;
}

//==============================================================================
void XPhysicalDevice::XaddStatusListener (XPhysicalDeviceStatusListener* l)            { if (l != nullptr) statusListeners.addIfNotAlreadyThere (l); }
// A listener stands in a list once however often it was added, so one removal is enough; removing
// one that is not there does nothing.
void XPhysicalDevice::XremoveStatusListener (XPhysicalDeviceStatusListener* l)         { statusListeners.removeFirstMatchingValue (l); }
void XPhysicalDevice::XaddDanteStatusListener (XPhysicalDanteDeviceStatusListener* l)  { if (l != nullptr) danteStatusListeners.addIfNotAlreadyThere (l); }
void XPhysicalDevice::XremoveDanteStatusListener (XPhysicalDanteDeviceStatusListener* l) { danteStatusListeners.removeFirstMatchingValue (l); }
// The detail list is separate from the status list although both take the same listener type: a
// listener entered in both must be removed from both.
void XPhysicalDevice::XaddDanteDetailListener (XPhysicalDanteDeviceStatusListener* l)  { if (l != nullptr) danteDetailListeners.addIfNotAlreadyThere (l); }
void XPhysicalDevice::XremoveDanteDetailListener (XPhysicalDanteDeviceStatusListener* l) { danteDetailListeners.removeFirstMatchingValue (l); }

void XPhysicalDevice::sendChange()
{
    XComponent::xsendChangeMessage (this);
}

// Offers the message to the family handler, then to the common one, then to the Dante one, and the
// first that answers true ends the search. The base class gets what is left over, but only while a
// Dante proxy is active; otherwise an unknown message is dropped. Both proxies report through this
// one method and the text does not name its sender.
void XPhysicalDevice::actionListenerCallback (const juce::String& message)
{
    if (deviceProxy == nullptr)
        return;

    if (handleFamilyAction (message) || handleDeviceAction (message))
        return;

    auto* dante = activeDanteProxy();

    if (dante == nullptr)
        return;

    if (! handleDanteAction (*dante, message))
        XNamedComponent::actionListenerCallback (message);
}

// Expects deviceProxy to be set, which actionListenerCallback has checked. A message is just a
// prompt: the new value is read from the proxy here, not taken from the text. False tells the
// caller to try the Dante handler.
bool XPhysicalDevice::handleDeviceAction (const juce::String& message)
{
    if (message == "a" || message == "j" || message == "k")
    {
        sendChange();
    }
    else if (message == "b")
    {
        auto state = deviceProxy->getLoadState();

        // If the proxy goes from 0 to 1 and on to 2 before the first "b" is handled, that message
        // reports 2 and the second finds 2 already stored, so the listeners hear of it once and
        // never of the 1.
        if (state != loadState)
        {
            loadState = state;
            callEach (statusListeners, [this, state] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceLoadStateChanged (this, state); });
        }
    }
    else if (message == "c" || message == "N")
    {
        // "N" is the serial bridge's own online announcement. Both messages lead to the same
        // comparison, so a bridge change that arrives under both is reported once.
        juce::uint8 flag = deviceProxy->XgetOnlineFlag() ? 1 : 0;

        if (flag != online)
        {
            // Stored before the listeners are called, so that a message handled from within one of
            // them does not report the same change again.
            online = flag;
            callEach (statusListeners, [this, flag] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceOnlineStatusChanged (this, flag); });
        }
    }
    else if (message == "d")
    {
        const auto recordName = getName();

        // An equal name is not set again, but the change message below goes out either way.
        if (recordName != XgetName())
            XsetName (recordName);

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
    else if (message == "i")
    {
        callEach (statusListeners, [this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceDesignReportChanged (this); });
    }
    else
    {
        return false;
    }

    return true;
}

//==============================================================================
XHalvoranPhysicalDevice::XHalvoranPhysicalDevice (XDeviceProxy* proxy)
    : XPhysicalDevice (proxy)
{
    setDefaultSize (familyWidth, familyHeight);
}

XHalvoranDeviceProxy* XHalvoranPhysicalDevice::getFamilyProxy() const
{
    return dynamic_cast<XHalvoranDeviceProxy*> (getDeviceProxy());
}

juce::String XHalvoranPhysicalDevice::XgetManufacturerName() const
{
    if (auto* proxy = getFamilyProxy())
        if (auto* proxyDefinition = proxy->getDeviceDefinition())
            return proxyDefinition->XgetManufacturer();

    return XSharedConstants::XmakerManufacturer;
}

// The proxy's image comes first. A device without a proxy takes the image of its definition, tried
// as a rack definition and then as a compact one, and the default icon if it is neither.
juce::String XHalvoranPhysicalDevice::XgetDeviceTypeName() const
{
    if (auto* proxy = getDeviceProxy())
        return proxy->XgetDeviceTypeName();

    if (auto* rack = dynamic_cast<XDravikDeviceDefinition*> (XgetDefinition()))
        return rack->XgetImage();

    if (auto* compact = dynamic_cast<XHalvoranDeviceDefinition*> (XgetDefinition()))
        return compact->XgetImage();

    return XSharedConstants::XdefaultDeviceIcon;
}

// A cast also succeeds for derived classes. XHalvoranPCDeviceProxy derives from
// XHalvoranTouchDeviceProxy, so a PC panel answers true for halvoranTouch as well as for
// halvoranPC; a caller that must tell them apart has to ask for halvoranPC first. Without a proxy
// each case gives false.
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

// Takes "l", "m" and "n" for devices whose proxy is of the Halvoran family; for others it answers
// false and the message goes on to the next handler.
bool XHalvoranPhysicalDevice::handleFamilyAction (const juce::String& message)
{
    if (getFamilyProxy() == nullptr)
        return false;

    // "m" reports completed, "n" failed, and "l" leaves both false, which tells the listeners that
    // the upgrade state changed without having ended.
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
XDantePhysicalDevice::XDantePhysicalDevice (XDeviceProxy* proxy)
    : XPhysicalDevice (proxy)
{
    setDefaultSize (XHalvoranPhysicalDevice::familyWidth, XHalvoranPhysicalDevice::familyHeight);
}

// Keeps two gaps apart: without a proxy the manufacturer is unknown, while a proxy that has no
// Dante record yet gives an empty text.
juce::String XDantePhysicalDevice::XgetManufacturerName() const
{
    if (getDeviceProxy() == nullptr)
        return XSharedConstants::XunknownManufacturer;

    if (auto* record = getDanteRecord())
        return record->XgetDanteVendorName();

    return {};
}

juce::String XDantePhysicalDevice::XgetDeviceTypeName() const
{
    if (auto* record = getDanteRecord())
    {
        const auto maker = record->XgetDanteManufacturerID();

        if (maker != 0)
        {
            // The 64-bit identifier goes in as two halves, the low one first: 0x0000000500000007
            // is passed as 7 and 5. An identifier of 0 skips the search, and one without an icon
            // falls through to the proxy's image below.
            const auto icon = XSharedConstants::XgetDanteManufacturerIconName ((juce::uint32) maker, (juce::uint32) (maker >> 32));

            if (icon.isNotEmpty())
                return icon;
        }
    }

    return XPhysicalDevice::XgetDeviceTypeName();
}

// Both texts are the Dante product version here, so the proxy's own firmware texts are not used
// for these devices.
juce::String XDantePhysicalDevice::XgetFirmwareVersion() const    { return XgetDanteProductVersion(); }
juce::String XDantePhysicalDevice::XgetFullVersionText() const    { return XgetDanteProductVersion(); }

//==============================================================================
XIP232PhysicalDevice::XIP232PhysicalDevice (XDeviceProxy* proxy)
    : XPhysicalDevice (proxy)
{
    setDefaultSize (XHalvoranPhysicalDevice::familyWidth, XHalvoranPhysicalDevice::familyHeight);
}

//==============================================================================
XDravikDSPDeviceProxy* XDravikDSPPhysicalDevice::getDSPProxy() const
{
    return dynamic_cast<XDravikDSPDeviceProxy*> (getDeviceProxy());
}

bool XDravikDSPPhysicalDevice::XrecallDravikPreset (int presetNumber, PresetRecall::Answer::Ptr answer)
{
    auto* proxy = getDSPProxy();
    // The order of the conditions matters: the proxy is checked before it is used, and a lost
    // design is refused before anything is queued. The answer is moved on only when the last step
    // is reached.
    return proxy != nullptr && ! refusesRecall (*proxy) && queueRecall (*proxy, presetNumber, std::move (answer));
}

// Mind the order of the arguments: presets come before the design here, but after it in
// queueDesignLoad.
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

bool XDravikDSPPhysicalDevice::hasReportedDesign() const
{
    auto* proxy = getDSPProxy();
    return proxy != nullptr && proxy->hasReportedDesign();
}

// Like the hash and state readers below, this needs a proxy and its rack record. If either is
// missing the result is 0, an empty text or false, which looks the same as a device reporting that
// value.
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

// The control device hash is the one the record keeps as its Lumora configuration hash.
juce::String XDravikDSPPhysicalDevice::XgetDravikControlDeviceHash() const
{
    auto* proxy = getDSPProxy();
    auto* device = proxy != nullptr ? proxy->getRackIdentity() : nullptr;
    return device != nullptr ? device->XgetLumoraConfigHash() : juce::String();
}

// Preset hashes come from the proxy itself and not from the rack record. The number is passed on
// whole, without the 16-bit cut that queueRecall makes.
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

bool XHalvoranDSPPhysicalDevice::XrecallHalvoranPreset (int presetNumber, PresetRecall::Answer::Ptr answer)
{
    auto* proxy = getDSPProxy();
    // Applies the same guards in the same order as the Dravik recall: proxy, lost design, queue.
    return proxy != nullptr && ! refusesRecall (*proxy) && queueRecall (*proxy, presetNumber, std::move (answer));
}

bool XHalvoranDSPPhysicalDevice::XloadNetlistPresetSchematic (XDSPHalvoranNetlist::Ptr netlist,
                                                              XDSPHalvoranPreset::Ptr presets,
                                                              XDSPTavrinSchematic::Ptr design,
                                                              XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                                                              const juce::String& deviceName, bool fullLoad)
{
    // The design moves ahead of the presets, and the full-load flag goes last.
    return XloadHalvoranDesign (netlist, design, presets, thirdPartyData, deviceName, fullLoad);
}

bool XHalvoranDSPPhysicalDevice::hasReportedDesign() const
{
    auto* proxy = getDSPProxy();
    return proxy != nullptr && proxy->hasReportedDesign();
}

// The compact family has no counterpart to getRackIdentity in use here, so the general identity is
// cast; a record of another type counts as missing and gives an empty text.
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
    // Passes the lists and the name in the order in which the site manager proxy's command 20
    // takes them.
    return XloadHalvoranSMConfig (webFiles, panelImages, deviceName);
}

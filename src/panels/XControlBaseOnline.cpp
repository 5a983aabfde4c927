/*
 * Moves a control's value between the control and one of two sources: the bound module while
 * offline, or the proxies of its parameters while online. Edits enter through the
 * XupdateNetworkDSPValue overloads, which renew the cached forms of the value and hand it to
 * routeDeviceValue. Incoming changes arrive through changeListenerCallback online and
 * currentValueChanged offline. Entering a mode drops the old source, sets dataValueMode, attaches
 * the new source and then reports the status. This state is shared without a lock, so the methods
 * that switch sources assert that they run on the message thread.
 */
#include "panels/XControlBaseComponent.h"

#include "containers/PresetRecall.h"
#include "containers/PresetRecallFailure.h"
#include "containers/ProjectDeviceDirectory.h"
#include "containers/XBaseDevice.h"
#include "foundation/XByteBlocks.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "model/DSPProxyRoles.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XParameterDefinition.h"
#include "model/XSharedConstantTables.h"
#include "panels/ControlValueMapping.h"
#include "schematic/XCompilableComponent.h"
#include "schematic/XDSPModuleComponent.h"

namespace
{
    // The module is asked for values by the packed address, taken as unsigned 32 bits. Reads,
    // writes and preset calls all build the key here, so that they reach the same entry.
    juce::uint32 moduleKeyOf (XDSPParameterID& identifier)
    {
        return (juce::uint32) identifier.XgetPackedAddress();
    }

    bool isOnlineAndReady (const DSPParameterProxy& proxy)
    {
        return proxy.isOnline() && proxy.isValueReady();
    }

    // A held value that is not binary has no block to compare, so it counts as different and the
    // new block is sent.
    bool sameBlock (const juce::var& held, const juce::MemoryBlock& block)
    {
        const auto* heldBlock = held.getBinaryData();
        return heldBlock != nullptr && XUtility::XsameBytes (*heldBlock, block);
    }
}

//==============================================================================
void XControlBaseComponent::notifyStatusChanged (bool isAvailable)
{
    componentListeners.call ([this, isAvailable] (XControlComponentListener& listener)
                             { listener.XcontrolStatusChanged (this, isAvailable); });
}

// Offline, neither available nor onlineDisabled matters; online, both must allow the operation.
bool XControlBaseComponent::XisOperable() const noexcept
{
    return ! XisOnlineMode() || (available && ! onlineDisabled);
}

//==============================================================================
void XControlBaseComponent::XconnectDevice (XCompilableComponent* moduleToUse)
{
    // Only an own-device control listens to a module. For the other kinds, connecting just sets a
    // flag and sends a change message, and the module passed in is ignored.
    JUCE_ASSERT_MESSAGE_THREAD

    if (sourceKind != ownDevice)
    {
        connected = true;
        xsendChangeMessage (this);
        return;
    }

    if (moduleToUse == nullptr)
        moduleToUse = lastModule;

    if (moduleToUse == boundModule)
        return;

    // The old module must lose this control as a listener before boundModule is overwritten, since
    // the removal goes through that pointer.
    if (boundModule != nullptr)
        XdisconnectDevice();

    if (moduleToUse != nullptr)
    {
        boundModule = lastModule = moduleToUse;
        boundModule->XaddComponentDestroyedListener (this);
        boundModule->XaddCurrentValueListener (this);
    }
}

void XControlBaseComponent::XdisconnectDevice()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (sourceKind != ownDevice)
    {
        connected = false;
        xsendChangeMessage (this);
        return;
    }

    if (boundModule != nullptr)
    {
        boundModule->XremoveComponentDestroyedListener (this);
        boundModule->XremoveCurrentValueListener (this);
        boundModule = nullptr;
    }
}

void XControlBaseComponent::XcomponentDestroyed (XComponent* component)
{
    // The module is going: it takes its listener lists with it.
    if (component == boundModule)
        boundModule = nullptr;

    if (component == lastModule)
        lastModule = nullptr;
}

//==============================================================================
void XControlBaseComponent::holdProxy (DSPParameterProxy& proxy)
{
    // The control registers two kinds of listener and counts itself as a user; releaseProxy must
    // undo all three.
    proxy.addChangeListener (this);
    proxy.addActionListenerLocked (this);
    proxy.addUser();
}

void XControlBaseComponent::releaseProxy (DSPParameterProxy& proxy)
{
    proxy.removeChangeListener (this);
    proxy.removeActionListenerLocked (this);

    // While other users remain, the proxy is left alone. Only the release that brings the count
    // down to 0 asks the manager for a purge.
    if (proxy.releaseUser() > 0)
        return;

    if (auto* manager = DSPProxyManagerRole::getInstance())
        manager->requestPurge();
}

void XControlBaseComponent::XreleaseAllDSPProxy()
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto* proxy : proxies)
        releaseProxy (*proxy);

    proxies.clear();
}

bool XControlBaseComponent::xremapAllDSPProxy()
{
    return acquireProxies (0, false, nullptr, "XControlBaseComponent::xremapAllDSPProxy");
}

bool XControlBaseComponent::xremapAllDSPProxyToNewDevice (juce::uint64 deviceKey, XBaseDevice* device)
{
    return acquireProxies (deviceKey, true, device, "XControlBaseComponent::xremapAllDSPProxyToNewDevice");
}

bool XControlBaseComponent::acquireProxies (juce::uint64 deviceKey, bool toNewDevice, XBaseDevice* device,
                                            const char* operationName)
{
    JUCE_ASSERT_MESSAGE_THREAD

    XreleaseAllDSPProxy();

    if (parameterIDs.isEmpty())
        return true;

    // The starting value depends on how the loop combines the proxies. A control for all devices
    // starts at false, and one online proxy makes it true. Any other control starts at true, and
    // one proxy that is offline or not ready makes it false, unless alwaysOnline is set. With one
    // proxy ready and one offline, the first kind ends available and the second does not.
    bool isAvailable = ! toAllDevices;

    // A definition that is not a current value parameter gets no proxies, so the control ends
    // unavailable with an empty list.
    if (definition != nullptr && ! definition->XisCurrentValueParameter())
    {
        isAvailable = false;
    }
    else
    {
        for (auto* identifier : parameterIDs)
        {
            if (identifier == nullptr)
            {
                XUtility::XlogMessageString (XUtility::XlogError, juce::String (operationName) + ": Cannot obtain DSP Parameter");
                return false;
            }

            if (toNewDevice)
            {
                // A generic parameter speaks the new device's protocol with that device's own field values.
                if (auto* genericID = dynamic_cast<XDSPGenericParameterID*> (identifier))
                    if (auto* protocol = device != nullptr ? device->XgetGenericProtocol() : nullptr)
                        genericID->getDeviceParameterFields().XcopyFrom (protocol);

                // The device ID has to be in place before the manager is asked below, because the
                // proxy is obtained by device ID and identifier.
                identifier->XsetDeviceID (deviceKey);
                identifier->XgetUniqueKey();
            }

            auto* manager = DSPProxyManagerRole::getInstance();
            auto* proxy = manager != nullptr ? manager->XobtainDSPProxy (identifier->XgetDeviceID(), *identifier) : nullptr;

            if (proxy == nullptr)
            {
                XUtility::XlogMessageString (XUtility::XlogError, juce::String (operationName) + ": Cannot obtain DSP Proxy");
                return false;
            }

            holdProxy (*proxy);
            proxies.add (proxy);
            XrefreshFromProxy();

            if (toAllDevices)
                isAvailable = isAvailable || proxy->isOnline();
            else if (! alwaysOnline && ! isOnlineAndReady (*proxy))
                isAvailable = false;
        }
    }

    // The refresh inside the loop may already have set available from only some of the proxies.
    // The result over the whole list replaces it here, and listeners are told even if nothing
    // changed.
    available = isAvailable;
    notifyStatusChanged (available && ! onlineDisabled);
    return true;
}

//==============================================================================
void XControlBaseComponent::XrefreshFromProxy()
{
    if (! proxies.isEmpty())
        changeListenerCallback (proxies.getFirst());
}

void XControlBaseComponent::XrequestProxyRead()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (proxies.isEmpty() || parameterIDs.isEmpty())
        return;

    // Only the first proxy is read, and only if its kind allows it: an own-device proxy must be
    // online, a third-party identifier must have reading enabled, and a generic one needs a read
    // message ID other than 0.
    auto* proxy = proxies.getFirst();
    auto* identifier = parameterIDs.getFirst();
    bool shouldRead = false;

    if (sourceKind == ownDevice)
        shouldRead = proxy->isOnline();
    else if (auto* thirdPartyID = dynamic_cast<XDSP3rdPartyParameterID*> (identifier))
        shouldRead = thirdPartyID->isReadEnabled();
    else if (auto* genericID = dynamic_cast<XDSPGenericParameterID*> (identifier))
        shouldRead = genericID->getReadMsgID() != 0;

    if (shouldRead)
        proxy->XreadProxyDSPValueFromNetwork();
}

void XControlBaseComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! XisOnlineMode())
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XControlBaseComponent::changeListenerCallback: Received DSP proxy update while NOT in online mode!");
        return;
    }

    auto* proxy = dynamic_cast<DSPParameterProxy*> (source);

    if (proxy == nullptr)
        return;

    bool isAvailable = false;

    if (toAllDevices)
    {
        isAvailable = std::any_of (proxies.begin(), proxies.end(), [] (DSPParameterProxy* p) { return p->isOnline(); });
    }
    else if (alwaysOnline)
    {
        isAvailable = true;
    }
    else
    {
        isAvailable = isOnlineAndReady (*proxy);

        // The other proxies matter only when the one that changed disagrees with available. Take
        // two proxies and available false: the first becomes ready, so isAvailable is true, but
        // the scan finds the second offline and the result returns to false. No status change is
        // sent until both are ready.
        if (isAvailable != available && proxies.size() > 1)
            isAvailable = std::all_of (proxies.begin(), proxies.end(), [] (DSPParameterProxy* p) { return isOnlineAndReady (*p); });
    }

    if (isAvailable != available)
    {
        available = isAvailable;
        notifyStatusChanged (isAvailable && ! onlineDisabled);
    }

    // The copy is taken under the proxy's lock; it is applied without it. A recall shows the
    // preset the device confirmed, also to a widget the hand left elsewhere.
    if (! isPresetRecallControl())
    {
        XsetControlValue (proxy->copyValue());
        return;
    }

    const auto confirmed = proxy->copyConfirmedValue();
    storeFromDeviceValue (confirmed.isVoid() ? deviceValue : confirmed);
}

void XControlBaseComponent::currentValueChanged (juce::uint32 key, bool allValues)
{
    XcurrentValueUpdatedHandler (key, allValues);
}

void XControlBaseComponent::XcurrentValueUpdatedHandler (juce::uint32 key, bool allValues)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (XisOnlineMode())
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XControlBaseComponent::XcurrentValueUpdatedHandler: Received data update while NOT in offline mode!");
        return;
    }

    // Only own-device controls have a module to read from, so the other kinds show 0 while
    // offline.
    if (sourceKind != ownDevice)
    {
        XsetControlValue (juce::var (0));
        return;
    }

    // A message for a single key is dropped unless this control is bound to that key. With
    // allValues set, the key is not looked at.
    if (! allValues && ! hasKey ((juce::int32) key))
        return;

    juce::var found;

    // The value shown is that of the first identifier, even when the control has several and key
    // named another of them.
    if (boundModule != nullptr && ! parameterIDs.isEmpty()
        && boundModule->XgetCurrentValue (moduleKeyOf (*parameterIDs.getFirst()), found))
    {
        XsetControlValue (found);
        return;
    }

    XUtility::XlogMessage (XUtility::XlogWarning,
                           "XControlBaseComponent::XcurrentValueUpdatedHandler: Not able to obtain DSP value from module object");
}

//==============================================================================
void XControlBaseComponent::XenterOfflineMode (XCompilableComponent* moduleToUse)
{
    JUCE_ASSERT_MESSAGE_THREAD

    XreleaseAllDSPProxy();
    // The mode changes after the proxies are gone and before the module is read. routeDeviceValue
    // follows this field, so edits go to the module from here on.
    dataValueMode = 0;
    XconnectDevice (moduleToUse);
    XcurrentValueUpdatedHandler (0, true);
    XupdateParameterLabel();
    notifyStatusChanged (true);
}

void XControlBaseComponent::XenterOnlineMode (juce::uint64 deviceKey, XBaseDevice* device)
{
    JUCE_ASSERT_MESSAGE_THREAD

    XdisconnectDevice();
    dataValueMode = 1;
    xremapAllDSPProxyToNewDevice (deviceKey, device);
    XupdateParameterLabel();
    notifyStatusChanged (available && ! onlineDisabled);
}

void XControlBaseComponent::XrebindDSPProxy()
{
    // Renews the proxies but leaves dataValueMode and the device IDs in the identifiers as they
    // are.
    JUCE_ASSERT_MESSAGE_THREAD

    XdisconnectDevice();
    XreleaseAllDSPProxy();
    xremapAllDSPProxy();
    XupdateParameterLabel();
    notifyStatusChanged (available && ! onlineDisabled);
}

void XControlBaseComponent::XresetControlValue()
{
    JUCE_ASSERT_MESSAGE_THREAD

    XdisconnectDevice();
    XreleaseAllDSPProxy();
    XsetControlValue (juce::var (0));
}

//==============================================================================
void XControlBaseComponent::routeDeviceValue (const juce::var& moduleValue)
{
    // Online, deviceValue goes to each proxy; offline, moduleValue goes to the module under the
    // key of each identifier. The integer overload passes the control's own integer as
    // moduleValue, which can differ from deviceValue after controlToDevice. The other overloads
    // pass deviceValue itself.
    if (dataValueMode == 1)
    {
        for (auto* proxy : proxies)
            proxy->XupdateNetworkWithDelay (deviceValue, forceSend, networkDelay);
    }
    else if (dataValueMode == 0)
    {
        if (boundModule == nullptr)
        {
            XUtility::XlogMessage (XUtility::XlogError,
                                   "XControlBaseComponent->XupdateNetworkDSPValue: Error DSP module object null under offline edit mode");
            return;
        }

        for (auto* identifier : parameterIDs)
            boundModule->XsetCurrentValue (moduleKeyOf (*identifier), moduleValue);
    }
    else
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlBaseComponent->XupdateNetworkDSPValue: Invalid Data Value Mode");
    }
}

bool XControlBaseComponent::isPresetRecallControl() const
{
    const auto* identifier = dynamic_cast<const XDSPTavrinParameterID*> (parameterIDs.getFirst());

    if (sourceKind != ownDevice || identifier == nullptr)
        return false;

    // All of these must match: one of the two CPU module names, module type 7 and parameter 0. An
    // online edit then becomes a preset recall instead of an ordinary write.
    const auto moduleName = identifier->XgetModuleName();
    return (moduleName == XSharedConstants::XcompactCPUOwnerName || moduleName == XSharedConstants::XrackCPUOwnerName)
        && identifier->XgetModType() == 7 && identifier->XgetParamID() == 0;
}

void XControlBaseComponent::recallOnDevices (int preset)
{
    PresetRecall::Ptr recall = new PresetRecall ([] (const juce::StringArray& devicesThatDidNotTakeIt, int)
    {
        if (! devicesThatDidNotTakeIt.isEmpty())
            XshowWarningOkCancelBox (PresetRecallFailure::describe (devicesThatDidNotTakeIt));
    });

    // The value stays what the devices confirmed: their change messages bring the new one.
    for (auto* proxy : proxies)
    {
        // One answer is opened per proxy, under the device name a warning would show, and the
        // write's callback fills it in later.
        auto answer = recall->ask (nameDeviceOf (*proxy));
        proxy->writeAnswered (preset, [answer] (bool confirmed) { answer->give (confirmed); });
    }

    recall->allAsked();
}

// The directory's name for the permanent ID comes first. An empty name or a missing directory
// falls back to the text of the device key, and without an identifier the result is empty.
juce::String XControlBaseComponent::nameDeviceOf (const DSPParameterProxy& proxy)
{
    const auto* identifier = proxy.getParameterID();

    if (identifier == nullptr)
        return {};

    if (auto* directory = findBindingDirectory())
    {
        const auto name = directory->XgetChildName (identifier->XgetDevicePermID());

        if (name.isNotEmpty())
            return name;
    }

    return deviceKeyText (identifier->XgetDeviceID());
}

// This also covers the unit lookup in the text and real overloads: once it is true, a null
// definition implies a generic control with a genericView, so the pointer used there is not null.
bool XControlBaseComponent::acceptsTextOrReal() const noexcept
{
    return (sourceKind == ownDevice && definition != nullptr) || (sourceKind == generic && genericView != nullptr);
}

bool XControlBaseComponent::XupdateNetworkDSPValue (int v)
{
    JUCE_ASSERT_MESSAGE_THREAD

    v = snapToStep (v);

    // The comparison uses the snapped value, so a small movement that snaps back to the current
    // step sends nothing. With forceSend, an equal value is sent too.
    if (v == value && ! forceSend)
        return true;

    // This has to come before value is assigned. Otherwise a preset that a device refused would
    // already be held as the current one.
    if (dataValueMode == 1 && ! proxies.isEmpty() && isPresetRecallControl())
    {
        recallOnDevices (v);
        return true;
    }

    value = v;

    if (sourceKind == ownDevice && definition != nullptr)
    {
        deviceValue = v;
        // The cast to double keeps the fraction: v 25 with a scale factor of 10 gives 2.5, where
        // an integer division would give 2.
        scaledValue = (double) v / definition->XgetScaleFactor();
        realValue = definition->XrawToReal (v);
        valueText = withUnit (definition->XgetValueText (v), definition->XgetUnit());
    }
    else if ((sourceKind == thirdParty && thirdPartyView != nullptr) || (sourceKind == generic && genericView != nullptr))
    {
        deviceValue = controlToDevice (v);
        scaledValue = realValue = (double) v / ControlValueMapping::getDecimalScale (getThirdPartyDecimals());
        valueText = withUnit (XgetValueText (v), thirdPartyView != nullptr ? thirdPartyView->getUnit()
                                                                          : genericView->getUnit());
    }
    else
    {
        deviceValue = v;
    }

    routeDeviceValue (juce::var (v));
    return true;
}

bool XControlBaseComponent::XupdateNetworkDSPValue (const juce::String& text)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (text == deviceValue.toString() && ! forceSend)
        return true;

    if (! acceptsTextOrReal())
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XControlBaseComponent->XupdateNetworkDSPValue: String type not supported other than Generic parameter");
        return false;
    }

    // Text has no numeric form here, so the integer, scaled and real values become 0 and
    // deviceValue alone carries the content.
    value = 0;
    deviceValue = text;
    scaledValue = realValue = 0.0;
    valueText = withUnit (text, definition != nullptr ? definition->XgetUnit() : genericView->getUnit());
    routeDeviceValue (deviceValue);
    return true;
}

bool XControlBaseComponent::XupdateNetworkDSPValue (double real)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (real == (double) deviceValue && ! forceSend)
        return true;

    if (! acceptsTextOrReal())
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XControlBaseComponent->XupdateNetworkDSPValue: Double type not supported other than Generic parameter");
        return false;
    }

    value = ControlValueMapping::integerOf (juce::var (real), 0);
    deviceValue = real;
    scaledValue = realValue = real;
    valueText = withUnit (juce::String (real), definition != nullptr ? definition->XgetUnit() : genericView->getUnit());
    routeDeviceValue (deviceValue);
    return true;
}

bool XControlBaseComponent::XupdateNetworkDSPValue (const juce::MemoryBlock& block)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! forceSend && sameBlock (deviceValue, block))
        return true;

    // Stricter than acceptsTextOrReal: a block needs an own-device control with a definition, and
    // a generic control is refused.
    if (! (sourceKind == ownDevice && definition != nullptr))
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XControlBaseComponent->XupdateNetworkDSPValue: String type not supported other than Generic parameter");
        return false;
    }

    value = 0;
    deviceValue = block;
    scaledValue = realValue = 0.0;
    // The block is shown as hexadecimal bytes, so the two bytes 1 and 255 read "01 ff".
    valueText = juce::String::toHexString (block.getData(), (int) block.getSize());
    routeDeviceValue (deviceValue);
    return true;
}

//==============================================================================
void XControlBaseComponent::XsetDSPSubscription (bool subscribe)
{
    // A call for the state already recorded sends nothing. When the control is offline or has no
    // proxies, subscribed stays unchanged, so the same call can still take effect later.
    JUCE_ASSERT_MESSAGE_THREAD

    if (! subscribable || subscribe == subscribed || ! XisOnlineMode() || proxies.isEmpty())
        return;

    for (auto* proxy : proxies)
        if (proxy->isSubscribable())
            proxy->XsetSubscription (subscribe);

    subscribed = subscribe;
}

bool XControlBaseComponent::XaddParameterToPreset (int presetIndex)
{
    // A control with nothing presettable counts as success. Being online, or having no module to
    // copy from, counts as failure.
    if (sourceKind != ownDevice || definition == nullptr || ! definition->XisPresettable())
        return true;

    if (XisOnlineMode() || boundModule == nullptr)
        return false;

    bool allCopied = true;

    // The call stands to the left of && so that it runs for each identifier even after a failure.
    // If the second of three fails, the third is still copied and the result is false.
    for (auto* identifier : parameterIDs)
        allCopied = boundModule->XcopyCurrentValueToPresetByKey (presetIndex, moduleKeyOf (*identifier)) && allCopied;

    return allCopied;
}

bool XControlBaseComponent::XremoveParameterFromPreset (int presetIndex)
{
    if (sourceKind != ownDevice || XisOnlineMode() || boundModule == nullptr)
        return false;

    bool allRemoved = true;

    for (auto* identifier : parameterIDs)
        allRemoved = boundModule->XremoveValueFromPreset (presetIndex, moduleKeyOf (*identifier)) && allRemoved;

    return allRemoved;
}

bool XControlBaseComponent::XisParameterInPreset (int presetIndex)
{
    if (sourceKind != ownDevice || XisOnlineMode() || boundModule == nullptr)
        return false;

    // One stored identifier is enough for true, whereas adding and removing need each identifier
    // to succeed.
    return std::any_of (parameterIDs.begin(), parameterIDs.end(), [this, presetIndex] (XDSPParameterID* identifier)
                        { return boundModule->XisValueInPreset (presetIndex, moduleKeyOf (*identifier)); });
}

//==============================================================================
XDSPModuleComponent* XControlBaseComponent::getBoundDSPModule() const
{
    return sourceKind == ownDevice ? dynamic_cast<XDSPModuleComponent*> (boundModule) : nullptr;
}

// When a module is returned there is exactly one identifier, so callers can use
// parameterIDs.getFirst() without checking for an empty list.
XDSPModuleComponent* XControlBaseComponent::getSingleParameterDSPModule() const
{
    return parameterIDs.size() == 1 ? getBoundDSPModule() : nullptr;
}

bool XControlBaseComponent::XhasModuleParameterLabel()
{
    auto* module = XisOnlineMode() ? nullptr : getSingleParameterDSPModule();
    return module != nullptr && module->XhasModule3rdPartyControl ((int) moduleKeyOf (*parameterIDs.getFirst()));
}

juce::String XControlBaseComponent::XgetModuleParameterLabel()
{
    juce::String label;

    if (auto* module = XisOnlineMode() ? nullptr : getSingleParameterDSPModule())
        module->XgetModule3rdPartyControlName ((int) moduleKeyOf (*parameterIDs.getFirst()), label);

    return label;
}

XComponent* XControlBaseComponent::XgetProjectContainer()
{
    if (sourceKind != ownDevice || XisOnlineMode() || boundModule == nullptr)
        return nullptr;

    return boundModule->XfindProjectContainer();
}

// Changes the module although it reads like a query: it removes the preset entry kept for this
// parameter.
bool XControlBaseComponent::XqueryModuleParameter()
{
    auto* module = getSingleParameterDSPModule();
    return module != nullptr
        && module->XremoveModulePreset ((int) moduleKeyOf (*parameterIDs.getFirst()), 0, module->XgetComponentID());
}

bool XControlBaseComponent::XaddModuleParameterPreset (const juce::String& presetName)
{
    auto* module = getSingleParameterDSPModule();
    return module != nullptr
        && module->XaddModulePreset ((int) moduleKeyOf (*parameterIDs.getFirst()), 0, module->XgetComponentID(), presetName);
}

// Renames by removing the old entry and adding a new one. The old name is read first, because it
// is needed to restore the entry if the add fails.
bool XControlBaseComponent::XchangeModuleParameterPreset (const juce::String& presetName)
{
    const auto oldName = XgetModuleParameterLabel();

    if (oldName.isEmpty() || ! XqueryModuleParameter())
        return false;

    if (XaddModuleParameterPreset (presetName))
        return true;

    // The name the parameter had stays published.
    XaddModuleParameterPreset (oldName);
    return false;
}

bool XControlBaseComponent::XhasLargeModulePresetLimit() const
{
    if (getSingleParameterDSPModule() == nullptr)
        return false;

    // An identifier of another kind fails the cast and counts as having the large limit. Among
    // identifiers of this kind, only a DSP type of 0 does not.
    auto* device = dynamic_cast<const XDSPTavrinParameterID*> (parameterIDs.getFirst());
    return device == nullptr || device->getDSPType() != 0;
}

int XControlBaseComponent::XgetBoundModulePresetCount()
{
    auto* module = getBoundDSPModule();
    return module != nullptr ? module->XgetModulePresetCount (0) : 0;
}

bool XControlBaseComponent::XisBoundModulePresetNameAvailable (const juce::String& presetName)
{
    auto* module = getBoundDSPModule();
    return module != nullptr && module->XisModulePresetNameAvailable (0, presetName);
}

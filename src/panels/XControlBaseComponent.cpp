/*
 * Manages the parameter identifiers that one panel control drives, and derives from the first of
 * them the definition, value and text the control shows. The identifiers are owned by
 * parameterIDs, and keySet holds their packed addresses, so a changed address calls for
 * XrebuildKeySet. The derived part is filled by xobtainDSPParameterCache according to sourceKind
 * and points into the first identifier, so it is cleared before that identifier goes and derived
 * again when another takes its place. Remapping gives the identifiers the device keys of the
 * current project, or multiplies one identifier over all its DSP devices.
 */
#include "panels/XControlBaseComponent.h"

#include "containers/ProjectDeviceDirectory.h"
#include "foundation/XLog.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XGenericProtocolDefinition.h"
#include "panels/ControlValueMapping.h"
#include "schematic/XCompilableComponent.h"
#include "protocol/XGenericValueTable.h"

namespace
{
    // The CPU module has a different name on each DSP type: this one belongs to type 1, the next
    // to type 0. XexpandToAllDevices swaps them to suit the target device.
    constexpr const char* rackCPUModuleName = "DRVCPU_0";
    constexpr const char* compactCPUModuleName = "CPU____0";

    // Stand-ins a control may carry for the device that runs the schedule or
    // the controller.
    constexpr juce::uint16 scheduleDeviceStandIn = 65535;
    constexpr juce::uint16 controllerDeviceStandIn = 65534;

    // Gives null for an unknown kind. appendIdentifier dereferences what it is given, so callers
    // settle the kind before they append a copy.
    std::unique_ptr<XDSPParameterID> makeIdentifierOfKind (int kind)
    {
        switch (kind)
        {
            case XControlBaseComponent::ownDevice:  return std::make_unique<XDSPTavrinParameterID>();
            case XControlBaseComponent::thirdParty: return std::make_unique<XDSP3rdPartyParameterID>();
            case XControlBaseComponent::generic:    return std::make_unique<XDSPGenericParameterID>();
            default:                                return {};
        }
    }

    // The class of the copy follows kind, not the class of source, so it matches the sourceKind of
    // the control that receives it.
    std::unique_ptr<XDSPParameterID> copyAsKind (const XDSPParameterID& source, int kind)
    {
        auto copy = makeIdentifierOfKind (kind);

        if (copy != nullptr)
            copy->XcopyFrom (source);

        return copy;
    }

    // The value table of a generic identifier's messages, copied, so that the
    // control never points into a protocol library that may be reloaded.
    std::unique_ptr<XGenericValueTable> findGenericTable (const XDSPGenericParameterID& identifier)
    {
        // Protocol 0 counts as no protocol, and the library is not asked.
        if (identifier.getProtocolID() == 0)
            return {};

        auto* protocol = dynamic_cast<XGenericProtocolDefinition*> (
            XDefinitionLibraryManager::XgetInstance().XgetDefinition (identifier.getProtocolID()));

        if (protocol == nullptr)
            return {};

        auto* table = protocol->XfindLookupTable (identifier.getWriteMsgID(), identifier.getReadMsgID(),
                                                  identifier.getWriteReplyID(), identifier.getReadReplyID());

        if (table == nullptr)
            return {};

        auto copy = std::make_unique<XGenericValueTable>();
        table->XcopyTo (copy.get());
        return copy;
    }

    // Finds the module by name first, then the parameter by its index in that module. Null when
    // either is unknown. The pointer is borrowed: the control never deletes it.
    XParameterDefinition* findParameterDefinition (const XDSPParameterID& identifier)
    {
        auto* module = dynamic_cast<XDSPModuleDefinition*> (
            XDefinitionLibraryManager::XgetInstance().XgetDefinition (identifier.XgetModuleName()));

        if (module == nullptr)
            return nullptr;

        return module->xfindParameterDefinitionByIndex (identifier.XgetParamID());
    }
}

//==============================================================================
XControlBaseComponent::XControlBaseComponent() = default;

// Lets go of the outside world first: the proxies are released and the listeners taken off the
// bound module, so that neither can reach a control whose identifiers are already gone.
XControlBaseComponent::~XControlBaseComponent()
{
    for (auto* proxy : proxies)
        releaseProxy (*proxy);

    if (boundModule != nullptr)
    {
        boundModule->XremoveComponentDestroyedListener (this);
        boundModule->XremoveCurrentValueListener (this);
    }

    clearCache();
    deleteAllIdentifiers();
}

// Resets plain fields only. Identifiers, cache and graph items are not touched here, which is why
// XobjectInitialize drops them before this call.
void XControlBaseComponent::resetFields()
{
    subscribable = false;
    available = true;
    onlineDisabled = false;
    sourceKind = ownDevice;
    dataValueMode = 1;
    subscribed = false;
    showUnit = true;
    resetRangeOverrides();
    valueField = -1;
    controlDescription.clear();
    nonControllable = false;
    toAllDevices = false;
    allDeviceKeys.clear();
    allDeviceDSPTypes.clear();
    forceSend = false;
    value = 0;
    scaledValue = 0.0;
    realValue = 0.0;
    valueText.clear();
    deviceValue = -1;
    parameterLabel.clear();
    networkDelay = -1;
    connected = false;
    useAux = false;
    alwaysOnline = false;
}

//==============================================================================
void XControlBaseComponent::XobjectInitialize()
{
    XDragableComponent::XobjectInitialize();
    clearCache();
    deleteAllIdentifiers();
    clearGraphItems();
    resetFields();
    setSize (60, 40);
    addContainerKinds (controlContainerKinds);
}

void XControlBaseComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XDragableComponent::XobjectClone (target, complete);

    auto* control = dynamic_cast<XControlBaseComponent*> (&target);

    if (control == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlBaseComponent::XobjectClone: Invalid object type!");
        return;
    }

    // Cloning onto itself would delete the very identifiers and graph items that are copied below.
    if (control == this)
        return;

    // Has to come before the identifiers: xobtainDSPParameterCache runs on the target and chooses
    // its branch by the sourceKind copied here.
    copySettingsInto (*control);
    control->clearCache();
    control->deleteAllIdentifiers();
    control->clearGraphItems();

    for (size_t slot = 0; slot < graphItems.size(); ++slot)
    {
        if (graphItems[slot] != nullptr)
        {
            control->graphItems[slot] = std::make_unique<XControlGraphItem>();
            control->graphItems[slot]->XcopyGraphItem (graphItems[slot].get());
        }
    }

    if (sourceKind < ownDevice || sourceKind > generic)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlBaseComponent::XobjectClone: Invalid Control Type");
        return;
    }

    for (auto* source : parameterIDs)
    {
        auto copy = copyAsKind (*source, sourceKind);
        copy->XgetUniqueKey();
        control->appendIdentifier (std::move (copy));

        // The cache depends on the first identifier alone, so it is derived once, when the count
        // reaches 1, and not again for the others.
        if (control->parameterIDs.size() == 1)
            control->xobtainDSPParameterCache (control->parameterIDs.getFirst());
    }
}

// Carries over the configuration, but not the current value, its scaled, real and text forms or
// the subscribed flag. The target derives its value from its own first identifier.
void XControlBaseComponent::copySettingsInto (XControlBaseComponent& target) const
{
    target.subscribable = subscribable;
    target.sourceKind = sourceKind;
    target.onlineDisabled = onlineDisabled;
    target.showUnit = showUnit;
    target.maximumOverride = maximumOverride;
    target.minimumOverride = minimumOverride;
    target.stepOverride = stepOverride;
    target.valueField = valueField;
    target.controlDescription = controlDescription;
    // Holds only until the target caches its first identifier: a definition found there, or a
    // third-party or generic view, sets deviceValue anew.
    target.deviceValue = deviceValue;
    target.nonControllable = nonControllable;
    target.connected = connected;
    target.forceSend = forceSend;
    target.networkDelay = networkDelay;
    target.toAllDevices = toAllDevices;
    target.allDeviceKeys = allDeviceKeys;
    target.allDeviceDSPTypes = allDeviceDSPTypes;
    target.useAux = useAux;
    target.alwaysOnline = alwaysOnline;
    target.parameterLabel = parameterLabel;
}

void XControlBaseComponent::XcloneDynamicDisplayNames (XBaseObject& target) const
{
    XDragableComponent::XcloneDynamicDisplayNames (target);

    auto* control = dynamic_cast<XControlBaseComponent*> (&target);

    if (control == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XExpandableComponent::XcloneDynamicDisplayNames: Invalid object type!");
        return;
    }

    control->maximumOverride = maximumOverride;
    control->minimumOverride = minimumOverride;
    control->stepOverride = stepOverride;
}

//==============================================================================
void XControlBaseComponent::clearCache() noexcept
{
    // The definition and the two views are borrowed and only set to null; genericTable is the
    // control's own copy and is deleted.
    definition = nullptr;
    thirdPartyView = nullptr;
    genericView = nullptr;
    genericTable.reset();
}

void XControlBaseComponent::deleteAllIdentifiers()
{
    // The cache points into the identifiers: it goes first.
    clearCache();
    parameterIDs.clear();
    keySet.clear();
}

void XControlBaseComponent::appendIdentifier (std::unique_ptr<XDSPParameterID> identifier)
{
    // The address is read before release, which leaves the pointer null. From then on parameterIDs
    // owns the identifier.
    keySet.insert (identifier->XgetPackedAddress());
    parameterIDs.add (identifier.release());
}

// The caller passes its own message so that the log tells which operation found no identifier.
void XControlBaseComponent::refreshCacheFromFirst (const char* missingMessage)
{
    if (parameterIDs.isEmpty())
    {
        XUtility::XlogMessage (XUtility::XlogError, missingMessage);
        clearCache();
        return;
    }

    xobtainDSPParameterCache (parameterIDs.getFirst());
}

// Fills the cache from the given identifier. Only an own-device control can get a definition back;
// for third-party and generic controls null is the normal answer, and success shows in
// thirdPartyView or genericView instead.
XParameterDefinition* XControlBaseComponent::xobtainDSPParameterCache (XDSPParameterID* identifier)
{
    clearCache();

    if (identifier == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XControlBaseComponent->xobtainDSPParameterCache: Error obtaining parameter definition");
        return nullptr;
    }

    if (sourceKind == thirdParty || sourceKind == generic)
    {
        if (sourceKind == thirdParty)
            thirdPartyView = dynamic_cast<XDSP3rdPartyParameterID*> (identifier);
        else
            genericView = dynamic_cast<XDSPGenericParameterID*> (identifier);

        // The cast gives null when the identifier's class does not fit sourceKind. Past this check
        // exactly one view is set, so the unit below can be read from genericView whenever
        // thirdPartyView is null.
        if (thirdPartyView == nullptr && genericView == nullptr)
        {
            XUtility::XlogMessage (XUtility::XlogError,
                                   "XControlBaseComponent->xobtainDSPParameterCache: Error obtaining 3rd party parameter cache");
            return nullptr;
        }

        if (genericView != nullptr)
            genericTable = findGenericTable (*genericView);

        const auto scale = ControlValueMapping::getDecimalScale (getThirdPartyDecimals());
        deviceValue = controlToDevice (value);
        // The stored value is a whole number without its decimal point: 25 at a scale of 10
        // becomes 2.5.
        scaledValue = realValue = (double) value / scale;
        valueText = withUnit (XgetValueText (value), thirdPartyView != nullptr ? thirdPartyView->getUnit()
                                                                                : genericView->getUnit());
        return nullptr;
    }

    if (sourceKind != ownDevice)
        return nullptr;

    // Taken from the identifier itself, so it is up to date even when no definition is found.
    subscribable = identifier->XgetModType() == 1;
    definition = findParameterDefinition (*identifier);

    if (definition == nullptr)
        return nullptr;

    // Each refresh that finds a definition starts again from its default and drops the device
    // value held before. The integer value is derived next, because the scaled, real and text
    // forms are all computed from it.
    deviceValue = definition->XgetDefaultValue();
    value = ControlValueMapping::integerOf (deviceValue, value);
    scaledValue = (double) value / definition->XgetScaleFactor();
    realValue = definition->XrawToReal (value);
    valueText = withUnit (definition->XgetValueText (value), definition->XgetUnit());
    return definition;
}

//==============================================================================
bool XControlBaseComponent::XupdateDSPParameterCache (std::unique_ptr<XDSPParameterID>& identifier)
{
    // A refused identifier stays with the caller, since the pointer is moved from only after this
    // check. A null pointer fails the cast and is refused too.
    if (sourceKind != ownDevice || dynamic_cast<XDSPTavrinParameterID*> (identifier.get()) == nullptr)
        return false;

    appendIdentifier (std::move (identifier));
    // The cache is derived from the first identifier, not from the one just added, so a second or
    // third one does not change which definition is shown.
    xobtainDSPParameterCache (parameterIDs.getFirst());
    XsetModified (true);
    return true;
}

// Merges in copies of the other control's identifiers. An empty control takes its kind from them
// as well; otherwise only those not equal to one already held are added. Holding A and B and
// offered B and C, the control ends with A, B and C and answers true; offered B alone, it answers
// false.
bool XControlBaseComponent::XupdateDSPParameterCache (const XControlBaseComponent& other)
{
    if ((sourceKind != ownDevice && sourceKind != generic) || &other == this)
        return false;

    // Fixed before the loop, so an empty control keeps to the take-over branch while it fills, and
    // the comparison below covers only identifiers held before the call.
    const int heldBefore = parameterIDs.size();
    bool anyNew = false;

    for (auto* candidate : other.parameterIDs)
    {
        if (heldBefore == 0)
        {
            anyNew = true;

            if (dynamic_cast<const XDSPTavrinParameterID*> (candidate) != nullptr)
                sourceKind = ownDevice;
            else if (dynamic_cast<const XDSPGenericParameterID*> (candidate) != nullptr)
                sourceKind = generic;
            else
                continue;

            appendIdentifier (copyAsKind (*candidate, sourceKind));
            continue;
        }

        bool found = false;

        for (int i = 0; i < heldBefore && ! found; ++i)
            found = parameterIDs.getUnchecked (i)->XisEqual (*candidate);

        if (! found)
        {
            anyNew = true;
            appendIdentifier (copyAsKind (*candidate, sourceKind));
        }
    }

    refreshCacheFromFirst ("XControlBaseComponent::XupdateDSPParameterCache: Parameter ID not found");
    XsetModified (true);
    return anyNew;
}

void XControlBaseComponent::XupdateDSPParameterCache()
{
    refreshCacheFromFirst ("XControlBaseComponent::XupdateDSPParameterCache: Parameter ID not found");
}

void XControlBaseComponent::XaddGenericParameterID()
{
    // The kind is set first because xobtainDSPParameterCache decides by it which view to fill.
    sourceKind = generic;
    parameterIDs.add (new XDSPGenericParameterID());
    xobtainDSPParameterCache (parameterIDs.getFirst());
}

void XControlBaseComponent::XaddThirdPartyParameterID()
{
    sourceKind = thirdParty;
    parameterIDs.add (new XDSP3rdPartyParameterID());
    xobtainDSPParameterCache (parameterIDs.getFirst());
}

bool XControlBaseComponent::XremoveDSPParameterID (XDSPParameterID* identifier)
{
    if (sourceKind != ownDevice && sourceKind != generic)
        return false;

    const int index = parameterIDs.indexOf (identifier);

    if (index < 0)
        return false;

    // Has to happen before parameterIDs.remove, which deletes the object that identifier points
    // to.
    keySet.erase (identifier->XgetCachedPackedAddress());

    // The cache was derived from the first identifier: derive it from the
    // next one, or from none, before the first is deleted under it.
    if (index == 0)
        clearCache();

    parameterIDs.remove (index);

    if (index == 0 && ! parameterIDs.isEmpty())
        xobtainDSPParameterCache (parameterIDs.getFirst());

    XsetModified (true);
    return true;
}

// Works for any kind, unlike XremoveDSPParameterID. With toAllDevices switched off as well, a
// later XexpandToAllDevices does nothing.
bool XControlBaseComponent::XremoveAllParameterIDs()
{
    deleteAllIdentifiers();
    toAllDevices = false;
    allDeviceKeys.clear();
    allDeviceDSPTypes.clear();
    XsetModified (true);
    return true;
}

// Fills only the overrides that are still unset, so limits already chosen survive. With a minimum
// override of 5 and an identifier range of 0 to 100, the result is maximum 100, minimum 5 and step
// 1. The control is marked modified only when something was filled.
void XControlBaseComponent::XinitializeGenericRange()
{
    auto* first = sourceKind == generic ? dynamic_cast<XDSPGenericParameterID*> (XgetFirstParameterID()) : nullptr;

    if (first == nullptr)
        return;

    bool changed = false;

    if (maximumOverride == unsetMaximum)  { maximumOverride = first->getMaxValue(); changed = true; }
    if (minimumOverride == unsetMinimum)  { minimumOverride = first->getMinValue(); changed = true; }
    if (stepOverride == unsetStep)        { stepOverride = 1; changed = true; }

    if (changed)
        XsetModified (true);
}

// Follows the same rule as XinitializeGenericRange, but takes the limits the identifier gives for
// the control.
void XControlBaseComponent::XinitializeThirdPartyRange()
{
    auto* first = sourceKind == thirdParty ? dynamic_cast<XDSP3rdPartyParameterID*> (XgetFirstParameterID()) : nullptr;

    if (first == nullptr)
        return;

    bool changed = false;

    if (maximumOverride == unsetMaximum)  { maximumOverride = first->getControlMax(); changed = true; }
    if (minimumOverride == unsetMinimum)  { minimumOverride = first->getControlMin(); changed = true; }
    if (stepOverride == unsetStep)        { stepOverride = 1; changed = true; }

    if (changed)
        XsetModified (true);
}

void XControlBaseComponent::XsetDSPParameterChannelID (juce::uint8 channel)
{
    if (parameterIDs.size() > 1)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XControlBaseComponent::XsetDSPParameterChannelID: Cannot setup Channel ID for multiple DSP paremeter");
        return;
    }

    if (auto* first = XgetFirstParameterID())
    {
        // The key and address calls follow the new channel and precede XrebuildKeySet, which reads
        // only the cached address of each identifier. XsetDSPParameterAuxID keeps the same order.
        first->XsetChannelID (channel);
        first->XgetUniqueKey();
        first->XgetPackedAddress();
        XrebuildKeySet();
    }
}

void XControlBaseComponent::XsetDSPParameterAuxID (juce::uint8 aux)
{
    if (parameterIDs.size() > 1)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XControlBaseComponent::XsetDSPParameterAuxID: Cannot setup Aux ID for multiple DSP paremeter");
        return;
    }

    if (auto* first = XgetFirstParameterID())
    {
        first->XsetAuxID (aux);
        first->XgetUniqueKey();
        first->XgetPackedAddress();
        XrebuildKeySet();
    }
}

void XControlBaseComponent::XsetDSPParameterDeviceComponentID (juce::uint16 deviceComponentID)
{
    for (auto* identifier : parameterIDs)
        identifier->XsetDevicePermID (deviceComponentID);
}

void XControlBaseComponent::XsetDSPParameterModuleComponentID (juce::uint16 moduleComponentID)
{
    for (auto* identifier : parameterIDs)
    {
        identifier->XsetComponentID (moduleComponentID);
        identifier->XgetUniqueKey();
    }
}

void XControlBaseComponent::XsetDSPParameterDevice (juce::uint16 deviceComponentID, juce::uint64 deviceKey)
{
    if (sourceKind != ownDevice)
        return;

    for (auto* identifier : parameterIDs)
    {
        auto* own = dynamic_cast<XDSPTavrinParameterID*> (identifier);

        // Only identifiers of DSP type 1 move to the given device; the others keep theirs.
        if (own != nullptr && own->getDSPType() == 1)
        {
            own->XsetDevicePermID (deviceComponentID);
            own->XsetDeviceID (deviceKey);
        }
    }
}

// Sets the mode on each own-device identifier and answers the key of the last one, or 0 when the
// control has none or is of another kind.
juce::int64 XControlBaseComponent::XsetParameterUpdateMode (int mode)
{
    juce::int64 lastKey = 0;

    if (sourceKind != ownDevice)
        return lastKey;

    for (auto* identifier : parameterIDs)
        if (auto* own = dynamic_cast<XDSPTavrinParameterID*> (identifier))
            lastKey = own->XsetDSPType (mode);

    return lastKey;
}

int XControlBaseComponent::XgetParameterUpdateMode() const
{
    if (auto* own = getFirstOwnDeviceID())
        return own->getDSPType();

    // The answer for a control whose first identifier is absent or not an own-device one.
    return 2;
}

XDSPTavrinParameterID* XControlBaseComponent::getFirstOwnDeviceID() const noexcept
{
    return sourceKind == ownDevice ? dynamic_cast<XDSPTavrinParameterID*> (XgetFirstParameterID()) : nullptr;
}

// Replaces the identifiers by one copy of the given one for each device key: three keys give three
// identifiers that differ in device, DSP type and, for the CPU module, module name. The cache is
// left empty, so it has to be derived again before the definition is used.
void XControlBaseComponent::XexpandToAllDevices (const XDSPParameterID* identifier)
{
    if (! toAllDevices || identifier == nullptr || allDeviceKeys.isEmpty())
        return;

    // The identifier may be one of ours, which go now.
    XDSPTavrinParameterID pattern;
    pattern.XcopyFrom (*identifier);

    deleteAllIdentifiers();

    for (int i = 0; i < allDeviceKeys.size(); ++i)
    {
        auto expanded = std::make_unique<XDSPTavrinParameterID>();
        expanded->XcopyFrom (pattern);
        expanded->XsetDeviceID (allDeviceKeys.getUnchecked (i));

        // A juce::Array index past the end gives 0, so a device without an entry in the type list
        // counts as type 0.
        const int dspType = allDeviceDSPTypes[i];
        expanded->XsetDSPType (dspType);

        const auto moduleName = expanded->XgetModuleName();

        // An identifier on DRVCPU_0 expanded to a type 0 device becomes CPU____0, and the reverse
        // for type 1. Other module names are kept.
        if (dspType == 1 && moduleName == compactCPUModuleName)
            expanded->XsetModuleName (rackCPUModuleName);
        else if (dspType == 0 && moduleName == rackCPUModuleName)
            expanded->XsetModuleName (compactCPUModuleName);

        expanded->XgetUniqueKey();
        appendIdentifier (std::move (expanded));
    }
}

void XControlBaseComponent::XrebuildKeySet()
{
    keySet.clear();

    for (auto* identifier : parameterIDs)
        keySet.insert (identifier->XgetCachedPackedAddress());
}

void XControlBaseComponent::clearGraphItems()
{
    for (auto& item : graphItems)
        item.reset();
}

// An unknown graph type and an empty slot both give null, so callers need a single check.
XControlGraphItem* XControlBaseComponent::getGraphItem (int graphType) const noexcept
{
    return juce::isPositiveAndBelow (graphType, XControlGraphItem::numGraphTypes) ? graphItems[(size_t) graphType].get()
                                                                                 : nullptr;
}

// Takes the item over only when the answer is true; otherwise the caller still owns it. A filled
// slot is never replaced, so clearGraphItems has to come first when the items are to be exchanged.
bool XControlBaseComponent::setGraphItem (std::unique_ptr<XControlGraphItem>& item)
{
    if (item == nullptr || ! juce::isPositiveAndBelow (item->graphType, XControlGraphItem::numGraphTypes))
        return false;

    auto& slot = graphItems[(size_t) item->graphType];

    if (slot != nullptr)
        return false;

    slot = std::move (item);
    return true;
}

// The two lists run in parallel: the type at index i belongs to the key at index i.
void XControlBaseComponent::setAllDevices (const juce::Array<juce::uint64>& keys, const juce::Array<int>& dspTypes)
{
    allDeviceKeys = keys;
    allDeviceDSPTypes = dspTypes;
}

//==============================================================================
void XControlBaseComponent::XremapDSPParameterIDs (const DeviceRemapTables& tables)
{
    if (toAllDevices)
    {
        allDeviceKeys.clear();
        allDeviceDSPTypes.clear();

        for (const auto& [deviceComponent, key] : tables.dspDeviceKeys)
        {
            const auto type = tables.dspTypes.find (deviceComponent);
            allDeviceKeys.add (key);
            // A device without a known type is entered as type 0 rather than left out, which keeps
            // both lists the same length.
            allDeviceDSPTypes.add (type != tables.dspTypes.end() ? type->second : 0);
        }

        // Without a DSP device there is nothing to expand to, and the identifiers stay as they
        // are.
        if (allDeviceKeys.isEmpty())
            return;

        for (auto* identifier : parameterIDs)
        {
            // Generic identifiers are not expanded below, so this first device key is the one they
            // keep.
            identifier->XsetDeviceID (allDeviceKeys.getFirst());

            if (auto* genericID = dynamic_cast<XDSPGenericParameterID*> (identifier))
            {
                const auto protocol = tables.genericProtocols.find (genericID->XgetDevicePermID());

                if (genericID->XgetDevicePermID() != 0 && protocol != tables.genericProtocols.end()
                    && protocol->second != nullptr)
                    genericID->getDeviceParameterFields().XcopyFrom (protocol->second);
            }
        }

        // Must be the last step: the expansion deletes the identifiers the loop above worked on
        // and puts new ones in their place.
        if (auto* first = dynamic_cast<XDSPTavrinParameterID*> (XgetFirstParameterID()))
            XexpandToAllDevices (first);

        return;
    }

    auto* directory = findDeviceDirectory();

    for (auto* identifier : parameterIDs)
    {
        const auto deviceComponent = identifier->XgetDevicePermID();

        // Component 0 names no device, so such an identifier keeps the key it has.
        if (deviceComponent == 0)
            continue;

        auto deviceID = deviceComponent;

        if (deviceComponent == scheduleDeviceStandIn || deviceComponent == controllerDeviceStandIn)
            deviceID = directory == nullptr ? 0
                                            : directory->XfindFlaggedDSPDevice (deviceComponent == scheduleDeviceStandIn
                                                                                    ? ProjectDeviceDirectory::scheduleOption
                                                                                    : ProjectDeviceDirectory::controllerOption);

        const auto key = tables.deviceKeys.find (deviceID);
        // A device that cannot be found gives key 0, so no key from an earlier mapping is left
        // behind.
        identifier->XsetDeviceID (deviceID != 0 && key != tables.deviceKeys.end() ? key->second : 0);

        if (auto* genericID = dynamic_cast<XDSPGenericParameterID*> (identifier))
        {
            const auto protocol = tables.genericProtocols.find (deviceComponent);

            if (protocol != tables.genericProtocols.end() && protocol->second != nullptr)
                genericID->getDeviceParameterFields().XcopyFrom (protocol->second);
        }
    }
}

ProjectDeviceDirectory* XControlBaseComponent::findDeviceDirectory()
{
    return dynamic_cast<ProjectDeviceDirectory*> (XfindProjectContainer());
}

//==============================================================================
void XControlBaseComponent::XaddComponentListener (XControlComponentListener* listener)
{
    // The listener list belongs to the message thread, which this assertion checks in debug
    // builds. The list holds plain pointers, so a listener has to be removed before it is
    // destroyed.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (listener != nullptr)
        componentListeners.add (listener);
}

void XControlBaseComponent::XremoveComponentListener (XControlComponentListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (listener != nullptr)
        componentListeners.remove (listener);
}

// Passes the control and not the value, so the value fields have to be up to date before this is
// called.
void XControlBaseComponent::notifyValueChanged()
{
    componentListeners.call ([this] (XControlComponentListener& listener) { listener.XcontrolValueChanged (this); });
}

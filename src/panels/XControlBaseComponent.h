#pragma once

#include "controllogic/PanelControlRange.h"
#include "foundation/ReentrantListenerList.h"
#include "model/ExpandablePanelRoles.h"
#include "model/XDragableComponent.h"
#include "panels/XControlComponentListener.h"
#include "panels/XControlGraphItem.h"
#include "schematic/XModuleComponentListener.h"

#include <juce_events/juce_events.h>

#include <array>
#include <memory>
#include <unordered_set>

class DSPParameterProxy;
class ProjectDeviceDirectory;
class XBaseDevice;
class XCompilableComponent;
class XDSPModuleComponent;
class XDSP3rdPartyParameterID;
class XDSPGenericParameterID;
class XDSPParameterID;
class XDSPTavrinParameterID;
class XGenericValueTable;
class XParameterDefinition;

/**
    The model object behind every control a user places on a control panel
    (dials, sliders, buttons, meters, LEDs, graphs, text boxes, preset, CAN,
    mini-panel and wall-panel controls). It binds one control value to one or
    more DSP parameter identifiers of one source kind, keeps that value in
    ready-made forms (integer, scaled and real value, display text, device
    value), converts between the control's range and the parameter's, and
    tells the widgets that show it when the value changes.

    Source kinds: 1 own device (XDSPTavrinParameterID; range, step, precision,
    unit and texts from the parameter definition the identifier names), 2
    third party (XDSP3rdPartyParameterID), 3 generic (XDSPGenericParameterID,
    with the value table of its protocol messages when there is one). The
    parameter cache (definition, third-party or generic view) is derived from
    the first bound identifier; at most one part of it is set.

    The control's own range: maximum, minimum and step overrides, unset as
    2147483647, -2147483647 and 2147483647. Integer results of the value
    arithmetic are clamped to 32 bits; equal range bounds map to the target's
    minimum and a step of 0 or less does not snap (see ControlValueMapping).
    A control-logic IO module made from the control reads this range through
    PanelControlRange.

    Saved as a COMPONENT element: the expandable attributes, then the
    control's own (THIRD_PARTY or GENERIC, SHOW_UNIT, MAX, MIN, STEP, VALUE,
    CTRL_DESC, NON_CONTROLLABLE, ONLINE_DISABLE, USE_AUX, ALWAYS_ONLINE,
    NET_DELAY, TO_ALL_DEVICES with ALL_DEVICE_ID and ALL_DSP_TYPE, each only
    when it differs from its default), with the definition-export flag the
    parameter definition (D_MAX, D_MIN, D_STEP, UNIT, PRECISION, MAP_STR and
    STR_n); then one child per identifier (only the first for a to-all-devices
    control) and one GRAPH_CONTROL per occupied graph slot. Texts are
    entity-encoded. The value forms, the cache, the listeners and the online
    state are not saved.

    Live operation: online (data value mode 1) the control holds one shared
    DSP proxy per identifier, obtained from the registered proxy manager;
    values go to the proxies and proxy changes come back as change messages.
    A control of the CPU's preset recall parameter (a preset button, the
    device resource panel's preset control) recalls a preset with each value
    it writes: it shows the preset its devices confirmed, not the one written,
    and a device that does not confirm the recall is named in a warning.
    In offline edit mode (0) it listens to the DSP module that owns the
    parameter and writes the module's current values. Availability is what
    the proxies say (see changeListenerCallback) and reaches the widgets as
    XcontrolStatusChanged, always false while online control is disabled.

    Abstract in use: every concrete control derives from it. Owned by its
    panel container; owns its identifiers and graph items. Message thread
    only. Failures are a false or neutral result with a log line at
    XlogError; the control keeps its state. Refused property edits show a
    warning through the message-box presenter.
*/
class XControlBaseComponent : public XDragableComponent,
                              public XModuleComponentListener,
                              public XComponentDestroyedListener,
                              public PanelControlRange,
                              public ExpandableControlRole
{
public:
    enum SourceKind
    {
        ownDevice   = 1,
        thirdParty  = 2,
        generic     = 3
    };

    /** The most device pairs a to-all-devices control keeps from a file. */
    static constexpr int maxAllDevices = 1024;

    /** The unset values of the overrides. */
    static constexpr int unsetMaximum = 2147483647;
    static constexpr int unsetMinimum = -2147483647;
    static constexpr int unsetStep = 2147483647;

    /** Bits of the container kinds a control may be placed in: touch, PC, web
        and rack control panels. */
    static constexpr int controlContainerKinds = 0xD8;

    XControlBaseComponent();
    ~XControlBaseComponent() override;

    //==============================================================================
    /** The expandable initialisation, then the control's defaults: size 60 x
        40, the control panel kinds, every field as at construction. */
    void XobjectInitialize() override;

    /** The expandable copy; then, into a control, the control's settings and
        a copy of each identifier, with the target's cache refreshed. A kind
        other than 1 to 3 or a target that is no control is logged. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The display names; then, into a control, the three overrides. */
    void XcloneDynamicDisplayNames (XBaseObject& target) const override;

    /** No display names, and the overrides and the value field unset again. */
    void XclearDynamicDisplayNames() override;

    //==============================================================================
    // Persistence and property rows.

    /** Gives a control placed from the component library the kind its
        definition's name stands for (a dial, button or meter kind); a name
        that stands for none, and every other control, keep theirs. */
    virtual void takeKindFromDefinition() {}

    /** The whole COMPONENT element (see the class comment). False at the
        first refused write. */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** The attributes; definitionExport adds the parameter definition of an
        own-device control. */
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport, bool definitionDetails) const override;

    /** Reads the attributes, and the older form in which the element itself
        addresses one own-device parameter (MOD_DEF_NAME). At most
        maxAllDevices device pairs are kept; more are logged at XlogWarning.
        False, logged, when the older parameter cannot be read. */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    /** The attributes, then the identifier children (a to-all-devices
        control expands its DSP_CONTROL to every listed device) and the graph
        items, also in their older forms. A graph item whose slot is taken is
        logged and dropped. A size below the control's smallest size is
        raised to it. False, logged, at the first unreadable child. */
    bool XloadXML (const juce::XmlElement& element) override;

    /** The sizable rows, then the binding rows of the source kind and the
        range rows 23, 24, 25 and 95. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** Applies an edit of the rows XfillPropertyList fills; true when the row
        was handled. Refused values show a warning and change nothing. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    //==============================================================================
    // Web panel.

    /** The middle of the control's script entry: the sizable part, the
        bound parameters, the parameter definition, the non-controllable
        flag and the range line (no line feed after it); records the page
        of each bound parameter in the map. Texts are escaped for the
        script. False when the sizable part or the definition refuse. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    /** One DSP line per bound parameter the map still holds, with the pages
        that show it in ascending order; the entry leaves the map, so that a
        parameter shown by several controls is written once. Always true. */
    bool XgenerateWebServerConfig (juce::OutputStream& stream, ParameterPageMap& pageMap) override;

    /** Re-targets the identifiers after devices were copied or replaced:
        to-all-devices controls are expanded over the tables' DSP devices;
        others take the key of their device (65535 and 65534 standing for the
        project's rack DSP device marked SCHEDULE_OPTION or
        CONTROLLER_OPTION); a device not found gives key 0. */
    void XremapDSPParameterIDs (const DeviceRemapTables& tables) override;

    //==============================================================================
    // Binding.

    /** Takes over an own-device identifier (identifier becomes null), adds its
        key, refreshes the cache and marks the control modified. False and
        nothing taken unless the kind is 1 and the identifier is an own-device
        one. */
    bool XupdateDSPParameterCache (std::unique_ptr<XDSPParameterID>& identifier);

    /** Merges the other control's identifiers: into an empty control the
        own-device and generic ones (taking their kind), else copies of those
        equal to none of the identifiers held. True when any was new. Only for
        kinds 1 and 3. */
    bool XupdateDSPParameterCache (const XControlBaseComponent& other);

    /** Refreshes the cache from the first identifier; logged when there is none. */
    void XupdateDSPParameterCache();

    /** Kind 3 (respectively 2) and a new empty identifier of that kind. */
    void XaddGenericParameterID();
    void XaddThirdPartyParameterID();

    /** Removes and deletes a bound identifier; false unless the kind is 1 or 3
        and the identifier is bound. */
    bool XremoveDSPParameterID (XDSPParameterID* identifier);

    /** Deletes every identifier, clears the to-all-devices settings. True. */
    bool XremoveAllParameterIDs();

    /** For a control of that kind, unset overrides take the first
        identifier's range and an unset step becomes 1. */
    void XinitializeGenericRange();
    void XinitializeThirdPartyRange();

    /** With exactly one identifier: its channel (auxiliary index), its unique
        key and packed address anew, and the key set with them. With more:
        logged, nothing changed. */
    void XsetDSPParameterChannelID (juce::uint8 channel);
    void XsetDSPParameterAuxID (juce::uint8 aux);

    /** Every identifier's device (module) component identifier; the module's
        also recomputes the unique keys. */
    virtual void XsetDSPParameterDeviceComponentID (juce::uint16 deviceComponentID);
    virtual void XsetDSPParameterModuleComponentID (juce::uint16 moduleComponentID);

    /** Own-device kind: device component identifier and device key of every
        identifier of DSP type 1. */
    void XsetDSPParameterDevice (juce::uint16 deviceComponentID, juce::uint64 deviceKey);

    /** Own-device kind: the DSP type of every identifier; the last unique key
        (0 when none was set). */
    virtual juce::int64 XsetParameterUpdateMode (int mode);

    /** The first own-device identifier's DSP type; 2 without one. */
    int XgetParameterUpdateMode() const;

    /** Replaces the binding by one copy of the identifier per all-device key,
        with that device's key and DSP type and the CPU module's name for that
        type. Only with to-all-devices set and a key list. */
    void XexpandToAllDevices (const XDSPParameterID* identifier);

    /** The key set anew from the identifiers. */
    void XrebuildKeySet();

    //==============================================================================
    // Values and conversions (x a real, v an integer in the control's domain).

    /** Takes a device value: the other forms follow, then the listeners are
        told. A value equal to the current one (numbers compared by value)
        changes nothing. */
    virtual void XsetControlValue (const juce::var& deviceValue);

    /** The forms anew from the current device value; the listeners are told. */
    void XrefreshValueCache();

    virtual juce::String XgetDisplayText();
    virtual juce::String XgetValueText (int v);
    virtual juce::String XgetDisplayValueText (int v);
    virtual juce::var XconvertRealToValueVar (double real);
    virtual int XconvertRealToValue (double real);
    virtual int XconvertRealToRawValue (double real);
    double XconvertValueToReal (int v) override;
    double XconvertValueToDisplayReal (int v);

    /** v moved onto the control's step grid inside its effective range. */
    int snapToStep (int v) const;

    /** The definition's value names, and for each its value plus one (the
        choice identifier); empty without a definition. */
    virtual juce::StringArray XgetMapStringList();
    juce::Array<int> XgetMapValueList() const;

    int XgetStepValue() const override;
    int XgetMinimumValue() const override;
    int XgetMaximumValue() const override;
    int XgetDefinitionMinimum() const override;
    int XgetDefinitionMaximum() const override;
    int XgetPrecision() const;
    juce::String XgetUnit() const;
    void XsetStepValue (int step);
    void XsetMinimumValue (int minimum);
    void XsetMaximumValue (int maximum);
    juce::String XgetPrecisionText() const;

    //==============================================================================
    // Queries on the binding.

    XDSPParameterID* XgetFirstParameterID() const noexcept;
    bool XhasParameterID() const noexcept;
    bool XhasSameParameterID (const XControlBaseComponent& other) const;
    bool XisDefinitionParameterKind (int kind) const;
    bool XisBinaryParameter() const;
    bool XisPeriodicRead() const;
    int XgetChannelID() const;
    juce::String XgetOwnerName() const;
    juce::String XgetParameterNameText() const;
    int XgetProcessorType() const;
    juce::String XgetBindingDescription();
    const juce::String& XgetParameterLabel() const noexcept     { return parameterLabel; }
    bool XgetThirdToggle() const;
    bool XgetThirdInc() const;
    int XgetThirdType() const;
    bool XisModuleTypeOne() const;
    bool XisPresettable() const;
    void XcollectGenericProtocol (juce::Array<int>& protocols) const;

    /** Names the bound parameter from the project ("In 3 Out 2 Gain", "Ch 3
        Gain", "Band 4 Gain" or the name) when the label is empty and exactly
        one own-device identifier is bound. */
    void XupdateParameterLabel();

    //==============================================================================
    // Online and offline operation (message thread).

    /** With proxies: changeListenerCallback as if the first proxy had changed. */
    virtual void XrefreshFromProxy();

    /** Asks the first proxy to read its value from the device: own device when
        it is online, third party with read enabled, generic with a read
        message. */
    virtual void XrequestProxyRead();

    /** Third party and generic: the connected flag set (cleared) and the
        change message sent. Own device: listens to the module (null: the last
        one) as module and destroyed-listener; disconnecting stops listening. */
    virtual void XconnectDevice (XCompilableComponent* moduleToUse);
    virtual void XdisconnectDevice();

    /** Unregisters from every proxy and lowers its usage count; at 0 the
        manager's purge request is raised. The list is emptied. */
    virtual void XreleaseAllDSPProxy();

    /** Releases, then obtains a proxy per identifier (for the identifiers'
        own device keys, or after moving them to the device key; a generic
        identifier then takes the device's protocol field values). False,
        logged, at the first identifier without proxy; the proxies obtained
        before it are kept. A NON_CURRENT_VALUE_PARAM parameter gets none and
        is unavailable. The listeners are told the availability. */
    virtual bool xremapAllDSPProxy();
    virtual bool xremapAllDSPProxyToNewDevice (juce::uint64 deviceKey, XBaseDevice* device);

    void XenterOfflineMode (XCompilableComponent* moduleToUse);
    void XenterOnlineMode (juce::uint64 deviceKey, XBaseDevice* device);
    void XrebindDSPProxy();
    void XresetControlValue();

    /** The control road: the value forms are updated and the device value goes
        to every proxy (online) or into the module's current values (offline).
        False, logged, when the kind does not take the type; refused modes and
        a missing module are logged and still give true. */
    bool XupdateNetworkDSPValue (int v);
    bool XupdateNetworkDSPValue (const juce::String& text);
    bool XupdateNetworkDSPValue (double real);
    bool XupdateNetworkDSPValue (const juce::MemoryBlock& block);

    /** Subscribes (unsubscribes) the proxies once, for a subscribable control
        online with proxies. */
    void XsetDSPSubscription (bool subscribe);

    /** Module presets of an own-device control in offline edit mode (see the
        source for the order of the checks); indices 0 to 199. */
    bool XaddParameterToPreset (int presetIndex);
    bool XremoveParameterFromPreset (int presetIndex);
    bool XisParameterInPreset (int presetIndex);

    /** The name the bound module publishes the parameter under for third
        parties, which the control shows as its label: offline, own device,
        one identifier and a DSP module only (false, empty otherwise). */
    bool XhasModuleParameterLabel();
    juce::String XgetModuleParameterLabel();

    /** The project holding the module an own-device control is connected to
        in offline edit mode; null otherwise. */
    XComponent* XgetProjectContainer();

    /** Module presets of the single bound parameter (own device, one
        identifier, a DSP module), answered by the project through the module:
        removing the parameter's key and adding it under a name. False
        otherwise. */
    bool XqueryModuleParameter();
    bool XaddModuleParameterPreset (const juce::String& presetName);

    /** Publishes the bound parameter under another name: the old name is
        removed and the new one added as one step; when the add fails, the old
        name is put back. False otherwise. */
    bool XchangeModuleParameterPreset (const juce::String& presetName);

    /** Whether the module may publish up to 1000 names (rack addressing)
        rather than 100: true unless the parameter is addressed the compact
        way; false without a single bound parameter of a DSP module. */
    bool XhasLargeModulePresetLimit() const;

    /** The project's module preset count, and whether a preset name is free,
        for an own-device control bound to a DSP module; 0 and false otherwise. */
    int XgetBoundModulePresetCount();
    bool XisBoundModulePresetNameAvailable (const juce::String& presetName);

    /** Offline, or available and online control not disabled. */
    bool XisOperable() const noexcept;

    /** Whether the first identifier is the CPU's preset recall parameter: own
        device, owner "CPU____0" or "DRVCPU_0", module type 7, parameter 0. */
    bool isPresetRecallControl() const;

    /** A proxy changed (message thread): availability, then its value. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The connected module's current values changed (offline edit mode). */
    virtual void XcurrentValueUpdatedHandler (juce::uint32 key, bool allValues);

    void currentValueChanged (juce::uint32 key, bool allValues) override;
    void XcomponentDestroyed (XComponent* component) override;

    XCompilableComponent* getModule() const noexcept                { return boundModule; }
    XCompilableComponent* getLastModule() const noexcept            { return lastModule; }
    const juce::Array<DSPParameterProxy*>& getProxies() const noexcept { return proxies; }

    //==============================================================================
    void XaddComponentListener (XControlComponentListener* listener);
    void XremoveComponentListener (XControlComponentListener* listener);

    //==============================================================================
    // What a multi-channel panel's expansion asks of the control.
    int getBoundParameterCount() const override;
    juce::String getFirstParameterOwnerName() const override;
    int getModuleDSPType (XComponent* module) const override;
    void setBoundParameterDSPType (int dspType) override;
    bool getParameterDefinitionMaximum (int& maximum) const override;
    void setControlMaximum (int maximum) override;
    bool usesAuxIndex() const override;
    void setChannelOnlineDisabled (bool isDisabled) override;
    void setBoundParameterOwner (juce::uint16 moduleComponentID, juce::uint16 deviceComponentID) override;
    void setBoundParameterChannel (juce::uint8 channel) override;
    void setBoundParameterAux (juce::uint8 aux) override;
    int getOwnDeviceParameterDSPType() const override;
    int getBoundParameterChannel() const override;
    void rebuildParameterKeys() override;
    void rebindToModule (XComponent* module) override;

    //==============================================================================
    // Plain fields.

    int XgetSourceKind() const noexcept                     { return sourceKind; }
    void XsetSourceKind (int kind) noexcept                 { sourceKind = kind; }
    bool XisThirdPartyControl() const noexcept              { return sourceKind == thirdParty; }
    bool XisGenericControl() const noexcept                 { return sourceKind == generic; }
    int XgetDataValueMode() const noexcept                  { return dataValueMode; }
    void XsetDataValueMode (int mode) noexcept              { dataValueMode = mode; }
    bool XisOnlineMode() const noexcept                     { return dataValueMode == 1; }
    bool XisShowUnit() const noexcept                       { return showUnit; }
    void XsetShowUnit (bool shouldShow) noexcept            { showUnit = shouldShow; }
    int XgetValueField() const noexcept                     { return valueField; }
    void XsetValueField (int newValue) noexcept             { valueField = newValue; }
    int XgetValue() const noexcept                          { return value; }
    void XsetValue (int newValue) noexcept                  { value = newValue; }
    double XgetScaledValue() const noexcept                 { return scaledValue; }
    void XsetScaledValue (double newValue) noexcept         { scaledValue = newValue; }
    double XgetRealValue() const noexcept                   { return realValue; }
    void XsetRealValue (double newValue) noexcept           { realValue = newValue; }
    const juce::var& XgetDeviceValue() const noexcept       { return deviceValue; }
    void XsetDeviceValue (const juce::var& newValue)        { deviceValue = newValue; }
    void XsetParameterLabel (const juce::String& label)     { parameterLabel = label; }
    bool XisUseAux() const noexcept                         { return useAux; }
    void XsetUseAux (bool shouldUse) noexcept               { useAux = shouldUse; }
    bool XisSubscribable() const noexcept                   { return subscribable; }
    void XsetSubscribable (bool canSubscribe) noexcept      { subscribable = canSubscribe; }
    bool XisNonControllable() const noexcept                { return nonControllable; }
    void XsetNonControllable (bool isNon) noexcept          { nonControllable = isNon; }
    bool XisControllableAndNotConnected() const noexcept    { return ! nonControllable && ! connected; }
    void XsetToAllDevices (bool toAll) noexcept             { toAllDevices = toAll; }

    bool isToAllDevices() const noexcept                    { return toAllDevices; }
    bool isAvailable() const noexcept                       { return available; }
    bool isOnlineDisabled() const noexcept                  { return onlineDisabled; }
    bool isAlwaysOnline() const noexcept                    { return alwaysOnline; }
    bool isForceSend() const noexcept                       { return forceSend; }
    bool isConnected() const noexcept                       { return connected; }
    bool isSubscribed() const noexcept                      { return subscribed; }
    int getNetworkDelay() const noexcept                    { return networkDelay; }
    int getMaximumOverride() const noexcept                 { return maximumOverride; }
    int getMinimumOverride() const noexcept                 { return minimumOverride; }
    int getStepOverride() const noexcept                    { return stepOverride; }
    const juce::String& getControlDescription() const noexcept { return controlDescription; }
    const juce::Array<juce::uint64>& getAllDeviceKeys() const noexcept { return allDeviceKeys; }
    const juce::Array<int>& getAllDeviceDSPTypes() const noexcept     { return allDeviceDSPTypes; }
    const juce::OwnedArray<XDSPParameterID>& getParameterIDs() const noexcept { return parameterIDs; }
    bool hasKey (juce::int32 key) const                     { return keySet.count (key) != 0; }
    int getNumKeys() const noexcept                         { return (int) keySet.size(); }

    /** The cache: the definition, the third-party or the generic view of the
        first identifier, and the generic view's value table; null when unset. */
    const XParameterDefinition* getDefinition() const noexcept     { return definition; }
    XDSP3rdPartyParameterID* getThirdPartyView() const noexcept    { return thirdPartyView; }
    XDSPGenericParameterID* getGenericView() const noexcept        { return genericView; }
    const XGenericValueTable* getGenericTable() const noexcept     { return genericTable.get(); }

    void setOnlineDisabled (bool isDisabled) noexcept       { onlineDisabled = isDisabled; }
    void setAlwaysOnline (bool isAlways) noexcept           { alwaysOnline = isAlways; }
    void setForceSend (bool shouldForce) noexcept           { forceSend = shouldForce; }
    void setConnected (bool isConnected) noexcept           { connected = isConnected; }
    void setNetworkDelay (int delay) noexcept               { networkDelay = delay; }
    void setControlDescription (const juce::String& text)   { controlDescription = text; }

    /** The devices a to-all-devices control covers: keys and their DSP types,
        index for index (a shorter type list reads as type 0). */
    void setAllDevices (const juce::Array<juce::uint64>& keys, const juce::Array<int>& dspTypes);

    /** The graph item of a graph type 0 to 9; null when the slot is empty. */
    XControlGraphItem* getGraphItem (int graphType) const noexcept;

    /** Puts an item into the slot of its graph type; false (item kept by the
        caller) when the type is outside 0 to 9 or the slot is taken. */
    bool setGraphItem (std::unique_ptr<XControlGraphItem>& item);

protected:
    /** Refreshes the cache from an identifier (see the class comment); the
        definition for the own-device kind, else null. */
    XParameterDefinition* xobtainDSPParameterCache (XDSPParameterID* identifier);

    /** A device key as the web page and the messages write it: "0x" and twelve upper-case hex digits. */
    static juce::String deviceKeyText (juce::uint64 key);

    /** Tells every listener XcontrolValueChanged, the last added first. */
    void notifyValueChanged();

    /** Tells every listener XcontrolStatusChanged with the flag. */
    void notifyStatusChanged (bool isAvailable);

    void setAvailable (bool isAvailable) noexcept           { available = isAvailable; }

    /** Unregisters from one proxy and lowers its usage count (purge request
        at 0). */
    void releaseProxy (DSPParameterProxy& proxy);

    /** Registers on a proxy and raises its usage count. */
    void holdProxy (DSPParameterProxy& proxy);

    /** Whether the control's own rows are read-only: a permission missing or
        the control locked. */
    bool areControlRowsLocked (bool permission1, bool permission2);

    /** The "Control Action Value" row of the value field: row 26 with its
        text when the value names are empty, else row 27 choosing among the
        names, whose values are the definition's value list. */
    void fillActionValueRow (XObjectPropertyTable& table, bool locked, const juce::StringArray& valueNames);

    /** Applies an edit of row 26 (a number text, converted) or 27 (a name,
        whose list value minus 1 is taken when it is at least 1); the control
        is marked modified. True only when the value field changed. */
    bool setActionValueFromRow (int propertyNumber, const juce::var& newValue, const juce::StringArray& valueNames);

    /** The maximum, minimum and step overrides back to unset. */
    void resetRangeOverrides() noexcept
    {
        maximumOverride = unsetMaximum;
        minimumOverride = unsetMinimum;
        stepOverride = unsetStep;
    }

    /** Resets a row the base filled, so that the sheet does not offer it. */
    static void removeRow (XObjectPropertyTable& table, int propertyNumber);

    /** The project's device directory, or null outside a project. */
    ProjectDeviceDirectory* findDeviceDirectory();

    /** The directory that names what the control is bound to: its project's, or, for a
        control of a module's own panel (which lies outside the project), the project of
        the module the panel edits; null when there is none. */
    ProjectDeviceDirectory* findBindingDirectory();

private:
    void resetFields();
    void clearGraphItems();
    bool loadIdentifierChildren (const juce::XmlElement& element);
    bool loadGraphChildren (const juce::XmlElement& element);
    bool loadOlderGraphForm (const juce::XmlElement& element);
    void readAllDevices (const juce::XmlElement& element);
    bool writeDefinitionAttributes (juce::OutputStream& stream) const;
    void fillThirdPartyRows (XObjectPropertyTable& table, bool locked);
    void fillGenericRows (XObjectPropertyTable& table, bool locked, ProjectDeviceDirectory* directory);
    void fillOwnDeviceRows (XObjectPropertyTable& table, bool locked, ProjectDeviceDirectory* directory);
    bool setOverrideFromText (int propertyNumber, const juce::var& value);
    bool setIdentifierProperty (int propertyNumber, const juce::var& value);
    bool isPresetButton() const;
    void clearCache() noexcept;
    void refreshCacheFromFirst (const char* missingMessage);
    void appendIdentifier (std::unique_ptr<XDSPParameterID> identifier);
    void deleteAllIdentifiers();
    void copySettingsInto (XControlBaseComponent& target) const;
    void storeFromDeviceValue (const juce::var& newDeviceValue);
    XDSPModuleComponent* getBoundDSPModule() const;
    XDSPModuleComponent* getSingleParameterDSPModule() const;
    bool acquireProxies (juce::uint64 deviceKey, bool toNewDevice, XBaseDevice* device, const char* operationName);
    void routeDeviceValue (const juce::var& moduleValue);

    /** Online: the preset goes to every proxy, each answering once its device
        confirmed it or not; a device that did not is named in a warning. */
    void recallOnDevices (int preset);

    /** The project's name of the device a proxy writes to; its key when the project does not know it. */
    juce::String nameDeviceOf (const DSPParameterProxy& proxy);
    bool acceptsTextOrReal() const noexcept;

    // Range and value pieces of the three kinds.
    int getThirdPartyDecimals() const noexcept;
    int controlToDevice (int v) const;
    int deviceToControl (int d) const;
    int roundForKind (double real) const;
    juce::String thirdPartyStyleText (int v) const;
    juce::String withUnit (const juce::String& text, const juce::String& unit) const;

    XDSPTavrinParameterID* getFirstOwnDeviceID() const noexcept;

    bool subscribable = false;
    bool available = true;
    bool onlineDisabled = false;
    int sourceKind = ownDevice;
    int dataValueMode = 1;
    bool subscribed = false;
    juce::OwnedArray<XDSPParameterID> parameterIDs;
    std::unordered_set<juce::int32> keySet;
    bool showUnit = true;
    int maximumOverride = unsetMaximum;
    int minimumOverride = unsetMinimum;
    int stepOverride = unsetStep;
    int valueField = -1;
    juce::String controlDescription;
    bool nonControllable = false;
    bool toAllDevices = false;
    juce::Array<juce::uint64> allDeviceKeys;
    juce::Array<int> allDeviceDSPTypes;
    bool forceSend = false;
    ReentrantListenerList<XControlComponentListener> componentListeners;
    int value = 0;
    double scaledValue = 0.0;
    double realValue = 0.0;
    juce::String valueText;
    juce::var deviceValue { -1 };
    juce::String parameterLabel;
    int networkDelay = -1;
    bool connected = false;
    bool useAux = false;
    bool alwaysOnline = false;
    XCompilableComponent* boundModule = nullptr;
    XCompilableComponent* lastModule = nullptr;
    juce::Array<DSPParameterProxy*> proxies;

    std::array<std::unique_ptr<XControlGraphItem>, XControlGraphItem::numGraphTypes> graphItems;

    XParameterDefinition* definition = nullptr;
    XDSP3rdPartyParameterID* thirdPartyView = nullptr;
    XDSPGenericParameterID* genericView = nullptr;
    std::unique_ptr<XGenericValueTable> genericTable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlBaseComponent)
};

/*
 * Provides the doubles and the ready-made project that project tests run on. ProjectFixture
 * registers creators for device and schematic doubles under the production class names and then
 * has the factory make the project, so the project meets doubles where it asks for those classes.
 * A test scripts a double through its public fields, runs a project operation, and reads the
 * recorded calls back from the fields or from a journal that several devices can share.
 * Registrations and sandbox must exist before the project does, which the member order of the
 * fixture ensures.
 */
#pragma once

#include "containers/ControlSchematicRole.h"
#include "containers/XBaseDevice.h"
#include "containers/XDSPBaseDevice.h"
#include "containers/XProjectContainer.h"
#include "foundation/XTextLookup.h"
#include "text/XTextTableLookup.h"

#include "XContainerTestObjects.h"
#include "XFakeMessageBoxPresenter.h"
#include "XScopedTextTables.h"
#include "XScopedTimeZone.h"
#include "XSettingsSandbox.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

/**
    Stand-ins for the project's devices and its control schematic, and the
    fixture of the project tests: an application data folder of its own, the
    real text tables, a message-box double and the device classes registered
    as doubles.
*/

/** A project device of a kind the test chooses, with the answers the project
    asks for and a record of what the project told it. As a rack DSP device
    it is new until it is loaded. */
class XProjectDeviceDouble : public XWholeElement<XNamedComponent>,
                             public XBaseDevice,
                             public XDSPBaseDevice
{
public:
    using XBaseDevice::setMappedDeviceKey;

    // Names the XBaseObject version explicitly, so that a call through any base declaring this
    // virtual function gets the same ID.
    juce::uint16 XgetComponentID() const override               { return XBaseObject::XgetComponentID(); }

    DeviceKind getDeviceKind() const override                   { return kind; }
    bool hostsOwnSchedule() const override                      { return hostsSchedule; }
    // The role is used directly as an array index, so it has to be 0 or 1. A further role would
    // need larger offers and roles arrays.
    bool offersProjectRole (ProjectRole role) const override    { return offers[role]; }
    bool hasProjectRole (ProjectRole role) const override       { return roles[role]; }
    void setProjectRole (ProjectRole role, bool on) override    { roles[role] = on; }
    bool isNewDevice() const override                           { return isNew; }
    bool XisDSPDevice() const override                          { return dsp; }
    bool XhasControlMap() const override                        { return controlMap; }
    bool XhasConfigMap() const override                         { return configMap; }

    // Falls back to the real XBaseDevice answer until a test sets mappedStatus. The optional is
    // what lets a test script the value 0 and still have it differ from "not scripted".
    juce::uint8 XgetMappedDeviceStatus() const override
    {
        return mappedStatus.has_value() ? *mappedStatus : XBaseDevice::XgetMappedDeviceStatus();
    }

    // Returns true for a clash. The text is appended, so whatever the caller already collected in
    // the message stays in front of it.
    bool XcheckDuplicateMappedIP (const juce::String& address, juce::String& message) const override
    {
        if (address != usedControlAddress)
            return false;

        message << "used by " << XgetName();
        return true;
    }

    // The device passes: each call noted in the shared journal, answered as scripted.
    bool XcompileDevice (const DeviceRemapTables&, bool& mapped, juce::String& mappedName, juce::uint8& onlineState,
                         int& syncState, juce::String& message, int& errorCode) override
    {
        // The note comes before any result is set, so a pass that is scripted to fail still shows
        // up in the journal, in its place among the other devices' calls.
        note ("compile");
        mapped = true;
        mappedName = "unit of " + XgetName();
        onlineState = compiledOnlineState;
        syncState = compiledSyncState;
        message << compileText;
        // Raises the caller's level but does not lower it: with 2 already stored and a
        // compileLevel of 1 the result stays 2, so one variable can gather the worst level over
        // several devices.
        errorCode = juce::jmax (errorCode, compileLevel);
        return compiles;
    }

    // The journal text spells out both flags, so a test can check them by comparing strings: a
    // full load that skips Dante on a device named "Device" is noted as "Device: push full
    // skipDante", a quick one without the skip as "Device: push quick".
    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>&, bool fullLoad, bool skipDante,
                                       juce::String& message) override
    {
        note (juce::String ("push") + (fullLoad ? " full" : " quick") + (skipDante ? " skipDante" : ""));
        message << pushText;
        return pushes;
    }

    bool XupdateFromPhysicalDevice (int, int) override                { note ("update"); return updates; }
    // Noted as "check Dante", which is the text to look for in the journal rather than the
    // method's name.
    bool XunmuteDanteTransmitChannels (int, int) override             { note ("check Dante"); return danteChecks; }
    // Out of date means that the hash passed in differs from the scripted one. A test makes the
    // device current by storing the very hash the project will ask about; controlHash works the
    // same way for the controller.
    bool XisSchedulerOutOfDate (const juce::String& hash) const override   { return scheduleHash != hash; }
    bool XisControllerOutOfDate (const juce::String& hash) const override  { return controlHash != hash; }
    bool stillHoldsCompiledDesign() override                    { note ("asked for its design"); return holdsDesign; }
    int XgetDSPType() const override                            { return dspType; }

    // Besides the pointer, this records when the call came: the parent is searched by component ID
    // and must still return this same object. A test can thereby tell whether devices are informed
    // before the control device is taken out of the project or after.
    bool XremoveControlDevice (XBaseDevice* controlDevice) override
    {
        auto* holder = dynamic_cast<XBaseContainer*> (XgetParentObject());
        // A cross cast from the device interface to the object side of the same instance, needed
        // because the component ID is asked of the XBaseObject. It gives null for a null argument,
        // and the check below then records false.
        auto* object = dynamic_cast<XBaseObject*> (controlDevice);
        forgotten.add (controlDevice);
        // Overwritten by each call, so after several removals it describes the last one, whereas
        // the forgotten list keeps them all.
        forgottenWhileStillChild = holder != nullptr && object != nullptr
                                && holder->XgetChildByComponentID (object->XgetComponentID()) == object;
        return true;
    }

    // Keeps just the address, so a test can check which container was passed in. Nothing is
    // resolved.
    void resolveDeviceReferences (const XBaseContainer& container) override  { resolvedIn = &container; }

    // The tables are assigned to a member, which lets a test inspect them after the project's pass
    // has ended. The last call wins; hookCalls tells how many there were.
    void XdeviceHook (const DeviceRemapTables& tables) override
    {
        ++hookCalls;
        hookTables = tables;
    }

    // Level 0 stands for "no finding" and leaves both output arguments untouched. Otherwise the
    // level is assigned outright, unlike in XcompileDevice, where the higher level is kept.
    bool XvalidateDevice (int& level, juce::String& message) override
    {
        if (findingLevel == 0)
            return true;

        level = findingLevel;
        message << finding;
        return false;
    }

    bool XloadXMLAttribute (const juce::XmlElement& element) override
    {
        // Cleared before the attributes are read, so the device counts as loaded even when the
        // base class reports a failure.
        isNew = false;
        return XNamedComponent::XloadXMLAttribute (element);
    }

    // The DSP device interface: module and parameter names only.
    bool XexportSchematic (const juce::File&) override                             { return false; }
    bool XimportSchematic (const juce::File&, juce::String&) override              { return false; }
    juce::String XgetModuleName (juce::uint16 moduleID) override                   { return "module " + juce::String (moduleID); }
    juce::String XgetParameterName (juce::uint16 moduleID, int number) override
    {
        // Both numbers go into the name so that a mix-up of module and parameter is visible:
        // module 3, parameter 2 gives "parameter 3.2".
        return "parameter " + juce::String (moduleID) + "." + juce::String (number);
    }
    // The maximum comes before the minimum in the argument list. The limits depend on the
    // arguments, so swapped ones are noticed: module 3, parameter 2 gives 3.5 as maximum and -2 as
    // minimum. The raw limits are the same for every parameter.
    void XgetParameterRange (juce::uint16 moduleID, int number, double& maximum, double& minimum,
                             int& rawMaximum, int& rawMinimum, juce::String& unit) override
    {
        maximum = moduleID + 0.5;
        minimum = -number;
        rawMaximum = 1000;
        rawMinimum = -1000;
        unit = "dB";
    }

    bool XapplyPreset (int preset) override
    {
        note ("apply preset " + juce::String (preset));
        return appliesPresets;
    }

    // Shares appliesPresets with XapplyPreset, so both succeed or fail together; the journal text
    // tells which of the two was called. The recall argument is left untouched.
    bool recallPreset (int preset, PresetRecall&) override
    {
        note ("recall preset " + juce::String (preset));
        return appliesPresets;
    }
    bool XhasModulePreset (int preset) override                                    { return usedPresets.contains (preset); }
    bool XhasModule3rdPartyControls() override                                     { return false; }
    bool XsetCurrentValueToPreset (int) override                                   { return false; }

    // Notes the request and leaves usedPresets as it is. A test that needs the target to count as
    // used afterwards has to add it to usedPresets itself.
    bool XcopyPreset (int source, int target) override
    {
        note ("copy preset " + juce::String (source) + " to " + juce::String (target));
        return presetsSucceed;
    }

    bool XremoveModulePresets (int preset) override
    {
        note ("remove preset " + juce::String (preset));
        return presetsSucceed;
    }

    // A name is free until it stands in entryNames, either put there by the test or added through
    // XaddModule3rdPartyControl. The comparison is case-sensitive.
    bool XisModule3rdPartyControlNameFree (const juce::String& entry) override    { return ! entryNames.contains (entry); }
    void XcountModule3rdPartyControls (int&) override                              {}
    void XcollectModule3rdPartyControlNames() override                             {}
    void XcollectModule3rdPartyControlList (juce::Array<XDSP3rdPartyControlEntry*>&) override { note ("collect entries"); }
    void XcollectPresetParameterList (juce::Array<XModulePresetValue*>&, int preset) override
    {
        note ("collect preset " + juce::String (preset));
    }

    int XgetModule3rdPartyControlCount() override                                  { return entryNames.size(); }

    // The attempt is noted even when it is refused, but the name is stored just when
    // acceptsEntries is set. Adding "Gain" with key 7 for module 3 is noted as "add entry 7 3
    // Gain". The name then counts as taken and raises the entry count.
    bool XaddModule3rdPartyControl (int key, juce::uint16 moduleID, const juce::String& entry) override
    {
        note ("add entry " + juce::String (key) + " " + juce::String (moduleID) + " " + entry);

        if (acceptsEntries)
            entryNames.add (entry);

        return acceptsEntries;
    }

    // Answers by the same flag as adding. The stored names stay as they are, because the call
    // carries no name to look up.
    bool XremoveModule3rdPartyControl (int key, juce::uint16 moduleID) override
    {
        note ("remove entry " + juce::String (key) + " " + juce::String (moduleID));
        return acceptsEntries;
    }

    void settleThirdPartyControlNames() override                                   {}

    /** Notes "<name>: <what>" in the journal, when there is one. */
    void note (const juce::String& what) const
    {
        // Without a journal the calls go unrecorded, so tests that do not care about order need no
        // setup. The pointer is not owned: the array has to outlive the last call on the device.
        if (journal != nullptr)
            journal->add (XgetName() + ": " + what);
    }

    DeviceKind kind = DeviceKind::other;
    bool hostsSchedule = false;
    // Indexed by ProjectRole. Both roles are offered from the start while none is held, so a test
    // has to switch an offer off to see a device refused.
    bool offers[2] { true, true };
    bool roles[2] { false, false };
    bool isNew = true;
    bool dsp = false;
    bool appliesPresets = true;
    bool controlMap = false;
    int dspType = 0;

    // The switch as well as the level: the finding text is used just when this is not 0.
    int findingLevel = 0;
    juce::String finding;

    // The device passes.
    juce::StringArray* journal = nullptr;
    bool configMap = false;
    // Empty means that the base class answers.
    std::optional<juce::uint8> mappedStatus;
    juce::String usedControlAddress;
    bool compiles = true;
    int compileLevel = 0;
    juce::String compileText;
    juce::uint8 compiledOnlineState = 1;
    int compiledSyncState = 2;
    bool pushes = true;
    bool holdsDesign = true;
    juce::String pushText;
    bool updates = true;
    bool danteChecks = true;
    juce::String scheduleHash, controlHash;

    // The DSP device interface.
    juce::Array<int> usedPresets;
    bool presetsSucceed = true;
    juce::StringArray entryNames;
    bool acceptsEntries = true;

    // Addresses for comparison, not owned. A listed device may be gone once the project has
    // removed it.
    juce::Array<XBaseDevice*> forgotten;
    bool forgottenWhileStillChild = false;
    const XBaseContainer* resolvedIn = nullptr;
    int hookCalls = 0;
    DeviceRemapTables hookTables;
};

/** The project's control schematic: a named container saved as
    "CTL_SCHEMATIC" whose check answers as the test says. */
class XControlSchematicDouble : public XNamedContainer,
                                public ControlSchematicRole
{
public:
    // The container rules are set here so that the double takes system components as children, the
    // class the fixture registers as XTestNamed.
    XControlSchematicDouble()
    {
        setAllowedChildElements ({ XObjectXMLNames::Elements::component });
        setAllowedChildFamilies ({ XObjectFamily::systemComponent });
    }

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override
    {
        using namespace XObjectXMLNames;

        // The conditions run from left to right and stop at the first failed write, so the order
        // of the operands is the order of the text in the file: start of the element, the sized
        // component's part, end tag.
        return XUtility::XwriteStringToStream (juce::String (Framing::elementStart) + Elements::controlSchematic, stream)
            && XSizableComponent::XsaveXML (stream, flag1, flag2, flag3)
            && XUtility::XwriteStringToStream (juce::String (Framing::endTagStart) + Elements::controlSchematic
                                                   + Framing::endTagEnd, stream);
    }

    bool XvalidateControlSchematic (int& level, juce::String& errorText) override
    {
        if (findingLevel == 0)
            return true;

        level = findingLevel;
        errorText << finding;
        return false;
    }

    bool XsaveCompiledSchematic (const juce::File&, juce::String&, int&, juce::String&) override   { return false; }

    /** Notes the target and the tables; answers the scripted hash and result. */
    bool XsaveCompiledSchematic (const juce::File& target, const DeviceRemapTables& tables, juce::String& hashText,
                                 int& level, juce::String& errorText) override
    {
        // Target and tables are recorded before the result is decided, so a failed save can be
        // examined too.
        compiledTargets.add (target);
        compiledTables = tables;

        if (! compiledSaves)
        {
            // A scripted failure reports level 2 and a text with its own leading line break, and
            // leaves the hash argument as the caller passed it.
            level = 2;
            errorText << "\nschematic failed";
            return false;
        }

        hashText = compiledHash;
        return true;
    }

    // The key is recorded whatever the scripted result is, and duplicates are kept, so a test can
    // count the calls for one device.
    bool XreGenerateCurrentValueLists (juce::uint64 deviceID) override
    {
        regeneratedKeys.add (deviceID);
        return regenerates;
    }
    bool XgenerateNetlistParam (juce::uint32&, juce::uint32&, XDSPDravikNetlist*, int&, juce::String&) override { return false; }
    void XcollectGenericProtocolIDs (juce::Array<int>&) const override {}

    int findingLevel = 0;
    juce::String finding;

    bool compiledSaves = true;
    juce::String compiledHash;
    juce::Array<juce::File> compiledTargets;
    DeviceRemapTables compiledTables;
    bool regenerates = true;
    juce::Array<juce::uint64> regeneratedKeys;
};

/** Type identifiers of the device stand-ins. */
namespace DeviceTypes
{
    constexpr int rackDSP = 700700;         // XDravikDSPDevice
    constexpr int rackControl = 701003;     // XDravikControlDevice
    constexpr int siteManager = 700070;     // XHalvoranSMDevice
    constexpr int console = 200000;         // XPlexconDevice
    constexpr int project = 130001;
}

// The settings are captured by value, because the creator is stored in the registry and runs long
// after this function has returned. The device is configured before the factory hands it on, so
// its kind is right from the first question the project asks.
inline XObjectClassRegistry::XCreator makeDeviceCreator (XBaseDevice::DeviceKind kind, bool dsp, bool hostsSchedule)
{
    return [=] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
    {
        auto device = std::make_unique<XProjectDeviceDouble>();
        device->kind = kind;
        device->dsp = dsp;
        device->hostsSchedule = hostsSchedule;
        return device;
    };
}



/** A project made by the factory with device and schematic stand-ins, in an
    application data folder of its own. */
struct ProjectFixture
{
    // Members are built in this order and destroyed in reverse. The sandbox has to come first and
    // the project last: the project is created through the registrations, and its doubles are
    // destroyed before those registrations end.
    XSettingsSandbox sandbox;
    XScopedTextTables texts;
    XFakeMessageBoxPresenter boxes;

    // The two flags are dsp and hostsSchedule. The string is the class name behind the type
    // identifier noted in DeviceTypes, so 700700 yields a double of kind rackDSP.
    XScopedClassRegistration rackDSP { "XDravikDSPDevice", makeDeviceCreator (XBaseDevice::DeviceKind::rackDSP, true, false) };
    XScopedClassRegistration rackControl { "XDravikControlDevice", makeDeviceCreator (XBaseDevice::DeviceKind::rackControl, false, false) };
    XScopedClassRegistration siteManager { "XHalvoranSMDevice", makeDeviceCreator (XBaseDevice::DeviceKind::siteManager, false, true) };
    XScopedClassRegistration console { "XPlexconDevice", makeDeviceCreator (XBaseDevice::DeviceKind::console, true, false) };
    XScopedClassRegistration schematics { "XControlSchematicContainer", makePlainCreator<XControlSchematicDouble>() };
    XScopedClassRegistration systemComponents { "XSystemComponent", makePlainCreator<XTestNamed>() };
    XScopedClassRegistration editors { "XProjectEditor", makeEditorCreator() };

    std::unique_ptr<XProjectContainer> project = createObjectAs<XProjectContainer> (DeviceTypes::project);

    /** A device made by the factory for the project, added and returned. */
    XProjectDeviceDouble* addDevice (int typeID, const juce::String& name = "Device")
    {
        // The typed creation is checked, because an identifier without a device registration does
        // not yield this double. Tests then get null instead of a pointer of the wrong type.
        auto device = createObjectAs<XProjectDeviceDouble> (typeID, project.get());

        if (device == nullptr)
            return nullptr;

        device->XsetName (name);
        // Taken before the move, since the unique_ptr is empty afterwards. The project owns the
        // device from then on, and the returned pointer lasts as long as the project keeps the
        // child.
        auto* added = device.get();
        project->XaddChild (std::move (device));
        return added;
    }

    XControlSchematicDouble* schematic() const
    {
        // Null when the project holds no control schematic or one that is not the double.
        return dynamic_cast<XControlSchematicDouble*> (project->getControlSchematic());
    }

    juce::File file (const juce::String& name = "Site.pjxml") const
    {
        // Builds a path and creates nothing, so the file exists just when a save or
        // writeProjectFile has made it.
        return sandbox.getApplicationFolder().getChildFile (name);
    }

    /** Writes a project file of the given PROJECT element text. */
    juce::File writeProjectFile (const juce::String& projectElement, const juce::String& name = "Loaded.pjxml") const
    {
        auto target = file (name);
        // Replaces an earlier file of the same name. The caller supplies just the PROJECT element;
        // the declaration, the root element and the header are added here. The text is written as
        // UTF-8, matching the declaration.
        target.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVRIN>\n<TAVRIN_HEADER XML_TYPE=\"4\"/>"
                                + projectElement + "\n</TAVRIN>");
        return target;
    }
};

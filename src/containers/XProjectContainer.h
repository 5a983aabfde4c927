#pragma once

#include "containers/DeviceCompileResult.h"
#include "containers/ProjectFileReading.h"
#include "containers/ProjectDeviceDirectory.h"
#include "containers/XBaseDevice.h"
#include "containers/XDocumentContainer.h"
#include "containers/XProject3rdPartyConfigListener.h"
#include "containers/XProjectInformation.h"
#include "containers/XProjectPresetContainerListener.h"
#include "model/DeviceRemapTables.h"

#include <functional>
#include <memory>

class ControlSchematicRole;
class PresetRecall;
class XBOMItem;
class XDSPBaseDevice;
struct XDSP3rdPartyControlEntry;
class XModulePresetValue;
class XProjectPresetContainer;
class XProjectScheduleContainer;

/**
    The project: the document holding every device of an installation on the
    system view, with the project presets, the schedule and the project's
    control schematic, and the project file they are saved in.

    The three documents are the project's own, not children: made through the
    factory in the constructor with the project as parent (presets 78100,
    schedule 130017, control schematic 130022), saved after the children as
    "PROJECT_PRESET_LIST", "SCHEDULER" and "CTL_SCHEMATIC", and given the
    project's modified state. A document the factory cannot make is missing
    (null) and skipped.

    Saved as "PROJECT": the document's attributes, then COMPANY_NAME,
    PROJECT_TYPE (always), PROJECT_ID, COMPANY_ADDRESS, AUTHOR, DESC, NOTE,
    KEY (each only when not empty, entity-encoded) and POWERON_PRESET (only
    when not 1000). KEY is the check value of the project password, never
    the password.

    The project file is the common header (XML type 4), the "PROJECT" element
    and the footer. A save first checks every device and the control
    schematic and asks the user about warnings; it keeps three backups of the
    previous file, rotated only once the new file is whole, and replaces the
    file in one step, so a save that fails changes nothing. A project that
    holds a password (PasswordHolder: panels, control devices) is written
    readable by its owner alone.

    New rack DSP devices get the scheduler and controller roles when nobody
    else has them; a site manager takes the scheduler role away from them.

    Its device passes (compile, check, push, read-back) and the walks for
    the dialogs go over its devices through XBaseDevice and XDSPBaseDevice
    only; module entry requests climbing from components reach the DSP
    device they name, and its 3rd party configuration listeners (not owned)
    hear of every entry added or removed that way.

    Owned by the shell. Message thread only. Failures are a false result
    with a log line (XlogError); the user sees what the save finds through
    the message-box presenter.
*/
class XProjectContainer : public XDocumentContainer,
                          public XProjectPresetContainerListener,
                          public XProjectInformation,
                          public ProjectDeviceDirectory
{
public:
    static constexpr int presetContainerTypeID = 78100;
    static constexpr int presetTypeID = 78101;
    static constexpr int scheduleContainerTypeID = 130017;
    static constexpr int controlSchematicTypeID = 130022;
    static constexpr int projectEditorTypeID = 220000;

    static constexpr juce::uint16 noPowerOnPreset = 1000;

    /** The project-file type of the common header. */
    static constexpr int projectFileXMLType = 4;

    /** The property row of the power-on preset. */
    static constexpr int powerOnPresetRow = 112;

    XProjectContainer();
    ~XProjectContainer() override;

    //==============================================================================
    /** Checks, backs up and writes the project to the target, clearing the
        modified state of the whole project while the disk writes the file.
        False, with nothing written, when a check finds an error or the user
        cancels after warnings; false, logged, when the file cannot be written
        (the target is left as it was, and a project that was modified stays
        so). */
    bool XsaveProjectXML (const juce::File& target);

    /** XsaveProjectXML to the project file path. */
    bool XsaveProject();

    /** Keeps the path, reads the file's "PROJECT" element and loads it; the
        loaded project is unmodified. False, logged, when the file is missing,
        is no XML or has no "PROJECT"; false when loadProjectElement finds a
        problem (the project is then partly loaded, or not at all). */
    bool XloadProjectXML (const juce::File& file);

    /** Loads a "PROJECT" element read by ProjectFileReading into this new, empty
        project. A device entry that names no device class refuses the whole
        element before anything is built (unknownDeviceType, logged); a part
        that fails to load gives unreadableContents, with the project partly
        loaded. The path is the caller's to set. */
    ProjectFileProblem loadProjectElement (const juce::XmlElement& projectElement);

    /** Told, while this project loads its own children, how many of its
        child elements are done: loaded of total. Message thread, inside the
        load; it must not touch the project. Empty: nobody is told. */
    using LoadProgress = std::function<void (int loaded, int total)>;
    void setLoadProgress (LoadProgress progress)                        { loadProgress = std::move (progress); }

    /** Writes "project.conf" into the folder given (a site manager's site)
        through a temporary file: the project's name (entity-encoded) and the
        mapped device key of every DSP device, as a file of a folder the
        application owns (XUtility::saveOwnedFile: a link in its place is
        replaced, not followed). False, logged, when it cannot be written
        (none given, a folder in its place). */
    bool XgenerateProjectWebConfigFile (const juce::File& folder);

    //==============================================================================
    /** A new identifier: the current time in milliseconds as decimal text. */
    void XnewProjectID();

    void XsetProjectFilePath (const juce::String& path)                 { projectFilePath = path; }
    const juce::String& XgetProjectFilePath() const noexcept            { return projectFilePath; }
    const juce::String& XgetProjectID() const noexcept                  { return projectID; }
    juce::uint16 XgetPowerOnPreset() const noexcept                     { return powerOnPreset; }
    int getProjectType() const noexcept                                 { return projectType; }
    /** 1 lets the property sheet offer the power-on preset. */
    void setProjectType (int type) noexcept                              { projectType = type; }

    /** The project's documents; null when the factory could not make them. */
    XProjectPresetContainer* XgetPresetContainer() const noexcept       { return presetContainer.get(); }
    XProjectScheduleContainer* getScheduleContainer() const noexcept    { return scheduleContainer.get(); }
    XBaseObject* getControlSchematic() const noexcept                   { return controlSchematic.get(); }

    /** The stored check value of the password; empty: none. */
    const juce::String& XgetProjectPassword() const noexcept            { return passwordKey; }

    /** Stores the check value and marks the project modified. */
    void XsetProjectPassword (const juce::String& key);

    /** The check value a typed password is compared by: the 64-bit text hash
        (hash × 101 + each code point) as signed decimal text. */
    static juce::String makePasswordKey (const juce::String& typedPassword);

    /** XProjectInformation. */
    juce::String XgetCompanyName() const override                       { return companyName; }
    juce::String XgetCompanyAddress() const override                    { return companyAddress; }
    juce::String XgetAuthor() const override                            { return author; }

    const juce::String& XgetDescription() const noexcept                { return description; }
    const juce::String& XgetNote() const noexcept                       { return note; }

    /** Store the text; they mark nothing modified: the caller does. */
    void XsetCompanyName (const juce::String& text)                     { companyName = text; }
    void XsetCompanyAddress (const juce::String& text)                  { companyAddress = text; }
    void XsetAuthor (const juce::String& text)                          { author = text; }
    void XsetDescription (const juce::String& text)                     { description = text; }
    void XsetNote (const juce::String& text)                            { note = text; }

    //==============================================================================
    /** Whether any rack DSP device has the role (0 scheduler, 1 controller). */
    bool XhasDSPDeviceWithRole (int role) const;

    /** The component identifier of the first rack DSP device with the role; 0 when none. */
    juce::uint16 XgetDSPDeviceIDWithRole (int role) const;

    /** Every rack DSP device with the role loses it and is marked modified. */
    void XclearDSPDeviceRole (int role);

    /** Whether a device of the project runs a schedule of its own. */
    bool XhasSchedulerHost() const;

    /** Every rack DSP device looks up the devices it refers to again. */
    void XresolveDeviceReferences();

    /** The four tables the devices get before a save or a compile: the keys of
        every device (the control IP key for a device with a control map), the
        keys and DSP types of the DSP devices, the generic protocols. */
    DeviceRemapTables makeDeviceRemapTables() const;

    //==============================================================================
    // The device passes of the go-online road (XProjectDevicePasses.cpp). Each
    // walks the devices in child order and hands the caller's level (1
    // warning, 2 error) and message text on to the devices, which append
    // their own lines.

    /** Compiles the rack control devices, then every other device, appending
        each one's result; stops with false at the first device that fails.
        Before any compiles, two devices mapped to one physical device fail
        it, named in the message at level 2: each would be compiled for and
        loaded into the same device, the second undoing the first.
        Then writes the schedule and the compiled control schematic
        ("ProjectControlSchematic.xml" in the application data folder), false
        when either fails, and marks the rack DSP devices whose roles, schedule
        or control schematic differ from their mapped device's as needing a
        push. */
    bool XcompileDevices (juce::Array<DeviceCompileResult>& results, juce::String& message, int& level);

    /** Checks every mapped, configured and reachable device before a push:
        firmware support and login of rack and compact devices (level 2), and
        that every Dante device runs at the same sampling rate (level 1 when it
        was 0). Visits every device; false when any check failed. */
    bool XcheckMappedDevices (int& level, juce::String& message);

    /** Pushes every enabled result that needs a push or is only connected
        to, each with its online state as its load choice; a device whose
        load is skipped is pushed all the same when it no longer holds the
        design it held at the compile. Goes on after a failure, and answers
        false when any push failed. */
    bool XpushProjectToDevices (juce::Array<DiscoveredDevice*>& pushedDevices,
                                const juce::Array<DeviceCompileResult>& results, bool skipDante,
                                juce::String& message);

    /** Reads current values back from every reachable device (and rebuilds
        the control schematic's for the controller device); false when any
        failed. Marks the project modified when a device was visited. */
    bool XcollectDeviceData (int& level, juce::String& message);

    /** Every reachable device checks its Dante channels; false at the first
        that does not pass. */
    bool XcheckAllDevices (int& level, juce::String& message);

    /** A device was discovered: the project devices saved as mapped to it,
        left unmapped because it was not known when the project opened, are
        mapped to it now (see XBaseDevice::attachDeviceHeardLate). True when
        any was. Message thread. */
    bool mapDevicesToLateDevice (DiscoveredDevice& physicalDevice);

    /** The discovered devices its devices are mapped to, each once. Message thread. */
    juce::Array<DiscoveredDevice*> getMappedDiscoveredDevices() const;

    /** Adds project preset i ("Preset i+1", no-mute) for every number a DSP
        device uses but the preset container lacks. */
    void XcreateMissingProjectPresets();

    /** Module 3rd party control requests from the components, answered by
        the DSP device with the component identifier (false or 0 when there is
        none); an added or removed entry tells the 3rd party configuration
        listeners. */
    bool XisModulePresetNameAvailable (juce::uint16 deviceComponentID, const juce::String& name) override;
    int XgetModulePresetCount (juce::uint16 deviceComponentID) override;
    bool XaddModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID,
                           const juce::String& name) override;
    bool XremoveModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID) override;

    /** Whether a device with a control map already uses the control address. */
    bool XqueryDevices (const juce::String& controlAddress, juce::String& message) override;

    /** Registers the listener unless it is null or already registered;
        removing takes it out (it must be removed before it goes). */
    void XaddThirdPartyConfigListener (XProject3rdPartyConfigListener* listener);
    void removeThirdPartyConfigListener (XProject3rdPartyConfigListener* listener);

    //==============================================================================
    // Walks for the dialogs (XProjectDevicePasses.cpp), in child order.

    /** Every device with the DSP device interface drops (copies) the preset;
        every one is asked even after a failure. Marks the project modified
        when a device was asked; true without DSP devices. */
    bool XremovePresetFromDevices (int presetNumber);
    bool XcopyPresetInDevices (int sourcePresetNumber, int targetPresetNumber);

    /** Every DSP device appends what the preset stores, resp. its modules'
        3rd party control entries; the list keeps what it held. */
    void XcollectPresetParameters (juce::Array<XModulePresetValue*>& list, int presetNumber);
    void XcollectModule3rdPartyControls (juce::Array<XDSP3rdPartyControlEntry*>& list);

    /** One bill-of-material item per device and system component, numbered
        from counters shared by the whole walk; the list owns them. */
    void XcollectBOM (juce::OwnedArray<XBOMItem>& list);

    /** The first rack DSP device with the controller role, or null. */
    XBaseDevice* XgetControllerDevice() const;

    //==============================================================================
    // DSP-device walks for the views (XProjectDSPDeviceLookups.cpp), in child
    // order; a device's class is its type table class name.

    /** Appends every rack DSP device; true when there was one. */
    bool XcollectDravikDSPDevices (juce::Array<XBaseDevice*>& list) const;

    /** Every compact DSP, console and rack DSP device applies the preset to
        its modules, also after a refusal; false when any refused, true when
        there is none. The devices themselves take a preset only through
        recallPresetOnDSPDevices. */
    bool XapplyPresetToDSPDevices (int presetNumber);

    /** Every compact DSP, console and rack DSP device recalls the preset on
        the device it is mapped to, each answering through the recall, which
        is then told every device was asked. False when any refused before
        sending (its refusal reaches the recall too). */
    bool recallPresetOnDSPDevices (int presetNumber, PresetRecall& recall);

    /** The range of a compact DSP or console device's parameter; for any
        other identifier (a rack DSP device too) the outputs stay as given. */
    void XgetDSPDeviceParameterRange (juce::uint16 deviceComponentID, juce::uint16 moduleComponentID,
                                      int parameterNumber, double& maximum, double& minimum,
                                      int& rawMaximum, int& rawMinimum, juce::String& unit) const;

    //==============================================================================
    /** The project editor (220000) for one of the project's children; for
        anything else "XProjectContainer->XcreateObjectEditorForChild: Child
        not found!" and null. */
    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                               XBaseObject* child) override;

    /** Bit 0. */
    bool XisContainerKindInMask (int kindMask) const override;

    /** The document's addition; then a new rack DSP device may take the
        scheduler and the controller role, and a site manager takes the
        scheduler role from every rack DSP device. */
    void XaddChild (std::unique_ptr<XBaseObject> child) override;

    /** A leaving rack control device is first forgotten by every rack DSP
        device; then the document's removal. */
    void XremoveChild (XBaseObject* child) override;

    /** The children, then the presets, the schedule and the control schematic. */
    bool XloadXML (const juce::XmlElement& element) override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The document's rows; for a project of type 1 also row 112, the power-on
        preset as a choice among the preset names. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The document's rows; row 112 takes a preset name. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The document's state, then that of the three documents. Always true.
        Cleared, the devices' states are cleared side by side: clearing sends
        no message, and each device's walk stays within the device. */
    bool XsetModifiedState (bool flag) override;

    /** A power-on preset that is gone becomes 1000. */
    void XpresetsChanged (XProjectPresetContainer* container) override;

    //==============================================================================
    /** ProjectDeviceDirectory: names of children and of the DSP devices'
        modules and parameters; the first rack DSP device with a role. */
    juce::String XgetChildName (juce::uint16 componentID) const override;
    juce::String XgetDSPDeviceModuleName (juce::uint16 deviceComponentID,
                                          juce::uint16 moduleComponentID) const override;
    juce::String XgetDSPDeviceParameterName (juce::uint16 deviceComponentID, juce::uint16 moduleComponentID,
                                             int parameterNumber) const override;
    juce::uint16 XfindFlaggedDSPDevice (int which) const override;

protected:
    /** The devices' elements, in list order, each made on a thread of its
        own: a device writes only what it holds, and the walk over a large
        project waits mostly on memory. */
    bool saveChildrenXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** Hands the count on to the load progress, if there is one. */
    void childEntryLoaded (int loaded, int total) override;

private:
    enum class CheckOutcome { passed, refused, cancelled };

    CheckOutcome checkBeforeSave();
    bool writeProjectFile (juce::OutputStream& stream, int& failedStep) const;
    juce::Array<XBaseDevice*> getDevices() const;
    juce::Array<XBaseDevice*> getDevicesOfKind (XBaseDevice::DeviceKind kind) const;
    XDSPBaseDevice* findDSPDeviceInterface (juce::uint16 deviceComponentID) const;
    void notifyThirdPartyConfigListeners();
    juce::String getDeviceName (const XBaseDevice& device) const;

    /** False, with the first two devices mapped to one discovered device
        named in the message (and the log), when there are such. */
    bool checkOneDevicePerPhysicalDevice (juce::String& message) const;
    ControlSchematicRole* getControlSchematicRole() const;
    bool loadPresets (const juce::XmlElement& element);
    template <typename Container>
    static bool loadReplacing (Container* container, const juce::XmlElement& element, const char* tagName);

    int projectType = 0;
    juce::String projectID;
    juce::String projectFilePath;
    juce::String companyName;
    juce::String companyAddress;
    juce::String author;
    juce::String description;
    juce::String note;
    juce::String passwordKey;
    juce::uint16 powerOnPreset = noPowerOnPreset;

    std::unique_ptr<XProjectPresetContainer> presetContainer;
    std::unique_ptr<XProjectScheduleContainer> scheduleContainer;
    std::unique_ptr<XBaseObject> controlSchematic;

    juce::Array<XProject3rdPartyConfigListener*> thirdPartyConfigListeners;
    LoadProgress loadProgress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XProjectContainer)
};

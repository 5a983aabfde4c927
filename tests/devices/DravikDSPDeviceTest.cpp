/*
 * Tests a rack DSP device as a project object: creation, saving and loading, design import and
 * export, its attached control devices, its scheduler and controller roles, point labels, Dante
 * points and the CAN controller. Many tests write a device element as text, load it, act on the
 * device and compare the result or the text it saves again. Control devices are kept both as
 * identifiers and as pointers, with 0xFFFF as the identifier of the built-in one. Definition
 * libraries are replaced before the devices are made, because a device takes its abilities from
 * them.
 */
#include "XComponentTestObjects.h"
#include "XDeviceTestObjects.h"
#include "XDSPDeviceTestObjects.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XScopedDefinitionLibraries.h"
#include "XTemporaryFolder.h"

#include "devices/XDravikControlDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "foundation/XXmlFileHeader.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XObjectPropertyTable.h"

namespace
{
    namespace M = SchematicTestModules;
    using DSPTestModules::mixer;

    constexpr int rackDSP = 701001;         // SCHEDULER, CONTROLLER
    constexpr int rackControl = 700165;

    const juce::String rackDocument =
        "<DEFINITION ID=\"701001\" NAME=\"Rack DSP\" DESC=\"Rack DSP\" MANUFACTURER=\"Tavrin\" DSP_D_TYPE=\"1\" SCHEDULER=\"TRUE\""
        " CONTROLLER=\"TRUE\"/>"
        "<DEFINITION ID=\"700165\" NAME=\"Control\" DESC=\"Rack Control\"/>"
        + juce::String (DeviceTestDefinitions::rackDevices);

    /** A rack DSP device made through the factory, holding a rack schematic
        with two mixers, in a project stand-in. */
    struct RackDSPFixture : XSchematicFixture
    {
        RackDSPFixture()
        {
            device = devices.add<XDravikDSPDevice> (rackDSP);

            // A constructor cannot use the fatal assertions, so a failed creation leaves device
            // null and each test checks it before use.
            if (device != nullptr)
            {
                device->XsetName ("Rack");
                auto schematic = loadSchematic (M::rackSchematic (M::moduleElement (mixer, 10, "Mix A")
                                                                  + M::moduleElement (mixer, 11, "Mix B")));
                device->XaddChild (std::move (schematic));
            }
        }

        /** The device's element as it saves it. */
        juce::String saved() const
        {
            juce::MemoryOutputStream stream;
            EXPECT_TRUE (device->XsaveXML (stream, true, false, false));
            return stream.toString();
        }

        /** A new device of the type loaded from the element text (null when the load fails). */
        std::unique_ptr<XDravikDSPDevice> load (const juce::String& text)
        {
            auto created = XBaseObject::XcreateObject (rackDSP, &devices.project);
            auto* loaded = dynamic_cast<XDravikDSPDevice*> (created.get());
            auto element = juce::parseXML (text);

            // On any failure the object still belongs to created and is deleted on return. The
            // order matters too, because the load is tried only when both pointers are valid.
            if (loaded == nullptr || element == nullptr || ! loaded->XloadXML (*element))
                return {};

            // Ownership moves from the base-class pointer to one of the device's own type. Without
            // the release both would delete the object.
            created.release();
            return std::unique_ptr<XDravikDSPDevice> (loaded);
        }

        DeviceFixture devices { rackDocument };
        XFakeTextLookup texts;
        XDravikDSPDevice* device = nullptr;
    };

    juce::String controlElement (int typeID, const juce::String& name)
    {
        return "<DRAVIK_CONTROL_DEVICE DEF_ID=\"" + juce::String (typeID) + "\" NAME=\"" + name + "\"/>";
    }

    // Attributes and children go in as raw text, so a test can write values that the device itself
    // would never save, such as a lower-case option.
    juce::String dspElement (const juce::String& attributes, const juce::String& children)
    {
        return "<DRAVIK_DSP_DEVICE DEF_ID=\"701001\" NAME=\"Loaded\" " + attributes + ">" + children + "</DRAVIK_DSP_DEVICE>";
    }
}

TEST (DravikDSPDevice, IsMadeByTheFactoryAsARackDSPDeviceWithTheServices)
{
    RackDSPFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    EXPECT_TRUE (fixture.device->XisDSPDevice());
    EXPECT_EQ (fixture.device->getDeviceKind(), XBaseDevice::DeviceKind::rackDSP);
    EXPECT_TRUE (fixture.device->isNewDevice());
    EXPECT_TRUE (fixture.device->offersProjectRole (XBaseDevice::schedulerRole));
    EXPECT_TRUE (fixture.device->offersProjectRole (XBaseDevice::controllerRole));
    // Goes through the base class first, so the cast has to find the DSP interface from a plain
    // device pointer at run time, as callers holding only that type must do.
    EXPECT_NE (dynamic_cast<XDSPBaseDevice*> (static_cast<XBaseDevice*> (fixture.device)), nullptr);
    EXPECT_EQ (fixture.device->XgetModuleName (10), "Mix A");
}

TEST (DravikDSPDevice, SavesOptionsOnlyWhenSetAndControlDevicesWithoutTheBuiltInOne)
{
    RackDSPFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    fixture.device->setWebOption (true);
    fixture.device->setProjectRole (XBaseDevice::controllerRole, true);
    // 0xFFFF stands for the built-in control device, which this device does not have. Saving
    // leaves it out and writes just the project identifiers 5 and 7.
    fixture.device->setAttachedControlDeviceIDs ({ 0xFFFF, 5, 7 });

    const auto text = fixture.saved();
    EXPECT_TRUE (text.startsWith ("\n<DRAVIK_DSP_DEVICE")) << text;
    EXPECT_TRUE (text.endsWith ("\n</DRAVIK_DSP_DEVICE>")) << text;
    EXPECT_TRUE (text.contains ("WEB_OPTION=\"TRUE\"")) << text;
    EXPECT_TRUE (text.contains ("CONTROLLER_OPTION=\"TRUE\"")) << text;
    // An option that is off leaves no attribute at all, and loading treats the missing attribute
    // as off.
    EXPECT_FALSE (text.contains ("SCHEDULE_OPTION")) << text;
    EXPECT_TRUE (text.contains ("LUMORA_ID=\"5 7\"")) << text;
    EXPECT_TRUE (text.contains ("<SCHEMATIC")) << text;

    auto loaded = fixture.load (text);
    ASSERT_NE (loaded, nullptr);
    EXPECT_TRUE (loaded->isWebOptionOn());
    EXPECT_TRUE (loaded->hasProjectRole (XBaseDevice::controllerRole));
    EXPECT_FALSE (loaded->hasProjectRole (XBaseDevice::schedulerRole));
    // The device from the factory counts as new; loading it from text ends that state.
    EXPECT_FALSE (loaded->isNewDevice());
    EXPECT_EQ (loaded->getAttachedControlDeviceIDs(), juce::Array<juce::uint16> ({ 5, 7 }))
        << "no built-in control device was saved";
    EXPECT_EQ (loaded->XgetModuleName (11), "Mix B");
}

TEST (DravikDSPDevice, OptionsAreOnOnlyForTheExactText)
{
    RackDSPFixture fixture;
    // Three spellings in one element: "true" and "1" leave their options off and "TRUE" switches
    // its own on, so the comparison is exact and respects case.
    auto loaded = fixture.load (dspElement ("WEB_OPTION=\"true\" SCHEDULE_OPTION=\"TRUE\" CONTROLLER_OPTION=\"1\"", {}));
    ASSERT_NE (loaded, nullptr);
    EXPECT_FALSE (loaded->isWebOptionOn());
    EXPECT_TRUE (loaded->hasProjectRole (XBaseDevice::schedulerRole));
    EXPECT_FALSE (loaded->hasProjectRole (XBaseDevice::controllerRole));
}

TEST (DravikDSPDevice, TheBuiltInControlDeviceComesBackInFrontOfTheIdentifiers)
{
    RackDSPFixture fixture;
    // The identifiers are separated by a tab here and come out separated by a space below, so
    // loading accepts either while saving uses one form.
    auto loaded = fixture.load (dspElement ("LUMORA_ID=\"5\t7\"", controlElement (rackControl, "First")
                                                                  + controlElement (rackControl, "Second")));
    ASSERT_NE (loaded, nullptr);
    ASSERT_NE (loaded->getBuiltInControlDevice(), nullptr);
    EXPECT_EQ (loaded->getBuiltInControlDevice()->XgetName(), "First") << "only the first element loads";
    // 0xFFFF is not in the text. Loading adds it in front because a built-in control device was
    // found.
    EXPECT_EQ (loaded->getAttachedControlDeviceIDs(), juce::Array<juce::uint16> ({ 0xFFFF, 5, 7 }));

    juce::MemoryOutputStream stream;
    ASSERT_TRUE (loaded->XsaveXML (stream, true, false, false));
    const auto text = stream.toString();
    EXPECT_TRUE (text.contains ("LUMORA_ID=\"5 7\"")) << text;
    // The first and last place found being the same means that the element was written once, so
    // the second one of the input is gone.
    EXPECT_EQ (text.indexOf ("<DRAVIK_CONTROL_DEVICE"), text.lastIndexOf ("<DRAVIK_CONTROL_DEVICE")) << text;

    auto again = fixture.load (text);
    ASSERT_NE (again, nullptr);
    // A second round gives the same list: 0xFFFF was left out on saving and added again on
    // loading, so it does not pile up.
    EXPECT_EQ (again->getAttachedControlDeviceIDs(), juce::Array<juce::uint16> ({ 0xFFFF, 5, 7 }));
    ASSERT_NE (again->getBuiltInControlDevice(), nullptr);
    EXPECT_EQ (again->getBuiltInControlDevice()->XgetName(), "First");
}

TEST (DravikDSPDevice, ABuiltInControlDeviceOfAnotherClassFailsTheLoad)
{
    RackDSPFixture fixture;
    XLogCapture log;

    // One type is a real device of another class, the other a number without a definition here.
    // Either way the whole device load fails, not just the control device.
    for (int typeID : { DeviceTestDefinitions::dantePanelBox, 9999999 })
        EXPECT_EQ (fixture.load (dspElement ({}, controlElement (typeID, "Wrong"))), nullptr) << typeID;

    // The same element with a rack control type loads, which shows that the failures above come
    // from the type and not from the element's form.
    EXPECT_NE (fixture.load (dspElement ({}, controlElement (rackControl, "Right"))), nullptr);
}

TEST (DravikDSPDevice, ExportWritesTheSchematicAndTheBuiltInControlDeviceUnderADesignHeader)
{
    RackDSPFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    XTemporaryFolder folder;
    // The fixture's own device has no built-in control device, so one that has it is loaded from
    // text and then given a schematic.
    auto withControl = fixture.load (dspElement ({}, controlElement (rackControl, "Panel")));
    ASSERT_NE (withControl, nullptr);
    withControl->XaddChild (XSchematicFixture::loadSchematic (M::rackSchematic (M::moduleElement (mixer, 10, "Mix A"))));

    const auto target = folder.getFolder().getChildFile ("design.xml");
    // The target exists beforehand, so the export also has to replace old content.
    ASSERT_TRUE (target.replaceWithText ("old design"));
    ASSERT_TRUE (withControl->XexportSchematic (target));

    juce::String application, version;
    int edition = 0;
    EXPECT_EQ (XUtility::XreadXMLFileHeader (target, application, version, edition), 1);
    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.contains ("<SCHEMATIC")) << text;
    EXPECT_TRUE (text.contains ("Mix A")) << text;
    EXPECT_TRUE (text.contains ("<DRAVIK_CONTROL_DEVICE")) << text;

    EXPECT_FALSE (fixture.device->XexportSchematic (folder.getFolder()))
        << "a folder is no target";
}

TEST (DravikDSPDevice, ImportingACompactDesignLeavesTheDeviceUnchanged)
{
    RackDSPFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    XTemporaryFolder folder;
    XLogCapture log;

    auto compact = XSchematicFixture::loadSchematic (M::rackSchematic (M::moduleElement (mixer, 20, "Compact mix")));
    ASSERT_NE (compact, nullptr);
    // DSP type 0 marks the design as compact. The rack device must recognise this from the file
    // and refuse it.
    compact->setDSPType (0);
    const auto design = folder.getFolder().getChildFile ("compact.xml");
    ASSERT_TRUE (compact->XsaveSchematicXML (design.getFullPathName(), false));

    // The saved text covers the schematic, options and control devices together, so comparing it
    // before and after shows a partial import that checks on single members could miss.
    const auto before = fixture.saved();
    juce::String message;
    EXPECT_FALSE (fixture.device->XimportSchematic (design, message));
    EXPECT_EQ (message, "message row 261");
    EXPECT_EQ (fixture.saved(), before);

    message.clear();
    EXPECT_FALSE (fixture.device->XimportSchematic (folder.getFolder().getChildFile ("missing.xml"), message));
    // A file that cannot be read gives row 260, a readable design of the wrong kind row 261.
    EXPECT_EQ (message, "message row 260");
    EXPECT_EQ (fixture.saved(), before);
}

TEST (DravikDSPDevice, ImportingARackDesignReplacesTheSchematicAndTheBuiltInControlDevice)
{
    RackDSPFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    XTemporaryFolder folder;

    auto source = fixture.load (dspElement ({}, controlElement (rackControl, "Imported panel")));
    ASSERT_NE (source, nullptr);
    // Module number 30 does not occur in the device's present schematic, which has 10 and 11, so
    // finding 30 and no longer 10 proves a replacement and not a merge.
    source->XaddChild (XSchematicFixture::loadSchematic (M::rackSchematic (M::moduleElement (mixer, 30, "Imported"))));
    const auto design = folder.getFolder().getChildFile ("rack.xml");
    ASSERT_TRUE (source->XexportSchematic (design));

    juce::String message;
    ASSERT_TRUE (fixture.device->XimportSchematic (design, message)) << message;
    EXPECT_EQ (fixture.device->XgetModuleName (30), "Imported");
    EXPECT_EQ (fixture.device->XgetModuleName (10), juce::String()) << "the old schematic is gone";
    EXPECT_EQ (fixture.device->getSchematics().size(), 1);
    ASSERT_NE (fixture.device->getBuiltInControlDevice(), nullptr);
    EXPECT_EQ (fixture.device->getBuiltInControlDevice()->XgetName(), "Imported panel");
    // The device had no identifiers before. The import adds 0xFFFF along with the new built-in
    // control device.
    EXPECT_EQ (fixture.device->getAttachedControlDeviceIDs(), juce::Array<juce::uint16> ({ 0xFFFF }));
}

namespace
{
    /** A device that runs the schedule itself, as a site manager does. */
    class XTestSiteManager final : public XDravikBaseDevice
    {
    public:
        // The kind is all that the scheduler check needs in order to see that a site manager is in
        // the project.
        DeviceKind getDeviceKind() const override   { return DeviceKind::siteManager; }
    };

    constexpr int schedulerRow = 165;
    // The same two texts serve as the value shown in a role's row and as the value that switches
    // the role.
    const juce::String enableText ("GUI row 721"), disableText ("GUI row 269");

    juce::String rowText (XComponent& device, int row)
    {
        XObjectPropertyTable table;
        EXPECT_TRUE (device.XfillPropertyList (table, true, true));
        const auto* entry = table.XgetEntry (row);
        return entry != nullptr ? entry->XgetValue().toString() : juce::String ("<none>");
    }
}

TEST (DravikDSPDevice, TheSchedulerRowShowsAndSwitchesTheRole)
{
    RackDSPFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    XFakeMessageBoxPresenter boxes;

    EXPECT_EQ (rowText (*fixture.device, schedulerRow), disableText);
    EXPECT_EQ (rowText (*fixture.device, 166), disableText);

    // Clears the mark left by building the device, so the check below can only see the change of
    // role.
    fixture.device->XsetModifiedState (false);
    EXPECT_TRUE (fixture.device->XsetPropertyValue (schedulerRow, enableText));
    EXPECT_TRUE (fixture.device->hasProjectRole (XBaseDevice::schedulerRole));
    EXPECT_TRUE (fixture.device->XisModified());
    EXPECT_EQ (rowText (*fixture.device, schedulerRow), enableText);
    // No other device holds the role, so there is nothing to ask and no box may appear.
    EXPECT_TRUE (boxes.shown.empty());

    EXPECT_TRUE (fixture.device->XsetPropertyValue (schedulerRow, disableText));
    EXPECT_FALSE (fixture.device->hasProjectRole (XBaseDevice::schedulerRole));
}

TEST (DravikDSPDevice, ASiteManagerInTheProjectKeepsTheSchedulerOff)
{
    RackDSPFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    XFakeMessageBoxPresenter boxes;
    fixture.devices.project.XaddChild (std::make_unique<XTestSiteManager>());

    // A site manager leaves no choice: the request is refused with a message, and no answer is
    // prepared because none is needed.
    EXPECT_FALSE (fixture.device->XsetPropertyValue (schedulerRow, enableText));
    EXPECT_FALSE (fixture.device->hasProjectRole (XBaseDevice::schedulerRole));
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "message row 286");

    EXPECT_TRUE (fixture.device->XsetPropertyValue (166, enableText)) << "the controller is not the schedule";
    EXPECT_TRUE (fixture.device->hasProjectRole (XBaseDevice::controllerRole));
}

TEST (DravikDSPDevice, TakingTheSchedulerFromAnotherDeviceIsAskedFirst)
{
    RackDSPFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    auto* other = fixture.devices.add<XDravikDSPDevice> (rackDSP);
    ASSERT_NE (other, nullptr);
    other->setProjectRole (XBaseDevice::schedulerRole, true);
    XFakeMessageBoxPresenter boxes;

    // The answers are used in order, one for each question: first a refusal, which must leave both
    // devices as they were, later a consent, which moves the role.
    boxes.answers.push_back (false);
    EXPECT_FALSE (fixture.device->XsetPropertyValue (schedulerRow, enableText));
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "message row 282");
    EXPECT_FALSE (fixture.device->hasProjectRole (XBaseDevice::schedulerRole));
    EXPECT_TRUE (other->hasProjectRole (XBaseDevice::schedulerRole));

    boxes.answers.push_back (true);
    EXPECT_TRUE (fixture.device->XsetPropertyValue (schedulerRow, enableText));
    EXPECT_TRUE (fixture.device->hasProjectRole (XBaseDevice::schedulerRole));
    EXPECT_FALSE (other->hasProjectRole (XBaseDevice::schedulerRole)) << "one scheduler per project";
}

TEST (DravikDSPDevice, ACopyTakesTheOptionsAndACopyOfTheBuiltInControlDevice)
{
    RackDSPFixture fixture;
    // The source is loaded from text so that it starts with two options and a built-in control
    // device, while the target starts with none of them.
    auto source = fixture.load (dspElement ("WEB_OPTION=\"TRUE\" SCHEDULE_OPTION=\"TRUE\"",
                                            controlElement (rackControl, "Panel")));
    ASSERT_NE (source, nullptr);
    auto* target = fixture.devices.add<XDravikDSPDevice> (rackDSP);
    ASSERT_NE (target, nullptr);

    source->XobjectClone (*target, true);
    EXPECT_TRUE (target->isWebOptionOn());
    EXPECT_TRUE (target->hasProjectRole (XBaseDevice::schedulerRole));
    ASSERT_NE (target->getBuiltInControlDevice(), nullptr);
    // The control device must be a second object. A shared pointer would leave two owners for one
    // device and let a change in the copy reach the source.
    EXPECT_NE (target->getBuiltInControlDevice(), source->getBuiltInControlDevice());
    EXPECT_EQ (target->getBuiltInControlDevice()->XgetName(), "Panel");
    EXPECT_EQ (target->getAttachedControlDeviceIDs(), juce::Array<juce::uint16> ({ 0xFFFF }));
    EXPECT_EQ (target->getAttachedControlDevices(), juce::Array<XBaseDevice*> ({ target->getBuiltInControlDevice() }))
        << "the list follows the identifiers";
}

namespace
{
    /** The mixer refuses to run at the first sampling rate. */
    std::map<juce::String, juce::String> mixerNotAt48k()
    {
        // Adds the excluded rate 0 to definition 21 only, so the rest of the module library
        // behaves as usual.
        return { { "TavrinDSPComponentConf_xml",
                   M::definitions().replace ("<DEFINITION ID=\"21\"", "<DEFINITION ID=\"21\" EXCLUDED_SAMPLING_RATE=\"0\"") } };
    }
}

TEST (DravikDSPDevice, ADesignAtAnotherRateIsImportedAtTheDevicesRate)
{
    // Set up before the fixture, so that the schematics loaded later are checked against the
    // restricted mixer.
    XScopedDefinitionLibraries restricted (mixerNotAt48k());
    RackDSPFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    XTemporaryFolder folder;
    XFakeMessageBoxPresenter boxes;
    // One answer, a Cancel, is prepared. It must not undo the import, because the box only
    // informs.
    boxes.answers.push_back (false);
    ASSERT_EQ (fixture.device->XgetSampleRateClass(), 0);

    // The design is stored at rate 1, where the mixer may run. Import brings it to the device's
    // rate 0, where it may not, so the box names the module "Fast".
    auto design = XSchematicFixture::loadSchematic (M::rackSchematic (M::moduleElement (mixer, 30, "Fast"),
                                                                      "SAMPLING_RATE=\"1\""));
    ASSERT_NE (design, nullptr);
    ASSERT_EQ (design->getSamplingRate(), 1);
    const auto file = folder.getFolder().getChildFile ("fast.xml");
    ASSERT_TRUE (design->XsaveSchematicXML (file.getFullPathName(), false));

    juce::String message;
    ASSERT_TRUE (fixture.device->XimportSchematic (file, message)) << message;
    EXPECT_EQ (fixture.device->XgetModuleName (30), "Fast") << "Cancel in the box keeps the import";
    EXPECT_EQ (fixture.device->XgetSampleRateClass(), 0) << "the device's rate is kept";

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::okCancel);
    EXPECT_TRUE (boxes.shown[0].message.contains ("Fast")) << boxes.shown[0].message;
}

TEST (DravikDSPDevice, ADesignAtTheDevicesRateIsImportedWithoutAWarning)
{
    XScopedDefinitionLibraries restricted (mixerNotAt48k());
    RackDSPFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    XTemporaryFolder folder;
    XFakeMessageBoxPresenter boxes;

    // No rate is given, so the design has the device's rate. The mixer is excluded at that rate
    // here too, but no box appears, because the warning belongs to a change of rate.
    auto design = XSchematicFixture::loadSchematic (M::rackSchematic (M::moduleElement (mixer, 30, "Same rate")));
    ASSERT_NE (design, nullptr);
    const auto file = folder.getFolder().getChildFile ("same.xml");
    ASSERT_TRUE (design->XsaveSchematicXML (file.getFullPathName(), false));

    juce::String message;
    ASSERT_TRUE (fixture.device->XimportSchematic (file, message)) << message;
    EXPECT_EQ (fixture.device->XgetModuleName (30), "Same rate");
    // The text after the check is evaluated only when the check fails, and then there is an entry
    // 0 to read.
    EXPECT_TRUE (boxes.shown.empty()) << boxes.shown[0].message;
}

//==============================================================================
TEST (DravikDSPDeviceControlDevices, AttachingTwiceIsRefusedAndKeepsOneEntryEach)
{
    RackDSPFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    auto* panel = fixture.devices.add<XDravikControlDevice> (rackControl);
    auto* otherDSP = fixture.devices.add<XDravikDSPDevice> (rackDSP);
    ASSERT_NE (panel, nullptr);
    // Adding the devices to the project has nothing to do with attaching them, so the mark is
    // cleared before the first attach is judged.
    fixture.device->XsetModifiedState (false);

    EXPECT_FALSE (fixture.device->XhasControlDevices());
    EXPECT_TRUE (fixture.device->XaddControlDevice (panel));
    EXPECT_TRUE (fixture.device->XisModified());
    // A second attach of the same device is refused and the lists below keep one entry, so a
    // caller can tell a repeat from a real change by the return value.
    EXPECT_FALSE (fixture.device->XaddControlDevice (panel));
    EXPECT_FALSE (fixture.device->XaddControlDevice (otherDSP)) << "no rack control device";
    EXPECT_FALSE (fixture.device->XaddControlDevice (nullptr));

    EXPECT_EQ (fixture.device->XgetControlDevices(), juce::Array<XBaseDevice*> { static_cast<XBaseDevice*> (panel) });
    EXPECT_EQ (fixture.device->XgetControlDeviceIDs(), juce::Array<juce::uint16> (panel->XBaseObject::XgetComponentID()));
    EXPECT_TRUE (fixture.device->XhasControlDevice (panel));
    EXPECT_TRUE (fixture.device->XhasControlDevices());
}

TEST (DravikDSPDeviceControlDevices, DetachingOneWhoseIdentifierAloneWasRemovedChangesNothing)
{
    RackDSPFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    auto* panel = fixture.devices.add<XDravikControlDevice> (rackControl);
    auto* spare = fixture.devices.add<XDravikControlDevice> (rackControl);
    ASSERT_NE (spare, nullptr);
    ASSERT_TRUE (fixture.device->XaddControlDevice (panel));

    // The project knows the spare device, but membership in the project is not enough: only an
    // attached one can be detached.
    EXPECT_FALSE (fixture.device->XremoveControlDevice (spare)) << "not attached";

    // Replaces the identifier list alone. The list of pointers keeps the panel, so the two now
    // disagree.
    fixture.device->setAttachedControlDeviceIDs ({});
    EXPECT_FALSE (fixture.device->XremoveControlDevice (panel));
    EXPECT_EQ (fixture.device->XgetControlDevices(), juce::Array<XBaseDevice*> { static_cast<XBaseDevice*> (panel) });
    // This question is answered from the identifiers, while the list read just above comes from
    // the pointers, so the two can give different pictures until they are brought into line.
    EXPECT_FALSE (fixture.device->XhasControlDevices()) << "the identifier list is empty";

    // With the identifier back, both lists name the panel again. Detaching now succeeds, empties
    // both and marks the device as modified.
    fixture.device->setAttachedControlDeviceIDs ({ panel->XBaseObject::XgetComponentID() });
    fixture.device->XsetModifiedState (false);
    EXPECT_TRUE (fixture.device->XremoveControlDevice (panel));
    EXPECT_TRUE (fixture.device->XgetControlDevices().isEmpty());
    EXPECT_TRUE (fixture.device->XgetControlDeviceIDs().isEmpty());
    EXPECT_TRUE (fixture.device->XisModified());
}

//==============================================================================
namespace
{
    /** A rack DSP device whose master board has 4 inputs and 16 outputs of
        the analog point kind, holding a rack schematic with analog output
        cards of 8 points in slots 1 and 3 (type orders 0 and 1). */
    struct LabelFixture : XSchematicFixture
    {
        LabelFixture()
        {
            device = devices.add<XDravikDSPDevice> (rackDSP);

            // Each early return leaves slot1 and slot3 null, which the tests check before they use
            // the fixture.
            if (device == nullptr)
                return;

            auto loaded = loadSchematic (M::rackSchematic());

            if (loaded == nullptr)
                return;

            loaded->XsetParentObject (device);
            device->XaddChild (std::move (loaded));
            // The owning pointer was moved away, so the schematic is fetched again from the
            // device.
            auto* schematic = device->getFirstSchematic();

            if (schematic == nullptr || ! schematic->XreplaceCardModuleToSchematic (M::analogOutCard, 1, 8)
                || ! schematic->XreplaceCardModuleToSchematic (M::analogOutCard, 3, 8))
                return;

            int index = 0;

            // XgetNextChild moves index on by itself. The conditional below chooses the member to
            // fill: the card of slot 1 goes to slot1, any other physical card to slot3.
            while (auto* child = schematic->XgetNextChild (index))
                if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child))
                    (card->getSlot() == 1 ? slot1 : slot3) = card;
        }

        /** The device's output point of the analog kind with that ordinal. */
        XIO* deviceOutput (int ordinal) const
        {
            // The second condition runs only for points of the right kind, so other kinds do not
            // use up the ordinal. For ordinal 10 ten matching points are passed over and the
            // eleventh is returned. slot3 gives the kind and must not be null.
            for (auto* point : device->getOutputPoints())
                if (point->getPointType() == slot3->getCardPointType() && ordinal-- == 0)
                    return point;

            return nullptr;
        }

        // Members are built in the order of their declaration, so these definitions are in place
        // before the device fixture below is made and are removed after it is gone.
        XScopedDefinitionLibraries first { std::map<juce::String, juce::String> {
            { "TavrinIOBoardConf_xml", juce::String (DeviceTestDefinitions::boards)
                                           + "<DEFINITION ID=\"600020\" NAME=\"MASTER_L\" DESC=\"Label Master\" MASTER=\"TRUE\""
                                             " IOFIX=\"TRUE\"><IO G_3_T_4_IN=\"4\" G_3_T_4_OUT=\"16\"/></DEFINITION>" },
            { "TavrinDravikDeviceComponentConf_xml",
              "<DEFINITION ID=\"701001\" NAME=\"Rack DSP\" DESC=\"Rack DSP\" DSP_D_TYPE=\"1\" MASTER_IO_CARD=\"MASTER_L\"/>" },
            { "TavrinDSPComponentConf_xml", M::definitions() } } };
        DeviceFixture devices;
        XDravikDSPDevice* device = nullptr;
        XDSPPhysicalIOCardComponent* slot1 = nullptr;
        XDSPPhysicalIOCardComponent* slot3 = nullptr;
    };
}

TEST (DravikDSPDevice, ADevicePointsLabelGoesToTheCardModuleThatStandsForIt)
{
    LabelFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    ASSERT_TRUE (fixture.slot1 != nullptr && fixture.slot3 != nullptr);
    // Each card has 8 points, so the card in slot 1 covers ordinals 0 to 7 and the one in slot 3
    // covers 8 to 15. The empty slot between them takes no ordinals, and 10 - 8 = 2 is the point
    // on the second card.
    auto* point = fixture.deviceOutput (10);
    ASSERT_NE (point, nullptr);

    point->xsetLabel ("Zone B");
    EXPECT_TRUE (point->XsyncIOPointLabel (false, point, point, "Zone B"));
    // An output card receives its signals from the schematic, so the device's output is an input
    // point on the card module.
    EXPECT_EQ (fixture.slot3->XgetInputPoint (2)->getLabel(), "Zone B") << "output 10: the second card's point 2";
    EXPECT_NE (fixture.slot1->XgetInputPoint (2)->getLabel(), "Zone B");
}

TEST (DravikDSPDevice, ACardModulesLabelLandsOnTheDevicePointItStandsFor)
{
    LabelFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    ASSERT_TRUE (fixture.slot1 != nullptr && fixture.slot3 != nullptr);
    // Delivers the change messages left from building the fixture before the counter listens, so
    // that they are not counted.
    dispatchPendingMessages();
    XChangeCounter changes;
    fixture.device->addChangeListener (&changes);

    // The way back: point 5 on the second card is 8 + 5 = 13 on the device. Ordinal 5 is checked
    // as well, because mistaking the card's point for the device's would land there.
    auto* cardPoint = fixture.slot3->XgetInputPoint (5);
    ASSERT_NE (cardPoint, nullptr);
    EXPECT_TRUE (fixture.slot3->XsyncIOPointLabel (false, cardPoint, cardPoint, "Lobby"));
    // Change messages are delivered later through the message loop, so without this call the
    // counter would still be 0.
    dispatchPendingMessages();

    ASSERT_NE (fixture.deviceOutput (13), nullptr);
    EXPECT_EQ (fixture.deviceOutput (13)->getLabel(), "Lobby") << "point 5 of the second card is output 13";
    EXPECT_NE (fixture.deviceOutput (5)->getLabel(), "Lobby");
    EXPECT_EQ (changes.count, 1);
    // The counter is destroyed before the fixture, so the device must let go of it first.
    fixture.device->removeChangeListener (&changes);
}

//==============================================================================
namespace
{
    /** The shipped definition libraries, with the rack device library replaced. */
    std::map<juce::String, juce::String> shippedLibrariesWithRackDevices (const juce::String& rackDevices)
    {
        std::map<juce::String, juce::String> contents;

        for (const auto& document : XDefinitionLibraryManager::XgetLibraryDocuments())
        {
            juce::String text;
            XDefinitionDocumentSource::XgetEmbeddedDocuments().XgetDocumentText (document.resourceName, text);
            // Keeps just what lies inside the outer LIBRARY element, since the replacement
            // libraries in these tests are given as bare definitions.
            contents[document.resourceName] = text.fromFirstOccurrenceOf ("<LIBRARY>", false, false)
                                                  .upToLastOccurrenceOf ("</LIBRARY>", false, false);
        }

        // Comes after the loop so that it overwrites the shipped rack device library.
        contents["TavrinDravikDeviceComponentConf_xml"] = rackDevices;
        return contents;
    }

    /** The Dante points per card of the schematic's Dante modules (slot 31), in child order. */
    juce::Array<int> danteModulePoints (const XSchematicContainer& schematic)
    {
        // The array stays empty when the schematic has no Dante module, which is how the test sees
        // that nothing was placed.
        juce::Array<int> points;
        int index = 0;

        while (auto* child = schematic.XgetNextChild (index))
            if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child); card != nullptr && card->getSlot() == 31)
                points.add (card->getPointsPerCard());

        return points;
    }
}

TEST (DravikDSPDevice, TheDefaultDesignsDanteBlockUsesACountTheDefaultCardOffers)
{
    // The default card at the first rate offers 1 to 64 points.
    const juce::String common = " DSP_D_TYPE=\"1\" PROCESSOR=\"DRAVIK_DSP_1C\" MASTER_IO_CARD=\"DRAVIK_MASTER\""
                                " CHILD=\"Dravik_1U_Schematic_xml\" DANTE_DEFAULT_TYPE=\"DANTE_64 DANTE_32 DANTE_16\"";
    // Two types from the same attributes, differing in the fixed architecture, so a different
    // result between them can come only from that attribute.
    XScopedDefinitionLibraries libraries (shippedLibrariesWithRackDevices (
        "<DEFINITION ID=\"701001\" NAME=\"Open\" DESC=\"Open\"" + common + "/>"
        "<DEFINITION ID=\"701008\" NAME=\"Fixed\" DESC=\"Fixed\" FIXED_ARCHI=\"TRUE\"" + common + "/>"));

    struct Case
    {
        const char* name;
        // The device's Dante point count before the default schematic is made, and the count
        // expected afterwards.
        int typeID, pointsBefore, pointsAfter;
        bool placed;
    };

    // The count is brought into the card's range of 1 to 64: 0 rises to 1, 100 drops to 64 and 20
    // stays. The last case is limited in the same way although no module is placed.
    const Case cases[] = {
        { "none in use yet: the card's least", 701001, 0, 1, true },
        { "more than the card has: its most", 701001, 100, 64, true },
        { "a count the card offers stays", 701001, 20, 20, true },
        { "fixed architecture: counted but not placed", 701008, 100, 64, false },
    };

    for (const auto& c : cases)
    {
        auto created = XBaseObject::XcreateObject (c.typeID, nullptr);
        auto* device = dynamic_cast<XDravikDSPDevice*> (created.get());
        ASSERT_NE (device, nullptr) << c.name;
        // Has to come before the default schematic is made, because that step reads the count and
        // corrects it.
        device->setDantePoints (c.pointsBefore);

        auto* schematic = dynamic_cast<XSchematicContainer*> (device->XcreateDefaultChild());
        ASSERT_NE (schematic, nullptr) << c.name;
        EXPECT_EQ (device->getDantePoints(), c.pointsAfter) << c.name;

        const auto placed = danteModulePoints (*schematic);
        // Checked apart from the loop below, which would pass without a word on an empty list.
        EXPECT_EQ (placed.isEmpty(), ! c.placed) << c.name;

        for (auto points : placed)
            EXPECT_EQ (points, c.pointsAfter) << c.name;

        if (! c.placed)
            continue;

        // An imported design gets the default card with all its points.
        XTemporaryFolder folder;
        const auto file = folder.getFolder().getChildFile ("design.xml");
        ASSERT_TRUE (device->XexportSchematic (file)) << c.name;
        juce::String message;
        ASSERT_TRUE (device->XimportSchematic (file, message)) << c.name << ": " << message;
        ASSERT_NE (device->getFirstSchematic(), nullptr);
        const auto imported = danteModulePoints (*device->getFirstSchematic());
        EXPECT_FALSE (imported.isEmpty()) << c.name;

        // The count from before does not matter here: the cases that started with 1 and 20 points
        // also get 64 after the import.
        for (auto points : imported)
            EXPECT_EQ (points, 64) << c.name;
    }
}

TEST (DravikDSPDevice, ACANControllerIsKeptOnlyWhenTheDefinitionOffersOne)
{
    XScopedDefinitionLibraries libraries (std::map<juce::String, juce::String> {
        { "TavrinDravikDeviceComponentConf_xml",
          "<DEFINITION ID=\"701001\" NAME=\"With CAN\" DESC=\"With CAN\" DSP_D_TYPE=\"1\" CAN=\"TRUE\"/>"
          "<DEFINITION ID=\"701008\" NAME=\"Without CAN\" DESC=\"Without CAN\" DSP_D_TYPE=\"1\"/>" } });

    // Returns the object through its owning base pointer, and each caller casts it again. The
    // check inside is not a fatal one, since those need a function without a return value; its
    // order keeps a null pointer from being used.
    auto load = [] (int typeID, const juce::String& text)
    {
        auto created = XBaseObject::XcreateObject (typeID, nullptr);
        auto element = juce::parseXML (text);
        auto* device = dynamic_cast<XDravikDSPDevice*> (created.get());
        EXPECT_TRUE (device != nullptr && element != nullptr && device->XloadXML (*element)) << typeID;
        return created;
    };

    auto created = XBaseObject::XcreateObject (701001, nullptr);
    auto* withCAN = dynamic_cast<XDravikDSPDevice*> (created.get());
    ASSERT_NE (withCAN, nullptr);
    // The controller exists without any element being loaded, so the definition alone decides that
    // it is made.
    ASSERT_NE (withCAN->getCANController(), nullptr) << "made with the device";
    const auto saved = savedDevice (*withCAN);
    EXPECT_TRUE (saved.contains ("<CAN_CONTROLLER")) << saved;

    auto reloaded = load (701001, saved);
    auto* reloadedDevice = dynamic_cast<XDravikDSPDevice*> (reloaded.get());
    ASSERT_NE (reloadedDevice, nullptr);
    EXPECT_NE (reloadedDevice->getCANController(), nullptr);

    // Only the type number is exchanged, so the text still has the controller element while its
    // new type offers no CAN. The load must succeed and ignore the element.
    auto without = load (701008, saved.replace ("701001", "701008"));
    auto* withoutDevice = dynamic_cast<XDravikDSPDevice*> (without.get());
    ASSERT_NE (withoutDevice, nullptr);
    EXPECT_EQ (withoutDevice->getCANController(), nullptr) << "the element is passed over";
    // Saving again drops the element for good, so it does not travel on in the project file.
    EXPECT_FALSE (savedDevice (*withoutDevice).contains ("<CAN_CONTROLLER"));
}

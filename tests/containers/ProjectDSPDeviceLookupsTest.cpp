/*
 * Checks how a project finds the DSP devices among its children and hands requests on to them:
 * applying a preset, listing the rack DSP devices, reading a parameter range and naming a module.
 * The tests fill a fresh project with device doubles through add, call the project and then
 * compare the journal or the output arguments. Since the doubles share one journal, its order
 * shows who was asked and in which sequence.
 */
#include "containers/XProjectContainer.h"

#include "XProjectTestObjects.h"

namespace
{
    constexpr int compactDSPType = 700000;     // XHalvoranDSPDevice

    /** A project with rack DSP, compact DSP and console doubles that note
        what they are asked in one journal. */
    struct LookupFixture : ProjectFixture
    {
        // As a member, this registration is complete before a test body can call add, so the
        // creator is in place when a compact device is wanted.
        XScopedClassRegistration compactDSP { "XHalvoranDSPDevice",
                                              makeDeviceCreator (XBaseDevice::DeviceKind::other, true, false) };

        XProjectDeviceDouble* add (int typeID, const juce::String& name)
        {
            auto* device = addDevice (typeID, name);

            // A null device is handed back unchanged, without a journal.
            if (device != nullptr)
                device->journal = &journal;

            return device;
        }

        static juce::uint16 idOf (const XProjectDeviceDouble* device)
        {
            // The qualified call runs the XBaseObject version even if the double overrides it.
            return device->XBaseObject::XgetComponentID();
        }

        // The doubles keep this object's address, so it must not move while they can still write
        // to it.
        juce::StringArray journal;
    };

    struct Range
    {
        // These start values differ from what an answering double writes (12.5, -5.0, 1000, -1000,
        // "dB"), so an untouched argument can be told from a filled one.
        double maximum = 7.0, minimum = 3.0;
        int rawMaximum = 70, rawMinimum = 30;
        juce::String unit = "as given";
    };
}

TEST (ProjectDSPDeviceLookups, ApplyingAPresetAsksEveryDSPDeviceEvenAfterARefusal)
{
    LookupFixture fixture;
    fixture.add (DeviceTypes::rackDSP, "Rack");
    // The refusal sits between two willing devices: the Desk entry after it proves that the walk
    // goes on, while the result still turns false.
    fixture.add (compactDSPType, "Compact")->appliesPresets = false;
    fixture.add (DeviceTypes::rackControl, "Wall");
    fixture.add (DeviceTypes::console, "Desk");

    EXPECT_FALSE (fixture.project->XapplyPresetToDSPDevices (4));
    EXPECT_EQ (fixture.journal, juce::StringArray ("Rack: apply preset 4", "Compact: apply preset 4", "Desk: apply preset 4"));
}

TEST (ProjectDSPDeviceLookups, ApplyingAPresetIsTrueWhenAllAcceptOrThereIsNone)
{
    LookupFixture empty;
    // With no device to refuse, the result stays true.
    EXPECT_TRUE (empty.project->XapplyPresetToDSPDevices (1));

    LookupFixture fixture;
    fixture.add (DeviceTypes::console, "Desk");
    fixture.add (DeviceTypes::rackDSP, "Rack");
    EXPECT_TRUE (fixture.project->XapplyPresetToDSPDevices (2));
    EXPECT_EQ (fixture.journal, juce::StringArray ("Desk: apply preset 2", "Rack: apply preset 2"));
}

TEST (ProjectDSPDeviceLookups, CollectsTheRackDSPDevicesInChildOrder)
{
    LookupFixture fixture;
    juce::Array<XBaseDevice*> list;
    EXPECT_FALSE (fixture.project->XcollectDravikDSPDevices (list));
    EXPECT_TRUE (list.isEmpty());

    auto* first = fixture.add (DeviceTypes::rackDSP, "First");
    fixture.add (compactDSPType, "Compact");
    fixture.add (DeviceTypes::console, "Desk");
    auto* second = fixture.add (DeviceTypes::rackDSP, "Second");

    ASSERT_TRUE (fixture.project->XcollectDravikDSPDevices (list));
    // Comparing pointers shows that the devices themselves are listed, without the compact and
    // console ones between them.
    EXPECT_EQ (list, juce::Array<XBaseDevice*> (first, second));
}

TEST (ProjectDSPDeviceLookups, OnlyCompactDSPAndConsoleDevicesAnswerTheParameterRange)
{
    LookupFixture fixture;
    auto* rack = fixture.add (DeviceTypes::rackDSP, "Rack");
    auto* compact = fixture.add (compactDSPType, "Compact");
    auto* desk = fixture.add (DeviceTypes::console, "Desk");
    auto* wall = fixture.add (DeviceTypes::rackControl, "Wall");

    struct Case { const char* name; juce::uint16 deviceID; bool answered; };
    const Case cases[] = {
        { "compact DSP", LookupFixture::idOf (compact), true },
        { "console", LookupFixture::idOf (desk), true },
        { "rack DSP", LookupFixture::idOf (rack), false },
        { "rack control", LookupFixture::idOf (wall), false },
        { "unknown identifier", 999, false },
    };

    for (const auto& c : cases)
    {
        Range range;
        fixture.project->XgetDSPDeviceParameterRange (c.deviceID, 12, 5, range.maximum, range.minimum,
                                                      range.rawMaximum, range.rawMinimum, range.unit);
        // A fresh Range supplies the values that an unanswered request must leave alone.
        const Range given;

        if (c.answered)
        {
            EXPECT_EQ (range.maximum, 12.5) << c.name;
            EXPECT_EQ (range.minimum, -5.0) << c.name;
            EXPECT_EQ (range.rawMaximum, 1000) << c.name;
            EXPECT_EQ (range.rawMinimum, -1000) << c.name;
            EXPECT_EQ (range.unit, "dB") << c.name;
        }
        else
        {
            EXPECT_EQ (range.maximum, given.maximum) << c.name;
            EXPECT_EQ (range.minimum, given.minimum) << c.name;
            EXPECT_EQ (range.rawMaximum, given.rawMaximum) << c.name;
            EXPECT_EQ (range.rawMinimum, given.rawMinimum) << c.name;
            EXPECT_EQ (range.unit, given.unit) << c.name;
        }
    }

    EXPECT_EQ (fixture.project->XgetDSPDeviceModuleName (LookupFixture::idOf (rack), 3), "module 3")
        << "the rack DSP device still names its modules";
}

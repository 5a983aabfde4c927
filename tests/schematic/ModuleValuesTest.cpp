/*
 * Tests the values a compilable module holds for its parameters: the current values, the presets
 * stored from them and the buffer that carries them to another module. The current list is built
 * from the parameter definition, where a duplicate policy decides which channel and aux addresses
 * a parameter gets, and xreGenerateCurrentValueList rebuilds it when those counts change. Values
 * then move between that list and numbered preset slots, or come in from a device through proxies.
 * The tests also follow the modified flag and the listener calls that go with a change.
 */
#include "model/XDSPTavrinParameterID.h"
#include "schematic/XModuleParamCopyBuffer.h"

#include "XFakeDSPParameterValueSource.h"
#include "XSchematicTestObjects.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <set>

using namespace TestDSPModules;

namespace
{
    // A null preset gives an empty set. Sets compare by content, so a missing key and a surplus
    // key both make a test fail.
    std::set<juce::uint32> keysOf (const XModulePreset* preset)
    {
        std::set<juce::uint32> keys;

        if (preset != nullptr)
            for (const auto& entry : preset->getValues())
                keys.insert (entry.first);

        return keys;
    }

    // Gives -1 for a key the module does not hold. The defaults and the values set in these tests
    // are positive, so the two cannot be mixed up.
    int currentValue (const XCompilableComponent& module, juce::uint32 valueKey)
    {
        juce::var value;
        return module.XgetCurrentValue (valueKey, value) ? (int) value : -1;
    }

    /** The keys a module of the fixture's parameter definition holds for the
        channel and aux counts: one per policy as the policies emit them. */
    std::set<juce::uint32> expectedKeys (int channels, int auxes)
    {
        // Channel 255 addresses the module as a whole. The total is 1 + 2 * channels + channels *
        // auxes + 2 * auxes: 17 keys for two channels and three auxes, 6 for one of each.
        std::set<juce::uint32> keys { key (255, 0, perModule) };

        for (int c = 0; c < channels; ++c)
        {
            keys.insert (key ((juce::uint8) c, 0, perChannel));
            keys.insert (key ((juce::uint8) c, 0, trim));

            for (int a = 0; a < auxes; ++a)
                keys.insert (key ((juce::uint8) c, (juce::uint8) a, perChannelAndAux));
        }

        // These two depend on the aux count alone. One is filed under channel 255 and the other
        // under channel 0, so neither multiplies with the channels.
        for (int a = 0; a < auxes; ++a)
        {
            keys.insert (key (255, (juce::uint8) a, perAux));
            keys.insert (key (0, (juce::uint8) a, perAuxOfChannel0));
        }

        return keys;
    }

    /** Records what a module tells its listeners, and in which order they were told. */
    struct RecordingListener : public XModuleComponentListener
    {
        // The order log is held by reference, so that several listeners can share it, and it has
        // to outlive them. The calls list belongs to one listener.
        RecordingListener (juce::StringArray& orderLog, juce::String listenerName)
            : order (orderLog), name (std::move (listenerName)) {}

        void currentValueChanged (juce::uint32 changedKey, bool allValues) override
        {
            // The hex text has no leading zeros, so key 0x02010001 reads "2010001 one". A change
            // of the whole list arrives as key 0 and reads "0 all".
            calls.add (juce::String::toHexString ((juce::int64) changedKey) + (allValues ? " all" : " one"));
            order.add (name);
        }

        juce::StringArray& order;
        juce::String name;
        juce::StringArray calls;
    };

    /** A parameter module with two channels and three frequencies. */
}

//==============================================================================
TEST (ModuleValues, EachDuplicatePolicyEmitsItsKeysAtTheParameterDefaults)
{
    XCompileFixture fixture;
    auto* module = fixture.addParameterModule();

    // The shape starts with the channel count and the aux count; the three auxes come from the
    // module's three frequencies.
    EXPECT_EQ (module->getCurrentValueShape(), (std::array<int, 3> { 2, 3, 8 }));
    EXPECT_EQ (keysOf (module->getCurrentValues()), expectedKeys (2, 3));

    struct Case
    {
        const char* name;
        juce::uint32 valueKey;
        int expected;
    };

    // The names give the address as module type, channel, aux and parameter. The positive rows
    // pick the highest channel and aux their policy reaches, and the distinct defaults tell which
    // parameter answered. The -1 rows ask for addresses that must not exist, such as channel 0 for
    // a parameter filed only under channel 255.
    const Case cases[] =
    {
        { "MODULE (MT,255,0,P)", key (255, 0, perModule), 5 },
        { "CHANNEL (MT,1,0,P)", key (1, 0, perChannel), 10 },
        { "AUX (MT,255,2,P)", key (255, 2, perAux), 20 },
        { "AUX_CHNL0 (MT,0,2,P)", key (0, 2, perAuxOfChannel0), 30 },
        { "CHANNEL_AUX (MT,1,2,P)", key (1, 2, perChannelAndAux), 40 },
        { "NONE: nothing", key (0, 0, none), -1 },
        { "not a current value", key (0, 0, notCurrent), -1 },
        { "AUX has no channel 0", key (0, 0, perAux), -1 },
        { "CHANNEL has no aux 1", key (0, 1, perChannel), -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (currentValue (*module, c.valueKey), c.expected) << c.name;
}

TEST (ModuleValues, TheAuxCountIsNumOutWhenSetElseTheFrequencyCount)
{
    struct Case
    {
        const char* name;
        int numOut;
        int frequencies;
        int auxes;
    };

    // A module with neither outputs nor frequencies still gets one aux, so its per-aux parameters
    // keep an address. In the last row 2 outputs win over 5 frequencies.
    const Case cases[] =
    {
        { "frequencies", 0, 3, 3 },
        { "no frequency: one aux", 0, 0, 1 },
        { "outputs win", 2, 5, 2 },
    };

    for (const auto& c : cases)
    {
        XCompileFixture fixture;
        auto* module = fixture.add (parameters, 1, c.numOut);
        module->setFrequencyCount (c.frequencies);
        // Rebuilds the list for the frequency count just set, before shape and keys are read.
        module->xreGenerateCurrentValueList (false, false, 0);
        EXPECT_EQ (module->getCurrentValueShape()[1], c.auxes) << c.name;
        EXPECT_EQ (keysOf (module->getCurrentValues()), expectedKeys (1, c.auxes)) << c.name;
    }
}

TEST (ModuleValues, MoreChannelsKeepTheValuesAndFewerRemoveKeysFromEveryPreset)
{
    XCompileFixture fixture;
    auto* module = fixture.addParameterModule();
    // None of the three equals its default of 10, 40 or 5, so a rebuild that fell back to the
    // defaults would show.
    module->XsetCurrentValue (key (0, 0, perChannel), 100);
    module->XsetCurrentValue (key (1, 2, perChannelAndAux), 101);
    module->XsetCurrentValue (key (255, 0, perModule), 102);
    // Two slots are filled, so the removal further down can be seen to reach more than one preset.
    // Each stores all 17 current values.
    ASSERT_TRUE (module->XsetCurrentValueToPreset (4));
    ASSERT_TRUE (module->XsetCurrentValueToPreset (9));

    // Setting the channel count rebuilds the list without a further call. The third channel adds
    // its gain, its trim and three channel-and-aux keys, which makes 17 + 5 = 22.
    ASSERT_TRUE (module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 3));
    EXPECT_EQ (keysOf (module->getCurrentValues()), expectedKeys (3, 3));
    EXPECT_EQ (currentValue (*module, key (0, 0, perChannel)), 100);
    EXPECT_EQ (currentValue (*module, key (1, 2, perChannelAndAux)), 101);
    EXPECT_EQ (currentValue (*module, key (255, 0, perModule)), 102);
    EXPECT_EQ (currentValue (*module, key (2, 0, perChannel)), 10) << "the new channel at its default";
    EXPECT_EQ (currentValue (*module, key (2, 1, perChannelAndAux)), 40);

    ASSERT_TRUE (module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1));
    EXPECT_EQ (keysOf (module->getCurrentValues()), expectedKeys (1, 3));
    EXPECT_EQ (currentValue (*module, key (0, 0, perChannel)), 100);

    for (int presetID : { 4, 9 })
    {
        auto presetKeys = keysOf (module->getPreset (presetID));
        EXPECT_EQ (presetKeys.count (key (1, 0, perChannel)), 0u) << presetID;
        EXPECT_EQ (presetKeys.count (key (1, 2, perChannelAndAux)), 0u) << presetID;
        EXPECT_EQ (presetKeys.count (key (0, 0, perChannel)), 1u) << presetID;
        // Catches what the single keys above miss: of the 17 stored keys, the five of channel 1
        // must go and the other 12 must stay.
        EXPECT_EQ (presetKeys.size(), expectedKeys (1, 3).size()) << presetID;
    }
}

TEST (ModuleValues, ChannelAndAuxCountsStopAtTheWidthOfTheAddressBytes)
{
    XCompileFixture fixture;
    // Channel and aux take one byte each in the key. Channels stop at 255, numbered 0 to 254,
    // because 255 stands for the module; auxes can use the whole byte, 0 to 255, which makes 256.
    // Higher counts would wrap round to addresses already taken.
    auto* module = fixture.load (parameters, "<COMPONENT NUM_IN=\"2147483647\" NUM_OUT=\"100000\"/>");
    ASSERT_NE (module, nullptr);

    EXPECT_EQ (module->getCurrentValueShape(), (std::array<int, 3> { 255, 256, 8 }));
    // The last address within the limits, with the highest channel and the highest aux.
    EXPECT_EQ (currentValue (*module, key (254, 255, perChannelAndAux)), 40);
    EXPECT_EQ (currentValue (*module, key (255, 0, perChannel)), -1) << "channel 255 is the module's";
    EXPECT_EQ (currentValue (*module, key (255, 0, perModule)), 5);
    // 1 + 2 * 255 + 255 * 256 + 2 * 256 = 66303 keys, so no two addresses fall together.
    EXPECT_EQ (module->getCurrentValues()->getNumValues(), (int) expectedKeys (255, 256).size());
}

TEST (ModuleValues, ResettingPutsEveryValueBackAndTellsTheListeners)
{
    XCompileFixture fixture;
    auto* module = fixture.addParameterModule();
    // Kept to compare the pointer later: with an unchanged shape the reset has to write into the
    // existing list and not replace it.
    const auto* list = module->getCurrentValues();
    module->XsetCurrentValue (key (0, 0, perChannel), 1);
    module->XsetCurrentValue (key (255, 1, perAux), 2);

    juce::StringArray order;
    RecordingListener listener (order, "one");
    // Added after the two changes above, and the flag is cleared next, so what is recorded below
    // comes from the reset alone.
    module->XaddCurrentValueListener (&listener);
    module->xsetModifiedFlag (false);

    module->XresetCurrentValues();

    EXPECT_EQ (module->getCurrentValues(), list) << "the same shape: updated in place";
    EXPECT_EQ (currentValue (*module, key (0, 0, perChannel)), 10);
    EXPECT_EQ (currentValue (*module, key (255, 1, perAux)), 20);
    // One call for the whole reset, not one for each value.
    EXPECT_EQ (listener.calls, juce::StringArray ({ "0 all" }));
    EXPECT_TRUE (module->XisModified());
    // The listener is a local that is destroyed before the module, so it has to leave the module's
    // list first.
    module->XremoveCurrentValueListener (&listener);
}

TEST (ModuleValues, ReadingFromTheDeviceTakesTheProxyValueOrTheDefault)
{
    XCompileFixture fixture;
    auto* module = fixture.addParameterModule (1, 1);
    // Neither 1 nor 2 is a default or a proxy value, so a value the read passes over would show.
    module->XsetCurrentValue (key (0, 0, perChannel), 1);
    module->XsetCurrentValue (key (0, 0, trim), 2);

    constexpr juce::uint64 device = 0x1122334455ull;

    // The key the proxies file the channel gain under: the module is named by its definition's name.
    XDSPTavrinParameterID address;
    address.XsetDeviceID (device);
    address.XsetComponentID (module->XgetComponentID());
    address.XsetModuleName (module->getDSPModuleDefinition()->XgetName());
    address.XsetModType (mt);
    address.XsetChannelID (0);
    address.XsetAuxID (0);
    address.XsetParamID (perChannel);
    // The key is what this last setter returns, so the device, component, module name and address
    // have to be set before it.
    const auto gainKey = address.XsetDSPType (0);
    ASSERT_TRUE (module->getDSPModuleDefinition()->XgetName().isNotEmpty());

    XFakeDSPParameterValueSource proxies;
    proxies.setValue (device, gainKey, 63);
    // A second value under the next device ID: 64 would turn up if the read asked for the wrong
    // device.
    proxies.setValue (device + 1, gainKey, 64);

    EXPECT_TRUE (module->XreadCurrentValuesFromDevice (device));
    EXPECT_EQ (currentValue (*module, key (0, 0, perChannel)), 63) << "the proxy's value";
    EXPECT_EQ (currentValue (*module, key (0, 0, trim)), 70) << "no proxy: the default";
    EXPECT_EQ (currentValue (*module, key (255, 0, perModule)), 5);

    for (const auto& request : proxies.requests)
        EXPECT_EQ (request.first, device);

    // One channel and one aux make 6 values. Those without a proxy are asked for as well.
    EXPECT_EQ (proxies.requests.size(), expectedKeys (1, 1).size()) << "one request per value";

    // Device 0 asks nobody and changes nothing.
    module->XsetCurrentValue (key (0, 0, perChannel), 1);
    // Drops the requests of the first read, so an empty list shows that the second one made none.
    proxies.requests.clear();
    module->XreadCurrentValuesFromDevice (0);
    EXPECT_TRUE (proxies.requests.empty());
    EXPECT_EQ (currentValue (*module, key (0, 0, perChannel)), 1);
}

TEST (ModuleValues, ARackModuleReadsTheValueFiledUnderItsTargetPath)
{
    XCompileFixture fixture;
    auto* module = fixture.addParameterModule (1, 1);
    // The module's family has to match the type passed for the key below, or the two would look
    // under different keys.
    module->XsetDSPType (1);
    module->XsetCurrentValue (key (0, 0, perChannel), 1);

    constexpr juce::uint64 device = 0x1122334455ull;

    // A rack key is the hash of the target path, which names the module.
    XDSPTavrinParameterID address;
    address.XsetDeviceID (device);
    address.XsetComponentID (module->XgetComponentID());
    address.XsetModuleName (module->getDSPModuleDefinition()->XgetName());
    address.XsetModType (mt);
    address.XsetParamID (perChannel);
    const auto gainKey = address.XsetDSPType (1);
    ASSERT_TRUE (address.getTargetPath().contains ("/" + module->getDSPModuleDefinition()->XgetName() + "/"));

    XFakeDSPParameterValueSource proxies;
    // 42 is neither the current value of 1 nor the default of 10, so it can only have come from
    // the proxies.
    proxies.setValue (device, gainKey, 42);

    EXPECT_TRUE (module->XreadCurrentValuesFromDevice (device));
    EXPECT_EQ (currentValue (*module, key (0, 0, perChannel)), 42);
}

TEST (ModuleValues, ReadingFromTheDeviceWithoutProxiesGivesTheDefaults)
{
    XCompileFixture fixture;
    auto* module = fixture.addParameterModule (1, 1);
    module->XsetCurrentValue (key (0, 0, perChannel), 1);

    // A source left over from another test could answer with its own values, so the test stops
    // here unless there is none.
    ASSERT_EQ (DSPParameterValueSource::getInstance(), nullptr);
    // A device ID other than 0 with no source to ask brings the defaults back, whereas device 0
    // leaves the values as they are.
    module->XreadCurrentValuesFromDevice (7);
    EXPECT_EQ (currentValue (*module, key (0, 0, perChannel)), 10);
}

TEST (ModuleValues, AModuleWithoutADefinitionHasNoValues)
{
    XCompileFixture fixture;
    auto* plain = fixture.container.add (createObjectAs<XTestCompilableModule> (35, &fixture.container));
    ASSERT_NE (plain, nullptr);

    XLogCapture log;
    // The rebuild logs an error and leaves the list null, and the calls below have to cope with
    // that. Setting a value and filling the copy buffer return false, while storing to a preset
    // returns true and creates none.
    plain->xreGenerateCurrentValueList (true, false, 0);
    EXPECT_TRUE (loggedAt (log, 1, "XCompilableComponent::xreGenerateCurrentValueList: Module definition not found"));
    EXPECT_EQ (plain->getCurrentValues(), nullptr);
    EXPECT_FALSE (plain->XsetCurrentValue (key (0, 0, 0), 1));
    EXPECT_FALSE (plain->XcopyToParamCopyBuffer());
    EXPECT_TRUE (plain->XsetCurrentValueToPreset (3)) << "nothing to store";
    EXPECT_FALSE (plain->XhasPreset (3));
}

//==============================================================================
TEST (ModuleValues, CopyingFromAnEmptySlotDeletesTheTargetPreset)
{
    XCompileFixture fixture;
    auto* module = fixture.addParameterModule();
    ASSERT_TRUE (module->XsetCurrentValueToPreset (5));
    ASSERT_TRUE (module->XsetCurrentValueToPreset (6));

    struct Case
    {
        const char* name;
        int from;
        int to;
        bool result;
        bool fiveAfter;
    };

    // The rows run in order on one module and build on each other. A target outside the slots is
    // refused and changes nothing. An empty or out-of-range source counts as copying nothing, so
    // the call succeeds and preset 5 is gone. The last row brings 5 back from 6.
    const Case cases[] =
    {
        { "to outside the slots", 6, 200, false, true },
        { "from an empty slot", 11, 5, true, false },
        { "from a slot outside", 300, 5, true, false },
        { "from a preset", 6, 5, true, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (module->XcopyPreset (c.from, c.to), c.result) << c.name;
        EXPECT_EQ (module->XhasPreset (5), c.fiveAfter) << c.name;
    }

    EXPECT_EQ (keysOf (module->getPreset (5)), keysOf (module->getPreset (6)));
    // The copy takes over the values but not the ID; otherwise slot 5 would hold a preset that
    // calls itself 6.
    EXPECT_EQ (module->getPreset (5)->XgetPresetID(), 5);
}

TEST (ModuleValues, ApplyingAPresetSkipsKeysTheCurrentValuesLack)
{
    XCompileFixture fixture;
    auto* module = fixture.addParameterModule();
    // Storing a value creates preset 8 on the spot. The address in the next line, 0x03ff0005,
    // matches no current value.
    ASSERT_TRUE (module->XsetPresetValue (8, mt, 0, 0, perChannel, 81));
    ASSERT_TRUE (module->XsetPresetValue (8, 3, 255, 0, 5, 82));

    juce::StringArray order;
    RecordingListener listener (order, "one");
    module->XaddCurrentValueListener (&listener);
    module->xsetModifiedFlag (false);

    XLogCapture log;
    // A skipped key is logged but does not make the call fail. The listeners get one call for the
    // whole preset.
    EXPECT_TRUE (module->XapplyPreset (8));
    EXPECT_TRUE (loggedAt (log, 1, "XModulePreset::XapplyPreset: Error applying preset value key:03ff0005"));
    EXPECT_EQ (currentValue (*module, key (0, 0, perChannel)), 81);
    EXPECT_EQ (currentValue (*module, 0x03ff0005u), -1);
    EXPECT_EQ (listener.calls, juce::StringArray ({ "0 all" }));
    EXPECT_TRUE (module->XisModified());

    EXPECT_FALSE (module->XapplyPreset (9)) << "an empty slot";
    module->XremoveCurrentValueListener (&listener);
}

TEST (ModuleValues, PresetSlotOperations)
{
    XCompileFixture fixture;
    auto* module = fixture.addParameterModule();

    {
        XLogCapture log;
        // The slots run from 0 to 199, so 200 is the first ID past the end.
        module->xcreateEmptyPreset (200);
        EXPECT_TRUE (loggedAt (log, 1, "XCompilableComponent::xcreateEmptyPreset: Invalid Preset ID:200"));
        EXPECT_FALSE (module->XsetPresetValue (-1, mt, 0, 0, perChannel, 1));
        EXPECT_FALSE (module->XcopyCurrentValueToPresetByKey (200, key (0, 0, perChannel)));
    }

    {
        XLogCapture log;
        EXPECT_FALSE (module->XsetCurrentValueToPreset (250));
        EXPECT_TRUE (loggedAt (log, 1, "XCompilableComponent::XsetCurrentValueToPreset: Error copying Preset ID:250"));
    }

    // The failed copy must not leave an empty preset behind in slot 2.
    EXPECT_FALSE (module->XcopyCurrentValueToPresetByKey (2, key (0, 0, none))) << "not a current value";
    EXPECT_FALSE (module->XhasPreset (2));
    module->XsetCurrentValue (key (1, 0, perChannel), 17);
    // Creates preset 2 with this one value, not with a copy of the whole list.
    EXPECT_TRUE (module->XcopyCurrentValueToPresetByKey (2, key (1, 0, perChannel)));
    EXPECT_TRUE (module->XisValueInPreset (2, key (1, 0, perChannel)));
    EXPECT_EQ (module->getPreset (2)->getNumValues(), 1);

    EXPECT_TRUE (module->XsetPresetValue (2, mt, 0, 0, perChannel, 3));
    // Preset 2 holds two values at this point. It survives the first removal, a repeat with the
    // same key fails, and removing the last value deletes the preset itself.
    EXPECT_TRUE (module->XremoveValueFromPreset (2, key (1, 0, perChannel)));
    EXPECT_TRUE (module->XhasPreset (2));
    EXPECT_FALSE (module->XremoveValueFromPreset (2, key (1, 0, perChannel)));
    EXPECT_TRUE (module->XremoveValueFromPreset (2, key (0, 0, perChannel)));
    EXPECT_FALSE (module->XhasPreset (2)) << "a preset left empty goes";

    // 0 is an ordinary slot and does not mean "no preset".
    EXPECT_TRUE (module->XsetCurrentValueToPreset (0));
    EXPECT_TRUE (module->XremovePreset (0));
    EXPECT_FALSE (module->XhasPreset (0));
    // Removing an ID outside the slots returns true as well, so the result does not tell whether
    // there was a preset.
    EXPECT_TRUE (module->XremovePreset (500));
}

TEST (ModuleValues, AModuleThatKeepsNoPresetsStoresNone)
{
    XCompileFixture fixture;
    auto* module = fixture.add (noPresets, 1, 1);
    ASSERT_NE (module->getCurrentValues(), nullptr);
    EXPECT_FALSE (module->XisPresetSupported());
    // Returns true although nothing is stored, so a caller has to ask XhasPreset to know whether a
    // preset exists.
    EXPECT_TRUE (module->XsetCurrentValueToPreset (3));
    EXPECT_FALSE (module->XhasPreset (3));
}

TEST (ModuleValues, SettingACurrentValueTellsTheListenersLastAddedFirst)
{
    XCompileFixture fixture;
    auto* module = fixture.addParameterModule();

    juce::StringArray order;
    RecordingListener first (order, "first"), second (order, "second");
    module->XaddCurrentValueListener (&first);
    module->XaddCurrentValueListener (&second);
    // Adding a listener again has no effect. It is still called once, and it keeps its place: had
    // it moved to the end of the list, "first" would be told before "second".
    module->XaddCurrentValueListener (&first);
    module->xsetModifiedFlag (false);

    EXPECT_TRUE (module->XsetCurrentValue (key (1, 0, perChannel), 3));
    EXPECT_EQ (order, juce::StringArray ({ "second", "first" }));
    EXPECT_EQ (first.calls, juce::StringArray ({ "2010001 one" }));
    EXPECT_TRUE (module->XisModified());

    module->XremoveCurrentValueListener (&second);
    // Removing a listener that is no longer in the list does nothing.
    module->XremoveCurrentValueListener (&second);
    EXPECT_TRUE (module->XsetModuleDataBlock (juce::var ("block")));
    // The data block is reported like a parameter, under key 0x00ff0006: module type 0, channel
    // 255, aux 0, parameter 6.
    EXPECT_EQ (first.calls[1], "ff0006 one");
    EXPECT_EQ (second.calls.size(), 1);

    juce::var value;
    // No aux is passed; the value found is the one stored under aux 0 above.
    EXPECT_TRUE (module->XgetCurrentValueForChannel (mt, 1, perChannel, value));
    EXPECT_EQ ((int) value, 3);
    module->XremoveCurrentValueListener (&first);
}

TEST (ModuleValues, ANewCardChannelTakesTheDefaultsOfItsPresetFreeChannelParameters)
{
    XCompileFixture fixture;
    auto* module = fixture.addParameterModule (1, 1);
    juce::StringArray order;
    RecordingListener listener (order, "one");
    module->XaddCurrentValueListener (&listener);

    // The 4 is a channel number, not a count, and need not follow on from the module's only
    // channel, 0. Of the channel parameters, only those left out of presets get a value, which
    // here means trim.
    module->XaddChannelCurrentValues (4);

    EXPECT_EQ (currentValue (*module, key (4, 0, trim)), 70);
    EXPECT_EQ (currentValue (*module, key (4, 0, perChannel)), -1) << "kept in presets: not added";
    EXPECT_EQ (listener.calls, juce::StringArray ({ "0 all" }));
    module->XremoveCurrentValueListener (&listener);
}

TEST (ModuleValues, ParameterRangeAndName)
{
    XCompileFixture fixture;
    auto* module = fixture.addParameterModule (1, 1);

    // Start values that differ from the expected results, so an output that is not written would
    // show.
    double maximum = -1, minimum = -1;
    int rawMaximum = -1, rawMinimum = -1;
    juce::String unit ("x");
    // Raw 200 corresponds to 20.0 dB, so one raw step is 0.1 dB.
    module->XgetParameterRange (trim, maximum, minimum, rawMaximum, rawMinimum, unit);
    EXPECT_DOUBLE_EQ (maximum, 20.0);
    EXPECT_DOUBLE_EQ (minimum, 0.0);
    EXPECT_EQ (rawMaximum, 200);
    EXPECT_EQ (rawMinimum, 0);
    EXPECT_EQ (unit, "dB");
    EXPECT_EQ (module->XgetParameterName (trim), "Trim");

    // For an unknown parameter the raw maximum and the unit are cleared, so the range of trim from
    // the call before does not linger in them.
    module->XgetParameterRange (99, maximum, minimum, rawMaximum, rawMinimum, unit);
    EXPECT_EQ (rawMaximum, 0);
    EXPECT_TRUE (unit.isEmpty());
    EXPECT_TRUE (module->XgetParameterName (99).isEmpty());
}

TEST (ModuleValues, ThePresetParameterListIsSortedAndLeavesOutPresetFreeParameters)
{
    XCompileFixture fixture;
    auto* first = fixture.addParameterModule (2, 1);
    auto* second = fixture.addParameterModule (1, 1);
    // Channel 1 is stored before channel 0, and owner B is collected before A, so the order of the
    // expected rows can only come from sorting.
    ASSERT_TRUE (first->XsetPresetValue (1, mt, 1, 0, perChannel, 15));
    ASSERT_TRUE (first->XsetPresetValue (1, mt, 0, 0, perChannel, 25));
    ASSERT_TRUE (first->XsetPresetValue (1, mt, 0, 0, trim, 7));
    ASSERT_TRUE (second->XsetPresetValue (1, mt, 0, 0, perChannel, 35));

    juce::Array<XModulePresetValue*> list;
    // Both calls fill the same list, which ends up sorted by owner and then by channel. The
    // pointers lead to values inside the modules' presets, so the list is usable only as long as
    // those presets exist.
    second->XcollectPresetExportValues (1, list, "B", "x");
    first->XcollectPresetExportValues (1, list, "A", "x");

    juce::StringArray rows;

    for (auto* value : list)
    {
        const auto& fields = value->getExportFields();
        rows.add (fields.ownerText + " " + juce::String (fields.channel) + " " + juce::String (fields.aux) + " "
                  + fields.parameterName + " " + fields.displayText);
    }

    EXPECT_EQ (rows, juce::StringArray ({ "A 0 0 Gain 25", "A 1 0 Gain 15", "B 0 0 Gain 35" }));

    // The export fields are written on the value object in the preset itself, so they can be read
    // without the list. Raw 7 at 0.1 dB a step gives 0.7dB.
    auto* trimValue = first->getPreset (1)->findValue (key (0, 0, trim));
    EXPECT_TRUE (trimValue->getExportFields().filled) << "filled, though not listed";
    EXPECT_EQ (trimValue->getExportFields().displayText, "0.7dB");
}

//==============================================================================
TEST (ModuleValues, PastingNeedsTheSameDefinitionChannelsAndFrequencies)
{
    XCompileFixture fixture;
    auto* original = fixture.addParameterModule (2, 3);
    original->XsetCurrentValue (key (1, 2, perChannelAndAux), 99);
    // The buffer is shared by the whole process. Besides the values it records the definition
    // name, the channel count and the frequency count, and those three decide which module may
    // paste.
    ASSERT_TRUE (original->XcopyToParamCopyBuffer());

    const auto& buffer = XModuleParamCopyBuffer::getInstance();
    EXPECT_EQ (buffer.getDefinitionName(), "Params");
    EXPECT_EQ (buffer.getNumIn(), 2);
    EXPECT_EQ (buffer.getFrequencyCount(), 3);

    struct Case
    {
        const char* name;
        int definition;
        int channels;
        int frequencies;
        bool pastes;
    };

    // Each refused row differs from the copied module in one respect only, so one check cannot
    // stand in for another.
    const Case cases[] =
    {
        { "the same kind", parameters, 2, 3, true },
        { "another frequency count", parameters, 2, 4, false },
        { "other channels", parameters, 1, 3, false },
        { "another definition", relay, 2, 3, false },
    };

    for (const auto& c : cases)
    {
        // With no outputs the frequency count decides the aux count, and the rebuild two lines
        // down brings the list into that shape.
        auto* target = fixture.add (c.definition, c.channels, 0);
        target->setFrequencyCount (c.frequencies);
        target->xreGenerateCurrentValueList (false, false, 0);
        // Cleared so that the flag tells whether the paste did anything; a refused paste must
        // leave it off.
        target->xsetModifiedFlag (false);

        EXPECT_EQ (target->XisParamCopyBufferCompatible(), c.pastes) << c.name;
        EXPECT_EQ (target->XpasteFromParamCopyBuffer(), c.pastes) << c.name;
        EXPECT_EQ (target->XisModified(), c.pastes) << c.name;

        if (c.pastes)
        {
            // 99 differs from the default of 40, so it has to come from the buffer. The refused
            // rows are not read, as their shape may lack this key.
            EXPECT_EQ (currentValue (*target, key (1, 2, perChannelAndAux)), 99) << c.name;
        }
    }

    // The buffer outlives the test, so it is emptied to keep these values out of later ones.
    XModuleParamCopyBuffer::getInstance().clear();
}

/*
 * Exercises the logic, numeric and binary IO modules, which carry values between the buffers of a
 * control schematic and a device proxy. Most tests place one module in a fixture, give it ranges,
 * start the driver, then set a source or deliver a device value, run a round, and compare both the
 * reported texts and the values written to the proxy. The order matters, because the reports and
 * the recorded writes are each read per round and starting up may write as well. Other tests call
 * a module without the driver to check scaling, compatibility, saved ranges, binding resolution
 * and proxy use counts. The last one compiles a whole schematic to a file.
 */
#include "ControlBlockTestFixture.h"

#include "controllogic/XCTLIOModuleComponent.h"
#include "controllogic/XControlSchematicContainer.h"
#include "model/DeviceRemapTables.h"

#include "XFakeDSPProxy.h"
#include "XLogCapture.h"
#include "XTemporaryFolder.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr int logicModule = 800000;
    constexpr int numericModule = 800001;
    constexpr int binaryModule = 800006;

    /** Real blocks with the three IO modules, whose proxy is one fake. */
    struct IOModuleFixture : ControlBlockFixture
    {
        // The registrations are members, so the three classes stay registered as long as the
        // fixture lives, which covers the modules a test creates through it.
        XScopedClassRegistration ioModules[3] {
            { "XCTLLogicIOModuleComponent", makePlainCreator<XCTLLogicIOModuleComponent>() },
            { "XCTLNumericIOModuleComponent", makePlainCreator<XCTLNumericIOModuleComponent>() },
            { "XCTLBinaryIOModuleComponent", makePlainCreator<XCTLBinaryIOModuleComponent>() },
        };

        // module() hands out the address of this one member, so writes() sees the writes of all
        // modules made that way in a single list.
        XFakeDSPProxy proxy;

        /** The module under test reading the buffer, with the fake proxy. */
        template <typename ModuleType>
        ModuleType* module (int typeID, int inputBuffer)
        {
            // The cast yields null when the type ID produced some other class, so a wrong ID or
            // registration shows up here rather than as a later crash.
            auto* made = dynamic_cast<ModuleType*> (block (typeID, 1, { inputBuffer }));
            // An ASSERT macro cannot be used in a function that returns a value, so this only
            // records the failure. Callers therefore have to assert the returned pointer
            // themselves before using it.
            EXPECT_NE (made, nullptr);

            if (made != nullptr)
                made->setProxy (&proxy);

            return made;
        }

        /** The values written to the proxy since the last call, as texts. */
        juce::String writes()
        {
            juce::StringArray texts;

            for (auto& write : proxy.writes)
            {
                // Checking the flag here means that each test draining its writes also proves that
                // the modules do not force them.
                EXPECT_FALSE (write.force);
                // getBinaryData() is null for a value that is not binary, which selects the plain
                // text. Bytes become hex with group size 0, so 0x0a 0x0b reads "0a0b" without a
                // space.
                const auto* bytes = write.value.getBinaryData();
                texts.add (bytes != nullptr ? juce::String::toHexString (bytes->getData(), (int) bytes->getSize(), 0)
                                            : write.value.toString());
            }

            // Emptying the list makes the next call cover just what follows. Tests call writes()
            // right after start() for this effect, to drop what starting up wrote.
            proxy.writes.clear();
            return texts.joinIntoString (" ");
        }
    };

    /** A panel control's range as the IO modules read it: values convert to reals by a tenth. */
    struct FakeControlRange final : PanelControlRange
    {
        // The values start at zero, so a test sets just the ones that matter to it, and a range
        // left alone reads as 0..0.
        int maximum = 0, minimum = 0, step = 0, definitionMinimum = 0, definitionMaximum = 0;

        int XgetMaximumValue() const override                  { return maximum; }
        int XgetMinimumValue() const override                  { return minimum; }
        int XgetStepValue() const override                     { return step; }
        int XgetDefinitionMinimum() const override             { return definitionMinimum; }
        int XgetDefinitionMaximum() const override             { return definitionMaximum; }
        // The factor shows whether a module used the converter: a raw 80 arrives as 8.0 if it did
        // and as 80 if it did not.
        double XconvertValueToReal (int v) override            { return v / 10.0; }
    };

    /** One processing step of a lone module outside the driver: input buffer 1, output buffer 2. */
    struct LoneStep
    {
        // Only a reference to the block is kept, so the block has to outlive this object. Buffer 0
        // stays unused because an input reading buffer 0 counts as unconnected.
        explicit LoneStep (XCTLCompilableComponent& blockToRun) : block (blockToRun)
        {
            // The step takes an array of pointers, and these point into this object's own store. A
            // copy of the object would still point into the store of the first one.
            for (size_t i = 0; i < store.size(); ++i)
                values[i] = &store[i];

            block.setInputBuffer (0, 1);
            block.setOutputBuffer (0, 2);
        }

        void run (const juce::var& input)
        {
            store[1] = input;
            // Both flags are raised before each step, so the input counts as fresh even when the
            // value equals the one from the step before.
            valid[1] = changed[1] = 1;
            juce::Array<const juce::String*> paths;
            juce::StringArray texts;
            block.XprocessControlModule (values.data(), valid.data(), changed.data(), 0, paths, texts);
            reports = texts.joinIntoString (" ");
        }

        XCTLCompilableComponent& block;
        std::array<juce::var, 3> store;
        std::array<juce::var*, 3> values {};
        std::array<juce::uint8, 3> valid {}, changed {};
        juce::String reports;
    };
}

//==============================================================================
TEST (CTLIOModule, NumericModuleScalesItsInputToTheDeviceAndTheDeviceValueBack)
{
    IOModuleFixture f;
    const int in = f.number();
    auto* module = f.module<XCTLNumericIOModuleComponent> (numericModule, in);
    ASSERT_NE (module, nullptr);
    // A UI range of 0..100 over a device range of 0..1000 makes one UI unit ten device units, so
    // 50 becomes 500 and 99.99 becomes 999.9 before the cut.
    module->setUIRange (0.0, 100.0, 1.0);
    module->setDSPRange (0, 1000);
    // The first argument is the online state, without which the module would write nothing.
    f.proxy.setState (true, false);
    f.start();
    // Drops whatever starting up wrote, so the expectations below see one round each.
    f.writes();

    f.set (0, "50");
    EXPECT_EQ (f.round(), "9/255/0/0=50");
    EXPECT_EQ (f.writes(), "500");

    f.set (0, "99.99");
    EXPECT_EQ (f.round(), "9/255/0/0=99.99");
    EXPECT_EQ (f.writes(), "999") << "the scaled offset is cut towards zero";

    f.set (0, "99.99");
    EXPECT_EQ (f.round(), "") << "an unchanged value is not reported";
    EXPECT_EQ (f.writes(), "999") << "but written again: the proxy decides whether it differs";

    // The device value runs through the scale backwards: 250 of 1000 is a quarter, which is 25 of
    // 100.
    f.proxy.receiveValue (250);
    EXPECT_EQ (f.round(), "9/255/0/0=25");
    EXPECT_EQ ((double) f.value (f.output (0)), 25.0);
    // The source was last set to 99.99, yet 250 goes out and not 999. The value read back replaces
    // the input's value in the module and is scaled again from 25.
    EXPECT_EQ (f.writes(), "250") << "the value read back is written back while online";

    EXPECT_EQ (f.round(), "") << "read back in every step, reported only when it changes";
    EXPECT_EQ (f.writes(), "250");
}

// Runs the same set and read back with three proxy states. Being offline stops the writes but not
// the reports, while having no proxy stops both, even for a changed input.
TEST (CTLIOModule, NumericModuleWritesOnlyToAnOnlineProxy)
{
    struct Case { const char* name; bool withProxy, online; const char* reports; const char* writes; };
    const Case cases[] = {
        { "online proxy",  true,  true,  "9/255/0/0=50", "500" },
        { "offline proxy", true,  false, "9/255/0/0=50", "" },
        { "no proxy",      false, false, "",             "" },
    };

    for (const auto& c : cases)
    {
        IOModuleFixture f;
        const int in = f.number();
        auto* module = f.module<XCTLNumericIOModuleComponent> (numericModule, in);
        ASSERT_NE (module, nullptr);
        module->setUIRange (0.0, 100.0, 1.0);
        module->setDSPRange (0, 1000);

        // module() has already attached the fake, so the case without a proxy must take it away
        // again before the driver starts.
        if (! c.withProxy)
            module->setProxy (nullptr);

        f.proxy.setState (c.online, false);
        f.start();
        f.writes();

        f.set (0, "50");
        EXPECT_EQ (f.round(), c.reports) << c.name;
        EXPECT_EQ (f.writes(), c.writes) << c.name;

        f.proxy.receiveValue (250);
        // An offline proxy still delivers its value: 250 is reported as 25, although nothing is
        // written back in that case.
        EXPECT_EQ (f.round(), c.withProxy ? "9/255/0/0=25" : "") << c.name;
        EXPECT_EQ (f.writes(), c.online ? "250" : "") << c.name;
    }
}

// Checks the scaling functions alone at the places where plain arithmetic would divide by zero or
// leave the 32-bit range. Results that do not fit are held at the nearest 32-bit limit, and not at
// the device range's own limit.
TEST (CTLIOModule, NumericScalingStaysDefinedForAnyRange)
{
    constexpr auto top = std::numeric_limits<juce::int32>::max();
    constexpr auto bottom = std::numeric_limits<juce::int32>::min();
    struct Case { const char* name; double uiMin, uiMax; juce::int32 dspMin, dspMax; double v; juce::int32 raw; };
    // Worked numbers: -0.15 gives -1.5 and is cut to -1, not rounded down to -2. Bounds 5..5 give
    // the device minimum 10. The full span is 4294967294, more than 32 bits signed can hold, so
    // the difference has to be formed in a wider type. 1.0e12 gives 1.0e15 and ends at the 32-bit
    // maximum.
    const Case cases[] = {
        { "middle",                    0, 100, 0, 1000, 50, 500 },
        { "cut towards zero",          0, 100, 0, 1000, 99.99, 999 },
        { "negative offset cut",       0, 100, 0, 1000, -0.15, -1 },
        { "equal UI bounds",           5, 5, 10, 20, 7, 10 },
        { "full 32-bit span",          0, 1, -2147483647, 2147483647, 1, 2147483647 },
        { "far above",                 0, 1, 0, 1000, 1.0e12, top },
        { "far below",                 0, 1, 0, 1000, -1.0e12, bottom },
        { "infinite",                  0, 1, 0, 1000, std::numeric_limits<double>::infinity(), top },
    };

    for (const auto& c : cases)
    {
        // A new module for each case, so no range is carried over. Scaling needs neither a proxy
        // nor a driver.
        XCTLNumericIOModuleComponent module;
        module.setUIRange (c.uiMin, c.uiMax, 1.0);
        module.setDSPRange (c.dspMin, c.dspMax);
        EXPECT_EQ (module.scaleToDevice (c.v), c.raw) << c.name;
    }

    XCTLNumericIOModuleComponent module;
    module.setUIRange (0.0, 100.0, 1.0);
    module.setDSPRange (0, 1000);
    EXPECT_EQ (module.scaleFromDevice (250), 25.0);
    // The lowest 32-bit value is spelled as a subtraction because 2147483648 does not fit an int
    // literal. It lies far outside 0..1000 and is still scaled linearly, without being limited to
    // 0..100.
    EXPECT_EQ (module.scaleFromDevice (-2147483647 - 1), -214748364.8);

    // With equal bounds the device span is 0, so 9 cannot be placed within it and the result falls
    // back to the UI minimum set above.
    module.setDSPRange (7, 7);
    EXPECT_EQ (module.scaleFromDevice (9), 0.0) << "equal DSP bounds map to the UI minimum";
}

// Not-a-number has no device value, so the step has to drop it before scaling and before it
// reaches the cached value.
TEST (CTLIOModule, NumericModuleNeverWritesAnInputThatIsNotANumber)
{
    XCTLNumericIOModuleComponent module;
    XFakeDSPProxy proxy;
    proxy.setState (true, false);
    module.setUIRange (0.0, 100.0, 1.0);
    module.setDSPRange (0, 1000);
    module.setProxy (&proxy);
    LoneStep step (module);

    step.run (std::nan (""));
    EXPECT_TRUE (proxy.writes.empty());
    // A stored NaN would fail this comparison, since NaN equals nothing. The check thus shows that
    // the bad input left no trace in the cache.
    EXPECT_EQ (module.getCachedValueNumber(), 0.0);

    // The next proper number gets through, so one bad input does not block the module: 10 of
    // 0..100 is 100 of 0..1000.
    step.run (10.0);
    ASSERT_EQ (proxy.writes.size(), 1u);
    EXPECT_EQ ((int) proxy.writes[0].value, 100);
}

//==============================================================================
TEST (CTLIOModule, LogicModuleReadsAnyDeviceValueButTheMinimumAsTrue)
{
    // The state is "differs from the minimum", not "equals the maximum". That is why -5 counts as
    // true with a range of 0..1.
    struct Case { const char* name; int raw; const char* reports; bool state; };
    const Case cases[] = {
        { "maximum",        1,  "9/255/0/0=1", true },
        { "below minimum", -5,  "9/255/0/0=1", true },
        { "minimum",        0,  "9/255/0/0=0", false },
    };

    for (const auto& c : cases)
    {
        IOModuleFixture f;
        // Buffer 0 leaves the input unconnected, so the output can only come from the device
        // value.
        auto* module = f.module<XCTLLogicIOModuleComponent> (logicModule, 0);
        ASSERT_NE (module, nullptr);
        module->setDSPRange (0, 1);
        f.proxy.setState (true, false);
        f.start();

        f.proxy.receiveValue (c.raw);
        EXPECT_EQ (f.round(), c.reports) << c.name << ": the first read back is reported";
        EXPECT_EQ ((bool) f.value (f.output (0)), c.state) << c.name;
        // What is written back is the limit belonging to the state, not the raw value: -5 reads as
        // true and goes out as 1. The writes were not drained after start(), so a single text also
        // shows that starting wrote nothing.
        EXPECT_EQ (f.writes(), c.state ? "1" : "0") << c.name;
    }
}

// Limits of 10 and 20 keep the written device values apart from the logic values 0 and 1, so the
// test sees that true goes out as the maximum and false as the minimum.
TEST (CTLIOModule, LogicModuleWritesTheDeviceLimitsAndNothingFromAnUnconnectedInput)
{
    IOModuleFixture f;
    // This first button feeds nothing. It takes index 0, which makes the module's own source index
    // 1 in the set() calls below.
    f.button();
    const int in = f.button();
    auto* module = f.module<XCTLLogicIOModuleComponent> (logicModule, in);
    ASSERT_NE (module, nullptr);
    module->setDSPRange (10, 20);
    f.proxy.setState (true, false);
    f.start();
    f.writes();

    f.set (1, "1");
    EXPECT_EQ (f.round(), "9/255/0/0=1");
    EXPECT_EQ (f.writes(), "20");

    f.set (1, "0");
    EXPECT_EQ (f.round(), "9/255/0/0=0");
    EXPECT_EQ (f.writes(), "10");

    // The same module unconnected: the other button's sets never reach it.
    IOModuleFixture g;
    g.button();
    // With input buffer 0 the button's value has no way into the module, so neither a report nor a
    // write may follow.
    auto* unconnected = g.module<XCTLLogicIOModuleComponent> (logicModule, 0);
    ASSERT_NE (unconnected, nullptr);
    g.proxy.setState (true, false);
    g.start();
    g.set (0, "1");
    EXPECT_EQ (g.round(), "");
    // The writes were not drained in this fixture, so the empty text covers start() as well as the
    // round.
    EXPECT_EQ (g.writes(), "");
}

//==============================================================================
TEST (CTLIOModule, BinaryModuleWritesEveryChangedInputAndEmitsEveryReadBack)
{
    IOModuleFixture f;
    // The module gets no range in this test, because its bytes are passed on in both directions
    // without scaling.
    const int in = f.bytes();
    ASSERT_NE (f.module<XCTLBinaryIOModuleComponent> (binaryModule, in), nullptr);
    f.proxy.setState (true, false);
    f.start();
    f.writes();

    f.set (0, "0a0b");
    EXPECT_EQ (f.round(), "9/255/0/0=0a0b");
    EXPECT_EQ (f.writes(), "0a0b");

    // The binary module does not compare with the previous bytes, so setting equal bytes counts as
    // a change. The numeric module reports nothing in the same situation.
    f.set (0, "0a0b");
    EXPECT_EQ (f.round(), "9/255/0/0=0a0b") << "the same bytes are reported and written again";
    EXPECT_EQ (f.writes(), "0a0b");

    const juce::uint8 device[] = { 0xc0, 0xff };
    f.proxy.receiveValue (juce::MemoryBlock (device, sizeof (device)));
    EXPECT_EQ (f.round(), "9/255/0/0=c0ff");
    EXPECT_EQ (f.hex (f.output (0)), "c0ff");
    // No new value arrived before this round. The proxy's value is read again and reported again.
    EXPECT_EQ (f.round(), "9/255/0/0=c0ff") << "read back without comparing";
    // The last drain was before receiveValue(), so this covers both read back rounds. The numeric
    // and logic modules do write back what they read.
    EXPECT_EQ (f.writes(), "") << "and never written back";
}

//==============================================================================
TEST (CTLIOModule, CompatibilityFollowsTheControlsDefinitionRange)
{
    // Just the definition limits are filled in. The current minimum, maximum and step stay 0, so
    // the answers below can depend on nothing but the definition range and the module type.
    FakeControlRange twoSteps, oneStep;
    twoSteps.definitionMaximum = 2;
    oneStep.definitionMinimum = 4;
    oneStep.definitionMaximum = 5;

    XCTLLogicIOModuleComponent logic;
    XCTLNumericIOModuleComponent numeric;
    XCTLBinaryIOModuleComponent binary;

    // A logic control needs a definition range that is one step wide: 0..2 is refused and 4..5
    // accepted, so the limits need not be 0 and 1.
    EXPECT_FALSE (logic.XisControlCompatible (&twoSteps));
    EXPECT_TRUE (logic.XisControlCompatible (&oneStep));
    EXPECT_FALSE (logic.XisControlCompatible (nullptr));
    EXPECT_TRUE (numeric.XisControlCompatible (&twoSteps));
    EXPECT_FALSE (numeric.XisControlCompatible (nullptr));
    EXPECT_TRUE (binary.XisControlCompatible (&twoSteps));
    EXPECT_FALSE (binary.XisControlCompatible (nullptr));
}

// The UI range comes from the control's current limits and the device range from its definition
// limits, so the two pairs are given different numbers here.
TEST (CTLIOModule, RangesComeFromTheControl)
{
    FakeControlRange control;
    control.minimum = 10;
    control.maximum = 80;
    control.step = 2;
    control.definitionMinimum = 0;
    control.definitionMaximum = 100;

    XCTLNumericIOModuleComponent numeric;
    ASSERT_TRUE (numeric.XsetRangeFromControl (&control));
    // The UI values pass through the converter, so 10, 80 and 2 become 1.0, 8.0 and 0.2. The
    // device limits are taken over raw.
    EXPECT_EQ (numeric.getUIMinimum(), 1.0);
    EXPECT_EQ (numeric.getUIMaximum(), 8.0);
    EXPECT_EQ (numeric.getUIStep(), 0.2);
    EXPECT_EQ (numeric.getDSPMinimum(), 0);
    EXPECT_EQ (numeric.getDSPMaximum(), 100);
    EXPECT_FALSE (numeric.XsetRangeFromControl (nullptr));

    XCTLLogicIOModuleComponent logic;
    EXPECT_FALSE (logic.XsetRangeFromControl (&control)) << "a 0..100 control is no logic control";
    // The refusal has to come before anything is stored, so the module still holds its unset
    // device maximum.
    EXPECT_EQ (logic.getDSPMaximum(), XCTLIOModuleComponent::unsetDSPMaximum);

    // Narrows the same control to 0..1. Its definition minimum is still 0 from above, so the
    // definition range is now one step wide.
    control.minimum = 0;
    control.maximum = 1;
    control.step = 1;
    control.definitionMaximum = 1;
    ASSERT_TRUE (logic.XsetRangeFromControl (&control));
    // Through the converter the maximum would have been 0.1.
    EXPECT_EQ (logic.getUIMaximum(), 1.0) << "whole numbers, not converted";
    EXPECT_EQ (logic.getUIStep(), 1.0);
    EXPECT_EQ (logic.getDSPMaximum(), 1);

    XCTLBinaryIOModuleComponent binary;
    EXPECT_TRUE (binary.XsetRangeFromControl (&control));
    // The binary module accepts the control but takes no UI range from it, so the maximum stays
    // unset.
    EXPECT_EQ (binary.getUIMaximum(), XCTLIOModuleComponent::unsetUIMaximum);
}

//==============================================================================
TEST (CTLIOModule, RangesRoundTripThroughXmlWithTheirDefaults)
{
    IOModuleFixture f;
    auto* module = f.add<XCTLNumericIOModuleComponent> (numericModule);
    ASSERT_NE (module, nullptr);

    // Unset ranges are written out as plain numbers and not left away. The text compared starts
    // with a space, so a longer attribute name ending in UI_MAX would not match, and it fixes the
    // order of the attributes too.
    const auto unsetText = savedText (*module);
    EXPECT_TRUE (unsetText.contains (" UI_MAX=\"2147483647\" UI_MIN=\"-2147483647\" UI_STEP=\"2147483647\""
                                     " DSP_MAX=\"2147483647\" DSP_MIN=\"-2147483647\"")) << unsetText;

    auto unset = f.load<XCTLNumericIOModuleComponent> (unsetText, numericModule);
    ASSERT_TRUE (f.loaded);
    EXPECT_EQ (unset->getUIMaximum(), XCTLIOModuleComponent::unsetUIMaximum);
    EXPECT_EQ (unset->getUIMinimum(), XCTLIOModuleComponent::unsetUIMinimum);
    EXPECT_EQ (unset->getUIStep(), XCTLIOModuleComponent::unsetUIStep);
    EXPECT_EQ (unset->getDSPMaximum(), XCTLIOModuleComponent::unsetDSPMaximum);
    EXPECT_EQ (unset->getDSPMinimum(), XCTLIOModuleComponent::unsetDSPMinimum);

    // 0.1 + 0.2 is not the same double as 0.3, so the step survives only if the file keeps enough
    // digits to restore the exact value.
    module->setUIRange (-12.5, 6.25, 0.1 + 0.2);
    module->setDSPRange (-400, 300);
    auto loaded = f.load<XCTLNumericIOModuleComponent> (savedText (*module), numericModule);
    ASSERT_TRUE (f.loaded);
    EXPECT_EQ (loaded->getUIMinimum(), -12.5);
    EXPECT_EQ (loaded->getUIMaximum(), 6.25);
    EXPECT_EQ (loaded->getUIStep(), 0.1 + 0.2) << "reals keep every digit";
    EXPECT_EQ (loaded->getDSPMinimum(), -400);
    EXPECT_EQ (loaded->getDSPMaximum(), 300);

    // Absent attributes read as unset.
    auto bare = f.load<XCTLNumericIOModuleComponent> (
        unsetText.replace (" UI_MAX=\"", " X_MAX=\"").replace (" DSP_MIN=\"", " X_MIN=\""), numericModule);
    // Renaming UI_MAX and DSP_MIN hides them from the reader, and the unknown names must not make
    // the load fail.
    ASSERT_TRUE (f.loaded);
    EXPECT_EQ (bare->getUIMaximum(), XCTLIOModuleComponent::unsetUIMaximum);
    EXPECT_EQ (bare->getDSPMinimum(), XCTLIOModuleComponent::unsetDSPMinimum);

    // The clone goes from a numeric into a logic module, so the ranges must be copied for any
    // module type and not just between equal ones.
    XCTLLogicIOModuleComponent copy;
    module->XobjectClone (copy, true);
    EXPECT_EQ (copy.getUIMinimum(), -12.5);
    EXPECT_EQ (copy.getDSPMaximum(), 300);
}

// Resolving looks up the binding's permanent device ID in the two maps. The key map supplies the
// device ID, the protocol map the address fields of a generic binding.
TEST (CTLIOModule, ResolvingTheBindingTakesTheMappedDeviceKeyAndFields)
{
    IOModuleFixture f;
    const std::map<juce::uint16, juce::uint64> keys { { 7, 0x0011223344556677ull } };
    XGenericFieldBuffer fields;
    fields.XappendUInt16Field (0x1234);
    // The map holds a pointer, so the field buffer has to live until the last resolve call.
    const std::map<juce::uint16, const XGenericFieldBuffer*> protocols { { 7, &fields } };

    struct Case { const char* name; juce::uint16 owner; juce::uint64 key; };
    // An owner that is not in the map clears the device ID to 0, so the old 0x55 is not kept for
    // it. An owner of 0 means there is nothing to look up, and 0x55 stays.
    const Case cases[] = {
        { "mapped owner",   7, 0x0011223344556677ull },
        { "unmapped owner", 9, 0 },
        { "no owner",       0, 0x55 },
    };

    for (const auto& c : cases)
    {
        auto* module = f.add<XCTLNumericIOModuleComponent> (numericModule);
        ASSERT_NE (module, nullptr);
        XDSPTavrinParameterID identifier;
        identifier.XsetDevicePermID (c.owner);
        identifier.XsetDeviceID (0x55);
        ASSERT_TRUE (module->XsetBindingFromParameterID (identifier));

        module->XresolveBindingDevice (keys, protocols);
        EXPECT_EQ (module->XgetBinding()->XgetDeviceID(), c.key) << c.name;
    }

    // Permanent ID 7 is in both maps, and here the fields are checked: a generic binding takes
    // over the protocol's fields.
    auto* generic = f.add<XCTLBinaryIOModuleComponent> (binaryModule);
    ASSERT_NE (generic, nullptr);
    XDSPGenericParameterID genericID;
    genericID.XsetDevicePermID (7);
    ASSERT_TRUE (generic->XsetBindingFromParameterID (genericID));
    generic->XresolveBindingDevice (keys, protocols);

    auto* bound = dynamic_cast<XDSPGenericParameterID*> (generic->XgetBinding());
    ASSERT_NE (bound, nullptr);
    // Starts at 0, so 0x1234 can only come from the resolved fields.
    juce::uint16 field = 0;
    EXPECT_TRUE (bound->getDeviceParameterFields().XgetUInt16Field (0, field));
    EXPECT_EQ (field, 0x1234);
}

// Walks through one attach and detach cycle. Attaching needs a binding and a manager, counts one
// use on the proxy, and detaching gives that use back exactly once.
TEST (CTLIOModule, AttachingTakesTheBindingsProxyFromTheManagerAndCountsTheUse)
{
    XCTLNumericIOModuleComponent module;
    XLogCapture log (1);
    EXPECT_FALSE (module.attachProxy()) << "no binding";
    EXPECT_TRUE (log.hasMessage ("XCTLIOModuleComponent::attachProxy: Cannot obtain DSP Proxy"));

    XDSPTavrinParameterID identifier;
    identifier.XsetDeviceID (0x42);
    identifier.XsetModType (3);
    identifier.XsetParamID (5);
    ASSERT_TRUE (module.XsetBindingFromParameterID (identifier));
    EXPECT_FALSE (module.attachProxy()) << "no manager";

    // Constructing the manager is the only change since the failed call, so the module finds it
    // without being handed a pointer.
    XFakeDSPProxyManager manager;
    ASSERT_TRUE (module.attachProxy());
    // The proxy is looked up by the device ID and the packed address of the binding, the pair that
    // identifies it to the manager.
    auto* proxy = manager.find (0x42, module.XgetBinding()->XgetPackedAddress());
    ASSERT_NE (proxy, nullptr);
    EXPECT_EQ (module.getProxy(), proxy);
    EXPECT_EQ (proxy->getUsageCount(), 1);

    module.detachProxy();
    EXPECT_EQ (module.getProxy(), nullptr);
    EXPECT_EQ (proxy->getUsageCount(), 0);
    EXPECT_EQ (manager.purgeRequests, 1);

    // The module holds no proxy any more, so a second detach must neither lower the count below 0
    // nor ask for another purge.
    module.detachProxy();
    EXPECT_EQ (manager.purgeRequests, 1) << "given up once";

    // A proxy the driver supplies itself is not counted.
    XFakeDSPProxy supplied;
    // setProxy() stores the pointer without counting a use, so taking it away again must not
    // release one or trigger a purge.
    module.setProxy (&supplied);
    module.setProxy (nullptr);
    EXPECT_EQ (supplied.getUsageCount(), 0);
    EXPECT_EQ (manager.purgeRequests, 1);
}

// Compiles the same schematic twice, first without and then with device tables, to show that the
// tables alone cause the binding to be resolved.
TEST (CTLIOModule, TheCompileWithDeviceTablesResolvesEveryIOModulesBinding)
{
    XControlLogicFixture f;
    XScopedClassRegistration numeric { "XCTLNumericIOModuleComponent", makePlainCreator<XCTLNumericIOModuleComponent>() };
    XScopedClassRegistration schematics { "XControlSchematicContainer", makePlainCreator<XControlSchematicContainer>() };
    auto schematic = createObjectAs<XControlSchematicContainer> (130022);
    ASSERT_NE (schematic, nullptr);

    auto made = createObjectAs<XCTLNumericIOModuleComponent> (numericModule, schematic.get());
    ASSERT_NE (made, nullptr);
    made->XreConstructIOPointsFromDefinition();
    XDSPTavrinParameterID identifier;
    identifier.XsetDevicePermID (7);
    identifier.XsetDeviceID (0x55);
    ASSERT_TRUE (made->XsetBindingFromParameterID (identifier));
    // Takes the plain pointer before the move below empties the owning one. The schematic owns the
    // module from then on and has to outlive this pointer.
    auto* module = made.get();
    schematic->XaddChild (std::move (made));

    XTemporaryFolder folder;
    const auto target = folder.getFolder().getChildFile ("ProjectControlSchematic.xml");
    juce::String hash, errorText;
    int level = 0;

    ASSERT_TRUE (schematic->XsaveCompiledSchematic (target, hash, level, errorText));
    EXPECT_EQ (module->XgetBinding()->XgetDeviceID(), 0x55u) << "without tables the binding is left alone";

    DeviceRemapTables tables;
    tables.deviceKeys[7] = 0x0011223344556677ull;
    // Owner 7 is in the table, so this compile replaces 0x55 in the module itself and not just in
    // the written file.
    ASSERT_TRUE (schematic->XsaveCompiledSchematic (target, tables, hash, level, errorText));
    EXPECT_EQ (module->XgetBinding()->XgetDeviceID(), 0x0011223344556677ull);
    // The file holds the key in decimal: 0x0011223344556677 is 4822678189205111.
    EXPECT_TRUE (target.loadFileAsString().contains ("DEVICE_PHYSICAL_ID=\"4822678189205111\"")) << "the file holds the resolved key";
}

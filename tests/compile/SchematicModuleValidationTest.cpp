/*
 * Runs the module validation of a schematic against a device's processor name and the schematic's
 * own sampling rate, and compares the returned verdict, the message text and the valid flags of
 * two modules. The fixture loads both modules through the compile fixture, then applies the rate.
 * Each validation writes the processor name into the fixture's device and appends its refusals to
 * a shared text, so a second run needs that text cleared first.
 */
#include "XLogCapture.h"
#include "XSchematicCompileTestObjects.h"

namespace
{
    using namespace CompileTestModules;

    /** Validation definitions: "Gain" runs on SHARC only; "Rate" does not run at codes 1 and 2,
        nor at the code 5 that no device offers. */
    constexpr int gainType = 53, rateType = 54;

    juce::String validationDefinitions()
    {
        return compileDefinitions()
               + "<DEFINITION ID=\"53\" NAME=\"GainDef\" DESC=\"Gain\" SUPPORTED_PROCESSOR=\"(SHARC)\">"
                 "<IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\"/></DEFINITION>"
                 "<DEFINITION ID=\"54\" NAME=\"RateDef\" DESC=\"Rate\" EXCLUDED_SAMPLING_RATE=\"1,2;5\">"
                 "<IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\"/></DEFINITION>";
    }

    juce::String validationModules()
    {
        return moduleElement (gainType, 10, "Gain 1") + moduleElement (rateType, 11, "Rate 1");
    }

    struct ValidationFixture
    {
        // Family 1 is the rack and 0 the compact schematic. The document is written with rate code
        // 0, and the wanted code is set on the loaded schematic afterwards, skipped when loading
        // failed so that the test's own assertion can report it.
        explicit ValidationFixture (int family, int rate = 0)
            : compile (schematicDocument (family, 1, 0, validationModules()), validationDefinitions())
        {
            if (compile.schematic != nullptr)
                compile.schematic->setSamplingRate (rate);
        }

        bool validate (const juce::String& processor)
        {
            compile.device.processor = processor;
            return compile.schematic->XvalidateDSPModules (&compile.device, nullptr, text);
        }

        // A module that cannot be found counts as not valid, so a false result alone does not
        // prove that the module was refused.
        bool valid (juce::uint16 identifier) const
        {
            auto* module = compile.module (identifier);
            return module != nullptr && module->isValid();
        }

        XCompileFixture compile;
        XScopedTextTables texts;
        juce::String text;
    };

    // The space before the line break is part of the expected text. The rate line is completed in
    // each case by the rate and a line break.
    const juce::String gainRefused ("\"Gain 1\" -- DSP module type \"Gain\" is not supported by device model \n");
    const juce::String rateRefusedStart ("\"Rate 1\" -- DSP module type \"Rate\" is not supported for device sampling rate : ");
}

//==============================================================================
TEST (SchematicModuleValidation, ARefusedProcessorAppendsLineAAfterWhatTheTextHeld)
{
    ValidationFixture fixture (1);
    ASSERT_NE (fixture.compile.schematic, nullptr);
    fixture.text = "earlier\n";

    EXPECT_FALSE (fixture.validate ("SHARC+"));
    EXPECT_EQ (fixture.text, "earlier\n" + gainRefused);
    EXPECT_FALSE (fixture.valid (10));
    EXPECT_TRUE (fixture.valid (11));
}

TEST (SchematicModuleValidation, RackModulesAreCheckedAgainstTheSamplingRateCompactOnesNever)
{
    struct Case { const char* name; int family, rate; bool accepted; juce::String text; };

    // Codes 1 and 2 print as their frequency, while 5 has no name and prints as the bare number.
    // It also stands behind the semicolon of "1,2;5", so its refusal shows that both separators
    // are read.
    const Case cases[] =
    {
        { "rack at 48KHz", 1, 0, true, {} },
        { "rack at 96KHz", 1, 1, false, rateRefusedStart + "96KHz\n" },
        { "rack at 192KHz", 1, 2, false, rateRefusedStart + "192KHz\n" },
        { "rack at a code no device offers", 1, 5, false, rateRefusedStart + "5\n" },
        { "compact at 96KHz", 0, 1, true, {} },
        { "compact at 192KHz", 0, 2, true, {} },
    };

    for (const auto& c : cases)
    {
        ValidationFixture fixture (c.family, c.rate);
        ASSERT_NE (fixture.compile.schematic, nullptr) << c.name;

        EXPECT_EQ (fixture.validate ("SHARC"), c.accepted) << c.name;
        EXPECT_EQ (fixture.text, c.text) << c.name;
        EXPECT_TRUE (fixture.valid (10)) << c.name;
        EXPECT_EQ (fixture.valid (11), c.accepted) << c.name;
    }
}

TEST (SchematicModuleValidation, AnEmptyProcessorNameRefusesEveryModuleWithLineA)
{
    // Rate code 1 would refuse "Rate 1" on its own, yet the processor line appears in its place:
    // the processor is checked first, and a module refused there gets one line.
    ValidationFixture fixture (1, 1);
    ASSERT_NE (fixture.compile.schematic, nullptr);

    EXPECT_FALSE (fixture.validate ({}));
    EXPECT_EQ (fixture.text, gainRefused
                                 + "\"Rate 1\" -- DSP module type \"Rate\" is not supported by device model \n");
    EXPECT_FALSE (fixture.valid (10));
    EXPECT_FALSE (fixture.valid (11));
}

TEST (SchematicModuleValidation, EachCallSetsTheValidFlagsAfresh)
{
    ValidationFixture fixture (1);
    ASSERT_NE (fixture.compile.schematic, nullptr);

    EXPECT_FALSE (fixture.validate ("DSP56"));
    EXPECT_FALSE (fixture.valid (10));

    fixture.text.clear();
    EXPECT_TRUE (fixture.validate ("SHARC"));
    EXPECT_TRUE (fixture.valid (10));
    EXPECT_TRUE (fixture.valid (11));
    EXPECT_EQ (fixture.text, "");
}

TEST (SchematicModuleValidation, WithoutADeviceRefusesWithSCH0007AndTouchesNoFlag)
{
    ValidationFixture fixture (1);
    ASSERT_NE (fixture.compile.schematic, nullptr);
    // One flag starts false and the other stays true, so a write in either direction would be
    // noticed.
    fixture.compile.module (10)->setValid (false);
    XLogCapture log;

    EXPECT_FALSE (fixture.compile.schematic->XvalidateDSPModules (nullptr, nullptr, fixture.text));
    EXPECT_EQ (fixture.text, "Internal Error! Code=SCH0007\n");
    EXPECT_TRUE (log.hasMessage ("XSchematicContainer::XvalidateDSPModules: Null device passed in. Abort!"));
    EXPECT_FALSE (fixture.valid (10));
    EXPECT_TRUE (fixture.valid (11));
}

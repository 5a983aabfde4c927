/*
 * Checks how a parameter definition turns one XML element into limits, texts, conversions and a
 * web description. A test hands load a string of attributes, load wraps them in an element and
 * feeds it to a fresh definition, and the test then queries that object. Limits and steps are raw
 * integers, and PRECISION says how many of their decimal digits lie behind the point. The larger
 * tests keep inputs and expected results side by side in a table, and their loops stream the input
 * into the message so that a failing row can be told apart.
 */
#include "XDefinitionTestDocuments.h"
#include "model/XParameterDefinition.h"
#include "XRefusingOutputStream.h"

#include <gtest/gtest.h>

namespace
{
    // The attributes are pasted in unchanged, so the caller supplies the quotes and any escaping
    // XML needs. Text that does not parse leaves the definition as it was constructed, and the
    // mistake then shows up as failed expectations instead of a null dereference.
    template <typename Definition = XDSPParameterDefinition>
    std::unique_ptr<Definition> load (const juce::String& attributes)
    {
        const auto element = parseElement ("<DSP_PARAMETER " + attributes + "/>");
        auto definition = std::make_unique<Definition>();

        if (element != nullptr)
            definition->XloadXML (element.get());

        return definition;
    }

    // A count of 0 makes the definition list its own value texts, while a positive count takes
    // that many from texts. A refused write fails the calling test here, so the test of refusals
    // calls XwriteWebDescription directly.
    juce::String webDescription (const XParameterDefinition& definition, int count, const juce::StringArray& texts = {})
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (definition.XwriteWebDescription (stream, count, texts));
        return stream.toString();
    }
}

TEST (ParameterDefinition, ReadsItsAttributesWithTheirDefaults)
{
    const auto defaults = load ("ID=\"0\" NAME=\"Gain\"");
    EXPECT_EQ (defaults->XgetID(), 0) << "identifier 0 is a valid parameter";
    EXPECT_TRUE (defaults->XisZeroIDAllowed());
    EXPECT_EQ (defaults->XgetMaximum(), 1);
    EXPECT_EQ (defaults->XgetMinimum(), 0);
    EXPECT_EQ (defaults->XgetStep(), 1);
    EXPECT_EQ (defaults->XgetDefaultValue(), juce::var (0));
    EXPECT_TRUE (defaults->XisPresettable());
    EXPECT_TRUE (defaults->XisCurrentValueParameter());

    const auto full = load ("ID=\"12\" NAME=\"Frequency\" VT=\"2\" DEFAULT=\"1000.5\" D_MAX=\"200000\" D_MIN=\"200\" "
                            "D_STEP=\"10\" UNIT=\"Hz\" PRECISION=\"1\" NOREAD=\"TRUE\" MODTYPE=\"261\" "
                            "NON_CURRENT_VALUE_PARAM=\"TRUE\" NO_PRESET=\"TRUE\" DUPLICATE_POLICY=\"CHANNEL_AUX\"");
    EXPECT_EQ (full->XgetID(), 12);
    EXPECT_EQ (full->XgetValueType(), 2);
    EXPECT_DOUBLE_EQ ((double) full->XgetDefaultValue(), 1000.5);
    EXPECT_EQ (full->XgetMaximum(), 200000);
    EXPECT_EQ (full->XgetMinimum(), 200);
    EXPECT_EQ (full->XgetStep(), 10);
    EXPECT_EQ (full->XgetUnit(), "Hz");
    EXPECT_EQ ((int) full->XgetPrecision(), 1);
    EXPECT_TRUE (full->XisNoRead());
    // The attribute is 261, which is 256 + 5, so the low eight bits leave 5.
    EXPECT_EQ ((int) full->XgetModuleType(), 5) << "8 bits kept";
    EXPECT_FALSE (full->XisCurrentValueParameter());
    EXPECT_FALSE (full->XisPresettable());
    EXPECT_EQ (full->XgetDuplicatePolicy(), 5);
}

TEST (ParameterDefinition, DefaultValuesAreConvertedByTheValueType)
{
    // With value type 0 the reading stops at the first character that cannot belong to the
    // integer, so the unit behind -12 does no harm.
    EXPECT_EQ (load ("VT=\"0\" DEFAULT=\"-12dB\"")->XgetDefaultValue(), juce::var (-12));
    EXPECT_EQ (load ("VT=\"1\" DEFAULT=\"1\"")->XgetDefaultValue(), juce::var (true));
    // Value type 1 goes by the number: "1" is true, but the word TRUE gives false, unlike the flag
    // attributes such as NOREAD, where TRUE sets the flag.
    EXPECT_EQ (load ("VT=\"1\" DEFAULT=\"TRUE\"")->XgetDefaultValue(), juce::var (false));
    EXPECT_EQ (load ("VT=\"3\" DEFAULT=\"Hello\"")->XgetDefaultValue(), juce::var ("Hello"));

    const auto binary = load ("VT=\"4\" DEFAULT=\"0a ff\"")->XgetDefaultValue();
    // Value type 4 reads hexadecimal text, and the space between the two bytes is skipped. The
    // pointer is asserted first because the comparison dereferences it.
    ASSERT_NE (binary.getBinaryData(), nullptr);
    EXPECT_EQ (*binary.getBinaryData(), juce::MemoryBlock ("\x0a\xff", 2));
}

TEST (ParameterDefinition, MappedValuesGiveOneChoicePerValueOfTheRange)
{
    // STR_2 is left out on purpose and STR_5 lies outside the range. The choice list follows the
    // range, so it has three entries with an empty third one, while the value map follows the
    // attributes and holds 0, 1 and 5.
    const auto definition = load ("MAP_STR=\"TRUE\" D_MIN=\"0\" D_MAX=\"2\" STR_0=\"Off\" STR_1=\"On\" STR_5=\"Outside\"");

    EXPECT_TRUE (definition->XisValueMapped());
    EXPECT_EQ (definition->XgetChoiceTexts(), juce::StringArray ({ "Off", "On", "" }));
    // An item number is the value plus one, so value 0 gets item 1.
    EXPECT_EQ (definition->XgetChoiceItemNumbers(), juce::Array<int> ({ 1, 2, 3 }));
    EXPECT_EQ (definition->XgetValueMap().size(), 3u);
    EXPECT_EQ (definition->XgetValueText (1), "On");
    EXPECT_EQ (definition->XgetValueText (2), "2") << "a value without text is formatted";
    EXPECT_EQ (definition->XgetValueText (5), "Outside");
    EXPECT_EQ (definition->XgetMinimumText(), "Off");
    EXPECT_EQ (definition->XgetMaximumText(), "2");
}

TEST (ParameterDefinition, MappedTextsApplyOnlyFromZeroTo256)
{
    const auto definition = load ("MAP_STR=\"TRUE\" D_MIN=\"-1\" D_MAX=\"300\" STR_0=\"Zero\" STR_256=\"Last\" "
                                  "STR_257=\"Never read\"");

    EXPECT_EQ (definition->XgetValueText (256), "Last");
    EXPECT_EQ (definition->XgetValueText (257), "257");
    EXPECT_EQ (definition->XgetValueText (300), "300");
    EXPECT_EQ (definition->XgetValueText (-1), "-1");
    // The range runs from -1 to 300, but the choices cover just the part that can have texts. They
    // start at value 0, so the last one, value 256, has item number 257.
    EXPECT_EQ (definition->XgetChoiceTexts().size(), 257) << "values 0 to 256 inside the range";
    EXPECT_EQ (definition->XgetChoiceItemNumbers().getLast(), 257);
}

TEST (ParameterDefinition, OnlyExactValueTextNamesAreRead)
{
    // A long run of digits must not overflow the reading of the number.
    const auto definition = load ("MAP_STR=\"TRUE\" D_MIN=\"0\" D_MAX=\"2\" STR_01=\"Padded\" str_1=\"Lower case\" "
                                  "XSTR_1=\"Prefixed\" STR_1x=\"Suffixed\" STR_2=\"Two\" "
                                  "STR_99999999999999999999=\"Too long\" STR_0001=\"Four digits\"");

    // Of all these names only STR_2 counts. STR_01 and STR_0001 do not stand for value 1, and
    // neither does a name with another case, a prefix or a suffix, so values 0 and 1 stay without
    // text.
    EXPECT_EQ (definition->XgetChoiceTexts(), juce::StringArray ({ "", "", "Two" }));
    EXPECT_EQ (definition->XgetValueMap().size(), 1u);
}

TEST (ParameterDefinition, ShortIntegerRangesGetAChoiceListUpToNineteenSteps)
{
    // Columns are the attributes, the number of choices and the first item number. The count is
    // (maximum - minimum) / step + 1: 5 to 100 in steps of 5 is 19 steps and 20 choices, while 0
    // to 20 in steps of 1 is one step too many and gives no list. A step of 0, a negative minimum,
    // a precision other than 0 or reversed limits give none either. In the last row, adding the
    // step of 100 to the minimum would overflow an int, so the list must end after one choice.
    const std::tuple<const char*, int, int> cases[] =
    {
        { "D_MIN=\"0\" D_MAX=\"19\" D_STEP=\"1\"", 20, 1 },
        { "D_MIN=\"0\" D_MAX=\"20\" D_STEP=\"1\"", 0, 0 },
        { "D_MIN=\"5\" D_MAX=\"100\" D_STEP=\"5\"", 20, 6 },
        { "D_MIN=\"0\" D_MAX=\"19\" D_STEP=\"0\"", 0, 0 },
        { "D_MIN=\"-1\" D_MAX=\"5\" D_STEP=\"1\"", 0, 0 },
        { "D_MIN=\"0\" D_MAX=\"5\" D_STEP=\"1\" PRECISION=\"1\"", 0, 0 },
        { "D_MIN=\"6\" D_MAX=\"5\" D_STEP=\"1\"", 0, 0 },
        { "D_MIN=\"2147483640\" D_MAX=\"2147483647\" D_STEP=\"100\"", 1, 2147483641 },
    };

    for (const auto& [attributes, choices, firstItem] : cases)
    {
        const auto definition = load (attributes);
        EXPECT_EQ (definition->XgetChoiceTexts().size(), choices) << attributes;
        EXPECT_EQ (definition->XgetChoiceItemNumbers().size(), choices) << attributes;

        if (choices > 0)
        {
            EXPECT_EQ (definition->XgetChoiceItemNumbers()[0], firstItem) << attributes;
            // The text shows the value itself, one less than the item number: item 6 reads "5".
            EXPECT_EQ (definition->XgetChoiceTexts()[0], juce::String (firstItem - 1)) << attributes;
        }
    }
}

TEST (ParameterDefinition, DisplayFormatFollowsPrecisionAndStep)
{
    // The decimals shown are the precision less the digits the step makes pointless: precision 3
    // with step 10 shows two, with step 100 one. A step of 0 counts like 1 here. Precision 4 shows
    // no decimals at all, so 12345, which is 1.2345, reads "1".
    const std::tuple<int, int, int, const char*, const char*> cases[] =
    {
        // precision, step, raw, format, text
        { 2, 1, 1234, "%.2f", "12.34" },
        { 3, 10, 1234, "%.2f", "1.23" },
        { 3, 100, 1234, "%.1f", "1.2" },
        { 3, 1, 1234, "%.3f", "1.234" },
        { 1, 10, 1234, "%.0f", "123" },
        { 4, 1, 12345, "%.0f", "1" },
        { 0, 1, -5, "%.0f", "-5" },
        { 1, 1, -15, "%.1f", "-1.5" },
        { 2, 1, -1, "%.2f", "-0.01" },
        { 2, 0, 5, "%.2f", "0.05" },
        { 65535, 1, 1, "%.0f", "0" }, // precision taken as 9
    };

    for (const auto& [precision, step, raw, format, text] : cases)
    {
        const auto definition = load ("PRECISION=\"" + juce::String (precision) + "\" D_STEP=\"" + juce::String (step) + "\"");
        const auto label = juce::String (precision) + "/" + juce::String (step);
        EXPECT_EQ (definition->XgetDisplayFormat(), format) << label;
        EXPECT_EQ (definition->XgetValueText (raw), text) << label;
    }
}

TEST (ParameterDefinition, ConvertsBetweenRawAndRealValues)
{
    struct Case { int precision; int step; int raw; double value; double real; };
    // XrawToReal only divides by the scale, while XrawToValue also rounds to the decimals shown.
    // Raw 1235 at precision 3 is 1.235, and step 10 leaves two decimals, so the value is 1.24.
    const Case cases[] =
    {
        { 2, 1, 1234, 12.34, 12.34 },
        { 3, 10, 1235, 1.24, 1.235 },   // shown to two decimals
        { 3, 10, -1235, -1.24, -1.235 },// half away from zero below zero too
        { 1, 10, -15, -2.0, -1.5 },
        { 0, 1, 7, 7.0, 7.0 },
    };

    for (const auto& c : cases)
    {
        const auto definition = load ("PRECISION=\"" + juce::String (c.precision) + "\" D_STEP=\"" + juce::String (c.step) + "\"");
        EXPECT_DOUBLE_EQ (definition->XrawToValue (c.raw), c.value) << c.raw;
        EXPECT_DOUBLE_EQ (definition->XrawToReal (c.raw), c.real) << c.raw;
    }

    // Columns are precision, value and raw result. Halves go up here, not away from zero as in
    // XrawToValue: 2.5 gives 3, but -2.5 gives -2. Results beyond an int are clamped to its
    // limits, and a value that is not a number gives 0.
    const std::tuple<int, double, int> toRaw[] =
    {
        { 3, 0.0049, 5 }, { 0, -1.5, -1 }, { 0, -2.5, -2 }, { 0, 2.5, 3 }, { 1, -0.04, 0 }, { 2, 12.345, 1235 },
        { 0, 1.0e12, 2147483647 }, { 0, -1.0e12, -2147483647 - 1 }, { 0, std::nan (""), 0 },
        { 9, 3.0, 2147483647 }, // 3e9 does not fit: clamped
    };

    for (const auto& [precision, value, raw] : toRaw)
    {
        const auto definition = load ("PRECISION=\"" + juce::String (precision) + "\"");
        EXPECT_EQ (definition->XvalueToRaw (value), raw) << value << " at precision " << precision;
    }
}

TEST (ParameterDefinition, ScaleFactorAndRealRange)
{
    const auto definition = load ("PRECISION=\"3\" D_MIN=\"-1000\" D_MAX=\"2500\"");
    EXPECT_EQ (definition->XgetScaleFactor(), 1000);
    EXPECT_DOUBLE_EQ (definition->XgetRealMinimum(), -1.0);
    EXPECT_DOUBLE_EQ (definition->XgetRealMaximum(), 2.5);
    EXPECT_EQ (load ("PRECISION=\"0\"")->XgetScaleFactor(), 1);
    // The scale is ten to the power of the precision, which is held at 9 because the next power no
    // longer fits an int.
    EXPECT_EQ (load ("PRECISION=\"12\"")->XgetScaleFactor(), 1000000000);
}

TEST (ParameterDefinition, StepOverridesAndClamps)
{
    const auto definition = load ("D_MIN=\"-10\" D_MAX=\"10\" D_STEP=\"5\"");

    EXPECT_EQ (definition->XgetEffectiveStep (XParameterDefinition::XnoStepOverride), 5);
    // An override can only widen the step: 2 is below the definition's own 5 and is ignored, while
    // 8 replaces it.
    EXPECT_EQ (definition->XgetEffectiveStep (2), 5);
    EXPECT_EQ (definition->XgetEffectiveStep (8), 8);
    EXPECT_EQ (definition->XclampToMinimum (-11), -10);
    EXPECT_EQ (definition->XclampToMinimum (3), 3);
    EXPECT_EQ (definition->XclampToMaximum (11), 10);
}

TEST (ParameterDefinition, SnapsDownOntoTheGridThatStartsAtTheLowerLimit)
{
    const auto none = XParameterDefinition::XnoStepOverride;
    // The grid starts at D_MIN, not at the lower argument: with D_MIN 3 and step 5, 107 lies 104
    // above the start, 104 % 5 is 4, and the result is 103. A raw value above D_MAX comes back
    // unchanged. The last row spans the full int range, so the distance to the minimum needs 64
    // bits, and its expected value is worked out in long long for that reason.
    const std::tuple<const char*, int, int, int, int, int> cases[] =
    {
        // attributes, raw, upper, lower, override, result
        { "D_MIN=\"0\" D_MAX=\"1000\" D_STEP=\"5\"", 107, 1000, 0, none, 105 },
        { "D_MIN=\"3\" D_MAX=\"1000\" D_STEP=\"5\"", 107, 1000, 0, none, 103 },
        { "D_MIN=\"0\" D_MAX=\"1000\" D_STEP=\"5\"", 0, 1000, 0, none, 0 },        // on the lower limit
        { "D_MIN=\"0\" D_MAX=\"1000\" D_STEP=\"5\"", 1000, 1000, 0, none, 1000 },  // on the upper limit
        { "D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"5\"", 107, 1000, 0, none, 107 },     // beyond the maximum
        { "D_MIN=\"0\" D_MAX=\"1000\" D_STEP=\"5\"", 107, 1000, 0, 20, 100 },      // larger override
        { "D_MIN=\"0\" D_MAX=\"1000\" D_STEP=\"0\"", 107, 1000, 0, none, 107 },    // step 0
        { "D_MIN=\"-2147483648\" D_MAX=\"2147483647\" D_STEP=\"7\"", 2147483600, 2147483647, -2147483647 - 1, none,
          2147483600 - (int) ((2147483600LL + 2147483648LL) % 7) },
    };

    for (const auto& [attributes, raw, upper, lower, stepOverride, expected] : cases)
        EXPECT_EQ (load (attributes)->XsnapToStep (raw, upper, lower, stepOverride), expected) << attributes << " raw " << raw;
}

TEST (ParameterDefinition, WebDescriptionWritesTheRangeAndEscapedValueTexts)
{
    EXPECT_EQ (webDescription (*load ("D_MIN=\"-10\" D_MAX=\"10\" D_STEP=\"2\""), 0), "max:10, min:-10, step:2,\n");

    const auto mapped = load ("MAP_STR=\"TRUE\" D_MIN=\"0\" D_MAX=\"2\" STR_0=\"Off\" STR_1=\"On\"");
    // Value 2 has no text of its own, so its number is written in the list, where XgetChoiceTexts
    // would leave it empty.
    EXPECT_EQ (webDescription (*mapped, 0), "max:2, min:0, step:1,\nmapStr:true, str:[\"Off\", \"On\", \"2\"],\n");
    // The list ends at the count or at the last text given, whichever comes first: two of three
    // here, and one when five are asked for below.
    EXPECT_EQ (webDescription (*mapped, 2, { "A", "B", "C" }), "max:2, min:0, step:1,\nmapStr:true, str:[\"A\", \"B\"],\n");
    EXPECT_EQ (webDescription (*mapped, 5, { "A" }), "max:2, min:0, step:1,\nmapStr:true, str:[\"A\"],\n");

    // Pairs of input and written form. A closing tag inside a script block would end the block
    // early, so the slash after a less-than sign gets a backslash, which a script string reads as
    // the same text. Opening tags stay as they are.
    const std::pair<const char*, const char*> escapes[] =
    {
        { "say \"hi\"", "say \\\"hi\\\"" },
        { "it's", "it\\'s" },
        { "back\\slash", "back\\\\slash" },
        { "two\nlines\r", "two\\nlines\\r" },
        { "</script><script>alert(1)</script>", "<\\/script><script>alert(1)<\\/script>" },
    };

    for (const auto& [text, written] : escapes)
        EXPECT_EQ (webDescription (*mapped, 1, { text }),
                   juce::String ("max:2, min:0, step:1,\nmapStr:true, str:[\"") + written + "\"],\n") << text;
}

TEST (ParameterDefinition, WebValueListsOfTheWholeRangeStopAtTheBound)
{
    // The widest range once asked for four billion texts.
    const auto widest = load ("MAP_STR=\"TRUE\" D_MIN=\"-2147483648\" D_MAX=\"2147483647\" STR_0=\"Zero\"");
    const auto text = webDescription (*widest, 0);
    const auto list = text.fromFirstOccurrenceOf ("str:[", false, false).upToLastOccurrenceOf ("]", false, false);

    juce::StringArray values;
    // The quote character is passed so that a comma inside a quoted text would not split it. The
    // quotes stay on the tokens, and trim removes the space behind each comma.
    values.addTokens (list, ",", "\"");
    EXPECT_EQ (values.size(), 65536);
    EXPECT_EQ (values[0].trim(), "\"-2147483648\"");
    // The list starts at the minimum, so entry 65535 is -2147483648 + 65535 = -2147418113.
    EXPECT_EQ (values[65535].trim(), "\"-2147418113\"");

    const auto near = load ("MAP_STR=\"TRUE\" D_MIN=\"0\" D_MAX=\"65535\" STR_0=\"Zero\"");
    EXPECT_TRUE (webDescription (*near, 0).contains ("\"65535\"],")) << "a list up to the bound is whole";
}

TEST (ParameterDefinition, WebValueListsTakeLinearTime)
{
    // 90,000 values once took a minute: the list text was copied at every append.
    const auto mapped = load ("MAP_STR=\"TRUE\" D_MIN=\"0\" D_MAX=\"1\"");
    juce::StringArray texts;

    // The count is above the 65536 entries at which a list of the definition's own range stops,
    // yet the last text must still appear, so that bound does not apply to texts passed in.
    for (int i = 0; i < 90000; ++i)
        texts.add ("value \"" + juce::String (i) + "\" </b>");

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto text = webDescription (*mapped, texts.size(), texts);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    // On failure just the last 40 characters are printed, since the whole text has more than
    // 90,000 entries' worth of characters.
    EXPECT_TRUE (text.endsWith ("\"value \\\"89999\\\" <\\/b>\"],\n")) << text.getLastCharacters (40);
    EXPECT_LT (elapsed, 5000.0);

    // One long text with many escapes is linear too.
    const auto escapes = juce::String::repeatedString ("\"", 1000000);
    const auto escapeStarted = juce::Time::getMillisecondCounterHiRes();
    // Each of the million quotes becomes two characters. The other 45 are the range line with its
    // line break (22), the start of the list up to the opening quote (19) and its end (4).
    EXPECT_EQ (webDescription (*mapped, 1, { escapes }).length(), 2000000 + 45);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - escapeStarted, 5000.0);
}

TEST (ParameterDefinition, WebDescriptionReportsARefusedWrite)
{
    const auto mapped = load ("MAP_STR=\"TRUE\" D_MAX=\"1\"");

    XRefusingOutputStream none (0);
    EXPECT_FALSE (mapped->XwriteWebDescription (none, 0, {}));
    XRefusingOutputStream one (1);
    EXPECT_FALSE (mapped->XwriteWebDescription (one, 0, {}));
    XRefusingOutputStream all (-1);
    EXPECT_TRUE (mapped->XwriteWebDescription (all, 0, {}));
}

TEST (ParameterDefinition, DuplicatePolicyAndMiniControlTypeCompareExactly)
{
    // AUX_CHNL0 and PER_AUX_CHNL0 share code 4. Case matters, and a text that is unknown or empty
    // gives 0.
    const std::pair<const char*, int> policies[] =
    {
        { "MODULE", 1 }, { "CHANNEL", 2 }, { "AUX", 3 }, { "AUX_CHNL0", 4 }, { "CHANNEL_AUX", 5 },
        { "PER_AUX_CHNL0", 4 }, { "NONE", 0 }, { "module", 0 }, { "", 0 },
    };

    for (const auto& [text, code] : policies)
        EXPECT_EQ (load (juce::String ("DUPLICATE_POLICY=\"") + text + "\"")->XgetDuplicatePolicy(), code) << text;

    const std::pair<const char*, int> miniControls[] =
    {
        { "MINI_CONTROL_DIAL", 1 }, { "MINI_CONTROL_BUTTON", 2 }, { "MINI_CONTROL_DIAL_BUTTON", 3 },
        { "mini_control_dial", 0 }, { "DIAL", 0 },
    };

    for (const auto& [text, code] : miniControls)
        EXPECT_EQ (load (juce::String ("MINI_CONTROL_TYPE=\"") + text + "\"")->XgetMiniControlType(), code) << text;
}

TEST (ParameterDefinition, DSPParametersReadTheir3rdPartyAndHardwareFlags)
{
    // THIRD_TYPE is 258, which is 256 + 2, so the low eight bits leave 2.
    const auto definition = load ("ID=\"4\" MIC_PRE_PARAM=\"TRUE\" HW_LOGIC_OUT_PARAM=\"TRUE\" THIRD_TOGGLE=\"TRUE\" "
                                  "THIRD_INC=\"TRUE\" THIRD_TYPE=\"258\" THIRD_STRING_TYPE=\"3\"");

    EXPECT_TRUE (definition->XisMicPreParameter());
    EXPECT_TRUE (definition->XisHardwareLogicOutParameter());
    EXPECT_TRUE (definition->XisThirdPartyToggle());
    EXPECT_TRUE (definition->XisThirdPartyIncrement());
    EXPECT_EQ ((int) definition->XgetThirdPartyType(), 2);
    EXPECT_EQ ((int) definition->XgetThirdPartyStringType(), 3);

    // The other definition type loads from the same element, and an attribute meant for DSP
    // parameters does not disturb its identifier.
    const auto plain = load<XCTLParameterDefinition> ("ID=\"4\" MIC_PRE_PARAM=\"TRUE\"");
    EXPECT_EQ (plain->XgetID(), 4);
}

/*
 * Covers loading a module definition: its flags and texts, its parameters, its processor and
 * sampling-rate rules, its cost figures and the choices for bands and delays. Every test composes
 * the XML, loads it through the helper and reads the result back. Parameters are filed under a key
 * made from the low byte of their ID, and both loading and lookup go through that mapping, so
 * different IDs can meet in one key. Data that does not fit is left out while the rest of the
 * definition still loads, and for parameters this is seen in the captured log.
 */
#include "model/XDSPModuleDefinition.h"
#include "XDefinitionTestDocuments.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // Null means that the text did not parse or that the load did not return the ID 1 written into
    // the element.
    std::unique_ptr<XDSPModuleDefinition> load (const juce::String& children, const juce::String& attributes = {})
    {
        const auto element = parseElement ("<DEFINITION ID=\"1\" NAME=\"Gain\" " + attributes + ">" + children + "</DEFINITION>");
        auto definition = std::make_unique<XDSPModuleDefinition>();

        if (element == nullptr || definition->XloadXML (element.get()) != 1)
            return {};

        return definition;
    }
}

TEST (DSPModuleDefinition, ReadsItsFlagsAndTexts)
{
    // NO_PRESET is the one flag here with a reversed getter: TRUE makes XisPresettable false, and
    // leaving it out, as in the plain definition below, makes it true.
    const auto definition = load ({}, "SUPPORTED_PROCESSOR=\"(P1)(P2)\" EXCLUDED_SAMPLING_RATE=\"2\" "
                                      "EXCLUSIVE_MOD_ID=\"65 66\" OBSOLETE=\"TRUE\" IS_SIGNAL_SOURCE=\"TRUE\" "
                                      "IS_SIGNAL_OUTPUT=\"TRUE\" IS_USE_AUX=\"TRUE\" IS_MULTI_FREQUENCY=\"TRUE\" "
                                      "IS_PHYSICAL_IO=\"TRUE\" IS_NETWORK_IO=\"TRUE\" IS_XIO_NETWORK_IO=\"TRUE\" "
                                      "NO_PRESET=\"TRUE\" SUPPORT_EXPORT_CONFIG=\"TRUE\"");
    ASSERT_NE (definition, nullptr);

    EXPECT_EQ (definition->XgetSupportedProcessors(), "(P1)(P2)");
    EXPECT_EQ (definition->XgetExcludedSamplingRates(), "2");
    EXPECT_EQ (definition->XgetExclusiveModuleIDs(), juce::Array<int> ({ 65, 66 }));
    EXPECT_TRUE (definition->XisObsolete());
    EXPECT_TRUE (definition->XisSignalSource());
    EXPECT_TRUE (definition->XisSignalOutput());
    EXPECT_TRUE (definition->XusesAuxiliaryIndex());
    EXPECT_TRUE (definition->XisMultiFrequency());
    EXPECT_TRUE (definition->XisPhysicalIO());
    EXPECT_TRUE (definition->XisNetworkIO());
    EXPECT_TRUE (definition->XisExpanderNetworkIO());
    EXPECT_FALSE (definition->XisPresettable());
    EXPECT_TRUE (definition->XsupportsConfigurationExport());

    const auto plain = load ({});
    ASSERT_NE (plain, nullptr);
    EXPECT_TRUE (plain->XisPresettable());
    EXPECT_FALSE (plain->XisObsolete());
}

TEST (DSPModuleDefinition, ASecondParameterWithTheSameKeyIsDroppedWithALogLine)
{
    XLogCapture log (1);
    // 259 - 256 = 3, so the CTL parameter meets the key of the first DSP one and is dropped
    // although its ID and kind differ. The log names the key, which is why both lines end in 3.
    const auto definition = load ("<DSP_PARAMETER ID=\"3\" NAME=\"First\"/>"
                                  "<DSP_PARAMETER ID=\"3\" NAME=\"Second\"/>"
                                  "<CTL_PARAMETER ID=\"259\" NAME=\"Third\"/>"
                                  "<DSP_PARAMETER ID=\"0\" NAME=\"Zero\"/>");
    ASSERT_NE (definition, nullptr);

    EXPECT_EQ (log.getMessages(), juce::StringArray ({ "XDSPModuleDefinition->XloadXML: Duplicate parameter ID :3",
                                                       "XDSPModuleDefinition->XloadXML: Duplicate parameter ID :3" }));
    ASSERT_NE (definition->xfindParameterDefinitionByIndex (3), nullptr);
    EXPECT_EQ (definition->xfindParameterDefinitionByIndex (3)->XgetName(), "First");
    EXPECT_EQ (definition->XgetParameterIDs(), juce::Array<int> ({ 3, 0 })) << "DSP parameters before CTL ones";
    // Key 0 is valid, and the cast shows that the entry was built as a DSP parameter.
    EXPECT_NE (dynamic_cast<XDSPParameterDefinition*> (definition->xfindParameterDefinitionByIndex (0)), nullptr);
}

TEST (DSPModuleDefinition, ParameterIdentifiersMapToSignedByteKeys)
{
    XLogCapture log (1);
    // 200 and 128 map to -56 and -128. Parameters with a negative key are not kept, and they are
    // logged with the same words as a repeated one. 127 is the highest ID that keeps its own
    // value.
    const auto definition = load ("<DSP_PARAMETER ID=\"200\" NAME=\"High\"/>"
                                  "<CTL_PARAMETER ID=\"259\" NAME=\"Wrapped\"/>"
                                  "<DSP_PARAMETER ID=\"127\" NAME=\"Top\"/>"
                                  "<DSP_PARAMETER ID=\"128\" NAME=\"Over\"/>");
    ASSERT_NE (definition, nullptr);

    EXPECT_EQ (log.getMessages(), juce::StringArray ({ "XDSPModuleDefinition->XloadXML: Duplicate parameter ID :-56",
                                                       "XDSPModuleDefinition->XloadXML: Duplicate parameter ID :-128" }));
    EXPECT_EQ (definition->XgetParameterIDs(), juce::Array<int> ({ 127, 3 }));
    ASSERT_NE (definition->xfindParameterDefinitionByIndex (3), nullptr);
    EXPECT_EQ (definition->xfindParameterDefinitionByIndex (3)->XgetName(), "Wrapped");
    // The lookup maps its argument too: 259 becomes 3 and finds the CTL parameter that is listed
    // under 3.
    EXPECT_NE (dynamic_cast<XCTLParameterDefinition*> (definition->xfindParameterDefinitionByIndex (259)), nullptr);
    EXPECT_EQ (definition->xfindParameterDefinitionByIndex (200), nullptr);

    // The low byte is read as a signed number: 255 gives -1, and 256 starts again at 0.
    const std::pair<int, int> keys[] = { { 200, -56 }, { 259, 3 }, { 127, 127 }, { 128, -128 }, { 255, -1 }, { 256, 0 } };

    for (const auto& [identifier, key] : keys)
        EXPECT_EQ (XDSPModuleDefinition::XgetParameterKey (identifier), key) << identifier;
}

TEST (DSPModuleDefinition, SamplingRatesAreRefusedWhenTheirDigitsOccurInTheExcludedText)
{
    // Each row gives the excluded text and whether the rates 0, 1 and 2 are allowed. The digit is
    // searched for anywhere in the text, so "12" shuts out both 1 and 2 without a separator.
    const std::tuple<const char*, bool, bool, bool> cases[] =
    {
        { "", true, true, true },
        { "1 2", true, false, false },
        { "12", true, false, false },     // a substring search
        { "0", false, true, true },
    };

    for (const auto& [text, rate0, rate1, rate2] : cases)
    {
        const auto definition = load ({}, juce::String ("EXCLUDED_SAMPLING_RATE=\"") + text + "\"");
        ASSERT_NE (definition, nullptr);
        EXPECT_EQ (definition->xisSamplingRateAllowed (0), rate0) << text;
        EXPECT_EQ (definition->xisSamplingRateAllowed (1), rate1) << text;
        EXPECT_EQ (definition->xisSamplingRateAllowed (2), rate2) << text;
    }
}

TEST (DSPModuleDefinition, ProcessorsAreMatchedInParentheses)
{
    // P1 is in both lists. Once a supported list is given it alone decides, so P1 passes and P3,
    // which is in neither, does not.
    const auto supported = load ({}, "SUPPORTED_PROCESSOR=\"(P1)(P2)\" EXCLUDED_PROCESSOR=\"(P1)\"");
    ASSERT_NE (supported, nullptr);
    EXPECT_TRUE (supported->xisProcessorAllowed ("P1")) << "the supported list wins";
    EXPECT_TRUE (supported->xisProcessorAllowed ("P2"));
    // The name is searched for with its parentheses. "(P)" does not occur in "(P1)(P2)", whereas a
    // bare P would match both entries.
    EXPECT_FALSE (supported->xisProcessorAllowed ("P"));
    EXPECT_FALSE (supported->xisProcessorAllowed ("P3"));
    EXPECT_FALSE (supported->xisProcessorAllowed (""));

    // With only an excluded list the test turns round: a name passes unless it is listed, and the
    // parentheses again keep P apart from P1.
    const auto excluded = load ({}, "EXCLUDED_PROCESSOR=\"(P1)\"");
    ASSERT_NE (excluded, nullptr);
    EXPECT_FALSE (excluded->xisProcessorAllowed ("P1"));
    EXPECT_TRUE (excluded->xisProcessorAllowed ("P"));
    EXPECT_TRUE (excluded->xisProcessorAllowed ("P2"));

    // Without either list, a name is allowed as long as it is not empty.
    const auto open = load ({});
    ASSERT_NE (open, nullptr);
    EXPECT_TRUE (open->xisProcessorAllowed ("ANY"));
    EXPECT_FALSE (open->xisProcessorAllowed (""));
}

TEST (DSPModuleDefinition, CostElementsFillTheirFamily)
{
    // The memory lists have seven places. Three tokens fill the first three and leave zeros, nine
    // tokens lose the last two, and an empty text changes nothing. The Halvoran element comes
    // twice, once in lower case, to show that the name matches in either case and that both
    // elements write to the same family.
    const auto definition = load ("<DSP_DRAVIK_MIPS PER_CORE_LIMIT=\"2\" CH_ONLY=\"TRUE\" MIPS_HARDCODE=\"TRUE\" "
                                  "MIPS_BASE=\"100\" MIPS_1_CH=\"50\" MIPS_ADD_CH=\"20\" DM_HARDCODE=\"TRUE\" "
                                  "SINGLE_MIPS=\"TRUE\" SINGLE_MIPS_GROUP=\"55\" SINGLE_DM_GROUP=\"7\" "
                                  "SINGLE_DM_BASE=\"9\" MEM_BASE=\"1 2 3\" MEM_1_CH=\"1 2 3 4 5 6 7 8 9\" "
                                  "MEM_ADD_CH=\"\"/>"
                                  "<dsp_halvoran_mips MIPS_BASE=\"10\" MEM_BASE=\"4 4 4 4 4 4 4\"/>"
                                  "<DSP_HALVORAN_MIPS MEM_BASE=\"8\"/>");
    ASSERT_NE (definition, nullptr);

    const auto& rack = definition->XgetCost (1);
    EXPECT_EQ (rack.perCoreLimit, 2);
    EXPECT_TRUE (rack.channelOnly);
    EXPECT_TRUE (rack.mipsHardCoded);
    EXPECT_EQ (rack.mipsBase, 100);
    EXPECT_EQ (rack.mipsFirstChannel, 50);
    EXPECT_EQ (rack.mipsAdditionalChannel, 20);
    EXPECT_TRUE (rack.dataMemoryHardCoded);
    EXPECT_TRUE (rack.singleMips);
    EXPECT_EQ (rack.singleMipsGroup, 55);
    EXPECT_EQ (rack.singleDataMemoryGroup, 7);
    EXPECT_EQ (rack.singleDataMemoryBase, (std::array<int, 7> { { 9, 0, 0, 0, 0, 0, 0 } }));
    EXPECT_EQ (rack.memoryBase, (std::array<int, 7> { { 1, 2, 3, 0, 0, 0, 0 } }));
    EXPECT_EQ (rack.memoryFirstChannel, (std::array<int, 7> { { 1, 2, 3, 4, 5, 6, 7 } }));
    EXPECT_EQ (rack.memoryAdditionalChannel, (std::array<int, 7> {}));

    // Single numbers and lists behave differently when an element is repeated. The second one has
    // no MIPS_BASE, so the earlier 10 becomes 0, but its single MEM_BASE token replaces only the
    // first 4.
    const auto& compact = definition->XgetCost (0);
    EXPECT_EQ (compact.mipsBase, 0) << "the second element of the family overwrites what it gives";
    EXPECT_EQ (compact.memoryBase, (std::array<int, 7> { { 8, 4, 4, 4, 4, 4, 4 } })) << "entries without a token keep theirs";

    // A family other than 0 and 1 yields a cost of zeros, so callers get a usable object for an
    // unknown index.
    EXPECT_EQ (definition->XgetCost (2).mipsBase, 0);
    EXPECT_EQ (definition->XgetCost (-1).memoryBase, (std::array<int, 7> {}));
}

TEST (DSPModuleDefinition, BandAndDelayChoicesComeFromTheirFlags)
{
    // Turns on FRQ_1 to FRQ_10, so that the two-digit 10 has to follow 9 in the lists below;
    // sorted as text it would stand after 1.
    juce::String frequencies;

    for (int n = 1; n <= 10; ++n)
        frequencies << " FRQ_" << n << "=\"TRUE\"";

    // Bands end at 32 and delays at 8, so FRQ_33 and DELAY_9 are ignored. FRQ_11 is ignored
    // because its value is not the upper-case TRUE.
    const auto definition = load ("<DSP_FREQUENCY" + frequencies + " FRQ_32=\"TRUE\" FRQ_33=\"TRUE\" FRQ_11=\"true\"/>"
                                  "<DSP_DELAY DELAY_2=\"TRUE\" DELAY_8=\"TRUE\" DELAY_9=\"TRUE\"/>");
    ASSERT_NE (definition, nullptr);

    EXPECT_EQ (definition->XgetBandCounts(), juce::Array<int> ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 32 }));
    EXPECT_EQ (definition->XgetBandCountTexts(), juce::StringArray ({ "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "32" }));
    EXPECT_EQ (definition->XgetDelayCounts(), juce::Array<int> ({ 2, 8 }));
    EXPECT_EQ (definition->XgetDelayCountTexts(), juce::StringArray ({ "2", "8" }));
}

TEST (DSPModuleDefinition, KeepsTheConnectivityData)
{
    // The IO child is read for a module as well. The last argument 0 below asks for the IN
    // direction, and the range flag expands to the 64 values 1 to 64.
    const auto definition = load ("<IO G_1_T_0_IN=\"1\" G_2_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\"/>");
    ASSERT_NE (definition, nullptr);
    EXPECT_EQ (definition->XgetIOCount (1, 0, 0), 1);
    EXPECT_EQ (definition->XgetInputChannelChoices().size(), 64);
}

/*
 * Exercises how an XML DEFINITION element becomes a definition object whose point counts, labels,
 * used flags and channel choices can be queried. Each test writes its IO child elements as text,
 * passes them to load and checks the getters on the object that comes back. Several IO elements
 * feed one object, so the tests also fix which data of a later element is dropped, appended or
 * written over the earlier one. Where data is refused, a log capture is opened before the load,
 * because the lines are written while the XML is read.
 */
#include "model/XConnectivityObjectDefinition.h"
#include "model/XDefinitionAttributes.h"
#include "XDefinitionTestDocuments.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // The third argument of the IO getters; the numbers stand for the _IN, _OUT and _INOUT endings
    // of the attribute names.
    constexpr int IN = 0, OUT = 1, INOUT = 2;

    // Returns null when the text does not parse or the load does not give back the ID 78100, so
    // callers assert on the pointer before they use it. The default type serves the container
    // tests; the last test names other definition types to run them through the same steps.
    template <typename Definition = XContainerDefinition>
    std::unique_ptr<Definition> load (const juce::String& children, const juce::String& attributes = {})
    {
        // Attributes land in the opening tag and children between the tags, so both must be valid
        // XML text as they are passed in.
        const auto element = parseElement ("<DEFINITION ID=\"78100\" NAME=\"C\" " + attributes + ">" + children + "</DEFINITION>");
        auto definition = std::make_unique<Definition>();

        // The null test has to come first: it keeps XloadXML from being called when there is no
        // parsed element.
        if (element == nullptr || definition->XloadXML (element.get()) != 78100)
            return {};

        return definition;
    }
}

TEST (ConnectivityDefinition, CountsAndLabelsComeFromTheNumberedAttributes)
{
    // A name such as G_2_T_3_OUT carries group, type and direction, and its value is the count.
    // One more number at the end makes it a label for that zero-based point. With a count of 3 the
    // labels 0 to 2 are in use, so G_2_T_3_OUT_3 lies past the end.
    const auto definition = load ("<IO G_1_T_0_IN=\"2\" G_1_T_0_IN_0=\"Left\" G_2_T_3_OUT=\"3\" G_2_T_3_OUT_1=\"Mid\" "
                                  "G_2_T_3_OUT_2=\"Last\" G_2_T_3_OUT_3=\"Beyond the count\" G_3_T_19_INOUT=\"1\"/>");
    ASSERT_NE (definition, nullptr);

    EXPECT_EQ (definition->XgetIOCount (1, 0, IN), 2);
    EXPECT_EQ (definition->XgetIOLabel (1, 0, IN, 0), "Left");
    EXPECT_EQ (definition->XgetIOLabel (1, 0, IN, 1), "") << "the second point has no label";

    EXPECT_EQ (definition->XgetIOCount (2, 3, OUT), 3);
    EXPECT_EQ (definition->XgetIOLabel (2, 3, OUT, 0), "");
    EXPECT_EQ (definition->XgetIOLabel (2, 3, OUT, 1), "Mid");
    EXPECT_EQ (definition->XgetIOLabel (2, 3, OUT, 2), "Last");
    EXPECT_EQ (definition->XgetIOLabel (2, 3, OUT, 3), "") << "a label beyond the count is never read";
    EXPECT_EQ (definition->XgetIOCount (3, 19, INOUT), 1);

    EXPECT_EQ (definition->XgetIOCount (1, 0, OUT), 0);
    EXPECT_EQ (definition->XgetIOCount (4, 0, IN), 0) << "out of range";
    EXPECT_EQ (definition->XgetIOLabel (1, 0, IN, -1), "");
}

TEST (ConnectivityDefinition, UsedFlagsFollowThePositiveCounts)
{
    // Groups 0 and 3, types 0 and 7 and the OUT direction are named here, but with counts of 0 and
    // -2. They must still read as unused, so naming an attribute is not enough to set a flag.
    const auto definition = load ("<IO G_1_T_4_IN=\"1\" G_2_T_5_INOUT=\"4\" G_0_T_0_OUT=\"0\" G_3_T_7_OUT=\"-2\"/>");
    ASSERT_NE (definition, nullptr);

    // Walks groups 0 to 3 and, below, types 0 to 19; the checks at the end then ask for -1 and 20,
    // just outside those ranges.
    for (int group = 0; group < 4; ++group)
        EXPECT_EQ (definition->XisGroupUsed (group), group == 1 || group == 2) << "group " << group;

    for (int type = 0; type < 20; ++type)
        EXPECT_EQ (definition->XisIOTypeUsed (type), type == 4 || type == 5) << "type " << type;

    EXPECT_TRUE (definition->XisDirectionUsed (IN));
    EXPECT_FALSE (definition->XisDirectionUsed (OUT)) << "counts of 0 or less set nothing";
    EXPECT_TRUE (definition->XisDirectionUsed (INOUT));
    EXPECT_EQ (definition->XgetIOCount (0, 0, OUT), 0);
    EXPECT_FALSE (definition->XisGroupUsed (-1));
    EXPECT_FALSE (definition->XisIOTypeUsed (20));
}

TEST (ConnectivityDefinition, LabelsOfManyPointsNeverMixWithTheNextKind)
{
    // 256 is the first point index that does not fit in one byte. If labels were filed under a key
    // with only eight bits for the point, IN point 256 could land on OUT point 0.
    juce::String attributes ("G_0_T_0_IN=\"300\" G_0_T_0_IN_256=\"In 257\" G_0_T_0_OUT=\"1\" G_0_T_0_OUT_0=\"Out 1\"");
    const auto definition = load ("<IO " + attributes + "/>");
    ASSERT_NE (definition, nullptr);

    EXPECT_EQ (definition->XgetIOLabel (0, 0, IN, 256), "In 257");
    EXPECT_EQ (definition->XgetIOLabel (0, 0, OUT, 0), "Out 1");
}

TEST (ConnectivityDefinition, SupportPropagateIsTrueUnlessExactlyFALSE)
{
    // The comparison is case-sensitive, so "false" still means true. A definition without an IO
    // element keeps true as well.
    const std::pair<const char*, bool> cases[] =
    {
        { "<IO/>", true }, { "<IO SUPPORT_PROPAGATE=\"false\"/>", true }, { "<IO SUPPORT_PROPAGATE=\"FALSE\"/>", false },
        { "<IO SUPPORT_PROPAGATE=\"TRUE\"/>", true }, { "", true },
        { "<IO SUPPORT_PROPAGATE=\"FALSE\"/><IO/>", true }, // a later IO element overwrites
    };

    for (const auto& [children, expected] : cases)
    {
        const auto definition = load (children);
        ASSERT_NE (definition, nullptr) << children;
        EXPECT_EQ (definition->XsupportsLabelPropagation(), expected) << children;
    }
}

TEST (ConnectivityDefinition, ChannelChoicesFollowTheRangesAndFlags)
{
    // Both ends are included, so range (1, 64) holds 64 values.
    const auto range = [] (int first, int last)
    {
        juce::Array<int> values;

        for (int i = first; i <= last; ++i)
            values.add (i);

        return values;
    };

    // Each row gives the attributes, the expected inputs and the expected outputs. A range flag
    // replaces the single flags: IN_3 beside IN_1_TO_64 adds no second 3. Single flags come out in
    // number order, so IN_4 before IN_2 gives 2, 4, 128. IN_129 and the value "yes" add nothing.
    const std::tuple<const char*, juce::Array<int>, juce::Array<int>> cases[] =
    {
        { "IN_1_TO_64=\"TRUE\" IN_3=\"TRUE\"", range (1, 64), {} },
        { "IN_2_TO_64=\"TRUE\"", range (2, 64), {} },
        { "IN_1_TO_64=\"true\" IN_2_TO_64=\"TRUE\"", range (2, 64), {} },
        { "IN_4=\"TRUE\" IN_2=\"TRUE\" IN_128=\"TRUE\" IN_129=\"TRUE\" IN_5=\"yes\"", { 2, 4, 128 }, {} },
        { "OUT_1_TO_64=\"TRUE\" OUT_70=\"TRUE\"", {}, range (1, 64) },
        { "OUT_2_TO_64=\"TRUE\" OUT_8=\"TRUE\"", {}, { 8 } }, // outputs know no 2-to-64 range
        { "", {}, {} },
    };

    for (const auto& [attributes, inputs, outputs] : cases)
    {
        const auto definition = load (juce::String ("<IO ") + attributes + "/>");
        ASSERT_NE (definition, nullptr) << attributes;
        EXPECT_EQ (definition->XgetInputChannelChoices(), inputs) << attributes;
        EXPECT_EQ (definition->XgetOutputChannelChoices(), outputs) << attributes;

        // The input texts must be the choices in decimal and in the same order; for the outputs
        // only the number of texts is compared.
        juce::StringArray inputTexts;
        for (auto count : inputs)
            inputTexts.add (juce::String (count));

        EXPECT_EQ (definition->XgetInputChannelTexts(), inputTexts) << attributes;
        EXPECT_EQ (definition->XgetOutputChannelTexts().size(), outputs.size()) << attributes;
    }
}

TEST (ConnectivityDefinition, AKindGivenTwiceKeepsTheFirstAndLogsTheName)
{
    XLogCapture log (1);
    // The kind G_1_T_0_IN is taken or dropped as a whole, so the second element's label 4 is lost
    // with its count of 5. Its IN_2 flag is still read, and its missing offset puts the earlier 3
    // back to 0.
    const auto definition = load ("<IO G_1_T_0_IN=\"2\" G_1_T_0_IN_0=\"First\" IN_2=\"TRUE\" INPUTOUTPUT_OFFSET=\"3\"/>"
                                  "<IO G_1_T_0_IN=\"5\" G_1_T_0_IN_0=\"Second\" G_1_T_0_IN_4=\"Fifth\" IN_2=\"TRUE\" "
                                  "G_2_T_0_OUT=\"1\"/>");
    ASSERT_NE (definition, nullptr);

    EXPECT_EQ (log.getMessages(), juce::StringArray ({
        "XConnectivityObjectDefinition->XloadXML: Duplicate IO dimension data for :G_1_T_0_IN. Skipping!" }));
    EXPECT_EQ (definition->XgetIOCount (1, 0, IN), 2);
    EXPECT_EQ (definition->XgetIOLabel (1, 0, IN, 0), "First");
    EXPECT_EQ (definition->XgetIOLabel (1, 0, IN, 4), "");
    EXPECT_EQ (definition->XgetIOCount (2, 0, OUT), 1) << "other kinds of the later element still load";
    EXPECT_EQ (definition->XgetInputChannelChoices(), juce::Array<int> ({ 2, 2 })) << "choices are concatenated";
    EXPECT_EQ (definition->XgetInputOutputOffset(), 0) << "the later element overwrites the offset";
}

TEST (ConnectivityDefinition, ARepeatedAttributeCountsByItsFirstValueAndCountsAreTakenInKeyOrder)
{
    XLogCapture log (1);
    // For a repeated attribute the first value decides even when it is unusable: 9000 is refused
    // and the 2 after it is not tried. In the same way IN_3 stays on and OUT_5 stays off.
    const auto definition = load ("<IO G_2_T_0_OUT=\"5000\" G_1_T_0_IN=\"9000\" G_1_T_0_IN=\"2\" G_0_T_1_IN=\"3\" "
                                  "G_0_T_1_IN=\"1\" IN_3=\"TRUE\" IN_3=\"no\" OUT_5=\"no\" OUT_5=\"TRUE\"/>");
    ASSERT_NE (definition, nullptr);

    // G_2_T_0_OUT stands first in the text, yet the line for G_1_T_0_IN comes first, because the
    // kinds are handled in key order.
    EXPECT_EQ (log.getMessages(), juce::StringArray ({
        "XConnectivityObjectDefinition->XloadXML: IO dimension count out of range for :G_1_T_0_IN. Skipping!",
        "XConnectivityObjectDefinition->XloadXML: IO dimension count out of range for :G_2_T_0_OUT. Skipping!" }));
    EXPECT_EQ (definition->XgetIOCount (1, 0, IN), 0) << "the later, valid value is never read";
    EXPECT_EQ (definition->XgetIOCount (0, 1, IN), 3);
    EXPECT_EQ (definition->XgetInputChannelChoices(), juce::Array<int> ({ 3 }));
    EXPECT_TRUE (definition->XgetOutputChannelChoices().isEmpty());
}

TEST (ConnectivityDefinition, ACountAboveTheBoundIsLeftOutWithItsLabels)
{
    // The literals 4096, 4097 and 4095 below test the edge only while the bound has this value, so
    // the test stops here if it changes.
    ASSERT_EQ (XDefinitionAttributes::maxPointCount, 4096);

    // The largest count once meant two billion label reads.
    XLogCapture log (1);
    // 4097 is one past the bound and 4096 is on it. Point indices start at 0, so the last label of
    // a kind with 4096 points is number 4095.
    const auto definition = load ("<IO G_1_T_0_IN=\"2147483647\" G_1_T_0_IN_0=\"Huge\" G_2_T_0_OUT=\"4097\" "
                                  "G_0_T_4_IN=\"4096\" G_0_T_4_IN_4095=\"Last\"/>");
    ASSERT_NE (definition, nullptr);

    EXPECT_EQ (log.getMessages(), juce::StringArray ({
        "XConnectivityObjectDefinition->XloadXML: IO dimension count out of range for :G_1_T_0_IN. Skipping!",
        "XConnectivityObjectDefinition->XloadXML: IO dimension count out of range for :G_2_T_0_OUT. Skipping!" }));

    EXPECT_EQ (definition->XgetIOCount (1, 0, IN), 0);
    EXPECT_EQ (definition->XgetIOLabel (1, 0, IN, 0), "");
    EXPECT_EQ (definition->XgetIOCount (2, 0, OUT), 0);
    // A refused count must not mark its group as used either, or the flags would disagree with the
    // counts.
    EXPECT_FALSE (definition->XisGroupUsed (1));
    EXPECT_FALSE (definition->XisGroupUsed (2));

    EXPECT_EQ (definition->XgetIOCount (0, 4, IN), 4096) << "the bound itself is a valid count";
    EXPECT_EQ (definition->XgetIOLabel (0, 4, IN, 4095), "Last");
}

TEST (ConnectivityDefinition, IOElementsAreFoundInAnyLetterCase)
{
    // IOX shows that the whole element name is compared, not just its first two letters.
    const auto definition = load ("<io G_0_T_1_IN=\"1\"/><Io G_0_T_2_IN=\"1\"/><IOX G_0_T_3_IN=\"1\"/>");
    ASSERT_NE (definition, nullptr);

    EXPECT_EQ (definition->XgetIOCount (0, 1, IN), 1);
    EXPECT_EQ (definition->XgetIOCount (0, 2, IN), 1);
    EXPECT_EQ (definition->XgetIOCount (0, 3, IN), 0);
}

TEST (ConnectivityDefinition, WallPanelsReadTheirSizeAndSystemComponentsTheConnectivityData)
{
    // WIDTH and HEIGHT belong to the definition element itself, while the count comes from its IO
    // child; both must arrive in one load.
    const auto panel = load<XMiniPanelDefinition> ("<IO G_0_T_6_INOUT=\"4\"/>", "WIDTH=\"120\" HEIGHT=\"80\"");
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->XgetWidth(), 120);
    EXPECT_EQ (panel->XgetHeight(), 80);
    EXPECT_EQ (panel->XgetIOCount (0, 6, INOUT), 4);

    // Without a WIDTH attribute the load still succeeds and the width reads as 0.
    const auto sizeless = load<XMiniPanelDefinition> ({});
    ASSERT_NE (sizeless, nullptr);
    EXPECT_EQ (sizeless->XgetWidth(), 0);

    const auto speaker = load<XSystemComponentDefinition> ("<IO G_0_T_4_IN=\"1\" G_0_T_4_IN_0=\"Input\"/>",
                                                          "IMAGE=\"speaker_png\"");
    ASSERT_NE (speaker, nullptr);
    EXPECT_EQ (speaker->XgetIOLabel (0, 4, IN, 0), "Input");
    EXPECT_EQ (speaker->XgetImage(), "speaker_png");
}

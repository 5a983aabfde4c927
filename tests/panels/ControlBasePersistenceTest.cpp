/*
 * Loads controls from XML attribute text and child elements, saves them again, and compares either
 * the fields or the exact text. A test starts from a ControlBench, whose load() builds a control
 * from attributes and children while bind() attaches a test parameter to the bench's own control.
 * Two helpers produce the text to compare: the control's own attributes without those of its base,
 * and the whole saved element. Where loading is expected to complain, the log capture is created
 * before the load, because the message is raised during it. The later tests cover graph records in
 * numbered slots, the older one-element forms, and the definition export.
 */
#include "model/XDSPTavrinParameterID.h"
#include "panels/XControlBaseComponent.h"

#include "XLogCapture.h"
#include "XPanelsTestObjects.h"

#include <gtest/gtest.h>

namespace
{
    /** What the control writes after the attributes of the expandable base. */
    juce::String ownAttributesOf (const XControlBaseComponent& control, bool definitionExport = false)
    {
        // The same control is written twice, once through its own class and once through the base
        // alone. The base text must be a prefix of the full text, and cutting off its length
        // leaves the control's part. A default control therefore gives an empty string.
        juce::MemoryOutputStream all, base;
        EXPECT_TRUE (control.XsaveXMLAttribute (all, definitionExport, false));
        // The qualified call switches virtual dispatch off. Without the class name this would run
        // the control's override again, and the difference would come out empty for any control.
        EXPECT_TRUE (control.XDragableComponent::XsaveXMLAttribute (base, definitionExport, false));

        const auto text = all.toString();
        EXPECT_TRUE (text.startsWith (base.toString()));
        return text.substring (base.toString().length());
    }

    // Gives the full element with its children, so tests can look for DSP_CONTROL, GENERIC_CONTROL
    // and GRAPH_CONTROL tags, which ownAttributesOf leaves out.
    juce::String savedOf (const XControlBaseComponent& control)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (control.XsaveXML (stream, true, false, false));
        return stream.toString();
    }
}

//==============================================================================
TEST (ControlBasePersistence, ADefaultControlWritesNoAttributeOfItsOwn)
{
    ControlBench bench;
    EXPECT_EQ (ownAttributesOf (*bench.control), juce::String());

    const auto saved = savedOf (*bench.control);
    EXPECT_TRUE (saved.startsWith ("\n<COMPONENT DEF_ID=\"112000\"")) << saved;
    EXPECT_TRUE (saved.endsWith (">\n</COMPONENT>")) << saved;
}

TEST (ControlBasePersistence, AttributesReadExactlyAndAbsentOnesGiveTheUnsetValues)
{
    ControlBench bench;

    // The check is a plain function pointer, so a lambda in the table can convert to it only while
    // it captures nothing. Values to compare with have to be written inside the lambda.
    struct Case { const char* name; const char* attributes; bool (*check) (const XTestControl&); };
    // A flag leaves its default only on the exact upper-case word: SHOW_UNIT starts as true and
    // needs FALSE, NON_CONTROLLABLE starts as false and needs TRUE. Numbers are read up to the
    // first character that does not fit, so " -12xy" gives -12 and "abc" gives 0. That 0 counts as
    // a real maximum, whereas an absent attribute gives the unset value, -2147483647 for MIN.
    const Case cases[] =
    {
        { "lower-case false keeps the unit shown", " SHOW_UNIT=\"false\"",
          [] (const XTestControl& c) { return c.XisShowUnit(); } },
        { "FALSE hides the unit", " SHOW_UNIT=\"FALSE\"",
          [] (const XTestControl& c) { return ! c.XisShowUnit(); } },
        { "True is not TRUE", " NON_CONTROLLABLE=\"True\"",
          [] (const XTestControl& c) { return ! c.XisNonControllable(); } },
        { "a maximum of letters reads 0, not unset", " MAX=\"abc\"",
          [] (const XTestControl& c) { return c.getMaximumOverride() == 0; } },
        { "no MIN is the unset minimum", " MAX=\"5\"",
          [] (const XTestControl& c) { return c.getMinimumOverride() == -2147483647 && c.getMaximumOverride() == 5; } },
        { "3RD_PARTY wins over GENERIC", " 3RD_PARTY=\"TRUE\" GENERIC=\"TRUE\"",
          [] (const XTestControl& c) { return c.XgetSourceKind() == 2; } },
        { "GENERIC alone", " GENERIC=\"TRUE\"",
          [] (const XTestControl& c) { return c.XgetSourceKind() == 3; } },
        { "leading digits and sign", " VALUE=\" -12xy\" NET_DELAY=\"250\"",
          [] (const XTestControl& c) { return c.XgetValueField() == -12 && c.getNetworkDelay() == 250; } },
    };

    for (const auto& c : cases)
    {
        auto loaded = bench.load (c.attributes);
        EXPECT_TRUE (c.check (*loaded)) << c.name;
    }
}

TEST (ControlBasePersistence, EverySetFieldIsWrittenAndReadBack)
{
    ControlBench bench;
    // The attributes stand in the order in which the control writes them, so the expected text
    // below equals the input. Each value differs from its default, since a default is left out
    // when saving and would not be tested.
    auto original = bench.load (" THIRD_PARTY=\"TRUE\" SHOW_UNIT=\"FALSE\" MAX=\"90\" MIN=\"-10\" STEP=\"3\" VALUE=\"7\""
                                " NON_CONTROLLABLE=\"TRUE\" ONLINE_DISABLE=\"TRUE\" USE_AUX=\"TRUE\" ALWAYS_ONLINE=\"TRUE\""
                                " NET_DELAY=\"40\"");

    const auto written = ownAttributesOf (*original);
    EXPECT_EQ (written, " THIRD_PARTY=\"TRUE\" SHOW_UNIT=\"FALSE\" MAX=\"90\" MIN=\"-10\" STEP=\"3\" VALUE=\"7\""
                        " NON_CONTROLLABLE=\"TRUE\" ONLINE_DISABLE=\"TRUE\" USE_AUX=\"TRUE\" ALWAYS_ONLINE=\"TRUE\""
                        " NET_DELAY=\"40\"");

    // The second pass feeds the control its own output. It would catch an attribute written in a
    // form that the reader does not accept, or one that changes a little with each save.
    auto again = bench.load (written);
    EXPECT_EQ (ownAttributesOf (*again), written);
}

TEST (ControlBasePersistence, ADescriptionWithMarkupRoundTripsAndOlderFilesStillLoad)
{
    ControlBench bench;
    // The text holds a quote, angle brackets and an ampersand, all of which have a meaning in XML.
    // A raw quote would end the attribute early and make the saved file unreadable.
    bench.control->setControlDescription ("Say \"hi\" <now> & then");

    const auto saved = savedOf (*bench.control);
    EXPECT_TRUE (saved.contains ("CTRL_DESC=\"Say &quot;hi&quot; &lt;now&gt; &amp; then\"")) << saved;

    // parseXML returns null for malformed text. The assertion has to stop the test here, because
    // the result is dereferenced to load the second control.
    const auto parsed = juce::parseXML (saved);
    ASSERT_NE (parsed, nullptr) << "the quote must not end the attribute";
    auto reloaded = bench.make();
    ASSERT_TRUE (reloaded->XloadXML (*parsed));
    EXPECT_EQ (reloaded->getControlDescription(), "Say \"hi\" <now> & then");

    // A description without any entity must come through unchanged, so files whose text needs no
    // escaping read the same way.
    auto older = bench.load (" CTRL_DESC=\"Plain words\"");
    EXPECT_EQ (older->getControlDescription(), "Plain words");
}

//==============================================================================
TEST (ControlBasePersistence, ToAllDevicesWritesTheShorterListAndOneBinding)
{
    ControlBench bench;
    bench.bind();
    bench.control->XsetToAllDevices (true);
    // Three keys meet two types. Keys and types are paired by position, so the third key has no
    // partner and is dropped when saving: "11 22" goes with "1 0".
    bench.control->setAllDevices ({ 11, 22, 33 }, { 1, 0 });
    bench.bind (2);

    const auto saved = savedOf (*bench.control);
    EXPECT_TRUE (saved.contains (" TO_ALL_DEVICES=\"TRUE\" ALL_DEVICE_ID=\"11 22\" ALL_DSP_TYPE=\"1 0\"")) << saved;
    // First and last position of the tag are equal when it does not occur twice. Two parameters
    // have been bound by now, but in this mode one binding stands for all listed devices.
    EXPECT_EQ (saved.indexOf ("<DSP_CONTROL"), saved.lastIndexOf ("<DSP_CONTROL")) << saved;

    // Tabs and line feeds separate the keys just as spaces do. Loading pairs 11 and 22 with the
    // two types, drops 33, and expands the single DSP_CONTROL child into one identifier for each
    // remaining device.
    auto reloaded = bench.load (" TO_ALL_DEVICES=\"TRUE\" ALL_DEVICE_ID=\"11\t22\n 33\" ALL_DSP_TYPE=\"1 0\"",
                                "<DSP_CONTROL DSP_TYPE=\"1\" MN=\"GAIN___0\" MT=\"3\" C=\"0\" A=\"0\" P=\"1\"/>");
    ASSERT_EQ (reloaded->getAllDeviceKeys().size(), 2) << "the shorter list counts";
    ASSERT_EQ (reloaded->getParameterIDs().size(), 2) << "one identifier per listed device";
    EXPECT_EQ (reloaded->getParameterIDs()[0]->XgetDeviceID(), 11u);
    EXPECT_EQ (reloaded->getParameterIDs()[1]->XgetDeviceID(), 22u);
    EXPECT_NE (reloaded->getDefinition(), nullptr) << "the cache follows the expanded identifiers";
    // The two identifiers differ in their device but come from one child element, and they count
    // as a single key.
    EXPECT_EQ (reloaded->getNumKeys(), 1);
}

TEST (ControlBasePersistence, DeviceKeysReadAsUnsignedSixtyFourBitNumbers)
{
    ControlBench bench;
    // The first key is the largest unsigned 64-bit number, which a signed reader could not hold.
    // The last one, -1, wraps round to the same value. The second is too long for 64 bits; it
    // still keeps its place in the list, so later keys stay paired with their types. The type "x"
    // reads as 0.
    auto loaded = bench.load (" TO_ALL_DEVICES=\"TRUE\" ALL_DEVICE_ID=\"18446744073709551615 99999999999999999999999 -1\""
                              " ALL_DSP_TYPE=\"0 1 x\"");

    ASSERT_EQ (loaded->getAllDeviceKeys().size(), 3);
    EXPECT_EQ (loaded->getAllDeviceKeys()[0], 18446744073709551615ull);
    EXPECT_EQ (loaded->getAllDeviceKeys()[2], 18446744073709551615ull);
    EXPECT_EQ (loaded->getAllDeviceDSPTypes()[2], 0);
}

TEST (ControlBasePersistence, AtMostATousandAndTwentyFourDevicesAreKeptFromAFile)
{
    ControlBench bench;
    juce::StringArray keys, types;

    // 1030 entries are six more than the limit of 1024. Both lists have the same length, so the
    // cut comes from the limit and not from the pairing rule.
    for (int i = 0; i < 1030; ++i)
    {
        keys.add (juce::String (i + 1));
        types.add ("1");
    }

    XLogCapture log (2);
    auto loaded = bench.load (" TO_ALL_DEVICES=\"TRUE\" ALL_DEVICE_ID=\"" + keys.joinIntoString (" ")
                                  + "\" ALL_DSP_TYPE=\"" + types.joinIntoString (" ") + "\"",
                              "<DSP_CONTROL DSP_TYPE=\"1\" MN=\"GAIN___0\" MT=\"3\" C=\"0\" A=\"0\" P=\"1\"/>");

    // Going over the limit does not fail the load. The first 1024 keys stay, the other six are
    // dropped, and the single binding is expanded for the kept keys only.
    EXPECT_EQ (loaded->getAllDeviceKeys().size(), 1024);
    EXPECT_EQ (loaded->getParameterIDs().size(), 1024);
    EXPECT_TRUE (log.hasMessage ("XControlBaseComponent->XloadXMLAttribute: Too many devices in ALL_DEVICE_ID, "
                                 "only the first 1024 are kept"));
}

TEST (ControlBasePersistence, TheOlderFormAddressesTheParameterOnTheControlElement)
{
    ControlBench bench;
    // There is no child element here: module, channel and parameter stand as attributes of the
    // control itself. Loading must turn them into one ordinary identifier, with its definition and
    // its key registered, so that the rest of the class need not know about this form.
    auto loaded = bench.load (" MOD_DEF_NAME=\"GAIN___0\" MOD_TYPE=\"3\" CHNL_ID=\"2\" AUX_ID=\"0\" PARAM_ID=\"1\"");

    ASSERT_EQ (loaded->getParameterIDs().size(), 1);
    EXPECT_EQ (loaded->getParameterIDs()[0]->XgetModuleName(), "GAIN___0");
    EXPECT_EQ (loaded->getParameterIDs()[0]->XgetChannelID(), 2);
    EXPECT_NE (loaded->getDefinition(), nullptr);
    EXPECT_TRUE (loaded->hasKey (loaded->getParameterIDs()[0]->XgetCachedPackedAddress()));
}

TEST (ControlBasePersistence, IdentifierChildrenOfEveryKindAreRead)
{
    ControlBench bench;
    // Both spellings of the third-party tag give an identifier. Standard XML does not allow a name
    // to begin with a digit, so 3RD_PARTY_CONTROL, like the 3RD_PARTY attribute, loads only with a
    // parser that tolerates it.
    auto thirdParty = bench.load (" THIRD_PARTY=\"TRUE\"",
                                  "<THIRD_PARTY_CONTROL IP=\"10.0.0.5\" PORT=\"23\"/><3RD_PARTY_CONTROL IP=\"10.0.0.6\"/>");
    ASSERT_EQ (thirdParty->getParameterIDs().size(), 2);
    EXPECT_NE (thirdParty->getThirdPartyView(), nullptr);

    // The first child has no DESC_NAME and takes "Amp gain" from the control, while the second
    // keeps its own. The control's description must therefore be known by the time the children
    // get their names.
    auto generic = bench.load (" GENERIC=\"TRUE\" CTRL_DESC=\"Amp gain\"",
                               "<GENERIC_CONTROL IP=\"10.0.0.7\"/><GENERIC_CONTROL IP=\"10.0.0.8\" DESC_NAME=\"Own\"/>");
    ASSERT_EQ (generic->getParameterIDs().size(), 2);
    EXPECT_EQ (generic->getParameterIDs()[0]->getDescriptionName(), "Amp gain") << "an empty description takes the control's";
    EXPECT_EQ (generic->getParameterIDs()[1]->getDescriptionName(), "Own");

    const auto saved = savedOf (*generic);
    EXPECT_EQ (saved.indexOf ("<GENERIC_CONTROL") >= 0, true) << saved;
}

//==============================================================================
TEST (ControlBasePersistence, GraphItemsFillTheSlotsOfTheirTypes)
{
    ControlBench bench;
    XLogCapture log (1);
    // Six elements, each aimed at one rule. The second element of type 3 is refused and logged, so
    // its frequency 8 must not replace the 4 of the first. An index that a type does not use is
    // ignored even when the file gives it, as with the gain 9 on type 3 and the slope 6 on type
    // 12.
    auto loaded = bench.load ({},
                              "<GRAPH_CONTROL GRAPH_TYPE=\"3\" GRAPH_MODULE_ID=\"12\" GRAPH_MODULE_DEF_NAME=\"PEQ\""
                              " GRAPH_FREQ_PARAM_ID=\"4\" GRAPH_ANGLE_PARAM_ID=\"5\" GRAPH_GAIN_PARAM_ID=\"9\"/>"
                              "<GRAPH_CONTROL GRAPH_TYPE=\"3\" GRAPH_FREQ_PARAM_ID=\"8\"/>"
                              "<GRAPH_CONTROL GRAPH_TYPE=\"12\" GRAPH_GAIN_PARAM_ID=\"1\" GRAPH_FREQ_PARAM_ID=\"2\""
                              " GRAPH_BAND_PARAM_ID=\"3\" GRAPH_BYPASS_PARAM_ID=\"4\" GRAPH_SLOPE_PARAM_ID=\"6\"/>"
                              "<GRAPH_CONTROL GRAPH_TYPE=\"4\" GRAPH_NUM_BAND=\"300\"/>"
                              "<GRAPH_CONTROL GRAPH_TYPE=\"5\" GRAPH_NUM_BAND=\"7\"/>"
                              "<GRAPH_CONTROL GRAPH_TYPE=\"8\"/>");

    EXPECT_TRUE (log.hasMessage ("XControlBaseComponent->XloadXML: Duplicate graph type definition ID:3"));

    auto* angle = loaded->getGraphItem (3);
    ASSERT_NE (angle, nullptr);
    EXPECT_EQ (angle->parameters[XControlGraphItem::frequency], 4) << "the first of two stays";
    EXPECT_EQ (angle->parameters[XControlGraphItem::angle], 5);
    EXPECT_EQ (angle->parameters[XControlGraphItem::gain], -1) << "type 3 has no gain";
    EXPECT_EQ (angle->moduleComponentID, 12);

    auto* equaliser = loaded->getGraphItem (0);
    ASSERT_NE (equaliser, nullptr) << "type 12 lands in slot 0";
    EXPECT_EQ (equaliser->parameters[XControlGraphItem::gain], 1);
    EXPECT_EQ (equaliser->parameters[XControlGraphItem::frequency], 2);
    EXPECT_EQ (equaliser->parameters[XControlGraphItem::band], 3);
    EXPECT_EQ (equaliser->parameters[XControlGraphItem::bypass], 4);
    EXPECT_EQ (equaliser->parameters[XControlGraphItem::slope], -1);
    // The file gives no band count for this element, so 8 is what the record itself starts with.
    EXPECT_EQ (equaliser->numBands, 8);

    ASSERT_NE (loaded->getGraphItem (4), nullptr);
    // 300 - 256 = 44: the upper bits are lost and the number is not limited to 255.
    EXPECT_EQ (loaded->getGraphItem (4)->numBands, 44) << "300 kept to 8 bits";
    ASSERT_NE (loaded->getGraphItem (5), nullptr);
    // The file says 7, but this type keeps a count of 1 whatever is given.
    EXPECT_EQ (loaded->getGraphItem (5)->numBands, 1);

    ASSERT_NE (loaded->getGraphItem (8), nullptr);
    // Type 8 comes with fixed indexes of its own, although the element names none. They are not
    // simply the positions: position 3 holds 4. The -1 at position 4 marks an entry without an
    // index.
    EXPECT_EQ (loaded->getGraphItem (8)->fixedIndexes[0], 0);
    EXPECT_EQ (loaded->getGraphItem (8)->fixedIndexes[3], 4);
    EXPECT_EQ (loaded->getGraphItem (8)->fixedIndexes[4], -1);
}

TEST (ControlBasePersistence, GraphItemsAreSavedInSlotOrderAndCloned)
{
    ControlBench bench;
    // Type 7 is listed before type 1 on purpose. Saving goes through the slots in ascending order,
    // so the order in the file is not kept. The expected text also shows that a band count is
    // written for type 1 but not for type 7, and that a missing module ID is saved as 0.
    auto loaded = bench.load ({},
                              "<GRAPH_CONTROL GRAPH_TYPE=\"7\" GRAPH_GAIN_PARAM_ID=\"2\" GRAPH_BYPASS_PARAM_ID=\"65535\"/>"
                              "<GRAPH_CONTROL GRAPH_TYPE=\"1\" GRAPH_MODULE_ID=\"4\" GRAPH_GAIN_PARAM_ID=\"1\""
                              " GRAPH_NUM_BAND=\"6\"/>");

    const auto saved = savedOf (*loaded);
    EXPECT_TRUE (saved.contains ("\n<GRAPH_CONTROL GRAPH_TYPE=\"1\" GRAPH_MODULE_ID=\"4\" GRAPH_MODULE_DEF_NAME=\"\""
                                 " GRAPH_GAIN_PARAM_ID=\"1\" GRAPH_NUM_BAND=\"6\">\n</GRAPH_CONTROL>"
                                 "\n<GRAPH_CONTROL GRAPH_TYPE=\"7\" GRAPH_MODULE_ID=\"0\" GRAPH_MODULE_DEF_NAME=\"\""
                                 " GRAPH_GAIN_PARAM_ID=\"2\">\n</GRAPH_CONTROL>\n</COMPONENT>"))
        << "a negative index (65535 in 16 bits) is not written\n" << saved;

    auto copy = bench.make();
    // The control that is called is the source and the argument is the target. The pointers must
    // differ, because with a shared record a change to one control would show up in the other.
    // Comparing the saved text then covers the remaining fields.
    loaded->XobjectClone (*copy, true);
    ASSERT_NE (copy->getGraphItem (1), nullptr);
    EXPECT_NE (copy->getGraphItem (1), loaded->getGraphItem (1)) << "a record of its own";
    EXPECT_EQ (savedOf (*copy), saved);
}

TEST (ControlBasePersistence, TheOlderLoudspeakerFormFillsThreeSlotsAndRefusesTakenOnes)
{
    ControlBench bench;
    // Type 100 is spread over three slots: the plain gain goes to slot 0, the HP values to slot 5
    // and the LP values to slot 6. The module name and DEVICE_PERM_ID are repeated in all three,
    // the latter as the module component ID.
    auto loaded = bench.load (" GRAPH_TYPE=\"100\" MOD_DEF_NAME=\"SPK\" DEVICE_PERM_ID=\"9\" GRAPH_GAIN_PARAM_ID=\"1\""
                              " GRAPH_HP_FREQ_PARAM_ID=\"20\" GRAPH_LP_TYPE_PARAM_ID=\"31\"");

    for (int slot : { 0, 5, 6 })
    {
        ASSERT_NE (loaded->getGraphItem (slot), nullptr) << slot;
        EXPECT_EQ (loaded->getGraphItem (slot)->moduleDefinitionName, "SPK") << slot;
        EXPECT_EQ (loaded->getGraphItem (slot)->moduleComponentID, 9) << slot;
    }

    EXPECT_EQ (loaded->getGraphItem (0)->parameters[XControlGraphItem::gain], 1);
    EXPECT_EQ (loaded->getGraphItem (0)->numBands, 8);
    EXPECT_EQ (loaded->getGraphItem (5)->parameters[XControlGraphItem::frequency], 20);
    EXPECT_EQ (loaded->getGraphItem (6)->parameters[XControlGraphItem::filterType], 31);

    struct Case { const char* name; const char* takenSlot; };
    // Slot 7 is not filled by this form, yet a record there makes the load refuse it just as slots
    // 0 and 5 do.
    const Case cases[] =
    {
        { "slot 7", "<GRAPH_CONTROL GRAPH_TYPE=\"7\"/>" },
        { "slot 5", "<GRAPH_CONTROL GRAPH_TYPE=\"5\"/>" },
        { "slot 0, whose record would be lost", "<GRAPH_CONTROL GRAPH_TYPE=\"0\" GRAPH_GAIN_PARAM_ID=\"3\"/>" },
    };

    for (const auto& c : cases)
    {
        // Each case has its own capture, so a message from an earlier case cannot satisfy the
        // check of a later one. These loads also pass false as the last argument, unlike the
        // others in the document.
        XLogCapture log (1);
        auto refused = bench.load (" GRAPH_TYPE=\"100\"", c.takenSlot, false);
        EXPECT_TRUE (log.hasMessage ("XControlBaseComponent->XloadXML: Error loading Plexcon LoudSpeaker Graph ID: "
                                     "Duplicate ID")) << c.name;
    }
}

TEST (ControlBasePersistence, TheOlderSingleGraphFormTakesOneSlot)
{
    ControlBench bench;
    auto loaded = bench.load (" GRAPH_TYPE=\"2\" MOD_DEF_NAME=\"EQ\" GRAPH_FREQ_PARAM_ID=\"6\"");
    ASSERT_NE (loaded->getGraphItem (2), nullptr);
    EXPECT_EQ (loaded->getGraphItem (2)->moduleDefinitionName, "EQ");
    EXPECT_EQ (loaded->getGraphItem (2)->parameters[XControlGraphItem::frequency], 6);

    // A type of -1 means no graph, so no slot may be filled, not even slot 0.
    auto none = bench.load (" GRAPH_TYPE=\"-1\"");
    for (int slot = 0; slot < XControlGraphItem::numGraphTypes; ++slot)
        EXPECT_EQ (none->getGraphItem (slot), nullptr) << slot;

    XLogCapture log (1);
    // The child element and the attribute both claim slot 2. The child's record stays,
    // recognisable by its frequency 1, and the attribute form is dropped with a message. Unlike
    // with type 100, the control still loads.
    auto duplicate = bench.load (" GRAPH_TYPE=\"2\"", "<GRAPH_CONTROL GRAPH_TYPE=\"2\" GRAPH_FREQ_PARAM_ID=\"1\"/>");
    EXPECT_TRUE (log.hasMessage ("XControlBaseComponent->XloadXML: Duplicate Plexcon graph type definition ID:2"));
    EXPECT_EQ (duplicate->getGraphItem (2)->parameters[XControlGraphItem::frequency], 1);
}

//==============================================================================
TEST (ControlBasePersistence, ClearingTheDisplayNamesAlsoUnsetsTheRangeAndValue)
{
    ControlBench bench;
    auto loaded = bench.load (" MAX=\"9\" MIN=\"1\" STEP=\"2\" VALUE=\"4\" HAS_DYN_NAME=\"TRUE\" DYN_NAME_0=\"a\"");
    ASSERT_TRUE (loaded->hasDynamicDisplayNames());

    // This call resets more than the names: maximum, minimum, step and value return to their unset
    // numbers as well. A caller that wants to keep the range has to read it before and set it
    // again afterwards. The unset minimum is -2147483647, one above the smallest 32-bit integer.
    loaded->XclearDynamicDisplayNames();

    EXPECT_FALSE (loaded->hasDynamicDisplayNames());
    EXPECT_EQ (loaded->getMaximumOverride(), 2147483647);
    EXPECT_EQ (loaded->getMinimumOverride(), -2147483647);
    EXPECT_EQ (loaded->getStepOverride(), 2147483647);
    EXPECT_EQ (loaded->XgetValueField(), -1);
}

//==============================================================================
TEST (ControlBasePersistence, TheDefinitionExportWritesTheRangeAndEveryValueText)
{
    ControlBench bench;
    bench.bind (1);
    // The D_ attributes carry the range in use, here taken from the parameter because the control
    // overrides nothing. They are raw integers: with a precision of 1, -200 stands for -20.0 dB. A
    // normal save of the same control leaves them out.
    EXPECT_EQ (ownAttributesOf (*bench.control, true), " D_MAX=\"100\" D_MIN=\"-200\" D_STEP=\"1\" UNIT=\"dB\" PRECISION=\"1\"");
    EXPECT_EQ (ownAttributesOf (*bench.control, false), juce::String());

    auto mapped = bench.make();
    // Parameter 3 has a text for each value, so the export walks from 0 to 1 in steps of 1 and
    // writes one STR_ attribute per value. Quotes in a text are escaped as in other attributes.
    ControlBench::bindControl (*mapped, 3);
    EXPECT_EQ (ownAttributesOf (*mapped, true),
               " D_MAX=\"1\" D_MIN=\"0\" D_STEP=\"1\" UNIT=\"\" PRECISION=\"0\" MAP_STR=\"TRUE\""
               " STR_0=\"Off\" STR_1=\"On &quot;loud&quot;\"");
}

TEST (ControlBasePersistence, TheValueTextLoopEndsForEveryStep)
{
    {
        ControlBench bench;
        bench.bind (6);
        // The case depends on the parameter really having a step of 0. Adding 0 would keep the
        // loop at its first value for good, so the export writes MAP_STR but no STR_ attribute.
        ASSERT_EQ (bench.control->XgetStepValue(), 0);
        EXPECT_EQ (ownAttributesOf (*bench.control, true),
                   " D_MAX=\"3\" D_MIN=\"0\" D_STEP=\"0\" UNIT=\"in&quot;\" PRECISION=\"0\" MAP_STR=\"TRUE\"")
            << "a step of 0 writes no value text";
    }

    {
        ControlBench bench;
        bench.bind (7);
        // The values are 0 and 1073741824; the next would be 2147483648, one more than a 32-bit
        // integer holds. Computed in 32 bits the sum would overflow and might never pass the
        // maximum. The step appears twice in the text because it is both an override of the
        // control (STEP) and the step in use (D_STEP).
        bench.control->XsetStepValue (1073741824);
        EXPECT_EQ (ownAttributesOf (*bench.control, true),
                   " STEP=\"1073741824\" D_MAX=\"2147483647\" D_MIN=\"0\" D_STEP=\"1073741824\" UNIT=\"\" PRECISION=\"0\" MAP_STR=\"TRUE\""
                   " STR_0=\"Zero\" STR_1073741824=\"1073741824\"")
            << "the next value passes the 32-bit range and ends the loop";
    }
}

/*
 * Pins the element names, attribute names and fixed values used in the XML files, and the helpers
 * that write attributes with them. A key holds its name and a ready-made opening text, so the
 * writer only has to append the value and the closing quote. Numbered names are composed first and
 * then written by the variant that takes a plain name. Both writers return whether the stream
 * accepted the data.
 */
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"

#include "XRefusingOutputStream.h"

#include <gtest/gtest.h>

namespace A = XObjectXMLNames::Attributes;
namespace E = XObjectXMLNames::Elements;

TEST (ObjectXMLNames, KeyTextIsBlankNameEqualsAndQuote)
{
    // For a name such as DEF_ID the key text must be a blank, DEF_ID, an equals sign and the
    // opening quote. A key that strayed from its own name would write an attribute under another
    // name.
    const XObjectXMLKey keys[] = { A::defId, A::garphMin, A::memory1, A::slot, A::tagName, A::thirdPartyLegacy, A::x };

    for (const auto& key : keys)
        EXPECT_EQ (juce::String (key.key), " " + juce::String (key.name) + "=\"") << key.name;
}

TEST (ObjectXMLNames, NamesKeepTheSpellingOfTheFiles)
{
    // Unusual spellings such as EXPANABLE_PANEL and GARPH_MIN are expected exactly as they stand.
    // Tidying a constant would change the text written to and looked for in files.
    const std::pair<const char*, const char*> cases[] =
    {
        { E::expandablePanel, "EXPANABLE_PANEL" },    { A::garphMin.name, "GARPH_MIN" },
        { A::memory.name, "Memory" },                 { A::memory7.name, "Memory7" },
        { A::slot.name, "Slot" },                     { A::pointsPerCard.name, "PointsPerCard" },
        { A::typeOrder.name, "TypeOrder" },           { A::nameOverride.name, "NameOverride" },
        { E::dsp3rdPartyList, "DSP_3RDPARTY_LIST" },  { E::dsp3rdParty, "DSP_3RD_PARTY" },
        { E::thirdPartyControlLegacy, "3RD_PARTY_CONTROL" }, { A::thirdPartyLegacy.name, "3RD_PARTY" },
        { A::objectManufacturer.name, "O_MANUFACTURER" }, { A::channelOffsetDone.name, "CH_OFFSET_DONE" },
        { A::readResultValueLength.name, "READ_RESULT_VALUE_LENGTH" }, { A::graphLPTypeParamId.name, "GRAPH_LP_TYPE_PARAM_ID" },
        { E::s232Link, "S232_LNK" },                  { E::spotInOut, "SPOT_INOUT" },
        { E::halvoranSiteMasterDevice, "HALVORAN_SITE_MASTER_DEVICE" }, { E::systemComponentsCore2, "SYS_COMP_CORE2" },
        { XObjectXMLNames::Values::actionColourButton, "ActionColourButton" },
        { XObjectXMLNames::Values::toggleColorButton, "ToggleColorButton" },
    };

    for (const auto& [constant, text] : cases)
        EXPECT_STREQ (constant, text);

    // The value is 32 blanks, so the comparison checks its length as well as its content.
    EXPECT_EQ (juce::String (XObjectXMLNames::Values::schematicFileHash), juce::String::repeatedString (" ", 32));
}

TEST (ObjectXMLWriting, WritesKeyValueAndClosingQuoteInOneWrite)
{
    // With -1 this stream accepts all the writes made here. Its attempt count of 3 for three
    // attributes proves that each goes out in a single write, and the empty value still yields a
    // complete attribute.
    XRefusingOutputStream stream (-1);

    EXPECT_TRUE (XObjectXML::XwriteAttribute (stream, A::defId, "-5"));
    EXPECT_TRUE (XObjectXML::XwriteAttribute (stream, A::tag, "1"));
    EXPECT_TRUE (XObjectXML::XwriteAttribute (stream, A::tagName, ""));

    EXPECT_EQ (stream.toUTF8(), " DEF_ID=\"-5\" TAG=\"1\" TAG_N=\"\"");
    EXPECT_EQ (stream.getAttempts(), 3);
}

TEST (ObjectXMLWriting, ComposesNumberedNames)
{
    // A name is prefix, number and optional suffix with nothing added between them: "P", 0 and "X"
    // give P0X. Numbers are not padded.
    EXPECT_EQ (XObjectXML::XgetNumberedName (A::dynNamePrefix, 256), "DYN_NAME_256");
    EXPECT_EQ (XObjectXML::XgetNumberedName (A::cardTypePrefix, 10, A::cardTypeInOutSuffix), "TYPE_10_INOUT");
    EXPECT_EQ (XObjectXML::XgetNumberedName (A::bendPointPrefix, 0, A::bendPointXSuffix), "P0X");
    EXPECT_EQ (XObjectXML::XgetNumberedName (A::userInputCountPrefix, 17), "U_IN_17");

    juce::MemoryOutputStream stream;
    EXPECT_TRUE (XObjectXML::XwriteNamedAttribute (stream, XObjectXML::XgetNumberedName (A::bendPointPrefix, 5, A::bendPointYSuffix), "-12"));
    EXPECT_EQ (stream.toUTF8(), " P5Y=\"-12\"");
}

TEST (ObjectXMLWriting, ReportsARefusedWrite)
{
    // A limit of 0 refuses the very first write, and both writers must pass that failure on as
    // false.
    XRefusingOutputStream stream (0);

    EXPECT_FALSE (XObjectXML::XwriteAttribute (stream, A::name, "x"));
    EXPECT_FALSE (XObjectXML::XwriteNamedAttribute (stream, "CARD_NAME_0", "x"));
}

/*
 * Checks the lookup functions and constant tables of XSharedConstants against literal expected
 * values. Several tests walk a local array of cases and stream the case into the failure message,
 * so the failing row can be told from the output alone. The icon lookup takes two 32-bit words, so
 * its cases first go through bytesOf, words and iconOf. The web asset test builds its expected
 * list from the smaller name tables and compares order as well as content. The tests share no
 * mutable state and can run in any order.
 */
#include "model/XSharedConstantTables.h"

#include <gtest/gtest.h>

#include <vector>

using namespace XSharedConstants;

namespace
{
    // The identifier's two words the way a little-endian machine reads its bytes.
    std::pair<juce::uint32, juce::uint32> words (const std::array<juce::uint8, 8>& bytes)
    {
        // The first four bytes give word 0 and the last four word 1, lowest byte first on any
        // host. "RDL" therefore becomes 0x004C4452 and 0.
        return { juce::ByteOrder::littleEndianInt (bytes.data()), juce::ByteOrder::littleEndianInt (bytes.data() + 4) };
    }

    // Shorter text is padded with zero bytes and longer text is cut at eight. Reversing covers the
    // padding too: "Bose" becomes four zero bytes followed by "esoB", which moves the text into
    // the second word.
    std::array<juce::uint8, 8> bytesOf (const char* text, bool reversed)
    {
        std::array<juce::uint8, 8> bytes {};

        // The index is tested before the character is read, so "Powersft", which fills all eight
        // bytes, stops the loop without looking at its terminator.
        for (size_t i = 0; i < 8 && text[i] != 0; ++i)
            bytes[i] = (juce::uint8) text[i];

        if (reversed)
            std::reverse (bytes.begin(), bytes.end());

        return bytes;
    }

    juce::String iconOf (const char* text, bool reversed)
    {
        // A reversed identifier has its two words swapped and the bytes inside each word flipped
        // as well, so it is not the same as passing the words in the other order.
        const auto [word0, word1] = words (bytesOf (text, reversed));
        return XgetDanteManufacturerIconName (word0, word1);
    }
}

//==============================================================================
TEST (SharedConstantTables, DanteIconsMatchEitherByteOrderWhereTheTableHasBoth)
{
    struct Case { const char* identifier; bool reversed; const char* icon; };

    // Ashly is found in both byte orders, Tavrin only as written, and Bose and KArray only
    // reversed. The rows with an empty icon would catch a lookup that tried both orders for every
    // maker.
    const Case cases[] =
    {
        { "Ashly", false, "device_ashley_png" },   { "Ashly", true, "device_ashley_png" },
        { "Tavrin", false, "device_tavrin_png" },  { "Tavrin", true, "" },
        { "Bose", true, "device_bose_png" },       { "Bose", false, "" },
        { "KArray", true, "device_karray_png" },   { "KArray", false, "" },
        { "Yamaha", false, "device_yamaha_png" },  { "RDL", false, "device_rdl_png" },
        { "Powersft", false, "device_powersoft_png" }, { "AtteroT", false, "device_atterotech_png" },
        { "", false, "" },                         { "Unknown", false, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (iconOf (c.identifier, c.reversed), c.icon)
            << c.identifier << (c.reversed ? " reversed" : "");
}

TEST (SharedConstantTables, AnAllZeroIdentifierHasNoIcon)
{
    EXPECT_TRUE (XgetDanteManufacturerIconName (0, 0).isEmpty());
}

//==============================================================================
TEST (SharedConstantTables, IOElementNamesTellInputsFromOutputsPerFamily)
{
    // The tables are held by reference, so nothing is copied. The family text serves only the
    // failure message.
    struct Case { const XIOElementNameTables& tables; const char* family; const char* name; XIOElementKind kind; };

    const auto& dsp = XgetDSPModuleIOElementNames();
    const auto& ctl = XgetControlLogicIOElementNames();
    const auto& system = XgetSystemComponentIOElementNames();
    const auto& device = XgetDeviceIOElementNames();

    // Names ending in INOUT that a family knows count as input points; there is no third kind for
    // them here. The answer depends on the family: LA_IN is an input for DSP modules but no point
    // for control logic or devices. Case matters, as "la_in" shows.
    const Case cases[] =
    {
        { dsp, "DSP", "LA_IN", XIOElementKind::inputPoint },      { dsp, "DSP", "SC_OUT", XIOElementKind::outputPoint },
        { dsp, "DSP", "SC_INOUT", XIOElementKind::inputPoint },   { dsp, "DSP", "PC_IN", XIOElementKind::inputPoint },
        // The both-directions table of DSP modules holds no physical point names.
        { dsp, "DSP", "PA_INOUT", XIOElementKind::notAnIOPoint }, { dsp, "DSP", "PRESET", XIOElementKind::notAnIOPoint },
        { dsp, "DSP", "CL_IN", XIOElementKind::notAnIOPoint },    { dsp, "DSP", "", XIOElementKind::notAnIOPoint },
        { dsp, "DSP", "la_in", XIOElementKind::notAnIOPoint },
        { ctl, "CTL", "CB_INOUT", XIOElementKind::inputPoint },   { ctl, "CTL", "CN_OUT", XIOElementKind::outputPoint },
        { ctl, "CTL", "LA_IN", XIOElementKind::notAnIOPoint },
        { system, "system", "NC_IN", XIOElementKind::inputPoint }, { system, "system", "NC_INOUT", XIOElementKind::inputPoint },
        { system, "system", "SE_OUT", XIOElementKind::outputPoint }, { system, "system", "S232_IN", XIOElementKind::notAnIOPoint },
        { system, "system", "DD_OUT", XIOElementKind::notAnIOPoint }, { system, "system", "EDIT_ATTR", XIOElementKind::notAnIOPoint },
        { device, "device", "NC_INOUT", XIOElementKind::inputPoint }, { device, "device", "NA_OUT", XIOElementKind::outputPoint },
        { device, "device", "LA_IN", XIOElementKind::notAnIOPoint },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.tables.XfindElementKind (c.name), c.kind) << c.family << " " << c.name;

    // Pins the lengths, so a change to a table has to be repeated here even when none of the rows
    // above looks up the affected name.
    EXPECT_EQ (dsp.length, 9);
    EXPECT_EQ (ctl.length, 3);
    EXPECT_EQ (system.length, 7);
    EXPECT_EQ (device.length, 7);
}

TEST (SharedConstantTables, PointElementNamesGiveTheKindOfTheirPointClass)
{
    struct Case { const char* name; int kind; };

    // Each kind from 0 to 19 appears once, with the direction varied from row to row, because the
    // kind comes from the part before the direction. The -1 rows show that the whole name must
    // match exactly: another suffix, a missing prefix, lower case or a trailing space is enough to
    // fail.
    const Case cases[] =
    {
        { "LA_IN", 0 }, { "LL_OUT", 1 }, { "NA_INOUT", 2 }, { "NL_IN", 3 }, { "SA_OUT", 4 }, { "SL_IN", 5 },
        { "LC_INOUT", 6 }, { "NC_OUT", 7 }, { "SC_IN", 8 }, { "SE_INOUT", 9 }, { "S232_OUT", 10 }, { "S485_IN", 11 },
        { "SPOT_INOUT", 12 }, { "DD_OUT", 13 }, { "PA_IN", 14 }, { "PL_OUT", 15 }, { "PC_INOUT", 16 },
        { "CL_IN", 17 }, { "CN_OUT", 18 }, { "CB_INOUT", 19 },
        { "SA_LNK", -1 }, { "IN", -1 }, { "sa_in", -1 }, { "SA_IN ", -1 }, { "", -1 }, { "EDIT_ATTR", -1 },
    };

    // The quotes in the message make a trailing space or an empty name visible.
    for (const auto& c : cases)
        EXPECT_EQ (XSharedConstants::XgetIOKindOfPointElement (c.name), c.kind) << "\"" << c.name << "\"";
}

TEST (SharedConstantTables, ContainersAndDevicesAcceptTheirOwnChildrenOnly)
{
    EXPECT_TRUE (XlistContains (XdravikControlDeviceChildContainers, "DRAVIK_PANEL"));
    EXPECT_FALSE (XlistContains (XdravikControlDeviceChildContainers, "TOUCH_PANEL"));
    // The match is on the exact text, so neither of these two spellings can stand in for the
    // other.
    EXPECT_TRUE (XlistContains (XdeviceChildContainers, "EXPANABLE_PANEL"));
    EXPECT_FALSE (XlistContains (XdeviceChildContainers, "EXPANDABLE_PANEL"));
    EXPECT_FALSE (XlistContains (XdeviceChildContainers, "PELMA_PANEL"));
    EXPECT_TRUE (XlistContains (XpelmaDeviceChildContainers, "PELMA_PANEL"));
    EXPECT_TRUE (XlistContains (XhalvoranSMDeviceChildContainers, "THIRD_PARTY_CONTROL"));
    EXPECT_FALSE (XlistContains (XprojectChildElements, "THIRD_PARTY_DEVICE"));
    EXPECT_TRUE (XlistContains (XprojectChildElements, "PELMA_DEVICE"));
    EXPECT_TRUE (XlistContains (XprojectChildElements, "COMPONENT"));
    EXPECT_FALSE (XlistContains (XprojectChildElements, "component"));

    // The sizes catch an added entry, which the membership checks above would not notice.
    EXPECT_EQ (std::size (XprojectChildElements), 12u);
    EXPECT_EQ (std::size (XdeviceChildContainers), 9u);
    EXPECT_EQ (std::size (XhalvoranSMDeviceChildContainers), 3u);
}

//==============================================================================
TEST (SharedConstantTables, BandLabelsFollowTheEqualiserBandCount)
{
    const char* tenBands[] = { "31.5", "63", "125", "250", "500", "1K", "2K", "4K", "8K", "16K" };

    for (int band = 0; band < 10; ++band)
        EXPECT_EQ (XgetBandLabel (10, band), tenBands[band]) << "band " << band << " of 10";

    // For 15 and 31 bands only chosen positions are checked. The first and last labels fix the
    // ends, and 1K at index 17 would shift if a label below it were dropped or doubled.
    EXPECT_EQ (XgetBandLabel (15, 0), "25");
    EXPECT_EQ (XgetBandLabel (15, 14), "16K");
    EXPECT_EQ (XgetBandLabel (31, 0), "20");
    EXPECT_EQ (XgetBandLabel (31, 17), "1K");
    EXPECT_EQ (XgetBandLabel (31, 30), "20K");
    EXPECT_EQ (XgetBandLabel (8, 5), "20") << "other band counts take the first label";
}

TEST (SharedConstantTables, BandOutsideTheEqualiserHasNoLabel)
{
    // Valid bands run from 0 to the count minus one. The range check wins over the fallback label:
    // band 5 of 8 gives "20", but a count of 0 has no valid band and so gives nothing.
    EXPECT_TRUE (XgetBandLabel (31, 31).isEmpty());
    EXPECT_TRUE (XgetBandLabel (10, 10).isEmpty());
    EXPECT_TRUE (XgetBandLabel (15, -1).isEmpty());
    EXPECT_TRUE (XgetBandLabel (0, 0).isEmpty());
}

TEST (SharedConstantTables, CPUOwnerFollowsTheDSPTypeOfTheDevice)
{
    struct Case { const char* owner; int dspType; const char* expected; };

    // Type 1 selects DRVCPU_0, while types 0 and 2 select CPU____0. A name already in the right
    // form stays as it is, and an owner that is not one of the two CPU names passes through
    // unchanged.
    const Case cases[] =
    {
        { "CPU____0", 1, "DRVCPU_0" }, { "DRVCPU_0", 1, "DRVCPU_0" }, { "DRVCPU_0", 0, "CPU____0" },
        { "CPU____0", 0, "CPU____0" }, { "EQ_____3", 1, "EQ_____3" }, { "DRVCPU_0", 2, "CPU____0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XgetCPUOwnerNameForDSPType (c.owner, c.dspType), c.expected) << c.owner << " type " << c.dspType;
}

TEST (SharedConstantTables, IndexedNameTablesHoldTheirTexts)
{
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare
    // addresses.
    EXPECT_STREQ (XioKindNames[2], "Dante");
    EXPECT_STREQ (XioKindNames[4], "Audio");
    EXPECT_STREQ (XioKindNames[13], "Dante Detail");
    EXPECT_STREQ (XioKindNames[19], "Controller Byte Stream");
    EXPECT_STREQ (XscheduleTypeNames[0], "OneTime");
    EXPECT_STREQ (XscheduleTypeNames[4], "Yearly");
    EXPECT_STREQ (XdravikPanelSizeNames[7], "iPhone Landsacpe");
    EXPECT_EQ (std::size (XdravikPanelSizeNames), 14u);
    EXPECT_EQ (XdravikPanelCanvasSize.width, 656);
    EXPECT_EQ (XdravikPanelCanvasSize.height, 369);
    EXPECT_EQ (XtouchPanelCanvasSize.height, 430);
}

TEST (SharedConstantTables, TheWebAssetFilesAreThePicturesStyleSheetsScriptsAndServerPagesOfTheSite)
{
    // In the order the site manager receives them: the styles folder's pictures, home style sheet
    // and item style sheets, the javascript folder's core script and item scripts, the server pages.
    std::vector<juce::String> expected;

    // The sum starts from a juce::String because two char pointers cannot be added.
    for (const auto* picture : webPictureFiles)
        expected.push_back (juce::String ("styles/") + picture);

    expected.push_back (juce::String ("styles/") + webHomeStyleSheet);

    // Each kind gives a style sheet here and a script of the same base name below. Two separate
    // passes are needed because all style sheets come before the core script.
    for (const auto* kind : webItemKinds)
        expected.push_back ("styles/" + juce::String (kind) + ".css");

    expected.push_back (juce::String ("javascript/") + webCoreScript);

    for (const auto* kind : webItemKinds)
        expected.push_back ("javascript/" + juce::String (kind) + ".js");

    for (const auto* page : XwebCgiFiles)
        expected.push_back (juce::String ("cgi/") + page);

    std::vector<juce::String> paths;

    for (const auto& file : getWebAssetFiles())
        paths.push_back (file.getSitePath());

    // Comparing the vectors checks count, order and text at once, so a missing, doubled or moved
    // file fails.
    EXPECT_EQ (paths, expected);
    // The expected list follows XwebCgiFiles, so reordering that table would move both sides.
    // Naming the last page here catches that.
    EXPECT_EQ (paths.back(), "cgi/XLogin.php") << "the login page, which the site serves itself";
}

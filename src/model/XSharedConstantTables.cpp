/*
 * Answers lookups against constant tables: Dante identifiers to icon names, XML element names to a
 * point direction or kind code, graphic equaliser bands to labels, CPU owner names to their
 * counterpart, and the web asset lists to one file list. Finding a point's direction takes two
 * steps: a family accessor returns its name table by reference, then XfindElementKind searches
 * that table. The kind code comes from a separate table that covers the families together. Nothing
 * is modified after initialisation, so calls may come in any order. A failed search gives an empty
 * text, notAnIOPoint or -1 instead of an error.
 */
#include "model/XSharedConstantTables.h"

namespace
{
    using XSharedConstants::XIOElementNameTables;
    namespace E = XObjectXMLNames::Elements;

    bool elementNameIs (const juce::String& elementName, const char* entry) noexcept
    {
        // The null test must come first, because the comparison reads the entry as zero-terminated
        // text and the name tables are padded with null entries.
        return entry != nullptr && elementName == entry;
    }

    // An 8-byte identifier: the leading text, the rest zero.
    constexpr std::array<juce::uint8, 8> text8 (const char (&text)[9])
    {
        // The parameter type accepts exactly eight characters plus the terminator, so a short name
        // must be padded by hand: "RDL" needs five \0. A literal of another length does not
        // compile.
        return { (juce::uint8) text[0], (juce::uint8) text[1], (juce::uint8) text[2], (juce::uint8) text[3],
                 (juce::uint8) text[4], (juce::uint8) text[5], (juce::uint8) text[6], (juce::uint8) text[7] };
    }

    // The same identifier with its eight bytes in reverse order.
    constexpr std::array<juce::uint8, 8> reversedText8 (const char (&text)[9])
    {
        // The padding moves to the front: "Ashly" with three zeros becomes 0, 0, 0, 'y', 'l', 'h',
        // 's', 'A'.
        return { (juce::uint8) text[7], (juce::uint8) text[6], (juce::uint8) text[5], (juce::uint8) text[4],
                 (juce::uint8) text[3], (juce::uint8) text[2], (juce::uint8) text[1], (juce::uint8) text[0] };
    }

    // Devices and system-view components: one table, kept in two copies so that
    // either family may change without the other.
    constexpr XIOElementNameTables systemPointNames
    {
        { E::saIn, E::slIn, E::scIn, E::naIn, E::nlIn, E::ncIn, E::seIn, nullptr, nullptr },
        { E::saOut, E::slOut, E::scOut, E::naOut, E::nlOut, E::ncOut, E::seOut, nullptr, nullptr },
        { E::saInOut, E::slInOut, E::scInOut, E::naInOut, E::nlInOut, E::ncInOut, E::seInOut, nullptr, nullptr },
        7
    };
}

//==============================================================================
const std::array<XSharedConstants::XDanteManufacturerIcon, XSharedConstants::XnumDanteManufacturerIcons>&
    XSharedConstants::XgetDanteManufacturerIcons() noexcept
{
    // Manufacturers announce their identifier in either byte order.
    static constexpr std::array<XDanteManufacturerIcon, XnumDanteManufacturerIcons> icons
    {{
        { text8 ("Tavrin\0\0"),         "device_tavrin_png" },
        { reversedText8 ("Ashly\0\0\0"), "device_ashley_png" },
        { text8 ("Yamaha\0\0"),         "device_yamaha_png" },
        { reversedText8 ("Bose\0\0\0\0"), "device_bose_png" },
        { text8 ("RDL\0\0\0\0\0"),      "device_rdl_png" },
        { text8 ("Ashly\0\0\0"),        "device_ashley_png" },
        { text8 ("Powersft"),           "device_powersoft_png" },
        { text8 ("AtteroT\0"),          "device_atterotech_png" },
        { reversedText8 ("KArray\0\0"), "device_karray_png" }
    }};

    return icons;
}

juce::String XSharedConstants::XgetDanteManufacturerIconName (juce::uint32 word0, juce::uint32 word1) noexcept
{
    for (const auto& row : XgetDanteManufacturerIcons())
    {
        const auto* bytes = row.identifier.data();

        // Reading the bytes explicitly as little-endian keeps the result independent of the
        // processor's byte order. "Yamaha" and two zeros gives word 0 = 0x616D6159 and word 1 =
        // 0x00006168; both words must match.
        if (juce::ByteOrder::littleEndianInt (bytes) == word0
            && juce::ByteOrder::littleEndianInt (bytes + 4) == word1)
            return row.iconName;
    }

    return {};
}

//==============================================================================
XSharedConstants::XIOElementKind XSharedConstants::XIOElementNameTables::XfindElementKind (const juce::String& elementName) const noexcept
{
    // The bound by XmaxLength keeps k inside the arrays even if a table's length is set too high.
    for (int k = 0; k < juce::jmin (length, XmaxLength); ++k)
    {
        // A point of both directions is reported as an input. The three lists need not line up by
        // index, since a match yields the direction and not k: in the DSP table, entry 3 is paIn
        // among the inputs but saInOut among the both-directions names.
        if (elementNameIs (elementName, inputs[(size_t) k]) || elementNameIs (elementName, inputsAndOutputs[(size_t) k]))
            return XIOElementKind::inputPoint;

        if (elementNameIs (elementName, outputs[(size_t) k]))
            return XIOElementKind::outputPoint;
    }

    return XIOElementKind::notAnIOPoint;
}

int XSharedConstants::XgetIOKindOfPointElement (const juce::String& elementName) noexcept
{
    struct PointElements
    {
        const char* input;
        const char* output;
        const char* inputAndOutput;
        int kind;
    };

    // Each kind equals its row number and indexes XioKindNames, so a new row needs a matching name
    // there. Every row has all three names, which is why the search below compares without a null
    // test.
    static constexpr PointElements classes[] =
    {
        { E::laIn, E::laOut, E::laInOut, 0 },       { E::llIn, E::llOut, E::llInOut, 1 },
        { E::naIn, E::naOut, E::naInOut, 2 },       { E::nlIn, E::nlOut, E::nlInOut, 3 },
        { E::saIn, E::saOut, E::saInOut, 4 },       { E::slIn, E::slOut, E::slInOut, 5 },
        { E::lcIn, E::lcOut, E::lcInOut, 6 },       { E::ncIn, E::ncOut, E::ncInOut, 7 },
        { E::scIn, E::scOut, E::scInOut, 8 },       { E::seIn, E::seOut, E::seInOut, 9 },
        { E::s232In, E::s232Out, E::s232InOut, 10 }, { E::s485In, E::s485Out, E::s485InOut, 11 },
        { E::spotIn, E::spotOut, E::spotInOut, 12 }, { E::ddIn, E::ddOut, E::ddInOut, 13 },
        { E::paIn, E::paOut, E::paInOut, 14 },      { E::plIn, E::plOut, E::plInOut, 15 },
        { E::pcIn, E::pcOut, E::pcInOut, 16 },      { E::clIn, E::clOut, E::clInOut, 17 },
        { E::cnIn, E::cnOut, E::cnInOut, 18 },      { E::cbIn, E::cbOut, E::cbInOut, 19 }
    };

    for (const auto& pointClass : classes)
        if (elementName == pointClass.input || elementName == pointClass.output || elementName == pointClass.inputAndOutput)
            return pointClass.kind;

    // Callers must test for this before using the result as an index into XioKindNames.
    return -1;
}

const XIOElementNameTables& XSharedConstants::XgetDSPModuleIOElementNames() noexcept
{
    // Static storage keeps the returned reference valid for the whole run; the other accessors
    // rely on the same.
    static constexpr XIOElementNameTables names
    {
        { E::laIn, E::llIn, E::lcIn, E::paIn, E::plIn, E::pcIn, E::saIn, E::slIn, E::scIn },
        { E::laOut, E::llOut, E::lcOut, E::paOut, E::plOut, E::pcOut, E::saOut, E::slOut, E::scOut },
        { E::laInOut, E::llInOut, E::lcInOut, E::saInOut, E::slInOut, E::scInOut, nullptr, nullptr, nullptr },
        9
    };

    return names;
}

const XIOElementNameTables& XSharedConstants::XgetControlLogicIOElementNames() noexcept
{
    static constexpr XIOElementNameTables names
    {
        { E::clIn, E::cnIn, E::cbIn, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr },
        { E::clOut, E::cnOut, E::cbOut, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr },
        { E::clInOut, E::cnInOut, E::cbInOut, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr },
        3
    };

    return names;
}

const XIOElementNameTables& XSharedConstants::XgetSystemComponentIOElementNames() noexcept
{
    // A copy with its own address, so editing the names for system-view components leaves the
    // device table as it is.
    static constexpr XIOElementNameTables names = systemPointNames;
    return names;
}

const XIOElementNameTables& XSharedConstants::XgetDeviceIOElementNames() noexcept
{
    static constexpr XIOElementNameTables names = systemPointNames;
    return names;
}

//==============================================================================
juce::String XSharedConstants::XgetBandLabel (int bandCount, int band)
{
    // This check also bounds the index computed below; with a band count of 0 every band ends
    // here.
    if (! juce::isPositiveAndBelow (band, bandCount))
        return {};

    switch (bandCount)
    {
        case 31: return XbandLabels[band];
        // Every second label, starting at "25": band 14 gives entry 29, "16K".
        case 15: return XbandLabels[2 * band + 1];
        // Every third label, starting at "31.5": band 5 gives entry 17, "1K", and band 9 gives
        // entry 29, "16K".
        case 10: return XbandLabels[3 * band + 2];
        default: return XbandLabels[0];
    }
}

juce::String XSharedConstants::XgetCPUOwnerNameForDSPType (const juce::String& owner, int dspType)
{
    // Converting twice for the same type changes nothing more: type 1 turns "CPU____0" into
    // "DRVCPU_0", which a second call returns as it is.
    if (dspType == 1)
        return owner == XcompactCPUOwnerName ? juce::String (XrackCPUOwnerName) : owner;

    return owner == XrackCPUOwnerName ? juce::String (XcompactCPUOwnerName) : owner;
}

//==============================================================================
std::vector<XSharedConstants::WebAssetFile> XSharedConstants::getWebAssetFiles()
{
    // Built anew on each call and owned by the caller. With the present lists it holds 40 entries:
    // 24 styles, 11 scripts and 5 server pages.
    std::vector<WebAssetFile> files;

    for (const auto* picture : webPictureFiles)
        files.push_back ({ XwebStylesFolder, picture });

    // Placed ahead of the item style sheets, as the core script is ahead of the item scripts, so
    // the list keeps the order in which a page links them.
    files.push_back ({ XwebStylesFolder, webHomeStyleSheet });

    // One kind yields two files: "XSlider" gives styles/XSlider.css here and javascript/XSlider.js
    // in the later loop, so a new kind needs both.
    for (const auto* kind : webItemKinds)
        files.push_back ({ XwebStylesFolder, juce::String (kind) + ".css" });

    files.push_back ({ XwebJavascriptFolder, webCoreScript });

    for (const auto* kind : webItemKinds)
        files.push_back ({ XwebJavascriptFolder, juce::String (kind) + ".js" });

    for (const auto* page : XwebCgiFiles)
        files.push_back ({ XwebCgiFolder, page });

    return files;
}

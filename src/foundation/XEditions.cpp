/*
 * Builds the fixed table of per-edition texts and offer flags, and answers lookups against it. The
 * string getters go through XgetCurrentEditionRecord, which turns the atomic running index into a
 * row, so a call made before XselectBuildEdition reads row 0. The offered-item functions take an
 * edition index from the caller instead and turn that row's flags into choice-box entries. Getters
 * returning references point into static storage, while the item lists are fresh copies the caller
 * owns.
 */
#include "foundation/XEditions.h"

#include <atomic>

namespace XUtility
{
namespace
{
    // Written once on the message thread before any worker exists; atomic so that
    // later readers on other threads need no lock.
    std::atomic<int> runningEdition { 0 };

    using LanguageFlags = std::array<bool, XnumLanguages>;
    using RegionFlags = std::array<bool, XnumRegions>;

    // English, Simplified Chinese, Traditional Chinese, German, Italian, French, Spanish
    constexpr LanguageFlags makersLanguages  { true, true, true, true, false, true, true };
    // Flags are matched to languages by position, so the order must stay that of the language name
    // table. This set yields the item identifiers 1, 2 and 3.
    constexpr LanguageFlags chineseLanguages { true, true, true, false, false, false, false };

    // All, Europe, North_America, South_America, Africa, Asia_Pacific, China, Others
    constexpr RegionFlags makersRegions { false, true, true, true, true, true, true, true };
    // The first flag, "All", is off in all three region sets, so starting a region list at 0 or at
    // 1 currently gives the same entries. This set yields the identifiers 3, 7 and 8.
    constexpr RegionFlags brandRegions  { false, false, true, false, false, false, true, true };
    constexpr RegionFlags chinaRegion   { false, false, false, false, false, false, true, false };

    const char* const makersHelpFolder = "https://www.tavrin.example/software/";
    const char* const brandHelpFolder  = "https://www.brenn.example/documents/";

    const char* const makersRecoveryTitle = "Halvoran/Zuv/Kiv USB Firmware Recovery";
    const char* const deviceRecoveryTitle = "Device USB Firmware Recovery";
    const char* const makersLogo = "LogoWhiteOnBlack_png";

    std::array<juce::String, XnumLanguages> sameForEveryLanguage (const char* document)
    {
        std::array<juce::String, XnumLanguages> documents;
        documents.fill (document);
        return documents;
    }

    // The first seven parameters are all plain C strings, so two swapped arguments still compile
    // and merely put a text in the wrong field. Check the order against this signature when adding
    // a row.
    XEditionRecord makeEdition (const char* key, const char* productName, const char* noticeLine,
                                const char* logo, const char* recoveryTitle, const char* helpFolder,
                                const char* helpDocument, const LanguageFlags& languages,
                                const RegionFlags& regions)
    {
        XEditionRecord edition;
        edition.key = key;
        edition.productName = productName;
        edition.noticeLine = noticeLine;
        edition.logoResource = logo;
        edition.recoveryMenuTitle = recoveryTitle;
        // Not a parameter: every row carries this same title.
        edition.advancedRecoveryTitle = "Halvoran Advance Recovery ...";
        edition.helpBaseAddress = helpFolder;
        edition.helpDocuments = sameForEveryLanguage (helpDocument);
        edition.languagesOffered = languages;
        edition.regionsOffered = regions;
        return edition;
    }

    // Both arrays must hold at least count entries. The identifier comes from the table index, not
    // from the position in the result, so gaps survive: with North America, China and Others
    // offered, the three entries get 3, 7 and 8. Adding 1 keeps identifiers above 0, which a JUCE
    // ComboBox reserves for "nothing selected".
    std::vector<XChoiceItem> offeredItems (const juce::String* names, const bool* offered,
                                           int firstIndex, int count)
    {
        std::vector<XChoiceItem> items;

        // A negative start is raised to 0; a start at or past count gives an empty list.
        for (int i = juce::jmax (0, firstIndex); i < count; ++i)
            if (offered[i] && names[i].isNotEmpty())
                items.push_back ({ names[i], i + 1 });

        return items;
    }

    // Rejects XunknownEdition (8) too, so an unsuccessful XgetEditionIndex result passed on to the
    // offered-item functions yields an empty list.
    bool isEdition (int edition) noexcept
    {
        return edition >= 0 && edition < XnumEditions;
    }
}

// A row's position is its edition index, so inserting or reordering rows changes what a stored
// index means and which row XbuildEdition picks. The local static is initialised once even if
// several threads make the first call together.
const std::array<XEditionRecord, XnumEditions>& XgetEditionTable()
{
    static const std::array<XEditionRecord, XnumEditions> table {{
        makeEdition ("Tavrin", "Tavrin Dorozoro", "Copyright (C) Tavrin. Free software under the GNU GPL v3 or later.",
                     makersLogo, makersRecoveryTitle, makersHelpFolder, "DravikHelp.pdf",
                     makersLanguages, makersRegions),
        makeEdition ("Brenn", "Harborline Dorozoro II", "Copyright (C) Brenn. Free software under the GNU GPL v3 or later.",
                     "BrennLogo_png", "HL Device USB Firmware Recovery", brandHelpFolder,
                     "harborline-designer-user-guide.pdf", chineseLanguages, brandRegions),
        makeEdition ("Kestin", "KTcom", "Copyright (C) Kestin. Free software under the GNU GPL v3 or later.",
                     "", deviceRecoveryTitle, makersHelpFolder, "DravikHelp.pdf",
                     chineseLanguages, chinaRegion),
        makeEdition ("RUV", "RQ Dorozoro", "Copyright (C) RUV. Free software under the GNU GPL v3 or later.",
                     "", deviceRecoveryTitle, makersHelpFolder, "DravikHelp.pdf",
                     chineseLanguages, chinaRegion),
        makeEdition ("Drosvan", "Tollan Dorozoro", "Copyright (C) Drosvan. Free software under the GNU GPL v3 or later.",
                     "", deviceRecoveryTitle, makersHelpFolder, "DravikHelp.pdf",
                     chineseLanguages, chinaRegion),
        makeEdition ("QZAudio", "KConsole", "Copyright (C) QZAudio. Free software under the GNU GPL v3 or later.",
                     "", deviceRecoveryTitle, makersHelpFolder, "DravikHelp.pdf",
                     chineseLanguages, chinaRegion),
        makeEdition ("Morvo", "Morvo Console", "Copyright (C) Morvo. Free software under the GNU GPL v3 or later.",
                     "", deviceRecoveryTitle, makersHelpFolder, "DravikHelp.pdf",
                     chineseLanguages, chinaRegion),
        makeEdition ("TChina", "Tavrin Dorozoro (China)", "Copyright (C) Tavrin. Free software under the GNU GPL v3 or later.",
                     makersLogo, makersRecoveryTitle, makersHelpFolder, "DravikHelp.pdf",
                     chineseLanguages, chinaRegion)
    }};

    return table;
}

void XselectBuildEdition() noexcept
{
    // Relaxed order is enough because the index publishes no other data; the table's own
    // initialisation is synchronised separately.
    runningEdition.store (XbuildEdition, std::memory_order_relaxed);
}

int XgetCurrentEdition() noexcept
{
    return runningEdition.load (std::memory_order_relaxed);
}

const XEditionRecord& XgetCurrentEditionRecord()
{
    const auto edition = XgetCurrentEdition();
    jassert (isEdition (edition));
    // The assertion acts only in debug builds; otherwise an index out of range is clamped to the
    // nearest row, for example 8 to 7 or -1 to 0.
    return XgetEditionTable()[(size_t) juce::jlimit (0, XnumEditions - 1, edition)];
}

const juce::String& XgetCurrentEditionKey()
{
    return XgetCurrentEditionRecord().key;
}

const juce::String& XgetEditionLogo()
{
    return XgetCurrentEditionRecord().logoResource;
}

const juce::String& XgetEditionIdentity (int row)
{
    switch (row)
    {
        case 1:  return XgetCurrentEditionRecord().noticeLine;
        case 2:  return XgetCurrentEditionRecord().productName;
        // A reference is returned, so the fallback must be a string that outlives the call, not a
        // temporary.
        default: return XgetSharedTexts().empty;
    }
}

const juce::String& XgetRecoveryMenuTitle (int row)
{
    switch (row)
    {
        case 0:  return XgetCurrentEditionRecord().recoveryMenuTitle;
        case 3:  return XgetCurrentEditionRecord().advancedRecoveryTitle;
        default: return XgetSharedTexts().empty;
    }
}

// Callers must compare the result with XunknownEdition before indexing the table, since that value
// is one past the last row. "brenn" gives 8, whereas "Brenn" gives 1.
int XgetEditionIndex (const juce::String& key)
{
    const auto& table = XgetEditionTable();

    for (int i = 0; i < XnumEditions; ++i)
        if (table[(size_t) i].key == key)
            return i;

    return XunknownEdition;
}

const juce::String& XgetReleaseNotes()
{
    static const juce::String notes = juce::String (
        "Version 4.0.0\n"
        "New features:\n"
        "    - Dante devices: channel names, subscriptions, clocking, sample rate and network settings.\n"
        "    - Web control panels generated for the site manager.\n"
        "Enhancements:\n"
        "    - Bills of material and device lists export as spreadsheets, the system drawing as DXF or JPEG.\n"
        "    - Projects keep three rotating backups.\n"
        "Fixes:\n"
        "    - None listed.\n"
        "Known faults:\n"
        "    - None listed.")
        + juce::String::repeatedString ("\n", 18);

    return notes;
}

std::vector<XChoiceItem> XgetOfferedLanguageItems (int edition)
{
    if (! isEdition (edition))
        return {};

    const auto& offered = XgetEditionTable()[(size_t) edition].languagesOffered;
    return offeredItems (XgetLanguageNames().data(), offered.data(), 0, XnumLanguages);
}

std::vector<XChoiceItem> XgetOfferedRegionItems (int edition, int firstRegion)
{
    if (! isEdition (edition))
        return {};

    const auto& offered = XgetEditionTable()[(size_t) edition].regionsOffered;
    // The items hold their own copies of the names, so replacing the underscores below leaves the
    // shared region names, used as keys, unchanged.
    auto items = offeredItems (XgetRegionNames().data(), offered.data(), firstRegion, XnumRegions);

    // The names are keys of the definitions ("North_America"); people read them with blanks.
    for (auto& item : items)
        item.name = item.name.replaceCharacter ('_', ' ');

    return items;
}

}

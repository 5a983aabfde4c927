/*
 * Pins down the edition table and the functions that answer from it: key lookup, product texts,
 * help documents, offered languages and regions, and release notes. The table has eight rows, 0 to
 * 7, and their order matters, because tests and lookups address an edition by its row number.
 * Which edition is running is shared state, so the fixture selects the build's own before each
 * test; row 1 is expected there. Row numbers outside the table are expected to give empty results.
 */
#include "foundation/XEditions.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
    using Items = std::vector<std::pair<juce::String, int>>;

    // Keeps the list order, so a comparison also fails when the right items come in the wrong
    // order.
    Items asPairs (const std::vector<XUtility::XChoiceItem>& items)
    {
        Items pairs;

        for (const auto& item : items)
            pairs.emplace_back (item.name, item.itemId);

        return pairs;
    }

    class Editions : public ::testing::Test
    {
    protected:
        // Selecting again before each test keeps a choice made elsewhere in the process from
        // leaking in.
        void SetUp() override { XUtility::XselectBuildEdition(); }
    };
}

TEST_F (Editions, KeysMapToTheirRowCaseSensitively)
{
    struct Case { juce::String key; int index; };
    // Index 8, one past the last row, means no match. The comparison is exact: another case, a
    // blank at either end, an empty key or a product name in place of the key all end there.
    const Case cases[] = {
        { "Tavrin", 0 }, { "Brenn", 1 }, { "Kestin", 2 }, { "RUV", 3 }, { "Drosvan", 4 },
        { "QZAudio", 5 }, { "Morvo", 6 }, { "TChina", 7 },
        { "brenn", 8 }, { "BRENN", 8 }, { "", 8 }, { "Brenn ", 8 }, { " Brenn", 8 }, { "Tavrin Dorozoro", 8 }
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XgetEditionIndex (c.key), c.index) << "key \"" << c.key << "\"";
}

TEST_F (Editions, TableRowsHoldTheirIdentities)
{
    struct Row { const char* key; const char* product; const char* logo; const char* recovery; };
    const Row rows[] = {
        { "Tavrin",  "Tavrin Dorozoro",         "LogoWhiteOnBlack_png", "Halvoran/Zuv/Kiv USB Firmware Recovery" },
        { "Brenn",   "Harborline Dorozoro II",  "BrennLogo_png",        "HL Device USB Firmware Recovery" },
        { "Kestin",  "KTcom",                   "",                     "Device USB Firmware Recovery" },
        { "RUV",     "RQ Dorozoro",             "",                     "Device USB Firmware Recovery" },
        { "Drosvan", "Tollan Dorozoro",         "",                     "Device USB Firmware Recovery" },
        { "QZAudio", "KConsole",                "",                     "Device USB Firmware Recovery" },
        { "Morvo",   "Morvo Console",           "",                     "Device USB Firmware Recovery" },
        { "TChina",  "Tavrin Dorozoro (China)", "LogoWhiteOnBlack_png", "Halvoran/Zuv/Kiv USB Firmware Recovery" }
    };

    const auto& table = XUtility::XgetEditionTable();

    // Rows are matched by position and the loop runs to the table's size, so an edition added to
    // the table needs its expected row above at the same index.
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& edition = table[i];
        EXPECT_EQ (edition.key, rows[i].key) << "edition " << i;
        EXPECT_EQ (edition.productName, rows[i].product) << "edition " << i;
        EXPECT_EQ (edition.logoResource, rows[i].logo) << "edition " << i;
        EXPECT_EQ (edition.recoveryMenuTitle, rows[i].recovery) << "edition " << i;
        EXPECT_EQ (edition.advancedRecoveryTitle, "Halvoran Advance Recovery ...") << "edition " << i;
        // The program is published under GPL-3.0-or-later (LICENSE): no notice may say otherwise.
        EXPECT_TRUE (edition.noticeLine.contains ("GNU GPL v3 or later")) << "edition " << i;
        // Ignoring case also catches the usual capitalised form of the phrase.
        EXPECT_FALSE (edition.noticeLine.containsIgnoreCase ("all rights reserved")) << "edition " << i;
        EXPECT_TRUE (edition.helpBaseAddress.startsWith ("https://")) << "edition " << i;
    }
}

TEST_F (Editions, HelpDocumentIsTheSameInEveryLanguage)
{
    const auto& table = XUtility::XgetEditionTable();

    for (size_t i = 0; i < table.size(); ++i)
    {
        // Row 1 is the one edition with a guide of its own; the other rows share one document
        // name.
        const juce::String expected (i == 1 ? "harborline-designer-user-guide.pdf" : "DravikHelp.pdf");

        // Walks the whole language range, so languages the edition does not offer need their
        // document name as well.
        for (size_t language = 0; language < (size_t) XUtility::XnumLanguages; ++language)
            EXPECT_EQ (table[i].helpDocuments[language], expected) << "edition " << i << ", language " << language;

        // Only the brand's own edition publishes its guide in its own folder.
        if (i != 1)
        {
            // The other rows share row 0's address, so changing it in one row alone breaks this
            // check.
            EXPECT_EQ (table[i].helpBaseAddress, table[0].helpBaseAddress) << "edition " << i;
            EXPECT_NE (table[i].helpBaseAddress, table[1].helpBaseAddress) << "edition " << i;
        }
    }
}

TEST_F (Editions, BuildEditionIsTheRunningOne)
{
    const auto& brenn = XUtility::XgetEditionTable()[1];

    EXPECT_EQ (XUtility::XgetCurrentEdition(), 1);
    // Comparing addresses shows that the function hands out the table's own row, not an equal
    // copy.
    EXPECT_EQ (&XUtility::XgetCurrentEditionRecord(), &brenn);
    EXPECT_EQ (XUtility::XgetCurrentEditionKey(), "Brenn");
    EXPECT_EQ (XUtility::XgetEditionLogo(), "BrennLogo_png");
    // The row number picks the text: 2 is the product name and 1 the notice line. The recovery
    // menu numbers its rows differently, with the edition's title at 0 and the advanced title at
    // 3.
    EXPECT_EQ (XUtility::XgetEditionIdentity (2), "Harborline Dorozoro II");
    EXPECT_EQ (XUtility::XgetEditionIdentity (1), brenn.noticeLine);
    EXPECT_EQ (XUtility::XgetRecoveryMenuTitle (0), "HL Device USB Firmware Recovery");
    EXPECT_EQ (XUtility::XgetRecoveryMenuTitle (3), "Halvoran Advance Recovery ...");
}

TEST_F (Editions, UnassignedIdentityAndRecoveryRowsAreEmpty)
{
    for (int row : { -1, 0, 3, 4, 100 })
        EXPECT_TRUE (XUtility::XgetEditionIdentity (row).isEmpty()) << "identity row " << row;

    // Rows 1 and 2 are gaps between the two recovery titles, so they must give an empty text just
    // as numbers out of range do.
    for (int row : { -1, 1, 2, 4, 100 })
        EXPECT_TRUE (XUtility::XgetRecoveryMenuTitle (row).isEmpty()) << "recovery row " << row;
}

TEST_F (Editions, OfferedLanguagesFollowTheEdition)
{
    const Items chineseSet { { "English", 1 }, { "Simplify Chinese", 2 }, { "Traditional Chinese", 3 } };

    EXPECT_EQ (asPairs (XUtility::XgetOfferedLanguageItems (1)), chineseSet);

    // An item's id is its place in the full language list plus one, and languages left out leave a
    // gap. German is 4 and French 6, because id 5 belongs to languagesOffered[4], which no edition
    // offers.
    const Items makers { { "English", 1 }, { "Simplify Chinese", 2 }, { "Traditional Chinese", 3 },
                         { "German", 4 }, { "French", 6 }, { "Spanish", 7 } };
    EXPECT_EQ (asPairs (XUtility::XgetOfferedLanguageItems (0)), makers);

    for (int edition = 2; edition < XUtility::XnumEditions; ++edition)
        EXPECT_EQ (asPairs (XUtility::XgetOfferedLanguageItems (edition)), chineseSet) << "edition " << edition;

    // 8 is one past the last row, the same number the key lookup gives for an unknown key.
    EXPECT_TRUE (XUtility::XgetOfferedLanguageItems (8).empty());
    EXPECT_TRUE (XUtility::XgetOfferedLanguageItems (-1).empty());
}

TEST_F (Editions, OfferedRegionsFollowTheEdition)
{
    // Shown as people write them; the keys keep their underscores.
    const Items brand { { "North America", 3 }, { "China", 7 }, { "Others", 8 } };
    // The second argument is the place in the region list where the offer starts. Starting at 0 or
    // 1 makes no difference, because place 0 is not offered by any edition.
    EXPECT_EQ (asPairs (XUtility::XgetOfferedRegionItems (1, 1)), brand);
    EXPECT_EQ (asPairs (XUtility::XgetOfferedRegionItems (1, 0)), brand);

    const Items makers { { "Europe", 2 }, { "North America", 3 }, { "South America", 4 }, { "Africa", 5 },
                         { "Asia Pacific", 6 }, { "China", 7 }, { "Others", 8 } };
    EXPECT_EQ (asPairs (XUtility::XgetOfferedRegionItems (0, 0)), makers);

    const Items china { { "China", 7 } };

    for (int edition = 2; edition < XUtility::XnumEditions; ++edition)
        EXPECT_EQ (asPairs (XUtility::XgetOfferedRegionItems (edition, 1)), china) << "edition " << edition;

    // Ids are again the place plus one, so starting at place 7 leaves just "Others" with id 8.
    // China, id 7 at place 6, falls out, and starting at 8 leaves nothing.
    EXPECT_EQ (asPairs (XUtility::XgetOfferedRegionItems (1, 7)), (Items { { "Others", 8 } }));
    EXPECT_TRUE (XUtility::XgetOfferedRegionItems (1, 8).empty());
    EXPECT_TRUE (XUtility::XgetOfferedRegionItems (8, 0).empty());
}

TEST_F (Editions, NoEditionOffersAllRegionsOrItalian)
{
    for (const auto& edition : XUtility::XgetEditionTable())
    {
        // Place 0 would be the entry for all regions, with id 1, which is why the offered region
        // ids above begin at 2.
        EXPECT_FALSE (edition.regionsOffered[0]) << edition.key;
        EXPECT_FALSE (edition.languagesOffered[4]) << edition.key;
    }
}

TEST_F (Editions, ReleaseNotesStartWithTheVersionAndEndWithEighteenLineFeeds)
{
    const auto& notes = XUtility::XgetReleaseNotes();

    EXPECT_TRUE (notes.startsWith ("Version 4.0.0\n"));
    EXPECT_TRUE (notes.endsWith (juce::String::repeatedString ("\n", 18)));
    // endsWith would also accept more than 18 line feeds; the difference in length after trimming
    // makes the number exact.
    EXPECT_EQ (notes.length() - notes.trimCharactersAtEnd ("\n").length(), 18);

    for (const char* section : { "New features:", "Enhancements:", "Fixes:", "Known faults:" })
        EXPECT_TRUE (notes.contains (section)) << section;
}

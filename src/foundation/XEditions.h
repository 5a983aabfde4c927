#pragma once

#include "foundation/XValueTables.h"

#include <vector>

/**
    The edition table and the running edition.

    One build can present itself as any of eight editions (index 0-7); everything
    that differs between them (key, product name, notice line, logo, recovery menu
    titles, user-guide address, offered languages and regions) is one row here.
    The running edition selects the row. It is 0 at process start, set to 1 once
    during start-up by XselectBuildEdition and never changed again; saved files
    carry it in their header, so the other rows still matter when reading them.

    The table is built on first use and is read-only afterwards. The getters take
    no lock and may be called from any thread; nothing here fails.
*/
namespace XUtility
{
    constexpr int XnumEditions = 8;

    /** What XgetEditionIndex gives for a key that names no edition. */
    constexpr int XunknownEdition = XnumEditions;

    /** The edition this build runs as. */
    constexpr int XbuildEdition = 1;

    /** One row of the edition table. */
    struct XEditionRecord
    {
        juce::String key;                   // carried by definitions, web pages and file headers
        juce::String productName;           // window and dialog titles
        juce::String noticeLine;            // About box, under the title
        juce::String logoResource;          // embedded image name; empty for no image
        juce::String recoveryMenuTitle;
        juce::String advancedRecoveryTitle;
        juce::String helpBaseAddress;       // web folder of the user guide
        std::array<juce::String, XnumLanguages> helpDocuments; // per interface language
        std::array<bool, XnumLanguages> languagesOffered;
        std::array<bool, XnumRegions> regionsOffered;
    };

    /** All eight rows, by edition index. */
    const std::array<XEditionRecord, XnumEditions>& XgetEditionTable();

    //==============================================================================
    /** Makes this build's edition (1) the running one. Called once by the main
        content component during start-up, on the message thread, before any
        worker thread exists. */
    void XselectBuildEdition() noexcept;

    /** The running edition index. */
    int XgetCurrentEdition() noexcept;

    /** The row of the running edition. */
    const XEditionRecord& XgetCurrentEditionRecord();

    const juce::String& XgetCurrentEditionKey();
    const juce::String& XgetEditionLogo();

    /** One identity text of the running edition: row 1 the notice line, row 2
        the product name; any other row gives the empty text. */
    const juce::String& XgetEditionIdentity (int row);

    /** One recovery menu title of the running edition: row 0 the recovery menu
        title, row 3 the advanced recovery title; any other row gives the empty text. */
    const juce::String& XgetRecoveryMenuTitle (int row);

    /** The index of the first row whose key equals the text exactly (case-sensitive),
        or XunknownEdition. */
    int XgetEditionIndex (const juce::String& key);

    /** The release notes shown on the preferences dialog's debug screen. */
    const juce::String& XgetReleaseNotes();

    //==============================================================================
    /** One entry of a choice box: the text and its item identifier. */
    struct XChoiceItem
    {
        juce::String name;
        int itemId;
    };

    /** The languages an edition offers, as choice-box entries: the language of
        index i gets the identifier i + 1. An edition outside 0-7 offers none. */
    std::vector<XChoiceItem> XgetOfferedLanguageItems (int edition);

    /** The regions an edition offers from firstRegion on, as choice-box entries:
        the region of index i gets the identifier i + 1. The region dialog starts
        at 1, the preferences screen at 0. */
    std::vector<XChoiceItem> XgetOfferedRegionItems (int edition, int firstRegion);
}

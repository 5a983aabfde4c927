/*
 * Holds the fixed category table and turns a definition's key into a sort order and a display
 * text. A caller finds the category first and then asks for its text; a text row of -1 carries the
 * news of an unknown key from one step to the other.
 */
#include "gui/canvas/XComponentCategoryTable.h"

#include "foundation/XTextLookup.h"

const std::vector<XComponentCategoryTable::Category>& XComponentCategoryTable::getCategories()
{
    // Position matters as well as content: userDefinedIndex, drawingElementsIndex and
    // imageElementsIndex (45 to 47) point at rows here, so a row inserted above USER_DEFINED
    // shifts all three. Text rows may repeat, as 64 does for MIXING_DEVICE and MIXERS. The vector
    // is built on the first call and then kept, so the returned reference stays valid.
    static const std::vector<Category> categories {
        { "Tavrin", 10, 583 },
        { "DRAVIK", 100, 86 },
        { "VESKO", 101, 852 },
        { "TAVRIN_IO", 102, 819 },
        { "HALVORAN", 103, 41 },
        { "ZUV", 104, 45 },
        { "KIV", 105, 49 },
        { "LENNA_RUSK", 106, 460 },
        { "PROCESSOR", 107, 575 },
        { "AUDIO_PROCESSOR", 108, 724 },
        { "VIDEO_PROCESSOR", 109, 725 },
        { "DANTE_INTERFACE", 110, 576 },
        { "MIXING_DEVICE", 111, 64 },
        { "AMPLIFIER", 112, 577 },
        { "MIC", 113, 578 },
        { "SPEAKER", 114, 579 },
        { "MEDIA_CENTER", 115, 582 },
        { "CONTROL", 116, 50 },
        { "NETWORK", 117, 580 },
        { "CONFERENCING", 118, 872 },
        { "SPECIAL_PURPOSE", 201, 581 },
        { "SIGNALS", 202, 63 },
        { "AUDIO_METERS", 203, 65 },
        { "DELAYS", 204, 62 },
        { "EQUALIZERS", 205, 66 },
        { "FILTERS", 206, 67 },
        { "MIXERS", 207, 64 },
        { "DYNAMICS", 208, 68 },
        { "GENERATORS", 209, 69 },
        { "LOGICS", 210, 70 },
        { "CONTROLS", 300, 73 },
        { "SLIDERS", 301, 74 },
        { "TOGGLES", 302, 75 },
        { "METERS", 303, 76 },
        { "DIALS", 304, 77 },
        { "3RD_PARTY_CONTROL", 400, 426 },
        { "CTL_NETWORKIO", 401, 103 },
        { "CTL_LOGICS", 402, 789 },
        { "CTL_PERCENTS", 403, 790 },
        { "CTL_NUMERICS", 404, 791 },
        { "CTL_BINARYS", 405, 792 },
        { "CTL_CONVERTORS", 406, 793 },
        { "CTL_FEEDBACK", 407, 795 },
        { "CTL_UI", 408, 794 },
        { "CTL_SCRIPT", 1000, 874 },
        { "USER_DEFINED", 1001, 173 },
        { "DRAWING_ELEMENTS", 1002, 411 },
        { "IMAGE_ELEMENTS", 1003, 871 },
        { "OTHERS", 1004, 72 },
        { "HIDDEN", 0, 60 }
    };
    return categories;
}

XComponentCategoryTable::Category XComponentCategoryTable::find (const juce::String& key)
{
    // A linear search that wants the exact spelling: "mixers" does not find MIXERS.
    for (const auto& category : getCategories())
        if (category.key == key)
            return category;

    // The key "FOO" gives { "FOO", 900, -1 }, and getDisplayText then shows "FOO".
    return { key, unknownOrder, -1 };
}

juce::String XComponentCategoryTable::getDisplayText (const Category& category)
{
    if (category.textRow < 0)
        return category.key;

    // Looked up on each call instead of being stored in the table, so the table needs no rebuild
    // when the language changes.
    return XTextLookup::XgetInstance().XgetGUIText (category.textRow);
}

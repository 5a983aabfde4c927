#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    The categories of the component library: the keys a definition names,
    each with its sort order and the GUI text row of its display name.

    A key that is not in the table is still a category: it keeps its raw key
    text as display name and sorts after every known one (order 900). The
    category HIDDEN (order 0) is never listed. The table never changes;
    message thread (the display texts follow the current language).
*/
class XComponentCategoryTable
{
public:
    struct Category
    {
        juce::String key;
        int order;
        int textRow;    // -1 for a key the table does not know
    };

    /** The sort order of a key that the table does not know. */
    static constexpr int unknownOrder = 900;

    /** All 50 categories in table order (the library reads some by index). */
    static const std::vector<Category>& getCategories();

    /** The category of a key (case-sensitive); an unknown key gets order 900 and no text row. */
    static Category find (const juce::String& key);

    /** The text the library shows: the row's text, or the key itself for an unknown key. */
    static juce::String getDisplayText (const Category& category);

    // Indexes of the categories the library builds fixed branches for.
    static constexpr int userDefinedIndex = 45;
    static constexpr int drawingElementsIndex = 46;
    static constexpr int imageElementsIndex = 47;

private:
    XComponentCategoryTable() = delete;
};

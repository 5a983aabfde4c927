#pragma once

#include "foundation/XValueTables.h"

#include <array>
#include <atomic>

/**
    The three localised text tables: GUI texts (menus, labels, buttons,
    property names), message texts (message boxes and progress lines) and hint
    texts (device status texts, tooltips, property explanations).

    Code names a text by its table and row number; the row numbers are the
    interface and never move. Each table has seven language columns, in the
    order 0 English, 1 Simplified Chinese, 2 Traditional Chinese, 3 German,
    4 Italian, 5 French, 6 Spanish. A lookup answers in its table's current
    language and gives the English cell where that cell is empty.

    The tables are built once during static initialisation and never change,
    so any thread may read them without a lock, through calls that leave a
    text as it is (a UTF-16, UTF-32 or wide-character conversion writes into
    the text's own buffer: convert a copy). The current languages are
    atomics: a lookup that races a language change answers in either the old
    or the new language, never a mixture.
*/
namespace XUtility
{
    // The one place each row count is written: the build reads it from here
    // and holds the table's data file (src/text/data) to it.
    constexpr int XnumGUITextRows = 891;
    constexpr int XnumMessageTextRows = 460;
    constexpr int XnumHintTextRows = 209;

    /** Cell (row, language) of each table is element XnumLanguages * row + language. */
    extern const std::array<juce::String, XnumLanguages * XnumGUITextRows> XGUITexts;
    extern const std::array<juce::String, XnumLanguages * XnumMessageTextRows> XMessageTexts;
    extern const std::array<juce::String, XnumLanguages * XnumHintTextRows> XHintTexts;

    /** What a lookup gives for a row outside its table: a visible mark of a
        wrong row number. The message and hint texts are separate objects. */
    extern const juce::String XUnknownGUIText;
    extern const juce::String XUnknownMessageText;
    extern const juce::String XUnknownHintText;

    /** The current language of each table (read-only here; use the setters). */
    extern const std::atomic<int>& XGUITextLanguage;
    extern const std::atomic<int>& XMessageTextLanguage;
    extern const std::atomic<int>& XHintTextLanguage;

    /** The text of a row in its table's current language, the English text
        where that cell is empty, or the table's unknown-row text for a row
        outside the table (negative rows included). Never allocates; the
        reference stays valid for the whole run. */
    const juce::String& XgetGUIText (int row) noexcept;
    const juce::String& XgetMessageText (int row) noexcept;
    const juce::String& XgetHintText (int row) noexcept;

    /** Switch one table's language. A value outside 0-6 (a damaged setting)
        is taken as English. Texts already shown keep their language. */
    void XsetGUITextLanguage (int language) noexcept;
    void XsetMessageTextLanguage (int language) noexcept;
    void XsetHintTextLanguage (int language) noexcept;
}

#pragma once

#include <juce_core/juce_core.h>

/**
    The fixed catalogue of the property sheet: for each of the 196 property
    numbers its section, its editor kind, its flags, its label and its
    tooltip, the titles of the 40 sections and the fixed choice lists.

    The texts are looked up once, the first time the catalogue is asked for
    them, in the language current then; they stay for the whole run.
    Message thread only.
*/
namespace XPropertyCatalogue
{
    inline constexpr int numProperties = 196;
    inline constexpr int numSections = 40;
    inline constexpr int numKinds = 15;

    /** The widget that edits a row. */
    enum Kind : int
    {
        stringText = 0, multilineText, int32Number, int64Number, colour, numberChoice, textChoice,
        booleanChoice, checkBox, dateText, timeText, file, actionButton, actionList, usageBar
    };

    struct Descriptor
    {
        int section = 0;
        int kind = 0;
        bool advancedOnly = false;   // hidden in the basic view
        bool multiEdit = true;       // stays editable with several objects
        int fixedList = 0;           // 0: choices come from the objects
    };

    /** A choice list: item texts and their values, in showing order. */
    struct ChoiceList
    {
        juce::StringArray texts;
        juce::Array<int> values;
    };

    /** The record of a property number from 0 to 195. */
    const Descriptor& get (int property);

    const juce::String& getLabel (int property);

    /** Empty for a property without a tooltip. */
    const juce::String& getTooltip (int property);

    const juce::String& getSectionTitle (int section);

    /** A fixed list by its number (1 to 17). */
    const ChoiceList& getFixedList (int list);

    /** The rows a widget of the kind starts with. */
    int getInitialRowHeight (int kind);

    /** Password rows, whose text boxes mask what they show. */
    bool isPassword (int property);
}

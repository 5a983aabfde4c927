/*
 * Loads dial controls from attribute strings and checks what their kind and their remap settings
 * make of them: saved attributes, display texts, conversions, property rows, script and markup. A
 * ConcreteControlBench comes first in each test, before any dial is made.
 * ControlBench::bindControl can then tie a loaded dial to a numbered parameter, whose range is the
 * definition side of the remapping and the source of the radio button's choices. An unbound dial
 * works with the overrides from its own attributes, and several tests use that to reach ranges or
 * rows that a binding would change.
 */
#include "panels/XControlDialComponent.h"
#include "panels/XControlMeterComponent.h"

#include "XLogCapture.h"
#include "XPanelControlsBench.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // The two action value rows are different editors for one value field: the choice row is
    // filled for a radio button bound to a parameter with a list of values, and the text row shows
    // for an unbound one.
    enum Row
    {
        maximumRow = 23,
        actionValueTextRow = 26,
        actionValueChoiceRow = 27,
        kindRow = 86,
        maximumLabelRow = 90,
        knobColourRow = 93,
        railColourRow = 94,
        unitRow = 144,
        noTextInputRow = 163,
        remapMaximumRow = 168,
        remapMinimumRow = 169,
        remapDecimalsRow = 170
    };

    // Used for loading and for making, so a loaded dial and a new one are objects of the same type
    // and can be compared or cloned.
    constexpr int dialID = 112000;

    std::unique_ptr<XControlDialComponent> loadDial (const juce::String& attributes)
    {
        return loadItem<XControlDialComponent> (dialID, attributes);
    }

    /** A dial over parameter 8 (0..1000, no decimals) shown as 0..10 dB with one decimal. */
    std::unique_ptr<XControlDialComponent> remappedDial()
    {
        auto dial = loadDial (" CTL_REMAP=\"TRUE\" CTL_REMAP_MAX=\"10\" CTL_REMAP_MIN=\"0\" CTL_REMAP_DEC=\"1\""
                              " CTL_REMAP_UNIT=\"dB\"");
        // The binding supplies the range 0 to 1000 against the remap range 0 to 10, so one remap
        // unit is 100 definition units in the tests that use this dial.
        ControlBench::bindControl (*dial, 8);
        return dial;
    }
}

//==============================================================================
TEST (ControlDialComponent, AFileWithoutAKindTakesItFromItsDefinitionName)
{
    ConcreteControlBench bench;

    struct Case
    {
        const char* name;
        const char* attributes;
        int kind;
    };

    // Names are matched with their letter case. CompactDial has no name rule although kind 8
    // writes that type into the script, so such a file needs DIAL_TYPE, or the dial stays at kind
    // 0.
    const Case cases[] =
    {
        { "text dial by name", " DEF_NAME=\"TextDial\"", 4 },
        { "kind given", " DIAL_TYPE=\"11\" DEF_NAME=\"Dial\"", 11 },
        { "compact dial has no name rule", " DEF_NAME=\"CompactDial\"", 0 },
        { "letter case counts", " DEF_NAME=\"verticalslider\"", 0 },
        { "option dial", " DEF_NAME=\"OptionDial\"", 7 },
        { "nothing", "", 0 },
    };

    for (const auto& c : cases)
    {
        auto dial = loadDial (c.attributes);
        ASSERT_NE (dial, nullptr) << c.name;
        EXPECT_EQ (dial->getDialKind(), c.kind) << c.name;
    }
}

TEST (ControlDialComponent, ANewDialIsAnUnavailableVerticalSliderAndAFileReadsRemapDefaults)
{
    ConcreteControlBench bench;
    // This dial is made without loading and shows the constructor's values. Loading is not neutral
    // even with no attributes at all: below, the remap maximum turns from 0 into 1, and by the
    // cases above the kind would be 0 instead of 2.
    auto dial = ConcreteControlBench::make<XControlDialComponent> (dialID);

    EXPECT_EQ (dial->getDialKind(), 2);
    EXPECT_EQ (dial->getWidth(), 50);
    EXPECT_EQ (dial->getHeight(), 100);
    EXPECT_FALSE (dial->isAvailable());
    EXPECT_EQ (dial->getRemapMaximum(), 0.0);

    auto loaded = loadDial ("");
    EXPECT_EQ (loaded->getRemapMaximum(), 1.0) << "an absent maximum reads 1";
    EXPECT_EQ (loaded->getRemapMinimum(), 0.0);
    EXPECT_FALSE (loaded->isRemapEnabled());
}

TEST (ControlDialComponent, SavesItsAttributesInOrderAndReadsThemBack)
{
    ConcreteControlBench bench;
    // The minimum -3 and the maximum 0.25 are expected back in just this form, although two
    // decimals are set: the decimals shape the display, not the saved numbers.
    auto dial = loadDial (" DIAL_TYPE=\"9\" MAX_LABEL=\"Loud &amp; clear\" MIN_LABEL=\"&lt;off\" OPTION_LABEL=\"Pick\""
                          " KNOB_COLOR=\"WhiteSmoke\" RAIL_COLOR=\"LightSteelBlue\" NO_TEXT_INPUT=\"TRUE\" CTL_REMAP=\"TRUE\""
                          " CTL_REMAP_MAX=\"0.25\" CTL_REMAP_MIN=\"-3\" CTL_REMAP_DEC=\"2\" CTL_REMAP_UNIT=\"m&quot;s\""
                          " DEF_NAME=\"Dial\"");
    const auto text = attributesOf (*dial, true);

    const juce::StringArray order { " DIAL_TYPE=\"9\"", " MAX_LABEL=\"Loud &amp; clear\"", " MIN_LABEL=\"&lt;off\"",
                                    " OPTION_LABEL=\"Pick\"", " KNOB_COLOR=\"WhiteSmoke\"", " RAIL_COLOR=\"LightSteelBlue\"",
                                    " NO_TEXT_INPUT=\"TRUE\"", " CTL_REMAP=\"TRUE\"", " CTL_REMAP_MAX=\"0.25\"",
                                    " CTL_REMAP_MIN=\"-3\"", " CTL_REMAP_DEC=\"2\"", " CTL_REMAP_UNIT=\"m&quot;s\"",
                                    " DEF_NAME=\"Dial\"" };
    // A missing attribute gives position -1, which is not greater than the start value, so it
    // fails like one in the wrong place.
    int previous = -1;

    for (const auto& piece : order)
    {
        const int position = text.indexOf (piece);
        EXPECT_GT (position, previous) << piece << " in " << text;
        previous = position;
    }

    EXPECT_FALSE (attributesOf (*dial).contains ("DEF_NAME")) << "only with the definition details";

    // The definition details are on for both saves; otherwise the second text would lack DEF_NAME
    // and could not equal the first.
    auto again = loadDial (attributesOf (*dial, true));
    EXPECT_EQ (attributesOf (*again, true), text);

    // The maximum and the unit are read, but without CTL_REMAP="TRUE" they are not written, so
    // saving a dial with remapping off drops them.
    auto plain = loadDial (" DIAL_TYPE=\"1\" CTL_REMAP_MAX=\"5\" CTL_REMAP_UNIT=\"dB\"");
    EXPECT_FALSE (attributesOf (*plain).contains ("CTL_REMAP")) << "remap attributes only while remapping";
}

TEST (ControlDialComponent, ACloneHasNoDefinitionNameAndADefaultColourIsNotSaved)
{
    ConcreteControlBench bench;
    // The kind comes from the name TextDial here. The copy has kind 4 with an empty name, so the
    // number is what gets cloned.
    auto dial = loadDial (" DEF_NAME=\"TextDial\" KNOB_COLOR=\"Red\" CTL_REMAP=\"TRUE\" CTL_REMAP_MAX=\"4\"");
    auto copy = ConcreteControlBench::make<XControlDialComponent> (dialID);
    dial->XobjectClone (*copy, true);

    EXPECT_EQ (copy->getDialKind(), 4);
    EXPECT_EQ (copy->getKnobColour(), "Red");
    EXPECT_TRUE (copy->isRemapEnabled());
    EXPECT_EQ (copy->getRemapMaximum(), 4.0);
    EXPECT_EQ (copy->getDefinitionName(), "");
    EXPECT_FALSE (attributesOf (*copy, true).contains ("DEF_NAME"));

    // The word DEFAULT is stored as an empty colour, and an empty colour is left out of the file.
    EXPECT_TRUE (copy->XsetPropertyValue (knobColourRow, "DEFAULT"));
    EXPECT_EQ (copy->getKnobColour(), "");
    EXPECT_FALSE (attributesOf (*copy).contains ("KNOB_COLOR"));
    EXPECT_FALSE (copy->XsetPropertyValue (knobColourRow, "DEFAULT")) << "already the default";

    // Must exist before the clone call, because the logged message is the sign by which this test
    // sees that a meter is refused as the target of a dial.
    XLogCapture log (1);
    auto meter = ConcreteControlBench::make<XControlMeterComponent> (112003);
    dial->XobjectClone (*meter, true);
    EXPECT_TRUE (log.hasMessage ("XControlDialComponent::XobjectClone: Invalid object type!"));
}

//==============================================================================
TEST (ControlDialComponent, RemappingShowsAndConvertsInTheRemapRange)
{
    ConcreteControlBench bench;
    auto dial = remappedDial();

    // 250 of 1000 is a quarter, and a quarter of 0 to 10 with one decimal is "2.5". The call also
    // stores its text, which getRemapText then returns, so asking for a display text changes the
    // dial.
    EXPECT_EQ (dial->XgetDisplayValueText (250), "2.5dB") << "no blank before the unit";
    EXPECT_EQ (dial->getRemapText(), "2.5dB") << "the text is kept";
    dial->XsetControlValue (1000);
    EXPECT_EQ (dial->XgetDisplayText(), "10.0dB");

    dial->XsetShowUnit (false);
    EXPECT_EQ (dial->XgetDisplayValueText (250), "2.5");

    // The way back multiplies by 100. The input is not rounded to the one decimal of the display
    // first, or 7.25 could not give 725. XconvertValueToReal also starts from a remap value: 5 is
    // half of 0 to 10, so the result is half of 1000.
    EXPECT_EQ (dial->XconvertRealToValue (2.5), 250);
    EXPECT_EQ (dial->XconvertRealToRawValue (7.25), 725);
    EXPECT_EQ ((int) dial->XconvertRealToValueVar (1.0), 100);
    EXPECT_EQ (dial->XconvertValueToReal (5), 500.0) << "the remap value 5 is the definition value 500";
}

TEST (ControlDialComponent, TheRemapRowsKeepTheRangeOrderAndTheDecimalsChangeTheFormat)
{
    ConcreteControlBench bench;
    auto dial = remappedDial();

    // Equal limits are refused as well as crossed ones, which keeps an edit from making a range of
    // no width. A refused edit leaves the old limit in place.
    EXPECT_FALSE (dial->XsetPropertyValue (remapMaximumRow, "0")) << "not above the minimum";
    EXPECT_FALSE (dial->XsetPropertyValue (remapMaximumRow, "-1"));
    EXPECT_EQ (dial->getRemapMaximum(), 10.0);
    EXPECT_FALSE (dial->XsetPropertyValue (remapMinimumRow, "10")) << "not below the maximum";
    EXPECT_EQ (dial->getRemapMinimum(), 0.0);
    EXPECT_TRUE (dial->XsetPropertyValue (remapMaximumRow, "20"));
    EXPECT_EQ (dial->getRemapMaximum(), 20.0);

    // The row's number is one more than the decimals: 3 stands for two decimals, and the table
    // shows 3 again below. With the maximum now 20, the value 250 is a quarter of 20, shown as
    // "5.00dB".
    EXPECT_TRUE (dial->XsetPropertyValue (remapDecimalsRow, 3));
    EXPECT_EQ (dial->getRemapDecimals(), 2);
    EXPECT_EQ (dial->XgetDisplayValueText (250), "5.00dB");

    XObjectPropertyTable table;
    ASSERT_TRUE (dial->XfillPropertyList (table, true, true));
    // The limit is shown as text with the current number of decimals, so the 20 that was typed
    // reads "20.00" after the change to two.
    EXPECT_EQ (table.XgetEntry (remapMaximumRow)->XgetValue().toString(), "20.00");
    EXPECT_EQ ((int) table.XgetEntry (remapDecimalsRow)->XgetValue(), 3);
    EXPECT_FALSE (table.XgetEntry (maximumRow)->XhasValue()) << "the range rows give way to the remap rows";
    EXPECT_FALSE (table.XgetEntry (maximumLabelRow)->XhasValue());
}

TEST (ControlDialComponent, DegenerateRemapRangesGiveTheBottomAndDecimalsStayInBounds)
{
    ConcreteControlBench bench;
    // The order check belongs to the property rows and is not applied on loading, so equal limits
    // can arrive from a file. The range 3 to 3 has no width to divide by: going back gives the
    // definition minimum 0, and 600 shows as "3". The negative decimals are raised to 0.
    auto dial = loadDial (" CTL_REMAP=\"TRUE\" CTL_REMAP_MAX=\"3\" CTL_REMAP_MIN=\"3\" CTL_REMAP_DEC=\"-4\"");
    ControlBench::bindControl (*dial, 8);

    EXPECT_EQ (dial->getRemapDecimals(), 0);
    EXPECT_EQ (dial->XconvertRealToRawValue (3.0), 0) << "an empty remap range converts to the definition minimum";
    EXPECT_EQ (dial->XgetDisplayValueText (600), "3") << "every value shows the one remap value";

    // Too many decimals are cut to the class's limit on loading. Row number 1 is then the lowest
    // choice and means none.
    auto wide = loadDial (" CTL_REMAP=\"TRUE\" CTL_REMAP_DEC=\"400\"");
    EXPECT_EQ (wide->getRemapDecimals(), XControlDialComponent::maxRemapDecimals);
    EXPECT_TRUE (wide->XsetPropertyValue (remapDecimalsRow, 1));
    EXPECT_EQ (wide->getRemapDecimals(), 0);

    // Bound to a one-value range, the remapped text is the remap minimum.
    auto single = loadDial (" CTL_REMAP=\"TRUE\" CTL_REMAP_MAX=\"9\" CTL_REMAP_MIN=\"2\" MAX=\"0\" MIN=\"0\"");
    // Here the definition side has no width, so the share of the value in its range would be 0
    // divided by 0. The remap minimum 2 is shown in its place.
    EXPECT_EQ (single->XgetDisplayValueText (0), "2") << "no definition: the overrides 0..0 are the range";
}

//==============================================================================
TEST (ControlDialComponent, TheRadioButtonOffersTheValuesFromTheTopDown)
{
    ConcreteControlBench bench;
    auto dial = loadDial (" DIAL_TYPE=\"12\"");
    // This parameter has the named values 0, 1 and 2, which make the three choices below.
    ControlBench::bindControl (*dial, 9);

    XObjectPropertyTable table;
    ASSERT_TRUE (dial->XfillPropertyList (table, true, true));
    const auto* entry = table.XgetEntry (actionValueChoiceRow);
    ASSERT_TRUE (entry->XhasValue());
    // Each text joins the name and the number of a value. The identifiers are one more than the
    // values, so High with value 2 has the identifier 3.
    EXPECT_EQ (entry->XgetChoiceTexts(), juce::StringArray ({ "High (2)", "Mid (1)", "Low (0)" }));
    EXPECT_EQ (entry->XgetChoiceValues(), juce::Array<int> ({ 3, 2, 1 }));
    EXPECT_FALSE (table.XgetEntry (unitRow)->XhasValue());
    EXPECT_FALSE (table.XgetEntry (maximumLabelRow)->XhasValue()) << "no labels for radio buttons";
    EXPECT_FALSE (table.XgetEntry (noTextInputRow)->XhasValue());

    // A choice is picked by its full text. One that is not in the list is refused and the value
    // stays, even though a number could be read from its brackets.
    EXPECT_TRUE (dial->XsetPropertyValue (actionValueChoiceRow, "Mid (1)"));
    EXPECT_EQ (dial->XgetValueField(), 1);
    EXPECT_FALSE (dial->XsetPropertyValue (actionValueChoiceRow, "Mid (1)")) << "unchanged";
    EXPECT_FALSE (dial->XsetPropertyValue (actionValueChoiceRow, "Loud (7)"));
    EXPECT_EQ (dial->XgetValueField(), 1);
}

TEST (ControlDialComponent, ARadioButtonWithoutStepOrOverAHugeRangeDoesNotFail)
{
    ConcreteControlBench bench;

    // Without a step, a loop from the top value down would not advance, so the list has to stay
    // empty. With no choices there is also no text that could be accepted.
    auto stuck = loadDial (" DIAL_TYPE=\"12\"");
    ControlBench::bindControl (*stuck, 6);
    XObjectPropertyTable table;
    ASSERT_TRUE (stuck->XfillPropertyList (table, true, true));
    EXPECT_TRUE (table.XgetEntry (actionValueChoiceRow)->XgetChoiceTexts().isEmpty()) << "no step, no choices";
    EXPECT_FALSE (stuck->XsetPropertyValue (actionValueChoiceRow, "Zero (0)"));

    auto wide = loadDial (" DIAL_TYPE=\"12\"");
    // The range reaches the largest int, so the list is cut at maxActionChoices, counted from the
    // top. One more than 2147483647 does not fit into an int, so the first identifier stays at the
    // largest value.
    ControlBench::bindControl (*wide, 7);
    XObjectPropertyTable wideTable;
    ASSERT_TRUE (wide->XfillPropertyList (wideTable, true, true));
    const auto* wideEntry = wideTable.XgetEntry (actionValueChoiceRow);
    EXPECT_EQ (wideEntry->XgetChoiceTexts().size(), XControlDialComponent::maxActionChoices);
    EXPECT_EQ (wideEntry->XgetChoiceTexts()[0], "2147483647 (2147483647)");
    EXPECT_EQ (wideEntry->XgetChoiceValues()[0], std::numeric_limits<int>::max()) << "the top value's identifier does not wrap";
}

TEST (ControlDialComponent, TheSheetShowsTheRowsOfTheKind)
{
    ConcreteControlBench bench;

    struct Case
    {
        const char* name;
        int kind;
        std::vector<int> shown;
        std::vector<int> hidden;
    };

    // These dials are unbound, which is why the radio button has no value names and shows the text
    // row. The round dial hides the remap maximum because CTL_REMAP is not set. Rows in neither
    // list are not tested.
    const Case cases[] =
    {
        { "plain slider", 9, { kindRow, maximumLabelRow, noTextInputRow, knobColourRow, railColourRow }, { actionValueTextRow } },
        { "option box", 7, { maximumLabelRow }, { noTextInputRow, knobColourRow } },
        { "round dial", 1, { noTextInputRow }, { knobColourRow, remapMaximumRow } },
        { "radio button without value names", 12, { actionValueTextRow }, { maximumLabelRow, noTextInputRow } },
    };

    for (const auto& c : cases)
    {
        auto dial = loadDial (" DIAL_TYPE=\"" + juce::String (c.kind) + "\"");

        for (int row : c.shown)
            EXPECT_TRUE (showsRow (*dial, row)) << c.name << " row " << row;

        for (int row : c.hidden)
            EXPECT_FALSE (showsRow (*dial, row)) << c.name << " row " << row;
    }

    // Remapping and the edit lock are set together so that one table shows both results: the kind
    // row is locked and the remap row is not.
    auto locked = loadDial (" CTL_REMAP=\"TRUE\" NON_EDITABLE=\"TRUE\"");
    XObjectPropertyTable table;
    ASSERT_TRUE (locked->XfillPropertyList (table, true, true));
    EXPECT_TRUE (table.XgetEntry (kindRow)->XisReadOnly());
    EXPECT_FALSE (table.XgetEntry (remapMaximumRow)->XisReadOnly()) << "the remap rows answer to the permissions only";
}

//==============================================================================
TEST (ControlDialComponent, WritesItsScriptEntryAndMarkupByKind)
{
    ConcreteControlBench bench;

    // Kind 9 is one of the kinds with knob and rail colours, so its script entry closes with both
    // of them after the common fields.
    auto plain = loadDial (" COMP_ID=\"9\" DIAL_TYPE=\"9\" KNOB_COLOR=\"WhiteSmoke\" RAIL_COLOR=\"LightSteelBlue\"");
    auto entry = webEntryOf (*plain, 3);
    ASSERT_TRUE (entry.result);
    EXPECT_EQ (entry.objectCounter, 4);
    EXPECT_TRUE (entry.script.startsWith ("G_objectList[3] =\n{\nobjType:\"VerticalSimpleSlider\", objName:\"X_9\", \n"))
        << entry.script;
    EXPECT_TRUE (entry.script.endsWith (",\nobjKnobColor:\"WhiteSmoke\", objRailColor:\"LightSteelBlue\"\n};\n")) << entry.script;
    // The whole page is compared for this kind, and the later ones check only the parts where they
    // differ. The blank before the closing bracket of the input is where readonly stands for a
    // dial that cannot be operated.
    EXPECT_EQ (entry.page,
               "   <!-- Vertical Simple Slider -->\n"
               "   <div class=\"XVerticalSliderObject\" id=\"X_9_Obj\" >\n"
               "   <div class=\"XVerticalSliderSlit\" id=\"X_9_Slit\"></div>\n"
               "   <div class=\"XVerticalSimpleSliderThumb\" id=\"X_9_Thumb\"></div>\n"
               "   <div class=\"XVerticalSliderValueHolder\" id=\"X_9_ValueHolder\">\n"
               "   <input class=\"XVerticalSliderValue\" id=\"X_9_Value\" type=\"text\" ></div>\n"
               "   <div class=\"XControlOff\" id=\"X_9_Off\"></div>\n   </div>\n");

    // A colour in the file is not enough to reach the script: kind 1 does not use one, and its
    // property sheet hides that row too.
    auto round = loadDial (" COMP_ID=\"9\" DIAL_TYPE=\"1\" KNOB_COLOR=\"Red\" NON_CONTROLLABLE=\"TRUE\"");
    entry = webEntryOf (*round);
    EXPECT_FALSE (entry.script.contains ("objKnobColor")) << entry.script;
    EXPECT_TRUE (entry.script.endsWith ("\n};\n"));
    EXPECT_TRUE (entry.page.contains ("   <input class=\"XDialValue\" id=\"X_9_Value\" type=\"text\" readonly></div>\n"))
        << entry.page;

    // HTML has no readonly for a select element, so the same attribute has to become disabled
    // here.
    auto option = loadDial (" COMP_ID=\"9\" DIAL_TYPE=\"7\" NON_CONTROLLABLE=\"TRUE\"");
    entry = webEntryOf (*option);
    EXPECT_TRUE (entry.page.contains ("   <select class=\"XOptionSelect\" id=\"X_9_Select\" disabled></select>\n")) << entry.page;

    // The script says CompactDial while the markup is headed Text Dial, so a kind's script type
    // cannot be used to find its markup comment.
    auto compact = loadDial (" COMP_ID=\"9\" DIAL_TYPE=\"8\"");
    entry = webEntryOf (*compact);
    EXPECT_TRUE (entry.script.contains ("objType:\"CompactDial\", ")) << entry.script;
    EXPECT_TRUE (entry.page.startsWith ("   <!-- Text Dial -->\n   <div class=\"XDialObject\" id=\"X_9_Obj\" >\n"
                                        "   <div class=\"XDialThumb\" id=\"X_9_Thumb\" ></div>\n")) << entry.page;

    auto simpleRound = loadDial (" COMP_ID=\"9\" DIAL_TYPE=\"11\"");
    entry = webEntryOf (*simpleRound);
    EXPECT_TRUE (entry.page.contains ("   <div class=\"XDialSimpleRotateThumb\" id=\"X_9_RotateThumb\" >\n"
                                      "        <div class=\"XDialSimpleRotateMark\" id=\"X_9_RotateMark\" ></div>\n</div>\n"))
        << entry.page;

    // The name has no kind rule, so this dial has kind 0. It still takes its place in the script
    // list, with an empty type and no markup.
    auto none = loadDial (" COMP_ID=\"9\" DEF_NAME=\"CompactDial\"");
    entry = webEntryOf (*none);
    EXPECT_TRUE (entry.script.contains ("objType:\"\", ")) << entry.script;
    EXPECT_TRUE (entry.page.isEmpty());
}

TEST (ControlDialComponent, ColoursGoIntoTheScriptEscaped)
{
    ConcreteControlBench bench;
    // The text is decoded twice over: loading turns it into a"b&c, and the script writer then puts
    // a backslash before the quote, which would otherwise end the string early. The ampersand
    // means nothing special in a script string and stays single.
    auto dial = loadDial (" COMP_ID=\"9\" DIAL_TYPE=\"10\" KNOB_COLOR=\"a&quot;b&amp;c\"");
    const auto entry = webEntryOf (*dial);
    EXPECT_TRUE (entry.script.contains ("objKnobColor:\"a\\\"b&c\"")) << entry.script;
}

TEST (ControlDialComponent, TheCounterAdvancesAlsoWhenTheControlsPartFails)
{
    ConcreteControlBench bench;

    // The bench's libraries hold no definition for the text dial, so the common part refuses.
    auto dial = loadItem<XControlDialComponent> (112009, " COMP_ID=\"9\" DIAL_TYPE=\"4\"");
    ASSERT_NE (dial, nullptr);
    // The counter starts at 6 and comes back as 7 although the call fails, because index 6 is
    // already used by the head in the script.
    const auto entry = webEntryOf (*dial, 6);

    EXPECT_FALSE (entry.result);
    EXPECT_EQ (entry.objectCounter, 7);
    // The head is written before the common part is asked and is not taken back, so after a
    // failure the script holds an unclosed entry. The result is what tells a caller about it.
    EXPECT_EQ (entry.script, "G_objectList[6] =\n{\nobjType:\"TextDial\", objName:\"X_9\", \n");
    EXPECT_TRUE (entry.page.isEmpty()) << "no markup after a failure";
}

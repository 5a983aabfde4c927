/*
 * Checks the property boxes that offer a choice: the string, number, boolean and colour combos and
 * the check box. A test sets a value as the box's owner would, or picks on the JUCE component as a
 * user would, and the recording listener shows which of these was reported. In the combos the
 * marker "<-->" holds position 0, so values start at position 1. Combo notices arrive through the
 * message loop, so settle() has to run before their effect is checked, whereas the check box
 * reports within the click.
 */
#include "PropertyBoxTestHelpers.h"
#include "XRecordingPropertyInputBoxListener.h"
#include "foundation/XValueTables.h"
#include "gui/widgets/XBooleanCheckBox.h"
#include "gui/widgets/XChoiceComboBoxes.h"
#include "gui/widgets/XColorComboBox.h"

#include <functional>

namespace
{
    constexpr int propertyID = 7;
    using Texts = XRecordingPropertyInputBoxListener::Texts;

    class ChoiceBoxes : public ::testing::Test
    {
    protected:
        // Gives the box what it needs to report a pick: the ID that each report carries, the
        // listener and the enabled state. The listener belongs to the fixture and so outlives a
        // box made inside a test.
        void attach (XPropertyInputBox& box)
        {
            box.XsetPropertyID (propertyID);
            box.XaddListener (&listener);
            box.XsetEnabled (true);
        }

        juce::ScopedJuceInitialiser_GUI gui;
        XRecordingPropertyInputBoxListener listener;
    };

    // Only for boxes built around a ComboBox; for another component the cast gives null, which
    // must not be dereferenced.
    juce::ComboBox& comboOf (XPropertyInputBox& box)
    {
        return *dynamic_cast<juce::ComboBox*> (box.XgetComponent());
    }

    /** Picks the item at a position as the combo's menu does, and delivers the notice. */
    void pick (XPropertyInputBox& box, int position)
    {
        // JUCE sends this notice asynchronously by default, which is why settle() follows.
        comboOf (box).setSelectedItemIndex (position);
        settle();
    }

    // A combo in this state shows the marker even when its owner sets a value; the check box does
    // not.
    void makeUndetermined (XPropertyInputBox& box)  { box.XsetMultiSelection (true, false); }

    const juce::StringArray modes { "Mono", "Stereo", "Surround" };
    // The ids run parallel to the texts and differ from the positions, so a mix-up shows: "Stereo"
    // is at position 2 but has id 20.
    const juce::Array<int> modeIDs { 10, 20, 30 };
}

//==============================================================================
TEST_F (ChoiceBoxes, TheComboListsTheMarkerFirstThenEachItemAndShowsTheMarker)
{
    XNumberComboBox box;
    box.XsetItemList (modes, modeIDs);
    settle();
    auto& combo = comboOf (box);

    // The marker and the three modes make four items.
    ASSERT_EQ (combo.getNumItems(), 4);
    EXPECT_EQ (combo.getItemText (0), "<-->");
    // The marker's id must not be 0, which JUCE uses for "nothing selected", and must not equal
    // the id of a real item.
    EXPECT_EQ (combo.getItemId (0), (int) 0x80000001);
    EXPECT_EQ (combo.getItemText (2), "Stereo");
    EXPECT_EQ (combo.getItemId (2), 20);
    EXPECT_EQ (combo.getText(), "<-->");

    // Only "A" with id 1 survives: the empty text drops out, "C" has id 0, and "D" has no id
    // because the id list is shorter. With the marker that makes 2 items.
    box.XsetItemList ({ "A", "", "C", "D" }, { 1, 2, 0 });
    EXPECT_EQ (combo.getNumItems(), 2) << "an empty text and an id of 0 (also one missing) are left out";
    EXPECT_EQ (combo.getItemText (1), "A");
}

TEST_F (ChoiceBoxes, AnEqualItemListChangesNothingAndAChangedOneShowsTheMarker)
{
    XStringComboBox box;
    attach (box);
    box.XsetItemList (modes, modeIDs);
    box.XsetSelectedText ("Stereo");
    settle();
    auto& combo = comboOf (box);
    ASSERT_EQ (combo.getText(), "Stereo");

    // Fresh copies, so the lists have to be compared by content for the selection to stay.
    box.XsetItemList (juce::StringArray (modes), juce::Array<int> (modeIDs));
    settle();
    EXPECT_EQ (combo.getText(), "Stereo");

    // "Stereo" is in the new list too, yet the selection is dropped: a changed list does not carry
    // the old choice over.
    box.XsetItemList ({ "Mono", "Stereo" }, { 10, 20 });
    settle();
    EXPECT_EQ (combo.getText(), "<-->");
    EXPECT_EQ (combo.getNumItems(), 3);
    EXPECT_TRUE (listener.reports.empty()) << "the box's own selections are no picks";
}

TEST_F (ChoiceBoxes, AStringComboShowsTheMarkerForATextNotInItsList)
{
    XStringComboBox box;
    box.XsetItemList (modes, modeIDs);
    box.XsetSelectedText ("Surround");
    settle();
    // Differs from the item only in its first letter's case, which is enough to count as unknown.
    box.XsetSelectedText ("surround");
    settle();
    EXPECT_EQ (comboOf (box).getText(), "<-->") << "texts compare exactly";
}

TEST_F (ChoiceBoxes, ANumberComboKeepsWhatItShowsForAValueNoItemHas)
{
    XNumberComboBox box;
    attach (box);
    box.XsetItemList (modes, modeIDs);
    box.XsetValue (30);
    settle();
    auto& combo = comboOf (box);
    ASSERT_EQ (combo.getText(), "Surround");

    // Unlike the string combo, which falls back to the marker, the number combo leaves its last
    // item showing.
    box.XsetValue (99);
    settle();
    EXPECT_EQ (combo.getText(), "Surround");

    // Position 1 is "Mono", and what is reported is its id 10 as an int, not its text.
    pick (box, 1);
    EXPECT_EQ (listener.reportedTexts(), (Texts { "10" }));
    EXPECT_TRUE (listener.reports[0].value.isInt());
}

TEST_F (ChoiceBoxes, TheColourComboListsTheNamedColoursWithSwatchesAndFindsNamesInAnyCase)
{
    XColorComboBox box;
    attach (box);
    auto& combo = comboOf (box);
    const auto& colours = XUtility::XgetNamedColours();

    // The marker and 140 named colours.
    ASSERT_EQ (combo.getNumItems(), 141);
    EXPECT_EQ (combo.getItemText (0), "<-->");

    // Table row i sits at position i + 1 behind the marker, and its id is i + 1 as well, since an
    // id of 0 is not allowed.
    for (int i = 0; i < XUtility::XnumNamedColours; ++i)
    {
        EXPECT_EQ (combo.getItemText (i + 1), colours[(size_t) i].name) << "item " << i + 1;
        EXPECT_EQ (combo.getItemId (i + 1), i + 1) << colours[(size_t) i].name;
    }

    // The swatch of an item: the framework's colour of its name, black when it has none.
    const auto swatchColour = [&combo] (int position)
    {
        // A default Colour is fully transparent, so an item without a swatch does not pass for the
        // opaque black expected of "DEFAULT".
        juce::Colour colour;

        // The swatches live in the combo's popup menu, so the item is looked up there by the id
        // found at the given position.
        for (juce::PopupMenu::MenuItemIterator item (*combo.getRootMenu()); item.next();)
            if (item.getItem().itemID == combo.getItemId (position))
                if (auto* swatch = dynamic_cast<juce::DrawableRectangle*> (item.getItem().image.get()))
                    colour = swatch->getFill().colour;

        return colour;
    };

    EXPECT_EQ (swatchColour (3), juce::Colour (0xfff0f8ff)) << "AliceBlue";
    EXPECT_EQ (swatchColour (1), juce::Colours::black) << "DEFAULT";

    // The lookup ignores case, and the box then shows the table's spelling.
    box.XsetValue ("aliceblue");
    settle();
    EXPECT_EQ (combo.getText(), "AliceBlue");
    EXPECT_EQ (combo.getSelectedItemIndex(), 3);

    box.XsetValue ("NoSuchColour");
    settle();
    EXPECT_EQ (combo.getText(), "AliceBlue") << "an unknown name changes nothing shown";

    pick (box, 4);
    EXPECT_EQ (listener.reportedTexts(), (Texts { colours[3].name })) << "position 4 is row 3 of the table";
}

TEST_F (ChoiceBoxes, TheBooleanComboShowsFalseWhenMadeAndReportsABool)
{
    // No value is set here, so "False" is the combo's own starting state.
    XBooleanComboBox box;
    attach (box);
    settle();
    auto& combo = comboOf (box);
    EXPECT_EQ (combo.getText(), "False");

    // Position 1 is true. The single report also shows that the starting "False" was not reported
    // as a pick.
    pick (box, 1);
    ASSERT_EQ (listener.reports.size(), 1u);
    EXPECT_TRUE (listener.reports[0].value.isBool());
    EXPECT_TRUE ((bool) listener.reports[0].value);

    box.XsetValue (false);
    settle();
    EXPECT_EQ (combo.getText(), "False");
}

//==============================================================================
namespace
{
    /** One combo kind: its box, how its owner sets a value, the position
        that value takes and what picking it reports. */
    struct ComboKind
    {
        const char* name;
        std::function<std::unique_ptr<XBaseComboBox>()> make;
        std::function<void (XBaseComboBox&)> setValue;
        // Counted with the marker at 0, so the first value is position 1.
        int position;
        // The reported value as text; a var holding true turns into "1".
        const char* reported;
    };

    // Each kind has its own setter for a value, so the lambdas cast down to their own type; a box
    // of another kind would make the reference cast throw. The lists used by the string and number
    // kinds put "Stereo" at position 2 with id 20.
    std::vector<ComboKind> comboKinds()
    {
        return
        {
            { "string",
              [] { auto box = std::make_unique<XStringComboBox>(); box->XsetItemList (modes, modeIDs); return box; },
              [] (XBaseComboBox& box) { dynamic_cast<XStringComboBox&> (box).XsetSelectedText ("Stereo"); },
              2, "Stereo" },
            { "number",
              [] { auto box = std::make_unique<XNumberComboBox>(); box->XsetItemList (modes, modeIDs); return box; },
              [] (XBaseComboBox& box) { dynamic_cast<XNumberComboBox&> (box).XsetValue (20); },
              2, "20" },
            { "boolean",
              [] { return std::make_unique<XBooleanComboBox>(); },
              [] (XBaseComboBox& box) { dynamic_cast<XBooleanComboBox&> (box).XsetValue (true); },
              1, "1" },
            { "colour",
              [] { return std::make_unique<XColorComboBox>(); },
              [] (XBaseComboBox& box) { dynamic_cast<XColorComboBox&> (box).XsetValue ("AliceBlue"); },
              3, "AliceBlue" },
        };
    }
}

TEST_F (ChoiceBoxes, PickingTheMarkerReportsNothingAndUndeterminedPickingTheValueReportsIt)
{
    // The listener is shared by all kinds, so its reports are cleared at the end of each round.
    for (const auto& kind : comboKinds())
    {
        auto box = kind.make();
        attach (*box);

        kind.setValue (*box);
        settle();
        ASSERT_EQ (comboOf (*box).getSelectedItemIndex(), kind.position) << kind.name;

        // The marker is selected from code here, which can reach it even though it is no choice in
        // the menu.
        pick (*box, 0);
        EXPECT_TRUE (listener.reports.empty()) << kind.name << ": the marker is no value";

        makeUndetermined (*box);
        // Set again after the switch, since the combo has to move from the value to the marker
        // before the next pick.
        kind.setValue (*box);
        settle();
        EXPECT_EQ (comboOf (*box).getText(), "<-->") << kind.name;

        // The value equals the one the owner just set, but it replaces the marker, so it has to be
        // reported to reach objects whose values differ.
        pick (*box, kind.position);
        ASSERT_EQ (listener.reports.size(), 1u) << kind.name << ": undetermined, the same value is a pick";
        EXPECT_EQ (listener.reports[0].propertyID, propertyID);
        EXPECT_EQ (listener.reports[0].value.toString(), kind.reported) << kind.name;

        listener.reports.clear();
    }
}

TEST_F (ChoiceBoxes, TheMarkerShowsDifferingValuesButNeitherTheMenuNorTheKeysChooseIt)
{
    for (const auto& kind : comboKinds())
    {
        auto box = kind.make();
        attach (*box);
        auto& combo = comboOf (*box);
        EXPECT_FALSE (combo.isItemEnabled ((int) 0x80000001)) << kind.name << ": the marker is no choice";

        // Position 1 is the first value, right below the marker, so one step up would land on the
        // marker if it could be chosen.
        pick (*box, 1);
        const auto first = combo.getText();
        ASSERT_NE (first, "<-->") << kind.name;
        // Drops the report of the pick above, so that one caused by the key would stand out.
        listener.reports.clear();

        // Up from the first value, as the keys and the mouse wheel move through the list.
        combo.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
        settle();
        EXPECT_EQ (combo.getText(), first) << kind.name << ": the box still shows what the object holds";
        EXPECT_TRUE (listener.reports.empty()) << kind.name;

        // Being barred as a choice must not stop the box from showing the marker itself.
        makeUndetermined (*box);
        kind.setValue (*box);
        settle();
        EXPECT_EQ (combo.getText(), "<-->") << kind.name << ": differing values still show the marker";
    }

    // A list given anew lists the marker again, and again not as a choice.
    XStringComboBox box;
    box.XsetItemList (modes, modeIDs);
    // Replaces a list that already had a marker, so the disabled state has to be applied again to
    // the new one.
    box.XsetItemList ({ "Left", "Right" }, { 1, 2 });
    EXPECT_FALSE (comboOf (box).isItemEnabled ((int) 0x80000001));
}

TEST_F (ChoiceBoxes, EnabledCombosHaveTheLightBackgroundAndDisabledOnesTheGrey)
{
    XStringComboBox box;
    box.XsetBounds (0, 0, 120, 20);
    auto& combo = comboOf (box);

    // Starts with disabled, so the second round also checks that the light background comes back.
    for (const bool enabled : { false, true })
    {
        box.XsetEnabled (enabled);
        EXPECT_EQ (combo.isEnabled(), enabled);
        // The middle of the 120 by 20 box; the expected colours are ARGB and fully opaque.
        EXPECT_EQ (pixelOf (combo, { 60, 10 }).getARGB(), enabled ? 0xffedededu : 0xff9a9a9au) << "enabled " << enabled;
    }
}

//==============================================================================
TEST_F (ChoiceBoxes, ACheckBoxClickReportsTheNewStateAtOnceAndShowsOnOrOff)
{
    XBooleanCheckBox box;
    attach (box);
    // The click needs a window to travel through. Declared after the box, it is destroyed before
    // it.
    BoxWindow window (box, { 10, 10, 120, 20 });
    auto& button = *dynamic_cast<juce::ToggleButton*> (box.XgetComponent());
    EXPECT_EQ (button.getButtonText(), "") << "no text before its first value";

    // No settle() before the checks: the report must already be there when the click returns.
    clickThroughWindow (button, { 10, 10 });
    ASSERT_EQ (listener.reports.size(), 1u) << "told within the click";
    EXPECT_TRUE (listener.reports[0].value.isBool());
    EXPECT_TRUE ((bool) listener.reports[0].value);
    EXPECT_EQ (button.getButtonText(), "ON");

    clickThroughWindow (button, { 10, 10 });
    // The list grows over both clicks: true gives "1", then false gives "0".
    EXPECT_EQ (listener.reportedTexts(), (Texts { "1", "0" }));
    EXPECT_EQ (button.getButtonText(), "OFF");
}

TEST_F (ChoiceBoxes, TheCheckBoxShowsADefiniteStateEvenWhenUndetermined)
{
    XBooleanCheckBox box;
    auto& button = *dynamic_cast<juce::ToggleButton*> (box.XgetComponent());

    // False is already the button's state, so a box that skipped unchanged values would leave the
    // text empty.
    box.XsetValue (false);
    EXPECT_EQ (button.getButtonText(), "OFF") << "the first value is shown, also the stored one";

    makeUndetermined (box);
    // Unlike the combos, the check box shows a value set in the undetermined state; the marker
    // appears only through XshowUndetermined.
    box.XsetValue (true);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (button.getButtonText(), "ON");

    box.XshowUndetermined();
    EXPECT_EQ (button.getButtonText(), "<-->");
    box.XsetMultiSelection (false, true);
    // The toggle was already true before the marker, so the text has to be refreshed even though
    // the state does not change.
    box.XsetValue (true);
    EXPECT_EQ (button.getButtonText(), "ON") << "a value after the marker is shown again";
}

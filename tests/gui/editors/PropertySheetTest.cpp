/*
 * Fills a property sheet from a small model object and checks what reaches the screen and what
 * comes back. Values go from the object into the sheet's table, from there into labels, widgets
 * and section boxes, and an edit travels the other way to the object before the sheet fills itself
 * again. The fixture keeps the advanced-view setting, which outlives a test, in a known state. A
 * test prepares its object, shows it and then reads bounds, pixels, widget texts or the recorded
 * edits. Button clicks arrive as messages, so the message loop must run before their effect can be
 * checked.
 */
#include "foundation/XSystemSettings.h"
#include "gui/editors/XObjectPropertyDisplay.h"
#include "gui/widgets/XBaseActionList.h"
#include "gui/widgets/XChoiceComboBoxes.h"
#include "gui/widgets/XStringInputTextBox.h"
#include "model/XComponent.h"
#include "text/XTextTables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    using Values = std::map<int, juce::var>;

    /** A model object that supplies the properties a test gives it, takes
        edits of them and refuses the values a test names. */
    class XSheetTestObject final : public XComponent
    {
    public:
        explicit XSheetTestObject (std::map<int, juce::var> initial = {}) : values (std::move (initial)) {}

        // Reads the maps anew on each call, so a test that changes them sees the effect only after
        // the sheet fills again.
        bool XfillPropertyList (XObjectPropertyTable& table, bool, bool) override
        {
            for (const auto& [property, value] : values)
            {
                table.XsetPropertyValue (property, readOnly.count (property) != 0, value);

                // Choices are merged after the value is set, because XgetEntry is dereferenced
                // here and the entry has to exist by then.
                if (auto found = choices.find (property); found != choices.end())
                    table.XgetEntry (property)->XmergeChoices (found->second.texts, found->second.values);
            }

            return true;
        }

        // Logs the edit before deciding on it, so a refused edit is recorded too: "bad name" for
        // property 1 leaves "1=bad name" in edits.
        bool XsetPropertyValue (int property, const juce::var& value) override
        {
            edits.add (juce::String (property) + "=" + value.toString());

            // A property the object never supplied is refused like a named value. The comparison
            // uses the text form, so a refused text is turned down for whichever property it
            // arrives.
            if (values.count (property) == 0 || refused.count (value.toString()) != 0)
                return false;

            values[property] = value;
            return true;
        }

        std::map<int, juce::var> values;
        // Consulted during the fill, so a property has to be put here before the object is shown.
        std::set<int> readOnly;
        std::set<juce::String> refused;
        // Texts and values are parallel lists: the first text belongs to the first value.
        std::map<int, XPropertyCatalogue::ChoiceList> choices;
        juce::StringArray edits;
    };

    // The advanced flag belongs to settings shared beyond one test, so the fixture saves it,
    // forces it on and puts it back at the end. A test that switches to the basic view therefore
    // leaves nothing behind for the next one.
    struct PropertySheet : public ::testing::Test
    {
        // Declared first so that JUCE is running before the sheet is built and is shut down only
        // after the sheet is destroyed.
        juce::ScopedJuceInitialiser_GUI gui;
        // Initialised before the constructor body overwrites the setting; read any later, it would
        // save the forced value.
        bool advancedBefore = XSystemSettings::XgetSystemSettings().advancedProperties;
        XObjectPropertyDisplay sheet;

        PropertySheet()             { setAdvanced (true); }
        ~PropertySheet() override   { XSystemSettings::XgetSystemSettings().advancedProperties = advancedBefore; }

        void setAdvanced (bool advanced)
        {
            XSystemSettings::XgetSystemSettings().advancedProperties = advanced;
        }

        // The height hint of 2000 exceeds the content in these tests, so no width is given up for
        // a scroll bar and the sheet keeps the full width passed in.
        void show (XSheetTestObject& object, int width = 300)
        {
            sheet.XshowObjectProperties (nullptr, &object, true, true);
            sheet.XsetSheetSize (width, 2000);
        }

    };

    // Scale 1.0 makes image coordinates equal component coordinates. Each call renders the whole
    // component, so loops over many pixels should take one snapshot instead.
    juce::Colour pixelAt (juce::Component& component, int x, int y)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
    }
}

//==============================================================================
TEST_F (PropertySheet, CatalogueHas196RowsIn40SectionsAndPoolsOfTheKindSizes)
{
    // Indexed by widget kind. The sizes add up to 196, the row total checked below, so adding a
    // property row means changing one entry here and that total together.
    const std::array<int, 15> poolSizes { 39, 4, 15, 0, 11, 49, 31, 2, 12, 0, 0, 5, 3, 1, 24 };
    int rows = 0;

    for (int kind = 0; kind < 15; ++kind)
        EXPECT_EQ (sheet.getPoolSize (kind), poolSizes[(size_t) kind]) << "kind " << kind;

    for (int s = 0; s < XPropertyCatalogue::numSections; ++s)
    {
        EXPECT_GT (sheet.getNumSectionRows (s), 0) << "section " << s;
        rows += sheet.getNumSectionRows (s);
    }

    EXPECT_EQ (rows, 196);
    EXPECT_EQ (XPropertyCatalogue::getSectionTitle (25), "Resource Usage (Core 1)");
    EXPECT_EQ (XPropertyCatalogue::getSectionTitle (36), "SuperUser");
    EXPECT_EQ (sheet.getWidgetIndex (1), 0);
    // Neighbouring card slots take neighbouring places in their pool, so the order of the rows
    // decides which widget a property gets.
    EXPECT_EQ (sheet.getWidgetIndex (113), sheet.getWidgetIndex (112) + 1);
}

TEST_F (PropertySheet, LabelsAreRightJustifiedGreyTwelvePointWithTheirTooltips)
{
    // The tooltip is a juce::String because it is put together at run time: some rows append a
    // number to a shared hint text, and an empty one means that no tooltip is expected.
    struct Case { int property; const char* label; juce::String tooltip; };
    const Case cases[] {
        { 1, "Name", XUtility::XgetHintText (44) },
        { 44, "MIPs %", XUtility::XgetHintText (84) + "1." },
        { 47, "Data Mem A", XUtility::XgetHintText (85) + "2." },
        { 113, "Card Slot 1", XUtility::XgetHintText (136) },
        { 136, "Card Slot 24", {} },
        { 52, "Program Mem B", {} },
    };

    for (const auto& c : cases)
    {
        // No object is shown in this test, so the labels have to be complete as soon as the sheet
        // is constructed.
        auto& label = sheet.getLabel (c.property);
        EXPECT_EQ (label.getText(), c.label) << c.property;
        EXPECT_EQ (label.getTooltip(), c.tooltip) << c.property;
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centredRight);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xff4d4d4d));
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.0f);
    }
}

TEST_F (PropertySheet, NothingSuppliedShowsNoSectionAndAnEmptySheet)
{
    XSheetTestObject object;
    show (object);

    for (int s = 0; s < XPropertyCatalogue::numSections; ++s)
        EXPECT_FALSE (sheet.isSectionShown (s));

    EXPECT_EQ (sheet.getHeight(), 0);
}

TEST_F (PropertySheet, LayoutPlacesLabelsWidgetsAndSectionsAndSizesTheSheet)
{
    // Property 1 lies in one section, 3 and 4 in the next, so both the step between rows and the
    // gap between sections are measured.
    XSheetTestObject object (Values { { 1, "one" }, { 3, 10 }, { 4, 20 } });
    show (object, 100);

    // At width 100 a third plus 20 would give only 53, yet 60 is expected, so the label column has
    // a lower limit on narrow sheets.
    EXPECT_EQ (sheet.getLabel (1).getBounds(), juce::Rectangle<int> (5, 40, 60, 18));
    // The widget begins where the label ends, 5 + 60 = 65, and stops 22 short of the sheet's
    // width: 65 + 13 = 78.
    EXPECT_EQ (sheet.getWidget (1).XgetComponent()->getBounds(), juce::Rectangle<int> (65, 40, 13, 18));
    EXPECT_EQ (sheet.getRowTop (1), 40);
    // The first row starts at 40 and takes 20, and the step into the next section adds 30, which
    // gives 90.
    EXPECT_EQ (sheet.getRowTop (3), 40 + 20 + 30);
    EXPECT_EQ (sheet.getRowTop (4), 40 + 20 + 30 + 20);
    // A row that is not shown reports -1 as its top, so callers have to test for that before using
    // it as a position.
    EXPECT_EQ (sheet.getRowTop (5), -1);
    EXPECT_FALSE (sheet.getLabel (5).isVisible());

    // Adds up the top, one row, a gap, two rows and a gap to 160. The sheet drops 22 of the last
    // gap and ends 138 high.
    const auto end = 40 + 20 + 30 + 40 + 30;
    EXPECT_EQ (sheet.getBounds(), juce::Rectangle<int> (0, 0, 100, end - 22));

    // The content still needs 138, more than the hint of 50, so 12 pixels of width are given up.
    sheet.XsetSheetSize (300, 50);
    EXPECT_EQ (sheet.getWidth(), 288) << "taller than the hint leaves room for the scroll bar";
    EXPECT_EQ (sheet.getLabel (1).getWidth(), 116) << "(300 - 12) / 3 + 20";
}

TEST_F (PropertySheet, ControlListRowGrowsWithItsItems)
{
    struct Case { int items; int height; };

    // Each item adds 35 to a base of 18: 4 * 35 + 18 = 158 and 3 * 35 + 18 = 123. An empty list
    // keeps the base height.
    for (auto c : { Case { 4, 158 }, Case { 3, 123 }, Case { 0, 18 } })
    {
        juce::Array<juce::var> items;

        for (int i = 0; i < c.items; ++i)
            items.add ("parameter " + juce::String (i));

        XSheetTestObject object (Values { { 19, items } });
        show (object);
        EXPECT_EQ (sheet.getRowHeight (19), c.height) << c.items;
        // The list starts at 10, where other rows have their label, and ends at 278, the usual 22
        // short of the width.
        EXPECT_EQ (sheet.getWidget (19).XgetComponent()->getBounds(), juce::Rectangle<int> (10, 40, 268, c.height));
    }
}

TEST_F (PropertySheet, PaintFillsAndOutlinesTheShownSectionsWithTitles)
{
    XSheetTestObject object (Values { { 3, 10 } });
    show (object, 200);

    EXPECT_EQ (pixelAt (sheet, 150, 30), juce::Colour (0xffbfc6cd)) << "inside the box, right of the title";
    EXPECT_EQ (pixelAt (sheet, 2, 60), juce::Colour (0xffbfc6cd)) << "left of the box";
    EXPECT_EQ (pixelAt (sheet, 100, 23), juce::Colour (0xffdddddd)) << "the box's top edge";

    // One snapshot serves all 650 pixels of the loop below; pixelAt would render the sheet again
    // for each.
    auto image = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, 1.0f);
    bool titleInk = false;

    // Glyph shapes vary with font and smoothing, so one dark pixel anywhere in the title area is
    // enough. The background has a brightness of about 0.8, well above the limit.
    for (int x = 10; x < 60; ++x)
        for (int y = 27; y < 40; ++y)
            titleInk = titleInk || image.getPixelAt (x, y).getBrightness() < 0.4f;

    EXPECT_TRUE (titleInk) << "the title \"Position\" is drawn dark";
}

TEST_F (PropertySheet, DifferingValuesShowTheMarkerAndSingleOnlyRowsTurnReadOnly)
{
    XSheetTestObject a (Values { { 1, "alpha" }, { 137, "x" }, { 19, juce::Array<juce::var> { "p", "q" } } });
    XSheetTestObject b (Values { { 1, "beta" }, { 137, "x" }, { 19, juce::Array<juce::var> { "p", "q" } } });
    // Both objects merge into one table; the refresh runs through a basic-view toggle.
    sheet.XshowObjectProperties (nullptr, &a, true, true);
    // The sheet hands out its table as const, so the cast is needed to merge the second object
    // behind its back.
    b.XfillPropertyList (const_cast<XObjectPropertyTable&> (sheet.getTable()), true, true);
    // The click makes the widgets reread the table without filling it again; a refill from the
    // first object would lose the merged values.
    sheet.getAdvancedButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    auto* name = dynamic_cast<juce::TextEditor*> (sheet.getWidget (1).XgetComponent());
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->getText(), "<-->");
    EXPECT_TRUE (name->isEnabled());
    // Both objects hold "x" here, so it is the selection of two objects and not a difference in
    // value that disables the row.
    EXPECT_FALSE (sheet.getWidget (137).XgetComponent()->isEnabled());
    auto* firstDelete = dynamic_cast<juce::Button*> (sheet.getWidget (19).XgetComponent()->getChildComponent (0));
    ASSERT_NE (firstDelete, nullptr);
    EXPECT_FALSE (firstDelete->isEnabled()) << "a list of two is locked only by the selection";
}

TEST_F (PropertySheet, OneReadOnlyMarkHoldsAndDialTypeOneIsRoundDial)
{
    // The stored value 1 is not the position in the box: it has to select the item at index 7.
    XSheetTestObject object (Values { { 3, 5 }, { 86, 1 } });
    object.readOnly = { 3 };
    show (object);

    EXPECT_FALSE (sheet.getWidget (3).XgetComponent()->isEnabled());
    auto* dial = dynamic_cast<juce::ComboBox*> (sheet.getWidget (86).XgetComponent());
    ASSERT_NE (dial, nullptr);
    EXPECT_EQ (dial->getText(), "Round Dial");
    EXPECT_EQ (dial->getSelectedItemIndex(), 7) << "the 7th item after \"<-->\"";
}

TEST_F (PropertySheet, CardSlotsOfferTheChoicesOfTheObject)
{
    XSheetTestObject object (Values { { 113, "Card B" } });
    object.choices[113] = { { "Card A", "Card B" }, { 1, 2 } };
    show (object);

    auto* slot = dynamic_cast<juce::ComboBox*> (sheet.getWidget (113).XgetComponent());
    ASSERT_NE (slot, nullptr);
    // The object's two choices come on top of one item that the box has by itself.
    EXPECT_EQ (slot->getNumItems(), 3);
    EXPECT_EQ (slot->getText(), "Card B");
}

TEST_F (PropertySheet, BasicViewHidesAdvancedRowsWithoutRefillingAndColoursTheButtons)
{
    std::map<int, juce::var> values;

    // Only 1 and 3 of these survive the basic view; the others are checked as hidden below.
    for (int p : { 0, 1, 2, 13, 14, 15, 16, 17, 18, 41, 60, 3 })
        values[p] = p;

    XSheetTestObject object (values);
    show (object);
    object.values.clear();   // a refill would now show nothing

    sheet.getBasicButton().triggerClick();
    // triggerClick only posts a message, so the loop must run for the click to take effect.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_FALSE (XSystemSettings::XgetSystemSettings().advancedProperties);

    for (int p : { 0, 2, 13, 14, 15, 16, 17, 18, 41, 60 })
        EXPECT_FALSE (sheet.isRowShown (p)) << p;

    EXPECT_TRUE (sheet.isRowShown (1));
    EXPECT_TRUE (sheet.isRowShown (3));
    EXPECT_EQ (sheet.getBasicButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xffbfc6cd));
    EXPECT_EQ (sheet.getBasicButton().findColour (juce::TextButton::textColourOffId), juce::Colours::black);
    EXPECT_EQ (sheet.getAdvancedButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xffd3d3d3));
    EXPECT_EQ (sheet.getAdvancedButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xff555555));

    sheet.getAdvancedButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (XSystemSettings::XgetSystemSettings().advancedProperties);
    // The object has been empty since before the first click, so row 0 can come back only from
    // values the sheet's table kept.
    EXPECT_TRUE (sheet.isRowShown (0));
    EXPECT_EQ (sheet.getAdvancedButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xffbfc6cd));
}

TEST_F (PropertySheet, RefusedValueSpringsBackAfterTheRefill)
{
    XSheetTestObject object (Values { { 1, "kept" } });
    object.refused = { "bad name" };
    show (object);

    // The edit is handled within this call: the object logs and refuses it, then the refill reads
    // "kept" back into the box, so no message loop is needed.
    sheet.getWidget (1).XnotifyPropertyDataChanged ("bad name");

    EXPECT_EQ (object.edits, juce::StringArray { "1=bad name" });
    auto* name = dynamic_cast<juce::TextEditor*> (sheet.getWidget (1).XgetComponent());
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->getText(), "kept");
}

TEST_F (PropertySheet, AnObjectDeletedWhileShownIsLetGoAndEditsReachNothing)
{
    // Held by pointer so that the test can end the object's life while the sheet still shows it.
    auto object = std::make_unique<XSheetTestObject> (Values { { 1, "name" } });
    show (*object);
    ASSERT_TRUE (sheet.isRowShown (1));
    EXPECT_FALSE (sheet.hasLostShownObject());

    object.reset();

    EXPECT_EQ (sheet.getShownObject(), nullptr);
    EXPECT_TRUE (sheet.hasLostShownObject()) << "the rows still show what the object held";

    // The sanitizer build reports an edit that reaches the deleted object.
    sheet.getWidget (1).XnotifyPropertyDataChanged ("after");
    EXPECT_FALSE (sheet.isRowShown (1)) << "the edit refills the sheet from nothing";
}

TEST_F (PropertySheet, PasswordRowsMaskWhatTheyShowAndPassTheTextOn)
{
    XSheetTestObject object (Values { { 69, "secret" }, { 70, "a" }, { 172, "b" }, { 1, "name" } });
    show (object);

    for (int p : { 69, 70, 172 })
    {
        auto* box = dynamic_cast<juce::TextEditor*> (sheet.getWidget (p).XgetComponent());
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getPasswordCharacter(), (juce::juce_wchar) 0x2022) << p;
    }

    // An ordinary text row is the counter-check: JUCE reports 0 for a box that does not mask its
    // text.
    EXPECT_EQ (dynamic_cast<juce::TextEditor*> (sheet.getWidget (1).XgetComponent())->getPasswordCharacter(), 0);

    sheet.getWidget (69).XnotifyPropertyDataChanged ("new secret");
    // The object has to receive the real text, not the masking characters on display.
    EXPECT_EQ (object.values[69].toString(), "new secret");
}

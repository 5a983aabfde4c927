/*
 * Drives the page size dialog through its combo box, two text editors and buttons, and compares
 * what they show with the stored width and height. The fixture fills the dialog with two presets
 * and a chosen current size, and each test then types, picks or resizes. Typed keys and button
 * clicks take effect through the message loop, so the tests pump it before they look.
 */
#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "gui/widgets/XAsyncControlPageSizeDialog.h"

#include <gtest/gtest.h>

namespace
{
    class PageSizeDialog : public ::testing::Test
    {
    protected:
        PageSizeDialog()
        {
            dialog.XaddResultListener (&results);
            auto editors = editorsOf (dialog);
            widthEditor = editors[0];
            heightEditor = editors[1];
        }

        // Looks at direct children only and keeps their order. The constructor relies on that: the
        // first editor found is taken as the width, the second as the height, and both must exist.
        static std::vector<juce::TextEditor*> editorsOf (juce::Component& parent)
        {
            std::vector<juce::TextEditor*> found;
            for (auto* child : parent.getChildren())
                if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                    found.push_back (editor);
            return found;
        }

        // Item ids follow the preset order from 1, so 800 x 600 is id 1 and 1024 x 768 is id 2.
        void setPresets (int width, int height, bool customAllowed)
        {
            dialog.XsetPageSizes (width, height, 2, { "Small", "Large" }, { 800, 1024 }, { 600, 768 }, customAllowed);
        }

        juce::ComboBox& sizeBox() { return *findChild<juce::ComboBox> (dialog); }

        juce::ScopedJuceInitialiser_GUI gui;
        RecordingDialogResults results;
        XAsyncControlPageSizeDialog dialog;
        juce::TextEditor* widthEditor = nullptr;
        juce::TextEditor* heightEditor = nullptr;
    };
}

TEST_F (PageSizeDialog, TypedSizesAreAcceptedOnlyAsDigitsFrom200To3000)
{
    struct Case { const char* typed; int widthAfter; };
    const Case cases[] = { { "199", 1000 }, { "3001", 1000 }, { "8 00", 1000 }, { "", 1000 }, { "-500", 1000 },
                           { "99999999999", 1000 }, { "0800", 800 }, { "200", 200 }, { "3000", 3000 } };

    for (const auto& c : cases)
    {
        // Starting again from 1000 x 500 makes a refused entry visible as a width of 1000,
        // whatever the case before it left. "0800" passes as 800 because a leading zero is still a
        // digit, while the space in "8 00" and the sign in "-500" are refused.
        setPresets (1000, 500, true);
        widthEditor->setText (c.typed);
        widthEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The editor posts its return and escape notifications instead of calling them directly,
        // so without this the old state would be compared.
        pumpFor (10);

        EXPECT_EQ (dialog.XgetPageWidth(), c.widthAfter) << c.typed;
        EXPECT_EQ (widthEditor->getText(), juce::String (c.widthAfter)) << c.typed;
        EXPECT_EQ (dialog.XgetPageHeight(), 500) << c.typed;
    }

    heightEditor->setText ("750");
    heightEditor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpFor (10);
    EXPECT_EQ (heightEditor->getText(), "500");
}

TEST_F (PageSizeDialog, ASizeOfNoPresetIsCustomWhereAllowedAndOtherwiseNothingIsChosen)
{
    setPresets (1000, 500, true);
    EXPECT_EQ (sizeBox().getSelectedId(), XAsyncControlPageSizeDialog::customItemId);
    EXPECT_EQ (sizeBox().getText(), "Custom Defined Size");
    EXPECT_TRUE (widthEditor->isEnabled());
    EXPECT_EQ (widthEditor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffeeeeee));

    setPresets (1000, 500, false);
    // Id 0 is the combo box's value for no selection. The two presets remain, and with no custom
    // item the editors are locked.
    EXPECT_EQ (sizeBox().getSelectedId(), 0);
    EXPECT_EQ (sizeBox().getNumItems(), 2);
    EXPECT_FALSE (widthEditor->isEnabled());
    EXPECT_FALSE (heightEditor->isEnabled());
    EXPECT_EQ (heightEditor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff9a9a9a));

    // A size that matches a preset selects it even where custom sizes are allowed, and the editors
    // are then disabled.
    setPresets (1024, 768, true);
    EXPECT_EQ (sizeBox().getSelectedId(), 2);
    EXPECT_FALSE (widthEditor->isEnabled());
}

TEST_F (PageSizeDialog, ChoosingAPresetTakesItsSizeAndCancelStoresNothing)
{
    setPresets (1000, 500, true);
    sizeBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (widthEditor->getText(), "800");
    EXPECT_FALSE (widthEditor->isEnabled());

    findChild<juce::TextButton> (dialog, "Ok")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return results.results.size() == 1; }));
    EXPECT_EQ (results.results.back().second, 0);
    EXPECT_EQ (dialog.XgetPageWidth(), 800);
    EXPECT_EQ (dialog.XgetPageHeight(), 600);

    findChild<juce::TextButton> (dialog, "Cancel")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return results.results.size() == 2; }));
    EXPECT_EQ (results.results.back().second, 1);
    // Ok had stored 800 x 600 just before, so the zeros show that Cancel also drops an earlier
    // accepted size.
    EXPECT_EQ (dialog.XgetPageWidth(), 0);
    EXPECT_EQ (dialog.XgetPageHeight(), 0);
}

TEST_F (PageSizeDialog, ACountBeyondTheListsShowsOnlyWhatTheListsHold)
{
    dialog.XsetPageSizes (640, 480, 5, { "Only" }, { 640 }, { 480 }, false);
    EXPECT_EQ (sizeBox().getNumItems(), 1);
    EXPECT_EQ (sizeBox().getSelectedId(), 1);
}

TEST_F (PageSizeDialog, RowsAreLaidOutInQuarters)
{
    dialog.setSize (400, 180);
    // The 400 width less 30 at either side leaves 340, or four columns of 85. The editors fill the
    // second and fourth: 30 + 85 = 115 and 30 + 3 * 85 = 285.
    EXPECT_EQ (sizeBox().getBounds(), juce::Rectangle<int> (30, 45, 340, 20));
    EXPECT_EQ (widthEditor->getBounds(), juce::Rectangle<int> (115, 85, 85, 20));
    EXPECT_EQ (heightEditor->getBounds(), juce::Rectangle<int> (285, 85, 85, 20));
    EXPECT_EQ (pixelOf (dialog, { 0, 0 }), juce::Colour (0xff555555));
}

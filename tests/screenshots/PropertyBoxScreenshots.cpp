/*
 * Builds boards that compare the input boxes of the property sheet in three states: enabled,
 * disabled and undetermined. A box kind bundles a factory with a function that sets a sample
 * value, so the board can treat unlike widget types alike. The board makes three boxes per kind,
 * applies flags and value in a fixed order and grows by a row each time. Three registrations group
 * the kinds into text, choice and other boxes.
 */
#include "ScreenshotRegistry.h"
#include "gui/widgets/XBaseActionButton.h"
#include "gui/widgets/XBaseActionList.h"
#include "gui/widgets/XBasePercentageBar.h"
#include "gui/widgets/XBooleanCheckBox.h"
#include "gui/widgets/XChoiceComboBoxes.h"
#include "gui/widgets/XColorComboBox.h"
#include "gui/widgets/XFileSelectionBox.h"
#include "gui/widgets/XLookAndFeel.h"
#include "gui/widgets/XNumberInputTextBox.h"
#include "gui/widgets/XStringInputTextBox.h"

namespace
{
    const juce::Colour background { 0xffbfc6cd };
    const juce::Colour captionColour { 0xff404040 };

    constexpr int margin = 16;
    constexpr int captionWidth = 150;
    constexpr int columnWidth = 200;
    constexpr int captionHeight = 18;

    /** One kind of box: how it is made and how its owner shows a value in it. */
    struct BoxKind
    {
        juce::String name;
        int height;
        // Called once per column, so each state gets a box of its own.
        std::function<std::unique_ptr<XPropertyInputBox>()> make;
        std::function<void (XPropertyInputBox&)> setValue;
        bool setterShowsUndetermined;
    };

    /** A kind whose value setter shows "<-->" itself while the box is undetermined. */
    template <typename Box>
    BoxKind kind (const juce::String& name, int height, std::function<void (Box&)> setValue)
    {
        // The downcast holds because the board passes setValue only boxes that came from the same
        // kind's make, which creates a Box.
        return { name, height,
                 [] { return std::make_unique<Box>(); },
                 [setValue] (XPropertyInputBox& box) { setValue (static_cast<Box&> (box)); },
                 true };
    }

    /** A kind whose setter ignores the flags: its undetermined look is XshowUndetermined's. */
    template <typename Box>
    BoxKind kindShownUndeterminedByItsOwner (const juce::String& name, int height,
                                             std::function<void (Box&)> setValue)
    {
        // Builds on kind() and clears the flag, which makes add() call XshowUndetermined() for the
        // third column.
        auto boxKind = kind<Box> (name, height, std::move (setValue));
        boxKind.setterShowsUndetermined = false;
        return boxKind;
    }

    /**
        A row per kind of box and a column per state: enabled, disabled, and
        undetermined (several objects whose values differ). Each box is set up
        as the property sheet does on a refresh: enabled flag, selection flags,
        then the value.
    */
    class PropertyBoxBoard final : public juce::Component
    {
    public:
        PropertyBoxBoard()
        {
            // Starts with room for the headers alone: 150 + 3 * 216 + 16 = 814 wide and 2 * 16 +
            // 18 = 50 high.
            setSize (captionWidth + 3 * (columnWidth + margin) + margin, 2 * margin + captionHeight);
        }

        void add (const BoxKind& boxKind)
        {
            // The current height is the top of the next row. The first row starts at 50, and with
            // a box height of 20 the board grows to 50 + 20 + 16 = 86, where the second begins.
            const auto y = getHeight();
            captions.push_back ({ boxKind.name, { margin, y, captionWidth - margin, captionHeight } });

            for (int column = 0; column < 3; ++column)
            {
                auto box = boxKind.make();
                addAndMakeVisible (box->XgetComponent());
                box->XsetBounds (columnX (column), y, columnWidth, boxKind.height);
                box->XsetVisible (true);
                box->XsetEnabled (column != 1);
                // Only the third column stands for several objects with differing values. The
                // flags have to be set before the value, since the setter reads them to choose
                // between the value and "<-->".
                box->XsetMultiSelection (column == 2, column != 2);
                boxKind.setValue (*box);

                // Has to follow the setter, which for these kinds would put the plain value back
                // over the undetermined look.
                if (column == 2 && ! boxKind.setterShowsUndetermined)
                    box->XshowUndetermined();

                // The board keeps the boxes, as a JUCE parent does not own its child components.
                boxes.push_back (std::move (box));
            }

            setSize (getWidth(), y + boxKind.height + margin);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (background);
            g.setColour (captionColour);
            g.setFont (XLookAndFeel::fontHeightSmall);

            const char* headers[] = { "Enabled", "Disabled", "Undetermined (objects differ)" };

            for (int column = 0; column < 3; ++column)
                g.drawText (headers[column], columnX (column), margin, columnWidth, captionHeight,
                            juce::Justification::centredLeft, true);

            // The final argument lets JUCE shorten a text that is too wide with an ellipsis.
            for (const auto& [text, area] : captions)
                g.drawText (text, area, juce::Justification::centredLeft, true);
        }

    private:
        // Gives the left edges 150, 366 and 582, used for the headers as well as the boxes so that
        // they line up.
        static int columnX (int column) { return captionWidth + column * (columnWidth + margin); }

        std::vector<std::unique_ptr<XPropertyInputBox>> boxes;
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
    };

    // The kinds are needed only while the rows are built, since the board copies the name and
    // keeps the finished boxes.
    std::unique_ptr<juce::Component> boardOf (std::initializer_list<BoxKind> kinds)
    {
        auto board = std::make_unique<PropertyBoxBoard>();

        for (const auto& boxKind : kinds)
            board->add (boxKind);

        return board;
    }

    const ScreenshotRegistration textBoxes ("widgets_property_text_boxes", []
    {
        // The 64-bit sample, 1099511627776, is 2 to the power of 40 and would not fit the 32-bit
        // box above it.
        return boardOf ({
            kind<XStringInputTextBox> ("XStringInputTextBox", 20, [] (auto& box) { box.XsetValue ("Dravik DSP 1"); }),
            kind<XMultilineInputTextBox> ("XMultilineInputTextBox", 40,
                                          [] (auto& box) { box.XsetValue ("Rack 3, left of the stage, behind the amplifiers"); }),
            kind<XDateSelectorBox> ("XDateSelectorBox", 20, [] (auto& box) { box.XsetValue ("2026-12-13"); }),
            kind<XTimeSelectorBox> ("XTimeSelectorBox", 20, [] (auto& box) { box.XsetValue ("14:30:00"); }),
            kind<XInt32InputTextBox> ("XInt32InputTextBox", 20, [] (auto& box) { box.XsetValue (48000); }),
            kind<XInt64InputTextBox> ("XInt64InputTextBox", 20, [] (auto& box) { box.XsetValue (1099511627776LL); }),
        });
    });

    const ScreenshotRegistration choiceBoxes ("widgets_property_choice_boxes", []
    {
        return boardOf ({
            kind<XStringComboBox> ("XStringComboBox", 20, [] (auto& box)
            {
                // The items go in before the selection, which has to name one of them.
                box.XsetItemList ({ "Mono", "Stereo", "Surround" }, { 1, 2, 3 });
                box.XsetSelectedText ("Stereo");
            }),
            kind<XBooleanComboBox> ("XBooleanComboBox", 20, [] (auto& box) { box.XsetValue (true); }),
            kind<XNumberComboBox> ("XNumberComboBox", 20, [] (auto& box)
            {
                // Texts and values are matched by position, so setting 48000 selects "48 kHz".
                box.XsetItemList ({ "44.1 kHz", "48 kHz", "96 kHz" }, { 44100, 48000, 96000 });
                box.XsetValue (48000);
            }),
            kind<XColorComboBox> ("XColorComboBox", 20, [] (auto& box) { box.XsetValue ("SteelBlue"); }),
            kind<XBooleanCheckBox> ("XBooleanCheckBox", 20, [] (auto& box) { box.XsetValue (true); }),
        });
    });

    // This factory runs the message loop for 1.5 seconds before it returns, so it has to be called
    // on the message thread.
    const ScreenshotRegistration actionFileBarBoxes ("widgets_property_action_file_bar_boxes", []
    {
        // XsetItems() is given the address of this array. It is static so that it outlives the
        // factory call and the boxes can still read it when painted.
        static const juce::Array<juce::var> twoItems { "Zone 1: Bar and lounge", "Zone 2: Terrace" };

        auto board = boardOf ({
            kindShownUndeterminedByItsOwner<XBaseActionButton> ("XBaseActionButton", 20,
                                                                [] (auto& box) { box.XsetText ("Open Editor"); }),
            kindShownUndeterminedByItsOwner<XBaseActionList> ("XBaseActionList", 2 * 35 + 18,
                                                              [] (auto& box) { box.XsetItems (&twoItems); }),
            kind<XFileSelectionBox> ("XFileSelectionBox", 40,
                                     [] (auto& box) { box.XsetFileName ("/home/user/logo.png"); }),
            kindShownUndeterminedByItsOwner<XBasePercentageBar> ("XBasePercentageBar", 20, [] (auto& box)
            {
                // The thresholds are fractions while the value is a percentage: 82.5 corresponds
                // to 0.825 and lies between the two.
                box.XsetThresholds (0.7, 0.9);
                box.XsetValue (82.5);
            }),
        });

        // The framework's bar moves up to its fill on its own timer.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
        return board;
    });
}

/*
 * Registers pictures of labels, text editors, the look and feel's standard controls and font
 * heights, and a series of message boxes. The widget pictures are assembled on a board that owns
 * its parts, places them at fixed bounds and draws captions behind them. The message boxes come
 * ready made from MessageBoxWindows, once without a given screen and again for a screen of 800 by
 * 600. Much of the wording is fetched by row number from the shared text lookup, so those pictures
 * change with its texts. Factories run on their own and share no board.
 */
#include "ScreenshotRegistry.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/MessageBoxWindows.h"
#include "gui/widgets/XClickableLabel.h"
#include "gui/widgets/XLookAndFeel.h"
#include "gui/widgets/XRotatableLabel.h"
#include "gui/widgets/XTextEditor.h"

namespace
{
    using Icon = XMessageBoxPresenter::Icon;
    using Buttons = XMessageBoxPresenter::Buttons;

    const juce::Colour dialogBackground { 0xffbfc6cd };
    const juce::Colour captionColour { 0xff5d5d5d };

    // The argument is a row number in the lookup, not a position on screen. Calls sit inside the
    // factories and what they build, so the text is fetched when a picture is made.
    juce::String messageText (int row) { return XTextLookup::XgetInstance().XgetMessageText (row); }
    juce::String guiText (int row)     { return XTextLookup::XgetInstance().XgetGUIText (row); }

    /** A panel in the dialog colour that owns what it shows and names each part. */
    class Board : public juce::Component
    {
    public:
        Board (int width, int height) { setSize (width, height); }

        // Takes ownership and returns a reference of the part's own type, so the caller can go on
        // setting it up after placing it. The reference is made before the move, which empties the
        // pointer, and is valid as long as the board.
        template <typename Type>
        Type& add (std::unique_ptr<Type> part, juce::Rectangle<int> bounds)
        {
            auto& added = *part;
            added.setBounds (bounds);
            addAndMakeVisible (added);
            parts.push_back (std::move (part));
            return added;
        }

        // Only records the text; paint draws it. Text wider than the area is cut short with an
        // ellipsis, so longer captions pass a width of their own.
        void caption (const juce::String& text, int x, int y, int width = 200)
        {
            captions.push_back ({ text, { x, y, width, 16 } });
        }

        // Child components paint after this, so a part placed over a caption hides it.
        void paint (juce::Graphics& g) override
        {
            g.fillAll (dialogBackground);
            g.setColour (captionColour);
            g.setFont (XLookAndFeel::fontHeightSmall);

            for (const auto& [text, area] : captions)
                g.drawText (text, area, juce::Justification::centredLeft, true);
        }

    private:
        std::vector<std::unique_ptr<juce::Component>> parts;
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
    };

    /** A 120 x 20 rotatable label at the origin of a clear holder of its
        own, so that its turn acts around the holder's origin as the Dante
        views place theirs. */
    class TurnedLabel final : public juce::Component
    {
    public:
        // The label keeps its unturned bounds of 120 by 20 whatever the rotation, since the turn
        // is applied to it inside the holder. The holder clips its children, so the caller must
        // give it bounds that cover the turned label.
        TurnedLabel (int rotation, const juce::String& text) : label (juce::Colour (0xff999999), juce::Colours::white)
        {
            label.XsetText (text);
            label.XsetFontHeight (XLookAndFeel::fontHeightNormal);
            label.XsetOrientation (rotation, 1);
            label.setBounds (0, 0, 120, 20);
            addAndMakeVisible (label);
        }

    private:
        XRotatableLabel label;
    };

    const ScreenshotRegistration labels ("widgets_labels", []
    {
        auto board = std::make_unique<Board> (520, 225);

        board->caption ("XClickableLabel", 20, 10);
        auto& header = board->add (std::make_unique<XClickableLabel>(), { 20, 30, 220, 24 });
        header.setText (guiText (131), juce::dontSendNotification);
        header.setFont (XLookAndFeel::fontHeightNormal);
        header.setColour (juce::Label::backgroundColourId, juce::Colour (0xff606060));
        header.setColour (juce::Label::textColourId, juce::Colours::white);

        board->caption ("XRotatableLabel, turns 0 to 3", 20, 70);
        // Turn 1 maps the label to x 0-20, y 0-120 of its holder; turn 3 to x 100-120, y 0-120.
        board->add (std::make_unique<TurnedLabel> (0, "Turn 0"), { 20, 90, 120, 20 });
        board->add (std::make_unique<TurnedLabel> (2, "Turn 2"), { 20, 120, 120, 20 });
        // A quarter turn makes the 120 by 20 label 20 wide and 120 high from the holder's origin,
        // so this holder fits it exactly.
        board->add (std::make_unique<TurnedLabel> (1, "Turn 1"), { 160, 90, 20, 120 });
        // Turn 3 lands at x 100 to 120 of its holder, so the holder is 120 wide and starts at 90:
        // the label shows at 190 to 210 on the board, 10 pixels right of turn 1. The clear left
        // part overlaps the other labels without hiding them.
        board->add (std::make_unique<TurnedLabel> (3, "Turn 3"), { 90, 90, 120, 120 });

        board->caption ("XRotatableLabelList (row 3 alternate)", 260, 70, 240);
        auto list = std::make_unique<XRotatableLabelList> (juce::Colour (0xff999999), juce::Colours::white);
        const juce::String texts[] = { "Input 1", "Input 2", "Input 3", "Input 4" };
        const juce::String alternates[] = { "", "", "Mic Left", "" };
        list->XsetTexts (texts, 4);
        // Runs parallel to the texts, so the third entry belongs to "Input 3"; both calls are told
        // there are four.
        list->XsetAlternateTexts (alternates, 4);
        list->XsetRowHeight (16);
        list->XsetOrientation (0, 1);
        // The height of 64 is four rows of the 16 set above. The list is moved in here, so all its
        // settings are made beforehand.
        board->add (std::move (list), { 260, 90, 160, 64 });

        return board;
    });

    const ScreenshotRegistration textEditors ("widgets_text_editor", []
    {
        auto board = std::make_unique<Board> (300, 130);

        board->caption ("XTextEditor", 20, 10);
        auto& plain = board->add (std::make_unique<XTextEditor>(), { 20, 30, 260, 24 });
        plain.setFont (XLookAndFeel::fontHeightNormal);
        // False keeps the editor from sending a change message for text set by code.
        plain.setText ("Dravik DSP 1", false);

        board->caption ("XTextEditor, its text selected as after a focusing click", 20, 66, 270);
        auto& selected = board->add (std::make_unique<XTextEditor>(), { 20, 86, 260, 24 });
        selected.setFont (XLookAndFeel::fontHeightNormal);
        selected.setText ("192.168.1.20", false);
        // Has to come after the text is set, as it selects what the editor holds at that moment.
        selected.selectAll();

        return board;
    });

    const ScreenshotRegistration lookAndFeel ("widgets_look_and_feel", []
    {
        auto board = std::make_unique<Board> (420, 240);

        // Supplies just the names on the bar. No menu is opened for the picture, so the menus
        // themselves are empty and a selection does nothing.
        struct Menus final : juce::MenuBarModel
        {
            juce::StringArray getMenuBarNames() override { return { guiText (2), guiText (3), guiText (7) }; }
            juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
            void menuItemSelected (int, int) override {}
        };

        // The menu bar keeps a plain pointer to its model and outlives this function, so the model
        // is static and not a local.
        static Menus menus;
        board->add (std::make_unique<juce::MenuBarComponent> (&menus), { 0, 0, 420, 20 });

        auto& combo = board->add (std::make_unique<juce::ComboBox>(), { 20, 40, 180, 20 });
        // Item IDs start at 1, because a combo box uses 0 to mean that nothing is selected.
        combo.addItem (guiText (8), 1);
        combo.setSelectedId (1);

        board->add (std::make_unique<juce::TextButton> (guiText (79)), { 220, 35, 70, 30 });
        board->add (std::make_unique<juce::TextButton> (guiText (80)), { 310, 35, 70, 30 });

        // Name and height side by side, so that the loop below can print the figure next to a
        // sample in that very size.
        const std::pair<const char*, float> heights[] =
        {
            { "Huge", XLookAndFeel::fontHeightHuge }, { "Large", XLookAndFeel::fontHeightLarge },
            { "Normal", XLookAndFeel::fontHeightNormal }, { "Small", XLookAndFeel::fontHeightSmall },
            { "Smaller", XLookAndFeel::fontHeightSmaller }, { "Tiny", XLookAndFeel::fontHeightTiny },
        };

        board->caption ("The six shared font heights at size setting 2", 20, 74, 300);
        // The labels start below the caption and run down the board. Their whole heights may add
        // up to 90 before the last one passes the bottom edge at 240, so larger fonts need a
        // taller board.
        int y = 92;

        for (const auto& [name, height] : heights)
        {
            // Fractions are dropped and 8 pixels added for room: a height of 15.5 would give a
            // label of 23.
            auto& label = board->add (std::make_unique<juce::Label>(), { 20, y, 380, (int) height + 8 });
            label.setFont (height);
            label.setText (juce::String (name) + " " + juce::String (height, 1) + ": " + guiText (9), juce::dontSendNotification);
            // Two more than the label's own height, which leaves a gap of 2 pixels between
            // neighbours.
            y += (int) height + 10;
        }

        return board;
    });

    const ScreenshotRegistration information ("widgets_box_information", []
    {
        // The box is returned like any other component; no answer from it is waited for or
        // handled.
        return MessageBoxWindows::createMessageBox (Icon::information, Buttons::ok, messageText (137));
    });

    const ScreenshotRegistration warning ("widgets_box_warning_ok_cancel", []
    {
        return MessageBoxWindows::createMessageBox (Icon::warning, Buttons::okCancel, messageText (136));
    });

    const ScreenshotRegistration yesNo ("widgets_box_question_yes_no", []
    {
        return MessageBoxWindows::createMessageBox (Icon::question, Buttons::yesNo, messageText (138));
    });

    const ScreenshotRegistration okCancel ("widgets_box_question_ok_cancel", []
    {
        return MessageBoxWindows::createMessageBox (Icon::question, Buttons::okCancel, messageText (328));
    });

    const ScreenshotRegistration yesNoCancel ("widgets_box_question_yes_no_cancel", []
    {
        // Three buttons have a creator of their own, which takes neither an icon nor a button set.
        return MessageBoxWindows::createYesNoCancelBox (messageText (16));
    });

    // The framework lays a box out for its screen, at most seven tenths of its width: the
    // long messages at 800 x 600, the device import note and the USB recovery's erase warning.
    juce::Rectangle<int> smallScreen() { return { 0, 0, 800, 600 }; }

    // By the rule above, a box here is at most 560 pixels wide, seven tenths of 800, so a long
    // message has to wrap and the box grows in height instead.
    const ScreenshotRegistration smallInformation ("widgets_box_information_at_800_by_600", []
    {
        return MessageBoxWindows::createMessageBox (Icon::information, Buttons::ok, messageText (141), smallScreen());
    });

    const ScreenshotRegistration smallQuestion ("widgets_box_question_ok_cancel_at_800_by_600", []
    {
        return MessageBoxWindows::createMessageBox (Icon::question, Buttons::okCancel, messageText (244), smallScreen());
    });

    const ScreenshotRegistration smallYesNoCancel ("widgets_box_question_yes_no_cancel_at_800_by_600", []
    {
        return MessageBoxWindows::createYesNoCancelBox (messageText (419), smallScreen());
    });

    const ScreenshotRegistration smallTextInput ("widgets_box_text_input_at_800_by_600", []
    {
        // Uses the same message as the information box at this size, so the two show how the input
        // field changes the layout.
        return MessageBoxWindows::createTextInputBox (guiText (131), messageText (141), "Dravik DSP 1", false, smallScreen());
    });

    // The counterpart without a given screen, with a different prompt under the same title.
    const ScreenshotRegistration textInput ("widgets_box_text_input", []
    {
        return MessageBoxWindows::createTextInputBox (guiText (131), guiText (188), "Dravik DSP 1", false);
    });

    const ScreenshotRegistration password ("widgets_box_text_input_password", []
    {
        // The only text input picture with true as the fourth argument; the others pass false.
        return MessageBoxWindows::createTextInputBox (guiText (224), guiText (164), "s3cret", true);
    });
}

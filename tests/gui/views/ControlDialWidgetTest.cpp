/*
 * Tests the control dial widget over a model bound to a fake device: the layout of its child
 * controls for each type, the value a gesture leads to, the notices its listeners get, and what is
 * drawn. DialBench prepares the model and then builds the dial from it, so most properties are set
 * before makeDial. Gestures enter at three depths: thumb() calls the action handler directly,
 * mouse events are handed to one child, and clickThroughWindow sends a click through a real
 * window. Results are read back as the model's value, the count of writes in the fake proxy, or
 * the calls the editor recorded.
 */
#include "ControlWidgetTestObjects.h"
#include "../widgets/WidgetTestHelpers.h"
#include "XMessageLoop.h"

#include "foundation/XSystemSettings.h"
#include "gui/views/XGUIControlDialComponent.h"
#include "gui/widgets/TextFitting.h"
#include "gui/widgets/XMouseMoveEventFilter.h"
#include "panels/DialLookSizes.h"

namespace
{
    using M = juce::ModifierKeys;
    using Kind = XControlSliderThumb::Kind;
    using R = juce::Rectangle<int>;

    enum DialRow { componentColourRow = 7, kindRow = 86, maximumLabelRow = 90, optionLabelRow = 92 };
    // Passed as plain ints to XperformThumbAction, so the numbers themselves matter.
    enum ThumbAction { press = 0, release = 1, drag = 2 };

    /** A dial widget of a type over the bench's dial model, which is bound to
        a parameter, online through the fake proxy manager. */
    struct DialBench : ControlWidgetBench
    {
        // Sets type and size on the model before remake, because the dial works out its children
        // from them. The default 60 x 120 is the size the layout and drag figures below are worked
        // out for.
        XGUIControlDialComponent& makeDial (int type, int parameter = levelParameter, int width = 60, int height = 120)
        {
            bindWidgetParameter (model, parameter);
            model.XenterOnlineMode (0xAB, nullptr);
            model.XsetPropertyValue (kindRow, type);
            model.setSize (width, height);
            return remake();
        }

        // Builds a dial from the model as it stands and drops the previous one, so references to
        // the old dial or its children end here. Tests that want an offline model or a size of
        // their own call it without makeDial.
        XGUIControlDialComponent& remake()
        {
            dial = std::make_unique<XGUIControlDialComponent> (&model);
            dial->XsetParentObject (&display);
            dial->XobjectInitialize();
            // The editor records what the dial reports, and takeCalls hands those records to the
            // tests.
            dial->XaddGUIComponentListener (&editor);
            dial->XsetOperatingMode (1, 1);
            dial->XrefreshFromDataModel();
            return *dial;
        }

        /** The value the dial's gestures last sent, as the model holds it. */
        int value() const                       { return model.XgetValue(); }

        /** A value that reaches the model and comes back, as a device's answer does. */
        void setValue (int v)
        {
            // The first call stores the value as the device's, the second makes the model pass its
            // refreshed value on to the dial.
            model.XupdateNetworkDSPValue (v);
            model.XrefreshValueCache();
        }

        // A result of -1 means that no proxy exists for the parameter, which differs from a proxy
        // that got no writes. Pass the parameter the dial was bound to.
        int writes (int parameter = levelParameter) const
        {
            auto* proxy = proxies.find (0xAB, (juce::int32) widgetParameterKey (parameter));
            return proxy != nullptr ? (int) proxy->writes.size() : -1;
        }

        // Skips mouse handling and goes straight to the dial's action. For a drag, dx and dy are
        // offsets from where the press began, not from the previous drag.
        void thumb (int kind, int action, double dx = 0.0, double dy = 0.0)
        {
            dial->XperformThumbAction (kind, action, dx, dy, 1);
        }

        std::unique_ptr<XGUIControlDialComponent> dial;
    };

    R boundsOf (XControlSliderThumb* thumb)
    {
        // A missing thumb gives an empty rectangle, so a comparison fails with a message instead
        // of a crash.
        return thumb != nullptr ? thumb->getBounds() : R();
    }
}

//==============================================================================
TEST (ControlDialWidget, EachTypeLaysOutItsChildren)
{
    struct Case
    {
        int type;
        // With the label 22 high it starts at 120 - 22 = 98, and the track fills 3 to 98, which is
        // 95 high and 60 - 6 = 54 wide. Type 2 centres its 32 wide knob at 3 + (54 - 32) / 2 = 14.
        // Type 4 puts the label to the left instead: 44 wide from 3, so the track of 10 begins at
        // 47. In type 8 all three share the whole body.
        R track, thumb, label;
    };

    // A 60 x 120 dial at F_SIZE 15: the label height is 22.
    const Case cases[] {
        { 1,  { 3, 3, 54, 95 },  { 3, 3, 54, 54 },   { 0, 98, 60, 22 } },
        { 2,  { 3, 3, 54, 95 },  { 14, 73, 32, 22 }, { 0, 98, 60, 22 } },
        { 3,  { 3, 3, 54, 95 },  { 3, 6, 52, 89 },   { 0, 98, 60, 22 } },
        { 4,  { 47, 3, 10, 114 }, { 47, 3, 10, 114 }, { 3, 3, 44, 114 } },
        { 8,  { 3, 3, 54, 114 }, { 3, 3, 54, 114 },  { 3, 3, 54, 114 } },
        { 9,  { 3, 3, 54, 95 },  { 14, 80, 32, 15 }, { 0, 98, 60, 22 } },
        { 10, { 3, 3, 54, 95 },  { 3, 6, 38, 89 },   { 0, 98, 60, 22 } },
        { 11, { 3, 3, 54, 95 },  { 3, 3, 54, 54 },   { 0, 98, 60, 22 } },
    };

    for (const auto& c : cases)
    {
        DialBench bench;
        auto& dial = bench.makeDial (c.type);
        EXPECT_EQ (dial.getTrack(), c.track) << "type " << c.type;
        EXPECT_EQ (dial.getThumbLayout(), c.thumb) << "type " << c.type;
        // Stops the test before the label is dereferenced on the next line.
        ASSERT_NE (dial.getValueLabel(), nullptr) << "type " << c.type;
        EXPECT_EQ (dial.getValueLabel()->getBounds(), c.label) << "type " << c.type;
        EXPECT_EQ (dial.getOptionBox(), nullptr) << "type " << c.type;
    }
}

TEST (ControlDialWidget, TheUpDownTypesLayOutTheirButtons)
{
    // Wide enough for the value between them: the arrows at the sides, a fifth of the width each.
    DialBench plain;
    // Inside the margins 94 pixels remain, and a fifth of that, rounded down, is 18. The right
    // arrow starts at 97 - 18 = 79, which leaves 21 to 79, or 58, for the value.
    auto& upDown = plain.makeDial (5, levelParameter, 100, 40);
    EXPECT_EQ (boundsOf (upDown.getThumb (Kind::upButton)), R (3, 3, 18, 34));
    EXPECT_EQ (boundsOf (upDown.getThumb (Kind::downButton)), R (79, 3, 18, 34));
    EXPECT_EQ (upDown.getValueLabel()->getBounds(), R (21, 3, 58, 34));
    EXPECT_EQ (upDown.getThumb (Kind::scaleOne), nullptr);

    // Too narrow for that: the arrows one over the other above the value, as a web page shows them.
    DialBench narrow;
    // The value row takes 22 pixels above the bottom margin, from 95 to 117. The 92 pixels above
    // it are shared by the two arrows, 46 each.
    auto& stacked = narrow.makeDial (5, levelParameter, 60, 120);
    EXPECT_EQ (boundsOf (stacked.getThumb (Kind::upButton)), R (3, 3, 54, 46));
    EXPECT_EQ (boundsOf (stacked.getThumb (Kind::downButton)), R (3, 49, 54, 46));
    EXPECT_EQ (stacked.getValueLabel()->getBounds(), R (0, 95, 60, 22));

    DialBench scaled;
    // Of the 84 pixels inside the margins each arrow gets 84 / 5 = 16 and each scale button 84 / 3
    // = 28. The scale row takes the lower 35 pixels, so the arrows and the value end at 82.
    auto& withScale = scaled.makeDial (6, levelParameter, 90, 120);
    EXPECT_EQ (boundsOf (withScale.getThumb (Kind::upButton)), R (3, 3, 16, 79));
    EXPECT_EQ (boundsOf (withScale.getThumb (Kind::downButton)), R (71, 3, 16, 79));
    EXPECT_EQ (boundsOf (withScale.getThumb (Kind::scaleOne)), R (3, 82, 28, 35));
    EXPECT_EQ (boundsOf (withScale.getThumb (Kind::scaleFive)), R (31, 82, 28, 35));
    EXPECT_EQ (boundsOf (withScale.getThumb (Kind::scaleTen)), R (59, 82, 28, 35));
    EXPECT_EQ (withScale.getValueLabel()->getBounds(), R (19, 3, 52, 79));
}

TEST (ControlDialWidget, TheOptionBoxAndRadioButtonTypesHaveNoLabel)
{
    DialBench options;
    auto& box = options.makeDial (7, levelParameter, 80, 120);
    ASSERT_NE (box.getOptionBox(), nullptr);
    // The box is centred in the height: (120 - 30) / 2 = 45.
    EXPECT_EQ (box.getOptionBox()->getBounds(), R (3, 45, 74, 30)) << "a line of the value's font high, in the middle";
    EXPECT_EQ (box.getValueLabel(), nullptr);

    DialBench radio;
    auto& button = radio.makeDial (12);
    EXPECT_EQ (button.getValueLabel(), nullptr);
    EXPECT_EQ (button.getOptionBox(), nullptr);
    // The count shows that the radio button has no child control of its own; the dial itself takes
    // the press, as the radio button test further down relies on.
    EXPECT_EQ (button.getNumChildComponents(), 1) << "only the blocking overlay";
}

TEST (ControlDialWidget, AWideOptionRangeListsFiveHundredAndOneValuesAfterANoChoice)
{
    DialBench bench;
    auto& dial = bench.makeDial (7, wideParameter);
    auto& box = *dial.getOptionBox();

    // One entry that stands for no choice, then the values 0 to 500. An item's id is its index
    // among the values plus one, since a combo box keeps id 0 for nothing selected.
    ASSERT_EQ (box.getNumItems(), 502);
    EXPECT_EQ (box.getItemId (0), XGUIControlDialComponent::tooManyItemsID);
    EXPECT_EQ (box.getItemText (0), "Too many items");
    EXPECT_EQ (box.getItemId (1), 1);
    EXPECT_EQ (box.getItemText (1), "0");
    EXPECT_EQ (box.getItemId (501), 501);
    EXPECT_EQ (box.getItemText (501), "500");

    const auto writesBefore = bench.writes (wideParameter);
    // The synchronous notice runs the dial's handler before the next line, so the write count can
    // be read at once.
    box.setSelectedId (XGUIControlDialComponent::tooManyItemsID, juce::sendNotificationSync);
    EXPECT_EQ (bench.writes (wideParameter), writesBefore) << "choosing it changes nothing";

    // Id 8 is the eighth value, which is 7.
    box.setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (bench.value(), 7);
    EXPECT_EQ (bench.writes (wideParameter), writesBefore + 1);
}

TEST (ControlDialWidget, OptionTokensComeFirstThenTheValueTexts)
{
    DialBench bench;
    // A comma inside single quotes does not split the token, and the quotes stay in the item's
    // text.
    bench.model.XsetPropertyValue (optionLabelRow, "Low,Mid,'Hi, loud'");
    // Limits the values to 0 to 4, which gives five items: three take their text from the tokens,
    // and 3 and 4 fall back to the model's value text. The limit is set before the binding in
    // makeDial and still holds after it.
    bench.model.XsetMaximumValue (4);
    auto& dial = bench.makeDial (7);
    auto& box = *dial.getOptionBox();

    ASSERT_EQ (box.getNumItems(), 5);
    const juce::StringArray texts { box.getItemText (0), box.getItemText (1), box.getItemText (2),
                                    box.getItemText (3), box.getItemText (4) };
    EXPECT_EQ (texts, (juce::StringArray { "Low", "Mid", "'Hi, loud'", bench.model.XgetValueText (3),
                                           bench.model.XgetValueText (4) }));

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (bench.value(), 1);
    EXPECT_EQ (box.getSelectedId(), 2);

    // The other direction: a value arriving from outside moves the selection, again with id =
    // value + 1, and needs no choice by the user.
    bench.setValue (3);
    EXPECT_EQ (box.getSelectedId(), 4) << "the box follows the model";
}

TEST (ControlDialWidget, AReadOnlyOptionBoxIsDisabledWithTheStopCursor)
{
    DialBench bench;
    bench.model.XsetNonControllable (true);
    auto& dial = bench.makeDial (7);
    auto& box = *dial.getOptionBox();

    // The box is a child with its own mouse handling, so it has to be disabled and given the
    // cursor itself.
    EXPECT_FALSE (box.isEnabled());
    EXPECT_EQ (box.getMouseCursor(), *XGUIStyle::getStopCursor());
}

//==============================================================================
TEST (ControlDialWidget, UpAndDownStepWithinTheLimitsByTheChosenScale)
{
    DialBench bench;
    bench.makeDial (6);
    // Starts at the level's maximum to show that a step up cannot pass it.
    bench.setValue (100);

    bench.thumb (Kind::upButton, press);
    EXPECT_EQ (bench.value(), 100) << "up at the maximum keeps it";

    // Pressing a scale button chooses the step for later up and down presses: 100 - 10 = 90, and
    // with the five, 90 + 5 = 95.
    bench.thumb (Kind::scaleTen, press);
    bench.thumb (Kind::downButton, press);
    EXPECT_EQ (bench.value(), 90) << "ten steps";

    bench.thumb (Kind::scaleFive, press);
    bench.thumb (Kind::upButton, press);
    EXPECT_EQ (bench.value(), 95);

    // The step is still five, so 3 - 5 would be -2, and the result is held at 0.
    bench.setValue (3);
    bench.thumb (Kind::downButton, press);
    EXPECT_EQ (bench.value(), 0) << "down stops at the minimum";
}

TEST (ControlDialWidget, TheCompactDialIsDraggedAnywhereOnItsBodyAndADoubleClickEditsItsValue)
{
    DialBench bench;
    auto& dial = bench.makeDial (8, levelParameter, 100, 30);
    auto* thumb = dial.getThumb (Kind::compactDial);
    ASSERT_NE (thumb, nullptr);
    ASSERT_NE (dial.getValueLabel(), nullptr);

    // Both cover the body; the thumb lies over the value text, so the body takes the drag.
    EXPECT_EQ (thumb->getBounds(), dial.getValueLabel()->getBounds());
    // A higher child index means nearer the front, so the thumb gets the mouse before the label
    // that has the same bounds.
    EXPECT_GT (dial.getIndexOfChildComponent (thumb), dial.getIndexOfChildComponent (dial.getValueLabel()));

    bench.setValue (0);
    // The drag covers 47 pixels of a track that is 100 - 6 = 94 wide, so from 0 the value rises to
    // 50.
    const juce::Point<float> start (10.0f, 15.0f), end (57.0f, 15.0f);
    // The press point is passed with each event, because the drag is measured from it.
    thumb->mouseDown (bench.mouseEvent (*thumb, start, M::leftButtonModifier, 1, start));
    thumb->mouseDrag (bench.mouseEvent (*thumb, end, M::leftButtonModifier, 1, start));
    thumb->mouseUp (bench.mouseEvent (*thumb, end, M::leftButtonModifier, 1, start));
    EXPECT_EQ (bench.value(), (int) (100.0 * 47 / 94)) << "47 of the track's 94 pixels";

    thumb->mouseDoubleClick (bench.mouseEvent (*thumb, end, M::leftButtonModifier, 2, end));
    EXPECT_TRUE (dial.getValueLabel()->isBeingEdited());
    // Passing true throws the editor's text away, so closing it changes no value.
    dial.getValueLabel()->hideEditor (true);

    // The filter is a shared singleton, deleted here so that it does not outlive the test.
    XMouseMoveEventFilter::XdeleteInstance();
}

TEST (ControlDialWidget, DragsMapThePositionOnTheTrackToAValue)
{
    struct Case
    {
        const char* name;
        int type, kind, start;
        // Offsets in pixels from the press. The 500s lie far outside the track and check that the
        // result stops at a limit; y grows downwards, so a negative dy raises the value.
        double dx, dy;
        // The vertical knob goes from y 39 to 49, which is 46 below the track's top at 3, so 73 -
        // 46 = 27 of 73 is left and the value is 36. The rotary dial goes from 50 to 40, so 95 -
        // 37 = 58 of 95 gives 61. Both are cut to whole numbers, as the cast in the table does.
        int expected;
    };

    // Level 0..100. Vertical slider: r = 95 - 22 = 73, the knob at 50 stands
    // at y 39; rotary: r = 95, the start y at 50 is 50.
    const Case cases[] {
        { "vertical slider above its track", 2, Kind::verticalKnob, 50, 0.0, -500.0, 100 },
        { "vertical slider below its track", 2, Kind::verticalKnob, 50, 0.0, 500.0, 0 },
        { "vertical slider down by 10", 2, Kind::verticalKnob, 50, 0.0, 10.0, (int) (100.0 * 27 / 73) },
        { "rotary dial up by 10", 1, Kind::rotaryDial, 50, 0.0, -10.0, (int) (100.0 * 58 / 95) },
        { "horizontal slider right past the end", 3, Kind::horizontalKnob, 20, 500.0, 0.0, 100 },
        { "compact dial left past the start", 8, Kind::compactDial, 20, -500.0, 0.0, 0 },
    };

    for (const auto& c : cases)
    {
        DialBench bench;
        bench.makeDial (c.type);
        bench.setValue (c.start);

        bench.thumb (c.kind, press);
        bench.thumb (c.kind, drag, c.dx, c.dy);
        EXPECT_EQ (bench.value(), c.expected) << c.name;

        // The release must end the gesture: a further drag action without a new press may not move
        // the value.
        bench.thumb (c.kind, release);
        const auto after = bench.value();
        bench.thumb (c.kind, drag, 0.0, 5.0);
        EXPECT_EQ (bench.value(), after) << c.name << ": no drag after the release";
    }
}

TEST (ControlDialWidget, EqualLimitsSendTheMinimum)
{
    DialBench equal;
    // Minimum and maximum are now both 0, so the range has no width. The drag must still come out
    // at that one value rather than at something computed from an empty range.
    equal.model.XsetMaximumValue (0);
    equal.makeDial (2);
    equal.thumb (Kind::verticalKnob, press);
    equal.thumb (Kind::verticalKnob, drag, 0.0, -30.0);
    EXPECT_EQ (equal.value(), 0);
}

TEST (ControlDialWidget, ALargeFontGrowsTheDialSoThatItsKnobKeepsItsRoom)
{
    DialBench flat;
    // Set before makeDial, since the font decides how much height the value row needs. The row is
    // one and a half times the font: 22 for a font of 15, 90 for one of 60.
    flat.model.XsetPropertyValue (22, 60);
    auto& dial = flat.makeDial (1, levelParameter, 60, 80);

    // A height of 80 could not even hold the value row, so the dial grows to 90 for the row, 3 for
    // the margin and 24 for the smallest round knob, 117 in all.
    EXPECT_EQ (dial.getHeight(), 90 + 3 + 24) << "the value row of a 60-pixel font, and the knob";
    // The model has to follow, or it and the widget would disagree about the space the dial takes.
    EXPECT_EQ (flat.model.getHeight(), dial.getHeight()) << "the model takes the size";
    EXPECT_EQ (dial.getTrack().getHeight(), 24);
    flat.setValue (40);
    flat.thumb (Kind::rotaryDial, press);
    // Half of the 24-pixel track, upwards. The test asks for a rise and not for an exact value, as
    // what matters is that the track still has length to turn over.
    flat.thumb (Kind::rotaryDial, drag, 0.0, -12.0);
    EXPECT_GT (flat.value(), 40) << "the knob turns";
}

TEST (ControlDialWidget, AReadOnlyDialTakesNoAction)
{
    DialBench bench;
    bench.model.XsetNonControllable (true);
    bench.makeDial (6);
    bench.setValue (50);
    const auto writesBefore = bench.writes();

    // Covers a step and a drag, as these take different ways to a new value.
    bench.thumb (Kind::upButton, press);
    bench.thumb (Kind::verticalKnob, press);
    bench.thumb (Kind::verticalKnob, drag, 0.0, -40.0);
    EXPECT_EQ (bench.value(), 50);
    // The value alone would not show a write that sends 50 again, so the count is checked as well.
    EXPECT_EQ (bench.writes(), writesBefore);
}

//==============================================================================
TEST (ControlDialWidget, ATypedValueIsConvertedClampedAndSentOnlyWhenItDiffers)
{
    DialBench bench;
    auto& dial = bench.makeDial (2, gainParameter);
    auto& label = *dial.getValueLabel();
    // The text for the current value, kept to see that a rejected entry is replaced by it.
    const auto shown = label.getText();
    const auto writesBefore = bench.writes (gainParameter);

    // Text that is not a number is neither sent nor left standing in the label.
    label.setText ("abc", juce::sendNotificationSync);
    EXPECT_EQ (label.getText(), shown) << "back to the display text";
    EXPECT_EQ (bench.writes (gainParameter), writesBefore);

    // The gain is held in tenths, so -2.5 typed becomes -25 in the model.
    label.setText ("-2.5", juce::sendNotificationSync);
    EXPECT_EQ (bench.value(), -25);
    EXPECT_EQ (bench.writes (gainParameter), writesBefore + 1);

    // The typed text converts to the value already held, so the write count stays where it was.
    label.setText ("-2.5", juce::sendNotificationSync);
    EXPECT_EQ (bench.writes (gainParameter), writesBefore + 1) << "the same value is not sent again";
}

TEST (ControlDialWidget, AtTheMaximumTheMaximumLabelShowsInsteadOfTheNumber)
{
    DialBench bench;
    bench.model.XsetPropertyValue (maximumLabelRow, "Full");
    auto& dial = bench.makeDial (2);

    // 100 is the level's maximum, where the label text replaces the number. At 40 the dial must go
    // back to the model's display text, so the replacement may not stick.
    bench.setValue (100);
    EXPECT_EQ (dial.getValueLabel()->getText(), "Full");

    bench.setValue (40);
    EXPECT_EQ (dial.getValueLabel()->getText(), bench.model.XgetDisplayText());
}

TEST (ControlDialWidget, ACtrlPressOnTheValueLabelMovesTheWidgetUnlessReadOnly)
{
    const M ctrlLeft (M::leftButtonModifier | M::ctrlModifier);

    for (const bool readOnly : { false, true })
    {
        DialBench bench;
        bench.model.XsetNonControllable (readOnly);
        auto& dial = bench.makeDial (2);
        // The label covers part of the dial and takes the press first, so it has to pass a Ctrl
        // press on to the dial for the editor to hear of it.
        auto& label = *dial.getValueLabel();
        bench.takeCalls();

        label.mouseDown (bench.mouseEvent (label, { 5.0f, 5.0f }, ctrlLeft));
        const auto calls = bench.takeCalls();
        // The editor records "toggle" for an ordinary dial and nothing of the kind for a read-only
        // one.
        EXPECT_EQ (calls.contains ("toggle"), ! readOnly) << readOnly;
    }
}

TEST (ControlDialWidget, AMenuPressAnywhereOnTheDialSelectsItAndOpensItsMenuWithoutChangingItsValue)
{
    struct Case
    {
        const char* name;
        int type;
        // A function and not a pointer, because the child to press exists only after the dial for
        // the case has been built.
        std::function<juce::Component* (XGUIControlDialComponent&)> target;
    };

    const Case cases[] {
        { "a slider's body", 2, [] (XGUIControlDialComponent& d) -> juce::Component* { return &d; } },
        { "a slider's thumb", 2, [] (XGUIControlDialComponent& d) -> juce::Component* { return d.getThumb (Kind::verticalKnob); } },
        { "a slider's value label", 2, [] (XGUIControlDialComponent& d) -> juce::Component* { return d.getValueLabel(); } },
        { "a round dial", 1, [] (XGUIControlDialComponent& d) -> juce::Component* { return d.getThumb (Kind::rotaryDial); } },
        { "an up button", 5, [] (XGUIControlDialComponent& d) -> juce::Component* { return d.getThumb (Kind::upButton); } },
        { "an option box", 7, [] (XGUIControlDialComponent& d) -> juce::Component* { return d.getOptionBox(); } },
    };

    const juce::ScopedValueSetter<bool> nativeStrings (XSystemSettings::XgetSystemSettings().nativeControlStringEnabled, true);

    for (const auto& c : cases)
    {
        DialBench bench;
        auto& dial = bench.makeDial (c.type);
        bench.setValue (50);
        const auto writesBefore = bench.writes();
        auto* target = c.target (dial);
        ASSERT_NE (target, nullptr) << c.name;
        // Drops the calls from building the dial and setting its value, so "select" must come from
        // the press below.
        bench.takeCalls();

        // The event goes to the child itself, as children receive the mouse before the dial and
        // each has to hand a menu press on.
        target->mouseDown (bench.mouseEvent (*target, { 5.0f, 5.0f }, M::rightButtonModifier));
        target->mouseUp (bench.mouseEvent (*target, { 5.0f, 5.0f }, M::rightButtonModifier));

        EXPECT_TRUE (bench.takeCalls().contains ("select")) << c.name;
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << c.name << ": no menu";
        EXPECT_EQ (bench.value(), 50) << c.name;
        EXPECT_EQ (bench.writes(), writesBefore) << c.name;

        // An option box opens a list of its own on an ordinary press, and that list is also a
        // popup menu. The check above could be met by it, so the box is asked directly.
        if (auto* box = dial.getOptionBox())
            EXPECT_FALSE (box->isPopupActive()) << c.name << ": the option list opened";
    }
}

//==============================================================================
TEST (ControlDialWidget, APressThatOperatesAnyOfItsControlsTellsTheListenersAndNoOtherPressDoes)
{
    // The display ends a selection of other components when told; its children take the presses first.
    const M left (M::leftButtonModifier), ctrlLeft (M::leftButtonModifier | M::ctrlModifier), right (M::rightButtonModifier);
    using Target = std::function<juce::Component* (XGUIControlDialComponent&)>;
    const Target slider = [] (XGUIControlDialComponent& d) -> juce::Component* { return d.getThumb (Kind::verticalKnob); };

    // blocked is turned into the dial's control status, and operates tells whether the listeners
    // should hear "operate press". Ctrl and the menu button select the dial instead, so they must
    // not report an operation.
    struct Case { const char* name; int type; Target target; M buttons; bool blocked; bool operates; };
    const Case cases[] {
        { "a slider's thumb", 2, slider, left, false, true },
        { "a slider's value label", 2, [] (XGUIControlDialComponent& d) -> juce::Component* { return d.getValueLabel(); },
          left, false, true },
        { "a round dial", 1, [] (XGUIControlDialComponent& d) -> juce::Component* { return d.getThumb (Kind::rotaryDial); },
          left, false, true },
        { "an up button", 5, [] (XGUIControlDialComponent& d) -> juce::Component* { return d.getThumb (Kind::upButton); },
          left, false, true },
        { "a scale button", 6, [] (XGUIControlDialComponent& d) -> juce::Component* { return d.getThumb (Kind::scaleFive); },
          left, false, true },
        { "an option box", 7, [] (XGUIControlDialComponent& d) -> juce::Component* { return d.getOptionBox(); },
          left, false, true },
        { "a compact dial", 8, [] (XGUIControlDialComponent& d) -> juce::Component* { return d.getThumb (Kind::compactDial); },
          left, false, true },
        { "a slider's thumb with Ctrl, which selects", 2, slider, ctrlLeft, false, false },
        { "a slider's thumb with the menu button, which selects", 2, slider, right, false, false },
        { "the thumb of a slider that cannot be operated", 2, slider, left, true, false },
    };

    for (const auto& c : cases)
    {
        DialBench bench;
        auto& dial = bench.makeDial (c.type, levelParameter, 90, 120);
        // A status of false makes the dial one that cannot be operated. It is given before the
        // click, as the same press is expected to report nothing then.
        dial.XcontrolStatusChanged (&bench.model, ! c.blocked);
        // Gives the dial a window of its own, so the click is routed by position through whatever
        // lies on top, including an overlay that blocks the children.
        dial.addToDesktop (0);
        dial.setVisible (true);
        auto* target = c.target (dial);
        ASSERT_NE (target, nullptr) << c.name;
        bench.takeCalls();

        // The target's centre is converted to the dial's coordinates, because the click is aimed
        // at the dial's window and not at the child.
        clickThroughWindow (dial, dial.getLocalPoint (target, target->getLocalBounds().getCentre()), c.buttons);
        // The option box and the menu button may leave a popup open, which would take the mouse in
        // the next case.
        juce::PopupMenu::dismissAllActiveMenus();

        EXPECT_EQ (bench.takeCalls().contains ("operate press"), c.operates) << c.name;
    }

    XMouseMoveEventFilter::XdeleteInstance();
}

TEST (ControlDialWidget, AValueTypedOrChosenByKeysTellsTheListeners)
{
    DialBench typed;
    auto& slider = typed.makeDial (2);
    typed.takeCalls();
    // Setting the text with a synchronous notice stands for a typed entry: no mouse press is
    // involved, yet the listeners must be told as for one.
    slider.getValueLabel()->setText ("42", juce::sendNotificationSync);
    EXPECT_TRUE (typed.takeCalls().contains ("operate press")) << "a value typed into the value label";
    EXPECT_EQ (typed.value(), 42);

    DialBench chosen;
    auto& options = chosen.makeDial (7);
    chosen.setValue (20);
    chosen.takeCalls();
    // The key must be taken by the box; otherwise the wait below would have nothing to wait for.
    ASSERT_TRUE (options.getOptionBox()->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    // The box posts its notice of a new choice, so the message loop has to run until it arrives.
    // Each round empties the recorded calls, and the wait ends with the batch that holds the
    // wanted one.
    EXPECT_TRUE (runUntil ([&] { return chosen.takeCalls().contains ("operate press"); }))
        << "an option chosen with the arrow key";
    EXPECT_NE (chosen.value(), 20);
}

//==============================================================================
TEST (ControlDialWidget, ARadioButtonIsVeiledUnlessItHoldsItsValueAndSendsItOnRelease)
{
    // The radio button is drawn over white with the level at 0 and its own value at 30, so it
    // starts out veiled.
    DialBench bench;
    bench.model.XsetValueField (30);
    bench.model.XsetPropertyValue (componentColourRow, "white");
    auto& dial = bench.makeDial (12);
    dial.XcontrolStatusChanged (&bench.model, true);
    bench.setValue (0);

    const auto veiled = dial.createComponentSnapshot (dial.getLocalBounds()).getPixelAt (30, 30);
    // Half black over white is a middle grey; the allowance of 4 covers rounding in the blend.
    EXPECT_TRUE (closeColours (veiled, juce::Colours::white.interpolatedWith (juce::Colours::black, 0.5f), 4))
        << veiled.toDisplayString (true);

    // The dial has no child for this type, so the handlers are called on the dial itself.
    dial.xcontrolMouseDown (bench.mouseEvent (dial, { 30.0f, 30.0f }));
    dial.xcontrolMouseUp (bench.mouseEvent (dial, { 30.0f, 30.0f }));
    EXPECT_EQ (bench.value(), 30);
    // Stands for the answer to the value just sent: the model passes it on, and the dial can be
    // drawn without the veil.
    bench.model.XrefreshValueCache();
    EXPECT_TRUE (closeColours (dial.createComponentSnapshot (dial.getLocalBounds()).getPixelAt (30, 30), juce::Colours::white))
        << "no veil at its value";

    // The same press on a read-only dial, starting away from its value, so that a value sent by
    // mistake would show as 30.
    DialBench locked;
    locked.model.XsetValueField (30);
    locked.model.XsetNonControllable (true);
    auto& lockedDial = locked.makeDial (12);
    locked.setValue (0);
    lockedDial.xcontrolMouseDown (locked.mouseEvent (lockedDial, { 30.0f, 30.0f }));
    lockedDial.xcontrolMouseUp (locked.mouseEvent (lockedDial, { 30.0f, 30.0f }));
    EXPECT_EQ (locked.value(), 0);
}

TEST (ControlDialWidget, AChangedTypeRebuildsTheChildren)
{
    DialBench bench;
    auto& dial = bench.makeDial (2);
    EXPECT_NE (dial.getThumb (Kind::verticalKnob), nullptr);

    bench.model.XsetPropertyValue (kindRow, 7);
    // Setting the property alone is followed by this call, in which the dial notices the new type
    // and replaces its children. Pointers to children taken earlier must be fetched again
    // afterwards.
    dial.XobtainDataFromModel();
    EXPECT_EQ (dial.getThumb (Kind::verticalKnob), nullptr);
    EXPECT_NE (dial.getOptionBox(), nullptr);
    EXPECT_EQ (dial.getDialType(), 7);
}

TEST (ControlDialWidget, AnUnsetRangeIsCountedWithoutOverflow)
{
    ControlWidgetBench bench;
    // The model is neither bound nor online, so its limits are still the unset ones and the list
    // starts at unsetMinimum.
    bench.model.XsetPropertyValue (kindRow, 7);
    // A step of 0 would never get from one value to the next, so it has to count as 1.
    bench.model.XsetStepValue (0);
    // Declared after the bench, so it is destroyed before the model it points to.
    XGUIControlDialComponent dial (&bench.model);
    dial.XobjectInitialize();
    dial.XrefreshFromDataModel();

    ASSERT_NE (dial.getOptionBox(), nullptr);
    auto& box = *dial.getOptionBox();
    // The count over the unset limits has to end in the same cut-off as any range that is too
    // wide: one entry for no choice and 501 values.
    ASSERT_EQ (box.getNumItems(), 502);
    EXPECT_EQ (box.getItemId (0), XGUIControlDialComponent::tooManyItemsID);
    EXPECT_EQ (box.getItemId (501), 501) << "a step below 1 counts as 1";
    EXPECT_EQ (box.getItemText (1), juce::String (XControlBaseComponent::unsetMinimum));
}

//==============================================================================
namespace
{
    /** What the framework printed while the dial was drawn: its assertions, in a debug build. */
    std::string printedWhileDrawing (XGUIControlDialComponent& dial)
    {
        // The picture is thrown away; drawing it is what triggers the output. GoogleTest allows
        // one capture of stderr at a time, so calls may not be nested.
        testing::internal::CaptureStderr();
        dial.createComponentSnapshot (dial.getLocalBounds());
        return testing::internal::GetCapturedStderr();
    }

    /** How many pixels of about the colour (anti-aliasing aside) a child of the dial shows where it stands. */
    int pixelsOf (XGUIControlDialComponent& dial, juce::Component* child, juce::Colour colour)
    {
        if (child == nullptr)
            return 0;

        // Taken from the dial and not from the child, so anything lying over the child counts as
        // hiding it.
        const auto image = dial.createComponentSnapshot (child->getBounds());
        // Each channel may differ by up to 23, so for a red of 47 the values 24 to 70 match. Alpha
        // is not compared.
        const auto near = [colour] (juce::Colour pixel)
        {
            return std::abs (pixel.getRed() - colour.getRed()) < 24 && std::abs (pixel.getGreen() - colour.getGreen()) < 24
                && std::abs (pixel.getBlue() - colour.getBlue()) < 24;
        };

        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += near (image.getPixelAt (x, y)) ? 1 : 0;

        return count;
    }
}

TEST (ControlDialWidget, EveryTypeDrawsWholeAtItsSmallestSizeWithoutAnAssertion)
{
    for (int type = 1; type <= 12; ++type)
    {
        for (const bool bound : { false, true })
        {
            const auto name = "type " + juce::String (type) + (bound ? ", bound" : ", unbound");
            // A new bench for each type and binding, so no size or property carries over from the
            // round before.
            DialBench bench;

            if (bound)
                bindWidgetParameter (bench.model, gainParameter);

            bench.model.XsetPropertyValue (kindRow, type);
            // 1 x 1 is below what any type can use, so the dial has to grow to its own smallest
            // size.
            bench.model.setSize (1, 1);
            // remake is used because makeDial would set 60 x 120 and go online, while here the
            // unbound dial is tested too.
            auto& dial = bench.remake();

            // The difference of the two corners is the size as a point. The 22 passed in is the
            // height of the value row at the default font.
            EXPECT_EQ (dial.getBounds().getBottomRight() - dial.getPosition(),
                       DialLookSizes::getSmallestSize (type, 22, { 1, 1 })) << name;

            // A child that was squeezed to nothing or pushed over the edge fails here, whatever
            // its kind.
            for (auto* child : dial.getChildren())
                EXPECT_TRUE (! child->getBounds().isEmpty() && dial.getLocalBounds().contains (child->getBounds()))
                    << name << ": " << child->getBounds().toString();

            // Knobs, dials, arrows and scale buttons each keep a size that shows what they are.
            const std::pair<int, int> smallestThumbs[] = {
                { Kind::verticalKnob, 15 }, { Kind::horizontalKnob, 15 }, { Kind::customVerticalKnob, 15 },
                { Kind::customHorizontalKnob, 15 }, { Kind::rotaryDial, 24 }, { Kind::customRotaryDial, 24 },
                { Kind::upButton, 14 }, { Kind::downButton, 14 }, { Kind::scaleOne, 14 } };

            // getThumb returns null for the kinds a type does not have, so one table serves the
            // whole loop. The shorter side is measured, since that is what limits a round or
            // square control.
            for (const auto& [kind, side] : smallestThumbs)
                if (auto* thumb = dial.getThumb (kind))
                    EXPECT_GE (juce::jmin (thumb->getWidth(), thumb->getHeight()), side) << name << ", thumb " << kind;

            // The value's row holds a line of the smallest font its text is shrunk to.
            if (auto* label = dial.getValueLabel())
                EXPECT_GE ((float) label->getHeight(), TextFitting::getFloorHeight (label->getFont().getHeight())) << name;

            // The output is searched for an assertion instead of being compared with an empty
            // string, so other messages on stderr do no harm.
            const auto printed = printedWhileDrawing (dial);
            EXPECT_EQ (printed.find ("JUCE Assertion"), std::string::npos) << name << ": " << printed;
        }
    }
}

TEST (ControlDialWidget, AShortHorizontalSliderShowsItsKnobAndItsValueBesideTheTrack)
{
    // The sizes of a Gain dragged onto an empty spot of a page and of a slider of the web page tests.
    for (const auto size : { juce::Point<int> (120, 30), juce::Point<int> (120, 34), juce::Point<int> (200, 40) })
    {
        DialBench bench;
        auto& slider = bench.makeDial (3, gainParameter, size.x, size.y);
        // In tenths, which the label has to show as -12.0dB.
        bench.setValue (-120);
        const auto name = size.toString();

        // These sizes are large enough, so the dial must keep them as given and not grow as it
        // does from 1 x 1.
        ASSERT_EQ (slider.getBounds().getBottomRight() - slider.getPosition(), size) << name;
        auto* knob = slider.getThumb (Kind::horizontalKnob);
        ASSERT_NE (knob, nullptr) << name;
        EXPECT_GE (knob->getHeight(), 15) << name;
        // The whole knob has to lie within the track, not just its centre.
        EXPECT_TRUE (slider.getTrack().contains (knob->getBounds())) << name;
        // Below the track, as in the tall layout, a value row of 22 and a margin of 3 would leave
        // 5 of 30 pixels for the knob, well short of 15. So the value stands to the right.
        EXPECT_GE (slider.getValueLabel()->getX(), slider.getTrack().getRight()) << name << ": the value beside the track";
        EXPECT_EQ (slider.getValueLabel()->getText(), "-12.0dB") << name;
        // More than ten matching pixels, so that a stray light edge does not pass for the grip.
        EXPECT_GT (pixelsOf (slider, knob, juce::Colours::white), 10) << name << ": the knob's grip shows";
        EXPECT_EQ (printedWhileDrawing (slider).find ("JUCE Assertion"), std::string::npos) << name;
    }
}

TEST (ControlDialWidget, UnboundUpDownDialsShowTheirArrowsAndValueAndAnOptionBoxItsValue)
{
    const juce::Colour arrowColour { 0xFF2F4F4F };

    // The sizes cover both layouts: a narrow, tall dial stacks its arrows, while a low one needs
    // them at the sides. At 78 wide, a fifth of the 72 inside the margins is 14 for each arrow,
    // which leaves 44 for the value.
    for (const auto size : { juce::Point<int> (50, 80), juce::Point<int> (78, 30), juce::Point<int> (140, 40) })
    {
        ControlWidgetBench bench;
        bench.model.XsetPropertyValue (kindRow, 5);
        bench.model.setSize (size.x, size.y);
        XGUIControlDialComponent dial (&bench.model);
        dial.XobjectInitialize();
        dial.XrefreshFromDataModel();
        const auto name = size.toString();

        ASSERT_EQ (dial.getBounds().getBottomRight() - dial.getPosition(), size) << name;
        // Counting pixels of the arrow's colour shows more than the bounds would: the arrow is
        // drawn and nothing covers it. A missing thumb counts as 0 and fails too.
        EXPECT_GT (pixelsOf (dial, dial.getThumb (Kind::upButton), arrowColour), 10) << name << ": the up arrow";
        EXPECT_GT (pixelsOf (dial, dial.getThumb (Kind::downButton), arrowColour), 10) << name << ": the down arrow";
        EXPECT_GE (dial.getValueLabel()->getWidth(), 40) << name;
    }

    ControlWidgetBench options;
    options.model.XsetPropertyValue (kindRow, 7);
    options.model.setSize (120, 30);
    XGUIControlDialComponent box (&options.model);
    box.XobjectInitialize();
    box.XrefreshFromDataModel();
    ASSERT_NE (box.getOptionBox(), nullptr);
    // No parameter supplies a range or a text here, so what the box shows has to come from the
    // value in the model.
    EXPECT_EQ (box.getOptionBox()->getText(), "0") << "the value an unbound box holds";
}


#include "ControlWidgetTestObjects.h"

#include "foundation/XSystemSettings.h"
#include "gui/views/XGUIControlDialComponent.h"
#include "gui/widgets/XMouseMoveEventFilter.h"

namespace
{
    using M = juce::ModifierKeys;
    using Kind = XControlSliderThumb::Kind;
    using R = juce::Rectangle<int>;

    enum DialRow { componentColourRow = 7, kindRow = 86, maximumLabelRow = 90, optionLabelRow = 92 };
    enum ThumbAction { press = 0, release = 1, drag = 2 };

    /** A dial widget of a type over the bench's dial model, which is bound to
        a parameter, online through the fake proxy manager. */
    struct DialBench : ControlWidgetBench
    {
        XGUIControlDialComponent& makeDial (int type, int parameter = levelParameter, int width = 60, int height = 120)
        {
            bindWidgetParameter (model, parameter);
            model.XenterOnlineMode (0xAB, nullptr);
            model.XsetPropertyValue (kindRow, type);
            model.setSize (width, height);
            return remake();
        }

        XGUIControlDialComponent& remake()
        {
            dial = std::make_unique<XGUIControlDialComponent> (&model);
            dial->XsetParentObject (&display);
            dial->XobjectInitialize();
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
            model.XupdateNetworkDSPValue (v);
            model.XrefreshValueCache();
        }

        int writes (int parameter = levelParameter) const
        {
            auto* proxy = proxies.find (0xAB, (juce::int32) widgetParameterKey (parameter));
            return proxy != nullptr ? (int) proxy->writes.size() : -1;
        }

        void thumb (int kind, int action, double dx = 0.0, double dy = 0.0)
        {
            dial->XperformThumbAction (kind, action, dx, dy, 1);
        }

        std::unique_ptr<XGUIControlDialComponent> dial;
    };

    R boundsOf (XControlSliderThumb* thumb)
    {
        return thumb != nullptr ? thumb->getBounds() : R();
    }
}

//==============================================================================
TEST (ControlDialWidget, EachTypeLaysOutItsChildren)
{
    struct Case
    {
        int type;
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
        ASSERT_NE (dial.getValueLabel(), nullptr) << "type " << c.type;
        EXPECT_EQ (dial.getValueLabel()->getBounds(), c.label) << "type " << c.type;
        EXPECT_EQ (dial.getOptionBox(), nullptr) << "type " << c.type;
    }
}

TEST (ControlDialWidget, TheUpDownTypesLayOutTheirButtons)
{
    DialBench plain;
    auto& upDown = plain.makeDial (5);
    EXPECT_EQ (boundsOf (upDown.getThumb (Kind::upButton)), R (3, 3, 10, 114));
    EXPECT_EQ (boundsOf (upDown.getThumb (Kind::downButton)), R (47, 3, 10, 114));
    EXPECT_EQ (upDown.getValueLabel()->getBounds(), R (13, 3, 34, 114));
    EXPECT_EQ (upDown.getThumb (Kind::scaleOne), nullptr);

    DialBench scaled;
    auto& withScale = scaled.makeDial (6);
    EXPECT_EQ (boundsOf (withScale.getThumb (Kind::upButton)), R (3, 3, 10, 79));
    EXPECT_EQ (boundsOf (withScale.getThumb (Kind::downButton)), R (47, 3, 10, 79));
    EXPECT_EQ (boundsOf (withScale.getThumb (Kind::scaleOne)), R (3, 82, 18, 35));
    EXPECT_EQ (boundsOf (withScale.getThumb (Kind::scaleFive)), R (21, 82, 18, 35));
    EXPECT_EQ (boundsOf (withScale.getThumb (Kind::scaleTen)), R (39, 82, 18, 35));
    EXPECT_EQ (withScale.getValueLabel()->getBounds(), R (13, 3, 34, 79));
}

TEST (ControlDialWidget, TheOptionBoxAndRadioButtonTypesHaveNoLabel)
{
    DialBench options;
    auto& box = options.makeDial (7);
    ASSERT_NE (box.getOptionBox(), nullptr);
    EXPECT_EQ (box.getOptionBox()->getBounds(), R (3, 3, 54, 114));
    EXPECT_EQ (box.getValueLabel(), nullptr);

    DialBench radio;
    auto& button = radio.makeDial (12);
    EXPECT_EQ (button.getValueLabel(), nullptr);
    EXPECT_EQ (button.getOptionBox(), nullptr);
    EXPECT_EQ (button.getNumChildComponents(), 1) << "only the blocking overlay";
}

//==============================================================================
TEST (ControlDialWidget, AWideOptionRangeListsFiveHundredAndOneValuesAfterANoChoice)
{
    DialBench bench;
    auto& dial = bench.makeDial (7, wideParameter);
    auto& box = *dial.getOptionBox();

    ASSERT_EQ (box.getNumItems(), 502);
    EXPECT_EQ (box.getItemId (0), XGUIControlDialComponent::tooManyItemsID);
    EXPECT_EQ (box.getItemText (0), "Too many items");
    EXPECT_EQ (box.getItemId (1), 1);
    EXPECT_EQ (box.getItemText (1), "0");
    EXPECT_EQ (box.getItemId (501), 501);
    EXPECT_EQ (box.getItemText (501), "500");

    const auto writesBefore = bench.writes (wideParameter);
    box.setSelectedId (XGUIControlDialComponent::tooManyItemsID, juce::sendNotificationSync);
    EXPECT_EQ (bench.writes (wideParameter), writesBefore) << "choosing it changes nothing";

    box.setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (bench.value(), 7);
    EXPECT_EQ (bench.writes (wideParameter), writesBefore + 1);
}

TEST (ControlDialWidget, OptionTokensComeFirstThenTheValueTexts)
{
    DialBench bench;
    bench.model.XsetPropertyValue (optionLabelRow, "Low,Mid,'Hi, loud'");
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

    bench.setValue (3);
    EXPECT_EQ (box.getSelectedId(), 4) << "the box follows the model";
}

TEST (ControlDialWidget, AReadOnlyOptionBoxIsDisabledWithTheStopCursor)
{
    DialBench bench;
    bench.model.XsetNonControllable (true);
    auto& dial = bench.makeDial (7);
    auto& box = *dial.getOptionBox();

    EXPECT_FALSE (box.isEnabled());
    EXPECT_EQ (box.getMouseCursor(), *XGUIStyle::getStopCursor());
}

//==============================================================================
TEST (ControlDialWidget, UpAndDownStepWithinTheLimitsByTheChosenScale)
{
    DialBench bench;
    bench.makeDial (6);
    bench.setValue (100);

    bench.thumb (Kind::upButton, press);
    EXPECT_EQ (bench.value(), 100) << "up at the maximum keeps it";

    bench.thumb (Kind::scaleTen, press);
    bench.thumb (Kind::downButton, press);
    EXPECT_EQ (bench.value(), 90) << "ten steps";

    bench.thumb (Kind::scaleFive, press);
    bench.thumb (Kind::upButton, press);
    EXPECT_EQ (bench.value(), 95);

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
    EXPECT_GT (dial.getIndexOfChildComponent (thumb), dial.getIndexOfChildComponent (dial.getValueLabel()));

    bench.setValue (0);
    const juce::Point<float> start (10.0f, 15.0f), end (57.0f, 15.0f);
    thumb->mouseDown (bench.mouseEvent (*thumb, start, M::leftButtonModifier, 1, start));
    thumb->mouseDrag (bench.mouseEvent (*thumb, end, M::leftButtonModifier, 1, start));
    thumb->mouseUp (bench.mouseEvent (*thumb, end, M::leftButtonModifier, 1, start));
    EXPECT_EQ (bench.value(), (int) (100.0 * 47 / 94)) << "47 of the track's 94 pixels";

    thumb->mouseDoubleClick (bench.mouseEvent (*thumb, end, M::leftButtonModifier, 2, end));
    EXPECT_TRUE (dial.getValueLabel()->isBeingEdited());
    dial.getValueLabel()->hideEditor (true);

    XMouseMoveEventFilter::XdeleteInstance();
}

TEST (ControlDialWidget, DragsMapThePositionOnTheTrackToAValue)
{
    struct Case
    {
        const char* name;
        int type, kind, start;
        double dx, dy;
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

        bench.thumb (c.kind, release);
        const auto after = bench.value();
        bench.thumb (c.kind, drag, 0.0, 5.0);
        EXPECT_EQ (bench.value(), after) << c.name << ": no drag after the release";
    }
}

TEST (ControlDialWidget, EqualLimitsSendTheMinimumAndATrackOfNoLengthTakesNoDrag)
{
    DialBench equal;
    equal.model.XsetMaximumValue (0);
    equal.makeDial (2);
    equal.thumb (Kind::verticalKnob, press);
    equal.thumb (Kind::verticalKnob, drag, 0.0, -30.0);
    EXPECT_EQ (equal.value(), 0);

    DialBench flat;
    flat.model.XsetPropertyValue (22, 60);
    flat.makeDial (1, levelParameter, 60, 80);
    ASSERT_LE (flat.dial->getTrack().getHeight(), 0);
    flat.setValue (40);
    const auto writesBefore = flat.writes();
    flat.thumb (Kind::rotaryDial, press);
    flat.thumb (Kind::rotaryDial, drag, 0.0, -20.0);
    EXPECT_EQ (flat.value(), 40);
    EXPECT_EQ (flat.writes(), writesBefore);
}

TEST (ControlDialWidget, AReadOnlyDialTakesNoAction)
{
    DialBench bench;
    bench.model.XsetNonControllable (true);
    bench.makeDial (6);
    bench.setValue (50);
    const auto writesBefore = bench.writes();

    bench.thumb (Kind::upButton, press);
    bench.thumb (Kind::verticalKnob, press);
    bench.thumb (Kind::verticalKnob, drag, 0.0, -40.0);
    EXPECT_EQ (bench.value(), 50);
    EXPECT_EQ (bench.writes(), writesBefore);
}

//==============================================================================
TEST (ControlDialWidget, ATypedValueIsConvertedClampedAndSentOnlyWhenItDiffers)
{
    DialBench bench;
    auto& dial = bench.makeDial (2, gainParameter);
    auto& label = *dial.getValueLabel();
    const auto shown = label.getText();
    const auto writesBefore = bench.writes (gainParameter);

    label.setText ("abc", juce::sendNotificationSync);
    EXPECT_EQ (label.getText(), shown) << "back to the display text";
    EXPECT_EQ (bench.writes (gainParameter), writesBefore);

    label.setText ("-2.5", juce::sendNotificationSync);
    EXPECT_EQ (bench.value(), -25);
    EXPECT_EQ (bench.writes (gainParameter), writesBefore + 1);

    label.setText ("-2.5", juce::sendNotificationSync);
    EXPECT_EQ (bench.writes (gainParameter), writesBefore + 1) << "the same value is not sent again";
}

TEST (ControlDialWidget, AtTheMaximumTheMaximumLabelShowsInsteadOfTheNumber)
{
    DialBench bench;
    bench.model.XsetPropertyValue (maximumLabelRow, "Full");
    auto& dial = bench.makeDial (2);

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
        auto& label = *dial.getValueLabel();
        bench.takeCalls();

        label.mouseDown (bench.mouseEvent (label, { 5.0f, 5.0f }, ctrlLeft));
        const auto calls = bench.takeCalls();
        EXPECT_EQ (calls.contains ("toggle"), ! readOnly) << readOnly;
    }
}

TEST (ControlDialWidget, AMenuPressAnywhereOnTheDialSelectsItAndOpensItsMenuWithoutChangingItsValue)
{
    struct Case
    {
        const char* name;
        int type;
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
        bench.takeCalls();

        target->mouseDown (bench.mouseEvent (*target, { 5.0f, 5.0f }, M::rightButtonModifier));
        target->mouseUp (bench.mouseEvent (*target, { 5.0f, 5.0f }, M::rightButtonModifier));

        EXPECT_TRUE (bench.takeCalls().contains ("select")) << c.name;
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << c.name << ": no menu";
        EXPECT_EQ (bench.value(), 50) << c.name;
        EXPECT_EQ (bench.writes(), writesBefore) << c.name;

        if (auto* box = dial.getOptionBox())
            EXPECT_FALSE (box->isPopupActive()) << c.name << ": the option list opened";
    }
}

//==============================================================================
TEST (ControlDialWidget, ARadioButtonIsVeiledUnlessItHoldsItsValueAndSendsItOnRelease)
{
    DialBench bench;
    bench.model.XsetValueField (30);
    bench.model.XsetPropertyValue (componentColourRow, "white");
    auto& dial = bench.makeDial (12);
    dial.XcontrolStatusChanged (&bench.model, true);
    bench.setValue (0);

    const auto veiled = dial.createComponentSnapshot (dial.getLocalBounds()).getPixelAt (30, 30);
    EXPECT_TRUE (closeColours (veiled, juce::Colours::white.interpolatedWith (juce::Colours::black, 0.5f), 4))
        << veiled.toDisplayString (true);

    dial.xcontrolMouseDown (bench.mouseEvent (dial, { 30.0f, 30.0f }));
    dial.xcontrolMouseUp (bench.mouseEvent (dial, { 30.0f, 30.0f }));
    EXPECT_EQ (bench.value(), 30);
    bench.model.XrefreshValueCache();
    EXPECT_TRUE (closeColours (dial.createComponentSnapshot (dial.getLocalBounds()).getPixelAt (30, 30), juce::Colours::white))
        << "no veil at its value";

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
    dial.XobtainDataFromModel();
    EXPECT_EQ (dial.getThumb (Kind::verticalKnob), nullptr);
    EXPECT_NE (dial.getOptionBox(), nullptr);
    EXPECT_EQ (dial.getDialType(), 7);
}

TEST (ControlDialWidget, AnUnsetRangeIsCountedWithoutOverflow)
{
    ControlWidgetBench bench;
    bench.model.XsetPropertyValue (kindRow, 7);
    bench.model.XsetStepValue (0);
    XGUIControlDialComponent dial (&bench.model);
    dial.XobjectInitialize();
    dial.XrefreshFromDataModel();

    ASSERT_NE (dial.getOptionBox(), nullptr);
    auto& box = *dial.getOptionBox();
    ASSERT_EQ (box.getNumItems(), 502);
    EXPECT_EQ (box.getItemId (0), XGUIControlDialComponent::tooManyItemsID);
    EXPECT_EQ (box.getItemId (501), 501) << "a step below 1 counts as 1";
    EXPECT_EQ (box.getItemText (1), juce::String (XControlBaseComponent::unsetMinimum));
}

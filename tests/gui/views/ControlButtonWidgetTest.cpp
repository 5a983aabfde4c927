/*
 * Drives a control button widget against a fake device and a clock moved by hand, and checks what
 * it sends, draws and logs for the button types. ButtonBench binds the model to the level, puts it
 * online and then builds the widget over it, so whatever the widget should start with is set
 * before makeButton. Presses go straight to the widget's handlers, sent values land in the fake
 * proxy's list of writes, and note copies the new ones with the time. When a test changes the
 * value field later, it calls XobtainDataFromModel so that the widget reads it again.
 */
#include "ControlWidgetTestObjects.h"

#include "foundation/XEmbeddedResources.h"
#include "foundation/XSystemSettings.h"
#include "gui/views/XGUIControlButtonComponent.h"
#include "panels/XControlButtonComponent.h"

#include "XLogCapture.h"

#include <utility>
#include <vector>

namespace
{
    enum ButtonRow { invertRow = 32, onLabelRow = 78, offLabelRow = 79, buttonKindRow = 88, holdTimeRow = 173, repeatTimeRow = 174 };

    /** A button widget of a type over a button model bound to the level
        (0..100), online through the fake proxy manager, on a clock the test
        moves; its timer is run by hand (runUntil). */
    struct ButtonBench : ControlWidgetBench
    {
        ButtonBench()
        {
            button.XobjectInitialize();
        }

        // The model is bound, configured and brought online before the widget exists, so the
        // widget's first refresh already sees the final type and times. The last call reports the
        // control as available; a press is expected to act only after that. The returned reference
        // is owned by the bench and ends with it.
        XGUIControlButtonComponent& makeButton (int type, int hold = 50, int repeat = 0, bool reverse = false)
        {
            button.setSize (80, 40);
            bindWidgetParameter (button, levelParameter);
            button.XsetPropertyValue (buttonKindRow, type);
            button.XsetPropertyValue (holdTimeRow, hold);
            button.XsetPropertyValue (repeatTimeRow, repeat);
            button.XsetPropertyValue (invertRow, reverse);
            button.XenterOnlineMode (0xAB, nullptr);

            // The clock lambda reads this bench's now, so the widget measures hold and repeat
            // times in test time. It captures this, which ties the widget to the bench's address.
            widget = std::make_unique<XGUIControlButtonComponent> (&button, [this] { return now; });
            widget->XsetParentObject (&display);
            widget->XobjectInitialize();
            widget->XsetOperatingMode (1, 1);
            widget->XrefreshFromDataModel();
            widget->XcontrolStatusChanged (&button, true);
            return *widget;
        }

        // The widget holds a pointer to the button and a lambda over the bench, so it goes while
        // all members are still alive.
        ~ButtonBench()
        {
            widget.reset();
        }

        // Call it after makeButton: the found pointer is dereferenced, and the key is the same
        // 0xAB and level that makeButton uses.
        XFakeDSPProxy& proxy()
        {
            return *proxies.find (0xAB, (juce::int32) widgetParameterKey (levelParameter));
        }

        /** Values the button sent, each with the clock's time then. */
        void note (std::vector<std::pair<int, int>>& sent)
        {
            // noted is a cursor into the writes, so each write is reported once. It is stamped
            // with the time of this call, not of the write, so note must follow each action before
            // the clock moves on.
            while (noted < proxy().writes.size())
                sent.emplace_back ((int) now, (int) proxy().writes[noted++].value);
        }

        void press()        { widget->xcontrolMouseDown (mouseEvent (*widget, { 10.0f, 10.0f })); }
        void release()      { widget->xcontrolMouseUp (mouseEvent (*widget, { 10.0f, 10.0f })); }

        /** Fires the timer at each time it is set for, up to the time. */
        void runUntil (juce::int64 time, std::vector<std::pair<int, int>>& sent)
        {
            // The interval is read again on each round because a callback may stop the timer or
            // set another interval. A timer due exactly at the given time still fires.
            while (widget->isTimerRunning() && now + widget->getTimerInterval() <= time)
            {
                now += widget->getTimerInterval();
                widget->timerCallback();
                note (sent);
            }

            // The clock ends at the given time even if no timer ran. A wait cut short here is not
            // remembered: the next call counts the interval from the new now. After a click
            // released at 5 with a hold of 50, the intervals set from then on must therefore add
            // up to 45 for the 0 to be noted at 50.
            now = time;
        }

        juce::Colour pixelAtCentre() const
        {
            // The centre of the 80 x 40 size that makeButton sets.
            return widget->createComponentSnapshot (widget->getLocalBounds()).getPixelAt (40, 20);
        }

        XControlButtonComponent button;
        std::unique_ptr<XGUIControlButtonComponent> widget;
        juce::int64 now = 0;
        size_t noted = 0;
    };

    using Timeline = std::vector<std::pair<int, int>>;
}

//==============================================================================
TEST (ControlButtonWidget, MomentaryButtonsKeepTheirHoldTimeAndRepeatWhileHeld)
{
    struct Case
    {
        const char* name;
        int hold, repeat;
        bool reverse;
        int releaseAt;
        // Pairs of time and value. In the table a repeat of 300 with a hold of 50 gives 250 at the
        // maximum and 50 at the minimum, so the next 100 comes at 300. A repeat of 60 is shorter
        // than two holds, so the period becomes 100, half on and half off; released at 230, the
        // button still finishes the hold begun at 200 and sends 0 at 250.
        Timeline expected;
    };

    const Case cases[] {
        { "a click holds the hold time", 50, 0, false, 5, { { 0, 100 }, { 50, 0 } } },
        { "held for a second with repeat 300", 50, 300, false, 1000,
          { { 0, 100 }, { 250, 0 }, { 300, 100 }, { 550, 0 }, { 600, 100 }, { 850, 0 }, { 900, 100 }, { 1000, 0 } } },
        { "repeat 60 takes a period of twice the hold", 50, 60, false, 230,
          { { 0, 100 }, { 50, 0 }, { 100, 100 }, { 150, 0 }, { 200, 100 }, { 250, 0 } } },
        { "reverse sends the minimum first", 50, 0, true, 5, { { 0, 0 }, { 50, 100 } } },
    };

    for (const auto& c : cases)
    {
        ButtonBench bench;
        bench.makeButton (13, c.hold, c.repeat, c.reverse);

        // A reversed button rests at the maximum, so the level starts there and the press to 0 is
        // a real change.
        if (c.reverse)
            bench.button.XupdateNetworkDSPValue (100);

        Timeline sent;
        // Skips whatever the set-up wrote, so the timeline starts with the press.
        bench.noted = bench.proxy().writes.size();

        bench.press();
        bench.note (sent);
        bench.runUntil (c.releaseAt, sent);
        bench.release();
        bench.note (sent);
        // Two more seconds on the clock, long enough for a repeat that wrongly outlived the
        // release to show up as extra entries.
        bench.runUntil (c.releaseAt + 2000, sent);

        EXPECT_EQ (sent, c.expected) << c.name;
        EXPECT_FALSE (bench.widget->isTimerRunning()) << c.name;
    }
}

TEST (ControlButtonWidget, PushAndToggleButtonsSendOnRelease)
{
    struct Case
    {
        const char* name;
        int type;
        bool reverse;
        // A value field of -1 means unset, which the toggle rows use since they choose between 0
        // and 100 by themselves. A toggle starting at 60 goes to 0, because anything but the
        // minimum counts as on. A push button already at 40 sends 40 again.
        int valueField, start, expected;
    };

    const Case cases[] {
        { "push sends VALUE", 1, false, 40, 0, 40 },
        { "push sends VALUE again", 9, false, 40, 40, 40 },
        { "toggle at the minimum goes to the maximum", 4, false, -1, 0, 100 },
        { "toggle elsewhere goes to the minimum", 10, false, -1, 60, 0 },
        { "reverse leaves the toggle alone", 5, true, -1, 0, 100 },
    };

    for (const auto& c : cases)
    {
        ButtonBench bench;
        bench.makeButton (c.type, 50, 0, c.reverse);
        bench.button.XsetValueField (c.valueField);
        // makeButton has already refreshed the widget, so the new value field has to be fetched
        // again.
        bench.widget->XobtainDataFromModel();
        bench.button.XupdateNetworkDSPValue (c.start);
        const auto writesBefore = bench.proxy().writes.size();

        bench.press();
        EXPECT_EQ (bench.proxy().writes.size(), writesBefore) << c.name << ": nothing on press";
        EXPECT_TRUE (bench.widget->isPressed()) << c.name;
        bench.release();

        // Exactly one write is required before back() is read, which would be undefined on an
        // empty list.
        ASSERT_EQ (bench.proxy().writes.size(), writesBefore + 1) << c.name;
        EXPECT_EQ ((int) bench.proxy().writes.back().value, c.expected) << c.name;
        EXPECT_FALSE (bench.widget->isPressed()) << c.name;
    }
}

TEST (ControlButtonWidget, APushButtonSendsNoValueItsParameterDoesNotHave)
{
    // Dropped from the library and left unset (-1), or set above the level's 0..100.
    for (const int valueField : { -1, 101 })
    {
        ButtonBench bench;
        bench.makeButton (3);
        bench.button.XsetValueField (valueField);
        bench.widget->XobtainDataFromModel();
        const auto writesBefore = bench.proxy().writes.size();
        // The level is compared too, since a value could be stored in the model without being
        // sent.
        const auto valueBefore = bench.button.XgetValue();

        bench.press();
        bench.release();
        EXPECT_EQ (bench.proxy().writes.size(), writesBefore) << valueField;
        EXPECT_EQ (bench.button.XgetValue(), valueBefore) << valueField << ": the level keeps its value";
    }
}

TEST (ControlButtonWidget, AMenuClickOnAButtonOpensItsMenuAndNeverSendsAValue)
{
    // The settings object is shared, so the setter puts the old flag back when the test leaves,
    // also after a failed check.
    const juce::ScopedValueSetter<bool> nativeStrings (XSystemSettings::XgetSystemSettings().nativeControlStringEnabled, true);

    for (const int type : { 1, 4, 11 })
    {
        ButtonBench bench;
        auto& widget = bench.makeButton (type);
        bench.button.XupdateNetworkDSPValue (0);
        widget.XaddGUIComponentListener (&bench.editor);
        const auto writesBefore = bench.proxy().writes.size();
        // Drops the calls recorded during set-up, so a "select" found below comes from the click.
        bench.takeCalls();

        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        // These go through mouseDown and mouseUp rather than the xcontrol handlers, so the widget
        // itself has to tell a menu click from an operating press.
        widget.mouseDown (bench.mouseEvent (widget, { 10.0f, 10.0f }, right));
        widget.mouseUp (bench.mouseEvent (widget, { 10.0f, 10.0f }, right, 1, { 10.0f, 10.0f }));

        EXPECT_TRUE (bench.takeCalls().contains ("select")) << type;
        // Returns true if a menu was open, so this is the check and also closes the menu before
        // the next type.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << type << ": no menu";
        EXPECT_EQ (bench.proxy().writes.size(), writesBefore) << type << ": a value was sent";
        EXPECT_FALSE (widget.isPressed()) << type;
        EXPECT_FALSE (widget.isTimerRunning()) << type;
    }
}

TEST (ControlButtonWidget, PushButtonsAreVeiledAwayFromTheirValueAndToggleButtonsWhenOff)
{
    struct Case
    {
        const char* name;
        int type, valueField, current;
        bool veiled;
    };

    const Case cases[] {
        { "push away from its value", 1, 40, 0, true },
        { "push at its value", 1, 40, 40, false },
        { "push without a value", 1, -1, 0, false },
        { "toggle off", 4, -1, 0, true },
        { "toggle on", 4, -1, 100, false },
    };

    for (const auto& c : cases)
    {
        ButtonBench bench;
        bench.makeButton (c.type);
        bench.button.XsetValueField (c.valueField);
        bench.button.XupdateNetworkDSPValue (c.current);
        bench.widget->XobtainDataFromModel();
        const auto seen = bench.pixelAtCentre();

        // The same look without the veil, for comparison.
        bench.button.XsetValueField (c.type == 1 ? -1 : c.valueField);
        // For a push button the level stays and the value field is unset, which leaves it without
        // a veil. For a toggle the level goes to 100, its on state.
        bench.button.XupdateNetworkDSPValue (c.type == 4 ? 100 : c.current);
        bench.widget->XobtainDataFromModel();
        const auto plain = bench.pixelAtCentre();

        // A toggle is compared across two levels, so its look may differ for other reasons than
        // the veil; the test asks for a clear drop in brightness. A push button keeps its level,
        // so any difference in colour is the veil.
        if (c.type == 4)
        {
            EXPECT_EQ (seen.getBrightness() < plain.getBrightness() - 0.1f, c.veiled) << c.name;
        }
        else
        {
            EXPECT_EQ (seen != plain, c.veiled) << c.name << " " << seen.toDisplayString (true) << " " << plain.toDisplayString (true);
        }
    }
}

TEST (ControlButtonWidget, ImagesComeFromTheModelsDataElseItsNamedImageElseTheBlankImage)
{
    // An odd size of 7 x 5 lets the picture be recognised by its bounds alone.
    juce::Image source (juce::Image::ARGB, 7, 5, true);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (source, png));

    ButtonBench fromData;
    // The image goes into the model before makeButton builds the widget that reads it.
    fromData.button.getOffImage().data = png.getMemoryBlock();
    fromData.button.getOffImage().sysMark = false;
    auto& first = fromData.makeButton (8);
    EXPECT_EQ (first.getPicture().getBounds(), juce::Rectangle<int> (7, 5));

    std::int32_t size = 0;
    const auto* stopBytes = XEmbeddedResources::XgetNamedResource ("Stop_png", size);
    ASSERT_NE (stopBytes, nullptr);
    const auto stop = juce::ImageFileFormat::loadFrom (stopBytes, (size_t) size);

    ButtonBench fromName;
    // The name with a dot has to find the resource listed as "Stop_png".
    fromName.button.getOnImage().name = "Stop.png";
    auto& second = fromName.makeButton (12);
    EXPECT_EQ (second.getOnImage().getBounds(), stop.getBounds());

    const auto* blankBytes = XEmbeddedResources::XgetNamedResource ("BlankImage_png", size);
    ASSERT_NE (blankBytes, nullptr);
    const auto blank = juce::ImageFileFormat::loadFrom (blankBytes, (size_t) size);
    EXPECT_EQ (second.getPicture().getBounds(), blank.getBounds()) << "no data and no name";
    // Without this, two images that failed to load would pass the comparison above, as both have
    // empty bounds.
    EXPECT_TRUE (second.getPicture().isValid());
}

TEST (ControlButtonWidget, AnUnknownTypeIsLoggedAndSendsNothing)
{
    ButtonBench bench;
    bench.makeButton (14);
    const auto writesBefore = bench.proxy().writes.size();

    // Capturing starts after makeButton, so the messages checked below belong to the press and the
    // release.
    XLogCapture log (1);
    bench.press();
    bench.release();
    EXPECT_TRUE (log.hasMessage ("XGUIControlButtonComponent->xcontrolMouseDown: Unknown button type :14"));
    EXPECT_TRUE (log.hasMessage ("XGUIControlButtonComponent->xcontrolMouseUp: Unknown button type :14"));
    EXPECT_EQ (bench.proxy().writes.size(), writesBefore);
}

TEST (ControlButtonWidget, AReadOnlyButtonShowsTheStopCursorAndTakesNoAction)
{
    ButtonBench bench;
    bench.button.XsetNonControllable (true);
    // Type 13 acts on the press itself and starts its timer, so it would give away a read-only
    // button that still reacts at either step.
    auto& widget = bench.makeButton (13);
    EXPECT_EQ (widget.getMouseCursor(), *XGUIStyle::getStopCursor());

    const auto writesBefore = bench.proxy().writes.size();
    bench.press();
    bench.release();
    EXPECT_EQ (bench.proxy().writes.size(), writesBefore);
    EXPECT_FALSE (widget.isPressed());
    EXPECT_FALSE (widget.isTimerRunning());
}

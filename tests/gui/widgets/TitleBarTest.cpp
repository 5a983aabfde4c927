/*
 * Tests the title bar's layout, painting, mouse handling and listener reports, and at the end the
 * tab bar. The bars are never put on a desktop: mouse events are built by hand, pixels are read
 * from snapshots, and buttons and slider are found among the bar's children. XshowButton and
 * XhideButton decide what is shown, while the places come from a layout pass, so the tests run one
 * before they read bounds. A zoom value set by code reaches the listeners later through the
 * message loop, so that test pumps messages.
 */
#include "RecordingTitleBarListener.h"
#include "WidgetTestHelpers.h"
#include "XLogCapture.h"
#include "gui/widgets/XTabSelectionTitleBar.h"
#include "gui/widgets/XTitleBar.h"
#include "text/XTextTables.h"

#include <gtest/gtest.h>

namespace
{
    class TitleBar : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
    };

    /** The bar's image button whose tooltip is the hint row's text, or null. */
    juce::ImageButton* buttonWithHint (juce::Component& bar, int hintRow)
    {
        for (auto* child : bar.getChildren())
            if (auto* button = dynamic_cast<juce::ImageButton*> (child))
                if (button->getTooltip() == XUtility::XgetHintText (hintRow))
                    return button;

        return nullptr;
    }

    // The first slider among the bar's children, or null if it has none.
    juce::Slider* sliderOf (juce::Component& bar)
    {
        for (auto* child : bar.getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                return slider;

        return nullptr;
    }

    /** A mouse event that went down at one point and is now at another. */
    juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> down, juce::Point<float> now,
                                 juce::ModifierKeys modifiers)
    {
        const auto time = juce::Time::getCurrentTime();
        // The bar is both the event's component and its original one, so the offset from the press
        // is measured in the bar's own coordinates. The last argument marks the event as a drag
        // once the two points differ.
        return { juce::Desktop::getInstance().getMainMouseSource(), now, modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, time, down, time, 1, down != now };
    }

    // Renders the component anew on each call, so the result follows its current state. At scale
    // 1.0 an image pixel matches a component pixel.
    juce::uint32 pixelOf (juce::Component& component, int x, int y)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f).getPixelAt (x, y).getARGB();
    }

    // Rows of the hint texts, not button indices: the close button has row 37 but index 0, the
    // maximise button row 38 but index 8.
    constexpr int closeHint = 37, saveHint = 17, maximiseHint = 38;
}

TEST_F (TitleBar, ShownButtonsLineUpFromTheRightInIndexOrderAndCloseUpWhenOneHides)
{
    XTitleBar bar;
    bar.setBounds (0, 0, 300, 15);

    for (const int index : { XTitleBar::closeButton, XTitleBar::saveButton, XTitleBar::maximiseButton })
        bar.XshowButton (index);

    bar.XupdateLayout();

    auto* close = buttonWithHint (bar, closeHint);
    auto* save = buttonWithHint (bar, saveHint);
    auto* maximise = buttonWithHint (bar, maximiseHint);
    ASSERT_TRUE (close != nullptr && save != nullptr && maximise != nullptr);

    // Buttons are 13 pixels wide with a gap of 1, counted from the right edge: 300 - 1 - 13 = 286,
    // then 14 less for each further button, giving 272 and 258.
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (286, 1, 13, 13));
    EXPECT_EQ (save->getBounds(), juce::Rectangle<int> (272, 1, 13, 13));
    EXPECT_EQ (maximise->getBounds(), juce::Rectangle<int> (258, 1, 13, 13));
    EXPECT_TRUE (save->getNormalImage().isValid()) << "the button shows its embedded image";

    bar.XhideButton (XTitleBar::saveButton);
    EXPECT_EQ (maximise->getX(), 258) << "hiding moves nothing until the owner lays the bar out";
    bar.XupdateLayout();
    EXPECT_FALSE (save->isVisible());
    EXPECT_EQ (maximise->getBounds(), juce::Rectangle<int> (272, 1, 13, 13));

    // The pointer found earlier is still good, because hiding keeps the button as a child of the
    // bar instead of deleting it.
    bar.XshowButton (XTitleBar::saveButton);
    bar.XupdateLayout();
    EXPECT_TRUE (save->isVisible());
    EXPECT_EQ (save->getX(), 272) << "shown again, the same button takes its place back";
    EXPECT_EQ (maximise->getX(), 258);
}

TEST_F (TitleBar, IndicesWithoutAButtonCreateNothing)
{
    XTitleBar bar;
    bar.setBounds (0, 0, 300, 15);
    bar.XshowButton (XTitleBar::closeButton);

    // Gaps in the numbering as well as values below and above it; both showing and hiding must
    // ignore them, so the close button stays the only child.
    for (const int index : { 11, 12, 14, -1, 99 })
    {
        bar.XshowButton (index);
        bar.XhideButton (index);
    }

    bar.XupdateLayout();
    EXPECT_EQ (bar.getNumChildComponents(), 1);
    EXPECT_EQ (buttonWithHint (bar, closeHint)->getX(), 286);

    bar.XshowButton (XTitleBar::deviceResourceButton);
    bar.XupdateLayout();
    // Places are counted over the shown buttons and not by index, so index 13 gets the second
    // place, at 272.
    EXPECT_EQ (buttonWithHint (bar, 41)->getX(), 272) << "index 13 has a button, after 0";
}

TEST_F (TitleBar, TheZoomSliderSitsLeftOfTheButtonsAndNeverLeftOfForty)
{
    struct Case { int width; int buttons; juce::Rectangle<int> expected; };

    // The slider ends 1 pixel from the right edge, less 14 for each button, and is 70 wide unless
    // its left edge would fall below 40. Width 300 with two buttons ends at 271 and starts at 201.
    // Width 100 with two buttons ends at 71, so it starts at 40 and keeps 31. At width 20 the end
    // lies left of 40 and the width becomes 0.
    const Case cases[] =
    {
        { 100, 0, { 40, 1, 59, 10 } },
        { 300, 0, { 229, 1, 70, 10 } },
        { 300, 2, { 201, 1, 70, 10 } },
        { 150, 2, { 51, 1, 70, 10 } },
        { 100, 2, { 40, 1, 31, 10 } },
        { 20, 0, { 40, 1, 0, 10 } },
    };

    for (const auto& c : cases)
    {
        XTitleBar bar;
        bar.setSize (c.width, 15);

        // The loop counter serves as the button index, which works because 0 and 1 both have a
        // button.
        for (int i = 0; i < c.buttons; ++i)
            bar.XshowButton (i);

        bar.XshowZoomSlider();
        bar.XupdateLayout();

        auto* slider = sliderOf (bar);
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (slider->getBounds(), c.expected) << "width " << c.width << ", buttons " << c.buttons;
    }
}

TEST_F (TitleBar, ALeftPressClicksActivatesAndStartsADragThatReportsItsOffset)
{
    XTitleBar bar;
    bar.setBounds (0, 0, 300, 15);

    juce::StringArray log;
    // Both listeners write into one log, so it also shows the order between them: the last added
    // is told first. The repeated and the null entry leave no trace.
    RecordingTitleBarListener first ("first", log), second ("second", log);
    bar.XaddListener (&first);
    bar.XaddListener (&second);
    bar.XaddListener (&second);
    bar.XaddListener (nullptr);

    const auto left = juce::ModifierKeys::leftButtonModifier;
    const juce::Point<float> down (100.0f, 7.0f);

    // Half white over the bar's 0x55 gives (85 + 255) / 2 = 170, which is 0xaa; the tolerance of 1
    // covers rounding.
    EXPECT_NEAR (juce::Colour (pixelOf (bar, 150, 7)).getRed(), 0xaa, 1) << "an inactive bar looks faded";

    bar.mouseDown (mouseEvent (bar, down, down, left));
    EXPECT_EQ (log, (juce::StringArray { "second clicked", "first clicked", "second dragStarted", "first dragStarted" }));
    EXPECT_EQ (pixelOf (bar, 150, 7), 0xff555555u) << "the press made the bar active";

    log.clear();
    // The offset from the press is rounded and not truncated: -25.2 becomes -25 and 36.7 becomes
    // 37.
    bar.mouseDrag (mouseEvent (bar, down, down + juce::Point<float> (-25.2f, 36.7f), left));
    bar.mouseUp (mouseEvent (bar, down, down + juce::Point<float> (-25.2f, 36.7f), left));
    EXPECT_EQ (log, (juce::StringArray { "second dragged -25 37", "first dragged -25 37", "second dragEnded", "first dragEnded" }));

    // "second" was added twice, but removing it once is enough to silence it.
    bar.XremoveListener (&second);
    log.clear();
    bar.mouseUp (mouseEvent (bar, down, down, left));
    EXPECT_EQ (log, (juce::StringArray { "first dragEnded" }));
}

TEST_F (TitleBar, OtherButtonsThanTheLeftDoNothing)
{
    XTitleBar bar;
    bar.setBounds (0, 0, 300, 15);

    juce::StringArray log;
    RecordingTitleBarListener listener ("bar", log);
    bar.XaddListener (&listener);

    // Each button goes through press, drag and release, so a handler that failed to check the
    // button would show up in the log.
    for (const auto modifiers : { juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::middleButtonModifier })
    {
        const juce::Point<float> down (100.0f, 7.0f);
        bar.mouseDown (mouseEvent (bar, down, down, modifiers));
        bar.mouseDrag (mouseEvent (bar, down, down + juce::Point<float> (30.0f, 0.0f), modifiers));
        bar.mouseUp (mouseEvent (bar, down, down, modifiers));
    }

    EXPECT_TRUE (log.isEmpty()) << log.joinIntoString (", ");
    EXPECT_NEAR (juce::Colour (pixelOf (bar, 150, 7)).getRed(), 0xaa, 1) << "the bar stays inactive";
}

TEST_F (TitleBar, PaintsItsColourFadedWhileInactiveAndTheTitleInWhite)
{
    XTitleBar bar;
    bar.setBounds (0, 0, 300, 15);
    bar.XsetTitleBarColour (juce::Colour (0xff606060));
    bar.XsetActive (true);
    EXPECT_EQ (pixelOf (bar, 5, 7), 0xff606060u);
    EXPECT_EQ (pixelOf (bar, 200, 7), 0xff606060u);

    bar.XsetTitle ("WWWWWW");
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    bool whiteInTitle = false;

    // Looks for nearly white pixels, as the edges of the letters are blended. The bar's own 0x60
    // grey has a brightness of about 0.38 and cannot be mistaken for the title.
    for (int x = 10; x < 80 && ! whiteInTitle; ++x)
        for (int y = 0; y < 15 && ! whiteInTitle; ++y)
            whiteInTitle = image.getPixelAt (x, y).getBrightness() > 0.9f;

    EXPECT_TRUE (whiteInTitle);
    EXPECT_EQ (image.getPixelAt (5, 7).getARGB(), 0xff606060u) << "the title starts 10 pixels in";

    bar.XsetActive (false);
    // (0x60 + 0xff) / 2 is 175.5, so 0xb0 within 1.
    EXPECT_NEAR (juce::Colour (pixelOf (bar, 5, 7)).getGreen(), 0xb0, 1) << "half white over the colour";
}

TEST_F (TitleBar, ALongTitleStopsShortOfTheButtonsAndTheSliderAndTellsItselfWholeAsTooltip)
{
    // A child panel of a project at 800 x 600, with its close and maximise buttons.
    struct Case { const char* name; bool slider; };

    for (const auto& c : { Case { "buttons", false }, Case { "buttons and zoom slider", true } })
    {
        XTitleBar bar;
        bar.XsetTitleBarColour (juce::Colour (0xff606060));
        bar.XsetActive (true);
        bar.XsetTitle ("Analog Audio Card S2 WWWWWWWWWW");
        bar.XshowButton (XTitleBar::closeButton);
        bar.XshowButton (XTitleBar::maximiseButton);

        if (c.slider)
            bar.XshowZoomSlider();

        // The bounds come last and XupdateLayout is not called, so the positions read below rely
        // on the resize to lay out the controls.
        bar.setBounds (0, 0, 180, 15);
        int firstControl = buttonWithHint (bar, maximiseHint)->getX();

        // With a slider shown, it is the slider and no longer the maximise button that the title
        // meets first. By the layout rule the slider starts at 81 in a bar 180 wide, the maximise
        // button at 152.
        if (auto* slider = c.slider ? sliderOf (bar) : nullptr)
            firstControl = slider->getX();

        // Nothing white (the title) between the first control and the right edge,
        // except the controls' own drawing: the bar's colour shows in the gap before them.
        const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
        bool whiteInGap = false;

        // Checks the three columns just before the first control, where only the bar's colour may
        // show.
        for (int x = firstControl - 3; x < firstControl; ++x)
            for (int y = 0; y < 15; ++y)
                whiteInGap = whiteInGap || image.getPixelAt (x, y).getBrightness() > 0.9f;

        EXPECT_FALSE (whiteInGap) << c.name << ": the title reaches the first control at " << firstControl;
        EXPECT_EQ (bar.getTooltip(), "Analog Audio Card S2 WWWWWWWWWW") << c.name;
    }

    XTitleBar wide;
    wide.XsetTitle ("Analog Audio Card S2");
    wide.XshowButton (XTitleBar::closeButton);
    wide.setBounds (0, 0, 600, 15);
    // The image is not used; the bar is painted once before its tooltip is read, just as in the
    // loop above.
    wide.createComponentSnapshot (wide.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (wide.getTooltip(), "") << "a title shown whole needs no tooltip";
}

TEST_F (TitleBar, ZoomValuesAreClampedAndAChangedSliderValueReachesTheListenersOnceAndLater)
{
    {
        XTitleBar bar;
        EXPECT_EQ (bar.XgetZoomValue(), 1.0);

        // Values are held between 0.3 and 1.0: 0.1 and -4.0 rise to 0.3, 2.0 falls to 1.0, and
        // 0.55 stays. This bar has no slider, so it has to keep the value by itself.
        const std::pair<double, double> cases[] = { { 0.1, 0.3 }, { 2.0, 1.0 }, { 0.55, 0.55 }, { -4.0, 0.3 } };

        for (const auto& [given, stored] : cases)
        {
            bar.XsetZoomValue (given);
            EXPECT_EQ (bar.XgetZoomValue(), stored) << given;
        }
    }

    XTitleBar bar;
    bar.setBounds (0, 0, 300, 15);
    juce::StringArray log;
    RecordingTitleBarListener listener ("bar", log);
    bar.XaddListener (&listener);

    // Set before there is a slider, and therefore lost once the slider is made.
    bar.XsetZoomValue (0.6);
    bar.XshowZoomSlider();
    EXPECT_EQ (bar.XgetZoomValue(), 1.0) << "a new slider starts the zoom at 1.0";
    // Lets through whatever making the slider may have queued, so the cleared log holds only
    // reports of later changes.
    pumpFor (50);
    log.clear();

    bar.XsetZoomValue (0.5);
    EXPECT_TRUE (log.isEmpty()) << "nothing is told while the value is set";
    EXPECT_DOUBLE_EQ (sliderOf (bar)->getValue(), 0.5);
    ASSERT_TRUE (pumpUntil ([&log] { return ! log.isEmpty(); }));
    // Goes on pumping after the first report, so that a second one for the same change would be
    // caught.
    pumpFor (50);
    EXPECT_EQ (log, (juce::StringArray { "bar zoom 0.50" }));

    log.clear();
    bar.XsetZoomValue (0.5);
    pumpFor (50);
    EXPECT_TRUE (log.isEmpty()) << "an unchanged value tells nobody";

    // No pumping follows: the report has to come during this call, unlike the delayed one after
    // XsetZoomValue.
    sliderOf (bar)->setValue (0.8, juce::sendNotificationSync);
    EXPECT_EQ (log, (juce::StringArray { "bar zoom 0.80" })) << "a user's move of the slider is told at once";
    EXPECT_DOUBLE_EQ (bar.XgetZoomValue(), 0.8);
}

TEST_F (TitleBar, AButtonClickReportsItsIndexAndAForeignButtonIsLogged)
{
    XTitleBar bar;
    bar.setBounds (0, 0, 300, 15);
    bar.XshowButton (XTitleBar::closeButton);
    bar.XshowButton (XTitleBar::maximiseButton);

    juce::StringArray log;
    RecordingTitleBarListener listener ("bar", log);
    bar.XaddListener (&listener);

    // triggerClick only posts the click, so the reports arrive once messages are pumped, in the
    // order of the calls.
    buttonWithHint (bar, maximiseHint)->triggerClick();
    buttonWithHint (bar, closeHint)->triggerClick();
    ASSERT_TRUE (pumpUntil ([&log] { return log.size() == 2; }));
    EXPECT_EQ (log, (juce::StringArray { "bar button 8", "bar button 0" }));

    const XLogCapture capture (1);
    // A button the bar did not make has no index to report, so the click ends in the log message
    // and the listener's count stays at 2.
    juce::TextButton foreign;
    bar.buttonClicked (&foreign);
    EXPECT_TRUE (capture.hasMessage ("XTitleBar::buttonClicked: Unknown Button clicked!"));
    EXPECT_EQ (log.size(), 2);
}

TEST_F (TitleBar, TheTabBarReportsTheNewTabsIndexAndName)
{
    XTabSelectionTitleBar bar ({ "Web Server Page Editor", "System Scheduler Editor", "3rd Party Control Elements" },
                               juce::Colour (0xffd0d0d0));
    bar.setBounds (0, 0, 600, 40);

    struct Listener final : XTabSelectionTitleBarListener
    {
        void XtabSelectionChanged (int index, const juce::String& name) override { seen.add (juce::String (index) + " " + name); }
        juce::StringArray seen;
    } listener;

    bar.XaddListener (&listener);
    bar.XaddListener (nullptr);

    EXPECT_EQ (bar.getNumTabs(), 3);
    EXPECT_EQ (bar.getTabBarDepth(), 25);
    EXPECT_EQ (bar.getCurrentTabIndex(), 0);

    // The listener was added when tab 0 was already current, so this change is the first and only
    // one it sees.
    bar.setCurrentTabIndex (1);
    EXPECT_EQ (listener.seen, (juce::StringArray { "1 System Scheduler Editor" }));

    // Row 39 is the lowest of the bar's 40 pixel rows, where the outline runs.
    EXPECT_EQ (pixelOf (bar, 300, 39), 0xff808080u) << "a grey outline";
}

/*
 * Checks the two window bases of the widgets: the work area's press reports and background, and
 * the scroll window's reports, bars and fill. Events are passed straight to the component or
 * caused by moving and resizing it, without a window on the desktop. Recorded strings are compared
 * as whole lists, which fixes the order and number of calls. Backgrounds are read from a single
 * pixel of a snapshot.
 */
#include "WidgetTestHelpers.h"
#include "gui/widgets/XScrollWindow.h"
#include "gui/widgets/XWorkAreaWindow.h"

#include <gtest/gtest.h>

namespace
{
    class Windows : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
    };

    /** A screen as the dialogs make them: it sets the base's fields itself. */
    class TestScreen final : public XWorkAreaWindow
    {
    public:
        void fill (juce::Colour colour)                   { fillBackground = true; backgroundColour = colour; }
        void listen (XWorkAreaWindowListener& listener)   { listeners.add (&listener); }
    };

    // Reads the view size inside the callback, so the recorded text shows whether the layout was
    // finished when the listener was told.
    class RecordingScrollListener final : public XScrollWindowListener
    {
    public:
        void XscrollWindowResized (XScrollWindow* window) override
        {
            calls.add ("resized, view " + juce::String (window->getViewWidth()) + " x " + juce::String (window->getViewHeight()));
        }

        void XscrollWindowMoved (XScrollWindow*, int x, int y) override
        {
            calls.add ("moved " + juce::String (x) + " " + juce::String (y));
        }

        juce::StringArray calls;
    };

    // The snapshot is taken at scale 1, so x and y are component coordinates; where nothing was
    // painted the pixel is transparent.
    juce::uint32 pixelOf (juce::Component& component, int x, int y)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f).getPixelAt (x, y).getARGB();
    }
}

TEST_F (Windows, AWorkAreaWindowTellsOfLeftPressesOnlyLastListenerFirst)
{
    TestScreen screen;
    screen.setBounds (0, 0, 100, 100);

    juce::StringArray log;
    struct Listener final : XWorkAreaWindowListener
    {
        Listener (const char* n, juce::StringArray& l) : name (n), log (l) {}
        void XworkAreaWindowClicked() override { log.add (name); }
        const char* name;
        juce::StringArray& log;
    } first ("first", log), second ("second", log);

    screen.listen (first);
    screen.listen (second);

    // A right press and a left drag come first, so the empty log shows that both the button and
    // the kind of event count.
    screen.mouseDown (mouseEventAt (screen, { 10, 10 }, juce::ModifierKeys::rightButtonModifier));
    screen.mouseDrag (mouseEventAt (screen, { 20, 10 }));
    EXPECT_TRUE (log.isEmpty()) << "right presses and drags tell nothing";

    screen.mouseDown (mouseEventAt (screen, { 10, 10 }));
    // The listeners are called in the reverse of the order they were added.
    EXPECT_EQ (log, (juce::StringArray { "second", "first" }));
}

TEST_F (Windows, AWorkAreaWindowFillsItsBackgroundOnlyWhenAsked)
{
    TestScreen screen;
    screen.setBounds (0, 0, 50, 50);
    EXPECT_EQ (juce::Colour (pixelOf (screen, 25, 25)).getAlpha(), 0);

    screen.fill (juce::Colour (0xffbfc6cd));
    EXPECT_EQ (pixelOf (screen, 25, 25), 0xffbfc6cdu);
}

TEST_F (Windows, AScrollWindowReportsEveryScrollStepAndItsNewSizeAfterLayingOut)
{
    XScrollWindow window;
    juce::Component content;
    content.setSize (400, 400);
    window.setViewedComponent (&content, false);
    window.setBounds (0, 0, 100, 100);
    EXPECT_EQ (window.getScrollBarThickness(), 12);

    RecordingScrollListener listener;
    window.XaddListener (&listener);
    // The repeated listener and the null must add nothing: each scroll step below is recorded
    // once.
    window.XaddListener (&listener);
    window.XaddListener (nullptr);

    window.setViewPosition (0, 30);
    window.setViewPosition (10, 60);
    EXPECT_EQ (listener.calls, (juce::StringArray { "moved 0 30", "moved 10 60" }));

    listener.calls.clear();
    // The bars take 12 pixels each way: 150 - 12 = 138 and 120 - 12 = 108. Resizing also repeats
    // the unchanged position, and that report comes before the size.
    window.setSize (150, 120);
    EXPECT_EQ (listener.calls, (juce::StringArray { "moved 10 60", "resized, view 138 x 108" }))
        << "told after the view has its new size, less the 12-pixel bars";
}

TEST_F (Windows, AScrollWindowCanFillInCanvasGreyAndShowOnlyAVerticalBar)
{
    XScrollWindow window;
    juce::Component content;
    content.setSize (400, 400);
    window.setViewedComponent (&content, false);
    window.setBounds (0, 0, 100, 100);

    EXPECT_TRUE (window.getHorizontalScrollBar().isVisible());
    window.XshowVerticalScrollBarOnly();
    EXPECT_FALSE (window.getHorizontalScrollBar().isVisible());
    EXPECT_TRUE (window.getVerticalScrollBar().isVisible());

    window.setViewPosition (50, 0);
    EXPECT_EQ (window.getViewPositionX(), 50) << "it still scrolls sideways without the bar";

    // The content shrinks to 40 x 40 so that pixel 70, 70 lies outside it and shows the window's
    // own background.
    content.setSize (40, 40);
    EXPECT_EQ (juce::Colour (pixelOf (window, 70, 70)).getAlpha(), 0) << "clear until asked to fill";
    window.XfillBackground();
    EXPECT_EQ (pixelOf (window, 70, 70), 0xffcdcdcdu);
}

/*
 * Opens modal dialogs around small test contents and checks how their end reaches the result
 * listeners, that a content outlives its window, and that windows too large for the screen are
 * fitted. A launch returns at once; ending the dialog by its content, the close button or Escape
 * takes effect as the message loop runs, so the tests wait for the window to close before reading
 * the calls. Listeners sit in a static registry that outlasts a single test, which is why each
 * recorder removes itself on destruction. The last test fits windows without a launch.
 */
#include "WidgetTestHelpers.h"
#include "gui/widgets/DialogWindowFitting.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XModalDialogResultListener.h"

#include <gtest/gtest.h>

namespace
{
    using Call = std::tuple<juce::String, int, int>;   // listener, result identifier, modal result

    /** Records its calls in a shared log; leaves the registry when it goes. */
    class RecordingResultListener : public XModalDialogResultListener
    {
    public:
        RecordingResultListener (juce::String nameToUse, std::vector<Call>& logToUse) : name (nameToUse), log (logToUse) {}
        // Also runs for recorders that were never added or have already been removed, so removal
        // has to accept an unknown listener.
        ~RecordingResultListener() override { XremoveListener (this); }

        void XmodalDialogResultCallback (int resultId, int modalResult) override
        {
            // The call is noted before onCall runs, so a callback that changes the registry still
            // leaves its entry.
            log.emplace_back (name, resultId, modalResult);

            if (onCall)
                onCall();
        }

        std::function<void()> onCall;

    private:
        juce::String name;
        std::vector<Call>& log;
    };

    class DialogContent : public juce::Component
    {
    public:
        DialogContent()
        {
            setSize (240, 120);
            setWantsKeyboardFocus (true);
        }

        // Null while the content stands in no window, so end() may be called only on an open
        // dialog.
        juce::DialogWindow* window() const { return findParentComponentOfClass<juce::DialogWindow>(); }

        /** What a dialog's own button does. */
        void end (int result) { window()->exitModalState (result); }
    };

    class ContentWithDismissResult final : public DialogContent,
                                           public DialogDismissResult
    {
    public:
        // Differs from 0, the result a content without this base ends with when dismissed, so the
        // two can be told apart in the calls.
        int getDismissResult() override { return 7; }
    };

    class AsyncModalDialog : public ::testing::Test
    {
    protected:
        /** A key press reaching the window as the focused content passes it up. */
        static bool pressKey (juce::Component& window, const juce::KeyPress& key) { return window.keyPressed (key); }

        /** True once the window has gone and the content is on its own again. */
        static bool windowClosed (juce::Component& content)
        {
            return pumpUntil ([&content] { return content.getParentComponent() == nullptr; });
        }

        juce::ScopedJuceInitialiser_GUI gui;
        // The log is declared before the recorders, which hold a reference to it, and so outlives
        // them.
        std::vector<Call> calls;
        RecordingResultListener first { "first", calls }, second { "second", calls };
    };
}

TEST_F (AsyncModalDialog, TheContentsResultReachesEveryListenerLastRegisteredFirstAndTheContentSurvives)
{
    XModalDialogResultListener::XaddListener (&first);
    XModalDialogResultListener::XaddListener (&second);
    DialogContent content;

    // The flags say whether the window is resizable and whether Escape closes it; the last number
    // is the identifier handed to the listeners with the result.
    XlaunchAsyncModalDialog (&content, "T", true, false, 3);

    auto* window = content.window();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "T");
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_TRUE (window->isResizable());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xffd3d3d3));
    EXPECT_EQ (window->getContentComponent(), &content);
    EXPECT_TRUE (content.hasKeyboardFocus (false));
    EXPECT_TRUE (calls.empty()) << "the launch returns before the dialog ends";

    content.end (5);

    ASSERT_TRUE (windowClosed (content));
    EXPECT_EQ (calls, (std::vector<Call> { { "second", 3, 5 }, { "first", 3, 5 } }));
    EXPECT_TRUE (content.isVisible()) << "the content is left as the window had it, for the next showing";
}

TEST_F (AsyncModalDialog, WithResultIdentifierZeroNoListenerHearsOfTheResult)
{
    XModalDialogResultListener::XaddListener (&first);
    DialogContent content;

    XlaunchAsyncModalDialog (&content, "T", false, false, 0);
    ASSERT_NE (content.window(), nullptr);
    EXPECT_FALSE (content.window()->isResizable());
    content.end (5);

    // Without this wait the empty log would prove nothing, as the result is handled after end()
    // returns.
    ASSERT_TRUE (windowClosed (content));
    EXPECT_TRUE (calls.empty());
}

TEST_F (AsyncModalDialog, TheCloseButtonAndEscapeReportTheResultTheContentDeclares)
{
    XModalDialogResultListener::XaddListener (&first);
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);

    DialogContent plain;
    XlaunchAsyncModalDialog (&plain, "Plain", true, false, 4);
    EXPECT_FALSE (pressKey (*plain.window(), escape)) << "Escape does not close this window";
    EXPECT_TRUE (plain.window()->isCurrentlyModal());
    plain.window()->closeButtonPressed();
    ASSERT_TRUE (windowClosed (plain));

    ContentWithDismissResult declaring;
    XlaunchAsyncModalDialog (&declaring, "Declaring", true, false, 5);
    declaring.window()->closeButtonPressed();
    ASSERT_TRUE (windowClosed (declaring));

    // The same content is launched again once its first window has gone, now with Escape allowed;
    // both ways of dismissing give its 7.
    XlaunchAsyncModalDialog (&declaring, "Declaring", true, true, 6);
    EXPECT_TRUE (pressKey (*declaring.window(), escape));
    ASSERT_TRUE (windowClosed (declaring));

    EXPECT_EQ (calls, (std::vector<Call> { { "first", 4, 0 }, { "first", 5, 7 }, { "first", 6, 7 } }));
}

TEST_F (AsyncModalDialog, NullContentOpensNothing)
{
    XModalDialogResultListener::XaddListener (&first);

    XlaunchAsyncModalDialog (nullptr, "T", true, false, 3);

    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    pumpFor (50);
    EXPECT_TRUE (calls.empty());
}

TEST_F (AsyncModalDialog, TheRegistryCallsEachListenerOnceAndSurvivesChangesDuringTheWalk)
{
    RecordingResultListener third ("third", calls), late ("late", calls);

    XModalDialogResultListener::XaddListener (&first);
    XModalDialogResultListener::XaddListener (&second);
    // The second add of the same listener and the null one must change nothing: registered are
    // first, second and third, in that order.
    XModalDialogResultListener::XaddListener (&second);
    XModalDialogResultListener::XaddListener (nullptr);
    XModalDialogResultListener::XaddListener (&third);

    third.onCall = [&] { XModalDialogResultListener::XaddListener (&late); };
    second.onCall = [&] { XModalDialogResultListener::XremoveListener (&second); };

    // The modal result comes first here and the identifier second, the reverse of the callback:
    // (1, 9) is logged as 9, 1. During this walk third adds late, which is not called until the
    // next one, and second removes itself without first being skipped.
    XModalDialogResultListener::XdispatchResult (1, 9);
    EXPECT_EQ (calls, (std::vector<Call> { { "third", 9, 1 }, { "second", 9, 1 }, { "first", 9, 1 } }));

    calls.clear();
    third.onCall = nullptr;
    XModalDialogResultListener::XremoveListener (&third);
    XModalDialogResultListener::XremoveListener (&third);
    // Left are first and late, so late, added last, is called first. The repeated removal of third
    // changes nothing, and a negative result passes through unchanged.
    XModalDialogResultListener::XdispatchResult (-1, 2);
    EXPECT_EQ (calls, (std::vector<Call> { { "late", 2, -1 }, { "first", 2, -1 } }));
}

TEST_F (AsyncModalDialog, ContentLargerThanTheScreenIsMadeSmallerSoThatTheWindowFitsIt)
{
    DialogContent large;
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto screen = display->userArea;

    large.setSize (screen.getWidth() + 300, screen.getHeight() + 200);
    XlaunchAsyncModalDialog (&large, "Large", true, false, 0);

    auto* window = large.window();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (screen.contains (window->getScreenBounds())) << window->getScreenBounds().toString() << " on " << screen.toString();
    EXPECT_LT (large.getWidth(), screen.getWidth());
    EXPECT_LT (large.getHeight(), screen.getHeight());

    DialogContent small;
    XlaunchAsyncModalDialog (&small, "Small", true, false, 0);
    EXPECT_EQ (small.getBounds().getWidth(), 240) << "a window that fits keeps its size";
    EXPECT_EQ (small.getBounds().getHeight(), 120);

    // Small was opened while large was still modal, so the upper dialog is closed first.
    XcloseDialogWindowWithoutResult (small);
    XcloseDialogWindowWithoutResult (large);
}

TEST (DialogWindowFitting, AWindowLargerThanTheAreaTakesItsSizeAtMostAndStandsInItsMiddle)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::Rectangle<int> area (0, 0, 800, 600);

    struct Case { const char* name; int width, height; bool nativeFrame; };
    const Case cases[] = {
        { "wider and higher, own frame", 1120, 720, false },
        { "higher only, own frame", 750, 760, false },
        { "wider only, platform's frame", 870, 390, true },
        { "fits, own frame", 600, 380, false },
    };

    for (const auto& c : cases)
    {
        juce::Component content;
        content.setSize (c.width, c.height);
        // The last argument keeps the window off the desktop, so the given area counts and not the
        // real screen.
        juce::DialogWindow window (c.name, juce::Colours::lightgrey, true, false);
        window.setUsingNativeTitleBar (c.nativeFrame);
        window.setContentNonOwned (&content, true);
        // This position lies outside the 800 by 600 area, so the case that fits shows that a
        // window small enough is not even moved.
        window.setTopLeftPosition (900, 700);
        const auto before = window.getBounds();

        DialogWindowFitting::fitWithin (window, area);

        if (c.width <= area.getWidth() && c.height <= area.getHeight())
        {
            EXPECT_EQ (window.getBounds(), before) << c.name;
        }
        else
        {
            EXPECT_TRUE (area.contains (window.getBounds())) << c.name << ": " << window.getBounds().toString();
            // A window drawing its own title bar has that much less height for its content; a
            // platform frame lies outside the window's bounds.
            EXPECT_LE (content.getHeight(), area.getHeight() - (c.nativeFrame ? 0 : window.getTitleBarHeight())) << c.name;
            EXPECT_NEAR (window.getBounds().getCentreX(), area.getCentreX(), 3) << c.name;
            // Each direction is judged by itself: 750 by 760 keeps its width and loses height, 870
            // by 390 the other way round.
            EXPECT_EQ (c.width > area.getWidth(), content.getWidth() < c.width) << c.name << ": only what is too large shrinks";
            EXPECT_EQ (c.height > area.getHeight(), content.getHeight() < c.height) << c.name;
        }

        window.clearContentComponent();
    }
}

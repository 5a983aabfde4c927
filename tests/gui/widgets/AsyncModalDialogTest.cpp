#include "WidgetTestHelpers.h"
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
        ~RecordingResultListener() override { XremoveListener (this); }

        void XmodalDialogResultCallback (int resultId, int modalResult) override
        {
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

        juce::DialogWindow* window() const { return findParentComponentOfClass<juce::DialogWindow>(); }

        /** What a dialog's own button does. */
        void end (int result) { window()->exitModalState (result); }
    };

    class ContentWithDismissResult final : public DialogContent,
                                           public DialogDismissResult
    {
    public:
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
        std::vector<Call> calls;
        RecordingResultListener first { "first", calls }, second { "second", calls };
    };
}

TEST_F (AsyncModalDialog, TheContentsResultReachesEveryListenerLastRegisteredFirstAndTheContentSurvives)
{
    XModalDialogResultListener::XaddListener (&first);
    XModalDialogResultListener::XaddListener (&second);
    DialogContent content;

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
    XModalDialogResultListener::XaddListener (&second);
    XModalDialogResultListener::XaddListener (nullptr);
    XModalDialogResultListener::XaddListener (&third);

    third.onCall = [&] { XModalDialogResultListener::XaddListener (&late); };
    second.onCall = [&] { XModalDialogResultListener::XremoveListener (&second); };

    XModalDialogResultListener::XdispatchResult (1, 9);
    EXPECT_EQ (calls, (std::vector<Call> { { "third", 9, 1 }, { "second", 9, 1 }, { "first", 9, 1 } }));

    calls.clear();
    third.onCall = nullptr;
    XModalDialogResultListener::XremoveListener (&third);
    XModalDialogResultListener::XremoveListener (&third);
    XModalDialogResultListener::XdispatchResult (-1, 2);
    EXPECT_EQ (calls, (std::vector<Call> { { "late", 2, -1 }, { "first", 2, -1 } }));
}

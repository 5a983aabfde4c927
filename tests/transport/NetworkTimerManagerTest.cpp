/*
 * Drives XNetworkTimerManager by hand, calling timerCallback() for a tick and XwatchdogStep() for
 * a second of the watchdog, so that no test has to wait out real seconds. Listeners write their
 * names into a vector that shows the order of a tick, and restarts are counted from the captured
 * log. The fixture first ticks until a probe is reached, since earlier ticks would be lost. Its
 * tests share the one manager, so they take out the local listeners they add. What would disturb
 * other tests, the final shutdown and a message thread, runs in child processes.
 */
#include "transport/XNetworkTimerManager.h"

#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace
{
    // Compared with whole messages, so it must match the manager's log line exactly.
    const juce::String restartLine = "***** Detected failed timer, need to restart timer";

    // Ticks arrive on one thread in these tests, so a plain vector records them.
    class NamedListener final : public XNetworkTimerListener
    {
    public:
        NamedListener (std::string listenerName, std::vector<std::string>& callLog)
            : name (std::move (listenerName)), calls (callLog) {}

        void XnetworkTimerCallback() override
        {
            // Recorded before onTick runs, so a listener that removes itself still appears in the
            // tick that reached it.
            calls.push_back (name);

            if (onTick)
                onTick();
        }

        std::function<void()> onTick;

    private:
        std::string name;
        std::vector<std::string>& calls;
    };

    std::string joined (const std::vector<std::string>& calls)
    {
        std::string text;

        for (const auto& call : calls)
            text += (text.empty() ? "" : " ") + call;

        return text;
    }

    int countOf (const juce::StringArray& messages, const juce::String& line)
    {
        int count = 0;

        for (const auto& message : messages)
            if (message == line)
                ++count;

        return count;
    }

    class NetworkTimer : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            timer = XNetworkTimerManager::XgetInstance();
            ASSERT_NE (timer, nullptr);

            // Ticks reach nobody until the watchdog thread has started.
            std::vector<std::string> probeCalls;
            // The probe is a local object, so it has to be out of the manager before this function
            // ends.
            NamedListener probe ("probe", probeCalls);
            timer->XaddListener (&probe);

            const bool reached = XTransportTest::waitUntil ([&]
            {
                timer->timerCallback();
                return ! probeCalls.empty();
            });

            // Comes before the assertion, which returns from SetUp when it fails and would leave
            // the manager with a pointer to a dead probe.
            timer->XremoveListener (&probe);
            ASSERT_TRUE (reached) << "the watchdog thread never started";
        }

        XNetworkTimerManager* timer = nullptr;
    };
}

TEST_F (NetworkTimer, TicksListenersFromTheLastRegisteredToTheFirst)
{
    std::vector<std::string> calls;
    NamedListener a ("A", calls), b ("B", calls), c ("C", calls), unregistered ("D", calls);

    timer->XaddListener (&a);
    timer->XaddListener (&b);
    timer->XaddListener (&c);
    // Were this second B accepted, the tick would read "B C B A".
    timer->XaddListener (&b);
    timer->XaddListener (nullptr);
    timer->XremoveListener (&unregistered);

    timer->timerCallback();
    EXPECT_EQ (joined (calls), "C B A") << "a duplicate, a null or an absent listener changed the list";

    calls.clear();
    timer->XremoveListener (&b);
    timer->timerCallback();
    EXPECT_EQ (joined (calls), "C A") << "after removing B";

    // The manager outlives the test, so the listeners still registered must go before they are
    // destroyed. B went earlier.
    timer->XremoveListener (&a);
    timer->XremoveListener (&c);
}

TEST_F (NetworkTimer, ListenerRemovingItselfDuringATickDoesNotStopThePass)
{
    struct Case { std::string remover; std::string secondTick; };
    // The first, middle and last of the calling order C, B, A each remove themselves once. The
    // first tick must still reach the other two, and the second reads without the remover: "B A"
    // when C has gone.
    const Case cases[] = { { "C", "B A" }, { "B", "C A" }, { "A", "C B" } };

    for (const auto& c : cases)
    {
        std::vector<std::string> calls;
        NamedListener a ("A", calls), b ("B", calls), cc ("C", calls);
        NamedListener* remover = c.remover == "A" ? &a : c.remover == "B" ? &b : &cc;
        // The pointer is captured by value, so the hook removes the listener chosen for this case.
        remover->onTick = [this, remover] { timer->XremoveListener (remover); };

        timer->XaddListener (&a);
        timer->XaddListener (&b);
        timer->XaddListener (&cc);

        timer->timerCallback();
        EXPECT_EQ (joined (calls), "C B A") << c.remover << " removes itself";

        calls.clear();
        timer->timerCallback();
        EXPECT_EQ (joined (calls), c.secondTick) << c.remover << " removed itself on the tick before";

        // One of the three has already removed itself; removing an absent listener changes
        // nothing, so the cleanup need not know which.
        timer->XremoveListener (&a);
        timer->XremoveListener (&b);
        timer->XremoveListener (&cc);
    }
}

TEST_F (NetworkTimer, WatchdogRestartsTheTimerWhenTicksStopForFiveSeconds)
{
    // The watchdog thread also counts down once a second on its own; each check
    // below leaves one second of slack for it, and the test takes milliseconds.
    XLogCapture capture (1);

    // Fills the countdown again, so the steps below start from a known point whatever SetUp left.
    timer->timerCallback();

    // Three steps, or four with one from the watchdog's own thread, stay below the five that cause
    // a restart.
    for (int second = 0; second < 3; ++second)
        timer->XwatchdogStep();

    EXPECT_EQ (countOf (capture.getMessages(), restartLine), 0) << "restarted 3 s after a tick";

    // These bring the steps by hand to five, which is due one restart. A sixth from the watchdog's
    // thread would not bring a second, as that takes ten.
    timer->XwatchdogStep();
    timer->XwatchdogStep();
    EXPECT_EQ (countOf (capture.getMessages(), restartLine), 1) << "no restart after 5 s without a tick";

    // Ten steps by now, eleven at most, so two restarts and not yet a third.
    for (int second = 0; second < 5; ++second)
        timer->XwatchdogStep();

    EXPECT_EQ (countOf (capture.getMessages(), restartLine), 2) << "no second restart while ticks stay away";

    timer->timerCallback();

    for (int second = 0; second < 3; ++second)
        timer->XwatchdogStep();

    // The tick is followed by three steps, four at most, so the count must still be two.
    EXPECT_EQ (countOf (capture.getMessages(), restartLine), 2) << "a tick did not reset the countdown";
}

TEST (NetworkTimerRestartDeathTest, TheWatchdogLeavesTheRestartToTheMessageThread)
{
    // The child's main thread is its message thread; the parent has none.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // The child's exit code tells how far it got: 0 is success, 1 means that no restart was
    // pending after the five steps, 2 that it was still pending after 100 rounds of messages, and
    // 3 that the watchdog thread never started. _Exit ends the child without running static
    // destructors.
    EXPECT_EXIT (
        {
            juce::MessageManager::getInstance();
            auto* timer = XNetworkTimerManager::XgetInstance();

            // The watchdog restarts nothing before its thread has started: ticks reach listeners from then on.
            std::vector<std::string> probeCalls;
            NamedListener probe ("probe", probeCalls);
            timer->XaddListener (&probe);
            const bool started = XTransportTest::waitUntil ([&]
            {
                timer->timerCallback();
                return ! probeCalls.empty();
            });
            timer->XremoveListener (&probe);

            if (! started)
                std::_Exit (3);

            // Five seconds without a tick, found on a thread other than the message thread.
            std::thread watchdog ([timer]
            {
                // Five steps use up the countdown on a thread that is not the message thread, so
                // the restart must be left pending. The join makes sure that the steps are
                // finished before the child looks.
                for (int second = 0; second < 5; ++second)
                    timer->XwatchdogStep();
            });
            watchdog.join();

            const bool waitsForTheMessageThread = timer->XisRestartPending();

            for (int pass = 0; pass < 100 && timer->XisRestartPending(); ++pass)
                dispatchPendingMessages();

            const bool madeThere = ! timer->XisRestartPending();
            std::_Exit (waitsForTheMessageThread ? (madeThere ? 0 : 2) : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

TEST (NetworkTimerShutdownDeathTest, GetInstanceReturnsNullForGoodAfterShutdown)
{
    // Shutting the timer down is final for the process, so it happens in a child process.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // The instance is asked for twice after the shutdown, because the first request must not
    // create one for the second to find. Code 0 also requires that there was an instance
    // beforehand, or the nulls would prove nothing.
    EXPECT_EXIT (
        {
            const bool createdBefore = XNetworkTimerManager::XgetInstance() != nullptr;
            XNetworkTimerManager::XshutdownInstance();
            const bool nullAfter = XNetworkTimerManager::XgetInstance() == nullptr
                                   && XNetworkTimerManager::XgetInstance() == nullptr;
            std::_Exit (createdBefore && nullAfter ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

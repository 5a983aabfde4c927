#include "WidgetTestHelpers.h"
#include "XMessageLoop.h"
#include "gui/widgets/XMouseMoveEventFilter.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    struct Delivery
    {
        juce::String listener;
        std::array<int, 5> event;
        double time;
    };

    class RecordingMouseListener final : public XMouseFilterEventListener
    {
    public:
        RecordingMouseListener (juce::String nameToUse, std::vector<Delivery>& logToUse) : name (nameToUse), log (logToUse) {}

        void XfilteredMouseEvent (int kind, int value1, int value2, int value3, int value4) override
        {
            log.push_back ({ name, { kind, value1, value2, value3, value4 }, juce::Time::getMillisecondCounterHiRes() });

            if (onCall)
                onCall();
        }

        std::function<void()> onCall;

    private:
        juce::String name;
        std::vector<Delivery>& log;
    };

    /** A fast timer that keeps the framework's timer thread running with a
        fresh clock. The thread is started from the message loop, and a timer
        started while its clock is idle can fire early by as much as the
        clock has been idle. */
    class Metronome final : public juce::Timer
    {
    public:
        Metronome()  { startTimer (1); pumpFor (20); }

    private:
        void timerCallback() override {}
    };

    class MouseMoveEventFilter : public ::testing::Test
    {
    protected:
        void TearDown() override { XMouseMoveEventFilter::XdeleteInstance(); }

        static void sleep (int milliseconds) { juce::Thread::sleep (milliseconds); }

        juce::ScopedJuceInitialiser_GUI gui;
        Metronome metronome;
        std::vector<Delivery> deliveries;
        RecordingMouseListener listener { "listener", deliveries };
    };
}

TEST_F (MouseMoveEventFilter, ABurstIsDeliveredOnceWithItsLatestValuesWhenItsFirstEventsWaitIsOver)
{
    auto* filter = XMouseMoveEventFilter::XgetInstance();
    ASSERT_EQ (filter, XMouseMoveEventFilter::XgetInstance());
    filter->XaddListener (&listener);

    // The loop does not run between the posts, so nothing can be delivered
    // early. Well after the first post's 40 ms the timer's call is waiting in
    // the queue; a filter that restarted its wait on the last post would
    // let that call pass without delivering. (The metronome's own call would
    // be the one waiting, so it stops and its last call is let through.)
    metronome.stopTimer();
    pumpFor (5);
    filter->XpostMouseEvent (1, 10, 11, 12, 13);
    sleep (5);
    filter->XpostMouseEvent (2, 20, 21, 22, 23);
    sleep (200);
    filter->XpostMouseEvent (2, 30, 31, 32, 33);

    dispatchPendingMessages();
    ASSERT_EQ (deliveries.size(), 1u);
    EXPECT_EQ (deliveries[0].event, (std::array<int, 5> { 2, 30, 31, 32, 33 }));

    pumpFor (100);
    EXPECT_EQ (deliveries.size(), 1u) << "the burst is delivered once";
}

TEST_F (MouseMoveEventFilter, AnEventIsDeliveredWithAFortyMillisecondTimerStartedWithIt)
{
    auto* filter = XMouseMoveEventFilter::XgetInstance();
    filter->XaddListener (&listener);

    filter->XpostMouseEvent (3, 1, 2, 0, 0);
    const ReferenceTimer reference (40);
    EXPECT_TRUE (deliveries.empty()) << "never delivered at once";

    ASSERT_TRUE (pumpUntil ([&] { return ! deliveries.empty() && reference.hasFired(); }));
    EXPECT_NEAR (deliveries[0].time, reference.getFiredAt(), 15.0);
    EXPECT_EQ (deliveries[0].event, (std::array<int, 5> { 3, 1, 2, 0, 0 }));
}

TEST_F (MouseMoveEventFilter, ACancelDeliversNothingAndAPostAfterItStartsANewWait)
{
    auto* filter = XMouseMoveEventFilter::XgetInstance();
    filter->XaddListener (&listener);

    filter->XpostMouseEvent (2, 1, 2, 3, 4);
    filter->XcancelPendingEvent();
    pumpFor (100);
    EXPECT_TRUE (deliveries.empty());

    filter->XpostMouseEvent (3, 5, 6, 0, 0);
    ASSERT_TRUE (pumpUntil ([this] { return ! deliveries.empty(); }));
    EXPECT_EQ (deliveries[0].event, (std::array<int, 5> { 3, 5, 6, 0, 0 }));
}

TEST_F (MouseMoveEventFilter, ListenersAreCalledLastAddedFirstAndOneRemovingItselfSparesTheEarlierOnes)
{
    RecordingMouseListener earlier ("earlier", deliveries), leaving ("leaving", deliveries), last ("last", deliveries);
    auto* filter = XMouseMoveEventFilter::XgetInstance();

    for (auto* l : { &earlier, &leaving, &last, &leaving })
        filter->XaddListener (l);

    filter->XaddListener (nullptr);
    leaving.onCall = [&] { filter->XremoveListener (&leaving); };

    filter->XpostMouseEvent (1, 7, 8, 9, 10);
    ASSERT_TRUE (pumpUntil ([this] { return deliveries.size() >= 3; }));

    juce::StringArray order;
    for (const auto& d : deliveries)
        order.add (d.listener);

    EXPECT_EQ (order, (juce::StringArray { "last", "leaving", "earlier" }));

    deliveries.clear();
    filter->XpostMouseEvent (1, 0, 0, 0, 0);
    ASSERT_TRUE (pumpUntil ([this] { return deliveries.size() >= 2; }));
    pumpFor (60);
    EXPECT_EQ (deliveries.size(), 2u) << "the listener that left is not called again";
}

TEST_F (MouseMoveEventFilter, ANewInstanceAfterDeletionStartsWithoutTheOldListeners)
{
    XMouseMoveEventFilter::XgetInstance()->XaddListener (&listener);
    XMouseMoveEventFilter::XgetInstance()->XpostMouseEvent (1, 1, 1, 1, 1);
    XMouseMoveEventFilter::XdeleteInstance();
    XMouseMoveEventFilter::XdeleteInstance();

    auto* renewed = XMouseMoveEventFilter::XgetInstance();
    ASSERT_NE (renewed, nullptr);
    renewed->XpostMouseEvent (1, 2, 2, 2, 2);
    pumpFor (100);
    EXPECT_TRUE (deliveries.empty()) << "neither the deleted filter's pending event nor its listeners remain";

    RecordingMouseListener fresh ("fresh", deliveries);
    renewed->XaddListener (&fresh);
    renewed->XpostMouseEvent (1, 3, 3, 3, 3);
    ASSERT_TRUE (pumpUntil ([this] { return ! deliveries.empty(); }));
    EXPECT_EQ (deliveries[0].listener, "fresh");
}

/*
 * Drives the event loop's timers with a fake clock, so that no test waits for real time and each
 * deadline can be checked exactly. A test makes timers through the fixture, moves the clock and
 * calls run(), which hands the clock's time to the service; each callback then writes its Probe's
 * name to the fired log. The order of that log, the number of callbacks and the sizes of the
 * scheduled and stopped lists show what the service did. Many tests act from inside a callback,
 * where changes to timers, the service and the loop follow stricter rules than outside a run.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"

#include "FakeDanteClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace
{
    /** A timer's context: its name goes to the log when it fires, then its action runs. */
    struct Probe
    {
        std::string name;
        std::vector<std::string>* log = nullptr;
        std::function<void (aud_timer_t*)> action;
    };

    void onTimer (int cause, aud_timer_t* timer)
    {
        auto* probe = static_cast<Probe*> (aud_timer_get_context (timer));
        // A cause other than AUD_TIMER_FIRED changes the logged text, so it breaks the comparison
        // of the log in the tests that make one.
        probe->log->push_back (cause == AUD_TIMER_FIRED ? probe->name : probe->name + " (other cause)");

        if (probe->action)
            probe->action (timer);
    }

    class AudTimers : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal failure in SetUp makes the framework skip the test body, which would
            // otherwise use a null loop.
            ASSERT_EQ (aud_event_loop_new (&loop), AUD_SUCCESS);
        }

        void TearDown() override
        {
            // Runs while the fixture's members still exist, so the probes and the log outlive the
            // timers left in the loop. It must not find a run in progress, as the delete would
            // then be refused.
            EXPECT_EQ (aud_event_loop_delete (loop), AUD_SUCCESS);
        }

        Probe* probe (const std::string& name, std::function<void (aud_timer_t*)> action = {})
        {
            // The timer keeps the address of this element as its context, so the element must not
            // move while the timer lives.
            probes.push_back ({ name, &fired, std::move (action) });
            return &probes.back();
        }

        // Makes a timer that is due once at an absolute time and then freed by the service. The
        // returned pointer must not be used after it has fired.
        aud_timer_t* once (const std::string& name, aud_timeval_t deadline, std::function<void (aud_timer_t*)> action = {})
        {
            aud_timer_t* timer = nullptr;
            EXPECT_EQ (aud_timer_new_once (loop, &onTimer, &deadline, nullptr, probe (name, std::move (action)), &timer),
                       AUD_SUCCESS);
            return timer;
        }

        // Makes a reusable timer. It sits in the stopped list until a start call, and a one-shot
        // start brings it back there after it has fired.
        aud_timer_t* stopped (const std::string& name, std::function<void (aud_timer_t*)> action = {})
        {
            aud_timer_t* timer = nullptr;
            EXPECT_EQ (aud_timer_new_stopped (loop, &onTimer, probe (name, std::move (action)), &timer), AUD_SUCCESS);
            return timer;
        }

        /** Runs the due timers at the clock's time; the number of callbacks. */
        unsigned int run (aud_error_t expected = AUD_SUCCESS)
        {
            unsigned int count = 0;
            EXPECT_EQ (aud_timer_service_run (loop->timers, &clock.monotonic, &count), expected);
            return count;
        }

        // These two read the service's own lists, so they also show timers that were leaked or
        // left in the wrong list.
        uint32_t scheduledCount() const { return loop->timers->timers.count; }
        uint32_t stoppedCount() const   { return loop->timers->stopped.count; }

        FakeDanteClock clock;
        aud_event_loop_t* loop = nullptr;
        std::vector<std::string> fired;
        // A list and not a vector, because its elements keep their addresses when more are added.
        // Callbacks add probes too, while the service is still working with the context of
        // another.
        std::list<Probe> probes;
    };

    void recordChanges (void* context, uint32_t changes)
    {
        static_cast<std::vector<uint32_t>*> (context)->push_back (changes);
    }
}

TEST_F (AudTimers, EqualDeadlinesFireInTheOrderOfCreation)
{
    // One shared value, so that the deadlines are truly equal and just the order of creation can
    // decide. "earlier" is created third and still fires first, as the deadline counts before that
    // order.
    const auto due = clock.fromNow (500);
    once ("first", due);
    once ("second", due);
    once ("earlier", clock.fromNow (200));
    once ("third", due);
    once ("later", clock.fromNow (501));

    clock.advance (500);
    // A deadline equal to the current time is due, so the three at 500 ms fire together with the
    // one at 200 ms. The timer at 501 ms remains.
    EXPECT_EQ (run(), 4u);
    EXPECT_EQ (fired, (std::vector<std::string> { "earlier", "first", "second", "third" }));
    EXPECT_EQ (scheduledCount(), 1u);
}

TEST_F (AudTimers, ARecurringTimerRunLateIsNextDueOneIntervalAfterTheRun)
{
    const aud_timeval_t second { 1, 0 };
    aud_timer_t* timer = nullptr;
    ASSERT_EQ (aud_timer_new_recurring (loop, &onTimer, nullptr, &second, probe ("tick"), &timer), AUD_SUCCESS);
    // Without a start deadline the first one lies one interval after the current time. The fake
    // clock begins at 1000 s, so the timer is due at 1001 s.
    ASSERT_NE (aud_timer_get_deadline (timer), nullptr);
    EXPECT_EQ (aud_timer_get_deadline (timer)->seconds, 1001);

    // The run comes at 1001.3 s, 0.3 s late. The next deadline is counted from the run, 1001.3 + 1
    // = 1002.3 s, and not from the missed deadline, which would give 1002 s. Lateness therefore
    // shifts the later ticks.
    clock.advance (1300);
    EXPECT_EQ (run(), 1u);
    ASSERT_NE (aud_timer_get_deadline (timer), nullptr);
    EXPECT_EQ (aud_timer_get_deadline (timer)->seconds, 1002);
    EXPECT_EQ (aud_timer_get_deadline (timer)->microseconds, 300000);
    EXPECT_EQ (timer->state, AUD_TIMER_SCHEDULED);

    // The two steps pin the new deadline to the millisecond: nothing fires at 1002.299 s, and the
    // timer fires at 1002.3 s.
    clock.advance (999);
    EXPECT_EQ (run(), 0u);
    clock.advance (1);
    EXPECT_EQ (run(), 1u);
    EXPECT_EQ (fired, (std::vector<std::string> { "tick", "tick" }));
}

TEST_F (AudTimers, AOneShotIsFreedAfterItsCallbackUnlessItIsReusable)
{
    once ("single", clock.fromNow (100));

    auto* reusable = stopped ("reusable");
    // 100000 microseconds are the same 100 ms as the single timer's deadline, so one run handles
    // both kinds.
    const aud_timeval_t delay { 0, 100000 };
    ASSERT_EQ (aud_timer_start_once (reusable, nullptr, &delay), AUD_SUCCESS);
    EXPECT_EQ (aud_timer_is_running (reusable), 1);
    EXPECT_EQ (scheduledCount(), 2u);

    clock.advance (100);
    EXPECT_EQ (run(), 2u);

    // The single one is gone (the sanitizer sees any use of it); the reusable one waits, stopped.
    EXPECT_EQ (scheduledCount(), 0u);
    EXPECT_EQ (stoppedCount(), 1u);
    EXPECT_EQ (reusable->state, AUD_TIMER_STOPPED);
    EXPECT_EQ (aud_timer_is_running (reusable), 0);
    EXPECT_EQ (aud_timer_get_deadline (reusable), nullptr);

    // Having fired, the timer can be started again through the same pointer, which would be
    // invalid for the single one.
    ASSERT_EQ (aud_timer_start_once (reusable, nullptr, &delay), AUD_SUCCESS);
    clock.advance (100);
    EXPECT_EQ (run(), 1u);
    EXPECT_EQ (fired, (std::vector<std::string> { "single", "reusable", "reusable" }));
}

TEST_F (AudTimers, StoppingAStoppedTimerChangesNothing)
{
    auto* reusable = stopped ("reusable");
    EXPECT_EQ (aud_timer_stop (reusable), AUD_SUCCESS);
    EXPECT_EQ (reusable->state, AUD_TIMER_STOPPED);
    EXPECT_EQ (stoppedCount(), 1u);

    const aud_timeval_t interval { 0, 250000 };
    ASSERT_EQ (aud_timer_start_recurring (reusable, nullptr, &interval), AUD_SUCCESS);
    EXPECT_EQ (scheduledCount(), 1u);
    // The first stop moves the timer between the lists. The second must succeed without adding it
    // to the stopped list again, so the count stays 1.
    EXPECT_EQ (aud_timer_stop (reusable), AUD_SUCCESS);
    EXPECT_EQ (aud_timer_stop (reusable), AUD_SUCCESS);
    EXPECT_EQ (scheduledCount(), 0u);
    EXPECT_EQ (stoppedCount(), 1u);

    clock.advance (1000);
    EXPECT_EQ (run(), 0u);

    // Only reusable timers can be stopped.
    auto* single = once ("single", clock.fromNow (100));
    EXPECT_EQ (aud_timer_stop (single), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_timer_stop (nullptr), AUD_ERR_INVALIDPARAMETER);
    // The single timer is scheduled and still reported as not running, so this query is no test
    // for a pending timer made with aud_timer_new_once.
    EXPECT_EQ (aud_timer_is_running (single), 0);
}

TEST_F (AudTimers, ATimerDeletedByAnotherTimersCallbackDoesNotFireInThatRun)
{
    aud_timer_t* victim = nullptr;
    // Captures the variable by reference because the victim is created on the next line. The
    // killer must be created first: both are due together, and the order of creation makes it fire
    // first.
    once ("killer", clock.fromNow (100), [&] (aud_timer_t*) { EXPECT_EQ (aud_timer_delete (victim), AUD_SUCCESS); });
    victim = once ("victim", clock.fromNow (100));
    once ("bystander", clock.fromNow (200));

    clock.advance (200);
    // The victim was already due when the run began, yet it is skipped and not counted. The
    // bystander shows that the run goes on past the deleted timer.
    EXPECT_EQ (run(), 2u);
    EXPECT_EQ (fired, (std::vector<std::string> { "killer", "bystander" }));
    EXPECT_EQ (scheduledCount(), 0u);
    EXPECT_EQ (stoppedCount(), 0u);
}

TEST_F (AudTimers, TheServiceAndItsLoopCannotBeDeletedDuringARun)
{
    // The callback runs inside aud_timer_service_run, so these calls come while the service is
    // still using its lists and the loop. A nested run is refused for the same reason.
    once ("vandal", clock.fromNow (0), [&] (aud_timer_t*)
    {
        EXPECT_EQ (aud_timer_service_delete (loop), AUD_ERR_INVALIDSTATE);
        EXPECT_EQ (aud_event_loop_delete (loop), AUD_ERR_INVALIDSTATE);
        EXPECT_EQ (aud_timer_service_run (loop->timers, &clock.monotonic, nullptr), AUD_ERR_INVALIDSTATE);
    });

    EXPECT_EQ (run(), 1u);
    // The refused calls changed nothing: the service is still attached, and TearDown can delete
    // the loop once the run is over.
    EXPECT_NE (loop->timers, nullptr);
}

TEST_F (AudTimers, DeletingTheServiceFreesEveryTimerIncludingStoppedOnes)
{
    once ("scheduled", clock.fromNow (100));
    stopped ("stopped");

    EXPECT_EQ (aud_timer_service_delete (loop), AUD_SUCCESS);
    EXPECT_EQ (loop->timers, nullptr);
    // The loop has no service now, so a second delete and the creation of a timer are both invalid
    // parameters. A loop that already has a service gives AUD_ERR_INVALIDSTATE for another one, as
    // the last line shows.
    EXPECT_EQ (aud_timer_service_delete (loop), AUD_ERR_INVALIDPARAMETER);

    aud_timer_t* timer = nullptr;
    EXPECT_EQ (aud_timer_new_stopped (loop, &onTimer, nullptr, &timer), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_timer_service_new (loop), AUD_SUCCESS);
    EXPECT_EQ (aud_timer_service_new (loop), AUD_ERR_INVALIDSTATE);
}

TEST_F (AudTimers, ANewEarliestTimerOutsideARunRaisesTheTimersChange)
{
    std::vector<uint32_t> changes;
    // The last argument is a mask of wanted changes; with every bit set, no kind of change is
    // filtered out.
    ASSERT_EQ (aud_event_loop_set_change_callback (loop, &recordChanges, &changes, 0xFFFFFFFFu), AUD_SUCCESS);

    // The first timer is the earliest by definition, so whoever waits on the loop has to learn of
    // the new deadline.
    once ("five", clock.fromNow (5000));
    EXPECT_EQ (changes, (std::vector<uint32_t> { AUD_CHANGE_TIMERS }));
    EXPECT_EQ (AUD_CHANGE_TIMERS, 0x10u);

    // A later timer and one equal to the earliest leave the next wake-up time as it was, so
    // neither is reported.
    once ("ten", clock.fromNow (10000));
    once ("five again", clock.fromNow (5000));
    EXPECT_EQ (changes.size(), 1u);

    once ("one", clock.fromNow (1000), [&] (aud_timer_t*)
    {
        // Scheduled during the run: the run's end sorts it in without telling anyone.
        once ("from the run", clock.fromNow (500));
    });
    EXPECT_EQ (changes.size(), 2u);

    clock.advance (1000);
    EXPECT_EQ (run(), 1u);
    EXPECT_EQ (changes.size(), 2u);

    // The mask now leaves out the timers bit. The next timer is due in 1 ms and becomes the
    // earliest, so just the mask keeps it from being reported.
    aud_event_loop_set_change_callback (loop, &recordChanges, &changes, ~AUD_CHANGE_TIMERS);
    once ("unwanted", clock.fromNow (1));
    EXPECT_EQ (changes.size(), 2u);
}

TEST_F (AudTimers, ChangesMadeDuringARunTakeEffectAfterIt)
{
    // Restarts itself for the current time on each firing. If a restart took effect within the
    // run, the timer would be due again at once and the run would never end.
    auto* again = stopped ("again", [&] (aud_timer_t* self)
    {
        EXPECT_EQ (aud_timer_start_once (self, &clock.monotonic, nullptr), AUD_SUCCESS);
        EXPECT_EQ (aud_timer_is_running (self), 1);
    });
    ASSERT_EQ (aud_timer_start_once (again, &clock.monotonic, nullptr), AUD_SUCCESS);

    once ("parent", clock.monotonic, [&] (aud_timer_t*) { once ("child", clock.monotonic); });

    // Due at once, yet each fires once per run: the child and the restart wait for the next.
    EXPECT_EQ (run(), 2u);
    EXPECT_EQ (fired, (std::vector<std::string> { "again", "parent" }));

    // The clock has not moved: the restarted timer and the child were due all along and waited for
    // this second run. The log also fixes their order, with the child before the restarted timer.
    EXPECT_EQ (run(), 2u);
    EXPECT_EQ (fired, (std::vector<std::string> { "again", "parent", "child", "again" }));
    // The child is used up, but the other timer restarted itself again and remains scheduled until
    // it is stopped.
    EXPECT_EQ (scheduledCount(), 1u);
    EXPECT_EQ (aud_timer_stop (again), AUD_SUCCESS);
    EXPECT_EQ (scheduledCount(), 0u);
}

TEST_F (AudTimers, ARecurringTimerRestartedByItsOwnCallbackKeepsTheNewDeadline)
{
    const aud_timeval_t second { 1, 0 };
    // Five seconds from the start, at 1005 s. Rescheduling from the run at 1001 s would give 1002
    // s with the old interval or 1003 s with the new one, so the three outcomes can be told apart.
    const auto restartAt = clock.fromNow (5000);
    aud_timer_t* timer = nullptr;
    ASSERT_EQ (aud_timer_new_recurring (loop, &onTimer, nullptr, &second, probe ("tick", [&] (aud_timer_t* self)
    {
        const aud_timeval_t slower { 2, 0 };
        EXPECT_EQ (aud_timer_start_recurring (self, &restartAt, &slower), AUD_SUCCESS);
    }), &timer), AUD_SUCCESS);

    clock.advance (1000);
    EXPECT_EQ (run(), 1u);
    ASSERT_NE (aud_timer_get_deadline (timer), nullptr);
    EXPECT_EQ (aud_timer_get_deadline (timer)->seconds, restartAt.seconds);
    EXPECT_EQ (timer->interval.seconds, 2);
}

TEST_F (AudTimers, ATimerStoppedOrDeletedByItsOwnCallbackStaysSo)
{
    const aud_timeval_t second { 1, 0 };
    // Recurring timers are normally scheduled again after their callback; a stop from inside it
    // has to prevent that.
    auto* recurring = stopped ("stops itself", [] (aud_timer_t* self) { EXPECT_EQ (aud_timer_stop (self), AUD_SUCCESS); });
    ASSERT_EQ (aud_timer_start_recurring (recurring, nullptr, &second), AUD_SUCCESS);

    aud_timer_t* doomed = nullptr;
    ASSERT_EQ (aud_timer_new_recurring (loop, &onTimer, nullptr, &second, probe ("deletes itself", [] (aud_timer_t* self)
    {
        EXPECT_EQ (aud_timer_delete (self), AUD_SUCCESS);
        // The deleted timer can still be read until its callback returns, as the use of its
        // interval here needs, but it can no longer be started.
        EXPECT_EQ (aud_timer_start_once (self, nullptr, &self->interval), AUD_ERR_INVALIDSTATE);
    }), &doomed), AUD_SUCCESS);

    clock.advance (1000);
    EXPECT_EQ (run(), 2u);
    // This pointer is still valid, since the timer was merely stopped. The other one was freed by
    // the run and must not be touched.
    EXPECT_EQ (aud_timer_is_running (recurring), 0);
    EXPECT_EQ (scheduledCount(), 0u);
    EXPECT_EQ (stoppedCount(), 1u);

    // Five more intervals pass, so a timer scheduled by mistake would fire now.
    clock.advance (5000);
    EXPECT_EQ (run(), 0u);
}

TEST_F (AudTimers, RefusesMissingArgumentsAndIntervalsThatAreNotPositive)
{
    const aud_timeval_t zero {};
    const aud_timeval_t negative { -1, 0 };
    // One microsecond, the smallest interval that is positive, so the refusals of the calls that
    // use it come from the missing argument.
    const aud_timeval_t positive { 0, 1 };
    aud_timer_t* timer = nullptr;
    auto* reusable = stopped ("reusable");

    struct Case
    {
        const char* name;
        aud_error_t result;
    };

    // The calls run while this table is being filled, and the loop below merely compares their
    // results.
    const Case cases[] = {
        { "recurring with a zero interval", aud_timer_new_recurring (loop, &onTimer, nullptr, &zero, nullptr, &timer) },
        { "recurring with a negative interval", aud_timer_new_recurring (loop, &onTimer, nullptr, &negative, nullptr, &timer) },
        { "recurring without an interval", aud_timer_new_recurring (loop, &onTimer, nullptr, nullptr, nullptr, &timer) },
        { "recurring without a callback", aud_timer_new_recurring (loop, nullptr, nullptr, &positive, nullptr, &timer) },
        { "recurring without a loop", aud_timer_new_recurring (nullptr, &onTimer, nullptr, &positive, nullptr, &timer) },
        { "recurring without an out", aud_timer_new_recurring (loop, &onTimer, nullptr, &positive, nullptr, nullptr) },
        { "once with neither deadline nor delay", aud_timer_new_once (loop, &onTimer, nullptr, nullptr, nullptr, &timer) },
        { "stopped without a callback", aud_timer_new_stopped (loop, nullptr, nullptr, &timer) },
        { "start recurring with a zero interval", aud_timer_start_recurring (reusable, nullptr, &zero) },
        { "start recurring without a timer", aud_timer_start_recurring (nullptr, nullptr, &positive) },
        { "start once with neither", aud_timer_start_once (reusable, nullptr, nullptr) },
        { "delete without a timer", aud_timer_delete (nullptr) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.result, AUD_ERR_INVALIDPARAMETER) << c.name;

    // The refused calls share one output variable, so a null at the end shows that none of them
    // left a timer in it. The counts show that none was scheduled and that the reusable timer is
    // still stopped.
    EXPECT_EQ (timer, nullptr);
    EXPECT_EQ (scheduledCount(), 0u);
    EXPECT_EQ (stoppedCount(), 1u);
}

TEST_F (AudTimers, AOneShotIsDueAtItsDeadlinePlusItsDelay)
{
    // The microseconds exceed one second on purpose. 2000 s + 1.5 s + 0.6 s is 2002.1 s, and the
    // stored deadline must carry two whole seconds over and keep 100000 microseconds.
    const aud_timeval_t base { 2000, 1500000 };
    const aud_timeval_t delay { 0, 600000 };
    aud_timer_t* timer = nullptr;
    ASSERT_EQ (aud_timer_new_once (loop, &onTimer, &base, &delay, probe ("late"), &timer), AUD_SUCCESS);
    ASSERT_NE (aud_timer_get_deadline (timer), nullptr);
    EXPECT_EQ (aud_timer_get_deadline (timer)->seconds, 2002);
    EXPECT_EQ (aud_timer_get_deadline (timer)->microseconds, 100000);

    aud_timer_t* soon = nullptr;
    // Without a deadline the delay counts from the clock's current time, 1000 s + 0.6 s.
    ASSERT_EQ (aud_timer_new_once (loop, &onTimer, nullptr, &delay, probe ("soon"), &soon), AUD_SUCCESS);
    EXPECT_EQ (aud_timer_get_deadline (soon)->seconds, 1000);
    EXPECT_EQ (aud_timer_get_deadline (soon)->microseconds, 600000);

    // Starts with a value no timer has, so a call that wrote nothing would be noticed. The
    // later-made timer is the earlier one, so the result depends on deadlines and not on creation.
    aud_timeval_t earliest { 5000, 0 };
    EXPECT_EQ (aud_timer_service_earliest (loop->timers, &earliest), AUD_SUCCESS);
    EXPECT_EQ (earliest.seconds, 1000);
    EXPECT_EQ (earliest.microseconds, 600000);
}

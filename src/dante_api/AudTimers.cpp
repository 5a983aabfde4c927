/*
 * Keeps an event loop's timers in a list sorted by deadline and calls back those that are due when
 * the application runs the service. Timers that are not armed wait on a second list, so the
 * service can still free them when it is deleted. While a run walks the schedule, callbacks may
 * create, restart, stop or delete timers; such changes are recorded in each timer's state, and
 * timers missing from the schedule join a pending list. Only after the last callback are timers
 * moved or freed according to their states. The service's pending pointer is therefore both that
 * list and the sign that a run is in progress.
 */
#include "dante_api/AudTimers.h"

#include "dante_api/AudClock.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"

#include <initializer_list>
#include <new>

namespace
{
    // Works because createTimer initialises each node with its own timer as the data.
    aud_timer_t* timerOf (aud_list_node_t* node)
    {
        return static_cast<aud_timer_t*> (node->data);
    }

    // The pointer is set only between the start and end of aud_timer_service_run.
    bool isInRun (const aud_timer_service_t& service)
    {
        return service.pending != nullptr;
    }

    /** On the schedule or, during a run, on the run's list of changed timers. */
    bool isQueued (const aud_timer_t& timer)
    {
        // A parked timer is on the stopped list and so does not count as queued, even in a run.
        const auto* list = timer.node.list;
        return list != nullptr && (list == &timer.service->timers || list == timer.service->pending);
    }

    // Default deadlines are counted on the monotonic clock, so absolute deadlines and the time
    // handed to a run have to come from the same clock.
    aud_timeval_t monotonicNow()
    {
        aud_timeval_t now {};
        aud_clock_monotonic (&now);
        return now;
    }

    void freeTimer (aud_timer_t* timer)
    {
        // Unlinking comes first, as the node is a part of the timer and would leave its neighbours
        // pointing at freed memory.
        aud_list_remove (&timer->node);
        delete timer;
    }

    void park (aud_timer_t* timer)
    {
        aud_list_append (&timer->service->stopped, &timer->node);
    }

    /** Links the timer after the last one due no later; a new earliest timer
        outside a run is announced, so a waiting application shortens its wait. */
    void aud_timer_insert_sorted (aud_timer_t* timer)
    {
        auto* service = timer->service;
        // Taken out first, so a timer being rearmed is not compared with its own entry. A new
        // timer arrives here with a node that is in no list yet.
        aud_list_remove (&timer->node);

        // Searching from the tail with "no later" puts equal deadlines in order of insertion: a
        // new 3 in 1, 3, 3, 5 goes behind the second 3.
        for (auto* node = service->timers.tail; node != nullptr; node = node->prev)
        {
            if (aud_timeval_compare (timerOf (node)->deadline, timer->deadline) <= 0)
            {
                aud_list_insert_after (node, &timer->node);
                return;
            }
        }

        // Reached when the list is empty or each entry is due later, so the timer becomes the head
        // that aud_timer_service_earliest reads.
        aud_list_prepend (&service->timers, &timer->node);

        if (! isInRun (*service))
            aud_runtime_notify_change (service->notifier, AUD_CHANGE_TIMERS);
    }

    void scheduleNew (aud_timer_t* timer)
    {
        auto* service = timer->service;

        // A timer created by a callback waits for the end of the run even if it is already due, so
        // callbacks that keep creating due timers cannot prolong the run.
        if (isInRun (*service))
        {
            timer->state = AUD_TIMER_CREATED_IN_RUN;
            aud_list_append (service->pending, &timer->node);
            return;
        }

        timer->state = AUD_TIMER_SCHEDULED;
        aud_timer_insert_sorted (timer);
    }

    void aud_timer_reschedule (aud_timer_t* timer)
    {
        auto* service = timer->service;

        if (isInRun (*service))
        {
            // A timer still on the schedule stays where it is, because moving it would disturb the
            // walk in fireDueTimers. One started from the stopped list has to join the pending
            // list, or applyRunChanges would not find it.
            if (! isQueued (*timer))
                aud_list_append (service->pending, &timer->node);

            // The new state also keeps a timer that the walk has not reached yet from firing in
            // this run, even if its new deadline has passed.
            timer->state = AUD_TIMER_REARMED_IN_RUN;
            return;
        }

        timer->state = AUD_TIMER_SCHEDULED;
        aud_timer_insert_sorted (timer);
    }

    aud_error_t createTimer (aud_event_loop_t* loop, aud_timer_callback_t callback, void* context,
                             uint32_t flags, aud_timer_t** timer)
    {
        *timer = new (std::nothrow) aud_timer_t {};

        if (*timer == nullptr)
            return AUD_ERR_NOMEMORY;

        auto& created = **timer;
        // Value initialisation left the interval at zero, which marks the timer as one-shot until
        // a recurring start sets it.
        created.service = loop->timers;
        created.callback = callback;
        created.context = context;
        created.flags = flags;
        aud_list_node_init (&created.node, &created);
        return AUD_SUCCESS;
    }

    bool canCreate (const aud_event_loop_t* loop, aud_timer_callback_t callback, aud_timer_t** timer)
    {
        return loop != nullptr && loop->timers != nullptr && callback != nullptr && timer != nullptr;
    }

    aud_timeval_t onceDeadline (const aud_timeval_t* deadline, const aud_timeval_t* delay)
    {
        // With both values the delay counts from the deadline: deadline 100 s and delay 5 s give
        // 105 s. With the delay alone it counts from now.
        aud_timeval_t due = deadline != nullptr ? *deadline : monotonicNow();
        aud_timeval_normalise (&due);
        return delay != nullptr ? aud_timeval_add (due, *delay) : due;
    }

    //==============================================================================
    /** Fires every scheduled timer due at now. */
    unsigned int fireDueTimers (aud_timer_service_t& service, const aud_timeval_t& now)
    {
        unsigned int count = 0;

        for (auto* node = service.timers.head; node != nullptr;)
        {
            // The next node may be fetched before the callback because no node leaves the schedule
            // during the walk; deletions and stops only change states.
            auto* next = node->next;
            auto* timer = timerOf (node);

            // Timers changed by an earlier callback are passed over; their deadlines may be out of
            // order, so they must not end the walk either.
            if (timer->state == AUD_TIMER_SCHEDULED)
            {
                // The list is sorted, so the first scheduled timer due later ends the search.
                if (aud_timeval_compare (timer->deadline, now) > 0)
                    break;

                if (! aud_timeval_is_positive (timer->interval))
                {
                    // The state is set before the callback so that the callback can override it. A
                    // reusable timer may start itself again; any other is already marked for
                    // freeing, and a start from its callback is refused.
                    timer->state = (timer->flags & AUD_TIMER_FLAG_REUSABLE) != 0 ? AUD_TIMER_STOPPED
                                                                                 : AUD_TIMER_TO_BE_FREED;
                    timer->callback (AUD_TIMER_FIRED, timer);
                    ++count;
                }
                else
                {
                    timer->state = AUD_TIMER_FIRED_RECURRING;
                    timer->callback (AUD_TIMER_FIRED, timer);
                    ++count;

                    // A callback that restarted, stopped or deleted its own timer has decided already.
                    if (timer->state == AUD_TIMER_FIRED_RECURRING)
                        timer->deadline = aud_timeval_add (now, timer->interval);
                }
            }

            node = next;
        }

        return count;
    }

    /** Takes every timer changed in the run off the schedule, then frees,
        parks or schedules each by its state. */
    aud_error_t applyRunChanges (aud_timer_service_t& service, aud_list_t& pending)
    {
        // First pass: all changed timers leave the schedule before any is inserted again, so
        // insertion meets only entries whose deadlines are in order.
        for (auto* node = service.timers.head; node != nullptr;)
        {
            auto* next = node->next;
            auto* timer = timerOf (node);

            if (timer->state != AUD_TIMER_SCHEDULED)
            {
                aud_list_remove (node);

                if (timer->state == AUD_TIMER_TO_BE_FREED)
                    freeTimer (timer);
                else if (timer->state == AUD_TIMER_STOPPED)
                    park (timer);
                else
                    aud_list_append (&pending, node);
            }

            node = next;
        }

        aud_error_t result = AUD_SUCCESS;

        // Second pass: takes the recurring and rearmed timers collected above together with those
        // the callbacks added, until the list is empty.
        while (auto* node = pending.head)
        {
            auto* timer = timerOf (node);
            aud_list_remove (node);

            if (timer->state == AUD_TIMER_TO_BE_FREED)
            {
                freeTimer (timer);
                continue;
            }

            if (timer->state == AUD_TIMER_STOPPED)
            {
                park (timer);
                continue;
            }

            // Timers get onto this list with other states, so a scheduled one reveals an
            // inconsistency. It is reported, yet the timer is still put back on the schedule.
            if (timer->state == AUD_TIMER_SCHEDULED)
                result = AUD_ERR_INVALIDSTATE;

            timer->state = AUD_TIMER_SCHEDULED;
            aud_timer_insert_sorted (timer);
        }

        return result;
    }
}

//==============================================================================
aud_error_t aud_timer_service_new (aud_event_loop_t* loop)
{
    if (loop == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (loop->timers != nullptr)
        return AUD_ERR_INVALIDSTATE;

    loop->timers = new (std::nothrow) aud_timer_service_t {};

    if (loop->timers == nullptr)
        return AUD_ERR_NOMEMORY;

    // The service keeps a pointer into the loop, so the loop must stay at its address as long as
    // the service exists.
    loop->timers->notifier = &loop->change;
    return AUD_SUCCESS;
}

aud_error_t aud_timer_service_delete (aud_event_loop_t* loop)
{
    if (loop == nullptr || loop->timers == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto* service = loop->timers;

    // Refused from inside a callback, because the run still uses the service and its lists.
    if (isInRun (*service))
        return AUD_ERR_INVALIDSTATE;

    // Frees armed and parked timers alike, so timer handles the application still holds are
    // invalid afterwards. Each freeTimer unlinks the head, which is what moves the loop on.
    for (auto* list : { &service->timers, &service->stopped })
        while (list->head != nullptr)
            freeTimer (timerOf (list->head));

    delete service;
    loop->timers = nullptr;
    return AUD_SUCCESS;
}

aud_error_t aud_timer_service_earliest (aud_timer_service_t* service, aud_timeval_t* time)
{
    if (service == nullptr || time == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (service->timers.head != nullptr)
    {
        const auto& deadline = timerOf (service->timers.head)->deadline;

        // The time is both input and output, so the caller supplies its longest wait: with 10
        // given, a deadline of 7 gives 7 and one of 12 leaves 10. An empty schedule leaves it
        // unchanged.
        if (aud_timeval_compare (deadline, *time) < 0)
            *time = deadline;
    }

    return AUD_SUCCESS;
}

aud_error_t aud_timer_service_run (aud_timer_service_t* service, const aud_timeval_t* now, unsigned int* count)
{
    // Cleared before the checks, so a refused call also reports 0 fired timers.
    if (count != nullptr)
        *count = 0;

    if (service == nullptr || now == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A callback cannot start a nested run; that would replace the pending list of the outer one.
    if (isInRun (*service))
        return AUD_ERR_INVALIDSTATE;

    // The list lives on the stack, so the service may point to it only until this function
    // returns; applyRunChanges has emptied it by then.
    aud_list_t pending {};
    service->pending = &pending;

    const unsigned int fired = fireDueTimers (*service, *now);
    const auto result = applyRunChanges (*service, pending);

    // Reset only after the changes are applied, so the insertions made there send no change
    // notice.
    service->pending = nullptr;

    if (count != nullptr)
        *count = fired;

    return result;
}

//==============================================================================
aud_error_t aud_timer_new_recurring (aud_event_loop_t* loop, aud_timer_callback_t callback,
                                     const aud_timeval_t* firstDeadline, const aud_timeval_t* interval,
                                     void* context, aud_timer_t** timer)
{
    if (! canCreate (loop, callback, timer) || interval == nullptr || ! aud_timeval_is_positive (*interval))
        return AUD_ERR_INVALIDPARAMETER;

    const auto error = createTimer (loop, callback, context, 0, timer);

    if (error != AUD_SUCCESS)
        return error;

    auto* created = *timer;
    created->interval = *interval;
    aud_timeval_normalise (&created->interval);
    // Without a first deadline the first firing comes one full interval from now, not at once.
    created->deadline = firstDeadline != nullptr ? *firstDeadline : aud_timeval_add (monotonicNow(), created->interval);
    aud_timeval_normalise (&created->deadline);
    // The deadline must be final here, since insertion sorts by it.
    scheduleNew (created);
    return AUD_SUCCESS;
}

aud_error_t aud_timer_new_once (aud_event_loop_t* loop, aud_timer_callback_t callback,
                                const aud_timeval_t* deadline, const aud_timeval_t* delay,
                                void* context, aud_timer_t** timer)
{
    if (! canCreate (loop, callback, timer) || (deadline == nullptr && delay == nullptr))
        return AUD_ERR_INVALIDPARAMETER;

    const auto error = createTimer (loop, callback, context, 0, timer);

    if (error != AUD_SUCCESS)
        return error;

    (*timer)->deadline = onceDeadline (deadline, delay);
    scheduleNew (*timer);
    return AUD_SUCCESS;
}

aud_error_t aud_timer_new_stopped (aud_event_loop_t* loop, aud_timer_callback_t callback, void* context,
                                   aud_timer_t** timer)
{
    if (! canCreate (loop, callback, timer))
        return AUD_ERR_INVALIDPARAMETER;

    const auto error = createTimer (loop, callback, context, AUD_TIMER_FLAG_REUSABLE, timer);

    if (error != AUD_SUCCESS)
        return error;

    (*timer)->state = AUD_TIMER_STOPPED;
    // Goes straight to the stopped list even in a run, as the walk over the schedule never looks
    // there.
    park (*timer);
    return AUD_SUCCESS;
}

aud_error_t aud_timer_start_recurring (aud_timer_t* timer, const aud_timeval_t* firstDeadline,
                                       const aud_timeval_t* interval)
{
    if (timer == nullptr || interval == nullptr || ! aud_timeval_is_positive (*interval))
        return AUD_ERR_INVALIDPARAMETER;

    // Deleted in this run: it is freed when the run ends.
    if (timer->state == AUD_TIMER_TO_BE_FREED)
        return AUD_ERR_INVALIDSTATE;

    timer->interval = *interval;
    aud_timeval_normalise (&timer->interval);
    timer->deadline = firstDeadline != nullptr ? *firstDeadline : aud_timeval_add (monotonicNow(), timer->interval);
    aud_timeval_normalise (&timer->deadline);
    // Works from any remaining state: a timer that is already armed is moved to its new deadline
    // rather than added twice.
    aud_timer_reschedule (timer);
    return AUD_SUCCESS;
}

aud_error_t aud_timer_start_once (aud_timer_t* timer, const aud_timeval_t* deadline, const aud_timeval_t* delay)
{
    if (timer == nullptr || (deadline == nullptr && delay == nullptr))
        return AUD_ERR_INVALIDPARAMETER;

    // Also met inside the callback of a one-shot timer without the reusable flag, which is marked
    // for freeing before it is called.
    if (timer->state == AUD_TIMER_TO_BE_FREED)
        return AUD_ERR_INVALIDSTATE;

    timer->deadline = onceDeadline (deadline, delay);
    // fireDueTimers tells the two kinds apart by the interval alone, so a timer that recurred
    // before would go on recurring without this.
    timer->interval = {};
    aud_timer_reschedule (timer);
    return AUD_SUCCESS;
}

aud_error_t aud_timer_stop (aud_timer_t* timer)
{
    // Only timers made by aud_timer_new_stopped carry the flag; others can be ended by deletion
    // but not stopped.
    if (timer == nullptr || (timer->flags & AUD_TIMER_FLAG_REUSABLE) == 0)
        return AUD_ERR_INVALIDPARAMETER;

    if (timer->state == AUD_TIMER_STOPPED || timer->state == AUD_TIMER_TO_BE_FREED)
        return AUD_SUCCESS;

    timer->state = AUD_TIMER_STOPPED;

    // In a run the state alone is enough: the timer is on the schedule or the pending list, and
    // applyRunChanges parks it from either.
    if (! isInRun (*timer->service))
        park (timer);

    return AUD_SUCCESS;
}

aud_error_t aud_timer_delete (aud_timer_t* timer)
{
    if (timer == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A queued timer may be the one whose callback is running or the next one in the walk, so it
    // is only marked and freed at the end of the run. A parked timer is freed at once even in a
    // run.
    if (isInRun (*timer->service) && isQueued (*timer))
    {
        timer->state = AUD_TIMER_TO_BE_FREED;
        return AUD_SUCCESS;
    }

    freeTimer (timer);
    return AUD_SUCCESS;
}

int aud_timer_is_running (const aud_timer_t* timer)
{
    if (timer == nullptr || (timer->flags & AUD_TIMER_FLAG_REUSABLE) == 0)
        return 0;

    // The created-in-run state is not tested because reusable timers start out parked and never
    // take it. During its own callback a recurring timer counts as running, a one-shot timer not
    // unless it was started again.
    return timer->state == AUD_TIMER_SCHEDULED || timer->state == AUD_TIMER_FIRED_RECURRING
           || timer->state == AUD_TIMER_REARMED_IN_RUN ? 1 : 0;
}

const aud_timeval_t* aud_timer_get_deadline (const aud_timer_t* timer)
{
    if (timer == nullptr || timer->state == AUD_TIMER_STOPPED || timer->state == AUD_TIMER_TO_BE_FREED)
        return nullptr;

    // Points into the timer, so it changes with each rearming and is invalid once the timer is
    // freed. In a recurring timer's callback it still shows the deadline that has just passed,
    // unless the callback has started the timer again.
    return &timer->deadline;
}

void* aud_timer_get_context (const aud_timer_t* timer)
{
    return timer != nullptr ? timer->context : nullptr;
}

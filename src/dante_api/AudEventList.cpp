/*
 * Runs a list of callbacks once per pass and lets those callbacks add or remove events during the
 * walk. The busy flag ties the functions together: while a run has it set, removal just marks the
 * event, and the run frees marked events in a second walk. Between runs, the wait computation
 * gives interval events a deadline, which their next run clears.
 */
#include "dante_api/AudEventList.h"

#include "dante_api/AudClock.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"

#include <new>

namespace
{
    aud_event_t* eventOf (aud_list_node_t* node)
    {
        return static_cast<aud_event_t*> (node->data);
    }

    void freeEvent (aud_event_t* event)
    {
        aud_list_remove (&event->node);
        delete event;
    }
}

aud_error_t aud_event_list_add (aud_event_loop_t* loop, aud_event_callback_t callback, void* owner,
                                const aud_timeval_t* interval, aud_event_t** event)
{
    if (loop == nullptr || callback == nullptr || event == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *event = new (std::nothrow) aud_event_t {};

    if (*event == nullptr)
        return AUD_ERR_NOMEMORY;

    auto& added = **event;
    added.owner = owner;
    added.callback = callback;
    added.list = &loop->events;

    if (interval != nullptr)
    {
        added.interval = *interval;
        aud_timeval_normalise (&added.interval);
    }

    aud_list_node_init (&added.node, &added);
    aud_list_append (&loop->events.events, &added.node);
    return AUD_SUCCESS;
}

aud_error_t aud_event_list_remove (aud_event_t* event)
{
    if (event == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Unlinking now would clear the node's next link, which the walk in aud_event_list_run still
    // reads after the callback returns. This way an event can remove itself.
    if (event->list->busy != 0)
    {
        event->state = AUD_EVENT_REMOVAL_PENDING;
        return AUD_SUCCESS;
    }

    freeEvent (event);
    return AUD_SUCCESS;
}

aud_error_t aud_event_list_run (aud_event_list_t* list)
{
    if (list == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (list->busy != 0)
        return AUD_ERR_INVALIDSTATE;

    list->busy = 1;

    // The next link is read after the callback, so an event appended by a callback still runs in
    // this pass, and one marked for removal before its turn is skipped.
    for (auto* node = list->events.head; node != nullptr; node = node->next)
    {
        auto* event = eventOf (node);

        if (event->state != AUD_EVENT_ARMED)
            continue;

        event->state = AUD_EVENT_RAN;
        event->deadline = {};
        event->callback (0, event);
    }

    for (auto* node = list->events.head; node != nullptr;)
    {
        // Taken first, because freeEvent deletes the event that holds the node.
        auto* next = node->next;
        auto* event = eventOf (node);

        if (event->state == AUD_EVENT_REMOVAL_PENDING)
            freeEvent (event);
        else
            event->state = AUD_EVENT_ARMED;

        node = next;
    }

    list->busy = 0;
    return AUD_SUCCESS;
}

aud_error_t aud_event_list_earliest (aud_event_list_t* list, const aud_timeval_t* now, aud_timeval_t* deadline)
{
    if (list == nullptr || now == nullptr || deadline == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    for (auto* node = list->events.head; node != nullptr; node = node->next)
    {
        auto* event = eventOf (node);

        // A deadline stays until the next run: with an interval of 2 s, a call at 100 s sets 102 s
        // and a call at 101 s leaves it there.
        if (! aud_timeval_is_set (event->deadline) && aud_timeval_is_positive (event->interval))
            event->deadline = aud_timeval_add (*now, event->interval);

        if (event->deadline.seconds > 0 && aud_timeval_compare (event->deadline, *deadline) < 0)
            *deadline = event->deadline;
    }

    return AUD_SUCCESS;
}

aud_error_t aud_event_list_clear (aud_event_list_t* list)
{
    if (list == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (list->busy != 0)
        return AUD_ERR_INVALIDSTATE;

    // freeEvent unlinks the head, so each turn brings up the next event.
    while (list->events.head != nullptr)
        freeEvent (eventOf (list->events.head));

    return AUD_SUCCESS;
}

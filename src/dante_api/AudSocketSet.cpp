/*
 * Keeps a list of registrations and an array of sockets in step for each interest set, and walks
 * the list to call the callbacks of ready sockets. A pass collects the sockets, waits outside this
 * code, dispatches the interest sets and then finishes. While a dispatch runs, a removal only
 * marks its registration and an addition waits in a state the walk skips. Finishing frees the
 * first kind and activates the second once the dispatch depth is back to zero.
 */
#include "dante_api/AudSocketSet.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
    aud_socket_registration_t* registrationOf (aud_list_node_t* node)
    {
        return static_cast<aud_socket_registration_t*> (node->data);
    }

    uint8_t bitOf (int interest)
    {
        return (uint8_t) (1u << interest);
    }

    bool isInterest (int interest)
    {
        return interest >= 0 && interest < AUD_NUM_INTERESTS;
    }

    aud_socket_set_t* socketSetOf (aud_event_loop_t* loop)
    {
        return loop != nullptr ? loop->sockets : nullptr;
    }

    // Looks in the array first, so an unregistered socket is turned away without following the
    // list. This relies on both holding the same sockets, which addRegistration and
    // freeRegistration see to. A registration waiting for removal is still found.
    aud_socket_registration_t* findRegistration (aud_interest_set_t& interestSet, aud_socket_t socket)
    {
        if (! aud_socket_array_contains (&interestSet.sockets, socket))
            return nullptr;

        for (auto* node = interestSet.registrations.head; node != nullptr; node = node->next)
            if (registrationOf (node)->socket == socket)
                return registrationOf (node);

        return nullptr;
    }

    void freeRegistration (aud_socket_set_t& set, aud_socket_registration_t* registration)
    {
        // The node lies inside the registration, and the socket and interest are read from it, so
        // the list and the array are both updated before the delete.
        auto& interestSet = set.interests[registration->interest];
        aud_list_remove (&registration->node);
        aud_socket_array_remove (&interestSet.sockets, registration->socket);
        delete registration;
    }

    /** While dispatching only marks it, so the walk never meets a freed registration. */
    void removeRegistration (aud_socket_set_t& set, aud_socket_registration_t* registration)
    {
        if (set.dispatching > 0)
        {
            // The registration stays in the list and the array until the dispatch is finished. It
            // therefore still counts towards the limit of 1,024, and registering the socket again
            // meanwhile revives it instead of making a second one.
            registration->state = AUD_SOCKET_REMOVAL_PENDING;
            set.removalPending |= bitOf (registration->interest);
            return;
        }

        freeRegistration (set, registration);
    }

    aud_error_t updateRegistration (aud_socket_set_t& set, aud_socket_registration_t* registration,
                                    aud_socket_callback_t callback, void* context, int mode)
    {
        const auto bit = bitOf (registration->interest);

        // A registration waiting for removal counts as absent: modify only finds nothing, a null
        // callback has nothing left to remove, and a new callback revives it in any other mode,
        // add only included.
        if (registration->state == AUD_SOCKET_REMOVAL_PENDING)
        {
            if (mode == AUD_SOCKET_MODIFY_ONLY)
                return AUD_ERR_NOTFOUND;

            if (callback != nullptr)
            {
                set.changed |= bit;
                registration->callback = callback;
                registration->context = context;
                // Not active at once, so the new callback is not called in the dispatch still
                // running. A callback that removes socket 7 and adds it again takes it from active
                // to removal pending to added in dispatch, and finishing makes it active again.
                registration->state = AUD_SOCKET_ADDED_IN_DISPATCH;
                set.removalPending |= bit;
            }

            return AUD_SUCCESS;
        }

        // Refused before the changed bit is set, so a rejected call leaves no trace.
        if (mode == AUD_SOCKET_ADD_ONLY)
            return AUD_ERR_ALREADY;

        set.changed |= bit;

        if (callback == nullptr)
        {
            removeRegistration (set, registration);
            return AUD_SUCCESS;
        }

        // The state is left alone, so a replacement takes effect immediately: if the running walk
        // has yet to reach this registration, it calls the new callback with the new context.
        registration->callback = callback;
        registration->context = context;
        return AUD_SUCCESS;
    }

    aud_error_t addRegistration (aud_socket_set_t& set, aud_socket_t socket, int interest,
                                 aud_socket_callback_t callback, void* context)
    {
        auto& interestSet = set.interests[interest];

        // Checked before anything is allocated. With room here and no registration found by the
        // caller, adding to the array at the end cannot be refused, and the list and array stay in
        // step.
        if (interestSet.sockets.count >= AUD_SOCKET_SET_SIZE)
            return AUD_ERR_NOBUFS;

        auto* registration = new (std::nothrow) aud_socket_registration_t {};

        if (registration == nullptr)
            return AUD_ERR_NOMEMORY;

        set.changed |= bitOf (interest);
        registration->owner = &set;
        registration->socket = socket;
        registration->interest = interest;
        registration->callback = callback;
        registration->context = context;
        aud_list_node_init (&registration->node, registration);

        // Outside a dispatch the zeroed state already means active. Inside one, the registration
        // goes to the end of the list, where the running walk may still reach it, so its state
        // must hold it back. The removalPending bit marks additions too, because finishing visits
        // only the interest sets whose bit is set.
        if (set.dispatching > 0)
        {
            registration->state = AUD_SOCKET_ADDED_IN_DISPATCH;
            set.removalPending |= bitOf (interest);
        }

        aud_list_append (&interestSet.registrations, &registration->node);
        aud_socket_array_add (&interestSet.sockets, socket);
        return AUD_SUCCESS;
    }
}

//==============================================================================
bool aud_socket_array_contains (const aud_socket_array_t* array, aud_socket_t socket)
{
    if (array == nullptr)
        return false;

    // The array may be the caller's own, so its count is limited to the slots that exist before
    // the search.
    const auto count = std::min (array->count, AUD_SOCKET_SET_SIZE);
    return std::find (array->sockets, array->sockets + count, socket) != array->sockets + count;
}

bool aud_socket_array_add (aud_socket_array_t* array, aud_socket_t socket)
{
    if (array == nullptr || array->count >= AUD_SOCKET_SET_SIZE || aud_socket_array_contains (array, socket))
        return false;

    array->sockets[array->count++] = socket;
    return true;
}

bool aud_socket_array_remove (aud_socket_array_t* array, aud_socket_t socket)
{
    if (array == nullptr)
        return false;

    const auto count = std::min (array->count, AUD_SOCKET_SET_SIZE);
    auto* end = array->sockets + count;
    auto* found = std::find (array->sockets, end, socket);

    if (found == end)
        return false;

    // Closes the gap and keeps the order: taking 7 out of {4, 7, 9} leaves {4, 9}.
    std::copy (found + 1, end, found);
    array->count = count - 1;
    return true;
}

//==============================================================================
aud_error_t aud_socket_set_new (aud_socket_set_t** set)
{
    if (set == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *set = new (std::nothrow) aud_socket_set_t {};
    return *set != nullptr ? AUD_SUCCESS : AUD_ERR_NOMEMORY;
}

aud_error_t aud_socket_set_delete (aud_socket_set_t* set)
{
    if (set == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A callback that tries to delete its own set is refused, as the walk that called it still
    // needs the list.
    if (set->dispatching > 0)
        return AUD_ERR_INVALIDSTATE;

    // Freeing a registration unlinks it, so the head moves on until the list is empty.
    for (auto& interestSet : set->interests)
        while (interestSet.registrations.head != nullptr)
            freeRegistration (*set, registrationOf (interestSet.registrations.head));

    delete set;
    return AUD_SUCCESS;
}

//==============================================================================
aud_error_t aud_event_loop_set_socket (aud_event_loop_t* loop, aud_socket_t socket, int interest,
                                       aud_socket_callback_t callback, void* context, int mode)
{
    auto* set = socketSetOf (loop);

    if (set == nullptr || ! isInterest (interest) || socket == AUD_SOCKET_INVALID
        || mode < AUD_SOCKET_ADD_OR_REPLACE || mode > AUD_SOCKET_ADD_ONLY)
        return AUD_ERR_INVALIDPARAMETER;

    if (auto* registration = findRegistration (set->interests[interest], socket))
        return updateRegistration (*set, registration, callback, context, mode);

    if (mode == AUD_SOCKET_MODIFY_ONLY)
        return AUD_ERR_NOTFOUND;

    // Removing a socket that is not registered succeeds, so a caller may remove one twice.
    if (callback == nullptr)
        return AUD_SUCCESS;

    return addRegistration (*set, socket, interest, callback, context);
}

aud_error_t aud_event_loop_collect_sockets (aud_event_loop_t* loop, int interest, aud_socket_array_t* array)
{
    auto* set = socketSetOf (loop);

    if (set == nullptr || ! isInterest (interest) || array == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Clears the marks of all three interest sets, whichever one is collected.
    set->changed = 0;
    const auto& own = set->interests[interest].sockets;

    // The loop's array holds no duplicates: into an empty array it is a copy.
    if (array->count == 0)
    {
        std::memcpy (array->sockets, own.sockets, own.count * sizeof (aud_socket_t));
        array->count = own.count;
        return AUD_SUCCESS;
    }

    // Merges after the sockets the caller already has. When the array fills up, the remaining
    // sockets are left out and the result is still success.
    for (uint32_t i = 0; i < own.count && array->count < AUD_SOCKET_SET_SIZE; ++i)
        aud_socket_array_add (array, own.sockets[i]);

    return AUD_SUCCESS;
}

aud_error_t aud_event_loop_dispatch_sockets (aud_event_loop_t* loop, int interest, aud_socket_array_t* ready)
{
    auto* set = socketSetOf (loop);

    if (set == nullptr || ! isInterest (interest) || ready == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A depth rather than a flag, since a callback may dispatch again; the inner call must not end
    // the outer one's protection.
    ++set->dispatching;
    bool served = false;

    for (auto* node = set->interests[interest].registrations.head; node != nullptr;)
    {
        // Read before the callback runs. The next registration cannot be freed meanwhile, because
        // removal only marks it while the depth is above zero.
        auto* next = node->next;
        auto* registration = registrationOf (node);

        // The state is tested first, so the socket of a registration that is not active stays in
        // ready.
        if (registration->state == AUD_SOCKET_ACTIVE && aud_socket_array_remove (ready, registration->socket))
        {
            registration->callback (0, registration->socket, interest, registration->context);
            served = true;
        }

        node = next;
    }

    if (served)
        set->dispatched |= bitOf (interest);

    --set->dispatching;
    return AUD_SUCCESS;
}

aud_error_t aud_event_loop_finish_dispatch (aud_event_loop_t* loop)
{
    auto* set = socketSetOf (loop);

    if (set == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Called from inside a callback, this does nothing and keeps the marks for the call that
    // follows the outermost dispatch.
    if (set->dispatching > 0)
        return AUD_SUCCESS;

    set->dispatched = 0;

    for (int interest = 0; interest < AUD_NUM_INTERESTS && set->removalPending != 0; ++interest)
    {
        if ((set->removalPending & bitOf (interest)) == 0)
            continue;

        for (auto* node = set->interests[interest].registrations.head; node != nullptr;)
        {
            // Read first, because freeing the registration also frees the node within it.
            auto* next = node->next;
            auto* registration = registrationOf (node);

            if (registration->state == AUD_SOCKET_REMOVAL_PENDING)
                freeRegistration (*set, registration);
            else if (registration->state == AUD_SOCKET_ADDED_IN_DISPATCH)
                registration->state = AUD_SOCKET_ACTIVE;

            node = next;
        }
    }

    set->removalPending = 0;
    return AUD_SUCCESS;
}

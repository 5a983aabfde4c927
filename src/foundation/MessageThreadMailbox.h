#pragma once

#include <functional>

/**
    Hands calls from any thread to the message thread without taking the
    framework's message-queue lock.

    Every juce::MessageManager::callAsync takes one lock that the message
    thread also takes for each message it handles. With hundreds of device
    threads on a few cores, a thread kept from running while it holds that
    lock (or the allocator's, inside it) made the message thread wait tens of
    milliseconds. Here a call goes into a MessageThreadHandOver (one atomic
    swap); the first call since the last delivery wakes the message thread
    through an event descriptor of the mailbox's own, which the message loop
    watches. The message thread then runs every call handed over.

    Order: the calls run in the order they were posted (one thread's calls
    always in its own order), each after every call posted before it.

    The descriptor is watched from the first delivery on the message thread
    until the framework deletes its DeletedAtShutdown objects (just before it
    deletes the message manager). Until then, the first call posted wakes the
    message thread through the framework's queue once. Calls still waiting
    when the watching ends are dropped, as the framework drops the messages of
    a message manager that goes; a call that touches an object must check that
    the object is still there, as with callAsync.

    Thread: post from any thread; the calls run on the message thread.
*/
namespace MessageThreadMailbox
{
    /** Posts the call to the message thread; it runs after the calls posted
        before it. Never waits for a lock. */
    void post (std::function<void()> call);
}

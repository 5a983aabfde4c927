#pragma once

#include <juce_events/juce_events.h>

/** Receives the coalesced mouse events of XMouseMoveEventFilter. */
class XMouseFilterEventListener
{
public:
    virtual ~XMouseFilterEventListener() = default;

    /** The latest event of a burst (message thread). The kind and the values
        mean what the poster and its listeners agree on. */
    virtual void XfilteredMouseEvent (int eventKind, int value1, int value2, int value3, int value4) = 0;
};

/**
    Coalesces the mouse events of drags on canvases and views, which come
    faster than editors can follow: handlers post every event to the one
    process-wide filter, which keeps only the latest and hands it to its
    listeners 40 ms after the first event of a burst (not after the last, so
    a long drag still updates every 40 ms).

    The pending event is guarded by the filter's lock; delivery, listener
    registration and instance creation belong to the message thread. Posting
    does not allocate. Listeners are not owned, are called from the last added
    to the first, and remove themselves before they die. The Console deletes
    the filter at shutdown.
*/
class XMouseMoveEventFilter : private juce::Timer
{
public:
    ~XMouseMoveEventFilter() override;

    /** The process-wide filter, made on the first call. */
    static XMouseMoveEventFilter* XgetInstance();

    /** Deletes the filter if there is one; the next XgetInstance makes a new one. */
    static void XdeleteInstance();

    /** Replaces any pending event; the first event of a burst starts the 40 ms wait. */
    void XpostMouseEvent (int eventKind, int value1, int value2, int value3, int value4);

    /** Drops the pending event and stops the wait. */
    void XcancelPendingEvent();

    /** Adds a listener; null and one already added are ignored. */
    void XaddListener (XMouseFilterEventListener* listener);
    void XremoveListener (XMouseFilterEventListener* listener);

private:
    XMouseMoveEventFilter() = default;

    void timerCallback() override;
    int currentKind() const;

    bool pending = false;
    int values[4] {};
    juce::Array<XMouseFilterEventListener*> listeners;
    juce::CriticalSection lock;

    // One kind for the whole class, as the posters expect.
    static inline int eventKind = 0;

    static inline XMouseMoveEventFilter* instance = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XMouseMoveEventFilter)
};

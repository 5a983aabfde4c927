#pragma once

#include "transport/ProcessListenerLink.h"
#include "transport/UDPMessageBatch.h"

#include <atomic>
#include <memory>

/**
    One delivery thread ("UDP Processor Thread") of a UDP server's pool.

    The server hands it one message (XassignMessage) or the messages of one
    read of the socket (assignMessages) at a time; the thread passes each, in
    order, to the server's XincomingUDPMessageHandler, which calls the
    server's listeners, with the message's source readable through
    DatagramSource meanwhile, and then waits until it is handed more: one
    wake-up serves every message of a batch. While it is idle the
    server's network-timer tick counts its quiet time (XcheckIdle); after more
    than ten quiet seconds it is marked unavailable, accepts nothing more, and
    the server hands it to XNetworkThreadCleanupManager.

    Ownership: the server's pool owns it until it is handed to the clean-up
    manager. It holds a share of the server's ProcessListenerLink.

    Thread: every public function may be called from any thread; the
    processor's lock guards its flags and buffers. A stop wakes the thread, so
    it is seen at once; an idle processor does not wake by itself.
*/
class XUDPProcessor final : public juce::Thread
{
public:
    /** A processor that delivers to the link's listener. The message buffer
        starts at 2048 bytes. */
    explicit XUDPProcessor (std::shared_ptr<ProcessListenerLink> link);
    ~XUDPProcessor() override;

    /** Takes a copy of a message (of unknown source) and wakes the thread;
        false, taking nothing, when the processor is busy or retiring. The buffer grows to the largest
        message and never shrinks. */
    bool XassignMessage (const void* bytes, int length);

    /** The same for several messages: takes them out of batch (which is left
        empty, with room) and delivers them in order; the processor stays busy
        until the last is delivered. With mayQueue, a busy processor whose
        current delivery is younger than stuckMilliseconds queues them behind
        what it has. False, taking nothing, when it is retiring, or busy and
        may not queue. */
    bool assignMessages (UDPMessageBatch& batch, bool mayQueue = false);

    /** Queues the messages behind what it has, however long its delivery has
        been going: for when every processor is busy and the pool is full, so
        that a burst waits instead of being dropped. False, taking nothing,
        when it is retiring or would hold more than maximumWaitingMessages. */
    bool queueMessages (UDPMessageBatch& batch);

    /** The most messages that may wait in one processor: with the few
        processors a server keeps, room for a site's reports arriving at once. */
    static constexpr int maximumWaitingMessages = 2048;

    /** Messages handed over and not yet delivered (the one being delivered excepted). */
    int getNumWaitingMessages() const;

    /** A delivery that has lasted this long, or messages that have waited
        this long behind deliveries, mark the processor as held up by its
        listener: it queues nothing more, and what waits in it may be taken
        away (takeHeldUpMessages). */
    static constexpr int stuckMilliseconds = 30;

    /** Moves the messages waiting behind a held-up delivery to destination;
        false when none wait there. */
    bool takeHeldUpMessages (UDPMessageBatch& destination);

    /** Whether messages wait behind the current delivery. */
    bool hasWaitingMessages() const;

    /** Called once per network-timer tick. Counts another quiet second when
        the processor is idle; true once it has been quiet for more than ten
        seconds (it is then marked unavailable) or was already unavailable;
        false while it is busy. */
    bool XcheckIdle();

    /** Sets the stop flag and wakes the thread. */
    void XsignalStop();

    void run() override;

private:
    static constexpr int idleLimitMilliseconds = 10000;

    std::shared_ptr<ProcessListenerLink> link;

    bool isHeldUp() const noexcept;

    /** Under the lock: puts the batch behind the messages held when busy,
        else makes it the processor's work; true when the thread is to be woken. */
    bool takeBatch (UDPMessageBatch& batch);
    void deliverAll();

    mutable juce::CriticalSection lock;
    bool available = true;
    bool stopFlag = true;
    std::atomic<bool> busy { false };   // also read without the lock, to pass over a busy processor
    int idleTime = 0;
    UDPMessageBatch messages;
    int nextMessage = 0;            // the next of messages to deliver
    double deliveringSince = 0.0;   // getMillisecondCounterHiRes; 0: not delivering
    double waitingSince = 0.0;      // when the oldest message still waiting was handed over
    juce::MemoryBlock buffer;       // the message being delivered

    JUCE_DECLARE_NON_COPYABLE (XUDPProcessor)
};

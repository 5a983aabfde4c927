/*
 * Tests a single processor, the worker that keeps messages and delivers them to a listener on its
 * own thread, and the link through which it reaches that listener. Several tests leave the thread
 * unstarted on purpose: a message then stays undelivered, which holds the processor busy without
 * any timing. Others start it, wait on the listener's log and stop it again before the listener
 * goes away. The last test cancels a thread in the middle of a delivery and checks in a child
 * process that the unwinding gets through.
 */
#include "transport/XUDPProcessor.h"

#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace
{
    using namespace XTransportTest;

    class RecordingProcessListener final : public XServerProcessListener
    {
    public:
        void XincomingTCPMessageHandler (int, const juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&) override {}

        // Logs only the first length bytes, so anything further in the block does not count as
        // part of the message.
        void XincomingUDPMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8&) override
        {
            log.add (toHex (message.getData(), length));
        }

        MessageLog log;
    };

    struct ProcessorFixture
    {
        // The order of the members matters. They are destroyed in reverse, so the processor goes
        // first, then the link, and the listener they lead to goes last.
        RecordingProcessListener listener;
        std::shared_ptr<ProcessListenerLink> link = std::make_shared<ProcessListenerLink> (listener);
        XUDPProcessor processor { link };

        bool assign (const std::string& hex)
        {
            const auto data = bytes (hex);
            return processor.XassignMessage (data.data(), (int) data.size());
        }
    };
}

TEST (UDPProcessor, RefusesMessagesAndNeverIdlesWhileBusy)
{
    ProcessorFixture f;    // thread not started: the first message stays undelivered

    ASSERT_TRUE (f.assign ("01"));
    EXPECT_FALSE (f.assign ("02")) << "a busy processor took a second message";

    // Twenty ticks is well past the eleven after which a quiet processor retires, so it is the
    // waiting message that keeps this one in service.
    for (int tick = 1; tick <= 20; ++tick)
        EXPECT_FALSE (f.processor.XcheckIdle()) << "busy processor retired at tick " << tick;
}

TEST (UDPProcessor, QueuesBehindABusyDeliveryUpToItsLimitAndDeliversInOrder)
{
    ProcessorFixture f;    // thread not started: nothing is delivered yet

    ASSERT_TRUE (f.assign ("00"));
    EXPECT_EQ (f.processor.getNumWaitingMessages(), 1);

    // Makes count messages of one byte each, numbered from first, so the order of delivery can be
    // read from the bytes. They carry no source.
    const auto batchOf = [] (int first, int count)
    {
        UDPMessageBatch batch;

        for (int i = first; i < first + count; ++i)
        {
            const juce::uint8 byte = (juce::uint8) i;
            batch.add (&byte, 1, {});
        }

        return batch;
    };

    // However long the delivery has been going.
    auto most = batchOf (1, XUDPProcessor::maximumWaitingMessages - 1);
    // One message is waiting already, so a batch of the maximum less one fills the queue exactly.
    // A batch that is accepted is left empty, while a refused one keeps its messages, so the
    // caller can still place them elsewhere.
    ASSERT_TRUE (f.processor.queueMessages (most));
    EXPECT_TRUE (most.isEmpty());
    EXPECT_EQ (f.processor.getNumWaitingMessages(), XUDPProcessor::maximumWaitingMessages);

    auto beyond = batchOf (200, 1);
    EXPECT_FALSE (f.processor.queueMessages (beyond)) << "past its limit";
    EXPECT_EQ (beyond.size(), 1) << "nothing taken";

    ASSERT_TRUE (f.processor.startThread());
    ASSERT_TRUE (f.listener.log.waitForCount ((size_t) XUDPProcessor::maximumWaitingMessages));

    const auto delivered = f.listener.log.get();

    // The first message was 00 and the batch went on from 01, so the entry at index i must be the
    // byte i.
    for (int i = 0; i < XUDPProcessor::maximumWaitingMessages; ++i)
        EXPECT_EQ (delivered[(size_t) i], toHex (std::vector<juce::uint8> { (juce::uint8) i }.data(), 1)) << i;

    f.processor.XsignalStop();
    f.processor.stopThread (2000);
}

TEST (UDPProcessor, RetiresAfterElevenQuietTicksAndThenRefusesMessages)
{
    ProcessorFixture f;

    // Ten ticks pass without retirement and the eleventh brings it. From then on the state is
    // final: the check goes on returning true and messages are refused.
    for (int tick = 1; tick <= 10; ++tick)
        EXPECT_FALSE (f.processor.XcheckIdle()) << "retired after only " << tick << " quiet ticks";

    EXPECT_TRUE (f.processor.XcheckIdle()) << "not retired after 11 quiet ticks";
    EXPECT_FALSE (f.assign ("01")) << "a retiring processor accepted a message";
    EXPECT_TRUE (f.processor.XcheckIdle()) << "a retiring processor became available again";
}

TEST (UDPProcessor, DeliversEachMessageAndAcceptsTheNextAfterwards)
{
    ProcessorFixture f;
    ASSERT_TRUE (f.processor.startThread());

    ASSERT_TRUE (f.assign ("01 02"));
    ASSERT_TRUE (f.listener.log.waitForCount (1));

    // Larger than the initial 2048-byte buffer: the buffer grows.
    std::string large;

    // Takes the first byte of the int, which on a little-endian machine is its low byte, so the
    // text counts from 00 to FF and starts again until it holds 3000 bytes.
    for (int i = 0; i < 3000; ++i)
        large += (i > 0 ? " " : "") + toHex (&i, 1);

    // The log is written inside the listener, a moment before the processor is free again, so the
    // first tries may be refused. A refused try leaves nothing behind, which is why exactly one
    // large message follows.
    ASSERT_TRUE (waitUntil ([&] { return f.assign (large); })) << "never became free again";
    ASSERT_TRUE (f.listener.log.waitForCount (2));

    const auto seen = f.listener.log.get();
    EXPECT_EQ (seen[0], "01 02");
    EXPECT_EQ (seen[1], large);

    f.processor.XsignalStop();
    EXPECT_TRUE (f.processor.stopThread (2000));
}

TEST (UDPProcessor, EachMessagesSourceIsReadableOnlyWhileItIsDelivered)
{
    struct SourceListener final : public XServerProcessListener
    {
        void XincomingTCPMessageHandler (int, const juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&) override {}

        void XincomingUDPMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8&) override
        {
            // The source is read inside the handler, as it is available only during the delivery.
            log.add (toHex (message.getData(), length) + " from " + DatagramSource::current().toString().toStdString());
        }

        MessageLog log;
    } listener;

    auto link = std::make_shared<ProcessListenerLink> (listener);
    XUDPProcessor processor (link);
    UDPMessageBatch batch;
    const juce::uint8 first = 0x01, second = 0x02, third = 0x03;
    batch.add (&first, 1, juce::IPAddress ("127.0.0.2"));
    // The message without a source stands between two that have one. It must read as the null
    // address, which shows that the source before it was not left in place.
    batch.add (&second, 1, {});
    batch.add (&third, 1, juce::IPAddress ("127.0.0.3"));

    ASSERT_TRUE (processor.assignMessages (batch));
    ASSERT_TRUE (processor.startThread());
    ASSERT_TRUE (listener.log.waitForCount (3));
    EXPECT_EQ (listener.log.get(), (std::vector<std::string> { "01 from 127.0.0.2", "02 from 0.0.0.0", "03 from 127.0.0.3" }));

    processor.XsignalStop();
    EXPECT_TRUE (processor.stopThread (2000));
    // The link is shared, so it is cut once the thread has stopped and before the listener it
    // refers to goes out of scope.
    link->cut();
}

TEST (ProcessListenerLink, CallsNothingOnceCut)
{
    RecordingProcessListener listener;
    ProcessListenerLink link (listener);
    juce::MemoryBlock message ("\x41", 1);
    juce::uint8 result = 0;

    link.deliverUDPMessage (message, 1, result);
    link.cut();
    link.deliverUDPMessage (message, 1, result);

    // The size is read without waiting, because the link calls the listener on the calling thread.
    // One entry after two calls shows that the cut stopped the second.
    EXPECT_EQ (listener.log.size(), 1u);
}

// With glibc, cancelling a thread unwinds its stack much like an exception, and a catch-all that
// does not rethrow ends the process. The child exits with 0 only if the listener was entered, the
// thread ended within five seconds, its result says it was cancelled and the listener's frame was
// unwound.
TEST (UDPProcessorDeathTest, ABodyKilledInsideItsListenerPassesTheUnwindOn)
{
    // Killing a thread is for good, so it happens in a child process.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            // Holds the delivery until the thread has been cancelled; the
            // cancellation takes effect at the C library's sleep, below which
            // no sanitized frame lies.
            struct BlockingListener final : public XServerProcessListener
            {
                void XincomingTCPMessageHandler (int, const juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&) override {}

                void XincomingUDPMessageHandler (const juce::MemoryBlock&, int, juce::uint8&) override
                {
                    // Its destructor sets the flag when the handler's frame is left. A normal
                    // return cannot be mistaken for this, since the sleep lasts ten seconds and
                    // the join gives up after five.
                    struct Unwinding { std::atomic<bool>& flag; ~Unwinding() { flag = true; } } unwinding { unwound };
                    entered = true;

                    // Spinning on an atomic is no cancellation point, so a request made meanwhile
                    // stays pending until the sleep.
                    while (! cancelled)
                    {
                    }

                    ::sleep (10);
                }

                // Waited for before the thread is cancelled, so the request cannot take effect
                // before the delivery has begun.
                std::atomic<bool> entered { false };
                // Set only after the cancellation was requested, so the request is already pending
                // when the loop ends.
                std::atomic<bool> cancelled { false };
                std::atomic<bool> unwound { false };
            } listener;

            auto link = std::make_shared<ProcessListenerLink> (listener);
            XUDPProcessor processor (link);
            const juce::uint8 message[] = { 0x01 };
            processor.XassignMessage (message, 1);

            // The body runs on a plain thread, so that only its own code lies
            // between the cancellation and the thread's start, as it is what
            // juce::Thread::stopThread does to a thread that misses its time-out.
            pthread_t thread {};
            pthread_create (&thread, nullptr, [] (void* body) -> void*
            {
                static_cast<XUDPProcessor*> (body)->run();
                // A body that returned normally would give a null result, which the final check
                // tells apart from a cancelled thread.
                return nullptr;
            }, &processor);

            const bool entered = waitUntil ([&] { return listener.entered.load(); }, 5000);
            pthread_cancel (thread);
            listener.cancelled = true;

            void* result = nullptr;
            timespec until {};
            clock_gettime (CLOCK_REALTIME, &until);
            until.tv_sec += 5;
            const bool ended = pthread_timedjoin_np (thread, &result, &until) == 0;
            std::_Exit (entered && ended && result == PTHREAD_CANCELED && listener.unwound ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

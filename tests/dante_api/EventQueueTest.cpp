/*
 * Exercises a queue that carries closures from other threads to the thread calling process(), with
 * a datagram socket as the signal. A push stores a closure and leaves one datagram, the loop sees
 * the socket become readable, and process() reads the datagrams and runs what was waiting. The
 * tests therefore check two things together: which closures ran, and whether the socket is still
 * readable afterwards.
 */
#include "dante_api/EventQueue.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

using dante_api::EventQueue;

namespace
{
    bool isReadable (aud_socket_t socket, int milliseconds = 0)
    {
        // With the default timeout of 0 this is one look that returns at once. A poll error gives
        // -1 and so counts as not readable.
        pollfd entry { socket, POLLIN, 0 };
        return poll (&entry, 1, milliseconds) > 0;
    }

    /** Reads the waiting wake-up datagrams away and counts them. */
    int countWaitingDatagrams (aud_socket_t socket)
    {
        int count = 0;
        uint8_t buffer[16];

        // MSG_DONTWAIT makes recv return -1 on an empty socket, which ends the count. A datagram
        // of another size or pattern ends it too, and has been consumed by then.
        while (recv (socket, buffer, sizeof (buffer), MSG_DONTWAIT) == 4 && buffer[0] == 0xFF && buffer[3] == 0xFF)
            ++count;

        return count;
    }
}

TEST (EventQueue, EachPushLeavesOneWakeUpDatagramOfFourFFBytes)
{
    EventQueue queue;
    ASSERT_NE (queue.getSocket(), AUD_SOCKET_INVALID);
    EXPECT_FALSE (isReadable (queue.getSocket()));

    std::thread pusher ([&queue] {
        for (int i = 0; i < 3; ++i)
            queue.push ([] {});
    });
    pusher.join();

    ASSERT_TRUE (isReadable (queue.getSocket(), 1000));
    EXPECT_EQ (countWaitingDatagrams (queue.getSocket()), 3);
}

TEST (EventQueue, OneProcessDrainsEveryWakeUpAndRunsEachEventOnceInOrder)
{
    EventQueue queue;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;

    std::thread pusher ([&] {
        for (int i = 1; i <= 3; ++i)
            queue.push ([&ran, &threads, i] { ran.push_back (i); threads.push_back (std::this_thread::get_id()); });
    });
    pusher.join();

    ASSERT_TRUE (isReadable (queue.getSocket(), 1000));
    queue.process();

    EXPECT_EQ (ran, (std::vector<int> { 1, 2, 3 }));
    EXPECT_FALSE (isReadable (queue.getSocket())) << "every wake-up datagram was read";

    for (const auto& id : threads)
        EXPECT_EQ (id, std::this_thread::get_id()) << "events run on the processing thread";

    queue.process();
    EXPECT_EQ (ran.size(), 3u) << "nothing runs twice";
}

TEST (EventQueue, AnEventPushedWhileProcessingWaitsForTheNextPass)
{
    EventQueue queue;
    std::vector<int> ran;

    queue.push ([&] {
        ran.push_back (1);
        // This push comes from inside process(), so the queue has to accept one while it runs
        // events.
        queue.push ([&] { ran.push_back (2); });
    });

    queue.process();
    EXPECT_EQ (ran, (std::vector<int> { 1 }));
    EXPECT_TRUE (isReadable (queue.getSocket())) << "its wake-up is still waiting";

    queue.process();
    EXPECT_EQ (ran, (std::vector<int> { 1, 2 }));
}

TEST (EventQueue, ClearDropsPendingEventsWithoutRunningThem)
{
    EventQueue queue;
    int ran = 0;

    queue.push ([&] { ++ran; });
    queue.push ([&] { ++ran; });
    ASSERT_TRUE (isReadable (queue.getSocket(), 1000));

    queue.clear();
    EXPECT_FALSE (isReadable (queue.getSocket()));

    queue.process();
    EXPECT_EQ (ran, 0);
}

TEST (EventQueue, StrayDatagramsOnlyWakeTheLoop)
{
    EventQueue queue;
    int ran = 0;

    aud_sockaddr_t address {};
    socklen_t length = sizeof (address.in);
    ASSERT_EQ (getsockname (queue.getSocket(), (sockaddr*) &address.in, &length), 0);

    const int stranger = socket (AF_INET, SOCK_DGRAM, 0);
    // These 2000 bytes are sent before the push below, so process() has to get past them to run
    // the event.
    const std::vector<uint8_t> large (2000, 0x41);
    ASSERT_EQ (sendto (stranger, large.data(), large.size(), 0, (const sockaddr*) &address.in, length), (ssize_t) large.size());
    close (stranger);

    queue.push ([&] { ++ran; });
    ASSERT_TRUE (isReadable (queue.getSocket(), 1000));
    queue.process();

    EXPECT_EQ (ran, 1);
    EXPECT_FALSE (isReadable (queue.getSocket())) << "a datagram larger than a wake-up is read away too";
}

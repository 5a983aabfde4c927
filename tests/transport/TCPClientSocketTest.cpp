/*
 * Runs tables of cases against a TCPClientSocket and compares the outcome, the time taken, the
 * connected flag and the raw handle with what each row expects. The first test uses the connect
 * that waits up to a limit; the second begins a connect, then polls until it settles or a second
 * has passed. Both aim at local ports held open by helper objects that outlive the sockets.
 */
#include "transport/TCPClientSocket.h"

#include "XFakeRackDevice.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace
{
    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }
}

TEST (TCPClientSocket, ConnectsOnlyToADottedAddressThatTakesTheConnectionWithinTheTime)
{
    XFakeRackDevice listening;
    XRefusingTcpPort closed;
    XUnacceptingTcpPort dropping;
    ASSERT_TRUE (listening.isListening());
    // A port of 0 here would let the closed-port row pass for the wrong reason, since port 0 is
    // itself a row expected to fail.
    ASSERT_GT (closed.getPort(), 0);
    ASSERT_GT (dropping.getPort(), 0);

    struct Case
    {
        const char* name;
        juce::String address;
        int port;
        bool connects;
        // Milliseconds, lower bound included and upper excluded. With the 500 ms limit below, the
        // dropped attempt must take from 450 up to 2000, so giving up at once fails the row.
        double atLeast, below;
    };

    const Case cases[] = {
        { "a listening peer", "127.0.0.1", listening.getPort(), true, 0.0, 2000.0 },
        { "a closed port", "127.0.0.1", closed.getPort(), false, 0.0, 2000.0 },
        { "a peer that drops the attempt: the time given", "127.0.0.1", dropping.getPort(), false, 450.0, 2000.0 },
        { "a name, never looked up (it would name the listening peer)", "localhost", listening.getPort(), false, 0.0, 2000.0 },
        { "five numbers", "127.0.0.1.1", listening.getPort(), false, 0.0, 2000.0 },
        { "port 0", "127.0.0.1", 0, false, 0.0, 2000.0 },
        { "port 65536", "127.0.0.1", 65536, false, 0.0, 2000.0 },
    };

    for (const auto& c : cases)
    {
        TCPClientSocket socket;
        const auto started = now();
        EXPECT_EQ (socket.connect (c.address, c.port, 500), c.connects) << c.name;
        const auto elapsed = now() - started;

        EXPECT_GE (elapsed, c.atLeast) << c.name;
        EXPECT_LT (elapsed, c.below) << c.name;
        EXPECT_EQ (socket.isConnected(), c.connects) << c.name;
        // A failed connect must leave no descriptor behind, so the handle is negative in each row
        // that doesn't connect.
        EXPECT_EQ (socket.getRawSocketHandle() >= 0, c.connects) << c.name;

        // Connected, it blocks, as a connection's reads and writes expect.
        if (c.connects)
            EXPECT_EQ (::fcntl (socket.getRawSocketHandle(), F_GETFL) & O_NONBLOCK, 0) << c.name;
    }
}

TEST (TCPClientSocket, AConnectBegunWithoutWaitingEndsWhenThePeerAnswersOrRefuses)
{
    XFakeRackDevice listening;
    XRefusingTcpPort closed;
    XUnacceptingTcpPort dropping;
    ASSERT_TRUE (listening.isListening());

    struct Case
    {
        const char* name;
        int port;
        TCPClientSocket::Connect ending;
    };

    const Case cases[] = {
        { "a listening peer", listening.getPort(), TCPClientSocket::Connect::connected },
        { "a closed port", closed.getPort(), TCPClientSocket::Connect::failed },
        { "a peer that drops the attempt", dropping.getPort(), TCPClientSocket::Connect::underWay },
    };

    for (const auto& c : cases)
    {
        TCPClientSocket socket;
        const auto started = now();
        auto progress = socket.beginConnect ("127.0.0.1", c.port);
        EXPECT_LT (now() - started, 500.0) << c.name << ": the begin waited";

        // Looked at now and then for a second, as a poller's passes would.
        while (progress == TCPClientSocket::Connect::underWay && now() - started < 1000.0)
        {
            juce::Thread::sleep (10);
            // A dropped attempt stays underWay, so only the 1000 ms bound ends its loop.
            progress = socket.finishConnect();
        }

        EXPECT_EQ (progress, c.ending) << c.name;
        EXPECT_EQ (socket.isConnected(), c.ending == TCPClientSocket::Connect::connected) << c.name;
        // Unlike the waiting connect, an attempt still underWay keeps its handle; only failed
        // gives it up.
        EXPECT_EQ (socket.getRawSocketHandle() < 0, c.ending == TCPClientSocket::Connect::failed) << c.name;
    }
}

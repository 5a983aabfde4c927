/*
 * Runs a loopback TCP peer whose own thread loops over accepting a connection, reading, cutting
 * the bytes into frames and answering them. Calls from the test thread meet that thread in state
 * shared under one lock: scripted replies and reading pace go in, recorded frames, times and bytes
 * come out. Closed connections stay in the list, marked as not open. The wait functions poll this
 * state until it fits or time runs out. Two further classes hold a loopback port with bare
 * sockets, one refusing connects, the other leaving them hanging.
 */
#include "XFakeRackDevice.h"
#include "XTestSocketWriting.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    constexpr juce::uint8 escapeByte = 0x1B;
    constexpr juce::uint8 endByte = 0x0D;
    constexpr int pushTimeoutMilliseconds = 5000;
    constexpr int stopTimeoutMilliseconds = 5000;

    // Polls about once a millisecond. The conditions passed here take the device's lock for
    // themselves, so a caller must not hold it while waiting: the device thread could then change
    // nothing.
    bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

        while (! condition())
        {
            // The last look counts a condition that came true during the final sleep.
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return condition();

            juce::Thread::sleep (1);
        }

        return true;
    }

    // Expects a whole frame, ESC first and CR last. For ESC "Get a" CR the blank is at index 4, so
    // the word has 4 - 1 = 3 bytes, "Get". Without a blank the word runs up to the CR.
    juce::String commandWordOf (const XFakeRackDevice::Bytes& frame)
    {
        const auto blank = std::find (frame.begin() + 1, frame.end(), (juce::uint8) ' ');
        const auto wordEnd = blank != frame.end() ? blank : frame.end() - 1;
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (frame.data()) + 1,
                                       (int) (wordEnd - frame.begin()) - 1);
    }
}

//==============================================================================
XFakeRackDevice::XFakeRackDevice (int requestedPort, int receiveBufferBytes)
    : juce::Thread ("Fake rack device")
{
    listening = listener.createListener (requestedPort, "127.0.0.1");

    // On failure no thread starts and the port stays 0; isListening() tells the test.
    if (! listening)
        return;

    // With a requested port of 0 the system picks one, so the real number must be asked for after
    // binding.
    port = listener.getBoundPort();

    // Accepted connections take their buffer sizes from the listening socket.
    if (receiveBufferBytes > 0)
        ::setsockopt (listener.getRawSocketHandle(), SOL_SOCKET, SO_RCVBUF,
                      &receiveBufferBytes, (socklen_t) sizeof (receiveBufferBytes));

    // Comes last: the thread uses the listener at once, and the port and the listening flag are
    // read without the lock because they no longer change from here on.
    startThread();
}

XFakeRackDevice::~XFakeRackDevice()
{
    // Stops the thread before taking the lock, since each round of run() needs that lock to
    // finish. Only then can the sockets be closed with nobody reading them.
    stopThread (stopTimeoutMilliseconds);

    const juce::ScopedLock sl (lock);

    for (auto& connection : connections)
        xclose (*connection, false);

    listener.close();
}

//==============================================================================
void XFakeRackDevice::queueReply (Bytes reply)
{
    const juce::ScopedLock sl (lock);
    queuedReplies.push_back (std::move (reply));
}

void XFakeRackDevice::setStandingReply (const juce::String& commandWord, Bytes reply)
{
    const juce::ScopedLock sl (lock);
    standingReplies[commandWord] = std::move (reply);
}

XFakeRackDevice::Answering XFakeRackDevice::answerWith (Answerer answerer)
{
    return XFakeAnswerSlot<Answerer>::give (answers, std::move (answerer));
}

void XFakeRackDevice::setReadPieceSize (int bytes)
{
    const juce::ScopedLock sl (lock);
    // The upper bound is the size of the buffer in run(), which a larger read would overrun. The
    // lower bound matters too: a read of 0 bytes would look like a closed peer in xreadFrom.
    readPieceSize = juce::jlimit (1, 65536, bytes);
}

void XFakeRackDevice::setReadInterval (int milliseconds)
{
    const juce::ScopedLock sl (lock);
    readInterval = juce::jmax (0, milliseconds);
}

void XFakeRackDevice::setReading (bool shouldRead)
{
    const juce::ScopedLock sl (lock);
    // While this is false xreadFrom is not called, so a peer that closes its side goes unnoticed
    // as well and still counts as open.
    reading = shouldRead;
}

// Holds the lock while writing, so pushed bytes cannot land in the middle of a reply from the
// device thread. A failure on one connection does not keep the others from getting the bytes; with
// no open connection the result is true.
bool XFakeRackDevice::sendToAll (const Bytes& bytes)
{
    const juce::ScopedLock sl (lock);
    bool allSent = true;

    for (auto& connection : connections)
        if (connection->open && ! XwriteAllToSocket (*connection->socket, bytes, pushTimeoutMilliseconds))
            allSent = false;

    return allSent;
}

void XFakeRackDevice::hangUpOnFramesStarting (const juce::String& frameStart)
{
    const juce::ScopedLock sl (lock);
    hangUpStart = frameStart;
}

void XFakeRackDevice::closeConnections (bool reset)
{
    const juce::ScopedLock sl (lock);

    for (auto& connection : connections)
        xclose (*connection, reset);
}

//==============================================================================
std::vector<XFakeRackDevice::Bytes> XFakeRackDevice::getFrames() const
{
    const juce::ScopedLock sl (lock);
    return frames;
}

std::vector<double> XFakeRackDevice::getFrameTimes() const
{
    const juce::ScopedLock sl (lock);
    return frameTimes;
}

XFakeRackDevice::Bytes XFakeRackDevice::getReceivedBytes() const
{
    const juce::ScopedLock sl (lock);
    return receivedBytes;
}

int XFakeRackDevice::getAcceptedCount() const
{
    const juce::ScopedLock sl (lock);
    return acceptedCount;
}

int XFakeRackDevice::getOpenCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) std::count_if (connections.begin(), connections.end(),
                                [] (const auto& connection) { return connection->open; });
}

bool XFakeRackDevice::waitForFrames (size_t count, int timeoutMilliseconds) const
{
    return waitFor ([&] { return getFrames().size() >= count; }, timeoutMilliseconds);
}

bool XFakeRackDevice::waitForReceivedBytes (size_t count, int timeoutMilliseconds) const
{
    // Compares the size under the lock instead of calling getReceivedBytes(), which would copy the
    // whole record on every poll.
    return waitFor ([&]
    {
        const juce::ScopedLock sl (lock);
        return receivedBytes.size() >= count;
    }, timeoutMilliseconds);
}

bool XFakeRackDevice::waitForAccepted (int count, int timeoutMilliseconds) const
{
    return waitFor ([&] { return getAcceptedCount() >= count; }, timeoutMilliseconds);
}

// Waits for the exact number, as the open count can fall as well as rise. A count of 0 is met at
// once if nothing has connected yet.
bool XFakeRackDevice::waitForOpenCount (int count, int timeoutMilliseconds) const
{
    return waitFor ([&] { return getOpenCount() == count; }, timeoutMilliseconds);
}

// The blank is written even when the body is empty: "KeepAlive" alone gives ESC, 9 letters, a
// blank and CR, 12 bytes. Text goes in unescaped, so a CR inside it would end the frame early for
// a reader that cuts at CR.
XFakeRackDevice::Bytes XFakeRackDevice::frame (const juce::String& commandWord, const juce::String& body)
{
    Bytes bytes { escapeByte };
    const auto append = [&bytes] (const juce::String& text)
    {
        auto* utf8 = text.toRawUTF8();
        bytes.insert (bytes.end(), utf8, utf8 + text.getNumBytesAsUTF8());
    };

    append (commandWord);
    bytes.push_back (' ');
    append (body);
    bytes.push_back (endByte);
    return bytes;
}

XFakeRackDevice::Bytes XFakeRackDevice::textFrame (const juce::String& commandWord, const Segments& segments)
{
    Bytes bytes { escapeByte };
    const auto append = [&bytes] (const juce::String& text)
    {
        auto* utf8 = text.toRawUTF8();
        bytes.insert (bytes.end(), utf8, utf8 + text.getNumBytesAsUTF8());
    };

    append (commandWord);
    bytes.push_back (' ');

    for (size_t i = 0; i < segments.size(); ++i)
    {
        // The ';' stands between segments and follows the zero byte of the one before: "/a" = "1"
        // and "/b" = "2" become "/a:1", 0x00, ";/b:2", 0x00.
        if (i > 0)
            bytes.push_back (';');

        append (segments[i].first + ":" + segments[i].second);
        bytes.push_back (0x00);
    }

    bytes.push_back (endByte);
    return bytes;
}

XFakeRackDevice::Segments XFakeRackDevice::heartBeatSegments (const juce::String& macText, const juce::String& ipText,
                                                              int controlPort, int status)
{
    return { { "/Int/SrcMac", macText }, { "/Int/DestMac", "00-00-00-00-00-00" }, { "/Sys/Ip", ipText },
             { "/Sys/CtrlPort", juce::String (controlPort) }, { "/Sys/Status", juce::String (status) },
             { "/Dev/Model", "DVK-4800" }, { "/Sys/Gateway", "127.0.0.254" }, { "/Sys/Subnet", "255.0.0.0" },
             { "/Sys/Dhcp", "0" } };
}

bool XFakeRackDevice::sendHeartBeat (int udpPort, const juce::String& macText, int status)
{
    return sendDatagram (udpPort, textFrame ("HeartBeat", heartBeatSegments (macText, "127.0.0.1", port, status)));
}

//==============================================================================
void XFakeRackDevice::run()
{
    // Must hold the largest piece setReadPieceSize allows, 65536 bytes.
    juce::HeapBlock<juce::uint8> buffer (65536);
    bool busy = false;

    while (! threadShouldExit())
    {
        // While bytes keep coming the accept check does not wait, so that small reads stay fast.
        if (listener.waitUntilReady (true, busy ? 0 : 2) == 1)
        {
            if (auto* accepted = listener.waitForNextConnection())
            {
                auto connection = std::make_unique<Connection>();
                connection->socket.reset (accepted);

                // Taken only once the connection is ready to be listed. Waiting for a peer with
                // the lock held would block the test's calls.
                const juce::ScopedLock sl (lock);
                connections.push_back (std::move (connection));
                ++acceptedCount;
            }
        }

        const juce::ScopedLock sl (lock);
        const auto before = receivedBytes.size();

        if (reading)
            for (auto& connection : connections)
                if (connection->open)
                    xreadFrom (*connection, buffer.get());

        // Growth of the byte record shows whether this round read anything; an idle round lets the
        // next accept check wait 2 ms, which keeps the loop from spinning.
        busy = receivedBytes.size() != before;
    }
}

// Called with the lock held, so it must not wait for data. A connection not yet due, or with
// nothing to read, is left for a later round.
void XFakeRackDevice::xreadFrom (Connection& connection, juce::uint8* buffer)
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (now < connection.nextRead)
        return;

    const int ready = connection.socket->waitUntilReady (true, 0);

    if (ready == 0)
        return;

    // A socket error reported by the wait is turned into -1, so that it closes the connection just
    // as a failed read does.
    const int got = ready == 1 ? connection.socket->read (buffer, readPieceSize, false) : -1;

    // Readable but nothing to read: the peer has closed its side.
    if (got <= 0)
    {
        xclose (connection, false);
        return;
    }

    // Counts from the start of this read: with an interval of 1000, a read at 5000 ms allows the
    // next at 6000 ms. The initial 0 lets the first read happen immediately.
    connection.nextRead = now + readInterval;
    receivedBytes.insert (receivedBytes.end(), buffer, buffer + got);
    // Unfinished frames are kept per connection, because pieces from several peers may arrive
    // interleaved.
    connection.pending.insert (connection.pending.end(), buffer, buffer + got);
    xtakeFrames (connection);
}

// Takes out every complete frame and leaves an unfinished one for the next read. Two frames in one
// piece are both handled here, and a frame split over many pieces is handled when its CR comes.
void XFakeRackDevice::xtakeFrames (Connection& connection)
{
    auto& pending = connection.pending;

    while (! pending.empty())
    {
        if (pending.front() != escapeByte)
        {
            // Bytes ahead of an ESC belong to no frame and are dropped; without an ESC everything
            // pending goes and the loop ends. They remain in receivedBytes.
            const auto escape = std::find (pending.begin(), pending.end(), escapeByte);
            pending.erase (pending.begin(), escape);
            connection.scanFrom = 1;
            continue;
        }

        const auto from = pending.begin() + (std::ptrdiff_t) std::min (connection.scanFrom, pending.size());
        const auto end = std::find (from, pending.end(), endByte);

        if (end == pending.end())
        {
            // Remembers how far the search for CR got, so that a long frame arriving byte by byte
            // is not searched from its start each time.
            connection.scanFrom = pending.size();
            return;
        }

        Bytes received (pending.begin(), end + 1);
        // Removed before answering, so pending already begins behind this frame. Frames that
        // follow are still recorded even if the answer closes the connection.
        pending.erase (pending.begin(), end + 1);
        connection.scanFrom = 1;

        frames.push_back (received);
        frameTimes.push_back (juce::Time::getMillisecondCounterHiRes());
        xanswer (connection, received);
    }
}

// Tries the hang-up first, then the answerer, the standing reply and the queue. Runs on the device
// thread with the lock held, so an answerer must not wait for a test thread that needs the device.
void XFakeRackDevice::xanswer (Connection& connection, const Bytes& received)
{
    const auto length = hangUpStart.getNumBytesAsUTF8();

    // The frame must be longer than the text because its first byte is ESC: a 3-byte start needs
    // at least 4 bytes, or the comparison would run past the end.
    if (length > 0 && received.size() > length
        && std::equal (hangUpStart.toRawUTF8(), hangUpStart.toRawUTF8() + length, received.begin() + 1))
    {
        xclose (connection, true);
        return;
    }

    Bytes reply = answers->ask ([] { return Bytes(); }, received);

    if (reply.empty())
    {
        // A matching entry decides even when its reply is empty: the device then stays silent and
        // the queue keeps its next reply for another frame.
        if (auto standing = standingReplies.find (commandWordOf (received)); standing != standingReplies.end())
        {
            reply = standing->second;
        }
        else if (! queuedReplies.empty())
        {
            reply = std::move (queuedReplies.front());
            queuedReplies.pop_front();
        }
    }

    // The connection may have been closed by an earlier frame of the same read; its reply is then
    // used up without being sent.
    if (! reply.empty() && connection.open)
        XwriteAllToSocket (*connection.socket, reply, pushTimeoutMilliseconds);
}

void XFakeRackDevice::xclose (Connection& connection, bool reset)
{
    if (! connection.open)
        return;

    if (reset)
    {
        // Lingering switched on with a time of 0 makes close() drop unsent data and send a reset
        // instead of an orderly end. It has to be set before the socket closes.
        const linger abortive { 1, 0 };
        ::setsockopt (connection.socket->getRawSocketHandle(), SOL_SOCKET, SO_LINGER,
                      &abortive, (socklen_t) sizeof (abortive));
    }

    connection.socket->close();
    connection.open = false;
}

//==============================================================================
XRefusingTcpPort::XRefusingTcpPort()
{
    // Binds without ever calling listen(), which reserves the port while the system refuses
    // connects to it. Port 0 lets the system choose, and getsockname() reads the choice back.
    handle = ::socket (AF_INET, SOCK_STREAM, 0);

    if (handle < 0)
        return;

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof (address);

    if (::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
         && ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) == 0)
        port = ntohs (address.sin_port);
    else
        release();
}

XRefusingTcpPort::~XRefusingTcpPort()
{
    release();
}

// May be called repeatedly, as the destructor calls it again. The port number is kept, so
// getPort() still tells a fake device where to listen.
void XRefusingTcpPort::release()
{
    if (handle >= 0)
        ::close (handle);

    handle = -1;
}

//==============================================================================
XUnacceptingTcpPort::XUnacceptingTcpPort (const juce::String& loopbackAddress)
{
    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    filler = ::socket (AF_INET, SOCK_STREAM, 0);

    // After any early return the port stays 0, and the destructor closes whichever socket was
    // made.
    if (listener < 0 || filler < 0)
        return;

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    socklen_t length = sizeof (address);

    // Loopback only: nothing else is ever touched.
    if (::inet_pton (AF_INET, loopbackAddress.toRawUTF8(), &address.sin_addr) != 1
         || (ntohl (address.sin_addr.s_addr) >> 24) != 127)
        return;

    // A backlog of 0 queues one connection; the filler takes that place, and
    // the kernel drops the handshakes of every later connect.
    if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
         && ::listen (listener, 0) == 0
         && ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) == 0
         && ::connect (filler, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
        port = ntohs (address.sin_port);
}

// Matches on the remote port and state alone. For "0100007F:1F90" the part behind the colon is hex
// 1F90, port 8080. The filler's own connection is established, so it is not counted; if the table
// cannot be opened, the result is 0.
int XUnacceptingTcpPort::countConnectsUnderWay() const
{
    constexpr int synSent = 2;
    std::ifstream table ("/proc/net/tcp");
    std::string line;
    std::getline (table, line); // the heading
    int count = 0;

    // "sl local_address rem_address st ...", addresses as hex "0100007F:1F90", the state in hex.
    while (std::getline (table, line))
    {
        std::istringstream fields (line);
        std::string slot, local, remote, state;

        if (! (fields >> slot >> local >> remote >> state))
            continue;

        const auto colon = remote.find (':');

        if (colon != std::string::npos && std::stoi (remote.substr (colon + 1), nullptr, 16) == port
             && std::stoi (state, nullptr, 16) == synSent)
            ++count;
    }

    return count;
}

XUnacceptingTcpPort::~XUnacceptingTcpPort()
{
    if (filler >= 0)
        ::close (filler);

    if (listener >= 0)
        ::close (listener);
}

/*
 * Implements a request-and-reply TCP client whose connections are keyed by device id, address and
 * port. Blocking calls borrow a connection, use it and give it back before they return, while
 * startRequest and startStartupMessage hand callbacks to the table and let those finish the work.
 * Both request paths try once more when the device answers that it is busy, provided the caller's
 * total time allows it. Messages delivered by connections reach the listeners through
 * ForwardingLink. The settings for new connections are guarded by settingsLock and copied whenever
 * one is made.
 */
#include "transport/XTCPDravikClient.h"

#include "foundation/XByteBlocks.h"
#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"
#include "transport/rack/XDravikMessage.h"

#include <charconv>
#include <cstring>

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

//==============================================================================
/**
    What connections deliver to instead of the client itself. Connections keep
    it alive, and retired ones may still deliver while the clean-up manager
    stops them; the client cuts it when it goes, after which nothing reaches
    the client.
*/
class XTCPDravikClient::ForwardingLink final : public XDravikProtocolListener
{
public:
    explicit ForwardingLink (XTCPDravikClient& owner) : client (&owner) {}

    void XdravikMessageHandler (juce::uint64 deviceId, const juce::String& address, int port,
                                const juce::MemoryBlock& message, int length) override
    {
        // Held for the whole call into the client and not just for the null test, so that cut()
        // cannot return while a listener is still running. As a read lock it lets several
        // connections forward at the same time.
        const juce::ScopedReadLock sl (lock);

        if (client != nullptr)
            client->XdravikMessageHandler (deviceId, address, port, message, length);
    }

    /** Waits for forwardings in progress; afterwards the client is never called. */
    void cut()
    {
        const juce::ScopedWriteLock sl (lock);
        client = nullptr;
    }

private:
    juce::ReadWriteLock lock;
    // Guarded by lock; null once cut() has run.
    XTCPDravikClient* client;
};

//==============================================================================
XTCPDravikClient::XTCPDravikClient()
    : table ("XTCPDravikClient", *this, std::make_shared<ForwardingLink> (*this))
{
}

XTCPDravikClient::~XTCPDravikClient() = default;

// Puts the device id in front of the endpoint, so that two devices reached at the same address and
// port get separate connections. Device 7 gets the prefix "7:".
juce::String XTCPDravikClient::endpointKey (juce::uint64 deviceId, const juce::String& address, int port)
{
    // A 64-bit id has at most 20 decimal digits. to_chars may fill 22 of the 24 bytes, which
    // leaves room for the colon and a terminating zero. That zero comes from the initialiser,
    // since to_chars writes none.
    char prefix[24] = {};
    auto* end = std::to_chars (prefix, prefix + sizeof (prefix) - 2, deviceId).ptr;
    *end = ':';
    return Table::endpointKey (address, port, prefix);
}

//==============================================================================
void XTCPDravikClient::XstartClient (bool isAsynchronous, const void* periodic, int periodicLength)
{
    {
        // The flag and the periodic message change under one lock, so that makeConnection never
        // pairs the flag of one start with the message of another.
        const juce::ScopedLock sl (settingsLock);
        asynchronous = isAsynchronous;

        // A null or empty message clears what an earlier start may have left.
        if (periodic != nullptr && periodicLength > 0)
            periodicMessage.replaceAll (periodic, (size_t) periodicLength);
        else
            periodicMessage.reset();
    }

    // Comes after the settings: lending succeeds from here on, and a connection formed earlier
    // would get the old ones.
    table.start();
}

void XTCPDravikClient::XstopClient()
{
    table.stop();
}

void XTCPDravikClient::XsetIdleTimeout (int milliseconds)
{
    table.setIdleTimeout (milliseconds);
}

void XTCPDravikClient::setBusyRetryDelay (int milliseconds)
{
    // Clamped at 0, because with a negative delay the test of time left against delay could pass
    // after the deadline.
    busyRetryDelay = juce::jmax (0, milliseconds);
}

void XTCPDravikClient::setConnectionTiming (const XTCPDravikClientConnection::Timing& timing)
{
    table.setConnectionTiming (timing);
}

void XTCPDravikClient::XaddListener (XDravikProtocolListener* listener)
{
    listeners.add (listener);
}

void XTCPDravikClient::XremoveListener (XDravikProtocolListener* listener)
{
    listeners.remove (listener);
}

//==============================================================================
XTCPDravikClientConnection* XTCPDravikClient::xgetConnection (juce::uint64 deviceId, const juce::String& address,
                                                              int port, bool closeWhenIdle, bool create,
                                                              bool& created)
{
    return table.lend (endpointKey (deviceId, address, port), closeWhenIdle, create, created,
                       [&] (const XTCPDravikClientConnection::Timing& timing)
                       {
                           return connect (deviceId, address, port, timing);
                       });
}

// Forms a connection for the blocking path. The connect is over when makeConnection returns, so
// XisActive can tell at once whether to announce it. A failed connection is returned as well,
// inactive, and left for the table to deal with.
std::unique_ptr<XTCPDravikClientConnection> XTCPDravikClient::connect (juce::uint64 deviceId,
                                                                       const juce::String& address, int port,
                                                                       const XTCPDravikClientConnection::Timing& timing)
{
    auto formed = makeConnection (deviceId, address, port, timing, XTCPDravikClientConnection::Connect::waiting);

    if (formed->XisActive())
        announceFormed (deviceId, address, port);

    return formed;
}

std::unique_ptr<XTCPDravikClientConnection> XTCPDravikClient::makeConnection (juce::uint64 deviceId,
                                                                              const juce::String& address, int port,
                                                                              const XTCPDravikClientConnection::Timing& timing,
                                                                              XTCPDravikClientConnection::Connect how)
{
    bool isAsynchronous = false;
    juce::MemoryBlock periodic;

    {
        // The lock covers only the copying. It is released before the constructor runs, which may
        // wait for the network and would otherwise hold up XstartClient and other connects.
        const juce::ScopedLock sl (settingsLock);
        isAsynchronous = asynchronous;
        XUtility::XcopyBytes (periodic, periodicMessage);
    }

    return std::make_unique<XTCPDravikClientConnection> (deviceId, address, port, isAsynchronous, periodic.getData(),
                                                         (int) periodic.getSize(), timing, how);
}

void XTCPDravikClient::announceFormed (juce::uint64 deviceId, const juce::String& address, int port)
{
    // Both ways of connecting end here: connect calls it directly, the asynchronous calls from the
    // callback they give the table for a formed connection.
    listeners.callOnCopy ([&] (XDravikProtocolListener& listener)
    {
        listener.connectionFormed (deviceId, address, port);
    });
}

XTCPDravikClientConnection* XTCPDravikClient::lendForRequest (juce::uint64 deviceId, const juce::String& address,
                                                              int port, juce::uint64 onlyOnConnection)
{
    // A non-zero serial ties the request to that very connection. No factory is passed, so if it
    // is gone the caller gets null instead of a fresh connection. Serial 0 accepts whichever
    // connection the endpoint has, or forms one.
    if (onlyOnConnection != 0)
        return table.lendOnly (endpointKey (deviceId, address, port), onlyOnConnection, false);

    bool created = false;
    return xgetConnection (deviceId, address, port, false, true, created);
}

void XTCPDravikClient::XreleaseConnection (XTCPDravikClientConnection* connection)
{
    table.release (connection);
}

//==============================================================================
bool XTCPDravikClient::xisBusyReply (const juce::MemoryBlock& reply, int length)
{
    // A reply counts as busy when it is an error message whose first segment has exactly this
    // target and this value. A value of "1" or "100" fails the length comparison, and later
    // segments are not looked at.
    static constexpr char busyTarget[] = "/Int/Error";
    static constexpr char busyValue[] = "10";

    // Callers pass the result of a request as length, so a failure (-1) or an empty reply ends
    // here, before the cast to an unsigned size. The comparison with the block's size keeps the
    // parser within the bytes held.
    if (length <= 0 || (size_t) length > reply.getSize()
         || XDravikMessage::XdetermineCommand (reply.getData(), length) != XdravikCommandError)
        return false;

    XDravikNumericMessage message;

    if (! message.XinterpretMessageBuffer (reply.getData(), length))
        return false;

    const juce::uint8* target = nullptr;
    const juce::uint8* value = nullptr;
    int targetLength = 0;
    int valueLength = 0;

    // Lengths are compared before memcmp, so it never reads past a shorter target or value. sizeof
    // counts the terminating zero, hence the minus 1: 10 bytes for the target, 2 for the value.
    return message.XinterpretNextSegment (target, targetLength, value, valueLength)
        && targetLength == (int) sizeof (busyTarget) - 1
        && std::memcmp (target, busyTarget, (size_t) targetLength) == 0
        && value != nullptr
        && valueLength == (int) sizeof (busyValue) - 1
        && std::memcmp (value, busyValue, (size_t) valueLength) == 0;
}

int XTCPDravikClient::XsendMessageAndGetReply (juce::uint64 deviceId, const juce::String& address, int port,
                                               const void* bytes, int length, juce::MemoryBlock& reply,
                                               int& replyLength, int replyTimeoutMilliseconds, int totalMilliseconds,
                                               bool* closedByPeer, juce::uint64 onlyOnConnection)
{
    // Cleared before anything can fail, so the caller never sees a leftover; only a failed request
    // on a lent connection can set it to true.
    if (closedByPeer != nullptr)
        *closedByPeer = false;

    auto* connection = lendForRequest (deviceId, address, port, onlyOnConnection);

    if (connection == nullptr)
    {
        logError ("XTCPDravikClient->XsendMessageAndGetReply: Failed to get connection to IP :"
                  + address + ":" + juce::String (port));
        replyLength = 0;
        return -1;
    }

    // A deadline of 0.0 stands for no limit. The clock starts once the connection is lent, so time
    // spent connecting is not charged to totalMilliseconds.
    const auto deadline = totalMilliseconds > 0 ? juce::Time::getMillisecondCounterHiRes() + totalMilliseconds : 0.0;
    const auto timeLeft = [deadline] { return juce::roundToInt (deadline - juce::Time::getMillisecondCounterHiRes()); };

    int result = connection->XsendMessageAndGetReply (bytes, length, reply, replyLength, replyTimeoutMilliseconds,
                                                      totalMilliseconds);

    if (xisBusyReply (reply, result))
    {
        logError ("XTCPDravikClient->XsendMessageAndGetReply: Detect device busy and temperory not accepting command. IP:"
                  + address + ":" + juce::String (port));

        // Read once, so that the test and the pause agree even if setBusyRetryDelay is called in
        // between.
        const int delay = busyRetryDelay;

        // A retry that could not end before the deadline is not made.
        if (deadline == 0.0 || timeLeft() > delay)
        {
            // With a total of 5000 ms and a delay of 2000 ms, a busy reply after 1000 ms leaves
            // 4000, so the retry is made with about 2000 ms to go. After 3500 ms only 1500 are
            // left and the request fails. The connection stays lent during the pause, so the retry
            // uses the same one.
            table.pause (delay);
            // The time left is raised to at least 1, since the pause may overrun and 0 would mean
            // no limit. A second busy reply is returned to the caller as it came.
            result = connection->XsendMessageAndGetReply (bytes, length, reply, replyLength, replyTimeoutMilliseconds,
                                                          deadline > 0.0 ? juce::jmax (1, timeLeft()) : 0);
        }
        else
        {
            // Reported as a failure, so that the busy reply is not taken for the answer.
            result = -1;
            replyLength = 0;
        }
    }

    // Has to be asked before the release, after which the connection may be retired.
    if (closedByPeer != nullptr && result < 0)
        *closedByPeer = connection->hasPeerClosed();

    XreleaseConnection (connection);
    return result;
}

//==============================================================================
/**
    One request started with startRequest: what a busy retry sends again, and
    whom to tell. Touches neither the client nor its table, so that it may end
    after the client stopped.
*/
struct XTCPDravikClient::PendingRequest
{
    // Lent to this request: the use count is held until finish gives it back, which keeps the
    // reference valid.
    XTCPDravikClientConnection& connection;
    // An own copy, since the caller's buffer may be gone when the retry is sent.
    juce::MemoryBlock bytes;
    int replyTimeout = 0;
    // A time on the high-resolution millisecond counter, or 0.0 for no limit.
    double deadline = 0.0;
    int busyDelay = 0;
    bool retried = false;
    ReplyHandler handler;

    /** Hands the request to the connection; false when it refused. */
    static bool send (const std::shared_ptr<PendingRequest>& pending, double notBefore)
    {
        // The callback holds a shared pointer to the request, which keeps it alive while a reply
        // is awaited. notBefore carries the busy delay as a point in time, so nothing pauses here
        // as the blocking path does; 0.0 asks for no delay.
        return pending->connection.startRequest (pending->bytes.getData(), (int) pending->bytes.getSize(),
                                                 pending->replyTimeout, pending->deadline, notBefore,
                                                 [pending] (int result, const juce::MemoryBlock& reply)
                                                 {
                                                     replied (pending, result, reply);
                                                 });
    }

    static void replied (const std::shared_ptr<PendingRequest>& pending, int result, const juce::MemoryBlock& reply)
    {
        const bool busy = xisBusyReply (reply, result);

        if (busy && ! pending->retried)
        {
            const auto time = juce::Time::getMillisecondCounterHiRes();
            // Set before sending, because the reply to the retry may be handled on another thread
            // before send returns. It also limits the request to one retry.
            pending->retried = true;
            logError ("XTCPDravikClient->startRequest: Detect device busy and temperory not accepting command. IP:"
                      + pending->connection.getAddress() + ":" + juce::String (pending->connection.getPort()));

            // A retry that could not end before the deadline is not made.
            if ((pending->deadline == 0.0 || pending->deadline - time > pending->busyDelay)
                 && send (pending, time + pending->busyDelay))
                return;
        }

        // Reached with a final reply, a failure, a second busy reply, a retry that would come too
        // late or one the connection refused. The busy cases become -1, though the handler still
        // receives the reply's bytes.
        finish (pending, busy ? -1 : result, reply);
    }

    static void finish (const std::shared_ptr<PendingRequest>& pending, int result, const juce::MemoryBlock& reply)
    {
        // Both locals are taken while the use is still held. The handler then runs from them
        // alone, so it may take its time or start another request without keeping this connection
        // lent.
        const bool closed = result < 0 && pending->connection.hasPeerClosed();
        const auto handler = std::move (pending->handler);

        // Given back last: an unused connection may be retired at once.
        pending->connection.XreleaseUse();
        handler (result, reply, closed);
    }
};

void XTCPDravikClient::startRequest (juce::uint64 deviceId, const juce::String& address, int port, const void* bytes,
                                     int length, int replyTimeoutMilliseconds, int totalMilliseconds,
                                     ReplyHandler handler)
{
    // Owns copies of all it needs, because it may run after the caller's arguments are gone. A
    // negative length becomes 0 instead of a huge unsigned size. The table calls it with the lent
    // connection, or with null when there is none.
    auto send = [this, address, port, request = juce::MemoryBlock (bytes, (size_t) juce::jmax (0, length)),
                 replyTimeoutMilliseconds, totalMilliseconds, handler = std::move (handler)] (XTCPDravikClientConnection* connection)
    {
        if (connection == nullptr)
        {
            // Anyone can name an endpoint that refuses: one line per peer now and then.
            XUtility::XlogNetworkError (XUtility::XlogError, address, "request connection",
                                        "XTCPDravikClient->startRequest: Failed to get connection to IP :" + address + ":"
                                            + juce::String (port));
            handler (-1, {}, false);
            return;
        }

        // The total time runs from when the connection is there.
        const auto now = juce::Time::getMillisecondCounterHiRes();
        // The busy delay is copied in, so that a later retry need not ask the client. The handler
        // is copied, not moved, because the captures of a non-mutable lambda are const.
        auto pending = std::shared_ptr<PendingRequest> (new PendingRequest {
            *connection, request, replyTimeoutMilliseconds, totalMilliseconds > 0 ? now + totalMilliseconds : 0.0,
            busyRetryDelay.load(), false, handler });

        // When the connection refuses the request, finish gives back the use and tells the
        // handler, as a reply would have done.
        if (! PendingRequest::send (pending, 0.0))
            PendingRequest::finish (pending, -1, {});
    };

    // The factory captures by reference and must therefore run before this call returns. The other
    // two callbacks capture by value and may run later, but they use this, so the client must
    // still exist then.
    table.lendWhenConnected (endpointKey (deviceId, address, port), false,
                             [&] (const XTCPDravikClientConnection::Timing& timing)
                             {
                                 // Calls makeConnection and not connect: the connect is still in
                                 // progress when the constructor returns, so the announcement is
                                 // left to the next callback.
                                 return makeConnection (deviceId, address, port, timing,
                                                        XTCPDravikClientConnection::Connect::onPoller);
                             },
                             [this, deviceId, address, port] (XTCPDravikClientConnection&)
                             {
                                 announceFormed (deviceId, address, port);
                             },
                             std::move (send));
}

bool XTCPDravikClient::XsendMessage (juce::uint64 deviceId, const juce::String& address, int port,
                                     bool closeWhenIdle, const void* bytes, int length)
{
    bool created = false;
    auto* connection = xgetConnection (deviceId, address, port, closeWhenIdle, true, created);

    if (connection == nullptr)
    {
        logError ("XTCPDravikClient->XsendMessage: Failed to get connection! Aborted!");
        return false;
    }

    const bool sent = connection->XsendMessage (bytes, length);
    XreleaseConnection (connection);
    return sent;
}

bool XTCPDravikClient::XsendStartupMessage (juce::uint64 deviceId, const juce::String& address, int port,
                                            const void* bytes, int length)
{
    bool created = false;
    auto* connection = xgetConnection (deviceId, address, port, false, true, created);
    bool result = false;

    // The message is sent only on a connection that this call formed; an existing one counts as
    // success with nothing sent. created is also true after a failed connect, hence the null test
    // in both branches.
    if (created)
        result = connection != nullptr && connection->XsendMessage (bytes, length);
    else
        result = connection != nullptr;

    if (! result)
        logError ("XTCPDravikClient->XsendStartupMessage: Failed to get connection! Aborted!");

    // Also reached with null after a failed lend, so the release has to accept null.
    XreleaseConnection (connection);
    return result;
}

void XTCPDravikClient::startStartupMessage (juce::uint64 deviceId, const juce::String& address, int port,
                                            const void* bytes, int length, const juce::String& failureLine)
{
    // Captures copies, as it runs from callbacks that may outlast the caller's strings.
    const auto failed = [address, failureLine]
    {
        XUtility::XlogNetworkError (XUtility::XlogError, address, "startup connection",
                                    "XTCPDravikClient->XsendStartupMessage: Failed to get connection! Aborted!");
        XUtility::XlogNetworkError (XUtility::XlogError, address, "startup message", failureLine);
    };

    table.lendWhenConnected (endpointKey (deviceId, address, port), false,
                             [&] (const XTCPDravikClientConnection::Timing& timing)
                             {
                                 return makeConnection (deviceId, address, port, timing,
                                                        XTCPDravikClientConnection::Connect::onPoller);
                             },
                             [this, deviceId, address, port, failed,
                              message = juce::MemoryBlock (bytes, (size_t) juce::jmax (0, length))] (XTCPDravikClientConnection& formed)
                             {
                                 // Listeners learn of the connection before the startup message
                                 // goes out on it. Sending from this callback confines the message
                                 // to newly formed connections, as in XsendStartupMessage.
                                 announceFormed (deviceId, address, port);

                                 if (! formed.XsendMessage (message.getData(), (int) message.getSize()))
                                     failed();
                             },
                             [this, failed] (XTCPDravikClientConnection* connection)
                             {
                                 // Null means that no connection could be lent. A failed send was
                                 // already reported in the callback above, so only the release is
                                 // left to do.
                                 if (connection == nullptr)
                                     failed();

                                 XreleaseConnection (connection);
                             });
}

bool XTCPDravikClient::XhasConnection (juce::uint64 deviceId, const juce::String& address, int port)
{
    // Borrows nothing, so the answer may be out of date as soon as it is returned.
    return table.contains (endpointKey (deviceId, address, port));
}

juce::uint64 XTCPDravikClient::getConnectionSerial (juce::uint64 deviceId, const juce::String& address, int port)
{
    return table.serialOf (endpointKey (deviceId, address, port));
}

void XTCPDravikClient::XdeactivateConnection (juce::uint64 deviceId, const juce::String& address, int port)
{
    bool created = false;

    // With create false an absent connection is left absent. Borrowing holds a use count while the
    // connection is marked inactive, and passing true for closeWhenIdle replaces the wish of
    // earlier callers.
    if (auto* connection = xgetConnection (deviceId, address, port, true, false, created))
    {
        connection->XsetInactive();
        XreleaseConnection (connection);
    }
}

void XTCPDravikClient::XdeactivateAllConnections()
{
    table.deactivateAll();
}

//==============================================================================
void XTCPDravikClient::XdravikMessageHandler (juce::uint64 deviceId, const juce::String& address, int port,
                                              const juce::MemoryBlock& message, int length)
{
    // Reached from connections through ForwardingLink with its read lock held, so a slow listener
    // here delays cut().
    listeners.callOnCopy ([&] (XDravikProtocolListener& listener)
    {
        listener.XdravikMessageHandler (deviceId, address, port, message, length);
    });
}

void XTCPDravikClient::XnetworkTimerCallback()
{
    table.tick();
}

/*
 * Plays a compact device for tests: one thread collects the datagrams sent to it, while TcpSide
 * runs a second one that serves TCP connections. TCP bytes gather per connection until takeFrames
 * can cut a whole frame, which is recorded and handed to answerTo; the test's own answer is asked
 * first, and standardAnswer replies when it gives none. The frame builders share one layout: 0x04,
 * length, checksum, port type, source, destination, payload type, result, payload, 0x05. Received
 * datagrams, queued result codes and the served image are guarded by the device's mutex, the TCP
 * records by TcpSide's own.
 */
#include "XFakeCompactDevice.h"
#include "XTestSocketWriting.h"

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>

namespace
{
    constexpr int pollMilliseconds = 20;
    constexpr juce::uint8 portTypeTCP = 1;
    constexpr juce::uint8 portTypeUDP = 2;
    constexpr int writeTimeoutMilliseconds = 5000;
    constexpr int stopTimeoutMilliseconds = 5000;
    // A frame with an empty payload: 19 bytes up to and including the result code, then the
    // closing 0x05.
    constexpr size_t smallestFrame = 20;
    // An address record: 8 name bytes, the module type, 2 bytes of module ID, then channel, aux
    // and parameter.
    constexpr size_t recordSize = 14;

    // Reads big-endian, and gives 0 when either byte lies past the end, so the callers can read
    // fields of a short request without checking its size first.
    juce::uint16 getUInt16 (const XFakeCompactDevice::Bytes& bytes, size_t offset)
    {
        return offset + 1 < bytes.size() ? (juce::uint16) ((bytes[offset] << 8) | bytes[offset + 1]) : juce::uint16 { 0 };
    }

    void putUInt32 (XFakeCompactDevice::Bytes& bytes, juce::uint32 value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back ((juce::uint8) (value >> shift));
    }

    void putUInt16 (XFakeCompactDevice::Bytes& bytes, juce::uint16 value)
    {
        bytes.push_back ((juce::uint8) (value >> 8));
        bytes.push_back ((juce::uint8) value);
    }

    // Cuts text longer than the field and leaves the rest of a longer field as it was, so the
    // caller supplies the zero padding. A text that fills the field gets no terminator. The frame
    // must already reach as far as the text is written, as nothing is resized here.
    void putText (XFakeCompactDevice::Bytes& frame, size_t offset, size_t width, const std::string& text)
    {
        for (size_t i = 0; i < width && i < text.size(); ++i)
            frame[offset + i] = (juce::uint8) text[i];
    }
}

//==============================================================================
/** Accepts connections on 127.0.0.1, cuts frames and sends the device's answers. */
class XFakeCompactDevice::TcpSide final : public juce::Thread
{
public:
    // Port 0 lets the system choose a free port. When listening fails, the port stays 0 and no
    // thread starts, which is how switchTcpOn notices the failure.
    TcpSide (XFakeCompactDevice& device, int portToListenOn)
        : juce::Thread ("Fake compact device TCP"), owner (device)
    {
        if (listenerSocket.createListener (portToListenOn, "127.0.0.1"))
        {
            port = listenerSocket.getBoundPort();
            startThread();
        }
    }

    // The thread goes first, because run uses both the connections and the listening socket.
    ~TcpSide() override
    {
        stopThread (stopTimeoutMilliseconds);
        connections.clear();
        listenerSocket.close();
    }

    int getPort() const noexcept    { return port; }

    std::vector<Bytes> getFrames() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return frames;
    }

    int getAcceptedCount() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return accepted;
    }

private:
    struct Connection
    {
        std::unique_ptr<juce::StreamingSocket> socket;
        Bytes pending;
        bool open = true;
    };

    void run() override
    {
        juce::uint8 buffer[4096];

        while (! threadShouldExit())
        {
            // The wait of up to 2 ms also paces the loop: the connections below are polled without
            // waiting, so an idle device does not spin.
            if (listenerSocket.waitUntilReady (true, 2) == 1)
            {
                if (auto* socket = listenerSocket.waitForNextConnection())
                {
                    auto connection = std::make_unique<Connection>();
                    connection->socket.reset (socket);
                    connections.push_back (std::move (connection));

                    const std::lock_guard<std::mutex> lock (mutex);
                    ++accepted;
                }
            }

            for (auto& connection : connections)
                if (connection->open)
                    readFrom (*connection, buffer, (int) sizeof (buffer));
        }
    }

    void readFrom (Connection& connection, juce::uint8* buffer, int size)
    {
        const int ready = connection.socket->waitUntilReady (true, 0);

        if (ready == 0)
            return;

        // An error from the wait is turned into -1, so that it closes the connection just as a
        // failed or empty read does. The closed entry stays in the list and is skipped from then
        // on.
        const int got = ready == 1 ? connection.socket->read (buffer, size, false) : -1;

        // Readable yet empty: the peer has closed its side.
        if (got <= 0)
        {
            connection.socket->close();
            connection.open = false;
            return;
        }

        connection.pending.insert (connection.pending.end(), buffer, buffer + got);
        takeFrames (connection);
    }

    // Cuts every complete frame from the front of the pending bytes and answers each before
    // looking at the next, so replies leave in the order of the requests. An incomplete frame
    // stays pending until a later read adds to it, so a frame may arrive in pieces and several may
    // arrive in one read.
    void takeFrames (Connection& connection)
    {
        auto& pending = connection.pending;

        while (! pending.empty())
        {
            if (pending.front() != 0x04)
            {
                // Skips to the next possible frame start, or empties the buffer when there is
                // none.
                pending.erase (pending.begin(), std::find (pending.begin() + 1, pending.end(), (juce::uint8) 0x04));
                continue;
            }

            const auto length = frameLengthOf (pending);

            if (length == 0)
                return;

            const auto total = length + 2;

            if (total < smallestFrame)
            {
                // Drops only the start byte, not the claimed length: a real frame may begin inside
                // those bytes. A length of 10, for example, gives a total of 12, below the 20 of
                // the smallest frame.
                pending.erase (pending.begin());
                continue;
            }

            if (pending.size() < total)
                return;

            Bytes frame (pending.begin(), pending.begin() + (std::ptrdiff_t) total);
            pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) total);

            {
                // Held only for the recording. The answer runs after it is released, since an
                // answer that calls getTcpFrames takes this same mutex. Recording first also means
                // that a client holding a reply can count on its request being listed.
                const std::lock_guard<std::mutex> lock (mutex);
                frames.push_back (frame);
            }

            const auto reply = owner.answerTo (frame);

            if (! reply.empty())
                XwriteAllToSocket (*connection.socket, reply, writeTimeoutMilliseconds);

            // Checked after the reply is written, so the peer gets its answer and then the
            // hang-up. The exchange clears the request, so it ends one connection only, and frames
            // still pending there are dropped unanswered.
            if (owner.hangUpDue.exchange (false))
            {
                connection.socket->close();
                connection.open = false;
                pending.clear();
                return;
            }
        }
    }

    XFakeCompactDevice& owner;
    juce::StreamingSocket listenerSocket;
    int port = 0;
    std::vector<std::unique_ptr<Connection>> connections;   // the TCP thread's own

    mutable std::mutex mutex;
    std::vector<Bytes> frames;
    int accepted = 0;
};

//==============================================================================
XFakeCompactDevice::XFakeCompactDevice (Mac deviceMac)
    : juce::Thread ("Fake compact device"),
      mac (deviceMac)
{
    if (isReady())
        startThread();

    // Kept apart from the TCP side so that switchTcpOn can listen on the same port again after the
    // side has been destroyed.
    tcp = std::make_unique<TcpSide> (*this, 0);
    tcpPort = tcp->getPort();
}

XFakeCompactDevice::~XFakeCompactDevice()
{
    // The TCP thread calls answerTo on this object, so it has to end while the members it uses
    // still exist.
    tcp.reset();
    stopThread (2000);
}

juce::uint64 XFakeCompactDevice::getKey() const noexcept
{
    juce::uint64 key = 0;

    // The first address byte ends up the most significant: 00 00 00 00 01 02 gives 0x0102, which
    // is 258.
    for (auto b : mac)
        key = (key << 8) | b;

    return key;
}

bool XFakeCompactDevice::send (int port, const Bytes& datagram)
{
    return sender.send (port, datagram);
}

std::vector<XFakeCompactDevice::Bytes> XFakeCompactDevice::getReceived() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return received;
}

std::vector<juce::String> XFakeCompactDevice::getReceivedSenders() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return senders;
}

bool XFakeCompactDevice::waitForCount (size_t count, int timeoutMilliseconds) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (getReceived().size() < count)
    {
        // Looks once more at the deadline, so a datagram that came during the last sleep still
        // counts.
        if (juce::Time::getMillisecondCounter() > end)
            return getReceived().size() >= count;

        juce::Thread::sleep (1);
    }

    return true;
}

void XFakeCompactDevice::clearReceived()
{
    const std::lock_guard<std::mutex> lock (mutex);
    received.clear();
    senders.clear();
}

void XFakeCompactDevice::run()
{
    while (! threadShouldExit())
    {
        juce::String from;
        int fromPort = 0;
        auto datagram = listener.receive (pollMilliseconds, from, fromPort);

        if (datagram.empty())
            continue;

        // Taken after the wait for a datagram, so readers are not held up by it. Both lists grow
        // under one lock, which keeps a datagram and its sender at the same index.
        const std::lock_guard<std::mutex> lock (mutex);
        received.push_back (std::move (datagram));
        senders.push_back (from);
    }
}

//==============================================================================
juce::uint8 XFakeCompactDevice::checksum (const Bytes& frame)
{
    if (frame.size() < 4)
        return 0;

    const size_t length = ((size_t) frame[1] << 8) | frame[2];
    unsigned sum = 0;

    // The length counts from byte 1 to the last payload byte, so the sum leaves out the 0x04 and
    // 0x05 around them. Byte 3 is the checksum itself; skipping it lets a frame be summed again
    // after a change without clearing the old value. The low eight bits are kept: a sum of 0x1F3
    // gives 0xF3.
    for (size_t i = 1; i <= length && i < frame.size(); ++i)
        if (i != 3)
            sum += frame[i];

    return (juce::uint8) sum;
}

XFakeCompactDevice::Bytes XFakeCompactDevice::frame (const Mac& source, const Mac& destination, juce::uint8 payloadType,
                                                     juce::uint8 result, const Bytes& payload)
{
    // Everything but the two marker bytes 0x04 and 0x05, less nothing else: an empty payload gives
    // 18 in a frame of 20 bytes. The payload has to stay under 65517 bytes, where the field would
    // read 0xFFFF, the value frameLengthOf takes as the sign of a long frame.
    const auto length = (juce::uint16) (18 + payload.size());
    Bytes bytes { 0x04 };
    putUInt16 (bytes, length);
    bytes.push_back (0);
    bytes.push_back (portTypeUDP);
    bytes.insert (bytes.end(), source.begin(), source.end());
    bytes.insert (bytes.end(), destination.begin(), destination.end());
    bytes.push_back (payloadType);
    bytes.push_back (result);
    bytes.insert (bytes.end(), payload.begin(), payload.end());
    bytes.push_back (0x05);
    // Computed last, when all the bytes it covers are in place.
    bytes[3] = checksum (bytes);
    return bytes;
}

XFakeCompactDevice::Bytes XFakeCompactDevice::frame (juce::uint8 payloadType, const Bytes& payload, juce::uint8 result) const
{
    return frame (mac, broadcastID, payloadType, result, payload);
}

// Puts the command at byte 19 of the frame, the preset at 21, the sequence at 23 and the rest from
// 25 on; standardAnswer and segmentAnswer read requests at the same offsets.
XFakeCompactDevice::Bytes XFakeCompactDevice::cpuFrame (juce::uint16 command, juce::uint16 preset, juce::uint16 sequence,
                                                        juce::uint8 result, const Bytes& rest) const
{
    Bytes payload;
    putUInt16 (payload, command);
    putUInt16 (payload, preset);
    putUInt16 (payload, sequence);
    payload.insert (payload.end(), rest.begin(), rest.end());
    return frame (1, payload, result);
}

XFakeCompactDevice::Bytes XFakeCompactDevice::deviceInfoFrame (const DeviceInfo& info) const
{
    // Builds the frame with 1024 zero bytes first, so fillInformation can write its fields at
    // fixed offsets and what it leaves stays zero.
    auto bytes = cpuFrame (0x800E, 0, 0, 0, Bytes (1024, 0));
    fillInformation (bytes, info);
    return bytes;
}

// Differs from deviceInfoFrame in the sender: the frame's source is the address in the
// information, not this device's, so one fake can speak for other devices.
XFakeCompactDevice::Bytes XFakeCompactDevice::informationOf (const DeviceInfo& info)
{
    Bytes payload { 0x80, 0x0E, 0, 0, 0, 0 };
    payload.resize (payload.size() + 1024, 0);
    auto bytes = frame (info.mac, broadcastID, 1, 0, payload);
    fillInformation (bytes, info);
    return bytes;
}

void XFakeCompactDevice::fillInformation (Bytes& bytes, const DeviceInfo& info)
{
    putText (bytes, infoNameOffset, 32, info.name);
    putText (bytes, infoModelOffset, 32, info.model);
    putText (bytes, infoVersionOffset, 16, info.version);
    putText (bytes, infoPasswordOffset, 8, info.password);
    std::copy (info.mac.begin(), info.mac.end(), bytes.begin() + infoMacOffset);
    std::copy (info.ip.begin(), info.ip.end(), bytes.begin() + infoIpOffset);
    // The frame was summed while the information was still zero, so it has to be summed again.
    bytes[3] = checksum (bytes);
}

XFakeCompactDevice::Bytes XFakeCompactDevice::deviceInfoFrame (const std::string& name) const
{
    DeviceInfo info;
    info.mac = mac;
    info.name = name;
    info.ip = { 127, 0, 0, 1 };
    return deviceInfoFrame (info);
}

// The name takes exactly 8 bytes, zero-filled when shorter and cut when longer. That puts the
// module ID at bytes 9 and 10 and the parameter at 13, where valueOf reads them.
XFakeCompactDevice::Bytes XFakeCompactDevice::addressRecord (const std::string& name, juce::uint8 moduleType,
                                                             juce::uint16 moduleID, juce::uint8 channel,
                                                             juce::uint8 aux, juce::uint8 parameter)
{
    Bytes record (8, 0);
    putText (record, 0, 8, name);
    record.push_back (moduleType);
    putUInt16 (record, moduleID);
    record.push_back (channel);
    record.push_back (aux);
    record.push_back (parameter);
    return record;
}

XFakeCompactDevice::Bytes XFakeCompactDevice::writeRecord (const Bytes& address, juce::uint32 value)
{
    auto record = address;

    for (int shift = 24; shift >= 0; shift -= 8)
        record.push_back ((juce::uint8) (value >> shift));

    return record;
}

XFakeCompactDevice::Bytes XFakeCompactDevice::dspValueFrame (const Bytes& writeRecordBytes) const
{
    return frame (0, writeRecordBytes);
}

// The count is sent as given and not taken from the records, so the two may differ if a test wants
// that.
XFakeCompactDevice::Bytes XFakeCompactDevice::dspValuesFrame (juce::uint16 count, const std::vector<Bytes>& writeRecords) const
{
    Bytes payload;
    putUInt16 (payload, count);

    for (const auto& record : writeRecords)
        payload.insert (payload.end(), record.begin(), record.end());

    return frame (2, payload);
}

//==============================================================================
int XFakeCompactDevice::getTcpPort() const noexcept
{
    return tcpPort;
}

void XFakeCompactDevice::switchTcpOff()
{
    tcp.reset();
}

bool XFakeCompactDevice::switchTcpOn()
{
    // Built before the assignment lets go of an older side, so switchTcpOff belongs before this
    // call to free the port. The new side starts with no recorded frames and an accepted count of
    // 0.
    tcp = std::make_unique<TcpSide> (*this, tcpPort);
    // The second test matters when no port was ever obtained: a failed listener also reports 0,
    // and the two would compare equal.
    return tcp->getPort() == tcpPort && tcpPort != 0;
}

std::vector<XFakeCompactDevice::Bytes> XFakeCompactDevice::getTcpFrames() const
{
    return tcp != nullptr ? tcp->getFrames() : std::vector<Bytes>();
}

int XFakeCompactDevice::getTcpAcceptedCount() const
{
    return tcp != nullptr ? tcp->getAcceptedCount() : 0;
}

bool XFakeCompactDevice::waitForTcpFrames (size_t count, int timeoutMilliseconds) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (getTcpFrames().size() < count)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return getTcpFrames().size() >= count;

        juce::Thread::sleep (1);
    }

    return true;
}

// Adds to the codes still waiting. Each standard reply uses up one, however many records it
// carries; once they run out, replies carry 0.
void XFakeCompactDevice::queueResultCodes (const std::vector<juce::uint8>& codes)
{
    const std::lock_guard<std::mutex> lock (mutex);
    resultCodes.insert (resultCodes.end(), codes.begin(), codes.end());
}

// From now on, requests of payload type 1 with this command get image segments instead of an
// acknowledgement. With padLast, a short segment is filled with zeros to the full segment size.
void XFakeCompactDevice::serveImage (juce::uint16 dataCommand, const Bytes& bytes, int segmentSize, bool padLast)
{
    const std::lock_guard<std::mutex> lock (mutex);
    imageCommand = dataCommand;
    image = bytes;
    imageSegmentSize = segmentSize;
    padImage = padLast;
}

// Changes only the number in the reply; the data is still that of the segment asked for. It
// applies to every later request for that segment.
void XFakeCompactDevice::renumberSegment (juce::uint16 asked, juce::uint16 answered)
{
    const std::lock_guard<std::mutex> lock (mutex);
    renumbered[asked] = answered;
}

XFakeCompactDevice::Answering XFakeCompactDevice::answerWith (Answer answer)
{
    return XFakeAnswerSlot<Answer>::give (answers, std::move (answer));
}

// Gives the length without the two marker bytes, or 0 while too few bytes have come to tell, on
// which takeFrames waits for more. A field of 0xFFFF means that the length stands as 32 bits in
// bytes 21 to 24, so 25 bytes are needed first.
size_t XFakeCompactDevice::frameLengthOf (const Bytes& frame)
{
    if (frame.size() < 3)
        return 0;

    const auto length = getUInt16 (frame, 1);

    if (length != 0xFFFF)
        return length;

    if (frame.size() < 25)
        return 0;

    return ((size_t) frame[21] << 24) | ((size_t) frame[22] << 16) | ((size_t) frame[23] << 8) | frame[24];
}

// Derives a value from the address, so a test can work out what a read must return. Module ID
// 0x0102 and parameter 6 give 258 * 256 + 6 = 66054. The top bit of the ID is ignored, and name,
// type, channel and aux play no part.
juce::uint32 XFakeCompactDevice::valueOf (const Bytes& addressRecord)
{
    if (addressRecord.size() < recordSize)
        return 0;

    return (juce::uint32) (getUInt16 (addressRecord, 9) & 0x7FFF) * 256 + addressRecord[13];
}

XFakeCompactDevice::Bytes XFakeCompactDevice::reply (const Bytes& request, juce::uint8 payloadType, juce::uint8 result,
                                                     const Bytes& payload) const
{
    return replyFrom (mac, request, payloadType, result, payload);
}

// Addresses the reply to the request's source, bytes 5 to 10, or to all zeros when the request is
// too short to hold one.
XFakeCompactDevice::Bytes XFakeCompactDevice::replyFrom (const Mac& source, const Bytes& request, juce::uint8 payloadType,
                                                         juce::uint8 result, const Bytes& payload)
{
    Mac destination {};

    if (request.size() >= 11)
        std::copy (request.begin() + 5, request.begin() + 11, destination.begin());

    auto bytes = frame (source, destination, payloadType, result, payload);
    // The frame builder marks its frames as UDP, so the port type is replaced and the checksum,
    // which covers it, is computed again.
    bytes[4] = portTypeTCP;
    bytes[3] = checksum (bytes);
    return bytes;
}

XFakeCompactDevice::Bytes XFakeCompactDevice::acknowledgement (const Bytes& request, juce::uint8 result) const
{
    return acknowledgementFrom (mac, request, result);
}

XFakeCompactDevice::Bytes XFakeCompactDevice::acknowledgementFrom (const Mac& source, const Bytes& request, juce::uint8 result)
{
    Bytes payload;
    // The request's command with the top bit set: 0x000E is acknowledged as 0x800E. Preset and
    // sequence go back as 0.
    putUInt16 (payload, (juce::uint16) (getUInt16 (request, 19) | 0x8000));
    putUInt16 (payload, 0);
    putUInt16 (payload, 0);
    return replyFrom (source, request, 1, result, payload);
}

juce::uint8 XFakeCompactDevice::nextResultCode()
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (resultCodes.empty())
        return 0;

    const auto code = resultCodes.front();
    resultCodes.erase (resultCodes.begin());
    return code;
}

// An empty optional leads on to the standard answer, whereas empty bytes from the test's answer
// are an answer in themselves: takeFrames then sends nothing.
XFakeCompactDevice::Bytes XFakeCompactDevice::answerTo (const Bytes& request)
{
    // Held while it runs: its Answering's end waits for it.
    if (auto answered = answers->ask ([] { return std::optional<Bytes>(); }, request))
        return *answered;

    return standardAnswer (request);
}

XFakeCompactDevice::Bytes XFakeCompactDevice::standardAnswer (const Bytes& request)
{
    const auto payloadType = request.size() > 17 ? request[17] : 0xFF;

    if (payloadType == 0 || payloadType == 2)
        return dspAnswer (request);

    bool isImageRequest = false;

    {
        // Released before the reply is built, because segmentAnswer and nextResultCode lock the
        // same mutex, which cannot be taken twice by one thread.
        const std::lock_guard<std::mutex> lock (mutex);
        isImageRequest = payloadType == 1 && imageCommand.has_value() && getUInt16 (request, 19) == *imageCommand;
    }

    return isImageRequest ? segmentAnswer (request) : acknowledgement (request, nextResultCode());
}

XFakeCompactDevice::Bytes XFakeCompactDevice::segmentAnswer (const Bytes& request)
{
    const auto asked = getUInt16 (request, 23);
    Bytes payload;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = renumbered.find (asked);

        putUInt16 (payload, getUInt16 (request, 19));
        putUInt16 (payload, getUInt16 (request, 21));
        putUInt16 (payload, found != renumbered.end() ? found->second : asked);

        // The position comes from the number asked for, not the renumbered one. With 2500 bytes in
        // segments of 1024, segment 2 starts at 2048 and holds the remaining 452.
        const auto offset = (size_t) asked * (size_t) imageSegmentSize;
        const auto count = offset < image.size() ? std::min ((size_t) imageSegmentSize, image.size() - offset) : 0;
        payload.insert (payload.end(), image.begin() + (std::ptrdiff_t) offset,
                        image.begin() + (std::ptrdiff_t) (offset + count));

        if (padImage)
            payload.resize (6 + (size_t) imageSegmentSize, 0);
    }

    return reply (request, 1, nextResultCode(), payload);
}

XFakeCompactDevice::Bytes XFakeCompactDevice::dspAnswer (const Bytes& request)
{
    const auto length = frameLengthOf (request);
    const auto result = nextResultCode();

    if (request[17] == 0)
    {
        // A write is acknowledged bare; a read gets its record back with the value.
        if (length != 18 + recordSize || request.size() < 19 + recordSize)
            return reply (request, 0, result, {});

        Bytes payload (request.begin() + 19, request.begin() + 19 + (std::ptrdiff_t) recordSize);
        putUInt32 (payload, valueOf (payload));
        return reply (request, 0, result, payload);
    }

    const auto count = getUInt16 (request, 19);
    Bytes payload;
    putUInt16 (payload, count);

    // Stops at the count or at the last record that fits, whichever comes first, so a count larger
    // than the data reads nothing past the end. Each 14-byte record goes back with its 4-byte
    // value, 18 bytes in all, while the count is returned as it was asked.
    for (size_t i = 0; i < count && 21 + (i + 1) * recordSize <= request.size(); ++i)
    {
        const auto start = request.begin() + (std::ptrdiff_t) (21 + i * recordSize);
        Bytes record (start, start + (std::ptrdiff_t) recordSize);
        payload.insert (payload.end(), record.begin(), record.end());
        putUInt32 (payload, valueOf (record));
    }

    return reply (request, 2, result, payload);
}

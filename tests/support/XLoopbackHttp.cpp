/*
 * Exchanges single HTTP messages over a stream socket. A request is built in memory, sent through
 * write, and its answer is parsed by read, which collects bytes until the empty line after the
 * head and then takes the body. One deadline, fixed when read starts, and one size limit cover
 * head and body together.
 */
#include "XLoopbackHttp.h"

namespace
{
    constexpr size_t largestMessage = 8 * 1024 * 1024;

    bool readSome (juce::StreamingSocket& socket, juce::MemoryBlock& into, juce::uint32 deadline)
    {
        const auto now = juce::Time::getMillisecondCounter();

        // The first test keeps the unsigned subtraction from wrapping once the deadline has
        // passed.
        if (now >= deadline || socket.waitUntilReady (true, (int) (deadline - now)) != 1)
            return false;

        char chunk[16384];
        const int count = socket.read (chunk, (int) sizeof (chunk), false);

        if (count <= 0)
            return false;

        // The bytes are added before the size is checked, so a caller can still see that the limit
        // was passed.
        into.append (chunk, (size_t) count);
        return into.getSize() <= largestMessage;
    }

    int findHeadEnd (const juce::MemoryBlock& bytes)
    {
        const auto* data = static_cast<const char*> (bytes.getData());

        // Adding 3 to i, rather than subtracting it from the size, keeps buffers under four bytes
        // from wrapping. For "GET / HTTP/1.1" and an empty line the result is 14, and the body
        // starts at 18.
        for (size_t i = 0; i + 3 < bytes.getSize(); ++i)
            if (data[i] == '\r' && data[i + 1] == '\n' && data[i + 2] == '\r' && data[i + 3] == '\n')
                return (int) i;

        return -1;
    }
}

bool XLoopbackHttp::read (juce::StreamingSocket& socket, Message& message, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    juce::MemoryBlock bytes;
    int headEnd = -1;

    // The whole buffer is searched after each read, so an empty line split over two reads is
    // found; body bytes may arrive with the head.
    while ((headEnd = findHeadEnd (bytes)) < 0)
        if (! readSome (socket, bytes, deadline))
            return false;

    const auto head = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), headEnd);
    auto lines = juce::StringArray::fromLines (head);
    lines.removeEmptyStrings();

    if (lines.isEmpty())
        return false;

    message.startLine = lines[0].trim();

    for (int i = 1; i < lines.size(); ++i)
        message.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim(),
                             lines[i].fromFirstOccurrenceOf (":", false, false).trim());

    const auto bodyStart = (size_t) headEnd + 4;

    // An answer without a length ends where the server closes the connection.
    if (! message.headers.containsKey ("Content-Length") && message.startLine.startsWith ("HTTP/"))
    {
        while (readSome (socket, bytes, deadline))
        {
        }

        message.body = juce::MemoryBlock (static_cast<const char*> (bytes.getData()) + bodyStart, bytes.getSize() - bodyStart);
        return bytes.getSize() <= largestMessage;
    }

    // A request without a length has an empty body; a negative length becomes 0, since the cast
    // would make it huge.
    const auto length = (size_t) juce::jmax (0, message.headers.getValue ("Content-Length", "0").getIntValue());

    if (length > largestMessage)
        return false;

    while (bytes.getSize() < bodyStart + length)
        if (! readSome (socket, bytes, deadline))
            return false;

    message.body = juce::MemoryBlock (static_cast<const char*> (bytes.getData()) + bodyStart, length);
    return true;
}

bool XLoopbackHttp::write (juce::StreamingSocket& socket, const juce::MemoryBlock& bytes)
{
    return socket.write (bytes.getData(), (int) bytes.getSize()) == (int) bytes.getSize();
}

XLoopbackHttp::Answer XLoopbackHttp::request (int port, const juce::String& method, const juce::String& target,
                                              const juce::String& body, const juce::String& contentType,
                                              int timeoutMilliseconds, const juce::StringPairArray& furtherHeaders)
{
    Answer answer;
    juce::StreamingSocket socket;

    if (! socket.connect ("127.0.0.1", port, 2000))
        return answer;

    juce::MemoryOutputStream out;
    out << method << " " << target << " HTTP/1.1\r\n"
        << "Host: 127.0.0.1:" << juce::String (port) << "\r\n"
        << "Connection: close\r\n";

    for (const auto& name : furtherHeaders.getAllKeys())
        out << name << ": " << furtherHeaders[name] << "\r\n";

    // The length counts UTF-8 bytes, not characters: "é" counts as 2.
    if (method != "GET")
        out << "Content-Type: " << contentType << "\r\n"
            << "Content-Length: " << juce::String ((int) body.getNumBytesAsUTF8()) << "\r\n";

    out << "\r\n" << body;

    // "HTTP/1.1 404 Not Found" gives 404, because the number ends at the first non-digit. If the
    // body fails, status stays 0 though the head may already be filled in.
    if (write (socket, out.getMemoryBlock()) && read (socket, answer.message, timeoutMilliseconds))
        answer.status = answer.message.startLine.fromFirstOccurrenceOf (" ", false, false).getIntValue();

    return answer;
}

#pragma once

#include <juce_core/juce_core.h>

/**
    Plain HTTP/1.1 over loopback for tests: one message read from a socket
    (its head up to the empty line, then the body its Content-Length gives;
    an answer without one up to the server's closing),
    and one request made to 127.0.0.1 and its answer, each on a connection
    of its own that the server closes. Chunked bodies are not read. Every
    wait is bounded.

    Stateless; any thread.
*/
namespace XLoopbackHttp
{
    struct Message
    {
        juce::String startLine;             // "GET /x HTTP/1.1" or "HTTP/1.1 200 OK"
        juce::StringPairArray headers;      // names as sent; look-ups ignore case
        juce::MemoryBlock body;

        juce::String getBodyText() const    { return body.toString(); }
    };

    /** Reads one message; false when the peer closed, the message was malformed
        or longer than 8 MB, or the time ran out. */
    bool read (juce::StreamingSocket& socket, Message& message, int timeoutMilliseconds);

    /** Writes all bytes; false when the connection took fewer. */
    bool write (juce::StreamingSocket& socket, const juce::MemoryBlock& bytes);

    struct Answer
    {
        int status = 0;                     // 0 when no answer came
        Message message;
    };

    /** Sends a request to 127.0.0.1:port, with any further header lines given, and reads its answer. */
    Answer request (int port, const juce::String& method, const juce::String& target,
                    const juce::String& body = {}, const juce::String& contentType = "application/json",
                    int timeoutMilliseconds = 30000, const juce::StringPairArray& furtherHeaders = {});
}

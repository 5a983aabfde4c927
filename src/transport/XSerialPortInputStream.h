#pragma once

#include "transport/XSerialByteQueue.h"
#include "transport/XSerialPort.h"

#include <juce_events/juce_events.h>

/**
    The receiving side of a serial port: a thread ("SerialInThread") moves
    every byte that arrives into a buffer, and callers take them from there,
    so a read never waits for the line. getTotalLength tells how many bytes
    are waiting, not how long a stream is; positions do not exist.

    The buffer holds at most XmaximumBufferedBytes (1 MiB): while it is full,
    arriving bytes are dropped, with one error line until a read makes room.

    Ownership: the caller owns the stream and the port, and deletes the stream
    first. The thread starts with the stream and ends when the stream is
    deleted or the port is closed; it waits for input in 100 ms steps, and
    deleting the stream ends a wait at once, so a reopen costs no wait.

    Thread: reads may come from any thread; it sends no change messages.
    System read errors are not reported: they add nothing.
*/
class XSerialPortInputStream final : public juce::InputStream,
                                     public juce::ChangeBroadcaster,
                                     public juce::Thread
{
public:
    static constexpr int XmaximumBufferedBytes = 1024 * 1024;

    /** Starts the reader thread on the port, which it does not own. */
    explicit XSerialPortInputStream (XSerialPort& port);

    /** Stops the thread (1000 ms, then 500 ms more) and drops unread bytes. */
    ~XSerialPortInputStream() override;

    //==============================================================================
    /** The number of bytes received and not read yet. */
    juce::int64 getTotalLength() override;

    /** True when no byte is waiting. */
    bool isExhausted() override;

    /** Moves up to maxBytesToRead waiting bytes, oldest first, and returns how many. */
    int read (void* destBuffer, int maxBytesToRead) override;

    /** Reads a byte at a time up to a line feed or until none is waiting, and
        returns those bytes as text without the line feed and without leading
        and trailing white space. */
    juce::String readNextLine() override;

    /** Always -1. */
    juce::int64 getPosition() override;

    /** Always false: the line cannot be rewound. */
    bool setPosition (juce::int64 newPosition) override;

    //==============================================================================
    /** The reader loop. Called on the stream's own thread. */
    void run() override;

private:
    /** Waits up to 100 ms for input (or the stop) and moves what arrived;
        false when the port had input ready but gave no byte (a hung-up line). */
    bool receiveOnce (int descriptor);

    void store (const juce::uint8* bytes, int length);

    XSerialPort& port;
    SerialByteQueue received;
    std::atomic<bool> overflowLogged { false };

    // A pipe the destructor writes to, ending the thread's wait for input.
    int stopReader = -1;
    int stopWriter = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSerialPortInputStream)
};

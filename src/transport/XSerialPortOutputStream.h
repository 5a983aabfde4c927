#pragma once

#include "transport/XSerialByteQueue.h"
#include "transport/XSerialPort.h"

/**
    The sending side of a serial port: a write only queues the bytes, and a
    thread ("SerialOutThread") sends them in order, at most
    XmaximumChunkBytes (128) per system write, so a caller never waits for
    the line. Positions do not exist.

    A line held back (by CTS or an XOFF, or a peer that reads nothing) keeps
    the bytes queued; the thread waits for it in 100 ms steps and notices a
    stop between them. Deleting the stream stops the thread, then sends what
    is still queued while the line takes it (at most 500 ms of the line's
    time, and no longer than 100 ms without progress); what is left then is
    dropped.

    Ownership: the caller owns the stream and the port, and deletes the stream
    first. The thread starts with the stream and ends when the stream is
    deleted or the port is closed.

    Thread: writes may come from any thread. System write errors are not
    reported: a failed write removes nothing and is tried again.
*/
class XSerialPortOutputStream final : public juce::OutputStream,
                                      public juce::Thread
{
public:
    static constexpr int XmaximumChunkBytes = 128;

    /** Starts the writer thread on the port, which it does not own. */
    explicit XSerialPortOutputStream (XSerialPort& port);

    /** Stops the thread (1000 ms, then 500 ms more), sends what the line
        takes of the queue and drops the rest. */
    ~XSerialPortOutputStream() override;

    //==============================================================================
    /** Queues the bytes, wakes the writer and returns true at once. */
    bool write (const void* dataToWrite, size_t numberOfBytes) override;

    /** Does nothing: the thread sends without being asked. */
    void flush() override;

    /** Always -1. */
    juce::int64 getPosition() override;

    /** Always false. */
    bool setPosition (juce::int64 newPosition) override;

    //==============================================================================
    /** The writer loop. Called on the stream's own thread. */
    void run() override;

private:
    /** What one send did: some bytes went, none (nothing queued, or the line
        took nothing within 100 ms), or the line said it was ready but
        refused them (a hung-up line). */
    enum class Sent { some, none, refused };

    /** Sends up to 128 of the oldest queued bytes when the line takes them
        within 100 ms. */
    Sent sendOnce (int descriptor);

    /** Sends the queue from the caller's thread, the writer having ended,
        within the bounds above. */
    void sendWhatIsQueued();

    XSerialPort& port;
    SerialByteQueue pending;
    juce::WaitableEvent wakeUp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSerialPortOutputStream)
};

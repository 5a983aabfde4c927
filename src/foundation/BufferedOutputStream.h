#pragma once

#include "foundation/ReservingOutputStream.h"

namespace XUtility
{
    /**
        Gathers small writes in a buffer in front of another stream (a file)
        and hands them on in large writes; lends that buffer to writers that
        make their bytes in place (see ReservingOutputStream), so that an
        encoded text goes from the encoder to the file with no copy between.

        A write larger than the buffer goes to the destination at once, after
        what is buffered. The destination must outlive this stream and is not
        written by anyone else meanwhile; its position and status are the
        ones that count (getPosition() adds what is still buffered).

        write() answers false, and reserve() gives an empty room, when the
        destination refused the bytes they had to hand on first; refused
        bytes are dropped, as the destination would. flush() and the
        destructor hand the buffer on and cannot tell a refusal: the
        destination's status or its size must.
        Belongs to its owner's thread.
    */
    class BufferedOutputStream final : public ReservingOutputStream
    {
    public:
        BufferedOutputStream (juce::OutputStream& destination, size_t bufferSize);

        /** Hands what is buffered to the destination. */
        ~BufferedOutputStream() override;

        /** Hands what is buffered to the destination and flushes it. */
        void flush() override;

        juce::int64 getPosition() override;

        /** Hands what is buffered on, then moves the destination. */
        bool setPosition (juce::int64 newPosition) override;

        /** A write of no bytes succeeds at once; its pointer may be null (an empty block's). */
        bool write (const void* bytes, size_t count) override;

        Room reserve (size_t minimumSize) override;
        void commit (size_t count) override;

    private:
        /** Writes the buffer to the destination and empties it; false when refused. */
        bool handOn();

        juce::OutputStream& destination;
        juce::HeapBlock<char> buffer;
        const size_t capacity;
        size_t used = 0;

        JUCE_DECLARE_NON_COPYABLE (BufferedOutputStream)
    };
}

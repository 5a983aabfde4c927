#pragma once

#include "foundation/ReservingOutputStream.h"

namespace XUtility
{
    /**
        A stream into memory that grows as it is written, and lends that
        memory to writers that make their bytes in place (see
        ReservingOutputStream): an encoded text is made where it stays.

        Only appends: the position is always the end. The memory belongs to
        the stream; getData() holds until the next write, reserve() or
        reset(). Writes fail only when memory runs out, which ends the
        program as any allocation does. Belongs to its owner's thread.
    */
    class GrowingMemoryOutputStream final : public ReservingOutputStream
    {
    public:
        /** Starts empty with room for initialSize bytes. */
        explicit GrowingMemoryOutputStream (size_t initialSize = 0);

        const char* getData() const noexcept        { return data.get(); }
        size_t getDataSize() const noexcept         { return size; }

        /** Empties the stream and keeps its memory for the next bytes. */
        void reset() noexcept                       { size = 0; }

        void flush() override                       {}
        juce::int64 getPosition() override          { return (juce::int64) size; }

        /** True only for the end, where the stream already is. */
        bool setPosition (juce::int64 newPosition) override;

        bool write (const void* bytes, size_t count) override;
        Room reserve (size_t minimumSize) override;
        void commit (size_t count) override;

    private:
        void ensureRoom (size_t count);

        juce::HeapBlock<char> data;
        size_t size = 0;
        size_t capacity = 0;

        JUCE_DECLARE_NON_COPYABLE (GrowingMemoryOutputStream)
    };
}

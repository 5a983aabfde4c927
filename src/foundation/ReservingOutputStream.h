#pragma once

#include <juce_core/juce_core.h>

namespace XUtility
{
    /**
        An output stream that lends a writer its own memory, so that bytes
        made one by one (an entity-encoded text) are made where they stay,
        without a buffer of the writer's own and a copy out of it.

        A writer asks for room with reserve(), fills as much of it as it needs
        and hands the bytes to the stream with commit(); the plain write()
        works as on any stream. Writers that are given another kind of
        juce::OutputStream write through it as usual.

        Belongs to its owner's thread, like any stream.
    */
    class ReservingOutputStream : public juce::OutputStream
    {
    public:
        /** Memory after the stream's last byte that a writer may fill. */
        struct Room
        {
            char* start = nullptr;
            size_t size = 0;
        };

        /** Room of at least minimumSize bytes, often more. The room holds
            until the next call on the stream. An empty room (null start)
            when the stream cannot give that much: more than it can ever
            hold, or a failed write of what it held before. */
        virtual Room reserve (size_t minimumSize) = 0;

        /** Adds the first size bytes of the last room given to the stream,
            as a write of them would. */
        virtual void commit (size_t size) = 0;
    };
}

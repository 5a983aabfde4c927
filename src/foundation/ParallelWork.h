#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace XUtility
{
    /**
        Work over many independent items of a large document (the devices of
        a project), spread over the processor's cores.

        The calling thread takes items too, so the work finishes even where no
        worker thread can be started; with one core, or one item, everything
        runs on the caller, in index order. The work for different indexes
        runs at the same time on different threads: it must touch nothing
        that the work for another index writes.
    */
    namespace ParallelWork
    {
        /** Calls work (index) once for every index from 0 to count - 1, and
            returns when every call has. An exception a call throws does not
            stop the others; the first is rethrown here once all have ended. */
        void forEachIndex (int count, const std::function<void (int index)>& work);

        /** Writes count pieces to the stream, in index order. makePiece
            (index, piece) writes piece index into the stream it is given:
            memory of the piece's own, whose bytes the calling thread hands on
            in order while the workers make the next pieces (or the stream
            itself, where everything runs on the caller). The stream sees the
            bytes a loop writing every piece straight to it would.

            False, with no later piece written, when a piece's maker answers
            false or throws, or when the stream refuses a write; the workers
            have stopped by the time this returns. */
        bool writePiecesInOrder (juce::OutputStream& stream, int count,
                                 const std::function<bool (int index, juce::OutputStream& piece)>& makePiece);

        /** The worker threads a run over count items starts besides the
            caller: none for fewer than two items or a single core. */
        int getWorkerCount (int count);
    }
}

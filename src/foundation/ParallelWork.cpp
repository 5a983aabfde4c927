#include "foundation/ParallelWork.h"
#include "foundation/GrowingMemoryOutputStream.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if JUCE_LINUX
 #include <sched.h>
#endif

namespace XUtility::ParallelWork
{
namespace
{
    // The walks this serves wait on memory more than they compute: past a
    // few threads, starting another costs more than it brings.
    constexpr int maximumWorkers = 7;

    // The cores this process may run on, which a machine's container or a
    // pinned benchmark may hold below the machine's count.
    int getUsableCoreCount()
    {
       #if JUCE_LINUX
        cpu_set_t cores;
        CPU_ZERO (&cores);

        if (sched_getaffinity (0, sizeof (cores), &cores) == 0)
            return juce::jmax (1, CPU_COUNT (&cores));
       #endif

        return juce::jmax (1, (int) std::thread::hardware_concurrency());
    }

    /** Worker threads running one loop each; joined when this goes. A
        thread the system refuses is simply not there: the caller's own
        share of the loop covers for it. */
    class WorkerGang
    {
    public:
        WorkerGang (int workerCount, const std::function<void()>& loop)
        {
            for (int i = 0; i < workerCount; ++i)
            {
                try
                {
                    threads.emplace_back (loop);
                }
                catch (const std::system_error&)
                {
                    break;
                }
            }
        }

        ~WorkerGang()
        {
            for (auto& thread : threads)
                thread.join();
        }

    private:
        std::vector<std::thread> threads;

        JUCE_DECLARE_NON_COPYABLE (WorkerGang)
    };

    struct Piece
    {
        enum class State { pending, made, failed };

        GrowingMemoryOutputStream bytes;
        State state = State::pending;       // guarded by the run's lock
    };
}

int getWorkerCount (int count)
{
    return juce::jlimit (0, maximumWorkers, juce::jmin (count, getUsableCoreCount()) - 1);
}

void forEachIndex (int count, const std::function<void (int index)>& work)
{
    std::atomic<int> next { 0 };
    std::mutex failureLock;
    std::exception_ptr failure;

    const auto takeItems = [&]
    {
        for (int index; (index = next.fetch_add (1)) < count;)
        {
            try
            {
                work (index);
            }
            catch (...)
            {
                const std::lock_guard<std::mutex> hold (failureLock);

                if (failure == nullptr)
                    failure = std::current_exception();
            }
        }
    };

    {
        const WorkerGang gang (getWorkerCount (count), takeItems);
        takeItems();
    }

    if (failure != nullptr)
        std::rethrow_exception (failure);
}

bool writePiecesInOrder (juce::OutputStream& stream, int count,
                         const std::function<bool (int index, juce::OutputStream& piece)>& makePiece)
{
    const auto makeSafely = [&makePiece] (int index, juce::OutputStream& piece)
    {
        try
        {
            return makePiece (index, piece);
        }
        catch (...)
        {
            return false;
        }
    };

    const auto workerCount = getWorkerCount (count);

    if (workerCount == 0)
    {
        for (int i = 0; i < count; ++i)
            if (! makeSafely (i, stream))
                return false;

        return true;
    }

    std::vector<std::unique_ptr<Piece>> pieces;
    pieces.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
        pieces.push_back (std::make_unique<Piece>());

    std::atomic<int> next { 0 };
    std::atomic<bool> stopping { false };
    std::mutex lock;
    std::condition_variable pieceFinished;

    // Pieces are taken in index order, so the one the caller waits for is
    // always taken before any after it.
    const auto claim = [&] { return stopping ? count : next.fetch_add (1); };

    const auto make = [&] (int index)
    {
        auto& piece = *pieces[(size_t) index];
        const auto made = makeSafely (index, piece.bytes);

        {
            const std::lock_guard<std::mutex> hold (lock);
            piece.state = made ? Piece::State::made : Piece::State::failed;
        }

        pieceFinished.notify_all();
    };

    const auto stateOf = [&] (int index)
    {
        const std::lock_guard<std::mutex> hold (lock);
        return pieces[(size_t) index]->state;
    };

    bool written = true;

    {
        const WorkerGang gang (workerCount, [&]
        {
            for (int index; (index = claim()) < count;)
                make (index);
        });

        for (int i = 0; i < count && written; ++i)
        {
            // While the next piece in order is still being made, the caller
            // makes a later one rather than wait.
            while (stateOf (i) == Piece::State::pending)
            {
                const auto index = claim();

                if (index < count)
                {
                    make (index);
                    continue;
                }

                std::unique_lock<std::mutex> hold (lock);
                pieceFinished.wait (hold, [&] { return pieces[(size_t) i]->state != Piece::State::pending; });
            }

            const auto& bytes = pieces[(size_t) i]->bytes;
            written = stateOf (i) == Piece::State::made
                   && (bytes.getDataSize() == 0 || stream.write (bytes.getData(), bytes.getDataSize()));

            // A piece handed on is not needed again; its memory goes now.
            pieces[(size_t) i].reset();
        }

        stopping = true;
    }

    return written;
}
}

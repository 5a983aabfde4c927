/*
 * Checks that work spread over threads gives the same result as doing it index by index. The
 * makers handed to writePiecesInOrder mostly take their text from makePieceText, and writeAll
 * joins the same texts in a plain loop, so a stream can be compared byte for byte with the
 * sequential answer. Callbacks may run at the same time, so what they change together is behind a
 * mutex or is atomic. Failing makers and a refusing stream then show that the output ends exactly
 * before the fault.
 */
#include "foundation/ParallelWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
    namespace ParallelWork = XUtility::ParallelWork;

    // Pieces of very different sizes (some empty), the early ones the
    // slowest to make, so that later pieces are finished first.
    std::string makePieceText (int index)
    {
        // Indexes 3, 10, 17 and so on give an empty piece, which must not be taken for a failure.
        if (index % 7 == 3)
            return {};

        std::string text = "<piece n=\"" + std::to_string (index) + "\">";
        // The length jumps about from index to index: 1 gives 7919 letters, 5 gives 39595, and 6
        // gives 47514 % 40000 = 7514.
        text.append ((size_t) ((index * 7919) % 40000), (char) ('a' + index % 26));
        return text + "</piece>";
    }

    void spin (int index, int count)
    {
        // Being volatile, the sum has to be carried out, so the loop cannot be optimised away.
        volatile unsigned sink = 0;

        // With 64 pieces, index 0 takes 128000 turns and index 63 only 2000.
        for (int i = 0; i < (count - index) * 2000; ++i)
            sink = sink + (unsigned) i;
    }

    // The expected bytes for the first count pieces; a count of 0 gives an empty string.
    std::string writeAll (int count)
    {
        std::string all;

        for (int i = 0; i < count; ++i)
            all += makePieceText (i);

        return all;
    }

    /** Takes the first bytes it is given, then refuses every write. */
    class RefusingStream final : public juce::OutputStream
    {
    public:
        explicit RefusingStream (size_t byteLimit) : limit (byteLimit) {}

        void flush() override                               {}
        bool setPosition (juce::int64) override             { return false; }
        juce::int64 getPosition() override                  { return (juce::int64) taken.size(); }

        bool write (const void* bytes, size_t count) override
        {
            // A write that would pass the limit is refused whole, so taken holds complete writes
            // only.
            if (taken.size() + count > limit)
                return false;

            taken.append (static_cast<const char*> (bytes), count);
            return true;
        }

        std::string taken;

    private:
        size_t limit;
    };
}

TEST (ParallelWork, PiecesReachTheStreamInIndexOrderWhateverOrderTheyFinishIn)
{
    for (const int count : { 0, 1, 2, 9, 64 })
    {
        juce::MemoryOutputStream stream;
        std::mutex lock;
        std::set<std::thread::id> makers;

        const auto written = ParallelWork::writePiecesInOrder (stream, count, [&] (int index, juce::OutputStream& piece)
        {
            spin (index, count);

            {
                const std::lock_guard<std::mutex> hold (lock);
                makers.insert (std::this_thread::get_id());
            }

            const auto text = makePieceText (index);

            // Written in two parts, as an element is, so that a piece's
            // bytes must stay together in its own memory.
            const auto half = text.size() / 2;
            return piece.write (text.data(), half) && piece.write (text.data() + half, text.size() - half);
        });

        ASSERT_TRUE (written) << count << " pieces";
        EXPECT_EQ (std::string (static_cast<const char*> (stream.getData()), stream.getDataSize()), writeAll (count))
            << count << " pieces";

        // With no workers one thread makes everything. The bound is not an equality because a
        // count of 0 runs no maker and leaves the set empty.
        if (ParallelWork::getWorkerCount (count) == 0)
        {
            EXPECT_LE (makers.size(), 1u) << count << " pieces";
        }
    }
}

TEST (ParallelWork, SpreadsPiecesOverThreadsWhereTheMachineHasCores)
{
    constexpr int count = 32;

    // Without a worker the wait between the first two pieces could end only at the deadline, so
    // the test has to be skipped.
    if (ParallelWork::getWorkerCount (count) == 0)
    {
        GTEST_SKIP() << "a single usable core";
    }

    juce::MemoryOutputStream stream;
    std::mutex lock;
    std::set<std::thread::id> makers;
    std::atomic<int> started { 0 };
    // Bounds the wait, so that making the pieces one by one fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);

    ASSERT_TRUE (ParallelWork::writePiecesInOrder (stream, count, [&] (int, juce::OutputStream& piece)
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            makers.insert (std::this_thread::get_id());
        }

        // The first two pieces wait for each other: made one after the other
        // on a single thread, the first would wait until the deadline.
        if (started.fetch_add (1) < 2)
            while (started.load() < 2 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();

        return piece.write ("x", 1);
    }));

    EXPECT_LT (std::chrono::steady_clock::now(), deadline) << "the first two pieces were made one after the other";
    EXPECT_GE (makers.size(), 2u);
    EXPECT_EQ (stream.getDataSize(), (size_t) count);
}

TEST (ParallelWork, AFailedPieceEndsTheWriteAfterThePiecesBeforeIt)
{
    struct Case { const char* name; int failing; bool throws; };

    // Failing at 5 must leave pieces 0 to 4 in the stream, at 0 nothing, and at 19 all but the
    // last. Pieces after the failing one may already be made, but must not be written.
    for (const auto& c : { Case { "answers false", 5, false }, Case { "throws", 5, true },
                           Case { "first answers false", 0, false }, Case { "last throws", 19, true } })
    {
        juce::MemoryOutputStream stream;

        // An exception from a maker does not reach the caller: it gives false, just as a maker
        // answering false does.
        const auto written = ParallelWork::writePiecesInOrder (stream, 20, [&] (int index, juce::OutputStream& piece)
        {
            if (index == c.failing)
            {
                if (c.throws)
                    throw std::runtime_error ("no memory");

                return false;
            }

            const auto text = makePieceText (index);
            return piece.write (text.data(), text.size());
        });

        EXPECT_FALSE (written) << c.name;
        EXPECT_EQ (std::string (static_cast<const char*> (stream.getData()), stream.getDataSize()), writeAll (c.failing))
            << c.name;
    }
}

TEST (ParallelWork, AStreamThatRefusesEndsTheWriteThere)
{
    const auto firstTwo = writeAll (2);
    // Pieces 0 and 1 take 21 + 7940 = 7961 bytes, so the limit is 7971. Piece 2 needs 15859 bytes
    // and cannot fit in the 10 left.
    RefusingStream stream (firstTwo.size() + 10);

    const auto written = ParallelWork::writePiecesInOrder (stream, 30, [] (int index, juce::OutputStream& piece)
    {
        const auto text = makePieceText (index);
        return piece.write (text.data(), text.size());
    });

    EXPECT_FALSE (written);
    EXPECT_EQ (stream.taken, firstTwo);
}

TEST (ParallelWork, EveryIndexIsWorkedOnceAndAThrowComesBackAfterTheRest)
{
    constexpr int count = 500;
    // Sized once and never grown, because atomics can be neither copied nor moved.
    std::vector<std::atomic<int>> visits (count);

    ParallelWork::forEachIndex (count, [&] (int index) { visits[(size_t) index].fetch_add (1); });

    for (int i = 0; i < count; ++i)
        ASSERT_EQ (visits[(size_t) i].load(), 1) << "index " << i;

    std::atomic<int> worked { 0 };

    EXPECT_THROW (ParallelWork::forEachIndex (count, [&] (int index)
    {
        worked.fetch_add (1);

        if (index == 3)
            throw std::runtime_error ("refused");
    }), std::runtime_error);

    // The throw at index 3 must not keep the other 499 indexes from being worked.
    EXPECT_EQ (worked.load(), count);
}

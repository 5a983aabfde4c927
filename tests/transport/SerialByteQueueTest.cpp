/*
 * Compares SerialByteQueue with a plain std::deque that goes through the same operations, then
 * checks its edge cases directly. In the random test each step changes or inspects both in the
 * same way, and their sizes must agree after it, so an error shows at the step that caused it.
 */
#include "transport/XSerialByteQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

TEST (SerialByteQueue, KeepsBytesInOrderThroughAnyMixOfAppendsPeeksAndRemovals)
{
    SerialByteQueue queue;
    std::deque<char> model;
    // The fixed seed gives the same sequence on each run, so a step number in a failure message
    // can be reproduced.
    std::mt19937 random (69);
    char next = 0;

    // Large appends and small takes run the storage through growth and compaction many times.
    for (int step = 0; step < 20000; ++step)
    {
        const int length = (int) (random() % 3000);
        std::vector<char> bytes ((size_t) length);

        switch (random() % 4)
        {
            case 0:
            {
                for (auto& byte : bytes)
                    byte = next++;

                // The limit is on the total held, not on one append: with 199000 bytes held and
                // 2500 offered, 1000 are taken.
                const int limit = 200000;
                const int taken = queue.append (bytes.data(), length, limit);
                ASSERT_EQ (taken, std::min (length, limit - (int) model.size())) << "step " << step;
                model.insert (model.end(), bytes.begin(), bytes.begin() + taken);
                // Steps back over the refused bytes, 1500 in that example, so the next append
                // repeats their values and the accepted bytes keep counting up without a gap.
                next = (char) (next - (length - taken));
                break;
            }
            case 1:
            {
                const int taken = queue.read (bytes.data(), length);
                ASSERT_EQ (taken, std::min (length, (int) model.size())) << "step " << step;
                ASSERT_TRUE (std::equal (bytes.begin(), bytes.begin() + taken, model.begin())) << "step " << step;
                model.erase (model.begin(), model.begin() + taken);
                break;
            }
            case 2:
            {
                // The model stays as it is here, so a peek that removed bytes would fail the size
                // check below.
                const int taken = queue.peek (bytes.data(), length);
                ASSERT_EQ (taken, std::min (length, (int) model.size())) << "step " << step;
                ASSERT_TRUE (std::equal (bytes.begin(), bytes.begin() + taken, model.begin())) << "step " << step;
                break;
            }
            default:
            {
                // At most 2999 / 8 = 374 bytes go, and this may be more than are held. The queue
                // then has to end up empty, as the model does.
                queue.remove (length / 8);
                model.erase (model.begin(), model.begin() + std::min (length / 8, (int) model.size()));
                break;
            }
        }

        ASSERT_EQ (queue.size(), (int) model.size()) << "step " << step;
    }
}

TEST (SerialByteQueue, AFullQueueTakesNothingAndNegativeLengthsDoNothing)
{
    SerialByteQueue queue;
    const char bytes[] = "abcdef";

    EXPECT_EQ (queue.append (bytes, 6, 4), 4);
    EXPECT_EQ (queue.append (bytes, 6, 4), 0);
    EXPECT_EQ (queue.append (bytes, -1), 0);
    queue.remove (-5);
    EXPECT_EQ (queue.size(), 4);

    char out[8] {};
    EXPECT_EQ (queue.read (out, -3), 0);
    // Asking for 8 gives the 4 held, and they are the first four offered: the refused "ef" left no
    // trace.
    EXPECT_EQ (queue.read (out, 8), 4);
    EXPECT_EQ (std::string (out, 4), "abcd");
    EXPECT_EQ (queue.size(), 0);
}

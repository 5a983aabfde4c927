/*
 * Checks how byte patterns are found in serial input, both in a plain buffer and in a window
 * filled from a stream. The static helpers of XHalvoranDeviceProxy work on the caller's buffer and
 * length, while SerialPatternWindow polls a stream into a space of fixed capacity and searches
 * that. In both, a pattern counts only when it lies whole within the bytes held.
 */
#include "proxies/SerialPatternWindow.h"
#include "proxies/XHalvoranDeviceProxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    Bytes bytesOf (std::initializer_list<int> values)
    {
        Bytes bytes;

        for (const auto value : values)
            bytes.push_back ((juce::uint8) value);

        return bytes;
    }
}

TEST (SerialPatterns, APatternIsFoundAtAnyOffsetThatHoldsItWhole)
{
    const auto buffer = bytesOf ({ 1, 6, 2, 3, 9, 6 });

    struct Case { const char* name; Bytes pattern; int length; bool found; };
    // A match must end within the length: 6, 2 starts at offset 1 but ends beyond a length of 2,
    // and 9, 6 at offset 4 fits a length of 6 but not 5.
    const Case cases[] = {
        { "in the middle",      bytesOf ({ 6, 2, 3 }), 6, true },
        { "at the start",       bytesOf ({ 1, 6 }),    6, true },
        { "cut at the end",     bytesOf ({ 6, 2 }),    2, false },
        { "last byte only",     bytesOf ({ 9, 6 }),    6, true },
        { "beyond the length",  bytesOf ({ 9, 6 }),    5, false },
        { "absent",             bytesOf ({ 3, 3 }),    6, false },
        { "longer than buffer", bytesOf ({ 1, 6, 2 }), 2, false },
        { "empty pattern",      {},                    6, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XHalvoranDeviceProxy::xfindPattern (buffer.data(), c.length, c.pattern.data(), (int) c.pattern.size()), c.found)
            << c.name;
}

TEST (SerialPatterns, RemovingThroughAPatternKeepsOnlyWhatFollowsItsFirstOccurrence)
{
    auto buffer = bytesOf ({ 7, 6, 2, 3, 8, 6, 2, 3, 9 });
    int length = (int) buffer.size();
    const auto acknowledge = bytesOf ({ 6, 2, 3 });

    // The call updates length: 9 becomes 5 as the leading 7 goes along with the first pattern,
    // then 5 becomes 1.
    ASSERT_TRUE (XHalvoranDeviceProxy::xremoveThroughPattern (buffer.data(), length, acknowledge.data(), 3));
    EXPECT_EQ (Bytes (buffer.begin(), buffer.begin() + length), bytesOf ({ 8, 6, 2, 3, 9 }));

    ASSERT_TRUE (XHalvoranDeviceProxy::xremoveThroughPattern (buffer.data(), length, acknowledge.data(), 3));
    EXPECT_EQ (Bytes (buffer.begin(), buffer.begin() + length), bytesOf ({ 9 }));

    // Without a match the length stays as it was.
    EXPECT_FALSE (XHalvoranDeviceProxy::xremoveThroughPattern (buffer.data(), length, acknowledge.data(), 3));
    EXPECT_EQ (length, 1);
}

TEST (SerialPatternWindow, TakesNoMoreThanItsRoomAndFindsPatternsOnlyInWhatItHolds)
{
    // With the two bytes added below, the talk is one byte longer than the window.
    std::string talk (SerialPatternWindow::capacity - 1, 'x');
    talk += std::string ("\x03\x03", 2);   // the pattern straddles the window's end
    // The stream reads talk in place without copying it, so talk must outlive it.
    juce::MemoryInputStream input (talk.data(), talk.size(), false);

    SerialPatternWindow window;
    EXPECT_EQ (window.poll (input), SerialPatternWindow::capacity);
    EXPECT_EQ (window.poll (input), 0) << "a full window takes nothing more";

    const juce::uint8 powerUp[] = { 3, 3 };
    EXPECT_FALSE (window.contains (powerUp, 2));

    // The byte that found no room stayed in the stream, so it arrives once there is room again.
    window.clear();
    EXPECT_EQ (window.poll (input), 1);
    EXPECT_EQ (window.getLength(), 1);

    juce::MemoryInputStream more ("abc", 3, false);
    SerialPatternWindow::drain (more);
    EXPECT_TRUE (more.isExhausted());
}

/*
 * Checks the name the Linux kernel holds for a thread after nameCurrentThread, which must be the
 * given name cut to at most 15 bytes at a character boundary.
 */
#include "foundation/ThreadNaming.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    juce::String nameOfCurrentThread()
    {
        return juce::File ("/proc/thread-self/comm").loadFileAsString().trimCharactersAtEnd ("\n");
    }
}

TEST (ThreadNaming, ANameTooLongForTheSystemIsCutNotLeftAsTheCreators)
{
    const auto euro = juce::String::charToString ((juce::juce_wchar) 0x20AC);     // three bytes

    struct Case { const char* name; juce::String given, shown; };
    // "UDP Processor " is 14 bytes, so one more byte fits: the T stays, while the three-byte euro
    // sign is dropped whole.
    const Case cases[] = {
        { "short", "Poller Pass", "Poller Pass" },
        { "exactly fifteen bytes", "Proxy_Processor", "Proxy_Processor" },
        { "longer", "UDP Processor Thread", "UDP Processor T" },
        { "a character across the cut", "UDP Processor " + euro, "UDP Processor " },
    };

    for (const auto& c : cases)
    {
        juce::String shown;

        // Started by a thread with a name of its own, as a pass thread starts a processor.
        std::thread creator ([&]
        {
            XUtility::nameCurrentThread ("Poller Pass");
            std::thread created ([&]
            {
                XUtility::nameCurrentThread (c.given);
                shown = nameOfCurrentThread();
            });
            // Both joins must come before shown is read below.
            created.join();
        });
        creator.join();

        EXPECT_EQ (shown, c.shown) << c.name;
    }
}

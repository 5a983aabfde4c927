#include "foundation/XNetworkErrorLog.h"

#include "foundation/XLog.h"

#include <map>
#include <mutex>
#include <utility>

namespace
{
    constexpr size_t maximumSources = 1024;

    struct Entry
    {
        juce::uint32 intervalStart = 0;
        int suppressed = 0;
    };

    std::mutex lock;
    std::map<std::pair<juce::String, juce::String>, Entry> entries;
    juce::uint32 interval = 10000;
}

namespace XUtility
{
    void XlogNetworkError (int level, const juce::String& source, const juce::String& kind, const juce::String& text)
    {
        const auto now = juce::Time::getMillisecondCounter();
        int suppressed = 0;

        {
            const std::lock_guard<std::mutex> guard (lock);
            auto key = std::make_pair (source, kind);

            // Forged sources must not grow the table without bound.
            if (entries.size() >= maximumSources && entries.find (key) == entries.end())
                key = std::make_pair (juce::String ("*"), kind);

            auto [entry, isNew] = entries.try_emplace (key);

            if (! isNew && now - entry->second.intervalStart < interval)
            {
                ++entry->second.suppressed;
                return;
            }

            suppressed = entry->second.suppressed;
            entry->second = { now, 0 };
        }

        XlogMessageString (level, suppressed > 0 ? text + " (" + juce::String (suppressed) + " similar suppressed)" : text);
    }

    void XresetNetworkErrorLog (int intervalMilliseconds)
    {
        const std::lock_guard<std::mutex> guard (lock);
        entries.clear();
        interval = (juce::uint32) juce::jmax (0, intervalMilliseconds);
    }
}

/*
 * Decides whether a line about a misbehaving network peer is written or merely counted, using two
 * tables that one mutex guards together with the interval and the clock. XlogNetworkError maps the
 * kind and the source to table keys, opens a new interval if the kind's last one has run out, then
 * drops or admits the line. The decision is made under the lock, the writing after its release.
 * XresetNetworkErrorLog takes the same lock, so no decision sees a half-reset state.
 */
#include "foundation/XNetworkErrorLog.h"

#include "foundation/XLog.h"

#include <map>
#include <mutex>
#include <utility>

namespace
{
    constexpr size_t maximumSources = 1024;
    constexpr size_t maximumKinds = 256;

    struct KindEntry
    {
        juce::uint32 intervalStart = 0;
        int written = 0;        // lines written in the interval
        int suppressed = 0;     // lines dropped since the last one written
    };

    std::mutex lock;
    std::map<juce::String, KindEntry> kinds;
    std::map<std::pair<juce::String, juce::String>, juce::uint32> lastWrittenBySource;
    juce::uint32 interval = 10000;
    XUtility::NetworkErrorLogClock millisecondClock;

    /** The key itself, or the shared one once the table is full. */
    template <typename Table, typename Key>
    Key boundedKey (const Table& table, Key key, size_t maximum, const Key& shared)
    {
        // A key already in the table keeps its own entry even when the table is full; only a new
        // one becomes the shared key. The shared entry may therefore come on top of the maximum.
        return table.size() >= maximum && table.find (key) == table.end() ? shared : key;
    }
}

namespace XUtility
{
    void XlogNetworkError (int level, const juce::String& source, const juce::String& kind, const juce::String& text)
    {
        int suppressed = 0;

        {
            const std::lock_guard<std::mutex> guard (lock);
            const auto now = millisecondClock != nullptr ? millisecondClock() : juce::Time::getMillisecondCounter();

            // Forged sources, and kinds that carry a peer's text, must not grow the tables without bound.
            const auto kindKey = boundedKey (kinds, kind, maximumKinds, juce::String ("*"));
            const auto sourceKey = boundedKey (lastWrittenBySource, std::make_pair (source, kindKey), maximumSources,
                                               std::make_pair (juce::String ("*"), kindKey));

            auto [entry, isNew] = kinds.try_emplace (kindKey);

            // Unsigned subtraction stays right when the counter wraps: from 4294967290 to 10 is 16
            // ms. With an interval of 0 this holds for each line, so nothing is suppressed.
            if (isNew || now - entry->second.intervalStart >= interval)
            {
                entry->second.intervalStart = now;
                entry->second.written = 0;
            }

            const auto lastOfSource = lastWrittenBySource.find (sourceKey);
            const bool sourceHadItsLine = lastOfSource != lastWrittenBySource.end() && now - lastOfSource->second < interval;

            if (sourceHadItsLine || entry->second.written >= networkErrorLinesPerKind)
            {
                // An operation that looks at its errors must still see this one.
                if (level == XlogError)
                    countLoggedError();

                ++entry->second.suppressed;
                return;
            }

            ++entry->second.written;
            // The dropped count outlives the interval, as only written is reset above: after 6
            // dropped lines the next one written reports 6, and counting restarts at 0.
            suppressed = std::exchange (entry->second.suppressed, 0);
            lastWrittenBySource[sourceKey] = now;
        }

        XlogMessageString (level, suppressed > 0 ? text + " (" + juce::String (suppressed) + " similar suppressed)" : text);
    }

    void XresetNetworkErrorLog (int intervalMilliseconds, NetworkErrorLogClock newClock)
    {
        const std::lock_guard<std::mutex> guard (lock);
        kinds.clear();
        lastWrittenBySource.clear();
        interval = (juce::uint32) juce::jmax (0, intervalMilliseconds);
        millisecondClock = std::move (newClock);
    }
}

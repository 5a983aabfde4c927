/*
 * Checks the bookkeeping of devices that were reported but have not yet answered: who gets a
 * place, who loses one, when one expires and when one is due a test. Devices take their places
 * through admit, which keeps a bound per host and one in all; noteHeard renews a device, while
 * forget, takeExpired and displacement by another host free its place. Every call that depends on
 * time is given it, so the tests step through lifetimes and intervals without waiting. The table's
 * cases each start from an empty UnconfirmedDevices, and a last test floods one from many hosts.
 */
#include "proxies/UnconfirmedDevices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
    using Admission = UnconfirmedDevices::Admission;

    // The moment the tests count from; just the offsets to it matter.
    constexpr juce::int64 start = 1700000000000;
    // Taken from the class, so the tests follow when a bound or a period changes there.
    constexpr int perHost = UnconfirmedDevices::maximumPerHost;
    constexpr int inAll = UnconfirmedDevices::maximumInAll;
    constexpr juce::int64 lifetime = UnconfirmedDevices::lifetimeMilliseconds;
    constexpr juce::int64 interval = UnconfirmedDevices::testIntervalMilliseconds;

    juce::String host (int n)
    {
        return "127.66." + juce::String (n / 250) + "." + juce::String (n % 250 + 1);
    }

    /** The key of the host's device of the index, unique over all hosts. */
    juce::uint64 keyOf (int hostNumber, int index)
    {
        // The host number sits above the low 16 bits, so keys stay unique while the index is below
        // 65536: host 1, index 2 gives 0x02AA00010002. Keys also sort by host first, then by
        // index.
        return 0x02AA00000000ULL + ((juce::uint64) hostNumber << 16) + (juce::uint64) index;
    }

    /** Admits count devices of each of the hosts, all at the time; false when one was not added. */
    bool fill (UnconfirmedDevices& devices, int hosts, int count, juce::int64 time = start)
    {
        // Goes host by host and stops at the first refusal, so after a false the later hosts have
        // no devices.
        for (int h = 0; h < hosts; ++h)
            for (int i = 0; i < count; ++i)
                if (devices.admit (keyOf (h, i), host (h), time).admission != Admission::added)
                    return false;

        return true;
    }

    ::testing::AssertionResult is (const UnconfirmedDevices::Outcome& outcome, Admission expected)
    {
        if (outcome.admission != expected)
            return ::testing::AssertionFailure() << "admission " << (int) outcome.admission << ", not " << (int) expected;

        return ::testing::AssertionSuccess();
    }
}

TEST (UnconfirmedDevices, AdmitsBoundsForgetsAndTurnsAsTheRuleSays)
{
    struct Case
    {
        const char* name;
        std::function<::testing::AssertionResult (UnconfirmedDevices&)> holds;
    };

    const Case cases[] = {
        { "a host's devices beyond its bound are refused, whatever else waits", [] (UnconfirmedDevices& d)
          {
              if (! fill (d, 1, perHost))
                  return ::testing::AssertionFailure() << "the bound's own devices were refused";

              // Index perHost is the first key that fill did not use, so this is a new device and
              // not a repeat. The next host is still admitted, which shows that it was the host's
              // bound that refused.
              if (auto r = is (d.admit (keyOf (0, perHost), host (0), start), Admission::hostFull); ! r)
                  return r;

              return is (d.admit (keyOf (1, 0), host (1), start), Admission::added);
          } },
        { "a device reported again costs no place and keeps its host", [] (UnconfirmedDevices& d)
          {
              d.admit (keyOf (0, 0), host (0), start);

              // The repeat comes from another address, yet the device stays counted for host 0 and
              // host 1 gains nothing.
              if (auto r = is (d.admit (keyOf (0, 0), host (1), start + 1), Admission::waiting); ! r)
                  return r;

              return d.size() == 1 && d.countOf (host (0)) == 1 && d.countOf (host (1)) == 0
                         ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "counted again";
          } },
        { "with every place taken, a host with two fewer than the busiest takes its device heard longest ago", [] (UnconfirmedDevices& d)
          {
              // Host 0 is the busiest; its first device is heard again, so its second is the one quiet longest.
              fill (d, 1, perHost);
              d.noteHeard (keyOf (0, 0), start + 5);

              // Spreads the remaining places over hosts 1 to 32 in turn, so that host 0 stays the
              // busiest. The loop ends only when every place is taken, so the bounds of those 32
              // hosts must together cover what host 0 leaves free.
              for (int i = 0; d.size() < inAll; ++i)
                  d.admit (keyOf (1 + i % 32, i / 32), host (1 + i % 32), start + 6);

              // A host without devices meets one that holds perHost. Devices 1 and up of host 0
              // were all last heard at start, and the expected choice among them is index 1, the
              // first admitted.
              const auto outcome = d.admit (keyOf (inAll, 0), host (inAll), start + 7);

              if (auto r = is (outcome, Admission::added); ! r)
                  return r;

              if (! outcome.displaced.has_value() || *outcome.displaced != keyOf (0, 1))
                  return ::testing::AssertionFailure() << "displaced the wrong device";

              // The newcomer took over a place, so the total is unchanged and host 0 is down by
              // one.
              return d.size() == inAll && ! d.contains (keyOf (0, 1)) && d.countOf (host (0)) == perHost - 1
                         ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the books disagree";
          } },
        { "with every place taken, hosts whose shares differ by one take nobody's place", [] (UnconfirmedDevices& d)
          {
              // inAll hosts of one device each, then one of them reports another.
              for (int h = 0; h < inAll; ++h)
                  d.admit (keyOf (h, 0), host (h), start);

              // Host 0 already holds as many as the busiest host, one, so it may not take
              // another's place for a second device.
              if (auto r = is (d.admit (keyOf (0, 1), host (0), start + 1), Admission::allFull); ! r)
                  return r;

              // A new host has none against the busiest host's one. Moving that place would only
              // swap the two, and such hosts could displace each other forever.
              return is (d.admit (keyOf (inAll, 0), host (inAll), start + 1), Admission::allFull);
          } },
        { "a device not heard for its lifetime is forgotten; one heard within it stays", [] (UnconfirmedDevices& d)
          {
              fill (d, 2, 3);
              d.noteHeard (keyOf (1, 2), start + lifetime - 1);

              // Five devices are now lifetime - 1 old, one millisecond short. At start + lifetime
              // their age equals the lifetime, which is enough to expire, while the sixth is 1
              // millisecond old.
              if (! d.takeExpired (start + lifetime - 1).empty())
                  return ::testing::AssertionFailure() << "forgotten before its lifetime";

              auto expired = d.takeExpired (start + lifetime);
              // Sorted so that the check does not depend on the order in which takeExpired returns
              // the keys; the expected keys are listed in ascending order.
              std::sort (expired.begin(), expired.end());
              const std::vector<juce::uint64> expected { keyOf (0, 0), keyOf (0, 1), keyOf (0, 2), keyOf (1, 0), keyOf (1, 1) };

              if (expired != expected)
                  return ::testing::AssertionFailure() << expired.size() << " forgotten";

              return d.size() == 1 && d.contains (keyOf (1, 2)) && d.countOf (host (0)) == 0
                         ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the books disagree";
          } },
        { "a device forgotten (it answered, or its proxy went) frees its host's place", [] (UnconfirmedDevices& d)
          {
              fill (d, 1, perHost);

              // The first call must find the device and the second must not, so the order of the
              // two matters.
              if (! d.forget (keyOf (0, 3)) || d.forget (keyOf (0, 3)))
                  return ::testing::AssertionFailure() << "forgot what did not wait, or not what did";

              // The same device that was refused as one too many in the first case now fits.
              return is (d.admit (keyOf (0, perHost), host (0), start), Admission::added);
          } },
        { "a test is due once at admission, then once per interval, and never for a device that does not wait", [] (UnconfirmedDevices& d)
          {
              d.admit (keyOf (0, 0), host (0), start);
              // Each call may use up a turn, so they have to run in this order, which the braces
              // guarantee. The interval counts from the last turn taken, not from admission: the
              // turn at start + 1 makes start + interval one millisecond early and start +
              // interval + 1 just due.
              const bool turns[] = { d.takeTestTurn (keyOf (0, 0), start + 1),
                                     d.takeTestTurn (keyOf (0, 0), start + interval),
                                     d.takeTestTurn (keyOf (0, 0), start + interval + 1),
                                     d.takeTestTurn (keyOf (0, 0), start + interval + 2),
                                     d.takeTestTurn (keyOf (1, 0), start + interval + 2) };
              const bool expected[] = { true, false, true, false, false };

              return std::equal (std::begin (turns), std::end (turns), std::begin (expected))
                         ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "turns out of step";
          } },
    };

    for (const auto& c : cases)
    {
        UnconfirmedDevices devices;
        EXPECT_TRUE (c.holds (devices)) << c.name;
    }
}

TEST (UnconfirmedDevices, HostsFloodingWithoutEndShareThePlacesAndAHostHeardFirstNowStillGetsOne)
{
    UnconfirmedDevices devices;

    // More hosts than places for a full share each, every one reporting new devices round after round.
    constexpr int flooders = 2 * inAll / perHost;
    // Counts the flooders' reports that pushed out another device.
    int displaced = 0;

    // Each round adds one device per host, so the shares grow level. The hosts ask for about twice
    // the places there are, which are therefore gone after about half the rounds; from then on no
    // host is two behind the busiest, and further reports are refused.
    for (int round = 0; round < perHost; ++round)
        for (int h = 0; h < flooders; ++h)
            displaced += devices.admit (keyOf (h, round), host (h), start + round).displaced.has_value() ? 1 : 0;

    EXPECT_EQ (devices.size(), inAll);

    // The shares differ by one at most, and a steady flood turns nothing over.
    int fewest = inAll, most = 0;

    for (int h = 0; h < flooders; ++h)
    {
        fewest = std::min (fewest, devices.countOf (host (h)));
        most = std::max (most, devices.countOf (host (h)));
    }

    EXPECT_LE (most - fewest, 1);
    EXPECT_EQ (displaced, 0);

    // This host has no device yet, while the busiest flooder holds about half of perHost, so the
    // gap is wide enough to take a place even though all are taken.
    const auto genuine = devices.admit (keyOf (flooders, 0), host (flooders), start + perHost);
    EXPECT_TRUE (is (genuine, Admission::added));
    EXPECT_TRUE (genuine.displaced.has_value());
    EXPECT_TRUE (devices.contains (keyOf (flooders, 0)));
}

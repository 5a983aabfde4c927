#pragma once

#include "services/DevicePlaces.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/**
    The one road of a claim that a listed device moved, for both device
    services: a report of the device from a place other than where it is
    listed (compact devices: an address; racks: an address and a control
    port, "address:port").

    Judging (judge): a claim sent from another address than the one it
    names is refused; the others are judged by where the device has been
    heard (DevicePlaces::judgeClaim). Claims let through are tested, away
    from the thread that received them (test):
      - a move: the device must no longer answer where it is listed, and
        must answer where it is claimed; then it is listed there;
      - a return home: the device must answer at its home; then it is
        listed there again, whoever answers where it is listed now.
    A move is told to the place book (noteMoved) once, before the report
    that moves the listing is passed on, so the book knows it from any
    listing read before it. What is refused or ignored, moves, and two
    hosts answering for one device (named once) are logged as errors,
    limited by kind, each line beginning with the service's name.

    The service gives the test of a place (Tester): it asks the place, on
    the network, whether the device answers there, and hands the answer on
    on a worker.

    Owner: the service, beside the place book it judges by. Thread: any;
    it keeps no state of its own.
*/
class DeviceClaimFlow
{
public:
    /** What a test of a place found. */
    struct Answer
    {
        bool answered = false;          // the device itself answered there
        juce::String place;             // where its report lists it
        std::function<void()> report;   // passes its report on, which moves the listing
    };

    /** Asks whether the device answers at the place within the time limit,
        without waiting: the answer goes to the handler, on a worker. */
    using Tester = std::function<void (const juce::String& place, int timeLimitMilliseconds,
                                       std::function<void (Answer)> then)>;

    /** A report of a listed device from a place other than where it is listed. */
    struct Claim
    {
        juce::uint64 key = 0;
        juce::String listed, claimed;
        juce::String source;            // the address the report came from; empty when unknown
    };

    /** A claim let through, and the test of the device it holds until it ends. */
    class Pending;

    /** origin: the service's name, which begins every line. */
    DeviceClaimFlow (DevicePlaces& placeBook, juce::String origin);

    /** The test the claim calls for; null when none (the reason logged). */
    std::shared_ptr<const Pending> judge (const Claim& claim);

    /** Runs the test the judgement called for, each place within the time
        limit; ended is told true when the device answered where it was
        claimed and its report was passed on, false otherwise. */
    void test (std::shared_ptr<const Pending> pending, int timeLimitMilliseconds, Tester tester,
               std::function<void (bool answered)> ended);

private:
    void testMove (std::shared_ptr<const Pending> pending, int timeLimitMilliseconds, Tester tester,
                   std::function<void (bool)> ended);
    void testReturn (std::shared_ptr<const Pending> pending, int timeLimitMilliseconds, Tester tester,
                     std::function<void (bool)> ended);

    /** A line of the kind, limited by it, about the place's address. */
    void log (const juce::String& place, const juce::String& kind, const juce::String& text) const;

    DevicePlaces& places;
    const juce::String serviceName;

    JUCE_DECLARE_NON_COPYABLE (DeviceClaimFlow)
};

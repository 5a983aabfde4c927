#pragma once

#include "ControlBlockTestFixture.h"

#include "controllogic/XCTLDelayTimerComponents.h"
#include "controllogic/XCTLQueueComponents.h"
#include "controllogic/XCTLSelectorComponents.h"

/**
    ControlBlockFixture with the delay, timer, selector, queue and holder
    blocks registered and the driver's clock set by the test: every pass
    reads now, which a test moves between rounds (nothing sleeps).
*/
struct TimedBlockFixture : ControlBlockFixture
{
    static constexpr juce::int64 startTime = 1700000000000;

    TimedBlockFixture()
    {
        clock = [this] { return now; };
    }

    /** Moves the clock to startTime + offset and runs a round. */
    juce::String roundAt (juce::int64 offset)
    {
        now = startTime + offset;
        return round();
    }

    XScopedClassRegistration timedRegistrations[15] {
        { "XCTLBDELAY_CComponent", makePlainCreator<XCTLBDELAY_CComponent>() },
        { "XCTLNDELAY_CComponent", makePlainCreator<XCTLNDELAY_CComponent>() },
        { "XCTLLDELAY_CComponent", makePlainCreator<XCTLLDELAY_CComponent>() },
        { "XCTLLTIMER_CComponent", makePlainCreator<XCTLLTIMER_CComponent>() },
        { "XCTLLFLICK_CComponent", makePlainCreator<XCTLLFLICK_CComponent>() },
        { "XCTLLTRIG__CComponent", makePlainCreator<XCTLLTRIG__CComponent>() },
        { "XCTLLFLIPF_CComponent", makePlainCreator<XCTLLFLIPF_CComponent>() },
        { "XCTLNINSEL_CComponent", makePlainCreator<XCTLNINSEL_CComponent>() },
        { "XCTLBINSEL_CComponent", makePlainCreator<XCTLBINSEL_CComponent>() },
        { "XCTLNOUTSELCComponent", makePlainCreator<XCTLNOUTSELCComponent>() },
        { "XCTLBOUTSELCComponent", makePlainCreator<XCTLBOUTSELCComponent>() },
        { "XCTLNQUEUE_CComponent", makePlainCreator<XCTLNQUEUE_CComponent>() },
        { "XCTLBQUEUE_CComponent", makePlainCreator<XCTLBQUEUE_CComponent>() },
        { "XCTLNBUFFERCComponent", makePlainCreator<XCTLNBUFFERCComponent>() },
        { "XCTLBBUFFERCComponent", makePlainCreator<XCTLBBUFFERCComponent>() },
    };

    juce::int64 now = startTime;
};

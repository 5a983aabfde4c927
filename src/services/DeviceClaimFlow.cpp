/*
 * Takes a claim that a device moved through two stages. The judge stage refuses it with a log line
 * or wraps it in a Pending, and the test stage asks the device over the network through the
 * caller's Tester. The answers arrive later in handlers that share the Pending, which keeps the
 * claim and the place book's test alive until the last handler is gone. Those handlers also use
 * this object, so it must still exist when an answer comes in. A confirmed claim updates the place
 * book first, then passes on the report, then tells the caller.
 */
#include "services/DeviceClaimFlow.h"

#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"

namespace
{
    // Pads the hex key with zeros to at least twelve digits: 0x1A2B becomes 000000001A2B. A longer
    // key is not cut.
    juce::String keyText (juce::uint64 key)
    {
        return juce::String::toHexString ((juce::int64) key).paddedLeft ('0', 12).toUpperCase();
    }

    /** The address of a place: the text before its port. */
    juce::String addressOf (const juce::String& place)
    {
        // Text without a colon comes back whole, so a bare address and an address with a port both
        // work.
        return place.upToFirstOccurrenceOf (":", false, false);
    }
}

//==============================================================================
class DeviceClaimFlow::Pending
{
public:
    // The claim is copied because the test goes on after judge has returned, when the caller's
    // claim may be gone.
    Pending (const Claim& judged, DevicePlaces::Judgement judgement)
        : claim (judged), returning (judgement.verdict == DevicePlaces::Verdict::testReturn),
          test (std::move (judgement.test))
    {
    }

    const Claim claim;
    const bool returning;

private:
    // Held until the last step of the test is done with it.
    const std::shared_ptr<DevicePlaces::Test> test;
};

//==============================================================================
DeviceClaimFlow::DeviceClaimFlow (DevicePlaces& placeBook, juce::String origin)
    : places (placeBook), serviceName (std::move (origin))
{
}

void DeviceClaimFlow::log (const juce::String& place, const juce::String& kind, const juce::String& text) const
{
    // The kinds passed in name no device or place, so lines of one kind about different devices
    // count against the same limit.
    XUtility::XlogNetworkError (XUtility::XlogError, addressOf (place), serviceName + "::" + kind, serviceName + "::" + text);
}

std::shared_ptr<const DeviceClaimFlow::Pending> DeviceClaimFlow::judge (const Claim& claim)
{
    const auto device = "Device " + keyText (claim.key);

    // Anyone can name any address: only the device's own new address may move it.
    if (claim.source != addressOf (claim.claimed))
    {
        const auto sender = claim.source.isEmpty() ? juce::String ("an unknown sender") : claim.source;
        // Logged directly and not through log(), because this line is filed under the sender's
        // address, not the claimed one.
        XUtility::XlogNetworkError (XUtility::XlogError, claim.source, serviceName + "::judgeClaim: claim by another host",
                                    serviceName + "::judgeClaim: " + device + " known at " + claim.listed + " reported at "
                                        + claim.claimed + " by a datagram from " + sender + ". Report ignored");
        return {};
    }

    auto judgement = places.judgeClaim (claim.key, claim.listed, claim.claimed);

    switch (judgement.verdict)
    {
        case DevicePlaces::Verdict::ignoredHeardWhereListed:
            // The claim is refused either way; takeConflictLine only decides whether the conflict
            // is logged.
            if (places.takeConflictLine (claim.key, claim.listed, claim.claimed))
                log (claim.claimed, "judgeClaim: two hosts for one device",
                     "judgeClaim: " + device + " is reported by two hosts: " + claim.claimed + " claims it, and it is heard at "
                         + claim.listed + ", where it stays listed");
            return {};

        case DevicePlaces::Verdict::ignoredTestedLately:
            log (claim.claimed, "judgeClaim: tested lately",
                 "judgeClaim: " + device + " listed at " + claim.listed + " reported at " + claim.claimed
                     + " while it was tested lately. Report ignored");
            return {};

        // Both verdicts go on to a test, and Pending remembers which of the two it has to be.
        case DevicePlaces::Verdict::testMove:
        case DevicePlaces::Verdict::testReturn:
            break;
    }

    return std::make_shared<const Pending> (claim, std::move (judgement));
}

void DeviceClaimFlow::test (std::shared_ptr<const Pending> pending, int timeLimitMilliseconds, Tester tester,
                            std::function<void (bool)> ended)
{
    // In both branches ended is called once, as the last step of the handler that settles the
    // claim.
    if (pending->returning)
        testReturn (std::move (pending), timeLimitMilliseconds, std::move (tester), std::move (ended));
    else
        testMove (std::move (pending), timeLimitMilliseconds, std::move (tester), std::move (ended));
}

void DeviceClaimFlow::testMove (std::shared_ptr<const Pending> pending, int timeLimitMilliseconds, Tester tester,
                                std::function<void (bool)> ended)
{
    const auto& claim = pending->claim;

    // One datagram must not move a device: it is asked where it is listed first.
    tester (claim.listed, timeLimitMilliseconds, [this, pending, timeLimitMilliseconds, tester, ended] (Answer atListed)
    {
        const auto& c = pending->claim;
        const auto device = "Device " + keyText (c.key);

        if (atListed.answered)
        {
            // The answer is itself proof of where the device is, so the book notes it for judging
            // later claims.
            places.noteHeard (c.key, c.listed, c.listed);
            log (c.claimed, "confirmMove: still answers",
                 "confirmMove: " + device + " reported at " + c.claimed + " still answers at " + c.listed + ". Report ignored");
            ended (false);
            return;
        }

        // The second place is asked only after the first stayed silent, and each gets the full
        // limit: with 500 ms, a move may wait for two spells of 500 ms.
        tester (c.claimed, timeLimitMilliseconds, [this, pending, device, ended] (Answer atClaimed)
        {
            const auto& m = pending->claim;

            if (! atClaimed.answered)
            {
                log (m.claimed, "confirmMove: answers nowhere",
                     "confirmMove: " + device + " reported at " + m.claimed + " answers neither there nor at " + m.listed
                         + ". Report ignored");
                ended (false);
                return;
            }

            // The book gets the place named by the device's own answer, not the text of the claim.
            places.noteMoved (m.key, atClaimed.place);
            log (m.claimed, "confirmMove: moved", "confirmMove: " + device + " moved from " + m.listed + " to " + m.claimed);
            atClaimed.report();
            ended (true);
        });
    });
}

void DeviceClaimFlow::testReturn (std::shared_ptr<const Pending> pending, int timeLimitMilliseconds, Tester tester,
                                  std::function<void (bool)> ended)
{
    // The home alone is asked: whoever answers where the device is listed now, it is back where it was first known.
    tester (pending->claim.claimed, timeLimitMilliseconds, [this, pending, ended] (Answer atHome)
    {
        const auto& c = pending->claim;
        const auto device = "Device " + keyText (c.key);

        if (! atHome.answered)
        {
            log (c.claimed, "confirmReturn: silent at home",
                 "confirmReturn: " + device + " reported at " + c.claimed
                     + ", where it was first known, does not answer there. Report ignored");
            ended (false);
            return;
        }

        // The listed place is looked up before noteMoved changes the book. The place where the
        // device will stay is passed first, here the claimed one, whereas judge passes the listed
        // one first. A conflict is only logged and does not stop the return.
        if (places.wasHeardLately (c.key, c.listed) && places.takeConflictLine (c.key, c.claimed, c.listed))
            log (c.claimed, "confirmReturn: two hosts for one device",
                 "confirmReturn: " + device + " answers at two hosts, " + c.claimed + " and " + c.listed + ". It is listed at "
                     + c.claimed + ", where it was first known");

        places.noteMoved (c.key, atHome.place);
        log (c.claimed, "confirmReturn: returned",
             "confirmReturn: " + device + " answers again at " + c.claimed
                 + ", where it was first known, and is listed there again instead of at " + c.listed);
        atHome.report();
        ended (true);
    });
}

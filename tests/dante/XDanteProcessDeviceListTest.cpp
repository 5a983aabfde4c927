/*
 * Checks the list that creates and destroys process device records and finds them by name or by
 * 64-bit ID. A record is followed from its temporary ID through re-keying to its destruction, with
 * results read from lookups, log texts and the IDs given to later records. The last two tests run
 * the retry of unanswered opens, whose close and open calls a fake routing processor records.
 */
#include "dante/XDanteProcessDeviceList.h"

#include "FakeDanteProcessors.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // This is 2 to the power 48, or 281474976710656. A MAC address has 48 bits and ends one below
    // it, so the two kinds of ID cannot meet.
    constexpr juce::uint64 first = XDanteProcessDeviceList::firstTemporaryID;
    constexpr juce::uint64 macKey = 0x001DC1020304ULL;
}

TEST (XDanteProcessDeviceList, HandsOutTemporaryIdsFrom2To48AndReusesOneFreedByAMacKey)
{
    XDanteProcessDeviceList list;
    XLogCapture log (1);

    auto* amp = list.XcreateProcessDevice ("Amp");
    auto* desk = list.XcreateProcessDevice ("Desk");
    ASSERT_NE (nullptr, amp);
    ASSERT_NE (nullptr, desk);
    EXPECT_EQ (first, amp->deviceId);
    EXPECT_EQ (first + 1, desk->deviceId);
    EXPECT_TRUE (log.hasMessage ("**** Creating Process Device name:Amp ID:281474976710656"));

    // Re-keying must drop the entry under the old ID and also give that ID back, which is why
    // Stage gets it although Desk holds the next one.
    list.XchangeProcessDeviceID ("Amp", macKey);
    EXPECT_EQ (amp, list.getProcessDeviceByID (macKey));
    EXPECT_EQ (nullptr, list.getProcessDeviceByID (first));

    auto* stage = list.XcreateProcessDevice ("Stage");
    ASSERT_NE (nullptr, stage);
    EXPECT_EQ (first, stage->deviceId);
    EXPECT_EQ (amp, list.XgetProcessDevice ("Amp"));
}

TEST (XDanteProcessDeviceList, RefusesANameTwiceAndLeavesTheRecordAlone)
{
    XDanteProcessDeviceList list;
    auto* amp = list.XcreateProcessDevice ("Amp");
    amp->online = true;

    XLogCapture log (1);
    EXPECT_EQ (nullptr, list.XcreateProcessDevice ("Amp"));
    // The text names the second ID because the attempt had already taken one before the name was
    // refused.
    EXPECT_TRUE (log.hasMessage ("XDanteProcessDeviceList->XcreateProcessDevice: Device name Amp or Device ID:281474976710657 already exists!"));
    EXPECT_EQ (amp, list.XgetProcessDevice ("Amp"));
    EXPECT_TRUE (amp->online);
    EXPECT_EQ (1, list.getNumProcessDevices());

    // The refused attempt's ID went back: the next record gets it.
    EXPECT_EQ (first + 1, list.XcreateProcessDevice ("Desk")->deviceId);
}

TEST (XDanteProcessDeviceList, NamesAreKeysByTheirWholeText)
{
    // Two names with one 64-bit string hash (h * 101 + u): 2 * 101 + 'a' == 1 * 101 + ('a' + 101).
    const juce::String a = juce::String::charToString ((juce::juce_wchar) 2) + juce::String::charToString ((juce::juce_wchar) 'a');
    // Both sums come to 299: 202 + 97 and 101 + 198. A list that compared hashes alone would take
    // the second name for the first.
    const juce::String b = juce::String::charToString ((juce::juce_wchar) 1) + juce::String::charToString ((juce::juce_wchar) ('a' + 101));
    ASSERT_EQ (a.hashCode64(), b.hashCode64());

    XDanteProcessDeviceList list;
    auto* forA = list.XcreateProcessDevice (a);
    auto* forB = list.XcreateProcessDevice (b);
    ASSERT_NE (nullptr, forA);
    ASSERT_NE (nullptr, forB);
    EXPECT_EQ (forA, list.XgetProcessDevice (a));
    EXPECT_EQ (forB, list.XgetProcessDevice (b));
}

TEST (XDanteProcessDeviceList, DestroyingAndReKeyingUnknownNamesOnlyLog)
{
    XDanteProcessDeviceList list;
    XLogCapture log (1);
    list.XdestroyProcessDevice ("Ghost");
    list.XchangeProcessDeviceID ("Ghost", macKey);
    EXPECT_TRUE (log.hasMessage ("XDanteProcessDeviceList->XdestroyProcessDevice: Device Name not found :Ghost"));
    EXPECT_TRUE (log.hasMessage ("XDanteProcessDeviceList->XchangeProcessDeviceID: Device Name not found :Ghost"));
    EXPECT_EQ (0, list.getNumProcessDevices());
}

TEST (XDanteProcessDeviceList, AMacKeyNeverGoesToTheAllocator)
{
    XDanteProcessDeviceList list;
    list.XcreateProcessDevice ("Amp");
    // This gives the temporary ID back, so the destroy after it must return nothing more. If it
    // returned the temporary ID again, B would get the ID that A already holds.
    list.XchangeProcessDeviceID ("Amp", 5);
    list.XdestroyProcessDevice ("Amp");
    EXPECT_EQ (nullptr, list.XgetProcessDevice ("Amp"));
    EXPECT_EQ (nullptr, list.getProcessDeviceByID (5));

    // Only the temporary ID came back; 5 is not handed out.
    EXPECT_EQ (first, list.XcreateProcessDevice ("A")->deviceId);
    EXPECT_EQ (first + 1, list.XcreateProcessDevice ("B")->deviceId);
}

TEST (XDanteProcessDeviceList, DestroyingARecordLeavesAnotherRecordsEntryUnderTheSameId)
{
    XDanteProcessDeviceList list;
    list.XcreateProcessDevice ("Amp");
    auto* desk = list.XcreateProcessDevice ("Desk");
    list.XchangeProcessDeviceID ("Amp", macKey);
    list.XchangeProcessDeviceID ("Desk", macKey);   // replaces Amp's entry

    // Both records were keyed by this ID, so the removal may erase the entry only if it still
    // points to Amp.
    list.XdestroyProcessDevice ("Amp");
    EXPECT_EQ (desk, list.getProcessDeviceByID (macKey));
}

TEST (XDanteProcessDeviceList, AnUnansweredOpenIsRetriedEverySeventhPassFiveTimesThenLeft)
{
    FakeDanteRoutingProcessor routing;
    XDanteProcessDeviceList list;
    auto* amp = list.XcreateProcessDevice ("Amp");
    routing.XopenDevice (amp);
    routing.clear();

    juce::Array<int> reopenedOn;

    // The fifth retry falls on pass 5 * 7 = 35; running on to 60 would bring out a sixth at 42.
    for (int pass = 1; pass <= 60; ++pass)
    {
        const auto before = routing.count ("open");
        list.XretryPendingOpens();

        if (routing.count ("open") > before)
            reopenedOn.add (pass);
    }

    EXPECT_EQ ((juce::Array<int> { 7, 14, 21, 28, 35 }), reopenedOn);
    EXPECT_EQ (5, routing.count ("close Amp"));
    EXPECT_EQ (0, amp->reopenRetries);
    EXPECT_EQ (juce::String ("close Amp"), routing.calls()[0]);
    EXPECT_EQ (juce::String ("open Amp"), routing.calls()[1]);
}

TEST (XDanteProcessDeviceList, OnlyOpensStillPendingAreRetried)
{
    FakeDanteRoutingProcessor routing;
    XDanteProcessDeviceList list;

    // Each of the three records lacks one condition for a retry: the first is open, the second
    // never went through XopenDevice, and the third has no retries left. Twenty passes include the
    // seventh and fourteenth, where a retry would fall.
    auto* answered = list.XcreateProcessDevice ("Answered");
    routing.XopenDevice (answered);
    answered->opened = true;

    auto* closed = list.XcreateProcessDevice ("Closed");
    closed->openPending = true;

    auto* exhausted = list.XcreateProcessDevice ("Exhausted");
    routing.XopenDevice (exhausted);
    exhausted->reopenRetries = 0;
    routing.clear();

    for (int pass = 0; pass < 20; ++pass)
        list.XretryPendingOpens();

    EXPECT_TRUE (routing.calls().isEmpty());
}

/*
 * Checks how a preset recall gathers the answers of several devices and ends once, naming those
 * that did not take the preset. A test asks for one Answer per device, calls allAsked, and then
 * gives, drops or keeps the answers, partly from another thread. Endings and late answers are
 * reported on the message thread, so they show up only after dispatchPendingMessages or during
 * runUntil. WatchedRecall records these reports, and DrivenClock lets a test decide when the
 * answer time has passed.
 */
#include "containers/PresetRecall.h"

#include "XMessageLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    /** A recall and what it ended with: the devices that did not take the preset, once it ended,
        and each device that took it late with those still without it. */
    struct WatchedRecall
    {
        // Both callbacks capture this, so a WatchedRecall must stay where it was built. The
        // default of 60000 ms keeps the deadline out of tests that are not about it.
        explicit WatchedRecall (int answerTimeMilliseconds = 60000, DeadlineTimer::Clock clock = {})
            : recall (new PresetRecall ([this] (const juce::StringArray& notTaken, int devicesAsked)
                                        {
                                            ended = notTaken;
                                            asked = devicesAsked;
                                            ++endings;
                                        }, answerTimeMilliseconds, std::move (clock)))
        {
            recall->setWhenTakenLate ([this] (const juce::String& name, const juce::StringArray& stillWithout)
                                      { takenLate.push_back ({ name, stillWithout }); });
        }

        std::optional<juce::StringArray> ended;
        // Stays -1 until the recall ends, which tells "not ended" from an ending with 0 devices
        // asked.
        int asked = -1;
        int endings = 0;
        std::vector<std::pair<juce::String, juce::StringArray>> takenLate;
        // Declared last, so the fields the callbacks write exist before the recall is made and
        // outlast this reference to it.
        PresetRecall::Ptr recall;
    };

    /** A clock the test moves, counting how often it was read: the recall's timer reads it each time it fires. */
    struct DrivenClock
    {
        // The returned function refers to this object, so a DrivenClock is declared before the
        // recall that reads it.
        DeadlineTimer::Clock get()      { return [this] { ++reads; return now; }; }

        double now = 0.0;
        int reads = 0;
    };

    /** What a device does with its answer. */
    enum class Reply { takes, refuses, dropsUnanswered, answersTwice };

    // Takes the answer by value, so this reference is released on return. With dropsUnanswered
    // that release is all that happens, and the recall counts the device as not having taken the
    // preset.
    void reply (PresetRecall::Answer::Ptr answer, Reply what)
    {
        switch (what)
        {
            case Reply::takes:              answer->give (true); break;
            case Reply::refuses:            answer->give (false); break;
            case Reply::dropsUnanswered:    break;
            // The second call must change nothing: the case "only the first answer" expects no
            // device to be named.
            case Reply::answersTwice:       answer->give (true); answer->give (false); break;
        }
    }
}

TEST (PresetRecall, EndsOnceEveryDeviceAnsweredNamingThoseThatDidNotTakeThePreset)
{
    struct Case
    {
        const char* name;
        std::vector<Reply> replies;      // of the devices "A", "B", ... in turn
        juce::StringArray notTaken;
    };

    const Case cases[] = {
        { "no device asked",           {},                                           {} },
        { "every device took it",      { Reply::takes, Reply::takes },               {} },
        { "one refused",               { Reply::takes, Reply::refuses },             { "B" } },
        { "one never answered",        { Reply::dropsUnanswered, Reply::takes },     { "A" } },
        { "only the first answer",     { Reply::answersTwice },                      {} },
        { "all refused",               { Reply::refuses, Reply::dropsUnanswered },   { "A", "B" } },
    };

    for (const auto& c : cases)
    {
        WatchedRecall watched;
        std::vector<PresetRecall::Answer::Ptr> answers;

        for (size_t i = 0; i < c.replies.size(); ++i)
            answers.push_back (watched.recall->ask (juce::String::charToString ((juce::juce_wchar) ('A' + i))));

        // With no device asked, this call alone has to bring the recall to its end.
        watched.recall->allAsked();

        // The devices answer on a thread of their own, as a remote command does.
        std::thread devices ([&]
        {
            // The exchange empties the slot in the vector, so reply holds the test's last
            // reference. Left in the vector, a dropped answer would still be alive when the ending
            // is checked.
            for (size_t i = 0; i < answers.size(); ++i)
                reply (std::exchange (answers[i], nullptr), c.replies[i]);
        });
        // Joined before the messages are dispatched, so every answer has been given or dropped by
        // then.
        devices.join();

        dispatchPendingMessages();
        // Must stop the test on failure, since the next line dereferences the optional.
        ASSERT_TRUE (watched.ended.has_value()) << c.name;
        EXPECT_EQ (*watched.ended, c.notTaken) << c.name;
        EXPECT_EQ (watched.asked, (int) c.replies.size()) << c.name;
        EXPECT_EQ (watched.endings, 1) << c.name;
    }
}

TEST (PresetRecall, IsNotDoneWhileADeviceHasNotAnsweredNorBeforeEveryDeviceWasAsked)
{
    WatchedRecall watched;
    auto first = watched.recall->ask ("A");
    first->give (true);
    dispatchPendingMessages();
    EXPECT_FALSE (watched.ended.has_value()) << "a device may still be asked";

    auto second = watched.recall->ask ("B");
    watched.recall->allAsked();
    dispatchPendingMessages();
    EXPECT_FALSE (watched.ended.has_value()) << "B has not answered";
    EXPECT_FALSE (watched.recall->isDone());

    second->give (false);
    EXPECT_FALSE (watched.ended.has_value()) << "the answer is counted on the message thread";
    dispatchPendingMessages();
    ASSERT_TRUE (watched.ended.has_value());
    EXPECT_EQ (*watched.ended, juce::StringArray ("B"));
    EXPECT_TRUE (watched.recall->isDone());
}

TEST (PresetRecall, ADeviceStillSilentWhenTheAnswerTimeHasPassedDidNotTakeIt)
{
    constexpr int answerTime = 300;
    WatchedRecall watched (answerTime);
    auto taking = watched.recall->ask ("A");
    // Kept alive to the end of the test: releasing it would count as an answer and end the recall
    // before the deadline.
    auto silent = watched.recall->ask ("B");
    // Read before allAsked, so the time spent in that call is part of the 300 ms checked below.
    const auto askedAt = juce::Time::getMillisecondCounterHiRes();
    watched.recall->allAsked();
    taking->give (true);

    // The 10000 bounds the wait, so a recall that never ends fails the test instead of hanging it.
    ASSERT_TRUE (runUntil ([&] { return watched.ended.has_value(); }, 10000)) << "the recall waits on the silent device";
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - askedAt, (double) answerTime) << "it ended before its time";
    EXPECT_EQ (*watched.ended, juce::StringArray ("B"));
    EXPECT_EQ (watched.asked, 2);
    EXPECT_EQ (watched.endings, 1);
}

TEST (PresetRecall, ADeviceAnsweringJustInsideTheAnswerTimeIsNotNamedThoughTheTimerFiresBeforeIt)
{
    // The clock stands half a millisecond short of the answer time while the timer fires, as a
    // framework timer that fired early.
    constexpr int answerTime = 20;
    DrivenClock clock;
    WatchedRecall watched (answerTime, clock.get());
    auto taking = watched.recall->ask ("A");
    auto answeringLast = watched.recall->ask ("B");
    watched.recall->allAsked();
    taking->give (true);
    // Noted after allAsked, so the reads made while asking are not taken for the timer firing.
    const auto readsWhenAsked = clock.reads;

    clock.now = answerTime - 0.5;
    // Two further reads show that the timer fired at 19.5 of 20 ms and did not end the recall. The
    // second condition stops the wait if it did end, which the next assertion reports.
    ASSERT_TRUE (runUntil ([&] { return clock.reads >= readsWhenAsked + 2 || watched.ended.has_value(); }, 10000))
        << "the recall's timer never fired";
    ASSERT_FALSE (watched.ended.has_value()) << "the recall ended before its answer time had passed";

    // The clock still stands at 19.5, so this answer is in time however long the test really took.
    answeringLast->give (true);
    ASSERT_TRUE (runUntil ([&] { return watched.ended.has_value(); }, 10000));
    EXPECT_EQ (*watched.ended, juce::StringArray()) << "a device that answered in time was named";
    EXPECT_EQ (watched.endings, 1);
}

TEST (PresetRecall, ADeviceNamedAsSilentThatTakesThePresetLaterIsToldWithTheDevicesStillWithoutIt)
{
    enum class InTime { takes, refuses, silent };

    struct Late
    {
        int device;     // "A", "B", ... by index
        bool taken;
    };

    // One expected late report: the device that took the preset and those still without it at that
    // moment.
    struct TakenLate
    {
        const char* device;
        juce::StringArray stillWithout;
    };

    struct Case
    {
        const char* name;
        std::vector<InTime> inTime;
        juce::StringArray named;
        std::vector<Late> late;
        std::vector<TakenLate> told;
    };

    // In the third case A and B are both silent and named. B answers first, while A is still
    // without the preset, which gives { "B", { "A" } }; then A answers and nobody is left, which
    // gives { "A", {} }. A late refusal is not reported at all.
    const Case cases[] = {
        { "the one silent device takes it",      { InTime::takes, InTime::silent },   { "B" },      { { 1, true } },                { { "B", {} } } },
        { "one of two silent devices takes it",  { InTime::silent, InTime::silent },  { "A", "B" }, { { 0, true } },               { { "A", { "B" } } } },
        { "both take it, one after the other",   { InTime::silent, InTime::silent },  { "A", "B" }, { { 1, true }, { 0, true } },
          { { "B", { "A" } }, { "A", {} } } },
        { "a late refusal",                      { InTime::takes, InTime::silent },   { "B" },      { { 1, false } },               {} },
        { "beside a device that refused",        { InTime::refuses, InTime::silent }, { "A", "B" }, { { 1, true } },               { { "B", { "A" } } } },
    };

    for (const auto& c : cases)
    {
        DrivenClock clock;
        WatchedRecall watched (10, clock.get());
        std::vector<PresetRecall::Answer::Ptr> answers;

        for (size_t i = 0; i < c.inTime.size(); ++i)
            answers.push_back (watched.recall->ask (juce::String::charToString ((juce::juce_wchar) ('A' + i))));

        watched.recall->allAsked();

        // The in-time answers are given while the clock stands at 0. The silent devices keep their
        // slots filled, so their answers stay open past the deadline.
        for (size_t i = 0; i < c.inTime.size(); ++i)
            if (c.inTime[i] != InTime::silent)
                std::exchange (answers[i], nullptr)->give (c.inTime[i] == InTime::takes);

        // Reaching the answer time exactly is enough; it need not be exceeded.
        clock.now = 10.0;
        ASSERT_TRUE (runUntil ([&] { return watched.ended.has_value(); }, 10000)) << c.name;
        EXPECT_EQ (*watched.ended, c.named) << c.name;
        EXPECT_TRUE (watched.takenLate.empty()) << c.name;

        // The silent devices answer on a thread of their own, as a remote command does.
        std::thread devices ([&]
        {
            // Each late entry must name a silent device, and no device twice in a case, because
            // the exchange leaves a null pointer in the slot.
            for (const auto& late : c.late)
                std::exchange (answers[(size_t) late.device], nullptr)->give (late.taken);
        });
        devices.join();
        dispatchPendingMessages();

        // Must stop the test on a mismatch, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ (watched.takenLate.size(), c.told.size()) << c.name;

        for (size_t i = 0; i < c.told.size(); ++i)
        {
            EXPECT_EQ (watched.takenLate[i].first, c.told[i].device) << c.name;
            EXPECT_EQ (watched.takenLate[i].second, c.told[i].stillWithout) << c.name;
        }

        // Late answers are reported separately and do not end the recall a second time.
        EXPECT_EQ (watched.endings, 1) << c.name;
    }
}

#include "containers/PresetRecall.h"

#include "XMessageLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <utility>

namespace
{
    /** A recall and what it ended with: the devices that did not take the preset, once it ended. */
    struct WatchedRecall
    {
        explicit WatchedRecall (int answerTimeMilliseconds = 60000)
            : recall (new PresetRecall ([this] (const juce::StringArray& notTaken, int devicesAsked)
                                        {
                                            ended = notTaken;
                                            asked = devicesAsked;
                                            ++endings;
                                        }, answerTimeMilliseconds))
        {
        }

        std::optional<juce::StringArray> ended;
        int asked = -1;
        int endings = 0;
        PresetRecall::Ptr recall;
    };

    /** What a device does with its answer. */
    enum class Reply { takes, refuses, dropsUnanswered, answersTwice };

    void reply (PresetRecall::Answer::Ptr answer, Reply what)
    {
        switch (what)
        {
            case Reply::takes:              answer->give (true); break;
            case Reply::refuses:            answer->give (false); break;
            case Reply::dropsUnanswered:    break;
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

        watched.recall->allAsked();

        // The devices answer on a thread of their own, as a remote command does.
        std::thread devices ([&]
        {
            for (size_t i = 0; i < answers.size(); ++i)
                reply (std::exchange (answers[i], nullptr), c.replies[i]);
        });
        devices.join();

        dispatchPendingMessages();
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

TEST (PresetRecall, ADeviceStillSilentWhenTheAnswerTimeHasPassedDidNotTakeItAndItsLateAnswerChangesNothing)
{
    constexpr int answerTime = 300;
    WatchedRecall watched (answerTime);
    auto taking = watched.recall->ask ("A");
    auto silent = watched.recall->ask ("B");
    const auto askedAt = juce::Time::getMillisecondCounterHiRes();
    watched.recall->allAsked();
    taking->give (true);

    ASSERT_TRUE (runUntil ([&] { return watched.ended.has_value(); }, 10000)) << "the recall waits on the silent device";
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - askedAt, answerTime - 20.0) << "it ended before its time";
    EXPECT_EQ (*watched.ended, juce::StringArray ("B"));
    EXPECT_EQ (watched.asked, 2);

    silent->give (true);
    silent = nullptr;
    dispatchPendingMessages();
    EXPECT_EQ (watched.endings, 1);
    EXPECT_EQ (*watched.ended, juce::StringArray ("B"));
}

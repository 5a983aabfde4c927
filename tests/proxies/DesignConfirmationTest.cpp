/*
 * Exercises DesignConfirmation through a scripted processor: when a reported design counts as
 * confirmed, when a read is asked for, and when a write is let through. The tests change the
 * fake's connection number, call the confirmation's entry points, then compare its state with the
 * calls the fake recorded. A read done at once feeds back into the confirmation, so control passes
 * from admitWrite to the fake and back before the answer is given. Connection numbers tie the
 * steps together, and a report counts for the connection it was made on. The last test runs a
 * writer on a second thread against a changing connection.
 */
#include "proxies/DesignConfirmation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
    using Hashes = DesignConfirmation::Hashes;

    // The two hashes stand for a device that holds the recorded design, and the
    // default-constructed value below stands for one found empty. The fake tells them apart with a
    // plain comparison against this constant.
    const Hashes loadedDesign { "aaaa", "a-schematic" };
    const Hashes noDesign;

    /** A processor whose connection, reads and answers the test sets, and
        which records what the confirmation asks of it. */
    class ScriptedProcessor final : public DesignConfirmation::Processor
    {
    public:
        // Tests move this number to play a new connection; nothing else in the fake changes it.
        juce::uint64 currentConnection() const override     { return connection; }

        bool readDesignNow() override
        {
            // Counted before the early return, so a read that fails is counted as well as one that
            // succeeds.
            ++readsNow;

            // A processor built inside a test has no confirmation set, so a read at once fails
            // there. Only the fixture's processor can answer one.
            if (confirmation == nullptr || ! readSucceeds)
                return false;

            // Mirrors a real answer in two parts: whether the design matches, tied to the
            // connection as it stands now, and then the hashes themselves for the loss check. With
            // reports set to noDesign this gives reported (false, connection) followed by judge
            // (noDesign).
            confirmation->reported (reports == loadedDesign, connection);
            confirmation->judge (reports);
            return true;
        }

        bool queueDesignRead() override                     { ++readsQueued; return queueSucceeds; }
        void setParametersOnline (bool goOnline) override   { parametersOnline.push_back (goOnline); }
        void announceDesignChange() override                { ++announcements; }
        bool isProcessorOnline() const override             { return online; }
        bool isLoadUnderWay() const override                { return loading; }

        // Set after construction, because the confirmation takes the processor by reference and so
        // has to be built second.
        DesignConfirmation* confirmation = nullptr;
        // Starts at 1 because 0 means no connection: a report made on 0 is not accepted.
        juce::uint64 connection = 1;
        Hashes reports = loadedDesign;
        bool readSucceeds = true, queueSucceeds = true, online = true, loading = false;

        int readsNow = 0, readsQueued = 0, announcements = 0;
        // Keeps the calls in order, so a test can tell offline from offline and then online again.
        std::vector<bool> parametersOnline;
    };

    class DesignConfirmationFixture : public ::testing::Test
    {
    protected:
        /** The design is loaded and confirmed on connection 1; watched as a project online counts on it. */
        void loadAndWatch()
        {
            // The watch starts with empty hashes, and the load that follows supplies both the
            // design to watch for and the connection it was confirmed on.
            confirmation.watch (true, {});
            confirmation.loaded (loadedDesign, 1);
        }

        // Declared before the confirmation, which is initialised with a reference to it. Members
        // are built in this order and destroyed in reverse, so the reference stays valid for the
        // confirmation's whole life.
        ScriptedProcessor processor;
        DesignConfirmation confirmation { processor };

        void SetUp() override   { processor.confirmation = &confirmation; }
    };

    using DesignConfirmationTest = DesignConfirmationFixture;
}

TEST_F (DesignConfirmationTest, AReportHoldsForTheConnectionItWasMadeOn)
{
    confirmation.reported (true, 1);
    EXPECT_TRUE (confirmation.isReported());
    EXPECT_TRUE (confirmation.isConfirmedOnCurrentConnection());

    // Moving the number alone tells the confirmation nothing. isReported ignores the current
    // connection, while isConfirmedOnCurrentConnection compares it: the report was made on 1 and
    // the processor is now on 2.
    processor.connection = 2;
    EXPECT_TRUE (confirmation.isReported()) << "until a new connection is told, the report stands";
    EXPECT_FALSE (confirmation.isConfirmedOnCurrentConnection());

    // The report names connection 1 while the processor is on 2, so it is out of date on arrival,
    // and it also clears the earlier report.
    confirmation.reported (true, 1);
    EXPECT_FALSE (confirmation.isReported()) << "the connection changed during the read";

    confirmation.reported (false, 2);
    EXPECT_FALSE (confirmation.isReported()) << "the device holds another design than the recorded one";

    confirmation.reported (true, 0);
    EXPECT_FALSE (confirmation.isReported()) << "read on no connection";
}

TEST_F (DesignConfirmationTest, ANewConnectionLetsTheReportLapseAndReadsTheDesignWhileAProjectMapsOrWatchesTheDevice)
{
    // The first five flags set the scene and the last three are the expected outcome: whether the
    // report lapses, how many reads are queued, and whether the parameters are taken offline.
    struct Case
    {
        const char* name;
        bool followed, watched, confirmedOnNewConnection, online, loading;
        bool lapses;
        int readsQueued;
        bool parametersOffline;
    };

    const Case cases[] = {
        { "nobody maps it",                      false, false, false, true,  false, false, 0, false },
        { "mapped in design mode",               true,  false, false, true,  false, true,  1, false },
        { "mapped, offline: read when online",   true,  false, false, false, false, true,  0, false },
        { "watched online",                      true,  true,  false, true,  false, true,  1, true },
        { "watched, a load verifies it itself",  true,  true,  false, true,  true,  false, 0, false },
        { "confirmed on the connection already", true,  true,  true,  true,  false, false, 0, false },
    };

    for (const auto& c : cases)
    {
        ScriptedProcessor scripted;
        DesignConfirmation subject (scripted);
        scripted.online = c.online;
        scripted.loading = c.loading;

        // In this table following stands for a project that maps the device and watching for one
        // that is online with it. Both are set up before the report, so the report is what
        // connectionFormed has to judge.
        if (c.followed)
            subject.follow (true);

        if (c.watched)
            subject.watch (true, loadedDesign);

        subject.reported (true, 1);
        // Staying on 1 plays a device already confirmed on the connection being announced. With 2
        // the report belongs to the connection before, and it lapses if the device is followed and
        // no load is under way.
        scripted.connection = c.confirmedOnNewConnection ? 1 : 2;
        subject.connectionFormed();

        EXPECT_EQ (subject.isReported(), ! c.lapses) << c.name;
        EXPECT_EQ (scripted.readsQueued, c.readsQueued) << c.name;
        // Offline means exactly one call, with false. In the "watched online" row the report of
        // connection 1 lapses on 2, one read is queued and this vector becomes { false }; mapping
        // alone leaves the parameters untouched.
        EXPECT_EQ (scripted.parametersOnline == std::vector<bool> { false }, c.parametersOffline) << c.name;

        // A second connection before the read ran queues no second read.
        subject.connectionFormed();
        EXPECT_EQ (scripted.readsQueued, c.readsQueued) << c.name;
        // A due read follows the lapse, not the queue: the offline row queues nothing and still
        // has a read due. Taking it clears it, so the second call returns false.
        EXPECT_EQ (subject.takeDueRead(), c.lapses) << c.name << ": the online read then reads after a running one";
        EXPECT_FALSE (subject.takeDueRead()) << c.name;
    }
}

TEST_F (DesignConfirmationTest, AProcessorHeardAgainAfterARestartsSilenceHasItsDesignReadWhileAProjectCountsOnIt)
{
    // Unlike a new connection, a processor heard again keeps its report and its parameters in each
    // of these rows, so the number of queued reads is the one outcome that varies.
    struct Case
    {
        const char* name;
        bool followed, watched, sameConnection, loading;
        int readsQueued;
    };

    const Case cases[] = {
        { "nobody maps it",                        false, false, false, false, 0 },
        { "mapped in design mode",                 true,  false, false, false, 1 },
        { "watched online",                        true,  true,  false, false, 1 },
        { "watched, a load verifies it itself",    true,  true,  false, true,  0 },
        { "its connection outlived the silence",   true,  true,  true,  false, 0 },
    };

    for (const auto& c : cases)
    {
        ScriptedProcessor scripted;
        DesignConfirmation subject (scripted);
        scripted.loading = c.loading;

        if (c.followed)
            subject.follow (true);

        if (c.watched)
            subject.watch (true, loadedDesign);

        subject.reported (true, 1);
        // Keeping connection 1 means the confirmation made on it still stands, so no read is
        // needed although a project watches the device.
        scripted.connection = c.sameConnection ? 1 : 2;
        subject.processorReturned();

        // The read tells whether it still holds the design: until then its report and its controls stand.
        EXPECT_TRUE (subject.isReported()) << c.name;
        EXPECT_TRUE (scripted.parametersOnline.empty()) << c.name;
        EXPECT_EQ (scripted.readsQueued, c.readsQueued) << c.name;

        subject.processorReturned();
        EXPECT_EQ (scripted.readsQueued, c.readsQueued) << c.name << ": one read, however often it is heard";
        EXPECT_EQ (subject.takeDueRead(), c.readsQueued > 0) << c.name << ": the read waits for one running";
    }
}

TEST_F (DesignConfirmationTest, AReadThatCannotBeQueuedIsNotDueAndIsLogged)
{
    confirmation.follow (true);
    confirmation.reported (true, 1);
    // The connection moves on and the queue refuses. The report has to lapse all the same, since
    // nothing has confirmed the design on connection 2.
    processor.connection = 2;
    processor.queueSucceeds = false;

    confirmation.connectionFormed();
    EXPECT_FALSE (confirmation.isReported());
    EXPECT_FALSE (confirmation.takeDueRead()) << "the next connection asks again";
}

TEST_F (DesignConfirmationTest, MappingIsCountedAndNeverBelowNone)
{
    // An unfollow with nothing followed must not take the count to -1. If it did, the two follows
    // and one unfollow below would end at 0, and the check for the second project device would
    // fail.
    confirmation.follow (false);
    EXPECT_FALSE (confirmation.isFollowed());

    confirmation.follow (true);
    confirmation.follow (true);
    confirmation.follow (false);
    EXPECT_TRUE (confirmation.isFollowed()) << "a second project device still maps it";

    confirmation.follow (false);
    EXPECT_FALSE (confirmation.isFollowed());
}

TEST_F (DesignConfirmationTest, AWriteGoesOnlyOnAConnectionTheWatchedDesignWasConfirmedOn)
{
    // Starts at 99 so that the 0 expected below proves admitWrite wrote the value.
    juce::uint64 connection = 99;
    EXPECT_TRUE (confirmation.admitWrite (connection)) << "nobody watches it";
    EXPECT_EQ (connection, 0u) << "the connection as it stands";

    loadAndWatch();
    EXPECT_TRUE (confirmation.admitWrite (connection));
    EXPECT_EQ (connection, 1u);
    EXPECT_EQ (processor.readsNow, 0) << "confirmed on its connection: nothing read";

    // Connected to anew, still holding the design: read once, then written on the new connection.
    processor.connection = 2;
    // The confirmation stems from connection 1, so admitWrite has the design read at once. The
    // fake reports it on connection 2, and the write is admitted within the same call.
    EXPECT_TRUE (confirmation.admitWrite (connection));
    EXPECT_EQ (connection, 2u);
    EXPECT_EQ (processor.readsNow, 1);
    EXPECT_EQ (processor.parametersOnline, std::vector<bool> { true });
    EXPECT_TRUE (confirmation.admitWrite (connection));
    EXPECT_EQ (processor.readsNow, 1) << "confirmed once for the connection";

    // Connected to anew, emptied: refused, the parameters offline, told once; not read again for each write.
    processor.connection = 3;
    // The read on connection 3 now answers with the empty design: reported (false, 3), then judge
    // (noDesign), which marks the design lost.
    processor.reports = noDesign;
    EXPECT_FALSE (confirmation.admitWrite (connection));
    EXPECT_TRUE (confirmation.isLost());
    // The extra parentheses keep the comma in the list from splitting the macro's arguments.
    EXPECT_EQ (processor.parametersOnline, (std::vector<bool> { true, false }));
    EXPECT_EQ (processor.announcements, 1);
    EXPECT_FALSE (confirmation.admitWrite (connection));
    // Two reads in all, one for connection 2 and one for connection 3. Once the loss is known, the
    // second refused write is turned down without another read.
    EXPECT_EQ (processor.readsNow, 2);

    // A read that fails admits nothing.
    ScriptedProcessor silent;
    DesignConfirmation unread (silent);
    unread.watch (true, {});
    unread.loaded (loadedDesign, 1);
    silent.connection = 2;
    silent.readSucceeds = false;
    EXPECT_FALSE (unread.admitWrite (connection));
    // A failed read refuses the write but proves nothing about the design, so it must not count as
    // a loss.
    EXPECT_FALSE (unread.isLost());

    // The project left online mode: the device takes writes as any device does.
    confirmation.watch (false, {});
    EXPECT_FALSE (confirmation.isLost());
    EXPECT_TRUE (confirmation.admitWrite (connection));
    EXPECT_EQ (connection, 0u);
}

TEST_F (DesignConfirmationTest, TheWatchBeginsWithTheDesignOnlyWhenTheDeviceReportedIt)
{
    // Remembered only: a device found empty later has lost nothing the watch knew of.
    confirmation.watch (true, loadedDesign);
    // No report came before this watch began, so an empty device is no loss here. The same call
    // after a report, further down, is one.
    confirmation.judge (noDesign);
    EXPECT_FALSE (confirmation.isLost());

    // Ending the watch first lets the next one begin afresh, this time with the report already
    // made. The order of the report and the watch is what decides whether an empty device counts
    // as a loss.
    confirmation.watch (false, {});
    confirmation.reported (true, 1);
    confirmation.watch (true, loadedDesign);
    confirmation.judge (noDesign);
    EXPECT_TRUE (confirmation.isLost());
    EXPECT_EQ (processor.parametersOnline, std::vector<bool> { false });

    confirmation.judge (loadedDesign);
    EXPECT_FALSE (confirmation.isLost()) << "the design back";
    // Two announcements cover the loss and the return together.
    EXPECT_EQ (processor.announcements, 2);
}

TEST (DesignConfirmationRace, AWriteIsNeverAdmittedOnAConnectionTheDeviceWasFoundWithoutTheDesignOn)
{
    // Connections are numbered upwards; on the odd ones the device reports the design, on the even ones it
    // is found without it. A writer on another thread asks all the while.
    class RacingProcessor final : public DesignConfirmation::Processor
    {
    public:
        juce::uint64 currentConnection() const override     { return connection; }
        // Failing here means a write can be admitted only on a report from the main thread, so
        // admitWrite cannot confirm a connection by itself.
        bool readDesignNow() override                       { return false; }
        bool queueDesignRead() override                     { return true; }
        void setParametersOnline (bool) override            {}
        void announceDesignChange() override                {}
        bool isProcessorOnline() const override             { return true; }
        bool isLoadUnderWay() const override                { return false; }

        // Atomic because the main thread sets it while admitWrite reads it on the writer's thread.
        std::atomic<juce::uint64> connection { 0 };
    };

    RacingProcessor processor;
    DesignConfirmation confirmation (processor);
    confirmation.watch (true, {});
    std::atomic<bool> writing { true }, writerStarted { false };
    std::atomic<int> writesOnEmptyDevice { 0 }, writesAdmitted { 0 };

    std::thread writer ([&]
    {
        // Tells the main thread that the writer runs, so the connections do not start turning over
        // before there is anyone to race with.
        writerStarted = true;

        while (writing)
        {
            juce::uint64 on = 0;

            if (confirmation.admitWrite (on))
            {
                ++writesAdmitted;
                // An even number means the write was admitted on a connection whose device lacks
                // the design. 0, no connection, is even too and counts the same.
                writesOnEmptyDevice += on % 2 == 0 ? 1 : 0;
            }
        }
    });

    while (! writerStarted)
        std::this_thread::yield();

    // On a busy machine the writer may get little time: the connections turn over until it has had some
    // admitted, and a good while beyond, within a bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    // Goes up by 2, so held stays odd and held + 1 even. The loop makes at least 200000 rounds
    // unless a wrong admission or the deadline ends it sooner.
    juce::uint64 held = 1;

    for (; (held < 400000 || writesAdmitted < 1000) && writesOnEmptyDevice == 0
           && std::chrono::steady_clock::now() < deadline; held += 2)
    {
        // The number changes before its report in both halves. Between the change to held + 1 and
        // its report, the last confirmation still names held, and a write must already be refused
        // in that gap.
        processor.connection = held;
        confirmation.reported (true, held);
        processor.connection = held + 1;
        confirmation.reported (false, held + 1);
    }

    // Cleared before the join, or the writer would loop on and the join would not return.
    writing = false;
    writer.join();
    // Without an admitted write the zero below would prove nothing.
    EXPECT_GT (writesAdmitted.load(), 0) << "the writer never met the design confirmed";
    EXPECT_EQ (writesOnEmptyDevice.load(), 0) << "writes admitted on a connection whose device lacks the design";
}

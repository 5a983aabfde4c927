/*
 * Checks the registration that holds the outgoing messages for one endpoint: their bytes and
 * timing, the walk over them, the parameter identifier it owns and its busy flag. The shared
 * fixture parses three one-field messages and builds them on request; tests add the ones they need
 * and ask the registration about them by index. Indices follow the order of adding, and asking
 * whether a message is due moves its count on, so the number and order of those calls matter.
 */
#include "GenericMessageTestHelpers.h"

#include "thirdparty/XGenericProtocolProcessing.h"

#include <thread>

using namespace GenericMessageTesting;

namespace
{
    /** Three outgoing messages whose one field is the value. */
    struct ThreeMessages
    {
        // Types 10, 11 and 12 take one, two and four bytes, so the kept bytes of the messages
        // differ in length as well as in value.
        ThreeMessages()
            : protocol (makeProtocol ("<MSG ID=\"1\"><FIELD ID=\"0\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"10\"/></MSG>"
                                      "<MSG ID=\"2\"><FIELD ID=\"0\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"11\"/></MSG>"
                                      "<MSG ID=\"3\"><FIELD ID=\"0\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"12\"/></MSG>")),
              processing (*protocol, "10.0.0.9", 5000, 6000)
        {
        }

        /** A built message for description id with the value. */
        std::unique_ptr<XGenericMessage> built (int id, int value)
        {
            // The message refers to a description inside protocol and doesn't own it, so it must
            // not outlive the fixture.
            auto message = std::make_unique<XGenericMessage> (protocol->XfindMessage (id));
            int sequence = 0;
            EXPECT_TRUE (message->XloadMessageParamID (&parameterID, nullptr, value, {}, sequence));
            int length = 0;
            message->XgenerateMessageBuffer (length);
            return message;
        }

        // Uses the id as the value too, so the bytes show which message they came from: id 2 gives
        // 00 02.
        bool add (int id, int periodicTime, int startOffset, int sendGap = -1)
        {
            return processing.XaddMessage (built (id, id), periodicTime, startOffset, sendGap);
        }

        /** The calls of XcheckMessageDue, 1-based, on which message index was due. */
        std::vector<int> dueCalls (int index, int calls)
        {
            // Each call counts as one pass for the message, so a second walk goes on from where
            // the first one stopped.
            std::vector<int> due;

            for (int call = 1; call <= calls; ++call)
                if (processing.XcheckMessageDue (index))
                    due.push_back (call);

            return due;
        }

        /** The bytes kept for message index. */
        Bytes keptBytes (int index) const
        {
            int length = -1;
            const auto* bytes = processing.getMessageBytes (index, length);
            return bytesOf (bytes, length);
        }

        // Declared ahead of processing, which keeps a reference to it and so has to be initialised
        // after it and destroyed before it.
        std::unique_ptr<XGenericProtocolDescription> protocol;
        XDSPGenericParameterID parameterID;
        XGenericProtocolProcessing processing;
    };
}

//==============================================================================
TEST (GenericProtocolProcessing, StartsEmptyWithItsEndpoint)
{
    ThreeMessages fixture;
    auto& processing = fixture.processing;

    EXPECT_EQ (&processing.getProtocolDescription(), fixture.protocol.get());
    EXPECT_EQ (processing.getTargetIP(), "10.0.0.9");
    EXPECT_EQ (processing.getPort(), 5000);
    EXPECT_EQ (processing.getLocalPortValue(), 6000);
    EXPECT_EQ (processing.getNumMessages(), 0);
    EXPECT_EQ (processing.getParameterID(), nullptr);
    EXPECT_FALSE (processing.XisReady());
    EXPECT_FALSE (processing.isBusy());
}

TEST (GenericProtocolProcessing, KeepsEachMessageWithItsBytesAndTiming)
{
    ThreeMessages fixture;
    auto& processing = fixture.processing;

    ASSERT_TRUE (fixture.add (1, 1000, -1, 50));
    ASSERT_TRUE (fixture.add (2, -1, 300));

    EXPECT_EQ (fixture.keptBytes (0), Bytes ({ 1 }));
    EXPECT_EQ (fixture.keptBytes (1), Bytes ({ 0, 2 }));

    // Starts at -1 so the check for 0 proves that an index past the end resets the length and
    // doesn't just return null.
    int length = -1;
    EXPECT_EQ (processing.getMessageBytes (2, length), nullptr);
    EXPECT_EQ (length, 0);
    EXPECT_EQ (processing.XgetSendGap (0), 50);
    // -1 stands both for a message without a gap and for an index without a message, so a caller
    // can't tell the two apart by this value.
    EXPECT_EQ (processing.XgetSendGap (1), -1);
    EXPECT_EQ (processing.XgetSendGap (2), -1);
    EXPECT_EQ (processing.XgetSendGap (-1), -1);
    EXPECT_EQ (processing.getMessage (1)->getMessageDescription(), fixture.protocol->XfindMessage (2));
    EXPECT_EQ (processing.getMessage (2), nullptr);
}

TEST (GenericProtocolProcessing, RefusesASecondMessageOfOneDescription)
{
    ThreeMessages fixture;
    auto& processing = fixture.processing;
    ASSERT_TRUE (fixture.add (1, 1000, -1, 50));

    // The description decides what counts as a duplicate, not the content. The value 9 and the gap
    // 7 differ from the 1 and 50 already held, so a replacement would show below.
    EXPECT_FALSE (processing.XaddMessage (fixture.built (1, 9), 200, -1, 7));
    EXPECT_FALSE (processing.XaddMessage (nullptr, 200, -1, 7));

    EXPECT_EQ (processing.getNumMessages(), 1);
    EXPECT_EQ (fixture.keptBytes (0), Bytes ({ 1 }));
    EXPECT_EQ (processing.XgetSendGap (0), 50);
    EXPECT_EQ (fixture.dueCalls (0, 1), std::vector<int> ({ 1 })) << "the first message keeps its timing";
}

TEST (GenericProtocolProcessing, CountsPassesUntilEachMessageIsDue)
{
    struct Case { const char* name; int period; int offset; std::vector<int> dueCalls; };
    // One call stands for 200 units of time, so a period of 1000 is due every fifth call: 1, 6,
    // 11. An offset of 400 moves the first to call 2, then 7 and 12. An offset of 500 lies between
    // passes and waits for call 3. An offset without a positive period is due once, and a period
    // shorter than a pass is due on every call.
    const Case cases[] = {
        { "period 1000", 1000, -1, { 1, 6, 11 } },
        { "period 1000, offset 400", 1000, 400, { 2, 7, 12 } },
        { "offset 500 only", -1, 500, { 3 } },
        { "period 0, offset 500", 0, 500, { 3 } },
        { "neither", -1, -1, {} },
        { "period below a pass", 100, -1, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
    };

    for (const auto& c : cases)
    {
        // Each case needs its own fixture, since the counts of an earlier case would shift the
        // calls.
        ThreeMessages fixture;
        ASSERT_TRUE (fixture.add (1, c.period, c.offset)) << c.name;
        EXPECT_EQ (fixture.dueCalls (0, 12), c.dueCalls) << c.name;
    }

    ThreeMessages fixture;
    EXPECT_FALSE (fixture.processing.XcheckMessageDue (0)) << "no message";
    EXPECT_FALSE (fixture.processing.XisMessageDue (-1));
}

TEST (GenericProtocolProcessing, WalksItsMessagesWithAnIndex)
{
    ThreeMessages fixture;

    for (int id : { 1, 2, 3 })
        ASSERT_TRUE (fixture.add (id, -1, -1));

    // Goes in as the position to read and comes back as the next one, or as -1 once the last
    // message has been handed out.
    int index = 0;
    std::vector<int> indices, ids;

    // The last message arrives together with the index -1, so the message has to be used before
    // the index is tested; the other way round would lose it.
    while (auto* message = fixture.processing.XgetNextMessage (index))
    {
        indices.push_back (index);
        ids.push_back (message->getMessageDescription()->getId());

        if (index < 0)
            break;
    }

    EXPECT_EQ (indices, std::vector<int> ({ 1, 2, -1 }));
    EXPECT_EQ (ids, std::vector<int> ({ 1, 2, 3 }));

    // An index out of range gives no message and is set to -1, so a walk started with a bad value
    // ends at once.
    index = -4;
    EXPECT_EQ (fixture.processing.XgetNextMessage (index), nullptr);
    EXPECT_EQ (index, -1);

    ThreeMessages empty;
    index = 0;
    EXPECT_EQ (empty.processing.XgetNextMessage (index), nullptr);
    EXPECT_EQ (index, -1);
}

TEST (GenericProtocolProcessing, TakesItsParameterID)
{
    ThreeMessages fixture;
    // Lives outside the inner scope because the deleter still writes to it when the registration
    // is destroyed.
    int deleted = 0;
    const auto make = [&deleted]
    {
        return GenericParameterIDPointer (new XDSPGenericParameterID(), [&deleted] (XDSPGenericParameterID* id)
        {
            ++deleted;
            delete id;
        });
    };

    {
        // Uses a registration of its own, so that leaving the scope destroys it while the count
        // can still be read.
        XGenericProtocolProcessing processing (*fixture.protocol, "10.0.0.9", 1, 0);
        auto first = make();
        // Taken before the move, which leaves first empty.
        auto* firstPointer = first.get();
        EXPECT_TRUE (processing.XsetParameterID (std::move (first)));
        EXPECT_EQ (processing.getParameterID(), firstPointer);

        EXPECT_TRUE (processing.XsetParameterID (make()));
        EXPECT_EQ (deleted, 1) << "the one held before is deleted";
    }

    EXPECT_EQ (deleted, 2) << "the registration deletes its own";
}

TEST (GenericProtocolProcessing, BusyIsATryLock)
{
    ThreeMessages fixture;
    auto& processing = fixture.processing;

    processing.XsetReady (true);
    EXPECT_TRUE (processing.XisReady());
    EXPECT_TRUE (processing.XsetBusy (true));
    // Ready needs both the ready flag and a free busy flag. The ready flag itself is kept, so
    // releasing busy below makes the registration ready again without another XsetReady.
    EXPECT_FALSE (processing.XisReady()) << "busy is not ready";
    EXPECT_FALSE (processing.XsetBusy (true)) << "already busy";
    EXPECT_TRUE (processing.isBusy());
    EXPECT_TRUE (processing.XsetBusy (false));
    // Releasing when nothing is held also succeeds; only a failed attempt to take it returns
    // false.
    EXPECT_TRUE (processing.XsetBusy (false));
    EXPECT_TRUE (processing.XisReady());

    // Of many threads racing for it, exactly one gets it each round.
    for (int round = 0; round < 50; ++round)
    {
        std::atomic<int> winners { 0 };
        std::atomic<bool> go { false };
        std::vector<std::thread> threads;

        for (int t = 0; t < 8; ++t)
            threads.emplace_back ([&]
            {
                // Holds the threads back until all eight have been started, so that they compete
                // instead of running one after another.
                while (! go)
                    std::this_thread::yield();

                // The winner doesn't release the flag. If it did, a slower thread could take it in
                // the same round and the count would pass one without any fault in the lock.
                if (processing.XsetBusy (true))
                    ++winners;
            });

        go = true;

        // Joining comes before the count is read, and before the locals that the threads use by
        // reference go out of scope.
        for (auto& thread : threads)
            thread.join();

        ASSERT_EQ (winners.load(), 1) << "round " << round;
        // Frees the flag for the next round, which would otherwise have no winner.
        processing.XsetBusy (false);
    }
}

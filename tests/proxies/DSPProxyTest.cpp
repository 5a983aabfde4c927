/*
 * Exercises a single DSP parameter proxy: a written value goes from the proxy through a worker to
 * the device, and reports, reads and refusals come back into the proxy's value. The fixture's
 * services play the device's part: they record each request and can hold a write at a gate, refuse
 * it or supply the text of a read. Since writes run on other threads, a test first waits for the
 * expected request, then for the proxy to settle, and only then compares counts. One fixture
 * starts with a bound rack parameter, the other with module definitions that give parameters their
 * data types.
 */
#include "XDSPProxyTestSupport.h"

#include "XLogCapture.h"
#include "XScopedDefinitionLibraries.h"

#include <algorithm>
#include <atomic>
#include <thread>

using namespace XDSPProxyTest;
using XProxyTestSupport::waitUntil;

namespace
{
    // Starts each test with an online rack device and a proxy bound to parameter 3 of a module of
    // type 2. The proxy is a plain pointer that the test does not delete; bind leaves one user on
    // it.
    class DSPProxy : public Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            device = services.addDevice (rackKey, true);
            identifier = deviceParameter (rackKey, 1, dspKind, 2, 3);
            proxy = bind (rackKey, *identifier);
            // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests
            // can use the proxy without checking it again.
            ASSERT_NE (proxy, nullptr);
        }

        DeviceProxyManagerBase::ProxyPointer device;
        std::unique_ptr<XDSPTavrinParameterID> identifier;
        XDSPProxy* proxy = nullptr;
    };
}

TEST_F (DSPProxy, TwoWritesOfOneValueSendItOnceAndATextOfTheSameNumberCountsAsChanged)
{
    // Both calls return true although one request goes out: an unchanged value is accepted, not
    // refused.
    EXPECT_TRUE (proxy->writeValue (5, false));
    EXPECT_TRUE (proxy->writeValue (5, false));
    ASSERT_TRUE (waitUntil ([&] { return services.requests ("rackWrite").size() == 1; }));
    // Waiting for the first request is not enough, as a second one could still be on its way; the
    // count is final once the proxy has settled.
    ASSERT_TRUE (settled (*proxy));
    EXPECT_EQ (services.requests ("rackWrite").size(), 1u);

    EXPECT_TRUE (proxy->writeValue (1, false));
    ASSERT_TRUE (waitUntil ([&] { return services.requests ("rackWrite").size() == 2; }));
    ASSERT_TRUE (settled (*proxy));

    // JUCE's == finds the text "1" equal to the integer 1, so the proxy's check for a change has
    // to take the type into account as well.
    EXPECT_TRUE (proxy->writeValue ("1", false));
    ASSERT_TRUE (waitUntil ([&] { return services.requests ("rackWrite").size() == 3; }))
        << "the text \"1\" against the integer 1 is a change";

    const auto writes = services.requests ("rackWrite");
    EXPECT_EQ ((int) writes[0].value, 5);
    EXPECT_EQ (writes[0].path, identifier->getTargetPath());
    EXPECT_EQ (writes[0].identity, device->getDeviceIdentity());
}

TEST_F (DSPProxy, IgnoresDeviceReportsWhileAWriteIsPendingOrRunningAndAppliesTheNextOne)
{
    // Closed before the write starts, so the worker cannot finish it before the reports below
    // arrive.
    services.closeGate();
    ASSERT_TRUE (proxy->writeValue (10, false));

    // The worker now waits at the gate with the write in progress; the value
    // stays pending until it takes it.
    ASSERT_TRUE (waitUntil ([&] { return proxy->getValueState() == XDSPProxy::stateWriting; }));
    // The report may still carry the device's old value. Taking it would overwrite the 10 that is
    // on its way out.
    proxy->XupdateValueFromNetwork (77);
    EXPECT_EQ ((int) proxy->XgetValue(), 10) << "report during the running write";

    // A second worker takes the newer value at once (or will): pending or
    // running, the report is ignored.
    ASSERT_TRUE (proxy->writeValue (11, false));
    proxy->XupdateValueFromNetwork (78);
    EXPECT_EQ ((int) proxy->XgetValue(), 11) << "report during the pending write";

    // The gate must be opened before waiting, as the writes held there cannot end otherwise.
    services.openGate();
    ASSERT_TRUE (settled (*proxy));
    const auto writes = services.requests ("rackWrite");
    // Asks only that 11 was sent at some point, since two workers may have been writing and their
    // order is not fixed.
    EXPECT_TRUE (std::any_of (writes.begin(), writes.end(), [] (const auto& w) { return (int) w.value == 11; }));

    // With no write pending or running, a report counts again.
    proxy->XupdateValueFromNetwork (79);
    EXPECT_EQ ((int) proxy->XgetValue(), 79);
}

TEST_F (DSPProxy, TakesAnEmptyBinaryReportAfterAnEmptyOneAndAfterBytes)
{
    // A binary parameter whose device reports no bytes: the comparison with the
    // held value must not hand the framework's memcmp a null block.
    proxy->XupdateValueFromNetwork (juce::MemoryBlock());
    // Compares an empty block with the empty one already held, the case in which both sides may
    // lack memory.
    proxy->XupdateValueFromNetwork (juce::MemoryBlock());
    // An empty report still leaves a binary value of size 0, not a value without a binary block.
    ASSERT_NE (proxy->XgetValue().getBinaryData(), nullptr);
    EXPECT_EQ (proxy->XgetValue().getBinaryData()->getSize(), 0u);

    proxy->XupdateValueFromNetwork (juce::MemoryBlock ("ab", 2));
    EXPECT_EQ (proxy->XgetValue().getBinaryData()->getSize(), 2u);

    // Here the sizes differ, 0 against 2, so the held bytes have to give way to the empty block.
    proxy->XupdateValueFromNetwork (juce::MemoryBlock());
    EXPECT_EQ (proxy->XgetValue().getBinaryData()->getSize(), 0u);
}

TEST_F (DSPProxy, KeepsOnlyIntervalsFrom100To2000AndSpacesWritesByThem)
{
    struct Case { const char* name; int interval; int kept; };
    // A minimum interval of -1 means that none is kept: 50 and 3000 lie outside 100 to 2000 and
    // leave it at that, while 500 is taken over.
    const Case cases[] = { { "below the range", 50, -1 }, { "above the range", 3000, -1 }, { "in the range", 500, 500 } };

    for (const auto& c : cases)
    {
        // The interval also serves as the value, so each case writes something new; settling
        // afterwards keeps the cases apart.
        proxy->XupdateNetwork (juce::var (c.interval), false, c.interval);
        EXPECT_EQ (proxy->getMinimumWriteInterval(), c.kept) << c.name;
        ASSERT_TRUE (settled (*proxy)) << c.name;
    }

    // The cases above have sent writes too, so the two below are counted from here.
    const auto before = services.requests ("rackWrite").size();
    ASSERT_TRUE (proxy->XupdateNetwork (1, false, 500));
    ASSERT_TRUE (settled (*proxy));
    ASSERT_TRUE (proxy->XupdateNetwork (2, false, 500));
    ASSERT_TRUE (settled (*proxy));

    const auto writes = services.requests ("rackWrite");
    ASSERT_EQ (writes.size(), before + 2);
    // Compares the times recorded with the last two requests. The first of them may itself have
    // been held back, which does not matter to the distance between them.
    EXPECT_GE (writes.back().time - writes[writes.size() - 2].time, 500);

    // Every write keeps its worker 200 ms after sending.
    const auto pauses = services.pauses();
    // Other waits may be in the same list, so only those of the hold length are counted, one for
    // each write.
    EXPECT_EQ ((int) std::count (pauses.begin(), pauses.end(), XDSPProxy::writeHoldMilliseconds), (int) writes.size());
}

TEST_F (DSPProxy, DefaultPacingWaits100MillisecondsOnlyWhenTheLastWriteIsThatRecent)
{
    ASSERT_TRUE (proxy->writeValue (1, false));
    ASSERT_TRUE (settled (*proxy));
    // The single entry is the 200 ms hold after sending. Holding the write back first would have
    // put another pause in the list.
    EXPECT_EQ (services.pauses(), std::vector<int> { 200 }) << "the first write is not held back";
}

//==============================================================================
namespace
{
    // Binds no proxy itself. The definitions are in place before SetUp runs and last until after
    // TearDown, because they are a member; a test that depends on data types then has the manager
    // build its type cache from them.
    class DSPProxyRequests : public Fixture
    {
    protected:
        // A control-logic module whose parameter 4 holds doubles, a DSP one whose 3 holds text.
        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinCTLComponentConf_xml",
              "<DEFINITION ID=\"800100\" NAME=\"Timer\" DESC=\"Timer\">"
              "<CTL_PARAMETER ID=\"4\" NAME=\"Seconds\" VT=\"2\"></CTL_PARAMETER></DEFINITION>" },
            { "TavrinDSPComponentConf_xml",
              "<DEFINITION ID=\"500100\" NAME=\"Label\" DESC=\"Label\">"
              "<DSP_PARAMETER ID=\"3\" NAME=\"Text\" VT=\"3\"></DSP_PARAMETER></DEFINITION>" } } };
    };
}

TEST_F (DSPProxyRequests, SendEachKindOfParameterWithItsFamilysRequest)
{
    manager->XconstructParamDataTypeCache();
    services.addDevice (rackKey, true);
    services.addDevice (compactKey, true);

    // The request field names the list in which the write must appear. An empty text means that
    // the value is compared as an integer instead.
    struct Case
    {
        const char* name;
        juce::uint64 key;
        int dspType, kind, parameter;
        juce::String module;
        juce::var value;
        juce::String request, text;
    };

    // The two rack parameters whose modules give them a data type of 2 or 3 go out as text; the
    // others go out as numbers. The module Gain is in neither library.
    const Case cases[] = {
        { "compact", compactKey, 0, dspKind, 2, "Gain", 42, "compactWrite", {} },
        { "rack DSP", rackKey, 1, dspKind, 2, "Gain", -7, "rackWrite", {} },
        { "rack CTL of doubles", rackKey, 1, ctlKind, 4, "Timer", 2.5, "rackTextWrite", "2.5" },
        { "rack DSP_BIN of text", rackKey, 1, binaryKind, 3, "Label", "hello", "rackTextWrite", "hello" },
    };

    for (const auto& c : cases)
    {
        auto identifier = deviceParameter (c.key, c.dspType, c.kind, 2, c.parameter, c.module);
        auto* proxy = bind (c.key, *identifier);
        ASSERT_NE (proxy, nullptr) << c.name;

        // Two rows share the text request, so the requests of earlier rows have to be left out of
        // the count.
        const auto before = services.requests (c.request).size();
        ASSERT_TRUE (proxy->writeValue (c.value, false)) << c.name;
        ASSERT_TRUE (waitUntil ([&] { return services.requests (c.request).size() == before + 1; })) << c.name;
        ASSERT_TRUE (settled (*proxy)) << c.name;

        const auto sent = services.requests (c.request).back();

        if (c.text.isNotEmpty())
        {
            EXPECT_EQ (sent.text, c.text) << c.name;
        }
        else
        {
            EXPECT_EQ ((int) sent.value, (int) c.value) << c.name;
        }

        // The path is checked for rack devices alone; the compact row has a type of 0 and skips
        // it.
        if (c.dspType == 1)
        {
            EXPECT_EQ (sent.path, identifier->getTargetPath()) << c.name;
        }
    }
}

TEST_F (DSPProxyRequests, ReadsACTLParameterBackFromTextByItsDataType)
{
    manager->XconstructParamDataTypeCache();
    services.addDevice (rackKey, false);
    // The services answer a read with this text, and the proxy has to turn it into a value by the
    // parameter's data type.
    services.readText = "2.25";

    auto identifier = deviceParameter (rackKey, 1, ctlKind, 2, 4, "Timer");
    auto* proxy = dynamic_cast<XDSPTavrinProxy*> (bind (rackKey, *identifier));
    ASSERT_NE (proxy, nullptr);
    EXPECT_EQ (proxy->XgetDataType(), 2);
    EXPECT_FALSE (proxy->XgetOnlineFlag()) << "takes its device's online flag";

    ASSERT_TRUE (proxy->readFromNetwork());
    // The read runs on another thread, so a true from readFromNetwork does not mean that the value
    // is there yet.
    ASSERT_TRUE (waitUntil ([&] { return proxy->XisValueReceived(); }));
    // The type is checked separately because a var that still held the text would also convert to
    // 2.25 below.
    EXPECT_TRUE (proxy->XgetValue().isDouble());
    EXPECT_DOUBLE_EQ ((double) proxy->XgetValue(), 2.25);
    EXPECT_TRUE (proxy->XgetOnlineFlag()) << "a successful read puts the proxy online";
}

TEST_F (DSPProxyRequests, AFailedWriteIsLoggedAndLetsDeviceValuesInAgain)
{
    manager->XconstructParamDataTypeCache();
    services.addDevice (rackKey, true);
    // Requests are still recorded, but they report failure to the proxy.
    services.succeed = false;

    auto identifier = deviceParameter (rackKey, 1, ctlKind, 2, 4, "Timer");
    auto* proxy = bind (rackKey, *identifier);
    ASSERT_NE (proxy, nullptr);

    XLogCapture log (1);
    ASSERT_TRUE (proxy->writeValue (3.0, false));
    // A running write counts as a user. One recorded request and a count back at 1, the user taken
    // by bind, show together that the write went out and gave its user back.
    ASSERT_TRUE (waitUntil ([&] { return proxy->getUsers() == 1 && ! services.requests ("rackTextWrite").empty(); }));
    ASSERT_TRUE (settled (*proxy));
    EXPECT_TRUE (log.hasMessage ("XDSPTavrinProxy->xDSPWrite: Error sending Dravik CLT write command"));

    // A failed write must not leave the proxy in a pending or writing state, or this report would
    // be ignored.
    proxy->XupdateValueFromNetwork (1.5);
    EXPECT_DOUBLE_EQ ((double) proxy->XgetValue(), 1.5) << "the device's value after the failed write";
}

namespace
{
    /** Counts the change messages of a DSP parameter proxy once they are delivered. */
    struct ChangeCount final : public juce::ChangeListener
    {
        // Listens from construction to destruction, so the watched proxy has to outlive this
        // object.
        explicit ChangeCount (DSPParameterProxy& proxyToWatch) : proxy (proxyToWatch)    { proxy.addChangeListener (this); }
        ~ChangeCount() override                                                         { proxy.removeChangeListener (this); }

        void changeListenerCallback (juce::ChangeBroadcaster*) override                 { ++count; }

        // JUCE delivers change messages later, through the message queue, so they are dispatched
        // before the count is read. The result is the total since construction, not since the
        // previous call.
        int delivered()
        {
            dispatchPendingMessages();
            return count;
        }

        DSPParameterProxy& proxy;
        int count = 0;
    };
}

TEST_F (DSPProxyRequests, AWriteTheDeviceDidNotTakeShowsWhatTheDeviceHasAgainAtOnce)
{
    manager->XconstructParamDataTypeCache();
    services.addDevice (rackKey, true);
    services.addDevice (compactKey, true);

    // The value the device reports first, one it accepts and one it refuses. They differ within a
    // row because an unchanged value would not be sent, and the wait for its request would fail.
    struct Case
    {
        const char* name;
        juce::uint64 key;
        int dspType, kind, parameter;
        juce::String module;
        juce::var reported, taken, refused;
        juce::String request;
    };

    const Case cases[] = {
        { "compact", compactKey, 0, dspKind, 2, "Gain", 7, 8, 9, "compactWrite" },
        { "rack DSP", rackKey, 1, dspKind, 2, "Gain", -3, 4, 5, "rackWrite" },
        { "rack CTL of doubles", rackKey, 1, ctlKind, 4, "Timer", 1.5, 2.5, 3.5, "rackTextWrite" },
    };

    for (const auto& c : cases)
    {
        auto identifier = deviceParameter (c.key, c.dspType, c.kind, 2, c.parameter, c.module);
        auto* proxy = bind (c.key, *identifier);
        ASSERT_NE (proxy, nullptr) << c.name;
        ChangeCount changes (*proxy);

        // Writes one value and returns when the proxy has settled. A failed ASSERT leaves only
        // this lambda, which is why the calls are wrapped in ASSERT_NO_FATAL_FAILURE.
        const auto write = [&] (const juce::var& value, bool taken)
        {
            // Set before the write, since the worker may reach the services at once.
            services.succeed = taken;
            const auto before = services.requests (c.request).size();
            ASSERT_TRUE (proxy->writeValue (value, false)) << c.name;
            ASSERT_TRUE (waitUntil ([&] { return services.requests (c.request).size() == before + 1; })) << c.name;
            ASSERT_TRUE (settled (*proxy)) << c.name;
        };

        // The device reports its value; a write it does not take shows that value again, with a change.
        proxy->XupdateValueFromNetwork (c.reported);
        // Taken after the report's own change has been delivered, so that a higher count later
        // stems from the refused write.
        const auto afterReport = changes.delivered();
        ASSERT_NO_FATAL_FAILURE (write (c.refused, false));
        EXPECT_TRUE (proxy->XgetValue() == c.reported) << c.name;
        // Greater, not an exact number: JUCE can merge several changes into one callback.
        EXPECT_GT (changes.delivered(), afterReport) << c.name << ": the control hears of it";

        // A value the device took is what it has: the next refused write shows that one.
        ASSERT_NO_FATAL_FAILURE (write (c.taken, true));
        // In the compact row the device reported 7, took 8 and now refuses 9, so the proxy has to
        // show 8 and not the older 7.
        ASSERT_NO_FATAL_FAILURE (write (c.refused, false));
        EXPECT_TRUE (proxy->XgetValue() == c.taken) << c.name;
    }

    services.succeed = true;
}

TEST_F (DSPProxyRequests, AnAnsweredWriteIsConfirmedOnlyOnceTheDeviceTookItAndEveryAnswerIsGivenOnce)
{
    manager->XconstructParamDataTypeCache();
    services.addDevice (rackKey, true);
    services.addDevice (compactKey, true);

    struct Case
    {
        const char* name;
        juce::uint64 key;
        int dspType;
        juce::String request;
        bool taken;
    };

    const Case cases[] = {
        { "compact, taken", compactKey, 0, "compactWrite", true },
        { "compact, refused", compactKey, 0, "compactWrite", false },
        { "rack, taken", rackKey, 1, "rackWrite", true },
        { "rack, refused", rackKey, 1, "rackWrite", false },
    };

    // Counts up over the rows, giving them parameters 0 to 3.
    int parameter = 0;

    for (const auto& c : cases)
    {
        // A parameter of its own, so that each case has a proxy of its own.
        auto identifier = deviceParameter (c.key, c.dspType, dspKind, 7, parameter++, "CPU____0");
        auto* proxy = bind (c.key, *identifier);
        ASSERT_NE (proxy, nullptr) << c.name;

        // Atomic, as the answers may arrive on worker threads while this thread reads the counts.
        std::atomic<int> confirmed { 0 }, failed { 0 };
        const auto answer = [&] (bool wasConfirmed) { ++(wasConfirmed ? confirmed : failed); };

        // Gives the proxy a confirmed value of 2 to fall back to when the device refuses the
        // writes.
        proxy->XupdateValueFromNetwork (2);
        EXPECT_EQ ((int) proxy->copyConfirmedValue(), 2) << c.name << ": a report is what the device has";

        // The device holds its answer while the first write waits at the gate; two more come meanwhile.
        services.succeed = c.taken;
        services.closeGate();
        proxy->writeAnswered (5, answer);
        ASSERT_TRUE (waitUntil ([&] { return proxy->getValueState() == XDSPProxy::stateWriting; })) << c.name;
        // The second 6 repeats a value already asked for. With writeValue it would count as
        // unchanged, but here each call is owed an answer of its own.
        proxy->writeAnswered (6, answer);
        proxy->writeAnswered (6, answer);

        EXPECT_EQ (confirmed + failed, 0) << c.name << ": answered before the device did";
        EXPECT_EQ ((int) proxy->copyConfirmedValue(), 2) << c.name << ": confirmed before the device did";

        services.openGate();
        // Three calls need three answers, however many requests the proxy made of them.
        ASSERT_TRUE (waitUntil ([&] { return confirmed + failed == 3; })) << c.name;
        ASSERT_TRUE (settled (*proxy)) << c.name;

        EXPECT_EQ (confirmed, c.taken ? 3 : 0) << c.name;
        // After accepted writes the confirmed value is the last one, 6; after refused ones it is
        // still the reported 2.
        EXPECT_EQ ((int) proxy->copyConfirmedValue(), c.taken ? 6 : 2) << c.name;
        EXPECT_EQ ((int) services.requests (c.request).back().value, 6) << c.name << ": an unchanged value is sent all the same";
    }

    services.succeed = true;
}

TEST_F (DSPProxyRequests, AnAnsweredWriteWithoutDeviceIsNotConfirmed)
{
    // No device is added for this key in the test, so the write has nowhere to go.
    auto identifier = deviceParameter (otherRackKey, 1, dspKind, 7, 0, "CPU____0");
    auto* proxy = bind (otherRackKey, *identifier);
    ASSERT_NE (proxy, nullptr);

    std::atomic<int> answers { 0 };
    // Starts as true, so the false expected below must have been set by the answer.
    std::atomic<bool> confirmed { true };
    // The result is stored before the answer is counted, so it is in place once the waiting thread
    // sees the count reach 1.
    proxy->writeAnswered (3, [&] (bool wasConfirmed) { confirmed = wasConfirmed; ++answers; });

    ASSERT_TRUE (waitUntil ([&] { return answers == 1; }));
    ASSERT_TRUE (settled (*proxy));
    EXPECT_FALSE (confirmed);
    // Without a report or an accepted write there is no confirmed value at all, and the 3 that was
    // asked for must not appear as one.
    EXPECT_TRUE (proxy->copyConfirmedValue().isVoid());
    EXPECT_TRUE (services.requests().empty());
}

TEST_F (DSPProxyRequests, AWriteWithoutDeviceIsRefusedWithItsLogLine)
{
    auto identifier = deviceParameter (otherRackKey, 1, dspKind, 2, 2);
    auto* proxy = bind (otherRackKey, *identifier);
    ASSERT_NE (proxy, nullptr);

    XLogCapture log (1);
    // True here means that the write was accepted for processing; that it found no device shows
    // later, in the log.
    ASSERT_TRUE (proxy->writeValue (3, false));
    ASSERT_TRUE (settled (*proxy));
    EXPECT_TRUE (log.hasMessage ("XDSPTavrinProxy->xDSPWrite: Null device ID object or Null parameter ID."));
    EXPECT_TRUE (services.requests().empty());
}

//==============================================================================
TEST_F (DSPProxy, SubscribesOnTheFirstSubscriberAndUnsubscribesOnTheLastWhileTheManagerListFollows)
{
    // Uses module type 1, because the fixture's own proxy has type 2 and cannot be subscribed.
    auto subscribable = deviceParameter (rackKey, 1, dspKind, 1, 5);
    auto* tavrin = dynamic_cast<XDSPTavrinProxy*> (bind (rackKey, *subscribable));
    ASSERT_NE (tavrin, nullptr);
    ASSERT_TRUE (tavrin->isSubscribable());

    juce::StringArray listed;

    // Two subscribers come and one goes, which leaves one: the second adds no request, and the
    // first to leave sends no unsubscription.
    tavrin->XsetSubscription (true);
    tavrin->XsetSubscription (true);
    tavrin->XsetSubscription (false);
    EXPECT_EQ (services.requests ("rackSubscribe").size(), 1u);
    EXPECT_TRUE (services.requests ("rackUnsubscribe").empty());
    manager->XgetDeviceSubscriptionList (rackKey, listed);
    EXPECT_EQ (listed, juce::StringArray (subscribable->getTargetPath()));

    tavrin->XsetSubscription (false);
    const auto unsubscriptions = services.requests ("rackUnsubscribe");
    ASSERT_EQ (unsubscriptions.size(), 1u);
    EXPECT_EQ (unsubscriptions[0].paths, juce::StringArray (subscribable->getTargetPath()));
    // The list still holds the path from the call above, so it ends up empty only if the manager
    // clears it.
    manager->XgetDeviceSubscriptionList (rackKey, listed);
    EXPECT_TRUE (listed.isEmpty());

    // A parameter of module type 2 is not subscribable: nothing is sent.
    dynamic_cast<XDSPTavrinProxy*> (proxy)->XsetSubscription (true);
    EXPECT_EQ (services.requests ("rackSubscribe").size(), 1u);
}

TEST_F (DSPProxy, GivesTheRackRequestTextsWithoutEscapeAndCarriageReturn)
{
    juce::String text;
    proxy->XobtainDSPWriteCommandString (-3, text);
    // The whole text is compared, so a control character before or after the command would fail
    // the test.
    EXPECT_EQ (text, "Set " + identifier->getTargetPath() + ":-3");

    proxy->XobtainDSPReadCommandString (text);
    EXPECT_TRUE (text.startsWith ("Get " + identifier->getTargetPath())) << text;
}

TEST_F (DSPProxy, RefusesQueuedRemoteCommands)
{
    XLogCapture log (1);
    // Both entry points have to return false and write their own log line; a remote command does
    // not start work on this proxy.
    EXPECT_FALSE (proxy->XprocessRemoteCommand (XBaseProxy::asynchronousMode, XDSPProxy::writeCommand));
    EXPECT_FALSE (proxy->XperformRemoteCommand (7));
    EXPECT_TRUE (log.hasMessage ("XDSPProxy->XprocessRemoteCommand: DSPProxy does not support this calling method!"));
    EXPECT_TRUE (log.hasMessage ("XDSPProxy->XperformRemoteCommand: DSPProxy does not support this calling method!"));
}

TEST_F (DSPProxy, UsersCountedByControlsAndByRunningWorkLoseNoStep)
{
    const int before = proxy->getUsageCount();
    // This user is held through both loops, so the count cannot fall back to its starting value
    // while they run.
    proxy->addUser();

    // A control holds and lets go while the proxy's own work counts itself in and out.
    std::thread worker ([this]
    {
        for (int i = 0; i < 20000; ++i)
        {
            // Goes through the other pair of calls, so the loops test that both pairs change one
            // shared count.
            proxy->XaddProxyReference();
            proxy->XreleaseProxyReference();
        }
    });

    for (int i = 0; i < 20000; ++i)
    {
        proxy->addUser();
        // Releasing returns the count that remains, which includes at least the user held above,
        // whatever the worker is doing.
        EXPECT_GE (proxy->releaseUser(), 1);
    }

    worker.join();
    // The 20000 pairs on each thread cancel out, leaving the one user added before them. A lost
    // step on either thread would shift this number.
    EXPECT_EQ (proxy->getUsageCount(), before + 1);
    EXPECT_EQ (proxy->releaseUser(), before);
}

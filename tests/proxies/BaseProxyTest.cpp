/*
 * Tests how a proxy runs commands, either on the caller's thread or through a worker from the
 * shared processor pool, and what it reports back. Scripted proxies record each call so that
 * thread, arguments and result can be checked, while plain base proxies show the refusals and
 * their log lines. The pool is shared state: the fixture removes it after each test, so a test
 * that starts a worker waits for its command first. The remaining tests cover cloning, the online
 * flag, action messages and the class factory.
 */
#include "proxies/XBaseProxy.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XProxyProcessorPool.h"

#include "XLogCapture.h"
#include "XProxyTestSupport.h"
#include "XScopedClassRegistration.h"
#include "XScriptedDeviceProxy.h"

#include <gtest/gtest.h>

using namespace XProxyTestSupport;

namespace
{
    const juce::String invalidModeLine = "XBaseProxy->XprocessRemoteCommand: Invalid proxy command mode! command operation aborted!";

    class BaseProxy : public ::testing::Test
    {
    protected:
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without the
        // network timer.
        void SetUp() override
        {
            ASSERT_NE (startedNetworkTimer(), nullptr);
        }

        // Runs after the test's local proxies are gone. Dropping the pool gives the next test
        // fresh busy and idle counts.
        void TearDown() override
        {
            // Every command a test started has ended: the pool goes without waiting.
            XProxyProcessorPool::XdeleteInstance();
        }
    };
}

TEST_F (BaseProxy, AnInvalidModeIsRefusedWithoutStartingAWorker)
{
    XScriptedDeviceProxy proxy;
    auto* pool = XProxyProcessorPool::XgetInstance();

    // The valid modes are 0 and 1, so 2 and -1 are their direct neighbours.
    for (int mode : { 2, -1, 7 })
    {
        // A new capture for each mode keeps an earlier refusal from satisfying the check.
        const XLogCapture log;
        EXPECT_FALSE (proxy.XprocessRemoteCommand (mode, 4, 1, 2)) << "mode " << mode;
        EXPECT_TRUE (log.hasMessage (invalidModeLine)) << "mode " << mode;
    }

    // Neither a busy nor an idle worker may exist, which rules out one that was started and had
    // already finished.
    EXPECT_EQ (pool->getNumBusyProcessors(), 0);
    EXPECT_EQ (pool->getNumIdleProcessors(), 0);
    EXPECT_EQ (proxy.getNumCommandsRun(), 0);
}

TEST_F (BaseProxy, ModeOneRunsOnTheCallersThreadAndAnswersTheCommandsResult)
{
    XScriptedDeviceProxy proxy;
    // Command 1 succeeds and command 2 fails, so the two answers below can only come from the
    // command itself.
    proxy.onCommand = [] (const XScriptedDeviceProxy::Call& call) { return call.command == 1; };

    EXPECT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::synchronousMode, 1, "x"));
    EXPECT_FALSE (proxy.XprocessRemoteCommand (XBaseProxy::synchronousMode, 2, "x"));

    const auto calls = proxy.getCalls();
    ASSERT_EQ (calls.size(), 2u);

    for (const auto& call : calls)
        EXPECT_EQ (call.thread, juce::Thread::getCurrentThreadId()) << "command " << call.command;

    // A command on the caller's thread takes no worker reference.
    EXPECT_EQ (proxy.getEvents().joinIntoString (","), "run 1,run 2");
    EXPECT_EQ (XProxyProcessorPool::XgetInstance()->getNumBusyProcessors(), 0);
}

TEST_F (BaseProxy, ModeZeroAnswersTrueAtOnceEvenWhenTheCommandFails)
{
    XScriptedDeviceProxy proxy;
    // The command blocks on this event, which holds the worker back until the test has looked at
    // the immediate answer.
    juce::WaitableEvent release;
    std::atomic<bool> finished { false };

    proxy.onCommand = [&] (const XScriptedDeviceProxy::Call&)
    {
        // The time limit keeps a test that never signals from hanging the worker. Once released,
        // wait gives true and the command answers false, yet the caller has already been told
        // true.
        const bool released = release.wait (5000);
        finished = true;
        return ! released;   // fails
    };

    EXPECT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, 9, "x"));
    EXPECT_FALSE (finished);

    release.signal();
    // The flag is set before the command returns, so the running count has to reach zero too.
    // Leaving earlier would destroy the event and the flag while the worker may still use them.
    EXPECT_TRUE (waitUntil ([&] { return proxy.getNumRunningCommands() == 0 && finished; }));

    const auto calls = proxy.getCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_NE (calls[0].thread, juce::Thread::getCurrentThreadId());
}

TEST_F (BaseProxy, EveryOverloadCarriesItsArgumentsInBothModes)
{
    for (int mode : { XBaseProxy::synchronousMode, XBaseProxy::asynchronousMode })
    {
        for (int count = 0; count <= XBaseProxy::maximumArguments; ++count)
        {
            // A new proxy for each combination lets the wait below look for exactly one finished
            // command.
            XScriptedDeviceProxy proxy;
            // The command number and arguments encode the case: with three arguments, command 43
            // has to arrive with 10, 11 and 12. A dropped or swapped argument shows at its
            // position.
            EXPECT_TRUE (processWithCount (proxy, mode, 40 + count, count));
            ASSERT_TRUE (waitUntil ([&] { return proxy.getNumCommandsRun() == 1 && proxy.getNumRunningCommands() == 0; }))
                << "mode " << mode << ", " << count << " arguments";

            const auto call = proxy.getCalls().front();
            EXPECT_EQ (call.command, 40 + count);
            ASSERT_EQ (call.arguments.size(), count) << "mode " << mode;

            for (int i = 0; i < count; ++i)
                EXPECT_EQ ((int) call.arguments[i], 10 + i) << "mode " << mode << ", argument " << i;
        }
    }
}

TEST_F (BaseProxy, TheBaseRefusesEveryCommandNamingTheArgumentCountAndTheNumber)
{
    // A plain base proxy implements no commands, so each argument count ends in its refusal.
    XBaseProxy proxy;

    for (int count = 0; count <= XBaseProxy::maximumArguments; ++count)
    {
        const XLogCapture log;
        EXPECT_FALSE (performWithCount (proxy, 77, count));
        EXPECT_TRUE (log.hasMessage ("XBaseProxy->XperformRemoteCommand: unknown command with " + juce::String (count)
                                     + " argument :77"))
            << count << " arguments: " << log.getMessages().joinIntoString (" | ");
    }

    const XLogCapture log;
    // The same refusal has to come through the dispatching call: in synchronous mode the failure
    // reaches the caller.
    EXPECT_FALSE (proxy.XprocessRemoteCommand (XBaseProxy::synchronousMode, -3));
    EXPECT_TRUE (log.hasMessage ("XBaseProxy->XperformRemoteCommand: unknown command with 0 argument :-3"));
}

TEST_F (BaseProxy, AQueuedUnknownCommandIsStillAcceptedAndLoggedByTheWorker)
{
    XBaseProxy proxy;
    const XLogCapture log;

    // True only means that the command was accepted; the refusal happens later on the worker and
    // is visible in the log alone.
    EXPECT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, 77, 1, 2, 3, 4, 5));
    EXPECT_TRUE (waitUntil ([&] { return log.hasMessage ("XBaseProxy->XperformRemoteCommand: unknown command with 5 argument :77"); }));

    // The pool's tick retires the worker once it has finished.
    auto* pool = XProxyProcessorPool::XgetInstance();
    // The test drives the tick itself. It repeats because the log line can appear before the
    // worker has finished, and a single tick might come too early.
    EXPECT_TRUE (waitUntil ([&] { pool->XnetworkTimerCallback(); return pool->getNumIdleProcessors() == 1; }));
}

TEST_F (BaseProxy, CloningIsRefusedAndLeavesTheTargetAlone)
{
    XBaseProxy proxy, target;
    // Values that differ from the defaults, so anything copied to the target would be noticed.
    proxy.XsetComponentID (12);
    proxy.XsetDisplayOrder (3);

    const XLogCapture log (1);
    proxy.XobjectClone (target, true);

    EXPECT_TRUE (log.hasMessage ("XBaseProxy::XobjectClone: Does NOT support object clone for Proxy!"));
    EXPECT_EQ (target.XgetComponentID(), 0);
    EXPECT_EQ (target.XgetDisplayOrder(), -1);
}

TEST_F (BaseProxy, TheOnlineFlagReportsOnlyChanges)
{
    XBaseProxy proxy;
    EXPECT_FALSE (proxy.XgetOnlineFlag());

    // The setter answers whether the flag changed, so repeating a value gives false.
    EXPECT_TRUE (proxy.XsetOnlineFlag (true));
    EXPECT_FALSE (proxy.XsetOnlineFlag (true));
    EXPECT_TRUE (proxy.XgetOnlineFlag());

    EXPECT_TRUE (proxy.XsetOnlineFlag (false));
    EXPECT_FALSE (proxy.XsetOnlineFlag (false));

    // Set again first, so that the offline state below is the work of the initialisation.
    proxy.XsetOnlineFlag (true);
    proxy.XobjectInitialize();
    EXPECT_FALSE (proxy.XgetOnlineFlag());
    EXPECT_EQ (proxy.XgetDisplayOrder(), -1);
}

TEST_F (BaseProxy, ActionMessagesAreALetterOptionallyFollowedByAtAndANumber)
{
    XBaseProxy proxy;
    ActionRecorder recorder (proxy);

    proxy.XsendProxyActionMessage (35, 12);
    proxy.XsendProxyActionMessage (26, 3);
    proxy.XsendProxyActionCode (39);
    proxy.XsendProxyActionCode (0);
    proxy.XsendProxyActionMessage (25, -4);

    // Indices 0 to 25 give lower-case letters and later ones upper-case: 35 - 26 = 9 is J and 39 -
    // 26 = 13 is N. The code-only call leaves out the @ part, and a negative number keeps its
    // sign.
    EXPECT_EQ (recorder.deliveredMessages().joinIntoString (","), "J@12,A@3,N,a,z@-4");
}

TEST_F (BaseProxy, TheActionTableHoldsFortyLettersAndNoMore)
{
    struct Case { const char* name; int index; const char* code; };
    // Covers both ends of each letter range and the first index outside on either side: 26
    // lower-case plus 14 upper-case letters make 40, so 39 is the last valid index.
    const Case cases[] =
    {
        { "first lower-case",  0,  "a" },
        { "last lower-case",   25, "z" },
        { "first upper-case",  26, "A" },
        { "serial bridge",     39, "N" },
        { "past the table",    40, "" },
        { "negative",          -1, "" }
    };

    for (const auto& c : cases)
        EXPECT_EQ (XBaseProxy::getActionCode (c.index), juce::String (c.code)) << c.name;
}

TEST_F (BaseProxy, TheFactoryBuildsADeviceProxyThatOwnsTheIdentityItIsGiven)
{
    // Puts the registry back as it was once the test ends.
    const XScopedClassRegistration keep ("XDeviceProxy", [] (XBaseObject*, void*) { return std::unique_ptr<XBaseObject>(); });
    // Comes after the guard above, which has to be in place before the registry changes.
    XregisterProxyClasses();

    auto identity = std::make_unique<XDeviceID>();
    identity->XsetID (4242);
    // Remembered before release() empties the smart pointer, so the identity can be compared
    // later.
    auto* given = identity.get();

    auto object = XBaseObject::XcreateObject (300000, nullptr, identity.release());
    // Only a view of the object: the smart pointer keeps ownership, and the cast gives null if the
    // factory built another class.
    auto* proxy = dynamic_cast<XDeviceProxy*> (object.get());

    ASSERT_NE (proxy, nullptr);
    // Comparing addresses shows that the proxy holds the very object it was given, not a copy.
    EXPECT_EQ (proxy->getDeviceIdentity(), given);
    EXPECT_EQ (proxy->XgetObjectTypeID(), 300000);
    EXPECT_EQ (proxy->getHeartbeatCountdown(), -1);
    EXPECT_EQ (proxy->getLoadState(), 0);
    EXPECT_FALSE (proxy->XgetOnlineFlag());
}

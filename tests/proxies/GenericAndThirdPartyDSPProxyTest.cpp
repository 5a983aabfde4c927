/*
 * Checks how parameter proxies for generic protocols and for third-party commands write, read and
 * take device values, with the shared fixture's recording services in place of a device. A test
 * builds a parameter identifier, binds it under its device id to get a proxy, starts a write or
 * read, and then waits for the request to show up in the service's log. The generic tests depend
 * on protocol definitions that their fixture installs before an identifier is built, while the
 * third-party ones carry their commands in the identifier itself. Two switches on the services,
 * succeed and readValue, decide how the pretended device answers.
 */
#include "XDSPProxyTestSupport.h"

#include "foundation/XSystemSettings.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XGenericProtocolDefinition.h"
#include "proxies/XDSP3rdPartyProxy.h"
#include "proxies/XDSPGenericProxy.h"
#include "services/X3rdPartyService.h"

#include "XScopedDefinitionLibraries.h"

using namespace XDSPProxyTest;
using XProxyTestSupport::waitUntil;

namespace
{
    constexpr int fieldProtocol = 2000100;      // UDP; write message 1 carries channels 2, 3 and 4
    constexpr int readOnlyProtocol = 2000101;   // only a read message

    // Builds a message field that stands for another parameter: the hard-coded value takes the
    // place of key parameter 0, the channel. So proxyField (0, "02") names the parameter on
    // channel 2, and a write fills the field with that parameter's current value.
    juce::String proxyField (int id, const char* channel)
    {
        return "<FIELD ID=\"" + juce::String (id) + "\" IS_PROXY=\"TRUE\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"><FIELD_PROXY>"
               "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"10\" HARDCODED_VALUE=\"" + channel
               + "\" VALUE_WIDTH=\"1\"></HARDCODE_PARAM_ID></FIELD_PROXY></FIELD>";
    }

    const juce::String channelKey = "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"1\"></KEY_PARAM_ID>";
    const juce::String readMessage = "<MSG ID=\"2\" NAME=\"Get\" IN_OUT=\"0\">"
                                     "<FIELD ID=\"0\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"></FIELD></MSG>";

    class GenericDSPProxy : public Fixture
    {
    protected:
        /** A parameter of the protocol on channel 1 (or the given one). */
        std::unique_ptr<XDSPGenericParameterID> parameter (int protocol, int channel = 1)
        {
            // The cast gives null when the protocol is not in the library or is of another kind;
            // the initialisation from the description is then skipped.
            auto* definition = dynamic_cast<XGenericProtocolDefinition*> (
                XDefinitionLibraryManager::XgetInstance().XgetDefinition (protocol));

            auto identifier = std::make_unique<XDSPGenericParameterID>();
            bool changed = false;
            identifier->setIP ("127.0.0.1");
            identifier->XsetProtocolID (protocol, changed);
            identifier->XsetWriteMsgID (1, changed);
            identifier->XsetReadMsgID (2, changed);

            if (definition != nullptr)
                XinitializeParameterID (definition->XgetProtocolDescription(), *identifier);

            // Set after the initialisation, because the description brings its own default of 1
            // for the channel key.
            identifier->XsetKeyUInt8Field (0, (juce::uint8) channel);
            // The result is dropped here. The call stands last so that a key made from the fields
            // includes the channel.
            identifier->XgetUniqueKey();
            return identifier;
        }

        // Protocol 2000100 has write message 1 and read message 2, while 2000101 has just message
        // 2, although parameter() puts write message id 1 into the identifiers of both. As a
        // fixture member the libraries are in place before a test body calls parameter().
        XScopedDefinitionLibraries libraries { "TavrinGenericProtocolConf_xml",
            "<DEFINITION ID=\"2000100\" NAME=\"Amp\" DESC=\"Amp\" TRANSPORT=\"1\" REMOTE_PORT=\"4001\">" + channelKey
            + "<MSG ID=\"1\" NAME=\"Set\" IN_OUT=\"0\">" + proxyField (0, "02") + proxyField (1, "03") + proxyField (2, "04")
            + "</MSG>" + readMessage + "</DEFINITION>"
            "<DEFINITION ID=\"2000101\" NAME=\"Meter\" DESC=\"Meter\" TRANSPORT=\"1\" REMOTE_PORT=\"4002\">" + channelKey
            + readMessage + "</DEFINITION>" };
    };
}

TEST_F (GenericDSPProxy, AWriteCarriesTheCurrentValuesOfTheParametersItsFieldsName)
{
    auto own = parameter (fieldProtocol);
    const auto deviceKey = own->XgetDeviceID();
    auto* proxy = dynamic_cast<XDSPGenericProxy*> (bind (deviceKey, *own));
    ASSERT_NE (proxy, nullptr);
    EXPECT_TRUE (proxy->XgetOnlineFlag());
    EXPECT_TRUE (proxy->XisValueReceived()) << "a generic parameter counts as received at once";
    ASSERT_EQ (proxy->getFieldIdentifiers().size(), 3u);

    for (int channel = 2; channel <= 4; ++channel)
    {
        auto field = parameter (fieldProtocol, channel);
        auto* fieldProxy = bind (deviceKey, *field);
        ASSERT_NE (fieldProxy, nullptr) << channel;
        // The values 20, 30 and 40 differ, so fields filled in the wrong order would show in the
        // checks below.
        fieldProxy->XupdateValueFromNetwork (channel * 10);
    }

    ASSERT_TRUE (proxy->writeValue (55, false));
    ASSERT_TRUE (waitUntil ([&] { return services.requests ("genericUDP").size() == 1; }));
    // The request is logged before the proxy has dealt with its outcome, so the test also waits
    // for the proxy to settle.
    ASSERT_TRUE (settled (*proxy));

    const auto sent = services.requests ("genericUDP").front();
    EXPECT_EQ ((int) sent.value, 55);
    ASSERT_EQ (sent.fieldValues.size(), 3);
    EXPECT_EQ ((int) sent.fieldValues[0], 20);
    EXPECT_EQ ((int) sent.fieldValues[1], 30);
    EXPECT_EQ ((int) sent.fieldValues[2], 40);
}

TEST_F (GenericDSPProxy, WithoutWriteMessageAcceptsAValueButNeverSendsItAndIgnoresDeviceValuesMeanwhile)
{
    auto own = parameter (readOnlyProtocol);
    auto* proxy = bind (own->XgetDeviceID(), *own);
    ASSERT_NE (proxy, nullptr);

    ASSERT_TRUE (proxy->writeValue (5, false));
    // The binding made by the test counts as one user. A count back at 1 means that the write
    // command no longer holds the proxy, so its result can be checked.
    ASSERT_TRUE (waitUntil ([&] { return proxy->getUsers() == 1; }));
    EXPECT_EQ (proxy->getValueState(), XDSPProxy::stateWritePending);

    // With no write message nothing is sent that could complete the write, so it stays pending and
    // the reported 9 must not replace the 5.
    proxy->XupdateValueFromNetwork (9);
    EXPECT_EQ ((int) proxy->XgetValue(), 5);
    EXPECT_TRUE (services.requests ("genericUDP").empty());

    ASSERT_TRUE (proxy->readFromNetwork());
    ASSERT_TRUE (waitUntil ([&] { return services.requests ("genericUDP").size() == 1; })) << "the read message is sent";
}

TEST_F (GenericDSPProxy, AReportOfAnUnknownParameterMakesAnOnlineProxyOnlyWhenAskedAndWithoutItsValue)
{
    auto reported = parameter (fieldProtocol, 7);
    juce::var value (33);

    // The same report goes in three times: with false it makes no proxy, with true it makes one
    // but leaves out the 33, and the third finds the proxy and sets the 33.
    manager->XDSPGenericDataUpdated (reported.get(), value, false);
    EXPECT_EQ (manager->getNumProxies(), 0);

    manager->XDSPGenericDataUpdated (reported.get(), value, true);
    auto* made = manager->XfindDSPProxy (reported->XgetDeviceID(), reported.get());
    ASSERT_NE (made, nullptr);
    EXPECT_TRUE (made->XgetOnlineFlag());
    EXPECT_TRUE (made->XisValueReceived());
    EXPECT_NE ((int) made->XgetValue(), 33);

    manager->XDSPGenericDataUpdated (reported.get(), value, true);
    EXPECT_EQ ((int) made->XgetValue(), 33) << "a known proxy takes the value";
    // Runs what the updates queued before the fixture is torn down.
    dispatchPendingMessages();
}

//==============================================================================
namespace
{
    std::unique_ptr<XDSP3rdPartyParameterID> thirdPartyParameter (bool readable, int port)
    {
        auto identifier = std::make_unique<XDSP3rdPartyParameterID>();
        bool changed = false;
        identifier->setIP ("127.0.0.1", changed);
        identifier->setPort (port, changed);
        // Readability hangs on this flag alone. The read command is filled in either way, so a
        // read that sends nothing cannot be put down to an empty command.
        identifier->XsetReadEnable (readable, changed);
        identifier->XsetReadCommand ("LEVEL?", changed);
        identifier->XsetWriteCommand ("LEVEL 0", changed);
        identifier->XgetUniqueKey();
        return identifier;
    }

    using ThirdPartyDSPProxy = Fixture;
}

TEST_F (ThirdPartyDSPProxy, AParameterThatCannotBeReadIsReceivedAtOnceAndItsReadSendsNothing)
{
    auto identifier = thirdPartyParameter (false, 4100);
    auto* proxy = bind (identifier->XgetDeviceID(), *identifier);
    ASSERT_NE (proxy, nullptr);
    EXPECT_TRUE (proxy->XgetOnlineFlag());
    EXPECT_TRUE (proxy->XisValueReceived());

    ASSERT_TRUE (proxy->readFromNetwork());
    // The read is accepted and ends without a request, so there is no request to wait for; the
    // user count falling back to 1 marks its end.
    ASSERT_TRUE (waitUntil ([&] { return proxy->getUsers() == 1; }));
    EXPECT_TRUE (services.requests ("thirdPartyRead").empty());

    auto readable = thirdPartyParameter (true, 4101);
    auto* readableProxy = bind (readable->XgetDeviceID(), *readable);
    ASSERT_NE (readableProxy, nullptr);
    EXPECT_FALSE (readableProxy->XisValueReceived());

    // Set before the read starts, since the service may answer as soon as the request reaches it.
    services.readValue = 12;
    ASSERT_TRUE (readableProxy->readFromNetwork());
    ASSERT_TRUE (waitUntil ([&] { return readableProxy->XisValueReceived(); }));
    EXPECT_EQ ((int) readableProxy->XgetValue(), 12);
    EXPECT_EQ (services.requests ("thirdPartyRead").size(), 1u);
}

TEST_F (ThirdPartyDSPProxy, WritesTheParametersWriteRequest)
{
    auto identifier = thirdPartyParameter (false, 4102);
    auto* proxy = bind (identifier->XgetDeviceID(), *identifier);
    ASSERT_NE (proxy, nullptr);

    ASSERT_TRUE (proxy->writeValue (1, false));
    ASSERT_TRUE (waitUntil ([&] { return services.requests ("thirdPartyWrite").size() == 1; }));
    ASSERT_TRUE (settled (*proxy));
    // Compares just the beginning of the command, which leaves open how the written value enters
    // the rest of it.
    EXPECT_TRUE (services.requests ("thirdPartyWrite").front().path.startsWith ("LEVEL"));
}

TEST_F (ThirdPartyDSPProxy, TheConnectionTestOfPortZeroFails)
{
    auto identifier = thirdPartyParameter (true, 0);
    // The status starts as running, so a failed status afterwards can only have been set by the
    // processor.
    identifier->setTestStatus (XDSP3rdPartyParameterID::testRunning);

    {
        XDSP3rdPartyTestProcessor test (2, identifier.get());
        EXPECT_EQ (test.getThreadName(), "3rdPartyTest_Processor");
        test.startThread();
        ASSERT_TRUE (test.waitForThreadToExit (10000));
    }

    EXPECT_EQ (identifier->getTestStatus(), XDSP3rdPartyParameterID::testFailed);
    // Removes the service singleton, so that nothing of it is carried into the next test.
    X3rdPartyService::deleteInstance();
}

TEST_F (GenericDSPProxy, PeriodicReadsReachGenericParametersToo)
{
    auto& settings = XSystemSettings::XgetSystemSettings();
    const auto previousPeriod = settings.thirdPartyPeriodicRead;
    // With a period of 1 a single timer callback is enough to make the read due.
    settings.thirdPartyPeriodicRead = 1;

    auto own = parameter (readOnlyProtocol);
    ASSERT_NE (bind (own->XgetDeviceID(), *own), nullptr);
    // The mask picks out bits 48 to 55 of the key. Periodic reads have to reach this device even
    // though those bits are zero.
    ASSERT_EQ (own->XgetDeviceID() & 0x00ff000000000000ULL, 0u) << "a generic key has no family byte there";

    manager->XsetPeriodicRead (true);
    manager->XnetworkTimerCallback();
    // The settings are shared by the whole process, so the old period goes back before the last
    // check, which may wait for a while.
    settings.thirdPartyPeriodicRead = previousPeriod;

    EXPECT_TRUE (waitUntil ([&] { return services.requests ("genericUDP").size() == 1; }));
}

TEST_F (ThirdPartyDSPProxy, AWriteTheDeviceDidNotTakeShowsTheValueItLastTookAgain)
{
    auto identifier = thirdPartyParameter (false, 4103);
    auto* proxy = bind (identifier->XgetDeviceID(), *identifier);
    ASSERT_NE (proxy, nullptr);

    ASSERT_TRUE (proxy->writeValue (1, false));
    ASSERT_TRUE (waitUntil ([&] { return services.requests ("thirdPartyWrite").size() == 1; }));
    ASSERT_TRUE (settled (*proxy));

    // From here the service reports failure. The 1 was taken before, the 2 is sent and refused,
    // and the proxy must fall back to 1 rather than keep showing 2.
    services.succeed = false;
    ASSERT_TRUE (proxy->writeValue (2, false));
    ASSERT_TRUE (waitUntil ([&] { return services.requests ("thirdPartyWrite").size() == 2; }));
    ASSERT_TRUE (settled (*proxy));
    services.succeed = true;

    EXPECT_EQ ((int) proxy->XgetValue(), 1) << "the value the device took";
}

TEST_F (GenericDSPProxy, AWriteTheDeviceDidNotTakeShowsTheValueItLastReportedAgain)
{
    auto own = parameter (fieldProtocol);
    auto* proxy = bind (own->XgetDeviceID(), *own);
    ASSERT_NE (proxy, nullptr);
    // No write has succeeded here, so the value to fall back to comes from this report: 12, then
    // 55 while the write is under way, then 12 again.
    proxy->XupdateValueFromNetwork (12);

    services.succeed = false;
    ASSERT_TRUE (proxy->writeValue (55, false));
    ASSERT_TRUE (waitUntil ([&] { return services.requests ("genericUDP").size() == 1; }));
    ASSERT_TRUE (settled (*proxy));
    services.succeed = true;

    EXPECT_EQ ((int) proxy->XgetValue(), 12) << "the value the device reported";
}

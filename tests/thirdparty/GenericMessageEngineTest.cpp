/*
 * Exercises the message engine in two ways: directly, through the objects it creates, and behind
 * the XGenericDSPService singleton with real datagrams over loopback. The fixture registers the
 * engine, creates the clients and adds a listener for each test, then deletes the service.
 * Outgoing commands are read at an XLoopbackUdpPeer that plays the device; incoming reports travel
 * from that peer through the service to RecordingListener, which keeps copies under a lock for the
 * test to poll.
 */
#include "GenericMessageTestHelpers.h"

#include "services/XGenericDSPService.h"
#include "thirdparty/GenericMessageEngine.h"
#include "thirdparty/XGenericProtocolProcessing.h"

#include "XLoopbackUdpPeer.h"
#include "XNetworkTestEnvironment.h"

using namespace GenericMessageTesting;

namespace
{
    // Runs during static initialisation, before main starts the tests. Googletest takes ownership
    // of the object, so nothing deletes it here.
    [[maybe_unused]] auto* const networkEnvironment = ::testing::AddGlobalTestEnvironment (new XNetworkTestEnvironment());

    /** What one report of the service carried, copied during the call. */
    struct Report
    {
        juce::String ip;
        // -1 is outside the range of a byte key, so it shows that no key 0 could be read.
        int key = -1;
        juce::var value;
        bool createProxy = false;
    };

    class RecordingListener final : public XGenericDSPServiceListener
    {
    public:
        void XDSPGenericDataUpdated (XDSPGenericParameterID* parameterID, juce::var& value, bool createProxy) override
        {
            Report report;
            report.value = value;
            report.createProxy = createProxy;

            if (parameterID != nullptr)
            {
                report.ip = parameterID->getIP();
                juce::uint8 key = 0;

                if (parameterID->XgetKeyUInt8Field (0, key))
                    report.key = key;
            }

            const juce::ScopedLock sl (lock);
            reports.push_back (report);
        }

        // Waits up to two seconds for at least count reports. The lock is held only while
        // getReports copies, so the callback can get in between polls; more reports than asked for
        // do not fail here.
        bool waitForReports (size_t count) const
        {
            const auto end = juce::Time::getMillisecondCounter() + 2000;

            while (juce::Time::getMillisecondCounter() < end)
            {
                if (getReports().size() >= count)
                    return true;

                juce::Thread::sleep (2);
            }

            return false;
        }

        std::vector<Report> getReports() const
        {
            const juce::ScopedLock sl (lock);
            return reports;
        }

    private:
        juce::CriticalSection lock;
        std::vector<Report> reports;
    };

    /** The service as the application sets it up, with the engine registered the same way. */
    class GenericEngineWithService : public ::testing::Test
    {
    protected:
        GenericEngineWithService()
        {
            registerGenericMessageEngine();
            service().createClients();
            service().XaddListener (&listener);
        }

        ~GenericEngineWithService() override
        {
            // The destructor body runs before the members are destroyed, so the service is deleted
            // while the listener registered with it still exists.
            XGenericDSPService::deleteInstance();
        }

        static XGenericDSPService& service()    { return XGenericDSPService::getInstance(); }

        RecordingListener listener;
    };

    /** A device over UDP: "SET" writes a level, "LVL" reports one, both framed
        by 02 ... with an XOR checksum. */
    const juce::String protocolChildren =
        "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"3\"/>"
        "<MSG ID=\"1\" NAME=\"SET\" IN_OUT=\"0\">"
        "<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" WIDTH=\"1\" DEFINED_V=\"02\" CS_REQ=\"TRUE\" CS_TYPE=\"3\"/>"
        "<FIELD ID=\"1\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\" FIELD_D_TYPE=\"10\" CS_REQ=\"TRUE\" CS_TYPE=\"3\"/>"
        "<FIELD ID=\"2\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"11\" CS_REQ=\"TRUE\" CS_TYPE=\"3\"/>"
        "<FIELD ID=\"3\" IS_SEQUENCE_NUMBER=\"TRUE\" FIELD_D_TYPE=\"10\" CS_REQ=\"TRUE\" CS_TYPE=\"3\"/>"
        "<FIELD ID=\"4\" FIELD_D_TYPE=\"100\" WIDTH=\"1\" CS_TYPE=\"3\"/>"
        "</MSG>"
        "<MSG ID=\"5\" NAME=\"LVL\" IN_OUT=\"1\">"
        "<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" WIDTH=\"1\" DEFINED_V=\"03\" VALIDATE=\"TRUE\"/>"
        "<FIELD ID=\"1\" FIELD_D_TYPE=\"10\"/>"
        "<FIELD ID=\"2\" FIELD_D_TYPE=\"11\"/>"
        "<PROCESS_PROXY KEY_FIELDS=\"1\" VALUE_FIELD=\"2\" CREATE_PROXY_IF_NEEDED=\"TRUE\"/>"
        "</MSG>";

    juce::String udpDevice (int remotePort, const juce::String& extra = {})
    {
        return "FRAME_TYPE=\"4\" TRANSPORT=\"1\" REMOTE_PORT=\"" + juce::String (remotePort) + "\" " + extra;
    }
}

//==============================================================================
TEST (GenericMessageEngine, MakesTheSubsystemsMessagesRegistrationsAndIdentifiers)
{
    const auto protocol = makeProtocol (protocolChildren);
    GenericMessageEngine engine;

    auto message = engine.createMessage (protocol->XfindMessage (1));
    ASSERT_NE (dynamic_cast<XGenericMessage*> (message.get()), nullptr);
    EXPECT_EQ (message->getMessageDescription(), protocol->XfindMessage (1));

    auto registration = engine.createRegistration (*protocol, "127.0.0.1", 4000, 4001);
    auto* processing = dynamic_cast<XGenericProtocolProcessing*> (registration.get());
    ASSERT_NE (processing, nullptr);
    EXPECT_EQ (processing->getTargetIP(), "127.0.0.1");
    EXPECT_EQ (processing->getPort(), 4000);
    EXPECT_EQ (processing->getLocalPortValue(), 4001);

    auto id = engine.createParameterID();
    ASSERT_NE (id, nullptr);
    engine.XinitializeParameterID (*protocol, *id);
    // Initialising gave key 0 its byte type from PARAM_ID_D_TYPE 2, so the byte setter matches and
    // the binary one below is refused.
    EXPECT_TRUE (engine.XsetKeyUInt8Field (*id, 0, 9));
    EXPECT_FALSE (engine.XsetKeyBinaryField (*id, 0, "x", 1)) << "key 0 is a byte";
    // 0x7F000001 has the first part of the address in its high byte.
    engine.XsetDeviceID (*id, 0x7F000001);
    EXPECT_EQ (engine.getIP (*id), "127.0.0.1");
    // Compares addresses: the engine hands out the identifier's own fields, not a copy.
    EXPECT_EQ (&engine.getDeviceParameterFields (*id), &id->getDeviceParameterFields());

    auto copy = engine.copyParameterID (*id);
    juce::uint8 key = 0;
    EXPECT_TRUE (copy->XgetKeyUInt8Field (0, key));
    EXPECT_EQ (key, 9);
    EXPECT_EQ (engine.XgetUniqueKey (*copy), engine.XgetUniqueKey (*id));
}

TEST_F (GenericEngineWithService, IsTheEngineTheServiceUses)
{
    auto* engine = dynamic_cast<GenericMessageEngine*> (service().getProtocolEngine());
    ASSERT_NE (engine, nullptr);

    // The fixture has already registered the engine; a second call must leave the same object in
    // place.
    registerGenericMessageEngine();
    EXPECT_EQ (service().getProtocolEngine(), engine) << "one engine for the process";
}

TEST_F (GenericEngineWithService, ACommandLeavesAsTheBytesTheDescriptionSays)
{
    XLoopbackUdpPeer device;
    ASSERT_TRUE (device.isReady());
    const auto protocol = makeProtocol (protocolChildren, udpDevice (device.getPort()));

    XDSPGenericParameterID id;
    XinitializeParameterID (*protocol, id);
    id.setIP ("127.0.0.1");

    // Two commands, so that the sequence number the service supplies can be seen to go from 0 to
    // 1. Channel 3 is the key's default.
    for (int value : { 0x1234, 0x0102 })
        ASSERT_TRUE (service().XsendDSPUDPCommand (protocol.get(), protocol->XfindMessage (1), &id, nullptr, value));

    // 02, channel 3, the level, the sequence number, and the XOR of them all.
    const auto first = device.receive (2000);
    const auto second = device.receive (2000);
    // The checksum is 02 ^ 03 = 01, ^ 12 = 13, ^ 34 = 27, and the sequence number 0 leaves it at
    // 27. The second message gives 03.
    EXPECT_EQ (Bytes (first.begin(), first.end()), Bytes ({ 0x02, 3, 0x12, 0x34, 0, 0x02 ^ 3 ^ 0x12 ^ 0x34 }));
    EXPECT_EQ (Bytes (second.begin(), second.end()), Bytes ({ 0x02, 3, 0x01, 0x02, 1, 0x02 ^ 3 ^ 0x01 ^ 0x02 ^ 1 }));
}

TEST_F (GenericEngineWithService, AReportFromTheDeviceReachesTheListeners)
{
    XLoopbackUdpPeer device;
    ASSERT_TRUE (device.isReady());
    // Server port 0 lets the system choose a free one, and the message list has this protocol
    // handle message 5, LVL.
    const auto protocol = makeProtocol (protocolChildren,
                                        udpDevice (device.getPort(), "NEED_UDP_SERVER=\"TRUE\" UDP_SERVER_PORT=\"0\" "
                                                                     "PROCESS_MESSAGE_ID_LIST=\"5\""));
    juce::String errorText;
    ASSERT_TRUE (service().XregisterGenericProtocolProcessing ("127.0.0.1", protocol.get(), nullptr, errorText))
        << errorText;

    // Looks the server up by its configured port 0 and gets the port it was really bound to.
    const int serverPort = service().getBoundUdpPort ("127.0.0.1", 0);
    ASSERT_GT (serverPort, 0);

    // Not the report: the first byte is validated.
    ASSERT_TRUE (device.send (serverPort, { 0x04, 7, 0x00, 0x2A }));
    // 03 matches the validated byte, 7 is the key and 00 2A is the value 42.
    ASSERT_TRUE (device.send (serverPort, { 0x03, 7, 0x00, 0x2A }));
    ASSERT_TRUE (listener.waitForReports (1));
    // Leaves time for a report from the refused first datagram to turn up; without the pause, the
    // count of 1 could be checked too early.
    juce::Thread::sleep (50);

    const auto reports = listener.getReports();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].key, 7);
    EXPECT_EQ (reports[0].value, juce::var (42));
    EXPECT_TRUE (reports[0].createProxy);
    EXPECT_EQ (reports[0].ip, "127.0.0.1");
}

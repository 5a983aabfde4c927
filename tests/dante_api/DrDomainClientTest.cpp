/*
 * Checks how a device set in a managed domain finds devices and talks to them through the domain
 * manager instead of directly. The scripted provider plays the manager: it keeps what the set
 * sends and delivers replies that the tests build. Opening a device subscribes to its name, the
 * answer supplies a domain address, and from then on requests travel inside routing messages
 * matched by transport id. Deliveries are handled within the call, so results are checked straight
 * afterwards without running a loop.
 */
#include "dante_api/DrDomainClient.h"

#include "dante_api/AudErrors.h"
#include "dante_api/DrDevice.h"

#include "DanteApiTestSupport.h"
#include "RoutingWireMessage.h"
#include "ScriptedDomainProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // The eight bytes put into the lookup answer, then expected in the resolved device and at the
    // start of each routing message to it.
    const std::vector<uint8_t> deviceAddress { 0xD0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07 };

    /** A sent domain message, read back. */
    struct SentMessage
    {
        uint8_t kind = 0;
        uint16_t opcode = 0;
        uint16_t sequence = 0;
        std::vector<uint8_t> body;
        std::string raw;
    };

    // A packet that cannot be opened leaves kind, opcode and sequence at 0 instead of failing the
    // test here. The raw bytes are kept as well, because a name is searched for in the whole
    // packet and not just in the record.
    SentMessage readSent (const ScriptedDomainProvider::Sent& sent)
    {
        SentMessage read;
        read.raw.assign (sent.packet.begin(), sent.packet.end());
        dmsg_packet_t packet;
        dmsg_block_t block;

        // The order matters: the header is read only from an opened packet, and the block is
        // looked at only after the header has been read.
        if (dmsg_packet_open (&packet, sent.packet.data(), sent.packet.size()) == AUD_SUCCESS
             && db_domain_read_header (&packet, &read.kind, &read.opcode, &read.sequence, &block) == AUD_SUCCESS
             && block.record != nullptr)
            read.body.assign (block.record, block.record + block.recordLength);

        return read;
    }

    /** The manager's reply to a routing request: a transport status and, for 0, the device's answer. */
    std::vector<uint8_t> routingReply (uint16_t watcherId, uint16_t transportId, uint16_t status,
                                       const std::vector<uint8_t>& answer)
    {
        // The buffer starts zeroed and larger than needed, and is cut to the bytes used only at
        // the end. The writer and the record pointer refer to its memory, so it must not be
        // resized before the writing is done.
        std::vector<uint8_t> buffer (1500, 0);
        dmsg_packet_writer_t writer;
        dmsg_packet_init_options (&writer, buffer.data(), buffer.size(), 16);
        const dmsg_address_t first { 1, watcherId };
        const dmsg_address_t second { 7, 9 };
        dmsg_options_write (&writer, &first, &second);

        dmsg_block_writer_t block;
        dmsg_add_value_block (&writer, &block, DR_DOMAIN_OPCODE_ROUTING, transportId, DB_DOMAIN_KIND_RESPONSE);
        // The record holds the transport id at 0, the status at 2, the answer's length at 4, two
        // bytes left zero and the answer from 8. A 12-byte answer thus makes a 20-byte record with
        // 12 in its length field.
        dmsg_block_set_record (&block, 8 + answer.size());
        auto* body = dmsg_block_record (&block);
        aud_write_be16 (body, transportId);
        aud_write_be16 (body + 2, status);
        aud_write_be16 (body + 4, (uint16_t) answer.size());
        std::copy (answer.begin(), answer.end(), body + 8);
        buffer.resize (writer.used);
        return buffer;
    }

    struct Recorder
    {
        // The device callbacks take no context argument, so they find their recorder through this
        // one shared pointer. Only one recorder can be in use at a time, and no callback may run
        // after it is destroyed, since the pointer is then null.
        static Recorder*& current()
        {
            static Recorder* recorder = nullptr;
            return recorder;
        }

        Recorder() { current() = this; }
        ~Recorder() { current() = nullptr; }

        static void complete (dr_device_t*, dr_request_t*, aud_error_t result) { current()->results.push_back (result); }
        static void changed (dr_device_t*, uint32_t flags) { current()->changes.push_back (flags); }

        std::vector<aud_error_t> results;
        std::vector<uint32_t> changes;
    };

    /** A device set in a managed domain whose manager the scripted provider plays. */
    class ManagedRouting : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ (aud_env_new (AUD_ENV_CREATE_LOOP, &env), AUD_SUCCESS);
            env->log = log.get();
            // The manager is connected and the identity set before the devices are made, so a test
            // starts in a managed domain and an open can send its lookup at once.
            domain.connectionState = 2;
            domain.identity = ScriptedDomainProvider::managedIdentity();
            ASSERT_EQ (dr_devices_new_common (env, domain.provider, &devices), AUD_SUCCESS);
        }

        void TearDown() override
        {
            // Closing takes a device off the list, so the head moves on until the list is empty.
            // Devices go first, then their set, then the environment the set was made with.
            while (devices->devices.head != nullptr)
                dr_device_close (static_cast<dr_device_t*> (devices->devices.head->data));

            dr_devices_delete (devices);
            // The log belongs to the fixture, so the environment lets go of it before it is
            // deleted.
            env->log = nullptr;
            aud_env_delete (env);
        }

        uint16_t watcherId() const { return dapi_domain_watcher_get_id (devices->watcher); }

        std::vector<SentMessage> sentWith (uint16_t opcode) const
        {
            std::vector<SentMessage> found;

            // Each call reads the whole list again and keeps the sending order. Tests clear the
            // list when they want to count only what follows.
            for (const auto& sent : domain.sent)
                if (const auto read = readSent (sent); read.opcode == opcode)
                    found.push_back (read);

            return found;
        }

        /** Answers the device's lookup with a record of the routing service. */
        aud_error_t answerLookup (const ScriptedDeviceRecord& record, bool final = false)
        {
            const auto lookups = sentWith (DB_DOMAIN_OPCODE_SUBSCRIBE);

            // Without a lookup sent since the list was last cleared there is nothing to answer,
            // and the test gets an error instead of a delivery.
            if (lookups.empty())
                return AUD_ERR_NOTFOUND;

            // The update names the oldest live subscription, or 0 if there is none. With two
            // devices waiting, only the first one's lookup would be answered.
            return domain.deliver (buildDomainMessage (watcherId(), DB_DOMAIN_KIND_REQUEST, DB_DOMAIN_OPCODE_DEVICE_UPDATE, 77,
                                                       0, devices->domainClient->requests->subscriptions.empty()
                                                              ? 0 : devices->domainClient->requests->subscriptions.front().id,
                                                       final, &record));
        }

        static ScriptedDeviceRecord routingRecord()
        {
            ScriptedDeviceRecord record;
            record.name = "stage-left";
            record.media = true;
            record.mediaHasTxt = true;
            // The TXT entries carry the versions; the protocol version the device reports after
            // resolving comes from the first.
            record.mediaTxt = txtRecord ({ "arcp_vers=2.7.41", "router_vers=4.1.2" });
            record.address = deviceAddress;
            return record;
        }

        // Gives null if either step fails, so callers check it before use. A device that opened
        // but did not resolve stays in the set and is closed by the teardown.
        dr_device_t* openResolved()
        {
            dr_device_t* device = nullptr;

            if (dr_device_open (devices, "stage-left", &device) != AUD_SUCCESS || answerLookup (routingRecord()) != AUD_SUCCESS)
                return nullptr;

            return device;
        }

        DanteApiTest::LogRecorder log;
        ScriptedDomainProvider domain;
        aud_env_t* env = nullptr;
        dr_devices_t* devices = nullptr;
        Recorder recorder;
    };
}

//==============================================================================
TEST_F (ManagedRouting, OpeningByNameLooksTheDeviceUpAndItsAnswerResolvesIt)
{
    dr_device_t* device = nullptr;
    ASSERT_EQ (dr_device_open (devices, "stage-left", &device), AUD_SUCCESS);
    dr_device_set_changed_callback (device, &Recorder::changed);
    EXPECT_EQ (dr_device_get_state (device), DR_DEVICE_STATE_RESOLVING);

    const auto lookups = sentWith (DB_DOMAIN_OPCODE_SUBSCRIBE);
    ASSERT_EQ (lookups.size(), 1u);
    EXPECT_EQ (lookups[0].kind, DB_DOMAIN_KIND_REQUEST);
    // The terminating zero is part of the search, so a longer name such as "stage-left-2" would
    // not match.
    EXPECT_NE (lookups[0].raw.find (std::string ("stage-left") + '\0'), std::string::npos);

    ASSERT_EQ (answerLookup (routingRecord()), AUD_SUCCESS);

    EXPECT_EQ (dr_device_get_state (device), DR_DEVICE_STATE_RESOLVED);
    EXPECT_TRUE (device->domainRouted);
    // The address is copied out of the device as eight raw bytes, to be compared as a whole.
    EXPECT_EQ (std::vector<uint8_t> (device->domainAddress, device->domainAddress + 8), deviceAddress);
    // Version 2.7.41 packs into 16 bits as 2, 7 and 41, where 41 is 0x29, giving 0x2729.
    EXPECT_EQ (dr_device_get_protocol_version (device), 0x2729);
    // Address and state are reported in one callback with both flags, not in two.
    EXPECT_EQ (recorder.changes, (std::vector<uint32_t> { DR_DEVICE_CHANGE_ADDRESSES | DR_DEVICE_CHANGE_STATE }));
    // An id of 0 means that no lookup is running: once resolved, the device ends its subscription
    // with a single unsubscribe.
    EXPECT_EQ (device->domainLookup, 0u);
    EXPECT_EQ (sentWith (DB_DOMAIN_OPCODE_UNSUBSCRIBE).size(), 1u);
}

TEST_F (ManagedRouting, LookupAnswersThatDoNotResolveLeaveTheirMark)
{
    // A null message marks a case that is no error: the device goes on resolving, and the error
    // checks are skipped.
    struct Case { const char* name; bool media; bool address; bool refuse; uint32_t state; aud_error_t code; const char* message; };
    const Case cases[] {
        { "an answer without the routing service", false, true, false, DR_DEVICE_STATE_RESOLVING, AUD_SUCCESS, nullptr },
        { "an answer without a domain address", true, false, false, DR_DEVICE_STATE_ERROR, AUD_ERR_INVALIDDATA,
          "Lookup answer without domain address" },
        { "a lookup the manager refuses", true, true, true, DR_DEVICE_STATE_ERROR, AUD_ERR_NOTFOUND, "Lookup Failure" },
    };

    for (const auto& c : cases)
    {
        // Cleared for each case, so the last message sent is the lookup of the device opened just
        // below.
        domain.sent.clear();
        dr_device_t* device = nullptr;
        ASSERT_EQ (dr_device_open (devices, "stage-left", &device), AUD_SUCCESS) << c.name;
        const auto lookup = readSent (domain.sent.back());

        if (c.refuse)
        {
            // A refusal is a response to the subscribe itself and is matched by the lookup's
            // sequence number, whereas an answer is a separate request that names the
            // subscription.
            ASSERT_EQ (domain.deliver (buildDomainMessage (watcherId(), DB_DOMAIN_KIND_RESPONSE, DB_DOMAIN_OPCODE_SUBSCRIBE,
                                                           lookup.sequence, 4, 0, false, nullptr)), AUD_SUCCESS) << c.name;
        }
        else
        {
            auto record = routingRecord();
            record.media = c.media;
            // The record still offers a service, only not the one for routing, so it is a valid
            // answer that does not help this device.
            record.conmon = ! c.media;

            if (! c.address)
                record.address.clear();

            ASSERT_EQ (answerLookup (record), AUD_SUCCESS) << c.name;
        }

        EXPECT_EQ (dr_device_get_state (device), c.state) << c.name;
        EXPECT_FALSE (device->domainRouted) << c.name;

        if (c.message != nullptr)
        {
            EXPECT_EQ (dr_device_get_error_code (device), c.code) << c.name;
            EXPECT_STREQ (dr_device_get_error_message (device), c.message) << c.name;
            EXPECT_EQ (device->domainLookup, 0u) << c.name;
        }

        // In the first case the device is still resolving when it gets here. Left open, its
        // subscription would stay at the front and take the answer meant for the next case.
        dr_device_close (device);
    }
}

TEST_F (ManagedRouting, TheLookupWaitsForTheManagerAndStopsWhenItGoes)
{
    domain.setConnectionState (1);
    domain.sent.clear();

    dr_device_t* device = nullptr;
    ASSERT_EQ (dr_device_open (devices, "stage-left", &device), AUD_SUCCESS);
    // Opening succeeds without a connected manager; the lookup is put off, not failed.
    EXPECT_TRUE (domain.sent.empty());
    EXPECT_EQ (device->domainLookup, 0u);

    // The connection alone starts the waiting lookup, with no further call on the device.
    domain.setConnectionState (2);
    EXPECT_EQ (sentWith (DB_DOMAIN_OPCODE_SUBSCRIBE).size(), 1u);
    EXPECT_NE (device->domainLookup, 0u);

    domain.setConnectionState (1);
    EXPECT_EQ (sentWith (DB_DOMAIN_OPCODE_UNSUBSCRIBE).size(), 1u);
    EXPECT_EQ (device->domainLookup, 0u);
    // Losing the manager drops the lookup but is no error for the device, which returns to
    // waiting.
    EXPECT_EQ (dr_device_get_state (device), DR_DEVICE_STATE_RESOLVING);
}

TEST_F (ManagedRouting, ALookupThatCannotBeMadeAfterTheManagerConnectsPutsTheDeviceIntoError)
{
    domain.setConnectionState (1);
    dr_device_t* device = nullptr;
    // The name is 39 characters long. Opening accepts it because no lookup is made while the
    // manager is away, so the problem shows only on connecting.
    ASSERT_EQ (dr_device_open (devices, "a-name-far-too-long-for-a-domain-lookup", &device), AUD_SUCCESS);

    domain.setConnectionState (2);

    EXPECT_EQ (dr_device_get_state (device), DR_DEVICE_STATE_ERROR);
    EXPECT_EQ (dr_device_get_error_code (device), AUD_ERR_INVALIDDATA);
    EXPECT_STREQ (dr_device_get_error_message (device), "Creating lookup after connection to DDM");
    // The failed attempt leaves no subscription behind.
    EXPECT_TRUE (devices->domainClient->requests->subscriptions.empty());
}

TEST_F (ManagedRouting, OpeningFailsWithTheLookupsErrorAndLeavesNothingOpen)
{
    // Here the manager counts as connected but sending fails, so the open itself reports the error
    // and undoes the device and its subscription.
    domain.sendResult = AUD_ERR_NOTCONN;
    dr_device_t* device = nullptr;

    EXPECT_EQ (dr_device_open (devices, "stage-left", &device), AUD_ERR_NOTCONN);
    EXPECT_EQ (device, nullptr);
    EXPECT_EQ (devices->devices.count, 0u);
    EXPECT_TRUE (devices->domainClient->requests->subscriptions.empty());
}

TEST_F (ManagedRouting, APingTravelsWrappedInARoutingMessageAndItsReplyCompletesIt)
{
    auto* device = openResolved();
    ASSERT_NE (device, nullptr);
    domain.sent.clear();

    dr_request_t* request = nullptr;
    ASSERT_EQ (dr_device_ping (device, &Recorder::complete, &request), AUD_SUCCESS);
    ASSERT_NE (request, nullptr);

    const auto sent = sentWith (DR_DOMAIN_OPCODE_ROUTING);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].kind, DB_DOMAIN_KIND_REQUEST);
    EXPECT_EQ (sent[0].sequence, 1);
    // The message's sequence number and the request's transport id are the same value, 1 for the
    // first routing message of a set.
    EXPECT_EQ (request->transportId, 1);
    ASSERT_GE (sent[0].body.size(), 12u + DGCP_HEADER_SIZE);
    // The body is the device address in bytes 0 to 7, the length of the inner message at 8, and
    // the message itself from 12. Within that message the sequence is at 4 and the opcode at 6, so
    // the opcode lies at 18 of the body.
    EXPECT_EQ (std::vector<uint8_t> (sent[0].body.begin(), sent[0].body.begin() + 8), deviceAddress);
    EXPECT_EQ (aud_read_be16 (sent[0].body.data() + 8), DGCP_HEADER_SIZE);
    EXPECT_EQ (aud_read_be16 (sent[0].body.data() + 12 + 6), DR_OPCODE_PING);
    EXPECT_EQ (aud_read_be16 (sent[0].body.data() + 12 + 4), request->sequence);

    // The inner answer repeats the request's own sequence number and has its success status, 1, at
    // offset 8. The transport status around it is separate, and there success is 0.
    const auto answer = RoutingWireMessage (0x2729, DR_OPCODE_PING, DGCP_HEADER_SIZE).u16 (4, request->sequence).u16 (8, 1).bytes;
    ASSERT_EQ (domain.deliver (routingReply (watcherId(), 1, 0, answer)), AUD_SUCCESS);

    EXPECT_EQ (recorder.results, (std::vector<aud_error_t> { AUD_SUCCESS }));
    EXPECT_EQ (dr_device_get_state (device), DR_DEVICE_STATE_RESOLVED);
}

TEST_F (ManagedRouting, TransportErrorsCompleteTheirRequestsWithMappedCodes)
{
    auto* device = openResolved();
    ASSERT_NE (device, nullptr);

    struct Case { const char* name; uint16_t status; aud_error_t expected; };
    // Statuses 2, 3, 5 and 6 have codes of their own, while 1 and 9 both end as the general system
    // error.
    const Case cases[] { { "status 2", 2, AUD_ERR_INVALIDPARAMETER }, { "status 3", 3, AUD_ERR_INVALIDPARAMETER },
                         { "status 5", 5, AUD_ERR_INVALIDDATA }, { "status 6", 6, AUD_ERR_POLICY },
                         { "status 1", 1, AUD_ERR_SYSTEM }, { "status 9", 9, AUD_ERR_SYSTEM } };

    for (const auto& c : cases)
    {
        recorder.results.clear();
        dr_request_t* request = nullptr;
        ASSERT_EQ (dr_device_ping (device, &Recorder::complete, &request), AUD_SUCCESS) << c.name;

        // A transport error comes with no answer from the device, so the transport id alone finds
        // the request.
        ASSERT_EQ (domain.deliver (routingReply (watcherId(), request->transportId, c.status, {})), AUD_SUCCESS) << c.name;
        EXPECT_EQ (recorder.results, (std::vector<aud_error_t> { c.expected })) << c.name;
    }

    EXPECT_EQ (devices->numInUse, 0u);
}

TEST_F (ManagedRouting, RepliesThatDoNotFitTheirRecordOrNameNoRequestChangeNothing)
{
    auto* device = openResolved();
    ASSERT_NE (device, nullptr);
    dr_request_t* request = nullptr;
    ASSERT_EQ (dr_device_ping (device, &Recorder::complete, &request), AUD_SUCCESS);

    // A message length past the record.
    auto overlong = routingReply (watcherId(), request->transportId, 0, std::vector<uint8_t> (12, 0));
    dapi_domain_packet_t decoded;
    ASSERT_EQ (dapi_domain_packet_decode (&decoded, overlong.data(), overlong.size()), AUD_SUCCESS);
    dmsg_block_t block;
    ASSERT_EQ (dmsg_first_block (&decoded.packet, &block), AUD_SUCCESS);
    // The record points into the buffer just decoded, so the difference is its offset there, and
    // the length field lies 4 bytes further on. Writing 200 claims far more than the 12 bytes that
    // follow.
    const auto lengthAt = (size_t) (block.record - overlong.data()) + 4;
    aud_write_be16 (overlong.data() + lengthAt, 200);
    // The provider sees success although the reply is dropped: a bad length completes nothing and
    // leaves the request waiting.
    EXPECT_EQ (domain.deliver (overlong), AUD_SUCCESS);

    // A transport error naming another request.
    EXPECT_EQ (domain.deliver (routingReply (watcherId(), (uint16_t) (request->transportId + 5), 5, {})), AUD_SUCCESS);

    EXPECT_TRUE (recorder.results.empty());
    // After both replies the request still holds its slot, so a proper answer could yet complete
    // it.
    EXPECT_EQ (devices->numInUse, 1u);
    EXPECT_TRUE (std::any_of (log.lines.begin(), log.lines.end(), [] (const DanteApiTest::LoggedLine& line)
                             { return line.text.find ("Unknown DDP request id") != std::string::npos; }));
}

TEST_F (ManagedRouting, ACloseRenameOfADomainRoutedDeviceTravelsThroughTheManager)
{
    auto* device = openResolved();
    ASSERT_NE (device, nullptr);
    domain.sent.clear();

    // The rename is sent and the device closed in the same call, without waiting for an answer, so
    // the pointer must not be used afterwards.
    EXPECT_EQ (dr_device_close_rename (device, "stage-right"), AUD_SUCCESS);

    const auto sent = sentWith (DR_DOMAIN_OPCODE_ROUTING);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (aud_read_be16 (sent[0].body.data() + 12 + 6), DR_OPCODE_RENAME);
    EXPECT_EQ (devices->devices.count, 0u);
}

TEST_F (ManagedRouting, ARoutingMessageTooLargeForTheManagerIsRefused)
{
    // One byte over the limit is refused and exactly the limit is sent, which fixes the boundary
    // as inclusive.
    std::vector<uint8_t> message (DR_DOMAIN_MAX_MESSAGE + 1, 0);
    const auto address = deviceAddress;

    EXPECT_EQ (dr_domain_client_send (devices->domainClient, address.data(), 1, message.data(), message.size()),
               AUD_ERR_MSGSIZE);
    message.resize (DR_DOMAIN_MAX_MESSAGE);
    EXPECT_EQ (dr_domain_client_send (devices->domainClient, address.data(), 1, message.data(), message.size()),
               AUD_SUCCESS);
    EXPECT_EQ (dr_domain_client_max_size (devices->domainClient), 1388u);
}

TEST (RoutingDomainClient, TransportIdsStartAtOneAndSkipZero)
{
    // A zeroed client is enough here, since drawing an id needs neither a manager nor a device
    // set.
    dr_domain_client_t client {};
    EXPECT_EQ (dr_domain_client_next_request_id (&client), 1);
    EXPECT_EQ (dr_domain_client_next_request_id (&client), 2);

    // The counter has 16 bits, so the step after 0xFFFF gives 0. That value marks a request that
    // did not go through the manager, so it is passed over and 1 comes next.
    client.transportId = 0xFFFF;
    EXPECT_EQ (dr_domain_client_next_request_id (&client), 1);
}

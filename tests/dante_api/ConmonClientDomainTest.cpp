/*
 * Tests how a ConMon client works through a domain manager instead of the local server. A scripted
 * provider takes the manager's place: it records the packets the client sends and delivers packets
 * built by the helpers here, so a test reads the last sent message and answers it with the same
 * sequence. Completion results and relayed messages land in the fixture through the client's
 * context. The fixture has to put the provider into its managed, connected state before creating
 * the client.
 */
#include "dante_api/ConmonClientDomain.h"

#include "dante_api/AudErrors.h"
#include "dante_api/ConmonStatusBodies.h"

#include "DanteApiTestSupport.h"
#include "ScriptedDomainProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    using Bytes = std::vector<uint8_t>;

    // Source id written into relayed messages; the client must be able to translate it back to the
    // sender's name.
    const uint8_t ampId[8] = { 0x00, 0x1D, 0xC1, 0x44, 0x55, 0x66, 0x00, 0x01 };

    struct SentMessage
    {
        uint8_t kind = 0;
        uint16_t opcode = 0;
        uint16_t sequence = 0;
        Bytes body;
    };

    // If the packet does not open or its header cannot be read, the body stays empty, so tests
    // check the body size before they read from it.
    SentMessage readSent (const ScriptedDomainProvider::Sent& sent)
    {
        SentMessage read;
        dmsg_packet_t packet;
        dmsg_block_t block;

        // The order matters: the block is filled in by reading the header, which needs an opened
        // packet, and && stops at the first failure before the record pointer is touched. The
        // record is copied out so that the result does not depend on the packet.
        if (dmsg_packet_open (&packet, sent.packet.data(), sent.packet.size()) == AUD_SUCCESS
             && db_domain_read_header (&packet, &read.kind, &read.opcode, &read.sequence, &block) == AUD_SUCCESS
             && block.record != nullptr)
            read.body.assign (block.record, block.record + block.recordLength);

        return read;
    }

    /** A domain message from the manager to a watcher: a value block whose record is the body. */
    Bytes managerMessage (uint16_t watcherId, uint8_t kind, uint16_t opcode, uint16_t sequence, const Bytes& body)
    {
        Bytes buffer (1500, 0);
        dmsg_packet_writer_t writer;
        dmsg_packet_init_options (&writer, buffer.data(), buffer.size(), 16);
        // The first address names the watcher the message is meant for.
        const dmsg_address_t first { 1, watcherId };
        const dmsg_address_t second { 7, 9 };
        dmsg_options_write (&writer, &first, &second);
        dmsg_block_writer_t block;
        dmsg_add_value_block (&writer, &block, opcode, sequence, kind);

        // Without a body the block gets no record at all, which differs from a record of zeros;
        // the malformed request test uses this as its "no body" case.
        if (! body.empty())
        {
            dmsg_block_set_record (&block, body.size());
            std::memcpy (dmsg_block_record (&block), body.data(), body.size());
        }

        // The buffer was allocated large and is cut to what was written, so the receiver sees no
        // trailing zeros as part of the packet.
        buffer.resize (writer.used);
        return buffer;
    }

    // Sequence and then status, both big-endian: sequence 3 with status 5 becomes 00 03 00 05.
    Bytes statusBody (uint16_t sequence, uint16_t status)
    {
        Bytes body (4, 0);
        aud_write_be16 (body.data(), sequence);
        aud_write_be16 (body.data() + 2, status);
        return body;
    }

    /** A relayed monitoring message from amp-1 with a ConMon message of the body. */
    Bytes monitoringBody (uint16_t channelType, const std::string& sender, const Bytes& conmonBody)
    {
        // Builds two layers, each with its own length: the ConMon message with its header, then
        // the domain body that wraps it. The malformed cases change the outer length alone,
        // leaving the inner one correct.
        Bytes conmon (CONMON_MESSAGE_HEADER_SIZE + conmonBody.size(), 0);
        aud_write_be16 (conmon.data() + 2, (uint16_t) conmon.size());
        aud_write_be16 (conmon.data() + 6, 1);
        std::memcpy (conmon.data() + 8, ampId, 8);
        std::copy (conmonBody.begin(), conmonBody.end(), conmon.begin() + CONMON_MESSAGE_HEADER_SIZE);

        Bytes body (CONMON_DOMAIN_MONITORING_PREFIX + conmon.size(), 0);
        aud_write_be16 (body.data(), channelType);
        // Copies the characters without a terminator; the zeroed buffer supplies it, so the name
        // must be shorter than its field.
        std::copy (sender.begin(), sender.end(), body.begin() + 4);
        aud_write_be16 (body.data() + 4 + CONMON_DOMAIN_NAME_SIZE, (uint16_t) conmon.size());
        std::copy (conmon.begin(), conmon.end(), body.begin() + CONMON_DOMAIN_MONITORING_PREFIX);
        return body;
    }

    struct Monitored
    {
        uint16_t channelType;
        bool remote;
        size_t length;
        // Looked up while the message is being handled, and empty when the client knows no name
        // for the source id.
        std::string senderName;
    };

    // A client in managed mode, ready to send, with a scripted provider as its manager. Since the
    // client calls plain functions, the callbacks are static and find the fixture through the
    // client's context.
    class ConmonDomainPath : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ (aud_env_new (AUD_ENV_CREATE_LOOP, &env), AUD_SUCCESS);
            env->log = log.get();
            // Identity and connection state are set before the client is created, so it finds a
            // connected manager from the start; the mode check at the end of the setup confirms
            // it.
            domain.identity = ScriptedDomainProvider::managedIdentity();
            domain.connectionState = 2;
            conmon_client_config_init (&config, "Tavrin Dante Console");
            ASSERT_EQ (conmon_client_new_in (env, domain.provider, &config, &client), AUD_SUCCESS);
            conmon_client_set_context (client, this);
            // Set before the connect call, because that is when the request slots are created.
            conmon_client_set_max_requests (client, 100);
            // The slots come with the first connect; the managed path needs no server.
            ASSERT_EQ (conmon_client_pre_connect (client), AUD_SUCCESS);
            ASSERT_EQ (conmon_client_get_domain_mode (client), CONMON_DOMAIN_MODE_MANAGED);
        }

        void TearDown() override
        {
            // The client goes before the environment it was created in. The provider is a member
            // and is still alive at this point.
            conmon_client_delete (client);
            env->log = nullptr;
            aud_env_delete (env);
        }

        static ConmonDomainPath& of (conmon_client_t* c) { return *static_cast<ConmonDomainPath*> (conmon_client_get_context (c)); }

        static void onComplete (conmon_client_t* c, conmon_client_request_id_t, aud_error_t result)
        {
            of (c).results.push_back (result);
        }

        static void onMonitoring (conmon_client_t* c, uint16_t channelType, bool remote, const uint8_t* message, size_t length)
        {
            // The callback receives no name, just the message, so the sender is found by the
            // source id in the message header.
            conmon_instance_id_t sender {};
            conmon_message_get_source_id (message, length, &sender);
            const char* name = conmon_client_device_name_for_id (c, &sender);
            of (c).monitored.push_back ({ channelType, remote, length, name != nullptr ? name : "" });
        }

        uint16_t watcherId() const { return dapi_domain_watcher_get_id (client->watcher); }

        // With nothing sent this gives an empty message with opcode 0, which fails a test's checks
        // instead of reading past the end of an empty list.
        SentMessage lastSent() const { return domain.sent.empty() ? SentMessage {} : readSent (domain.sent.back()); }

        // An opcode of 0 means the request's own; another value produces an answer that fits by
        // sequence but not by kind. The sequence is written twice, in the block and in the status
        // body.
        aud_error_t answer (const SentMessage& request, uint16_t status, uint16_t opcode = 0)
        {
            return domain.deliver (managerMessage (watcherId(), DB_DOMAIN_KIND_RESPONSE, opcode != 0 ? opcode : request.opcode,
                                                   request.sequence, statusBody (request.sequence, status)));
        }

        DanteApiTest::LogRecorder log;
        ScriptedDomainProvider domain;
        aud_env_t* env = nullptr;
        conmon_client_config_t config {};
        conmon_client_t* client = nullptr;
        std::vector<aud_error_t> results;
        std::vector<Monitored> monitored;
    };
}

//==============================================================================
TEST_F (ConmonDomainPath, ASubscriptionGoesToTheManagerAndItsAnswerCompletesIt)
{
    conmon_client_request_id_t request = nullptr;
    ASSERT_EQ (conmon_client_subscribe (client, onComplete, &request, CONMON_CHANNEL_TYPE_STATUS, "amp-1"), AUD_SUCCESS);
    // An id is handed out because the request was really sent; while the manager is away the call
    // succeeds but leaves the id null.
    ASSERT_NE (request, nullptr);

    const auto sent = lastSent();
    EXPECT_EQ (sent.kind, DB_DOMAIN_KIND_REQUEST);
    EXPECT_EQ (sent.opcode, CONMON_DOMAIN_OPCODE_SUBSCRIBE);
    // Two bytes of channel type and two of flags leave 32 bytes for the device name.
    ASSERT_EQ (sent.body.size(), 36u);
    EXPECT_EQ (aud_read_be16 (sent.body.data()), CONMON_CHANNEL_TYPE_STATUS);
    EXPECT_EQ (aud_read_be16 (sent.body.data() + 2), CONMON_DOMAIN_FLAG_ON);
    EXPECT_STREQ ((const char*) sent.body.data() + 4, "amp-1");

    ASSERT_EQ (answer (sent, 0), AUD_SUCCESS);
    EXPECT_EQ (results, (std::vector<aud_error_t> { AUD_SUCCESS }));
    // Completion also gives the slot back; a slot left in use would count against the limit set in
    // the fixture.
    EXPECT_EQ (client->requests_in_use, 0u);
}

TEST_F (ConmonDomainPath, ResponseStatusesMapToApiCodes)
{
    struct Case { const char* name; uint16_t status; aud_error_t expected; };
    // Statuses outside the known ones fall back to the general system error, as 77 shows next to
    // the explicit failure 1.
    const Case cases[] { { "done", 0, AUD_SUCCESS }, { "not supported", 2, AUD_ERR_NOTSUPPORTED },
                         { "invalid", 5, AUD_ERR_INVALIDDATA }, { "unknown device", 11, AUD_ERR_NOTFOUND },
                         { "failed", 1, AUD_ERR_SYSTEM }, { "anything else", 77, AUD_ERR_SYSTEM } };

    for (const auto& c : cases)
    {
        // The same client registers again in each round, so the earlier result has to be cleared
        // for the comparison to hold exactly one entry.
        results.clear();
        ASSERT_EQ (conmon_client_register_monitoring_messages (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_STATUS,
                                                               true, onMonitoring), AUD_SUCCESS) << c.name;
        const auto sent = lastSent();
        EXPECT_EQ (sent.opcode, CONMON_DOMAIN_OPCODE_REGISTER) << c.name;
        ASSERT_EQ (answer (sent, c.status), AUD_SUCCESS) << c.name;
        EXPECT_EQ (results, (std::vector<aud_error_t> { c.expected })) << c.name;
    }
}

TEST_F (ConmonDomainPath, AResponseOfAnotherOpcodeCompletesWithInvalidDataAndAnUnknownOneIsDropped)
{
    ASSERT_EQ (conmon_client_subscribe_global (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_STATUS), AUD_SUCCESS);
    const auto sent = lastSent();
    // Subscribing to all devices uses the same request, marked by an additional flag.
    EXPECT_EQ (aud_read_be16 (sent.body.data() + 2), CONMON_DOMAIN_FLAG_ON | CONMON_DOMAIN_FLAG_EVERY_DEVICE);

    SentMessage stranger = sent;
    // One request is outstanding, so a sequence 40 higher belongs to none. The cast keeps the sum
    // within 16 bits if it wraps.
    stranger.sequence = (uint16_t) (sent.sequence + 40);
    // Delivery succeeds even though the answer is dropped; the log line is the visible sign, and
    // the real request stays pending.
    ASSERT_EQ (answer (stranger, 0), AUD_SUCCESS);
    EXPECT_TRUE (results.empty());
    EXPECT_TRUE (std::any_of (log.lines.begin(), log.lines.end(), [] (const DanteApiTest::LoggedLine& line)
                              { return line.text.find ("Unhandled response seqnum=") != std::string::npos; }));

    // Now the sequence fits but the opcode does not. The request ends with an error instead of
    // staying pending, and the status 0 in the body is not taken for success.
    ASSERT_EQ (answer (sent, 0, CONMON_DOMAIN_OPCODE_CONTROL), AUD_SUCCESS);
    EXPECT_EQ (results, (std::vector<aud_error_t> { AUD_ERR_INVALIDDATA }));
}

TEST_F (ConmonDomainPath, AControlMessageToARemoteDeviceCarriesItsEnvelopeAndBody)
{
    const Bytes body (1320, 0x5A);
    // The second part is more than a million and still goes out as it is, with nothing carried
    // over into the first.
    const conmon_client_timeout_t timeout { 1, 3000000 };
    ASSERT_EQ (conmon_client_send_control_message (client, onComplete, nullptr, "amp-1", 0xFFFF, CONMON_VENDOR_ID_AUDINATE,
                                                   body.data(), body.size(), &timeout), AUD_SUCCESS);

    const auto sent = lastSent();
    EXPECT_EQ (sent.opcode, CONMON_DOMAIN_OPCODE_CONTROL);
    // The fixed prefix is followed by a complete ConMon message: a 24-byte header and 1320 bytes
    // of body, 1344 in all, which is the length written at offset 2 and again inside the message.
    ASSERT_EQ (sent.body.size(), CONMON_DOMAIN_CONTROL_PREFIX + 24 + 1320);
    EXPECT_EQ (aud_read_be16 (sent.body.data()), 0xFFFF);
    EXPECT_EQ (aud_read_be16 (sent.body.data() + 2), 24 + 1320);
    EXPECT_EQ (aud_read_be32 (sent.body.data() + 4), 1u);
    EXPECT_EQ (aud_read_be32 (sent.body.data() + 8), 3000000u);
    EXPECT_STREQ ((const char*) sent.body.data() + 12, "amp-1");
    const auto* embedded = sent.body.data() + CONMON_DOMAIN_CONTROL_PREFIX;
    // The embedded header repeats the type and the length, holds the vendor id in bytes 16 to 23
    // and ends where the body starts at 24.
    EXPECT_EQ (aud_read_be16 (embedded), 0xFFFF);
    EXPECT_EQ (aud_read_be16 (embedded + 2), 24 + 1320);
    EXPECT_EQ (std::memcmp (embedded + 16, "Audinate", 8), 0);
    EXPECT_EQ (embedded[24], 0x5A);
    // Checks the last byte as well as the first, so a body cut short on the way would be noticed.
    EXPECT_EQ (embedded[24 + 1319], 0x5A);
}

TEST_F (ConmonDomainPath, WithoutTheManagerSubscriptionsWaitAndOtherRequestsAreRefused)
{
    domain.setConnectionState (1);
    // Drops whatever the setup or the state change sent, so the list shows this test's traffic
    // alone.
    domain.sent.clear();
    const Bytes body (8, 0);

    conmon_client_request_id_t request = nullptr;
    // Success here means that the subscription is remembered, not sent. No id is handed out, as
    // there is no request to complete.
    EXPECT_EQ (conmon_client_subscribe (client, onComplete, &request, CONMON_CHANNEL_TYPE_STATUS, "amp-1"), AUD_SUCCESS);
    EXPECT_EQ (request, nullptr);
    EXPECT_EQ (conmon_client_subscribe (client, onComplete, &request, CONMON_CHANNEL_TYPE_BROADCAST, "amp-2"), AUD_SUCCESS);
    // Removes the remembered subscription to amp-2 before it was ever sent, so only amp-1 is left
    // for the reconnect.
    EXPECT_EQ (conmon_client_unsubscribe (client, onComplete, &request, CONMON_CHANNEL_TYPE_BROADCAST, "amp-2"), AUD_SUCCESS);
    // A control message is not kept for later; the caller learns at once that it did not go out.
    EXPECT_EQ (conmon_client_send_control_message (client, onComplete, nullptr, "amp-1", 0xFFFF, CONMON_VENDOR_ID_AUDINATE,
                                                   body.data(), body.size(), nullptr), AUD_ERR_NOTCONN);
    EXPECT_TRUE (domain.sent.empty());

    // The reconnect sends the remembered subscriptions by itself, without a call from the
    // application.
    domain.setConnectionState (2);
    ASSERT_EQ (domain.sent.size(), 1u);
    const auto resent = lastSent();
    EXPECT_EQ (resent.opcode, CONMON_DOMAIN_OPCODE_SUBSCRIBE);
    EXPECT_STREQ ((const char*) resent.body.data() + 4, "amp-1");
}

TEST_F (ConmonDomainPath, PendingRequestsEndWhenTheManagerGoesOrTheDomainChanges)
{
    ASSERT_EQ (conmon_client_subscribe (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_STATUS, "amp-1"), AUD_SUCCESS);
    // Losing the manager ends the pending request with NOTCONN, as no answer can be expected any
    // more.
    domain.setConnectionState (1);
    EXPECT_EQ (results, (std::vector<aud_error_t> { AUD_ERR_NOTCONN }));

    domain.setConnectionState (2);
    results.clear();
    ASSERT_EQ (conmon_client_register_monitoring_messages (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_STATUS,
                                                           true, onMonitoring), AUD_SUCCESS);
    // The manager is still connected here, but it now belongs to another domain. The result is
    // NOTFOUND, so callers can tell this from a lost connection.
    domain.setIdentity (ScriptedDomainProvider::managedIdentity (0x60));
    EXPECT_EQ (results, (std::vector<aud_error_t> { AUD_ERR_NOTFOUND }));
    EXPECT_EQ (client->requests_in_use, 0u);

    // The old domain's subscriptions are not sent again.
    domain.setConnectionState (1);
    domain.sent.clear();
    // Going away and coming back would resend remembered subscriptions, as in the previous test;
    // nothing is sent, so the change of domain has discarded them.
    domain.setConnectionState (2);
    EXPECT_TRUE (domain.sent.empty());
}

TEST_F (ConmonDomainPath, ALocalServerResponseNeverCompletesARequestOfTheManager)
{
    ASSERT_EQ (conmon_client_subscribe (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_STATUS, "amp-1"), AUD_SUCCESS);
    const auto sent = lastSent();

    // A well-formed local response with the same request id.
    Bytes local (10, 0);
    // Five 16-bit words make the 10 bytes that the second word declares; the third repeats the
    // sequence of the pending request.
    const uint16_t header[5] = { 0x1503, 10, sent.sequence, 0x0400, 1 };
    std::memcpy (local.data(), header, sizeof (header));
    // The message is accepted as valid, so it is not a parsing error that keeps the request
    // pending. Matching the number is not enough; the answer must also come from the side that was
    // asked.
    ASSERT_EQ (conmon_client_process_local_message (client, local.data(), local.size()), AUD_SUCCESS);

    EXPECT_TRUE (results.empty());
    EXPECT_EQ (client->requests_in_use, 1u);
}

TEST_F (ConmonDomainPath, RelayedMonitoringMessagesReachTheRemoteHandlerWithTheirSender)
{
    // No completion callback and no id are asked for. The registration is never answered in this
    // test, and the handler receives messages all the same.
    ASSERT_EQ (conmon_client_register_monitoring_messages (client, nullptr, nullptr, CONMON_CHANNEL_TYPE_STATUS, true,
                                                           onMonitoring), AUD_SUCCESS);
    domain.sent.clear();

    ASSERT_EQ (domain.deliver (managerMessage (watcherId(), DB_DOMAIN_KIND_REQUEST, CONMON_DOMAIN_OPCODE_MONITORING, 9,
                                               monitoringBody (CONMON_CHANNEL_TYPE_STATUS, "amp-1", Bytes (12, 0x22)))),
               AUD_SUCCESS);

    ASSERT_EQ (monitored.size(), 1u);
    EXPECT_EQ (monitored[0].channelType, CONMON_CHANNEL_TYPE_STATUS);
    EXPECT_TRUE (monitored[0].remote);
    // The length is that of the embedded message, 24 bytes of header plus 12 of body, without the
    // domain prefix around it.
    EXPECT_EQ (monitored[0].length, 36u);
    EXPECT_EQ (monitored[0].senderName, "amp-1");

    // The relayed message is itself a request, so the client has to answer it, here with status 0.
    const auto reply = lastSent();
    EXPECT_EQ (reply.kind, DB_DOMAIN_KIND_RESPONSE);
    EXPECT_EQ (reply.opcode, CONMON_DOMAIN_OPCODE_MONITORING);
    ASSERT_EQ (reply.body.size(), 4u);
    EXPECT_EQ (aud_read_be16 (reply.body.data() + 2), 0);
}

TEST_F (ConmonDomainPath, MalformedOrUnknownManagerRequestsAreAnsweredAndDeliverNothing)
{
    // With a handler in place, an empty list at the end shows that the messages were refused and
    // not merely left without a receiver.
    ASSERT_EQ (conmon_client_register_monitoring_messages (client, nullptr, nullptr, CONMON_CHANNEL_TYPE_STATUS, true,
                                                           onMonitoring), AUD_SUCCESS);

    auto tooLong = monitoringBody (CONMON_CHANNEL_TYPE_STATUS, "amp-1", Bytes (12, 0x22));
    // Claims 400 bytes where 36 follow, so believing the length would read past the record.
    aud_write_be16 (tooLong.data() + 4 + CONMON_DOMAIN_NAME_SIZE, 400);
    auto unterminated = monitoringBody (CONMON_CHANNEL_TYPE_STATUS, "amp-1", Bytes (12, 0x22));
    // Fills the entire name field, leaving no terminating zero within it.
    std::memset (unterminated.data() + 4, 'x', CONMON_DOMAIN_NAME_SIZE);
    auto shortMessage = monitoringBody (CONMON_CHANNEL_TYPE_STATUS, "amp-1", {});
    // Declares 8 bytes, which lie within the record but are too few for the 24-byte message
    // header.
    aud_write_be16 (shortMessage.data() + 4 + CONMON_DOMAIN_NAME_SIZE, 8);

    struct Case { const char* name; uint16_t opcode; Bytes body; uint16_t status; };
    // A body that fails the checks is answered with 5 and an opcode that is not served with 2, the
    // same numbers that the client itself turns into INVALIDDATA and NOTSUPPORTED.
    const Case cases[] { { "a message past its record", CONMON_DOMAIN_OPCODE_MONITORING, tooLong, 5 },
                         { "an unterminated sender name", CONMON_DOMAIN_OPCODE_MONITORING, unterminated, 5 },
                         { "a message shorter than its header", CONMON_DOMAIN_OPCODE_MONITORING, shortMessage, 5 },
                         { "no body", CONMON_DOMAIN_OPCODE_MONITORING, {}, 5 },
                         { "an opcode the path does not serve", 0x2010, statusBody (1, 0), 2 } };

    for (const auto& c : cases)
    {
        // Cleared in each round, so that a missing reply shows as an empty message and is not
        // hidden by the reply of the round before.
        domain.sent.clear();
        domain.deliver (managerMessage (watcherId(), DB_DOMAIN_KIND_REQUEST, c.opcode, 3, c.body));
        const auto reply = lastSent();
        ASSERT_EQ (reply.body.size(), 4u) << c.name;
        EXPECT_EQ (aud_read_be16 (reply.body.data() + 2), c.status) << c.name;
    }

    EXPECT_TRUE (monitored.empty());
}

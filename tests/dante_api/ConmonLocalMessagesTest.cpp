/*
 * Covers the messages exchanged with a local server: building requests, validating what arrives,
 * and parsing connect responses and subscription lists. Every message starts with a ten-byte
 * header holding its version, length, opcode and status, and many layouts depend on the version.
 * Received bytes are meant to pass validation before a parser reads them, since that is where
 * counts, sizes and offsets are checked against the real length. Helpers of a fake server make the
 * incoming messages, which the tests then bend at known offsets.
 */
#include "dante_api/AudBytes.h"
#include "dante_api/ConmonLocalMessages.h"

#include "FakeConmonServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    using Bytes = FakeConmonServer::Bytes;

    // Reads in the machine's own byte order, as the local header uses it; the embedded message is
    // big-endian and is read with other helpers. Copying avoids an unaligned read at odd offsets.
    uint16_t word (const uint8_t* message, size_t offset)
    {
        uint16_t value;
        std::memcpy (&value, message + offset, 2);
        return value;
    }

    // Eight bytes without a terminator, so it has to be compared with memcmp and not as text.
    const uint8_t vendor[8] = { 'A', 'u', 'd', 'i', 'n', 'a', 't', 'e' };
    const uint8_t deviceId[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
}

//==============================================================================
TEST (ConmonLocalMessages, ConnectCarriesTheNameAndNoTimeoutFromVersion0x1400)
{
    std::vector<uint8_t> buffer (CONMON_LOCAL_BUFFER_SIZE, 0xAA);

    // From version 0x1400 the name has a fixed field of 32 bytes, so the length does not depend on
    // it: 10 + 32 + 2 = 44.
    EXPECT_EQ (ipc_build_connect (buffer.data(), 0x1503, "Tavrin Dante Console"), 44u);
    EXPECT_EQ (word (buffer.data(), 0), 0x1503);
    EXPECT_EQ (word (buffer.data(), 2), 44);
    EXPECT_EQ (word (buffer.data(), 6), IPC_OP_CONNECT);
    EXPECT_EQ (word (buffer.data(), 8), 0);
    EXPECT_STREQ ((const char*) buffer.data() + 10, "Tavrin Dante Console");
    // The word behind the name field is written as zero even though the buffer was full of 0xAA.
    EXPECT_EQ (word (buffer.data(), 42), 0);

    // Before 0x1400 the message ends right after the name's terminator, so its length varies with
    // the name.
    EXPECT_EQ (ipc_build_connect (buffer.data(), 0x1300, "Tavrin Dante Console"), 10u + 20u + 1u);
    EXPECT_EQ (word (buffer.data(), 2), 31);

    // A name is cut to 31 characters.
    EXPECT_EQ (ipc_build_connect (buffer.data(), 0x1000, std::string (40, 'n').c_str()), 10u + 31u + 1u);
    // The terminator follows the 31 characters that are kept, at byte 41.
    EXPECT_EQ (buffer[10 + 31], 0);
}

TEST (ConmonLocalMessages, RequestsHaveTheirLengthsByVersion)
{
    // The lengths are worked out while the table is filled, and every call writes over the same
    // buffer, so only the returned lengths can be compared here, not the contents.
    struct Case { const char* name; size_t built; size_t expected; };
    std::vector<uint8_t> b (CONMON_LOCAL_BUFFER_SIZE, 0xAA);
    auto* p = b.data();

    // With 0x1503 the name starts at byte 14, and its terminator and ten more bytes follow: 14 + 5
    // + 1 + 10 = 30 for "amp-1", and 25 without a name. Before 0x1100 both subscribe and register
    // are two bytes shorter; 0x10FF is the last version on that side.
    const Case cases[] = {
        { "subscribe to all devices", ipc_build_subscribe (p, 0x1503, true, 2, 0, nullptr), 25 },
        { "subscribe to one device", ipc_build_subscribe (p, 0x1503, true, 2, 0, "amp-1"), 30 },
        { "subscribe before 0x1100", ipc_build_subscribe (p, 0x1000, true, 2, 0, "amp-1"), 28 },
        { "register", ipc_build_register (p, 0x1503, true, 2, 1, 0), 16 },
        { "register before 0x1100", ipc_build_register (p, 0x10FF, true, 2, 1, 0), 14 },
        { "disconnect", ipc_build_header_only (p, 0x1503, IPC_OP_DISCONNECT), 10 },
        { "clear remote", ipc_build_header_only (p, 0x1503, IPC_OP_CLEAR_REMOTE), 10 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.built, c.expected) << c.name;
}

TEST (ConmonLocalMessages, SubscribeAndRegisterPlaceTheirFields)
{
    std::vector<uint8_t> b (CONMON_LOCAL_BUFFER_SIZE, 0xAA);

    // Passing false turns the same builder into an unsubscribe, with the fields in the same
    // places.
    ASSERT_EQ (ipc_build_subscribe (b.data(), 0x1503, false, 3, 0, "amp-1"), 30u);
    EXPECT_EQ (word (b.data(), 6), IPC_OP_UNSUBSCRIBE);
    EXPECT_EQ (word (b.data(), 10), 3);
    EXPECT_EQ (word (b.data(), 12), 0);
    EXPECT_STREQ ((const char*) b.data() + 14, "amp-1");

    // Nothing of an earlier message is sent after the name.
    for (size_t i = 14 + 6; i < 30; ++i)
        EXPECT_EQ (b[i], 0) << i;

    // Written over the longer unsubscribe message, so its fields must replace what was there.
    // False selects the deregister opcode.
    ASSERT_EQ (ipc_build_register (b.data(), 0x1503, false, 6, 1, 0), 16u);
    EXPECT_EQ (word (b.data(), 6), IPC_OP_DEREGISTER);
    EXPECT_EQ (word (b.data(), 10), 6);
    EXPECT_EQ (word (b.data(), 12), 1);
}

TEST (ConmonLocalMessages, SendMessageEmbedsTheConmonMessage)
{
    std::vector<uint8_t> b (CONMON_LOCAL_BUFFER_SIZE, 0xAA);
    const std::vector<uint8_t> body (40, 0x5C);
    // The microseconds exceed one second on purpose: both parts must arrive as given, without
    // being carried over into the seconds.
    const conmon_client_timeout_t timeout { 1, 3000000 };

    const auto length = ipc_build_send_message (b.data(), 0x1503, 0, "amp-1", &timeout, 0xFFFF, vendor,
                                                body.data(), body.size());
    // With scope 0 the body starts at 20 + 32 + 24 = 76: the fields before the name, the name
    // field, and the header of the embedded message.
    ASSERT_EQ (length, 76u + body.size());
    EXPECT_EQ (word (b.data(), 2), length);
    EXPECT_EQ (word (b.data(), 6), IPC_OP_SEND_MESSAGE);
    EXPECT_EQ (word (b.data(), 10), 0);
    uint32_t seconds, microseconds;
    std::memcpy (&seconds, b.data() + 12, 4);
    std::memcpy (&microseconds, b.data() + 16, 4);
    EXPECT_EQ (seconds, 1u);
    EXPECT_EQ (microseconds, 3000000u);
    EXPECT_STREQ ((const char*) b.data() + 20, "amp-1");
    // The embedded message starts at byte 52 and is big-endian, unlike the words around it.
    EXPECT_EQ (aud_read_be16 (b.data() + 52), 0xFFFF);
    // The embedded length counts its own 24-byte header too, so a body of 40 gives 64.
    EXPECT_EQ (aud_read_be16 (b.data() + 54), body.size() + 24);
    EXPECT_EQ (std::memcmp (b.data() + 52 + 16, vendor, 8), 0);
    EXPECT_EQ (std::memcmp (b.data() + 76, body.data(), body.size()), 0);
    // A request built here must also pass the validator, where 0 means valid.
    EXPECT_EQ (ipc_message_validate (b.data(), length), 0);

    // Scope not 0: the embedded message follows the scope.
    EXPECT_EQ (ipc_build_send_message (b.data(), 0x1503, 1, nullptr, nullptr, 0xFFFF, vendor, body.data(), body.size()),
               36u + body.size());

    // A body that is too large is refused with length 0; nothing is cut to fit.
    const std::vector<uint8_t> tooLarge (1449, 0);
    EXPECT_EQ (ipc_build_send_message (b.data(), 0x1503, 0, "amp-1", nullptr, 0xFFFF, vendor, tooLarge.data(), 1449), 0u);
}

//==============================================================================
TEST (ConmonLocalMessages, ValidationNamesWhatIsWrong)
{
    using S = FakeConmonServer;

    // The words at 310, 312 and 314 are the record count, record size and offset of the first
    // record. One record of 36 bytes from byte 324 would need 360 bytes, but the message has 324.
    auto shortConnect = S::message (0x1503, 324, 1, IPC_OP_CONNECT, 1);
    S::putWord (shortConnect, 310, 1);
    S::putWord (shortConnect, 312, 36);
    S::putWord (shortConnect, 314, 324);

    // 2 x 0x8000 + 324 is 324 in 16 bits: the check must count in 32.
    auto wrappingConnect = S::message (0x1503, 324, 1, IPC_OP_CONNECT, 1);
    S::putWord (wrappingConnect, 310, 2);
    S::putWord (wrappingConnect, 312, 0x8000);
    S::putWord (wrappingConnect, 314, 324);

    auto goodConnect = S::connectResponse (0x1503, 1, "server", deviceId, 7, { {}, {} });
    // Before the newer layout the records start at byte 56 with 88 bytes each, and the count is at
    // byte 54.
    auto oldConnect = S::message (0x1100, 56 + 88, 1, IPC_OP_CONNECT, 1);
    S::putWord (oldConnect, 54, 1);

    // The header claims 21 bytes while 20 are passed to the validator.
    auto mislabelled = S::message (0x1503, 20, 1, IPC_OP_SUBSCRIBE, 1);
    S::putWord (mislabelled, 2, 21);

    // Two records are present, but the count at byte 10 is raised to 3.
    auto shortList = S::subscriptionList (0x1503, 1, IPC_OP_SUBSCRIBE, 1, { {}, {} });
    S::putWord (shortList, 10, 3);

    // Raises the low byte of the embedded big-endian length, at bytes 2 and 3 of the embedded
    // message, so it claims one byte more than there is.
    auto channelPastEnd = S::channelMessage (0x1503, 0, 1, 0, S::conmonMessage (deviceId, 1, Bytes (8, 0)));
    channelPastEnd[16 + 3] += 1;

    // The length is passed apart from the bytes because the validator compares it with the length
    // in the header. An expected value of 0 means the message is valid.
    struct Case { const char* name; Bytes message; size_t length; uint16_t expected; };
    // The order of the checks shows in the pairs: the unknown opcode 0x0777 is refused with status
    // 2 but accepted with status 11, so a status above 2 ends the check before the opcode matters.
    // The last number given to the message helper is that status, where 1 is a response and 2 an
    // event. A known opcode is refused when it comes with the wrong one of the two. Versions just
    // outside the accepted range, 0x0FFF and 0x2000, are refused.
    const Case cases[] = {
        { "nine bytes", S::message (0x1503, 9, 0, 0, 1), 9, IPC_STATUS_INVALID_SIZE },
        { "version 0x0FFF", S::message (0x0FFF, 10, 0, 0, 1), 10, IPC_STATUS_INVALID_VERSION },
        { "version 0x2000", S::message (0x2000, 10, 0, 0, 1), 10, IPC_STATUS_INVALID_VERSION },
        { "length unlike the bytes received", mislabelled, 20, IPC_STATUS_INVALID_SIZE },
        { "connect response count x size + offset", shortConnect, 324, IPC_STATUS_INVALID_DATA },
        { "connect response counted in 32 bits", wrappingConnect, 324, IPC_STATUS_INVALID_DATA },
        { "connect response", goodConnect, goodConnect.size(), 0 },
        { "old connect response", oldConnect, oldConnect.size(), 0 },
        { "connect as an event", S::message (0x1503, 44, 0, IPC_OP_CONNECT, 2), 44, IPC_STATUS_INVALID_STATUS },
        { "unknown opcode", S::message (0x1503, 10, 0, 0x0777, 2), 10, IPC_STATUS_NOT_SUPPORTED },
        { "a status above 2", S::message (0x1503, 10, 0, 0x0777, 11), 10, 0 },
        { "subscription list shorter than its count", shortList, shortList.size(), IPC_STATUS_INVALID_SIZE },
        { "embedded message past the end", channelPastEnd, channelPastEnd.size(), IPC_STATUS_INVALID_DATA },
        { "channel message as a response", S::message (0x1503, 40, 0, IPC_OP_CHANNEL_MESSAGE, 1), 40, IPC_STATUS_INVALID_STATUS },
        { "device name changed too short", S::message (0x1503, 41, 0, IPC_OP_DEVICE_NAME_CHANGED, 2), 41, IPC_STATUS_INVALID_SIZE },
        { "networks changed with one record", S::message (0x1503, 52, 0, IPC_OP_NETWORKS_CHANGED, 2), 52, IPC_STATUS_INVALID_DATA },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ipc_message_validate (c.message.data(), c.length), c.expected) << c.name;
}

TEST (ConmonLocalMessages, StatusesMapToApiCodes)
{
    struct Case { uint16_t status; aud_error_t expected; };
    // Statuses 0 to 2 are not errors. Several statuses share one code, so the mapping cannot be
    // turned back: 4 and 7 both become invalid data. The unnamed status 14 falls to the system
    // error.
    const Case cases[] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, AUD_ERR_VERSION }, { 4, AUD_ERR_INVALIDDATA },
                           { 7, AUD_ERR_INVALIDDATA }, { 8, AUD_ERR_SYSTEM }, { 9, AUD_ERR_NOTSUPPORTED },
                           { 10, AUD_ERR_TIMEDOUT }, { 11, AUD_ERR_INVALIDSTATE }, { 12, AUD_ERR_NOBUFS },
                           { 13, AUD_ERR_NOTFOUND }, { 14, AUD_ERR_SYSTEM } };

    for (const auto& c : cases)
        EXPECT_EQ (ipc_status_to_error (c.status), c.expected) << c.status;

    EXPECT_STREQ (ipc_status_name (4), "Invalid size");
    EXPECT_EQ (ipc_status_name (14), nullptr);
}

//==============================================================================
TEST (ConmonLocalMessages, ConnectResponseGivesAtMostTwoInterfaces)
{
    // Each interface gets its own index, so the result shows which ones were kept and in what
    // order.
    FakeConmonServer::Interface a, b, c;
    a.index = 3;
    a.mac[5] = 0x33;
    a.address = 0x0100007F;
    b.index = 4;
    c.index = 5;

    const auto message = FakeConmonServer::connectResponse (0x1503, 1, "host-dante", deviceId, 9, { a, b, c });
    ipc_connect_response_t data;
    ASSERT_EQ (ipc_connect_response_parse (message.data(), message.size(), &data), AUD_SUCCESS);

    EXPECT_STREQ (data.server_name, "host-dante");
    EXPECT_STREQ (data.dns_domain_name, "example.local");
    EXPECT_EQ (std::memcmp (data.server_identity.device_id, deviceId, 8), 0);
    EXPECT_EQ (data.server_identity.process_id, 9);
    // Stops the test here if the count is wrong, before entries are read that were not filled.
    ASSERT_EQ (data.networks.num_networks, 2);
    EXPECT_EQ (data.networks.networks[0].interface_index, 3u);
    EXPECT_EQ (data.networks.networks[0].mac_address[5], 0x33);
    // The address comes through as the same number that was put in, without any byte swapping.
    EXPECT_EQ (data.networks.networks[0].ip_address, 0x0100007Fu);
    EXPECT_EQ (data.networks.networks[1].interface_index, 4u);

    // Records under 36 bytes are skipped.
    const auto small = FakeConmonServer::connectResponse (0x1503, 1, "host-dante", deviceId, 9, { a }, 20);
    // Small records do not make the parse fail. The result structure still holds two networks from
    // the call before, so the count has to be reset to 0.
    ASSERT_EQ (ipc_connect_response_parse (small.data(), small.size(), &data), AUD_SUCCESS);
    EXPECT_EQ (data.networks.num_networks, 0);
}

// In this layout the name is at byte 12, the device id at 44, the process number at 52 and the
// count at 54. Within a record, the interface index is at 64 and the address at 80.
TEST (ConmonLocalMessages, OldConnectResponseReadsItsOwnLayout)
{
    auto message = FakeConmonServer::message (0x1100, 56 + 88, 1, IPC_OP_CONNECT, 1);
    FakeConmonServer::putText (message, 12, "old-server");
    std::memcpy (message.data() + 44, deviceId, 8);
    FakeConmonServer::putWord (message, 52, 12);
    FakeConmonServer::putWord (message, 54, 1);
    FakeConmonServer::putWord32 (message, 56 + 64, 7);
    FakeConmonServer::putWord32 (message, 56 + 80, 0x0100007F);
    // The hand-made message has to be a valid one, or the parse below would prove nothing about
    // real input.
    ASSERT_EQ (ipc_message_validate (message.data(), message.size()), 0);

    ipc_connect_response_t data;
    ASSERT_EQ (ipc_connect_response_parse (message.data(), message.size(), &data), AUD_SUCCESS);
    EXPECT_STREQ (data.server_name, "old-server");
    // The old layout is read without a domain name, and the field must come back empty rather than
    // unset, as the structure was not initialised.
    EXPECT_STREQ (data.dns_domain_name, "");
    EXPECT_EQ (data.server_identity.process_id, 12);
    ASSERT_EQ (data.networks.num_networks, 1);
    EXPECT_EQ (data.networks.networks[0].interface_index, 7u);
    EXPECT_EQ (data.networks.networks[0].ip_address, 0x0100007Fu);
}

TEST (ConmonLocalMessages, SubscriptionRecordsOfBothSizes)
{
    // The fake server places these fields itself; the ones it has no member for are written by
    // hand below.
    FakeConmonServer::Subscription s;
    s.name = "amp-1";
    s.channelType = 2;
    s.hasIdentity = true;
    std::memcpy (s.deviceId, deviceId, 8);
    s.process = 4;
    s.keyValue = 9;
    s.status = 2;

    // The records start at byte 16 here, and the offsets added to 16 below count from the start of
    // the first one.
    auto wide = FakeConmonServer::subscriptionList (0x1503, 1, IPC_OP_SUBSCRIBE, 1, { s });
    wide[16 + 50] = 0xFF;   // value X
    wide[16 + 51] = 0x33;   // value Y
    wide[16] |= 2;          // an address list claiming five entries: only two fit the record
    FakeConmonServer::putWord (wide, 16 + 52, 5);
    // Marks both interfaces, while an address and a port are written for the first one only.
    FakeConmonServer::putWord (wide, 16 + 54, 3);
    FakeConmonServer::putWord32 (wide, 16 + 56, 0x0A00000A);
    FakeConmonServer::putWord (wide, 16 + 60, 8700);

    conmon_device_t record;
    ASSERT_EQ (ipc_subscription_get (wide.data(), wide.size(), 0, &record), AUD_SUCCESS);
    EXPECT_STREQ (record.name, "amp-1");
    EXPECT_EQ (record.channel_type, 2);
    EXPECT_EQ (record.key_value, 9);
    EXPECT_EQ (record.status, 2);
    ASSERT_NE (conmon_device_get_identity (&record), nullptr);
    EXPECT_EQ (conmon_device_get_identity (&record)->process_id, 4);
    EXPECT_EQ (record.value_x, 0xFF);
    EXPECT_EQ (record.value_y, 0x33);
    ASSERT_NE (conmon_device_get_addresses (&record), nullptr);
    // The claimed count of five is cut to two, the number of entries a record can hold. Trusting
    // it would write past them.
    EXPECT_EQ (record.addresses.num_interfaces, 2);
    EXPECT_EQ (record.addresses.interfaces[0].address, 0x0A00000Au);
    EXPECT_EQ (record.addresses.interfaces[0].port, 8700);

    // The list has one record, so index 1 is already past its end.
    EXPECT_EQ (ipc_subscription_get (wide.data(), wide.size(), 1, &record), AUD_ERR_INVALIDPARAMETER);

    // Before 0x1100: 48-byte records from byte 12.
    auto narrow = FakeConmonServer::message (0x1000, 12 + 48, 1, IPC_OP_SUBSCRIBE, 1);
    // The count stays at byte 10, but the records move to byte 12. In each, the channel type is at
    // byte 2, the name at byte 4 and the key value at byte 46.
    FakeConmonServer::putWord (narrow, 10, 1);
    FakeConmonServer::putWord (narrow, 12 + 2, 3);
    FakeConmonServer::putText (narrow, 12 + 4, "old-amp");
    FakeConmonServer::putWord (narrow, 12 + 46, 5);
    ASSERT_EQ (ipc_message_validate (narrow.data(), narrow.size()), 0);
    ASSERT_EQ (ipc_subscription_get (narrow.data(), narrow.size(), 0, &record), AUD_SUCCESS);
    EXPECT_STREQ (record.name, "old-amp");
    EXPECT_EQ (record.channel_type, 3);
    EXPECT_EQ (record.key_value, 5);
    // The same record still held an identity from the wide list, so filling it again must drop
    // what was there before.
    EXPECT_EQ (conmon_device_get_identity (&record), nullptr);
}

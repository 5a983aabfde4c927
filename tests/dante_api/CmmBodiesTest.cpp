/*
 * Checks how CMM message bodies are read into fixed-size records and written from them. Most tests
 * build a body in a Message, by FakeCmmServer or by hand, pass it to a cmm_read function and
 * compare the record and the error code. The write tests go the other way, and compare raw bytes
 * or read the result back. Bodies are built of 16-bit arrays whose items hold values or offsets
 * from the body's start, with the root array at offset 0.
 */
#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/CmmBodies.h"

#include "FakeCmmServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    using Message = FakeCmmServer::Message;

    // Fills the slots from the front and leaves the rest zero, which lets whole configs be
    // compared byte by byte. Nothing checks the number of entries, so a caller must not pass more
    // than the record has slots.
    cmm_config_t configOf (std::initializer_list<cmm_interface_t> entries)
    {
        cmm_config_t config {};

        for (const auto& entry : entries)
            config.interfaces[config.count++] = entry;

        return config;
    }

    // The record starts zeroed and one byte less than the field is copied, so a name that is too
    // long is cut and still ends in a zero.
    cmm_process_t processOf (const char* name, uint32_t id, uint32_t flag)
    {
        cmm_process_t process {};
        std::strncpy (process.name, name, sizeof (process.name) - 1);
        process.processId = id;
        process.flag = flag;
        return process;
    }

    // Looks at the raw bytes, padding included, so a record passes only if it was cleared as a
    // whole and not field by field.
    template <typename Record>
    bool isAllZero (const Record& record)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*> (&record);

        for (size_t i = 0; i < sizeof (record); ++i)
            if (bytes[i] != 0)
                return false;

        return true;
    }

    // Reads up to the first zero unit, so the name must have its terminator.
    std::u16string nameOf (const cmm_interface_t& entry)
    {
        return std::u16string (entry.name);
    }
}

//==============================================================================
TEST (CmmBodies, ASystemRecordWithTooFewRootItemsIsRefusedAndLeftCleared)
{
    Message message (0x101, 2);
    dgcp2_array16_t root {};
    ASSERT_EQ (dgcp2_body_add_array16 (message.body(), 4, &root), AUD_SUCCESS);

    cmm_system_t system;
    // The fill pattern makes sure that zeros found afterwards come from the reader, which clears
    // the record even when it returns an error.
    std::memset (&system, 0xAB, sizeof (system));
    EXPECT_EQ (cmm_read_system (message.body(), &system), AUD_ERR_NODATA);
    EXPECT_TRUE (isAllZero (system));
}

TEST (CmmBodies, ASystemRecordReadsBackWithAnAllZeroPendingConfigWhenItsItemIsZero)
{
    Message message (0x101, 2);
    const auto current = configOf ({ FakeCmmServer::makeInterface ("eth0", 1), FakeCmmServer::makeInterface ("eth1", 2) });
    // The null stands for the pending config: its root item stays zero, and the reader takes that
    // as no config and not as an offset.
    FakeCmmServer::writeSystem (message, CMM_SYSTEM_STATUS_READY, "a-device-name-that-is-longer-than-thirty-one", current,
                                nullptr, { processOf ("console", 77, 5), processOf ("other", 78, 0) });

    cmm_system_t system;
    ASSERT_EQ (cmm_read_system (message.body(), &system), AUD_SUCCESS);
    EXPECT_EQ (system.status, CMM_SYSTEM_STATUS_READY);
    // The name is cut to its first 31 characters.
    EXPECT_EQ (std::string (system.deviceName), "a-device-name-that-is-longer-th");
    ASSERT_EQ (system.current.count, 2);
    EXPECT_EQ (nameOf (system.current.interfaces[1]), u"eth1");
    EXPECT_EQ (system.current.interfaces[1].mac[5], 2);
    EXPECT_TRUE (isAllZero (system.pending));
    ASSERT_EQ (system.numProcesses, 2);
    EXPECT_EQ (std::string (system.processes[0].name), "console");
    EXPECT_EQ (system.processes[0].processId, 77u);
    // The flag was written as 5.
    EXPECT_EQ (system.processes[0].flag, 1u) << "any non-zero flag reads as 1";
    EXPECT_EQ (system.processes[1].flag, 0u);
}

TEST (CmmBodies, ListsLongerThanTheRecordAreCountedButNotStored)
{
    std::vector<cmm_interface_t> entries;

    for (uint8_t i = 0; i < 20; ++i)
        entries.push_back (FakeCmmServer::makeInterface (("if" + std::to_string (i)).c_str(), i));

    Message message (0x100, 2);
    FakeCmmServer::writeInterfaceList (message, entries);

    cmm_interfaces_t list;
    ASSERT_EQ (cmm_read_interface_list (message.body(), &list), AUD_SUCCESS);
    // The count is the one in the message and may be larger than the array, so code that walks the
    // stored entries must stop at the array's size too. Of the 20 sent, the sixteenth at index 15
    // is still stored.
    EXPECT_EQ (list.count, 20);
    EXPECT_EQ (nameOf (list.interfaces[15]), u"if15");
    EXPECT_EQ (list.interfaces[15].mac[5], 15);

    std::vector<cmm_process_t> processes;

    for (uint32_t i = 0; i < 18; ++i)
        processes.push_back (processOf ("p", 100 + i, 1));

    Message system (0x101, 2);
    FakeCmmServer::writeSystem (system, 1, "dev", configOf ({}), nullptr, processes);
    cmm_system_t record;
    ASSERT_EQ (cmm_read_system (system.body(), &record), AUD_SUCCESS);
    EXPECT_EQ (record.numProcesses, 18);
    // The ids start at 100, so index 15 holds 115.
    EXPECT_EQ (record.processes[15].processId, 115u);
}

TEST (CmmBodies, NamesAreCutToTheirFields)
{
    cmm_interface_t longName {};

    // Every unit is filled, so the name has no terminator of its own. The reader has to make room
    // for one, and 63 units come back.
    for (int i = 0; i < CMM_NAME_UNITS; ++i)
        longName.name[i] = u'n';

    Message message (0x100, 2);
    FakeCmmServer::writeInterfaceList (message, { longName });
    cmm_interfaces_t list;
    ASSERT_EQ (cmm_read_interface_list (message.body(), &list), AUD_SUCCESS);
    EXPECT_EQ (nameOf (list.interfaces[0]).size(), 63u);

    Message system (0x101, 2);
    FakeCmmServer::writeSystem (system, 1, "dev", configOf ({}), nullptr,
                                { processOf (std::string (70, 'p').c_str(), 1, 0) });
    cmm_system_t record;
    ASSERT_EQ (cmm_read_system (system.body(), &record), AUD_SUCCESS);
    EXPECT_EQ (std::string (record.processes[0].name).size(), 63u);
}

TEST (CmmBodies, BrokenRecordsStopAtTheFirstFailingItem)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> body;
        aud_error_t expected;
    };

    // Each body is a row of big-endian 16-bit words, an array being its count followed by its
    // items. In the second case the root has one item, offset 4, where a count of 9 asks for 18
    // bytes that the 6-byte body doesn't have. In the fifth, the root leads to 4, that array to 8,
    // and the interface there gives its name at 0x40, far beyond the 14 bytes. Too few items give
    // NODATA, and an offset that can't be followed gives INVALIDPARAMETER.
    const Case cases[] {
        { "empty root", { 0, 0 }, AUD_ERR_NODATA },
        { "interface array past the body", { 0, 1, 0, 4, 0, 9 }, AUD_ERR_INVALIDPARAMETER },
        { "interface at an odd offset", { 0, 1, 0, 4, 0, 1, 0, 9 }, AUD_ERR_INVALIDPARAMETER },
        { "interface with one item", { 0, 1, 0, 4, 0, 1, 0, 8, 0, 1, 0, 0 }, AUD_ERR_NODATA },
        { "name offset outside", { 0, 1, 0, 4, 0, 1, 0, 8, 0, 2, 0, 0x40, 0, 0 }, AUD_ERR_INVALIDPARAMETER },
        { "root outside", {}, AUD_ERR_INVALIDPARAMETER },
    };

    for (const auto& c : cases)
    {
        Message message (0x100, 2);
        std::copy (c.body.begin(), c.body.end(), message.bytes.begin() + 20);
        // Bytes 2 and 3 hold the length of the whole message, with its 20-byte header. Without
        // this the reader would not see where the body ends, and the cases that run past it would
        // not be tested.
        aud_write_be16 (message.bytes.data() + 2, (uint16_t) (20 + c.body.size()));

        cmm_interfaces_t list;
        EXPECT_EQ (cmm_read_interface_list (message.body(), &list), c.expected) << c.name;
    }

    // Here the root has its five items and a device name, so the error can only come from the
    // config array with a count of zero.
    Message emptyConfig (0x101, 2);
    dgcp2_array16_t root {}, config {};
    dgcp2_body_add_array16 (emptyConfig.body(), 5, &root);
    dgcp2_body_add_array16 (emptyConfig.body(), 0, &config);
    uint16_t name = 0;
    dgcp2_body_add_string (emptyConfig.body(), "dev", &name);
    // Offsets are known only once the parts have been added, so the root is reserved first and its
    // items are set afterwards.
    dgcp2_array16_set (&root, 1, name);
    dgcp2_array16_set (&root, 2, config.offset);
    cmm_system_t system;
    EXPECT_EQ (cmm_read_system (emptyConfig.body(), &system), AUD_ERR_NODATA) << "a config with an empty array";
}

TEST (CmmBodies, SystemInfoNeedsFourItems)
{
    Message message (1, 1);
    FakeCmmServer::writeSystemInfo (message, 2);
    cmm_system_info_t info {};
    ASSERT_EQ (cmm_read_system_info (message.body(), &info), AUD_SUCCESS);
    EXPECT_EQ (info.first, 1);
    EXPECT_EQ (info.second, 2);
    EXPECT_EQ (info.third, 3);
    EXPECT_EQ (info.maxInterfaces, 2u);

    Message shortInfo (1, 1);
    // Three items are one too few. The new array's position isn't needed, so null is passed for
    // it.
    dgcp2_body_add_array16 (shortInfo.body(), 3, nullptr);
    EXPECT_EQ (cmm_read_system_info (shortInfo.body(), &info), AUD_ERR_NODATA);
}

//==============================================================================
TEST (CmmBodies, ALockOnlyConfigRequestWritesItsFlagsAndLockAndSaysSo)
{
    Message message (0x110, 0);
    cmm_config_request_t request {};
    request.flags = CMM_CONFIG_REQUEST_LOCK;
    request.lock = 5;

    // The writer reports the lock on standard error, so the call is captured and its result is
    // checked only after the capture has ended.
    testing::internal::CaptureStderr();
    // Starts at a value that the writer wouldn't give, so the 0 below shows that it was set to the
    // root's offset.
    uint16_t offset = 99;
    const auto result = cmm_write_config_request (message.body(), &request, &offset);
    const auto printed = testing::internal::GetCapturedStderr();

    ASSERT_EQ (result, AUD_SUCCESS);
    EXPECT_EQ (offset, 0);
    EXPECT_EQ (printed, "writing lock value 1\n");
    EXPECT_EQ (aud_read_be16 (message.bytes.data() + 2), 20 + 8);
    // In words: three items, the flags 2 for lock, no config offset, and the lock. Any non-zero
    // lock is written as 1, so the 5 of the request appears as 1 here and in the printed line.
    const uint8_t expected[] { 0, 3, 0, 2, 0, 0, 0, 1 };
    EXPECT_EQ (std::memcmp (message.bytes.data() + 20, expected, sizeof (expected)), 0);
}

TEST (CmmBodies, AConfigRequestCarriesItsInterfacesBelowTheProtocolOnlyOne)
{
    const auto config = configOf ({ FakeCmmServer::makeInterface ("eth0", 1), FakeCmmServer::makeInterface ("eth1", 2) });

    Message message (0x110, 0);
    cmm_config_request_t request {};
    request.flags = CMM_CONFIG_REQUEST_CONFIG;
    request.config = config;
    testing::internal::CaptureStderr();
    ASSERT_EQ (cmm_write_config_request (message.body(), &request, nullptr), AUD_SUCCESS);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "") << "no lock, no line";

    dgcp2_array16_t root {};
    ASSERT_EQ (dgcp2_body_get_array16 (message.body(), 0, &root), AUD_SUCCESS);
    // Item 0 holds the flags, here 1 for config, item 1 the config's offset and item 2 the lock,
    // which stays zero when it isn't asked for.
    EXPECT_EQ (dgcp2_array16_get (&root, 0), 1);
    EXPECT_EQ (dgcp2_array16_get (&root, 2), 0);

    cmm_config_t read {};
    ASSERT_EQ (cmm_read_config (message.body(), dgcp2_array16_get (&root, 1), &read), AUD_SUCCESS);
    // Comparing raw bytes works because both records start zeroed, so unused slots and padding
    // match as well.
    EXPECT_EQ (std::memcmp (&read, &config, sizeof (read)), 0);

    Message older (0x110, 0);
    uint16_t offset = 0;
    // With 0x1000 as the protocol, only one of the two interfaces is written, and the call still
    // succeeds.
    ASSERT_EQ (cmm_write_config (older.body(), &config, &offset, 0x1000), AUD_SUCCESS);
    ASSERT_EQ (cmm_read_config (older.body(), offset, &read), AUD_SUCCESS);
    EXPECT_EQ (read.count, 1);
}

TEST (CmmBodies, AWriteThatDoesNotFitReturnsTheFirstError)
{
    // Room for the 20-byte header and a 40-byte body, which is too little for a config with even
    // one interface. The length starts at 20, an empty body.
    std::vector<uint8_t> bytes (20 + 40, 0);
    aud_write_be16 (bytes.data() + 2, 20);
    dgcp2_message_t small { bytes.data(), 20, 40 };
    const auto config = configOf ({ FakeCmmServer::makeInterface ("eth0", 1) });
    uint16_t offset = 0;
    EXPECT_EQ (cmm_write_config (&small, &config, &offset, CMM_PROTOCOL), AUD_ERR_MSGSIZE);
    EXPECT_EQ (cmm_write_config_request (nullptr, nullptr, &offset), AUD_ERR_INVALIDPARAMETER);
}

//==============================================================================
TEST (CmmBodies, StatusesMapToTheirNamesAndCodes)
{
    struct Case { uint16_t status; const char* name; aud_error_t error; };
    // Names and error codes are not one to one: 256 and 257 have their own names but share
    // INVALIDDATA, and an unknown status such as 260 is named ? and counts as a system error.
    const Case cases[] {
        { 1, "Response", AUD_SUCCESS },
        { 256, "Invalid API", AUD_ERR_INVALIDDATA },
        { 257, "Invalid Data", AUD_ERR_INVALIDDATA },
        { 258, "Invalid State", AUD_ERR_INVALIDSTATE },
        { 259, "System error", AUD_ERR_SYSTEM },
        { 129, "Not connected", AUD_ERR_NOTCONN },
        { 130, "Too many clients", AUD_ERR_NOBUFS },
        { 260, "?", AUD_ERR_SYSTEM },
    };

    for (const auto& c : cases)
    {
        EXPECT_STREQ (cmm_status_name (c.status), c.name) << c.status;
        EXPECT_EQ (cmm_status_to_error (c.status), c.error) << c.status;
    }

    EXPECT_STREQ (cmm_system_status_name (3), "Invalid Config");
    // An unknown system status has three question marks, unlike the single one for a message
    // status.
    EXPECT_STREQ (cmm_system_status_name (9), "???");
}

/*
 * Exercises single device records and the fixed-size list that holds them. A record starts from a
 * key made of channel type, name and key value, and its flags tell whether it is in use and
 * whether its optional parts, identity and addresses, are present. Setters return true when they
 * changed something, which lets a caller decide whether there is news to report. A list gets its
 * number of records when it is made: adding takes a free record, and removing or clearing sets its
 * flags to 0 so it can be taken again.
 */
#include "dante_api/ConmonDevice.h"
#include "dante_api/ConmonStatusBodies.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
    // Ties a list to its delete call, so a test that stops early at a failed ASSERT still releases
    // it.
    struct ListDeleter
    {
        void operator() (conmon_device_list_t* list) const { conmon_device_list_delete (list); }
    };

    using ScopedList = std::unique_ptr<conmon_device_list_t, ListDeleter>;

    // Uses EXPECT because ASSERT needs a function returning void, so a failed creation is reported
    // here and the null list still reaches the test.
    ScopedList makeList (size_t count)
    {
        ScopedList list (conmon_device_list_new (count));
        EXPECT_NE (list, nullptr);
        return list;
    }

    // Returns a pointer to the record inside the list, so it is valid only while the list lives. A
    // failed add is reported here and leaves the result null.
    conmon_device_t* add (conmon_device_list_t* list, uint16_t channelType, const char* name, uint16_t keyValue = 0)
    {
        const conmon_device_key_t key { channelType, name, keyValue };
        conmon_device_t* record = nullptr;
        EXPECT_EQ (conmon_device_list_add (list, &key, 0, &record), AUD_SUCCESS) << name;
        return record;
    }

    // Copies the text into a string before the local buffer goes away. A record without an address
    // gives an empty text.
    std::string socketText (const aud_sockaddr_t& record)
    {
        char text[AUD_SOCKADDR_TEXT_SIZE];
        return aud_sockaddr_to_text (&record, text, sizeof (text));
    }

    // Identities made here differ only in the first device byte and the process number, so a test
    // can change one part at a time.
    conmon_instance_id_t identityOf (uint8_t first, uint16_t process)
    {
        return { { first, 2, 3, 4, 5, 6, 7, 8 }, process };
    }
}

TEST (ConmonDevice, NewRecordsCarryTheirKeyAndFlags0x27)
{
    conmon_device_t record;
    // Starting from garbage shows that init sets each checked field itself and does not rely on a
    // zeroed record.
    std::memset (&record, 0xA5, sizeof (record));

    const conmon_device_key_t key { 2, "Stage-Box", 0 };
    conmon_device_init (&record, &key, 7);

    EXPECT_EQ (record.flags, 0x27u);
    EXPECT_EQ (record.channel_type, 2);
    EXPECT_STREQ (record.name, "Stage-Box");
    EXPECT_EQ (record.key_value, 0);
    EXPECT_EQ (record.status, 7);
    EXPECT_EQ (record.value_x, 0);
    // Identity and addresses are absent in a new record, and the getters say so with null.
    EXPECT_EQ (conmon_device_get_identity (&record), nullptr);
    EXPECT_EQ (conmon_device_get_addresses (&record), nullptr);

    // Names keep at most 31 characters plus the terminator, so 45 are cut to 31.
    const std::string longName (45, 'd');
    const conmon_device_key_t longKey { 0, longName.c_str(), 0 };
    conmon_device_init (&record, &longKey, 0);
    EXPECT_EQ (std::string (record.name), std::string (31, 'd'));

    // A missing name is stored as an empty one, and the record still counts as in use with the
    // same flags.
    const conmon_device_key_t unnamed { 3, nullptr, 0 };
    conmon_device_init (&record, &unnamed, 0);
    EXPECT_STREQ (record.name, "");
    EXPECT_EQ (record.flags, 0x27u);
}

// Both functions read a device record here, whatever their names suggest: the first gives the
// record's name, the second its status.
TEST (ConmonDevice, TheSharedRecordAccessorsGiveTheNameAndTheStatus)
{
    conmon_device_t record {};
    const conmon_device_key_t key { 0, "Amp-3", 0 };
    conmon_device_init (&record, &key, 0x1234);

    EXPECT_STREQ (conmon_interface_get_mac_address (&record), "Amp-3");
    EXPECT_EQ (conmon_message_get_num_changes (&record), 0x1234);
}

// Equality is false even for a record compared with itself, so code must not use this function to
// detect that nothing changed.
TEST (ConmonDevice, IdenticalRecordsNeverCompareEqualSoEveryStoredUpdateIsReported)
{
    conmon_device_t stored {};
    const conmon_device_key_t key { 0, "Amp-3", 0 };
    conmon_device_init (&stored, &key, 1);
    const auto update = stored;

    EXPECT_FALSE (conmon_device_equal (&stored, &update));
    EXPECT_FALSE (conmon_device_equal (&stored, &stored));
}

TEST (ConmonDevice, ChangingValueXMasksValueY)
{
    conmon_device_t record {};
    EXPECT_TRUE (conmon_device_set_value_x (&record, 0xFF));
    EXPECT_TRUE (conmon_device_set_value_y (&record, 0x33));

    // Y keeps only the bits that are also in the new X: 0x33 & 0x0F = 0x03.
    EXPECT_TRUE (conmon_device_set_value_x (&record, 0x0F));
    EXPECT_EQ (record.value_x, 0x0F);
    EXPECT_EQ (record.value_y, 0x03);

    // The same value X changes nothing, not even a value Y outside it.
    record.value_y = 0x30;
    // The comparison with the old X comes before the masking, otherwise Y would have become 0x30 &
    // 0x0F = 0.
    EXPECT_FALSE (conmon_device_set_value_x (&record, 0x0F));
    EXPECT_EQ (record.value_y, 0x30);

    // The given Y is compared with the stored one as it is, so 0x30 counts as unchanged although X
    // does not cover it.
    EXPECT_FALSE (conmon_device_set_value_y (&record, 0x30));
    EXPECT_TRUE (conmon_device_set_status (&record, 5));
    EXPECT_FALSE (conmon_device_set_status (&record, 5));
    EXPECT_EQ (record.status, 5);
}

TEST (ConmonDevice, IdentityAndAddressesReportWhetherTheyChanged)
{
    conmon_device_t record {};
    const auto identity = identityOf (1, 0x0102);

    EXPECT_TRUE (conmon_device_set_identity (&record, &identity));
    EXPECT_EQ (record.flags & CONMON_DEVICE_FLAG_IDENTITY, CONMON_DEVICE_FLAG_IDENTITY);
    ASSERT_NE (conmon_device_get_identity (&record), nullptr);
    EXPECT_EQ (conmon_device_get_identity (&record)->process_id, 0x0102);
    EXPECT_FALSE (conmon_device_set_identity (&record, &identity));

    // A change in the process number alone is enough, and so is a change in the device bytes
    // alone.
    const auto otherProcess = identityOf (1, 0x0103);
    EXPECT_TRUE (conmon_device_set_identity (&record, &otherProcess));
    const auto otherDevice = identityOf (9, 0x0103);
    EXPECT_TRUE (conmon_device_set_identity (&record, &otherDevice));

    // Passing null takes the identity away: the flag goes off and the stored bytes are zeroed, so
    // no old identity remains. Doing it again changes nothing and returns false.
    EXPECT_TRUE (conmon_device_set_identity (&record, nullptr));
    EXPECT_EQ (record.flags & CONMON_DEVICE_FLAG_IDENTITY, 0u);
    EXPECT_EQ (conmon_device_get_identity (&record), nullptr);
    EXPECT_EQ (record.identity.process_id, 0);
    EXPECT_EQ (record.identity.device_id[0], 0);
    EXPECT_FALSE (conmon_device_set_identity (&record, nullptr));

    // A zero identity given is still a change: the flag comes on.
    const conmon_instance_id_t zero {};
    EXPECT_TRUE (conmon_device_set_identity (&record, &zero));
    EXPECT_NE (conmon_device_get_identity (&record), nullptr);

    conmon_device_addresses_t addresses {};
    addresses.num_interfaces = 1;
    addresses.interface_mask = 1;
    // The address is kept in network byte order, the port as a plain number.
    addresses.interfaces[0] = { htonl (0xC0A8010Au), 8800 };

    EXPECT_TRUE (conmon_device_set_addresses (&record, &addresses));
    EXPECT_FALSE (conmon_device_set_addresses (&record, &addresses));
    // The second interface lies beyond the count of 1, yet changing it still counts as a change:
    // the comparison covers the whole structure, not just the entries in use.
    addresses.interfaces[1].port = 1;
    EXPECT_TRUE (conmon_device_set_addresses (&record, &addresses));
    ASSERT_NE (conmon_device_get_addresses (&record), nullptr);
    EXPECT_EQ (conmon_device_get_addresses (&record)->interfaces[1].port, 1);

    // As with the identity, null removes the addresses, and a second null reports no change.
    EXPECT_TRUE (conmon_device_set_addresses (&record, nullptr));
    EXPECT_EQ (conmon_device_get_addresses (&record), nullptr);
    EXPECT_EQ (record.addresses.num_interfaces, 0);
    EXPECT_FALSE (conmon_device_set_addresses (&record, nullptr));
}

// An interface gets a socket address when its position is below both the count and two and its bit
// in the mask is set. The others end up with an empty address.
TEST (ConmonDevice, BuildsSocketAddressesOnlyForMarkedInterfacesAndAtMostTwo)
{
    // Count and mask vary while both interfaces hold usable addresses, so an empty result comes
    // from the count or the mask. An empty text means that no address was built.
    struct Case
    {
        const char* name;
        uint16_t count;
        uint16_t mask;
        const char* first;
        const char* second;
    };

    // Bit 0 of the mask stands for the first interface and bit 1 for the second, so 0x2 gives the
    // second only. A count of 5 with mask 0xFF must not reach past the two entries there are.
    const Case cases[] = {
        { "both marked", 2, 0x3, "192.168.1.10:8800 (len=16)", "10.0.0.7:8801 (len=16)" },
        { "second only", 2, 0x2, "", "10.0.0.7:8801 (len=16)" },
        { "count stops the second", 1, 0x3, "192.168.1.10:8800 (len=16)", "" },
        { "count above two", 5, 0xFF, "192.168.1.10:8800 (len=16)", "10.0.0.7:8801 (len=16)" },
        { "none marked", 2, 0x0, "", "" },
    };

    for (const auto& c : cases)
    {
        conmon_device_t record {};
        // Addresses left over from an earlier build must not survive.
        aud_sockaddr_from_ipv4 (&record.socket_addresses[0], htonl (0x01020304u), 1);
        aud_sockaddr_from_ipv4 (&record.socket_addresses[1], htonl (0x01020304u), 1);

        conmon_device_addresses_t addresses {};
        addresses.num_interfaces = c.count;
        addresses.interface_mask = c.mask;
        addresses.interfaces[0] = { htonl (0xC0A8010Au), 8800 };
        addresses.interfaces[1] = { htonl (0x0A000007u), 8801 };
        conmon_device_set_addresses (&record, &addresses);

        conmon_device_build_socket_addresses (&record);
        EXPECT_EQ (socketText (record.socket_addresses[0]), c.first) << c.name;
        EXPECT_EQ (socketText (record.socket_addresses[1]), c.second) << c.name;
    }

    // The fields are filled directly instead of through the setter, so the flag for addresses
    // stays off. Building must go by that flag and ignore the otherwise usable count and mask.
    conmon_device_t withoutAddresses {};
    withoutAddresses.addresses.num_interfaces = 2;
    withoutAddresses.addresses.interface_mask = 3;
    withoutAddresses.addresses.interfaces[0] = { htonl (0xC0A8010Au), 8800 };
    conmon_device_build_socket_addresses (&withoutAddresses);
    EXPECT_EQ (socketText (withoutAddresses.socket_addresses[0]), "");
}

TEST (ConmonDeviceList, AFullListOf96RefusesTheNextDevice)
{
    auto list = makeList (96);
    // The count is the number of records the list was made with, used or not, so it is 96 before
    // the first add.
    ASSERT_EQ (aud_list_count (list.get()), 96u);

    for (int i = 0; i < 96; ++i)
        ASSERT_NE (add (list.get(), 0, ("Device-" + std::to_string (i)).c_str()), nullptr);

    const conmon_device_key_t key { 0, "One-Too-Many", 0 };
    conmon_device_t* record = nullptr;
    EXPECT_EQ (conmon_device_list_add (list.get(), &key, 0, &record), AUD_ERR_NOBUFS);
    // A refused add must leave the caller's pointer as it was.
    EXPECT_EQ (record, nullptr);

    // A removed record is free again, and the next add takes exactly that one.
    auto* removed = conmon_device_list_get (list.get(), 40);
    conmon_device_list_remove (list.get(), removed);
    // Flags of 0 mark a record as free, which is what the next add looks for.
    EXPECT_EQ (removed->flags, 0u);
    EXPECT_STREQ (removed->name, "");
    EXPECT_EQ (conmon_device_list_add (list.get(), &key, 3, &record), AUD_SUCCESS);
    EXPECT_EQ (record, removed);
    EXPECT_EQ (record->status, 3);
}

// A list of zero records can still be created, but there is nothing in it to hand out.
TEST (ConmonDeviceList, AListWithoutRecordsIsAlwaysFull)
{
    auto list = makeList (0);
    const conmon_device_key_t key { 0, "A", 0 };
    // The result pointer may be null when the caller does not need the record.
    EXPECT_EQ (conmon_device_list_add (list.get(), &key, 0, nullptr), AUD_ERR_NOBUFS);
    EXPECT_EQ (conmon_device_list_get (list.get(), 0), nullptr);
    EXPECT_EQ (conmon_device_list_find (list.get(), &key), nullptr);

    EXPECT_EQ (conmon_device_list_add (nullptr, &key, 0, nullptr), AUD_ERR_INVALIDPARAMETER);
    // This list is also full, so the answer shows that the arguments are checked before the search
    // for a free record.
    EXPECT_EQ (conmon_device_list_add (list.get(), nullptr, 0, nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST (ConmonDeviceList, FindsNamesIgnoringCaseWithinTheSameChannelType)
{
    auto list = makeList (8);
    // Added first so that a find which simply returned the first record in use would fail.
    add (list.get(), 2, "Other", 0);
    auto* stageBox = add (list.get(), 2, "Stage-Box", 0);
    auto* sameNameOtherType = add (list.get(), 3, "Stage-Box", 0);

    const conmon_device_key_t lower { 2, "stage-box", 0 };
    EXPECT_EQ (conmon_device_list_find (list.get(), &lower), stageBox);
    EXPECT_EQ (conmon_device_list_find_by_name (list.get(), &lower), stageBox);

    const conmon_device_key_t otherType { 3, "STAGE-BOX", 0 };
    EXPECT_EQ (conmon_device_list_find (list.get(), &otherType), sameNameOtherType);

    const conmon_device_key_t noType { 4, "Stage-Box", 0 };
    EXPECT_EQ (conmon_device_list_find (list.get(), &noType), nullptr);

    // The whole name has to match; a beginning such as "Stage" is not enough.
    const conmon_device_key_t prefix { 2, "Stage", 0 };
    EXPECT_EQ (conmon_device_list_find (list.get(), &prefix), nullptr);

    // The key value counts for find, not for find-by-name.
    const conmon_device_key_t otherKey { 2, "Stage-Box", 9 };
    EXPECT_EQ (conmon_device_list_find (list.get(), &otherKey), nullptr);
    EXPECT_EQ (conmon_device_list_find_by_name (list.get(), &otherKey), stageBox);

    // Only records in use are found.
    conmon_device_list_remove (list.get(), stageBox);
    EXPECT_EQ (conmon_device_list_find (list.get(), &lower), nullptr);
}

// The record stores 31 of the 40 characters, while the key still carries them all. Find has to
// allow for the cut, or a long-named device could not be found by its own key.
TEST (ConmonDeviceList, FindsALongNameByTheKeyItWasAddedWith)
{
    auto list = makeList (2);
    const std::string longName (40, 'L');
    auto* record = add (list.get(), 0, longName.c_str());

    const conmon_device_key_t key { 0, longName.c_str(), 0 };
    EXPECT_EQ (conmon_device_list_find (list.get(), &key), record);
}

TEST (ConmonDeviceList, ClearingFreesEveryRecordAndForeignRecordsAreNotRemoved)
{
    auto list = makeList (3);
    add (list.get(), 0, "A");
    add (list.get(), 0, "B");

    // Has the same key as a record in the list but lives outside it. Removal must go by the
    // record's place and not its key, so both this one and the listed "A" stay.
    conmon_device_t foreign {};
    const conmon_device_key_t key { 0, "A", 0 };
    conmon_device_init (&foreign, &key, 0);
    conmon_device_list_remove (list.get(), &foreign);
    EXPECT_EQ (foreign.flags, 0x27u);
    EXPECT_NE (conmon_device_list_find (list.get(), &key), nullptr);

    conmon_device_list_clear (list.get());

    // Goes over the whole list, including the third record that was never used.
    for (size_t i = 0; i < aud_list_count (list.get()); ++i)
        EXPECT_EQ (conmon_device_list_get (list.get(), i)->flags, 0u) << i;

    EXPECT_EQ (conmon_device_list_find (list.get(), &key), nullptr);
    // Index 3 is the first one past a list of three, and it gives null.
    EXPECT_EQ (conmon_device_list_get (list.get(), 3), nullptr);
    EXPECT_EQ (aud_list_count (nullptr), 0u);
}

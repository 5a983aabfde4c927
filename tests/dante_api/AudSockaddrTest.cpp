/*
 * Checks the IPv4 address helpers: parsing and printing dotted text, building records, reading
 * ports, and comparing records. Addresses are kept in network byte order, while ports go in and
 * out of the functions in host order and are swapped inside the record. The family decides whether
 * a record counts at all: with an unspecified one there is no port, no multicast address, no
 * printed text and no equality.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AudSockaddr.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>

namespace
{
    // Reports a text that does not parse but still returns the record, so the test goes on with
    // the wrong data after the failure.
    aud_sockaddr_t recordOf (const char* text, uint16_t port)
    {
        aud_sockaddr_t record {};
        EXPECT_EQ (aud_sockaddr_from_text (&record, AUD_AF_INET, text, port), AUD_SUCCESS) << text;
        return record;
    }

    std::string textOf (const aud_sockaddr_t& record)
    {
        char text[AUD_SOCKADDR_TEXT_SIZE];
        // The text lives in a local array and is copied into the returned string before that array
        // goes away.
        return aud_sockaddr_to_text (&record, text, sizeof (text));
    }
}

TEST (AudSockaddr, ParsesDottedAddressesIncludingTheBroadcastAddress)
{
    uint32_t address = 0;
    // The broadcast address has all bits set, the value inet_addr uses for failure. Here the
    // status is returned apart from the address, so the two cannot be confused.
    EXPECT_EQ (aud_inet_aton ("255.255.255.255", &address), AUD_SUCCESS);
    EXPECT_EQ (address, 0xFFFFFFFFu);

    EXPECT_EQ (aud_inet_aton ("127.0.0.1", &address), AUD_SUCCESS);
    EXPECT_EQ (address, htonl (0x7F000001u));

    // Exactly four parts from 0 to 255 are accepted, without a leading blank.
    for (const char* bad : { "", "1.2.3", "1.2.3.256", "abc", "1.2.3.4.5", " 1.2.3.4" })
        EXPECT_EQ (aud_inet_aton (bad, &address), AUD_ERR_INVALIDPARAMETER) << '"' << bad << '"';

    EXPECT_EQ (aud_inet_aton (nullptr, &address), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_inet_aton ("1.2.3.4", nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST (AudSockaddr, PrintsAddressesOnlyWhenTheyFit)
{
    char text[16];
    EXPECT_STREQ (aud_inet_ntoa (htonl (0xC0A80101u), text, sizeof (text)), "192.168.1.1");
    EXPECT_EQ (aud_inet_ntoa (htonl (0xC0A80101u), text, 11), nullptr);
    EXPECT_EQ (aud_inet_ntoa (0, nullptr, 16), nullptr);
}

TEST (AudSockaddr, MakesRecordsOfTheIPv4FamilyOnly)
{
    aud_sockaddr_t record {};
    EXPECT_EQ (aud_sockaddr_from_text (&record, AUD_AF_INET, "127.0.0.1", 8900), AUD_SUCCESS);
    EXPECT_EQ (record.length, 16);
    EXPECT_EQ (record.in.family, AUD_AF_INET);
    // The port is stored in network byte order although 8900 was passed in host order.
    EXPECT_EQ (record.in.port, htons (8900));
    EXPECT_EQ (record.in.address, htonl (0x7F000001u));

    // Kept for comparison: the three refused calls below must leave the record as it was. Family 0
    // is invalid, 23 is merely unsupported, and host names are not looked up.
    const auto before = record;
    EXPECT_EQ (aud_sockaddr_from_text (&record, 0, "127.0.0.1", 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_sockaddr_from_text (&record, 23, "127.0.0.1", 1), AUD_ERR_NOTSUPPORTED);
    EXPECT_EQ (aud_sockaddr_from_text (&record, AUD_AF_INET, "localhost", 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_TRUE (aud_sockaddr_same (&record, &before));

    EXPECT_EQ (aud_sockaddr_any (&record, AUD_AF_INET, 4440), AUD_SUCCESS);
    EXPECT_EQ (textOf (record), "0.0.0.0:4440 (len=16)");
    EXPECT_EQ (aud_sockaddr_any (&record, 0, 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_sockaddr_any (&record, 23, 1), AUD_ERR_NOTSUPPORTED);

    // Takes the address in network byte order and the port in host order. 0xE0 is 224 and 0xE8 is
    // 232, which gives 224.0.0.232.
    EXPECT_EQ (aud_sockaddr_from_ipv4 (&record, htonl (0xE00000E8u), 8705), AUD_SUCCESS);
    EXPECT_EQ (textOf (record), "224.0.0.232:8705 (len=16)");
}

TEST (AudSockaddr, PortsBelongToIPv4RecordsOnly)
{
    auto record = recordOf ("127.0.0.1", 8900);
    EXPECT_EQ (aud_sockaddr_get_port (&record), 8900);
    EXPECT_EQ (aud_sockaddr_set_port (&record, 4440), AUD_SUCCESS);
    EXPECT_EQ (aud_sockaddr_get_port (&record), 4440);

    aud_sockaddr_clear (&record);
    EXPECT_EQ (record.in.family, AUD_AF_UNSPEC);
    // 0 serves as "no port" for a cleared record and for null, so it cannot be told from a record
    // whose port is 0.
    EXPECT_EQ (aud_sockaddr_get_port (&record), 0);
    EXPECT_EQ (aud_sockaddr_set_port (&record, 1), AUD_ERR_AFNOSUPPORT);
    EXPECT_EQ (aud_sockaddr_get_port (nullptr), 0);
}

TEST (AudSockaddr, RecognisesMulticastAddresses)
{
    const std::pair<const char*, bool> cases[] =
    {
        { "224.0.0.0", true }, { "224.0.0.232", true }, { "239.255.255.255", true },
        { "223.255.255.255", false }, { "240.0.0.0", false }, { "127.0.0.1", false }
    };

    for (const auto& [text, multicast] : cases)
    {
        const auto record = recordOf (text, 0);
        EXPECT_EQ (aud_sockaddr_is_multicast (&record), multicast) << text;
        EXPECT_EQ (aud_inaddr_is_multicast (record.in.address), multicast) << text;
    }

    aud_sockaddr_t empty {};
    empty.in.address = htonl (0xE0000001u);
    EXPECT_FALSE (aud_sockaddr_is_multicast (&empty));
}

TEST (AudSockaddr, ComparesAddressesOrWholeRecords)
{
    const auto a = recordOf ("127.0.0.1", 1000);
    const auto samePortElsewhere = recordOf ("127.0.0.2", 1000);
    const auto otherPort = recordOf ("127.0.0.1", 2000);
    const aud_sockaddr_t empty {};

    // aud_sockaddr_equal ignores the port, whereas aud_sockaddr_same compares it too.
    EXPECT_TRUE (aud_sockaddr_equal (&a, &otherPort));
    EXPECT_FALSE (aud_sockaddr_equal (&a, &samePortElsewhere));
    EXPECT_FALSE (aud_sockaddr_equal (&a, &empty));
    // An unspecified record equals nothing, not even itself, in either comparison.
    EXPECT_FALSE (aud_sockaddr_equal (&empty, &empty));

    EXPECT_TRUE (aud_sockaddr_same (&a, &a));
    EXPECT_FALSE (aud_sockaddr_same (&a, &otherPort));
    EXPECT_FALSE (aud_sockaddr_same (&a, &empty));
    EXPECT_FALSE (aud_sockaddr_same (&empty, &empty));
    EXPECT_FALSE (aud_sockaddr_same (&a, nullptr));
}

TEST (AudSockaddr, PrintsRecordsWithPortAndLength)
{
    EXPECT_EQ (textOf (recordOf ("127.0.0.1", 8900)), "127.0.0.1:8900 (len=16)");
    EXPECT_EQ (textOf (aud_sockaddr_t {}), "");

    char small[10];
    const auto record = recordOf ("127.0.0.1", 8900);
    EXPECT_STREQ (aud_sockaddr_to_text (&record, small, sizeof (small)), "127.0.0.1");
}

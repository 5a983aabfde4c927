/*
 * Drives the SAP session browser with real datagrams and checks its session list, its reported
 * node changes and its log. A fixture test wraps an SDP text in a SAP header, sends it over
 * loopback, waits for it to arrive and then calls the browser's process function itself, so
 * reports arrive during that call. The node callback appends each report to a list in the order it
 * fires, and tests compare that list. The sender's address matters as much as the packet, because
 * a session belongs to the source that announced it. The last two tests create a browser without
 * the fixture.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AudSockets.h"
#include "dante_api/DbBrowseSap.h"

#include "DanteApiTestSupport.h"
#include "FakeDanteClock.h"
#include "XFreePort.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <poll.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    // The numbers in the origin line are fixed, so two texts differ in origin address and name
    // alone. Same origin with a new name is the same session renamed; a new origin is another
    // session.
    std::string session (const std::string& origin = "192.168.1.10", const std::string& name = "Stage left 1-2")
    {
        return "v=0\r\n"
               "o=- 1311738121 1311738122 IN IP4 " + origin + "\r\n"
               "s=" + name + "\r\n"
               "c=IN IP4 239.69.83.133/32\r\n"
               "t=0 0\r\n"
               "m=audio 5004 RTP/AVP 96\r\n"
               "a=rtpmap:96 L24/48000/2\r\n";
    }

    std::vector<uint8_t> sapPacket (const std::string& sdp, uint8_t hashLow, bool deletion = false)
    {
        const uint8_t header[] { (uint8_t) (deletion ? 0x24 : 0x20), 0, 0x12, hashLow, 192, 168, 1, 10 };
        // The array keeps its terminating zero, which SAP expects after the payload type. That
        // makes it 16 bytes, so the SDP starts at byte 24.
        const char type[] = "application/sdp";
        std::vector<uint8_t> packet (sizeof (header) + sizeof (type) + sdp.size());
        auto end = std::copy (std::begin (header), std::end (header), packet.begin());
        end = std::copy (std::begin (type), std::end (type), end);
        std::copy (sdp.begin(), sdp.end(), end);
        return packet;
    }

    class SapFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ (AUD_SUCCESS, aud_env_new (0, &env));
            // Tests read the recorder through logged() to see why a packet had no effect.
            env->log = log.get();
            ASSERT_EQ (AUD_SUCCESS, db_browse_sap_new (env, &sap));
            // The fixture is both the browser's context and the callback's, so onNode can check
            // that a node carries the right one.
            db_browse_sap_set_context (sap, this);
            db_browse_sap_set_node_changed_callback (sap, &SapFixture::onNode, this);
            port = (uint16_t) XFreePort::XpickFreeUdpPort();
            ASSERT_NE (0, port);
            // Must be set before the open below, which binds the socket; the sender's destination
            // uses the same number.
            sap->port = port;
            loopbackIndex = if_nametoindex ("lo");
            ASSERT_NE (0u, loopbackIndex);

            // The group where the host allows it on loopback; the sender below uses unicast either way.
            const auto opened = db_browse_sap_open (sap, loopbackIndex, "239.255.255.255");
            // The check is on the socket and not on the result code, since a refused group join
            // may still leave a socket that receives unicast.
            ASSERT_NE (AUD_SOCKET_INVALID, db_browse_sap_socket (sap)) << opened;
            ASSERT_EQ (AUD_SUCCESS, aud_socket_open (&sender, AF_INET));
            aud_sockaddr_from_text (&destination, AF_INET, "127.0.0.1", port);
        }

        void TearDown() override
        {
            aud_socket_close (&sender);
            db_browse_sap_delete (sap);
            // The recorder is a member of the fixture, so it is detached before the environment is
            // deleted.
            env->log = nullptr;
            aud_env_delete (env);
        }

        // Searches everything recorded since the test began, so a message from an earlier step
        // matches too.
        bool logged (const std::string& text) const
        {
            for (const auto& line : log.lines)
                if (line.text.find (text) != std::string::npos)
                    return true;

            return false;
        }

        static void onNode (void* context, const db_node_t* node, uint32_t change)
        {
            auto* self = static_cast<SapFixture*> (context);
            // A failed ASSERT leaves this callback only, which keeps a node of another kind from
            // reaching the cast below.
            ASSERT_EQ ((uint32_t) DB_NODE_AES67, node->kind);
            const auto* aes67 = static_cast<const db_aes67_node_t*> (node->node);
            EXPECT_EQ (context, aes67->context);
            // The name is copied now because a removed session does not stay in the list.
            self->changes.push_back ({ change, aes67->parsed.session.sessionName });
        }

        /** Sends a packet and processes it once it has arrived. */
        aud_error_t announce (const std::vector<uint8_t>& packet)
        {
            size_t length = packet.size();
            EXPECT_EQ (AUD_SUCCESS, aud_socket_sendto (sender, packet.data(), &length, &destination));

            pollfd ready { db_browse_sap_socket (sap), POLLIN, 0 };

            // One datagram is sent per process call, so the two stay in step. A lost packet ends
            // as a timeout after two seconds.
            if (poll (&ready, 1, 2000) != 1)
                return AUD_ERR_TIMEDOUT;

            return db_browse_sap_process (db_browse_sap_socket (sap), sap);
        }

        /** Sends the packet from a socket bound to another loopback address, then processes it. */
        aud_error_t announceFrom (const char* loopbackAddress, const std::vector<uint8_t>& packet)
        {
            const int other = socket (AF_INET, SOCK_DGRAM, 0);
            sockaddr_in local {};
            local.sin_family = AF_INET;
            inet_pton (AF_INET, loopbackAddress, &local.sin_addr);
            sockaddr_in target {};
            target.sin_family = AF_INET;
            target.sin_port = htons (port);
            inet_pton (AF_INET, "127.0.0.1", &target.sin_addr);

            // The chain stops at the first failure, so a socket that could not be opened or bound
            // is never sent from. Port 0 in the local address lets the system choose one.
            const bool sent = other >= 0 && bind (other, reinterpret_cast<const sockaddr*> (&local), sizeof (local)) == 0
                              && sendto (other, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*> (&target),
                                         sizeof (target)) == (ssize_t) packet.size();

            // Closed whether or not the send worked; a datagram already sent does not need its
            // socket any more.
            if (other >= 0)
                close (other);

            if (! sent)
                return AUD_ERR_SYSTEM;

            pollfd ready { db_browse_sap_socket (sap), POLLIN, 0 };

            if (poll (&ready, 1, 2000) != 1)
                return AUD_ERR_TIMEDOUT;

            return db_browse_sap_process (db_browse_sap_socket (sap), sap);
        }

        static std::string originNumber (size_t n)
        {
            return "10.1." + std::to_string (n / 250) + "." + std::to_string (n % 250 + 1);
        }

        // Tests move time forward here, so an hour of silence costs no waiting.
        FakeDanteClock clock;
        DanteApiTest::LogRecorder log;
        aud_env_t* env = nullptr;
        db_sap_t* sap = nullptr;
        uint16_t port = 0;
        unsigned int loopbackIndex = 0;
        aud_socket_t sender = AUD_SOCKET_INVALID;
        aud_sockaddr_t destination {};
        // Change kind and session name of each report, oldest first.
        std::vector<std::pair<uint32_t, std::string>> changes;
    };
}

TEST_F (SapFixture, ARepeatedHashRaisesNothingAndANewHashReportsAChange)
{
    ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session(), 0x34)));
    ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session(), 0x34)));
    // Same origin, new name and hash: the entry is updated in place, so the list still holds one
    // session.
    ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session ("192.168.1.10", "Renamed"), 0x35)));

    const std::vector<std::pair<uint32_t, std::string>> expected { { DB_NODE_ADDED, "Stage left 1-2" },
                                                                   { DB_NODE_CHANGED, "Renamed" } };
    EXPECT_EQ (expected, changes);
    EXPECT_EQ (1u, sap->sessions.size());
}

TEST_F (SapFixture, DeletionsRemoveKnownSessionsAndIgnoreUnknownOnes)
{
    // No session with this origin is known, yet the call succeeds; there is just nothing to
    // report.
    ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session ("192.168.1.99"), 0x34, true)));
    EXPECT_TRUE (changes.empty());

    ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session(), 0x34)));
    // The hash is the same as in the packet before but the origin differs, so this is a second
    // session: the hash alone does not identify one.
    ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session ("192.168.1.11"), 0x34)));
    EXPECT_EQ (2u, sap->sessions.size());

    ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session(), 0x36, true)));
    EXPECT_EQ ((uint32_t) DB_NODE_REMOVED, changes.back().first);
    ASSERT_EQ (1u, sap->sessions.size());
    EXPECT_EQ (11, sap->sessions[0]->node.parsed.session.originAddress[3]);
}

TEST_F (SapFixture, ADeletionCountsOnlyFromTheSourceThatAnnouncedTheSession)
{
    ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session(), 0x34)));
    ASSERT_EQ (AUD_SUCCESS, announceFrom ("127.0.0.2", sapPacket (session(), 0x34, true)));
    EXPECT_EQ (1u, sap->sessions.size()) << "another host cannot delete the session";
    EXPECT_EQ (1u, changes.size());

    ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session(), 0x34, true)));
    EXPECT_TRUE (sap->sessions.empty());
    EXPECT_EQ ((uint32_t) DB_NODE_REMOVED, changes.back().first);
}

TEST_F (SapFixture, AFloodFromOneSourceCannotKeepAnotherSourcesNewSessionOut)
{
    // Sends one more session than the whole list can hold, all from 127.0.0.1. Those over the
    // source's limit still return success.
    for (size_t i = 0; i <= DB_SAP_MAX_SESSIONS; ++i)
        ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session (originNumber (i)), 0x34))) << i;

    // One source stops at an eighth of the list, which leaves places free for the newcomer below.
    EXPECT_EQ (DB_SAP_MAX_SESSIONS_PER_SOURCE, sap->sessions.size());

    ASSERT_EQ (AUD_SUCCESS, announceFrom ("127.0.0.2", sapPacket (session ("192.168.7.7", "Genuine"), 0x34)));
    EXPECT_EQ (DB_SAP_MAX_SESSIONS_PER_SOURCE + 1, sap->sessions.size());
    EXPECT_EQ ("Genuine", changes.back().second);
    EXPECT_EQ ((uint32_t) DB_NODE_ADDED, changes.back().first);
}

TEST_F (SapFixture, AnotherSourceCannotChangeASessionButItsAnnouncerCan)
{
    ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session(), 0x34)));
    // From the announcer this packet would be a rename, as the last step shows; here just the
    // source address is different.
    ASSERT_EQ (AUD_SUCCESS, announceFrom ("127.0.0.2", sapPacket (session ("192.168.1.10", "Hijacked"), 0x35)));
    ASSERT_EQ (1u, sap->sessions.size());
    EXPECT_STREQ ("Stage left 1-2", sap->sessions[0]->node.parsed.session.sessionName);
    EXPECT_EQ (1u, changes.size()) << "no change reported";
    EXPECT_TRUE (logged ("ignoring an announcement of a session from another source than its announcer"));

    // The refused packet also had hash 0x35. Had it been remembered, this one would pass for a
    // repeat and raise nothing.
    ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session ("192.168.1.10", "Renamed"), 0x35)));
    EXPECT_STREQ ("Renamed", sap->sessions[0]->node.parsed.session.sessionName);
    EXPECT_EQ ((uint32_t) DB_NODE_CHANGED, changes.back().first);
}

TEST_F (SapFixture, AFullListIsSharedFairlyAmongItsSources)
{
    // Eight sources hold the whole list, 127.0.0.1 to 127.0.0.8, each as much as one source may.
    const auto addressOf = [] (int host)
    {
        in_addr address {};
        inet_pton (AF_INET, ("127.0.0." + std::to_string (host)).c_str(), &address);
        // Stays in network byte order, which is how the announcer field is compared below.
        return (uint32_t) address.s_addr;
    };

    for (size_t i = 0; i < DB_SAP_MAX_SESSIONS; ++i)
    {
        auto* held = new db_sap_session_t {};
        held->announcer = addressOf (1 + (int) (i / DB_SAP_MAX_SESSIONS_PER_SOURCE));
        // Each entry is newer than the one before, so session id 1 is the oldest of all and
        // belongs to the first source.
        held->lastAnnounced = { 1000 + (int32_t) i, 0 };
        held->node.parsed.session.sessionId = i + 1;
        // onNode checks the context on removals as well, so entries made by hand need it too.
        held->node.context = this;
        sap->sessions.push_back (held);
    }

    // A ninth source's genuine session gets in, in place of the oldest session of a source holding the most.
    ASSERT_EQ (AUD_SUCCESS, announceFrom ("127.0.0.9", sapPacket (session ("192.168.7.7", "Genuine"), 0x34)));
    // The removal is reported before the addition, so a listener that counts nodes does not go
    // above the limit.
    ASSERT_EQ (2u, changes.size());
    EXPECT_EQ ((uint32_t) DB_NODE_REMOVED, changes[0].first);
    EXPECT_EQ ((uint32_t) DB_NODE_ADDED, changes[1].first);
    EXPECT_EQ ("Genuine", changes[1].second);
    EXPECT_EQ (DB_SAP_MAX_SESSIONS, sap->sessions.size());
    EXPECT_TRUE (std::none_of (sap->sessions.begin(), sap->sessions.end(),
                               [] (const db_sap_session_t* s) { return s->node.parsed.session.sessionId == 1; }))
        << "the oldest session of the first source made room";

    // Up to its share of the list (1024 / 9 = 113), and no further.
    const auto share = DB_SAP_MAX_SESSIONS / 9;

    // Starts at 1 because the genuine session already counts: 112 more bring the ninth source to
    // 113.
    for (size_t i = 1; i < share; ++i)
        ASSERT_EQ (AUD_SUCCESS, announceFrom ("127.0.0.9", sapPacket (session (originNumber (i)), 0x34))) << i;

    const auto ninth = addressOf (9);
    // Counts afresh at each call, so the same lambda serves before and after the extra packet.
    const auto countOfNinth = [&]
    {
        return (size_t) std::count_if (sap->sessions.begin(), sap->sessions.end(),
                                       [ninth] (const db_sap_session_t* s) { return s->announcer == ninth; });
    };

    EXPECT_EQ (share, countOfNinth());
    // The 114th session is dropped with a log line and a success code; the source's count and the
    // list's size stay as they were.
    ASSERT_EQ (AUD_SUCCESS, announceFrom ("127.0.0.9", sapPacket (session ("192.168.8.8", "One too many"), 0x34)));
    EXPECT_EQ (share, countOfNinth());
    EXPECT_NE ("One too many", changes.back().second);
    EXPECT_EQ (DB_SAP_MAX_SESSIONS, sap->sessions.size());
    EXPECT_TRUE (logged ("session limit of 1024 reached, dropping an announcement"));
}

TEST_F (SapFixture, ASessionSilentForAnHourIsRemovedWithAReport)
{
    ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session(), 0x34)));
    // The first session is now one second short of an hour old when the second one is announced.
    clock.advance (3599 * 1000);
    ASSERT_EQ (AUD_SUCCESS, announce (sapPacket (session ("192.168.1.11"), 0x34)));

    // At exactly 3600 seconds the first session counts as expired, while the second is one second
    // old.
    clock.advance (1000);
    db_browse_sap_expire (sap);
    ASSERT_EQ (1u, sap->sessions.size());
    EXPECT_EQ ((uint32_t) DB_NODE_REMOVED, changes.back().first);
    EXPECT_EQ (11, sap->sessions[0]->node.parsed.session.originAddress[3]);
}

TEST_F (SapFixture, PacketsOver500BytesAreCutBeforeParsing)
{
    // Padding lines fill the packet to exactly 500 bytes; what follows would not parse.
    auto packet = sapPacket (session(), 0x34);
    const std::string pad = "a=x-pad:";

    // The packet starts at 178 bytes. Four lines of 70 bytes bring it to 458, then the room is 32,
    // and a last line of 42 bytes ends exactly at 500.
    while (packet.size() + pad.size() + 3 < DB_SAP_BUFFER_SIZE)
    {
        // Free space less the 8-byte prefix and the 2-byte line break, so a line that uses all the
        // room ends on the limit.
        const auto room = DB_SAP_BUFFER_SIZE - packet.size() - pad.size() - 2;
        const std::string line = pad + std::string (std::min<size_t> (room, 60), 'p') + "\r\n";
        packet.insert (packet.end(), line.begin(), line.end());
    }

    // With a session text of another length the loop can stop a few bytes short, so the exact fill
    // is checked.
    ASSERT_EQ (DB_SAP_BUFFER_SIZE, packet.size());
    const std::string tail = "this line is no SDP at all\r\n";
    packet.insert (packet.end(), tail.begin(), tail.end());

    // Shows that the tail really breaks parsing, so the success below comes from the cut. A copy
    // is parsed, which leaves the packet to be sent untouched.
    auto whole = packet;
    sdp_parsed_structure_t parsed {};
    ASSERT_NE (AUD_SUCCESS, get_sdp_parsed_structure (whole.data(), whole.size(), &parsed));

    ASSERT_EQ (AUD_SUCCESS, announce (packet));
    ASSERT_EQ (1u, changes.size());
    EXPECT_EQ ((uint32_t) DB_NODE_ADDED, changes[0].first);
}

TEST_F (SapFixture, APacketTheParserRefusesIsInvalidData)
{
    // The refusal must go to the log and not to standard output, so the output is captured and has
    // to be empty.
    testing::internal::CaptureStdout();
    // A full 8-byte header with a single byte after it, and so no SDP to parse.
    EXPECT_EQ (AUD_ERR_INVALIDDATA, announce ({ 0x20, 0, 0, 0, 1, 2, 3, 4, 'x' }));
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE (changes.empty());
    EXPECT_TRUE (logged ("get_sdp_parsed_structure : sanity check error"));
    EXPECT_TRUE (logged ("db_browse_sap: failed to parse SAP + SDP packet"));
}

TEST_F (SapFixture, ClearingReportsEverySessionWhenAsked)
{
    announce (sapPacket (session(), 0x34));
    // Drops the report of the addition, so the one counted below is the removal.
    changes.clear();
    db_browse_sap_clear_sessions (sap, true);
    EXPECT_EQ (1u, changes.size());
    EXPECT_TRUE (sap->sessions.empty());

    EXPECT_EQ (AUD_SUCCESS, db_browse_sap_close (sap));
    // The first close gave up the socket, so a second one is an error.
    EXPECT_EQ (AUD_ERR_SOCKTNOSUPPORT, db_browse_sap_close (sap));
}

TEST (DbBrowseSap, OpeningNeedsAnInterfaceTheHostHas)
{
    db_sap_t* sap = nullptr;
    ASSERT_EQ (AUD_SUCCESS, db_browse_sap_new (nullptr, &sap));
    sap->port = (uint16_t) XFreePort::XpickFreeUdpPort();

    // Index 0 is a bad parameter and leaves no socket, while an index in range that the host lacks
    // gives a different error.
    EXPECT_EQ (AUD_ERR_INVALIDPARAMETER, db_browse_sap_open (sap, 0, "239.255.255.255"));
    EXPECT_EQ (AUD_SOCKET_INVALID, db_browse_sap_socket (sap));
    EXPECT_EQ (AUD_ERR_NODEV, db_browse_sap_open (sap, 0x7FFFFFF0, "239.255.255.255"));
    db_browse_sap_delete (sap);
}

TEST (DbBrowseSap, TheSessionListIsCapped)
{
    db_sap_t* sap = nullptr;
    ASSERT_EQ (AUD_SUCCESS, db_browse_sap_new (nullptr, &sap));

    // The entries are all zero and so share one announcer value: the list is full without a single
    // packet.
    for (size_t i = 0; i < DB_SAP_MAX_SESSIONS; ++i)
        sap->sessions.push_back (new db_sap_session_t {});

    int sockets[2];
    // The process function takes the socket as an argument, so a local datagram pair can feed it
    // and the browser needs no open, port or interface.
    ASSERT_EQ (0, socketpair (AF_UNIX, SOCK_DGRAM, 0, sockets));
    const auto packet = sapPacket (session(), 0x34);
    ASSERT_EQ ((ssize_t) packet.size(), send (sockets[1], packet.data(), packet.size(), 0));

    // A full list is no error for the caller: processing succeeds and the size stays at the limit.
    EXPECT_EQ (AUD_SUCCESS, db_browse_sap_process (sockets[0], sap));
    EXPECT_EQ (DB_SAP_MAX_SESSIONS, sap->sessions.size());

    close (sockets[0]);
    close (sockets[1]);
    db_browse_sap_delete (sap);
}

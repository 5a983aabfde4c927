/*
 * Feeds hand-built SAP packets and SDP texts to the parser and checks the results field by field.
 * One valid session serves as the fixture, and the tests swap, add or remove single lines of it,
 * so a changed result can be traced to that line. sap_header_check judges the packet's head,
 * sdp_parse reads the text alone, and get_sdp_parsed_structure does both and narrows the failures
 * to fewer codes. The cases separate three outcomes: a fault that fails the parse, a line that
 * drops out alone, and a misplaced line that ends the parse successfully.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/SapSdpParser.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
    /** A SAP announcement: version 1, hash 0x1234, source 192.168.1.10,
        "application/sdp" and the SDP text. */
    std::vector<uint8_t> sapPacket (const std::string& sdp, uint8_t flags = 0x20, std::vector<uint8_t> authentication = {})
    {
        // The second byte counts the authentication data in 32-bit words, so its length has to be
        // a multiple of 4: eight bytes give 2. The version sits in the top three bits of the
        // flags, which makes 0x20 version 1.
        const uint8_t header[] { flags, (uint8_t) (authentication.size() / 4), 0x12, 0x34, 192, 168, 1, 10 };
        const char type[] = "application/sdp";
        // The size of type includes its terminating NUL, which is part of the packet. Without
        // authentication data the SDP text therefore starts at 8 + 16 = 24, an offset that the
        // tests below rely on.
        std::vector<uint8_t> packet (sizeof (header) + authentication.size() + sizeof (type) + sdp.size());
        auto end = std::copy (std::begin (header), std::end (header), packet.begin());
        end = std::copy (authentication.begin(), authentication.end(), end);
        end = std::copy (type, type + sizeof (type), end);
        std::copy (sdp.begin(), sdp.end(), end);
        return packet;
    }

    // The tests look these lines up by their exact text, so a line changed here has to be changed
    // in their calls too.
    const std::string aes67Session =
        "v=0\r\n"
        "o=- 1311738121 1311738122 IN IP4 192.168.1.10\r\n"
        "s=Stage left 1-2\r\n"
        "i=Two channels of the stage box\r\n"
        "c=IN IP4 239.69.83.133/32\r\n"
        "t=0 0\r\n"
        "a=keywds:Dante\r\n"
        "m=audio 5004 RTP/AVP 96\r\n"
        "i=Channels 1 and 2\r\n"
        "a=recvonly\r\n"
        "a=rtpmap:96 L24/48000/2\r\n"
        "a=ptime:0.125\r\n"
        "a=ts-refclk:ptp=IEEE1588-2008:00-11-22-FF-FE-33-44-55:0\r\n"
        "a=mediaclk:direct=963214424\r\n";

    /** The SDP text's session parsed on its own; the text's result goes to result. */
    sdp_session_t parseSdp (const std::string& text, aud_error_t& result)
    {
        sdp_session_t session {};
        // The parser writes NULs into its input, so it gets a copy of the text. That copy is gone
        // after the return, which means the session's strings must not point into it.
        std::vector<char> buffer (text.begin(), text.end());
        result = sdp_parse (&session, buffer.data(), buffer.size());
        return session;
    }

    // For texts that should parse: a failure is reported together with the text, and the session
    // is returned all the same.
    sdp_session_t parseSdp (const std::string& text)
    {
        aud_error_t result = AUD_SUCCESS;
        auto session = parseSdp (text, result);
        EXPECT_EQ (result, AUD_SUCCESS) << text;
        return session;
    }

    /** The fixture's lines with one line replaced (or, with an empty text, removed) or inserted. */
    std::string withLine (const std::string& text, const std::string& oldLine, const std::string& newLine)
    {
        // The old line has to occur in the text, because the result of the search is used
        // unchecked; the first match counts. The 2 added below skips the line's own "\r\n".
        const auto at = text.find (oldLine + "\r\n");
        return text.substr (0, at) + (newLine.empty() ? "" : newLine + "\r\n") + text.substr (at + oldLine.size() + 2);
    }

    std::string withLineBefore (const std::string& text, const std::string& beforeLine, const std::string& newLine)
    {
        // The text from the found line onwards is kept, so that line follows the new one. It has
        // to occur in the text here as well.
        const auto at = text.find (beforeLine + "\r\n");
        return text.substr (0, at) + newLine + "\r\n" + text.substr (at);
    }

    // As int values the bytes show up as numbers in a failure message, and not as characters.
    std::vector<int> bytesOf (const uint8_t* bytes, size_t n)
    {
        return std::vector<int> (bytes, bytes + n);
    }
}

//==============================================================================
TEST (SapSdpParser, TheHeaderCheckRefusesShortVersionsEncodingsAndEmptyFields)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> packet;
        aud_error_t expected;
    };

    // Changes one byte of a minimal valid packet. Offset 0 holds the flags, 1 the authentication
    // length, 2 and 3 the hash, 4 to 7 the source, 8 to 23 the payload type with its NUL, and the
    // SDP text follows from 24.
    auto patched = [] (size_t at, uint8_t value)
    {
        auto packet = sapPacket ("v=0\n");
        packet[at] = value;
        return packet;
    };

    const auto valid = sapPacket ("v=0\n");
    // The valid packet has 8 + 16 + 4 = 28 bytes, so a cut at 24 leaves no SDP text and one at 20
    // ends inside the payload type. An authentication length of 200 stands for 800 bytes, far past
    // the end. 0x34 is version 1 with the bits 0x10 and 0x04 added, which the check lets pass.
    const Case cases[] = {
        { "valid", valid, AUD_SUCCESS },
        { "eight bytes", std::vector<uint8_t> (valid.begin(), valid.begin() + 8), AUD_ERR_NODATA },
        { "three bytes", std::vector<uint8_t> (valid.begin(), valid.begin() + 3), AUD_ERR_NODATA },
        { "version 2", patched (0, 0x40), AUD_ERR_NOTSUPPORTED },
        { "version 0", patched (0, 0x00), AUD_ERR_NOTSUPPORTED },
        { "compressed", patched (0, 0x21), AUD_ERR_NOTSUPPORTED },
        { "encrypted", patched (0, 0x22), AUD_ERR_NOTSUPPORTED },
        { "address type and deletion bits", patched (0, 0x34), AUD_SUCCESS },
        { "zero hash", [&] { auto p = patched (2, 0); p[3] = 0; return p; }(), AUD_ERR_INVALIDDATA },
        { "zero source", [&] { auto p = valid; std::memset (&p[4], 0, 4); return p; }(), AUD_ERR_INVALIDDATA },
        { "other payload type", patched (20, 'x'), AUD_ERR_INVALIDDATA },
        { "payload type without its NUL", patched (23, ' '), AUD_ERR_INVALIDDATA },
        { "no SDP byte", std::vector<uint8_t> (valid.begin(), valid.begin() + 24), AUD_ERR_INVALIDDATA },
        { "payload type cut", std::vector<uint8_t> (valid.begin(), valid.begin() + 20), AUD_ERR_INVALIDDATA },
        { "authentication skipped", sapPacket ("v=0\n", 0x20, { 1, 2, 3, 4 }), AUD_SUCCESS },
        { "authentication past the end", patched (1, 200), AUD_ERR_INVALIDDATA },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sap_header_check (c.packet.data(), c.packet.size()), c.expected) << c.name;
}

TEST (SapSdpParser, AFailedHeaderCheckIsPrintedAndGivesInvalidData)
{
    auto shortPacket = sapPacket ("v=0\n");
    auto zeroHash = sapPacket ("v=0\n");
    zeroHash[2] = zeroHash[3] = 0;
    auto noType = sapPacket ("v=0\n");
    // Offset 9 is the second letter of the payload type.
    noType[9] = 'X';

    for (auto* packet : { &shortPacket, &zeroHash, &noType })
    {
        sdp_parsed_structure_t parsed {};
        // A length of 8 makes the header check itself answer AUD_ERR_NODATA, as the table above
        // shows. The combined function is expected to turn that into AUD_ERR_INVALIDDATA, the same
        // code as for the other two packets.
        const auto length = packet == &shortPacket ? 8 : packet->size();

        // The caller logs the refusal in its own log; nothing reaches the standard streams.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const auto result = get_sdp_parsed_structure (packet->data(), length, &parsed);
        EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ (result, AUD_ERR_INVALIDDATA);
    }
}

TEST (SapSdpParser, AnAes67AnnouncementFillsTheRecord)
{
    auto packet = sapPacket (aes67Session);
    sdp_parsed_structure_t parsed;
    // The record starts out full of 0xAB, so a field that the parser leaves unset cannot pass for
    // a zero. A caller need not clear the record first.
    std::memset (&parsed, 0xAB, sizeof (parsed));

    ASSERT_EQ (get_sdp_parsed_structure (packet.data(), packet.size(), &parsed), AUD_SUCCESS);

    EXPECT_EQ (parsed.deletion, 0u);
    // Hash and source stay in network byte order in the record. 0xC0A8010A is 192.168.1.10.
    EXPECT_EQ (ntohs (parsed.hash), 0x1234);
    EXPECT_EQ (ntohl (parsed.source), 0xC0A8010Au);

    const auto& s = parsed.session;
    // The flags name the origin, connection, time and media lines. The session name and
    // information were read as well, but add no flag to this value.
    EXPECT_EQ (s.lineFlags, (uint32_t) (SDP_LINE_ORIGIN | SDP_LINE_CONNECTION | SDP_LINE_TIME | SDP_LINE_MEDIA));
    EXPECT_EQ (s.sessionId, 1311738121u);
    EXPECT_EQ (s.sessionVersion, 1311738122u);
    EXPECT_EQ (s.originFamily, 2);
    EXPECT_EQ (bytesOf (s.originAddress, 4), (std::vector<int> { 192, 168, 1, 10 }));
    EXPECT_STREQ (s.originUser, "-");
    EXPECT_STREQ (s.sessionName, "Stage left 1-2");
    EXPECT_STREQ (s.sessionInfo, "Two channels of the stage box");
    EXPECT_EQ (bytesOf (s.connectionAddress, 4), (std::vector<int> { 239, 69, 83, 133 }));
    EXPECT_EQ (s.ttl, 32);
    // The number after the address, 32, is the time to live. Without a further "/count" the line
    // stands for one address.
    EXPECT_EQ (s.numAddresses, 1);
    EXPECT_EQ (s.keyword, 1u);
    EXPECT_EQ (s.attributeFlags, (uint32_t) (SDP_ATTR_RTPMAP | SDP_ATTR_PTIME | SDP_ATTR_TS_REFCLK | SDP_ATTR_MEDIACLK));
    EXPECT_EQ (s.sampleRate, 48000u);
    EXPECT_EQ (s.bitDepth, 24);
    EXPECT_EQ (s.channels, 2);
    // The packet time is kept in microseconds: 0.125 ms becomes 125.
    EXPECT_EQ (s.packetTime, 125u);
    EXPECT_EQ (s.mediaPort, 5004);
    EXPECT_EQ (s.portCount, 1);
    EXPECT_EQ (s.direction, SDP_DIRECTION_RECVONLY);
    EXPECT_EQ (s.mediaFormat, 96);
    // The clock identity has eight bytes, and the FF-FE in its middle is left out, which gives the
    // six bytes of a MAC address.
    EXPECT_EQ (bytesOf (s.ptpGrandmaster, 6), (std::vector<int> { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 }));
    EXPECT_STREQ (s.ptpDomain, "0");
    EXPECT_EQ (s.mediaClockOffset, 963214424u);
    // The same letter "i" fills two fields: before the media line it is the session's information,
    // after it the media title.
    EXPECT_STREQ (s.mediaTitle, "Channels 1 and 2");
}

TEST (SapSdpParser, TheParseEndsLinesInThePacketWithNuls)
{
    auto packet = sapPacket ("v=0\r\no=- 1 1 IN IP4 10.0.0.1\ns=x\r\n\r\nt=0 0\n");
    sdp_parsed_structure_t parsed {};
    ASSERT_EQ (get_sdp_parsed_structure (packet.data(), packet.size(), &parsed), AUD_SUCCESS);

    // A line ending in "\r\n" gets its NUL in place of the "\r" and keeps the "\n"; a line ending
    // in "\n" alone loses that byte. The empty line in between stays as it was.
    const char expected[] = "v=0\0\no=- 1 1 IN IP4 10.0.0.1\0s=x\0\n\r\nt=0 0\0";
    // The text contains NULs, so it is built with an explicit length. The 1 subtracted drops the
    // literal's own terminator.
    EXPECT_EQ (std::string (packet.begin() + 24, packet.end()), std::string (expected, sizeof (expected) - 1));
}

TEST (SapSdpParser, ADeletionIsFlaggedAndAuthenticationDataIsSkipped)
{
    // 0x24 is version 1 plus the deletion bit 0x04. The eight authentication bytes move the SDP
    // text from offset 24 to 32, so reading the session id 7 shows that they were skipped.
    auto packet = sapPacket ("v=0\no=- 7 1 IN IP4 10.0.0.1\ns=x\nt=0 0\n", 0x24, { 0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4 });
    sdp_parsed_structure_t parsed {};

    ASSERT_EQ (get_sdp_parsed_structure (packet.data(), packet.size(), &parsed), AUD_SUCCESS);
    EXPECT_EQ (parsed.deletion, 1u);
    EXPECT_EQ (parsed.session.sessionId, 7u);
}

//==============================================================================
TEST (SapSdpParser, TextsThatCannotBeParsedGiveNotSupported)
{
    struct Case
    {
        const char* name;
        std::string sdp;
        aud_error_t sdpResult;
    };

    // The expected codes are those of sdp_parse alone. Dropping five characters removes exactly
    // "v=0\r\n", so that text begins with its origin line.
    const Case cases[] = {
        { "last line without a line end", aes67Session + "a=sendonly", AUD_ERR_INVALIDDATA },
        { "version 1", withLine (aes67Session, "v=0", "v=1"), AUD_ERR_NOTSUPPORTED },
        { "no version line first", aes67Session.substr (5), AUD_ERR_INVALIDDATA },
        { "no session name after the origin", withLine (aes67Session, "s=Stage left 1-2", ""), AUD_ERR_INVALIDDATA },
        { "no time line", withLine (aes67Session, "t=0 0", ""), AUD_ERR_INVALIDDATA },
        { "a line without its letter", withLine (aes67Session, "a=recvonly", "=recvonly"), AUD_ERR_INVALIDDATA },
        { "a line without a value byte", "v=0\no=", AUD_ERR_INVALIDDATA },
        { "an empty session name", withLine (aes67Session, "s=Stage left 1-2", "s="), AUD_ERR_INVALIDDATA },
        { "a bad origin address", withLine (aes67Session, "o=- 1311738121 1311738122 IN IP4 192.168.1.10",
                                            "o=- 1 1 IN IP4 192.168.1"), AUD_ERR_INVALIDDATA },
        { "a clock identity too short", withLine (aes67Session, "a=ts-refclk:ptp=IEEE1588-2008:00-11-22-FF-FE-33-44-55:0",
                                                  "a=ts-refclk:ptp=IEEE1588-2008:00-11-22-FF"), AUD_ERR_INVALIDDATA },
        { "a packet time without a number", withLine (aes67Session, "a=ptime:0.125", "a=ptime:x"), AUD_ERR_INVALIDDATA },
    };

    for (const auto& c : cases)
    {
        aud_error_t result = AUD_SUCCESS;
        parseSdp (c.sdp, result);
        EXPECT_EQ (result, c.sdpResult) << c.name;

        auto packet = sapPacket (c.sdp);
        sdp_parsed_structure_t parsed {};
        // Whatever code the text gave on its own, the packet function reports
        // AUD_ERR_NOTSUPPORTED. AUD_ERR_INVALIDDATA is thus left for a bad header.
        EXPECT_EQ (get_sdp_parsed_structure (packet.data(), packet.size(), &parsed), AUD_ERR_NOTSUPPORTED) << c.name;
    }
}

TEST (SapSdpParser, UnsupportedLinesDropOutAlone)
{
    // An IPv6 origin is no error: its flag and family stay 0, and the lines after it are still
    // read.
    const auto ip6 = parseSdp (withLine (aes67Session, "o=- 1311738121 1311738122 IN IP4 192.168.1.10",
                                         "o=- 1 1 IN IP6 ::1"));
    EXPECT_EQ (ip6.lineFlags & SDP_LINE_ORIGIN, 0u);
    EXPECT_EQ (ip6.originFamily, 0);
    EXPECT_STREQ (ip6.sessionName, "Stage left 1-2");

    // The added lines come ahead of the fixture's own rtpmap and ts-refclk. As the first accepted
    // value is the one that stays, an unsupported line must not take that place; otherwise the
    // supported one after it would be lost.
    const auto others = parseSdp (withLineBefore (aes67Session, "a=recvonly",
                                                  "a=framecount:6\r\na=rtpmap:96 L20/48000/2\r\n"
                                                  "a=ts-refclk:ptp=IEEE1588-2008:00-11-22-33-44-55-66-77:0\r\n"
                                                  "a=ts-refclk:ptp=IEEE802.1AS-2011:00-11-22-FF-FE-33-44-55"));
    EXPECT_EQ (others.sampleRate, 48000u);
    EXPECT_EQ (others.bitDepth, 24);
    EXPECT_EQ (bytesOf (others.ptpGrandmaster, 6), (std::vector<int> { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 }));

    // A name of 64 characters is dropped whole, not cut, and the parse goes on to the later lines.
    const std::string longName (64, 'n');
    const auto tooLong = parseSdp (withLine (aes67Session, "s=Stage left 1-2", "s=" + longName));
    EXPECT_STREQ (tooLong.sessionName, "");
    EXPECT_EQ (tooLong.lineFlags, (uint32_t) (SDP_LINE_ORIGIN | SDP_LINE_CONNECTION | SDP_LINE_TIME | SDP_LINE_MEDIA));
}

TEST (SapSdpParser, ASecondMediaSectionIsSkippedWhole)
{
    // The second section differs from the first in port, format, title, direction and clock
    // offset, so a leak from it into the record shows in one of the checks below.
    const auto session = parseSdp (aes67Session
                                   + "m=audio 5006 RTP/AVP 97\r\n"
                                     "i=Channels 3 and 4\r\n"
                                     "a=sendonly\r\n"
                                     "a=mediaclk:direct=5\r\n");

    EXPECT_EQ (session.mediaPort, 5004);
    EXPECT_EQ (session.mediaFormat, 96);
    EXPECT_STREQ (session.mediaTitle, "Channels 1 and 2");
    EXPECT_EQ (session.direction, SDP_DIRECTION_RECVONLY);
    EXPECT_EQ (session.mediaClockOffset, 963214424u);
}

TEST (SapSdpParser, AVideoSectionIsSkippedAndTheNextAudioOneIsRead)
{
    // The head ends just before the audio section, so a video section can be placed between the
    // two.
    const std::string head = aes67Session.substr (0, aes67Session.find ("m=audio"));
    const std::string video = "m=video 5008 RTP/AVP 98\r\ni=Camera\r\na=rtpmap:98 L16/90000/1\r\na=sendonly\r\n";

    const auto onlyVideo = parseSdp (head + video);
    EXPECT_EQ (onlyVideo.lineFlags & SDP_LINE_MEDIA, 0u);
    // Although the video section has an rtpmap line, it leaves no attribute flag, and its title
    // and direction are not taken over either.
    EXPECT_EQ (onlyVideo.attributeFlags, 0u);
    EXPECT_STREQ (onlyVideo.mediaTitle, "");
    EXPECT_EQ (onlyVideo.direction, SDP_DIRECTION_NONE);

    // The skipping has to stop at the next media line, and the video section must not count as the
    // one section that is read.
    const auto videoThenAudio = parseSdp (head + video + aes67Session.substr (aes67Session.find ("m=audio")));
    EXPECT_EQ (videoThenAudio.lineFlags & SDP_LINE_MEDIA, (uint32_t) SDP_LINE_MEDIA);
    EXPECT_EQ (videoThenAudio.mediaPort, 5004);
    EXPECT_STREQ (videoThenAudio.mediaTitle, "Channels 1 and 2");
    EXPECT_EQ (videoThenAudio.sampleRate, 48000u);
}

TEST (SapSdpParser, LinesInSdpOrderAreAcceptedAndALineOutOfOrderEndsTheParse)
{
    // Here the connection line comes before the session name. In "/16/3" the first number is the
    // time to live and the second the count of addresses.
    const auto connectionFirst = parseSdp ("v=0\no=- 1 1 IN IP4 10.0.0.1\nc=IN IP4 239.1.2.3/16/3\ns=x\nt=0 0\n");
    EXPECT_EQ (bytesOf (connectionFirst.connectionAddress, 4), (std::vector<int> { 239, 1, 2, 3 }));
    EXPECT_EQ (connectionFirst.ttl, 16);
    EXPECT_EQ (connectionFirst.numAddresses, 3);
    EXPECT_STREQ (connectionFirst.sessionName, "x");

    // An origin after the media section cannot be placed: the parse ends there, successfully.
    const auto ended = parseSdp (aes67Session + "o=- 9 9 IN IP4 10.0.0.2\r\ns=Late\r\na=garbage\r\n");
    // The parse stops at the misplaced origin, so the late name and the meaningless attribute
    // after it have no effect.
    EXPECT_EQ (ended.sessionId, 1311738121u);
    EXPECT_STREQ (ended.sessionName, "Stage left 1-2");

    // Covers the optional lines: two repeat lines, a time zone line, a session-wide direction, and
    // connection and bandwidth lines inside the media section. "6000/2" gives port 6000 and a
    // count of 2, and of the formats 97 and 98 the first is kept.
    const auto repeats = parseSdp ("v=0\no=- 1 1 IN IP4 10.0.0.1\ns=x\nt=0 0\nr=7d 1h 0 25h\nr=7d 1h 0 26h\n"
                                   "z=0 0\na=sendrecv\nm=audio 6000/2 RTP/AVP 97 98\nc=IN IP4 239.1.1.1\nb=AS:1\n");
    EXPECT_EQ (repeats.direction, SDP_DIRECTION_SENDRECV);
    EXPECT_EQ (repeats.mediaPort, 6000);
    EXPECT_EQ (repeats.portCount, 2);
    EXPECT_EQ (repeats.mediaFormat, 97);
    EXPECT_EQ (repeats.numAddresses, 1);
    EXPECT_EQ (repeats.lineFlags, (uint32_t) (SDP_LINE_ORIGIN | SDP_LINE_CONNECTION | SDP_LINE_TIME | SDP_LINE_MEDIA));
}

TEST (SapSdpParser, RepeatedAttributesKeepTheFirstValue)
{
    // The fixture already has a session-wide connection address, so this second one, inside the
    // media section, must not replace it.
    auto text = withLineBefore (aes67Session, "a=recvonly", "c=IN IP4 239.9.9.9");
    // The point of insertion lies after the fixture's own rtpmap and ptime, which makes the added
    // ones the repeats.
    text = withLineBefore (text, "a=ts-refclk:ptp=IEEE1588-2008:00-11-22-FF-FE-33-44-55:0", "a=rtpmap:96 L16/96000/8\r\na=ptime:1");
    const auto session = parseSdp (text);

    EXPECT_EQ (session.sampleRate, 48000u);
    EXPECT_EQ (session.channels, 2);
    EXPECT_EQ (session.packetTime, 125u);
    EXPECT_EQ (bytesOf (session.connectionAddress, 4), (std::vector<int> { 239, 69, 83, 133 }));
    EXPECT_EQ (session.mediaClockOffset, 963214424u);
}

TEST (SapSdpParser, AttributesAreReadAsTheirFormsSay)
{
    struct Case
    {
        const char* name;
        std::string line;
        uint32_t packetTime;
        std::string domain;
        uint32_t keyword;
    };

    // Each row changes one line and lists all three results; 125, "0" and 1 are what the unchanged
    // fixture gives. Times are cut, not rounded up: 0.3333 ms is 333.3 microseconds and becomes
    // 333. The domain name is cut to 15 characters. A keyword matches if it is a leading part of
    // "Dante", case included, so "Dan" does, while "Dantes" and "dante" do not.
    const Case cases[] = {
        { "packet time in whole milliseconds", "a=ptime:1", 1000, "0", 1 },
        { "a quarter millisecond", "a=ptime:0.25", 250, "0", 1 },
        { "half a millisecond", "a=ptime:0.5", 500, "0", 1 },
        { "a third, cut below a microsecond", "a=ptime:0.3333", 333, "0", 1 },
        { "one and a half", "a=ptime:1.5", 1500, "0", 1 },
        { "domain number", "a=ts-refclk:ptp=IEEE1588-2008:00-11-22-FF-FE-33-44-55:domain-nmbr=5", 125, "5", 1 },
        { "domain name cut", "a=ts-refclk:ptp=IEEE1588-2008:00-11-22-FF-FE-33-44-55:domain-name=studio-floor-one-a",
          125, "studio-floor-on", 1 },
        { "no domain", "a=ts-refclk:ptp=IEEE1588-2008:00-11-22-ff-fe-33-44-55", 125, "", 1 },
        { "leading part of the keyword", "a=keywds:Audio Dan", 125, "0", 1 },
        { "keyword not a leading part", "a=keywds:Dantes dante", 125, "0", 0 },
    };

    for (const auto& c : cases)
    {
        std::string text = aes67Session;

        // rfind with position 0 looks at the start of the line alone, so this is a prefix test
        // that picks the fixture line to replace.
        if (c.line.rfind ("a=ptime", 0) == 0)
            text = withLine (text, "a=ptime:0.125", c.line);
        else if (c.line.rfind ("a=ts-refclk", 0) == 0)
            text = withLine (text, "a=ts-refclk:ptp=IEEE1588-2008:00-11-22-FF-FE-33-44-55:0", c.line);
        else
            text = withLine (text, "a=keywds:Dante", c.line);

        const auto session = parseSdp (text);
        EXPECT_EQ (session.packetTime, c.packetTime) << c.name;
        EXPECT_EQ (std::string (session.ptpDomain), c.domain) << c.name;
        EXPECT_EQ (session.keyword, c.keyword) << c.name;
    }
}

TEST (SapSdpParser, LongAndCrowdedLinesAreTooLong)
{
    // Eleven words on one keyword line leave the keyword at 0, yet the parse as a whole still has
    // to succeed.
    const std::string crowded = "a=keywds:a b c d e f g h i j k";
    const auto session = parseSdp (withLine (aes67Session, "a=keywds:Dante", crowded));
    EXPECT_EQ (session.keyword, 0u);

    // This origin line is 142 characters long and is ignored without failing the parse.
    const std::string longOrigin = "o=" + std::string (120, 'u') + " 1 1 IN IP4 10.0.0.1";
    const auto ignored = parseSdp (withLine (aes67Session, "o=- 1311738121 1311738122 IN IP4 192.168.1.10", longOrigin));
    EXPECT_EQ (ignored.lineFlags & SDP_LINE_ORIGIN, 0u);

    // With 20 letters the line itself is accepted, and only the user name is shortened, to 15
    // characters.
    const auto cutUser = parseSdp (withLine (aes67Session, "o=- 1311738121 1311738122 IN IP4 192.168.1.10",
                                             "o=" + std::string (20, 'u') + " 1 1 IN IP4 10.0.0.1"));
    EXPECT_EQ (std::string (cutUser.originUser), std::string (15, 'u'));
}

TEST (SapSdpParser, NumberTokensAreWholeDecimalsWithinTheirRange)
{
    struct Case
    {
        const char* token;
        bool u8;
        bool u16;
        bool u64;
    };

    // The rows go in pairs around each limit: 255 and 256, 65535 and 65536, and the largest 64-bit
    // value and the one after it. The rows with a sign, a leading space or a trailing letter are
    // forms that strtoull would accept at least in part, so a parser built on it needs checks of
    // its own.
    const Case cases[] = {
        { "0", true, true, true },
        { "255", true, true, true },
        { "256", false, true, true },
        { "65535", false, true, true },
        { "65536", false, false, true },
        { "18446744073709551615", false, false, true },
        { "18446744073709551616", false, false, false },
        { "", false, false, false },
        { "+1", false, false, false },
        { " 1", false, false, false },
        { "1x", false, false, false },
        { "-0", false, false, false },
    };

    for (const auto& c : cases)
    {
        uint8_t u8 = 0;
        uint16_t u16 = 0;
        uint64_t u64 = 0;
        EXPECT_EQ (sdp_parse_u8 (c.token, &u8), c.u8) << c.token;
        EXPECT_EQ (sdp_parse_u16 (c.token, &u16), c.u16) << c.token;
        EXPECT_EQ (sdp_parse_u64 (c.token, &u64), c.u64) << c.token;
    }

    // The table tests acceptance alone. This reads the largest value back, to show that it arrives
    // without wrapping or being clipped.
    uint64_t largest = 0;
    ASSERT_TRUE (sdp_parse_u64 ("18446744073709551615", &largest));
    EXPECT_EQ (largest, UINT64_MAX);
}

TEST (SapSdpParser, NullArgumentsAreRefusedQuietly)
{
    auto packet = sapPacket (aes67Session);
    sdp_parsed_structure_t parsed {};
    char text[] = "v=0\n";

    testing::internal::CaptureStdout();
    // The length is not 0, so the null pointer is the reason for the refusal.
    EXPECT_EQ (get_sdp_parsed_structure (nullptr, 30, &parsed), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (get_sdp_parsed_structure (packet.data(), packet.size(), nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ (sap_header_check (nullptr, 30), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (sdp_parse (nullptr, text, 4), AUD_ERR_INVALIDPARAMETER);
    // An empty text counts as bad data and not as a bad parameter, unlike the null session above.
    EXPECT_EQ (sdp_parse (&parsed.session, text, 0), AUD_ERR_INVALIDDATA);
}

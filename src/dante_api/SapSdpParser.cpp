/*
 * Turns a SAP announcement packet into a session record. The packet header is checked first; then
 * the SDP text behind it is cut into lines in place, each line is matched to a row of
 * sdp_line_table, and that row's parser fills its part of the session. The flags in the session
 * record which lines and attributes were accepted, and the parsers read them to turn away
 * duplicates, so the session must be zeroed before parsing. Some errors only drop a line or its
 * section, while others end the whole parse; the code a parser returns decides which.
 */
#include "dante_api/SapSdpParser.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudSockaddr.h"
#include "dante_api/AudStrings.h"
#include "dante_api/AudTextScan.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace
{
    // One byte of flags, one for the length of the authentication data, two of hash and four of
    // source address.
    constexpr size_t sapFixedHeaderSize = 8;
    constexpr char sdpPayloadType[] = "application/sdp";     // with its NUL: 16 bytes
    constexpr size_t maximumTokenText = 127;
    constexpr int maximumTokens = 10;

    //==============================================================================
    /** Words of a line's value, split in a copy of at most 127 characters. */
    struct Tokens
    {
        // The items point into this copy, so they are valid only while this object lives, and a
        // copied object would still point into the old one. Only the first count items are set.
        char copy[maximumTokenText + 1];
        char* items[maximumTokens];
        int count = 0;

        bool is (int index, const char* text) const
        {
            // An index past the last word gives false, so callers may test a word before they know
            // it exists.
            return index < count && std::strcmp (items[index], text) == 0;
        }
    };

    bool isSeparator (char c, const char* separators)
    {
        // strchr also finds the terminating NUL. Without the test for 0, the end of the text would
        // count as a separator and split would run past it.
        return separators == nullptr ? aud_is_space (c) : (c != 0 && std::strchr (separators, c) != nullptr);
    }

    /** Splits at the separators (null: white space), dropping empty parts:
        TRUNCATED for a text above 127 characters or more than 10 parts. */
    aud_error_t split (const char* text, const char* separators, Tokens& tokens)
    {
        // Looking at 128 characters is enough to tell that a text is too long.
        const auto length = strnlen (text, maximumTokenText + 1);

        if (length > maximumTokenText)
            return AUD_ERR_TRUNCATED;

        std::memcpy (tokens.copy, text, length);
        tokens.copy[length] = 0;
        tokens.count = 0;

        for (char* p = tokens.copy;;)
        {
            while (isSeparator (*p, separators))
                ++p;

            if (*p == 0)
                return AUD_SUCCESS;

            // Reached only when an eleventh part begins; trailing separators after the tenth do no
            // harm.
            if (tokens.count == maximumTokens)
                return AUD_ERR_TRUNCATED;

            tokens.items[tokens.count++] = p;

            while (*p != 0 && ! isSeparator (*p, separators))
                ++p;

            // At the end of the text p stays on the NUL, so the next round returns.
            if (*p != 0)
                *p++ = 0;
        }
    }

    /** One "%u" of scanf (white space, sign, digits), clamped to 32 bits. */
    bool scanUnsigned (const char*& text, uint32_t& value)
    {
        char* end = nullptr;
        errno = 0;
        const auto number = aud_strtoull (text, &end, 10);

        if (end == text)
            return false;

        // A minus sign wraps as in scanf, so the size test looks at the magnitude: "-1" has
        // magnitude 1, fits, and gives 4294967295. "5000000000" does not fit and is clamped to the
        // same value.
        const bool negative = aud_first_nonspace (text) == '-';
        const bool tooLarge = errno == ERANGE || (negative ? (0 - number) > UINT32_MAX : number > UINT32_MAX);
        value = tooLarge ? UINT32_MAX : (uint32_t) number;
        // Moves the caller's position behind the number; on failure both the position and the
        // value stay as they were.
        text = end;
        return true;
    }

    // Moves the position behind the literal only on a match, so calls can be chained with
    // scanUnsigned to follow a format piece by piece.
    bool expect (const char*& text, const char* literal)
    {
        const char* after = aud_skip_prefix (text, literal);

        if (after == nullptr)
            return false;

        text = after;
        return true;
    }

    bool storeAddress (const char* text, uint8_t* address)
    {
        uint32_t parsed = 0;

        if (aud_inet_aton (text, &parsed) != AUD_SUCCESS)
            return false;

        std::memcpy (address, &parsed, 4);
        return true;
    }

    //==============================================================================
    aud_error_t parseOrigin (sdp_session_t* session, const char* line)
    {
        const char* value = aud_skip_prefix (line, "o=");

        if (value == nullptr)
            return AUD_ERR_INVALIDDATA;

        Tokens tokens;

        if (const auto error = split (value, nullptr, tokens))
            return error;

        if (tokens.count != 6)
            return AUD_ERR_INVALIDDATA;

        if (! tokens.is (3, "IN") || ! tokens.is (4, "IP4"))
            return AUD_ERR_NOTSUPPORTED;

        // Everything is parsed into locals before the session is touched, so a rejected line
        // leaves no half-written origin behind.
        uint8_t address[4] = {};
        uint64_t id = 0, version = 0;

        if (! storeAddress (tokens.items[5], address)
            || ! sdp_parse_u64 (tokens.items[1], &id) || ! sdp_parse_u64 (tokens.items[2], &version))
            return AUD_ERR_INVALIDDATA;

        session->originFamily = AUD_AF_INET;
        std::memcpy (session->originAddress, address, 4);
        session->sessionId = id;
        session->sessionVersion = version;
        aud_strlcpy (session->originUser, tokens.items[0], sizeof (session->originUser));
        session->lineFlags |= SDP_LINE_ORIGIN;
        return AUD_SUCCESS;
    }

    // An empty value is INVALIDDATA and ends the whole parse, while one that does not fit the
    // field with its terminator is TRUNCATED and costs only this line.
    aud_error_t parseText (const char* line, const char* prefix, char* field, size_t size)
    {
        const char* value = aud_skip_prefix (line, prefix);

        if (value == nullptr || *value == 0)
            return AUD_ERR_INVALIDDATA;

        if (std::strlen (value) >= size)
            return AUD_ERR_TRUNCATED;

        aud_strlcpy (field, value, size);
        return AUD_SUCCESS;
    }

    aud_error_t parseSessionName (sdp_session_t* session, const char* line)
    {
        return parseText (line, "s=", session->sessionName, sizeof (session->sessionName));
    }

    aud_error_t parseSessionInfo (sdp_session_t* session, const char* line)
    {
        return parseText (line, "i=", session->sessionInfo, sizeof (session->sessionInfo));
    }

    // Shares the letter "i" with the session info; the table row, and so the place in the text,
    // decides which of the two parsers runs.
    aud_error_t parseMediaTitle (sdp_session_t* session, const char* line)
    {
        return parseText (line, "i=", session->mediaTitle, sizeof (session->mediaTitle));
    }

    aud_error_t parseConnection (sdp_session_t* session, const char* line)
    {
        const char* value = aud_skip_prefix (line, "c=");

        if (value == nullptr)
            return AUD_ERR_INVALIDDATA;

        // The flag covers the whole session, so the first accepted connection line wins, whether
        // it stands before or inside a media section.
        if ((session->lineFlags & SDP_LINE_CONNECTION) != 0)
            return AUD_ERR_ALREADY;

        Tokens tokens;

        if (const auto error = split (value, nullptr, tokens))
            return error;

        if (tokens.count < 1)
            return AUD_ERR_INVALIDDATA;

        // Tested before the word count, so that a line for another network type is dropped and
        // does not end the parse.
        if (! tokens.is (0, "IN"))
            return AUD_ERR_NOTSUPPORTED;

        if (tokens.count != 3)
            return AUD_ERR_INVALIDDATA;

        if (! tokens.is (1, "IP4"))
            return AUD_ERR_NOTSUPPORTED;

        Tokens parts;

        if (const auto error = split (tokens.items[2], "/", parts))
            return error;

        uint8_t address[4] = {};
        uint8_t ttl = 0, numAddresses = 1;

        if (parts.count < 1 || parts.count > 3
            || ! storeAddress (parts.items[0], address)
            || (parts.count > 1 && ! sdp_parse_u8 (parts.items[1], &ttl))
            || (parts.count > 2 && ! sdp_parse_u8 (parts.items[2], &numAddresses)))
            return AUD_ERR_INVALIDDATA;

        std::memcpy (session->connectionAddress, address, 4);
        session->ttl = ttl;
        session->numAddresses = numAddresses;
        session->lineFlags |= SDP_LINE_CONNECTION;
        return AUD_SUCCESS;
    }

    aud_error_t parseTime (sdp_session_t* session, const char* line)
    {
        const char* value = aud_skip_prefix (line, "t=");

        if (value == nullptr)
            return AUD_ERR_INVALIDDATA;

        // A second time line is turned away, and with it the repeat lines of its section.
        if ((session->lineFlags & SDP_LINE_TIME) != 0)
            return AUD_ERR_ALREADY;

        // Start and stop are read but not kept: announcements are permanent sessions.
        uint32_t start = 0;

        if (! scanUnsigned (value, start))
            return AUD_ERR_INVALIDDATA;

        session->lineFlags |= SDP_LINE_TIME;
        return AUD_SUCCESS;
    }

    aud_error_t parseMedia (sdp_session_t* session, const char* line)
    {
        const char* value = aud_skip_prefix (line, "m=");

        if (value == nullptr)
            return AUD_ERR_INVALIDDATA;

        Tokens tokens;

        if (const auto error = split (value, nullptr, tokens))
            return error;

        // In "m=audio 5004 RTP/AVP 97" the fourth word is the payload type that parseRtpMap later
        // compares with. Further formats after it are not read.
        if (tokens.count < 4)
            return AUD_ERR_INVALIDDATA;

        // Other media, such as video, drop out together with their whole section, as does a second
        // audio section below.
        if (! tokens.is (0, "audio") || ! tokens.is (2, "RTP/AVP"))
            return AUD_ERR_NOTSUPPORTED;

        if ((session->lineFlags & SDP_LINE_MEDIA) != 0)
            return AUD_ERR_ALREADY;

        Tokens ports;
        uint16_t port = 0, portCount = 1;
        uint8_t format = 0;

        // "5004/2" gives port 5004 and a count of 2; a port alone counts as 1.
        if (split (tokens.items[1], "/", ports) != AUD_SUCCESS || ports.count < 1 || ports.count > 2
            || ! sdp_parse_u16 (ports.items[0], &port)
            || (ports.count > 1 && ! sdp_parse_u16 (ports.items[1], &portCount))
            || ! sdp_parse_u8 (tokens.items[3], &format))
            return AUD_ERR_INVALIDDATA;

        session->mediaPort = port;
        session->portCount = portCount;
        session->mediaFormat = format;
        session->lineFlags |= SDP_LINE_MEDIA;
        return AUD_SUCCESS;
    }

    //==============================================================================
    aud_error_t parseKeywords (sdp_session_t* session, const char* attribute)
    {
        const char* colon = std::strchr (attribute, ':');

        if (colon == nullptr)
            return AUD_ERR_INVALIDDATA;

        Tokens words;

        if (const auto error = split (colon + 1, nullptr, words))
            return error;

        for (int i = 0; i < words.count; ++i)
        {
            const auto length = std::strlen (words.items[i]);

            // Matches "Dante" and also a shorter beginning of it, such as "Dan"; case matters.
            if (length <= 5 && std::strncmp (words.items[i], "Dante", length) == 0)
                session->keyword = 1;
        }

        return AUD_SUCCESS;
    }

    aud_error_t parseRtpMap (sdp_session_t* session, const char* line)
    {
        // The flag is set only by a map that was taken, so a map passed over or refused leaves
        // room for a later one.
        if ((session->attributeFlags & SDP_ATTR_RTPMAP) != 0)
            return AUD_ERR_ALREADY;

        // "a=rtpmap:%u L%u/%u/%u"; a map of another form is not ours and is passed over.
        const char* p = line;
        uint32_t payloadType = 0, bitDepth = 0, sampleRate = 0, channels = 0;

        if (! expect (p, "a=rtpmap:") || ! scanUnsigned (p, payloadType))
            return AUD_SUCCESS;

        // Mirrors the blank in the format above: any amount of white space may stand before the
        // "L".
        p = aud_skip_space (p);

        if (! expect (p, "L") || ! scanUnsigned (p, bitDepth) || ! expect (p, "/") || ! scanUnsigned (p, sampleRate)
            || ! expect (p, "/") || ! scanUnsigned (p, channels))
            return AUD_SUCCESS;

        // "a=rtpmap:97 L24/48000/2" is taken only when the media line gave format 97, so that line
        // has to be parsed before. It then sets 24 bits, 48000 Hz and 2 channels.
        if (payloadType != session->mediaFormat || (bitDepth != 16 && bitDepth != 24 && bitDepth != 32))
            return AUD_ERR_NOTSUPPORTED;

        session->sampleRate = sampleRate;
        session->bitDepth = (uint16_t) bitDepth;
        session->channels = (uint16_t) channels;
        session->attributeFlags |= SDP_ATTR_RTPMAP;
        return AUD_SUCCESS;
    }

    /** Up to three digits after the point as thousandths of a millisecond:
        "125" is 125 us, "25" 250 us, "5" 500 us; further digits are below a
        microsecond and dropped. */
    uint32_t readFraction (const char* digits)
    {
        uint32_t microseconds = 0;
        int place = 0;

        for (; place < 3 && *digits >= '0' && *digits <= '9'; ++place, ++digits)
            microseconds = microseconds * 10 + (uint32_t) (*digits - '0');

        // Pads short fractions to three places: "25" leaves the first loop as 25 after two places
        // and becomes 250 here. Without this step it would read as 25 us.
        for (; place < 3; ++place)
            microseconds *= 10;

        return microseconds;
    }

    aud_error_t parsePacketTime (sdp_session_t* session, const char* line)
    {
        if ((session->attributeFlags & SDP_ATTR_PTIME) != 0)
            return AUD_ERR_ALREADY;

        const char* p = line;
        uint32_t milliseconds = 0;

        if (! expect (p, "a=ptime:") || ! scanUnsigned (p, milliseconds))
            return AUD_ERR_INVALIDDATA;

        // Computed in 64 bits because the milliseconds may already fill 32. "0.125" gives 0 + 125
        // = 125 us, "1" gives 1000, and anything above 32 bits is clamped.
        uint64_t microseconds = (uint64_t) milliseconds * 1000;

        if (*p == '.')
            microseconds += readFraction (p + 1);

        session->packetTime = microseconds > UINT32_MAX ? UINT32_MAX : (uint32_t) microseconds;
        session->attributeFlags |= SDP_ATTR_PTIME;
        return AUD_SUCCESS;
    }

    // Takes the text behind "ts-refclk:ptp=", as in "IEEE1588-2008:02-00-00-FF-FE-12-34-56:0". The
    // colon can separate the parts because the identity uses dashes.
    aud_error_t parseReferenceClock (sdp_session_t* session, const char* clock)
    {
        if ((session->attributeFlags & SDP_ATTR_TS_REFCLK) != 0)
            return AUD_ERR_ALREADY;

        Tokens parts;

        if (const auto error = split (clock, ":", parts))
            return error;

        if (parts.count < 1)
            return AUD_ERR_INVALIDDATA;

        if (! parts.is (0, "IEEE1588-2008"))
            return AUD_ERR_NOTSUPPORTED;

        uint8_t identity[8] = {};

        if (parts.count < 2 || aud_hex_sep_to_bytes (parts.items[1], identity, 8, '-', 1) < 8)
            return AUD_ERR_INVALIDDATA;

        // A clock identity made from a MAC address has FF FE in its middle.
        if (identity[3] != 0xFF || identity[4] != 0xFE)
            return AUD_ERR_NOTSUPPORTED;

        // Leaving out the two middle bytes gives back the MAC address: 02-00-00-FF-FE-12-34-56
        // becomes 02:00:00:12:34:56.
        const uint8_t mac[6] = { identity[0], identity[1], identity[2], identity[5], identity[6], identity[7] };
        std::memcpy (session->ptpGrandmaster, mac, sizeof (mac));

        // The domain is optional and stays empty when absent. "0", "domain-nmbr=0" and
        // "domain-name=0" all store "0".
        const char* domain = "";

        if (parts.count > 2)
        {
            domain = parts.items[2];

            if (const char* number = aud_skip_prefix (domain, "domain-nmbr="))
                domain = number;
            else if (const char* name = aud_skip_prefix (domain, "domain-name="))
                domain = name;
        }

        aud_strlcpy (session->ptpDomain, domain, sizeof (session->ptpDomain));
        session->attributeFlags |= SDP_ATTR_TS_REFCLK;
        return AUD_SUCCESS;
    }

    aud_error_t parseMediaClock (sdp_session_t* session, const char* line)
    {
        if ((session->attributeFlags & SDP_ATTR_MEDIACLK) != 0)
            return AUD_ERR_ALREADY;

        const char* p = line;
        uint32_t offset = 0;

        // Only the "direct=" form is read; another media clock form is INVALIDDATA and ends the
        // parse.
        if (! expect (p, "a=mediaclk:direct=") || ! scanUnsigned (p, offset))
            return AUD_ERR_INVALIDDATA;

        session->mediaClockOffset = offset;
        session->attributeFlags |= SDP_ATTR_MEDIACLK;
        return AUD_SUCCESS;
    }

    // Serves the attribute rows of both the session and the media sections. Attributes with a
    // value are recognised by prefix and handed on, some as the whole line and some as the rest
    // after the prefix, as each parser expects.
    aud_error_t parseAttribute (sdp_session_t* session, const char* line)
    {
        const char* attribute = aud_skip_prefix (line, "a=");

        if (attribute == nullptr)
            return AUD_ERR_INVALIDDATA;

        if (aud_skip_prefix (attribute, "keywds") != nullptr)
            return parseKeywords (session, attribute);

        if (aud_skip_prefix (attribute, "rtpmap") != nullptr)
            return parseRtpMap (session, line);

        // Directions have no value, so they must match in full. No flag guards them: the last one
        // given wins.
        if (std::strcmp (attribute, "sendonly") == 0)
            session->direction = SDP_DIRECTION_SENDONLY;
        else if (std::strcmp (attribute, "recvonly") == 0)
            session->direction = SDP_DIRECTION_RECVONLY;
        else if (std::strcmp (attribute, "sendrecv") == 0)
            session->direction = SDP_DIRECTION_SENDRECV;
        else if (aud_skip_prefix (attribute, "ptime") != nullptr)
            return parsePacketTime (session, line);
        else if (const char* clock = aud_skip_prefix (attribute, "ts-refclk:ptp="))
            return parseReferenceClock (session, clock);
        else if (aud_skip_prefix (attribute, "mediaclk") != nullptr)
            return parseMediaClock (session, line);
        else
            return AUD_ERR_NOTSUPPORTED;

        return AUD_SUCCESS;
    }

    //==============================================================================
    /** Hands out the lines of an SDP text, ending each in place with a NUL. */
    class LineReader
    {
    public:
        enum class Result { line, end, malformed };

        // Keeps the caller's buffer without copying it. The buffer must be writable and outlive
        // the reader and each line it handed out.
        LineReader (char* textToRead, size_t textLength) : text (textToRead), length (textLength) {}

        Result next (char& letter, const char*& line)
        {
            if (position >= length)
                return Result::end;

            char* start = text + position;

            // The shortest line is three bytes: letter, "=" and a line end.
            if (length - position < 3 || ! isLetter (start[0]) || start[1] != '=')
                return Result::malformed;

            size_t end = position + 2;

            while (end < length && text[end] != '\r' && text[end] != '\n')
                ++end;

            // The last line needs its line end too, as that is the byte overwritten by the
            // terminator; nothing is written beyond the given length.
            if (end == length)
                return Result::malformed;

            text[end] = 0;
            position = end + 1;

            // Takes the second half of a CR LF pair and any blank lines, so the next call starts
            // at a letter or at the end.
            while (position < length && (text[position] == '\r' || text[position] == '\n'))
                ++position;

            letter = start[0];
            line = start;
            return Result::line;
        }

    private:
        static bool isLetter (char c)  { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

        char* text;
        size_t length;
        size_t position = 0;
    };

    /** Walks the line table as lines arrive: which row takes a line, which
        section it belongs to. */
    class OrderWalker
    {
    public:
        // Also the value of sectionStart while no section is open.
        static constexpr int noRow = -1;

        /** The row for a line of this letter, the end row's index when the
            line cannot follow, or noRow when a required row was skipped. */
        int place (char letter)
        {
            // Moves forward through the table until a row takes the line, going back only to the
            // start of a section that has just ended. After a media section's attributes, another
            // "m" runs off the section's last row, returns to the media row and opens a new
            // section there.
            for (;;)
            {
                const auto& row = sdp_line_table[index];

                // The index stays on the end row. An open section was closed on the way and
                // returns only once, so the walk ends here for a letter no row takes.
                if (row.letter == 0)
                    return index;

                // Rows inside a section match only while it is open, so a "repeat" line cannot
                // follow once the time section has been left.
                if (row.letter == letter && (isSectionOpen() || (row.flags & SDP_ROW_IN_SECTION) == 0))
                {
                    seen = true;

                    if ((row.flags & SDP_ROW_STARTS_SECTION) != 0)
                    {
                        ++sectionCount;
                        sectionStart = index;
                        // Returns the section's first row and moves on to the row after it, where
                        // the next line is looked for.
                        return index++;
                    }

                    // A repeating row stays current for more lines of its letter; another row is
                    // left at once, so a second such line has to fit a later row.
                    if ((row.flags & SDP_ROW_REPEATS) != 0)
                        return index;

                    return index++;
                }

                if (row.letter != letter && (row.flags & SDP_ROW_REQUIRED) != 0 && ! seen)
                    return noRow;

                ++index;
                seen = false;

                const auto& following = sdp_line_table[index];

                if (isSectionOpen() && (following.letter == 0 || (following.flags & SDP_ROW_IN_SECTION) == 0))
                {
                    // The section is over: a further one may start at its first row.
                    ++sectionCount;
                    index = sectionStart;
                    sectionStart = noRow;
                    // The section's first row was matched when it opened. Without this, an "a"
                    // line after the time section would fail at the required time row.
                    seen = true;
                }
            }
        }

        bool isSectionOpen() const noexcept    { return sectionStart != noRow; }
        uint32_t getSectionCount() const noexcept { return sectionCount; }

    private:
        int index = 0;
        int sectionStart = noRow;
        // Raised both when a section opens and when one ends. sdp_parse only watches for a change,
        // so it notices either.
        uint32_t sectionCount = 0;
        bool seen = true;               // the version line, checked before the walk
    };

    // Accepts digits alone: no sign, no white space and nothing after the number. The value is
    // written only on success.
    bool parseDigits (const char* token, uint64_t maximum, uint64_t& value)
    {
        if (token == nullptr || *token == 0)
            return false;

        uint64_t parsed = 0;

        for (; *token != 0; ++token)
        {
            if (*token < '0' || *token > '9')
                return false;

            const auto digit = (uint64_t) (*token - '0');

            // Tests before multiplying, so the product cannot overflow. For a maximum of 255 and
            // 25 read so far, a 5 passes since (255 - 5) / 10 is 25, while a 6 fails since (255 -
            // 6) / 10 is 24.
            if (parsed > (maximum - digit) / 10)
                return false;

            parsed = parsed * 10 + digit;
        }

        value = parsed;
        return true;
    }
}

//==============================================================================
const sdp_line_row_t sdp_line_table[22] = {
    { 'v', "version", nullptr, SDP_ROW_REQUIRED },
    { 'o', "origin", parseOrigin, SDP_ROW_REQUIRED },
    { 'c', "connection", parseConnection, 0 },
    { 's', "session name", parseSessionName, SDP_ROW_REQUIRED },
    { 'i', "session info", parseSessionInfo, 0 },
    { 'u', "uri", nullptr, 0 },
    { 'e', "e-mail", nullptr, 0 },
    { 'p', "phone", nullptr, 0 },
    { 'c', "connection", parseConnection, SDP_ROW_REPEATS },
    { 'b', "bandwidth", nullptr, SDP_ROW_REPEATS },
    { 't', "time", parseTime, SDP_ROW_REQUIRED | SDP_ROW_REPEATS | SDP_ROW_STARTS_SECTION },
    { 'r', "repeat", nullptr, SDP_ROW_REPEATS | SDP_ROW_IN_SECTION },
    { 'z', "time zone", nullptr, 0 },
    { 'k', "encryption key", nullptr, 0 },
    { 'a', "attribute", parseAttribute, SDP_ROW_REPEATS },
    { 'm', "media", parseMedia, SDP_ROW_REPEATS | SDP_ROW_STARTS_SECTION },
    { 'i', "title", parseMediaTitle, SDP_ROW_IN_SECTION },
    { 'c', "connection", parseConnection, SDP_ROW_REPEATS | SDP_ROW_IN_SECTION },
    { 'b', "bandwidth", nullptr, SDP_ROW_REPEATS | SDP_ROW_IN_SECTION },
    { 'k', "encryption key", nullptr, SDP_ROW_IN_SECTION },
    { 'a', "attribute", parseAttribute, SDP_ROW_REPEATS | SDP_ROW_IN_SECTION },
    { 0, nullptr, nullptr, 0 }
};

bool sdp_parse_u8 (const char* token, uint8_t* value)
{
    uint64_t parsed = 0;

    if (value == nullptr || ! parseDigits (token, UINT8_MAX, parsed))
        return false;

    *value = (uint8_t) parsed;
    return true;
}

bool sdp_parse_u16 (const char* token, uint16_t* value)
{
    uint64_t parsed = 0;

    if (value == nullptr || ! parseDigits (token, UINT16_MAX, parsed))
        return false;

    *value = (uint16_t) parsed;
    return true;
}

bool sdp_parse_u64 (const char* token, uint64_t* value)
{
    // The output can be handed on directly, since parseDigits leaves it alone on failure.
    return value != nullptr && parseDigits (token, UINT64_MAX, *value);
}

//==============================================================================
aud_error_t sap_header_check (const uint8_t* packet, size_t length)
{
    if (packet == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (length <= sapFixedHeaderSize)
        return AUD_ERR_NODATA;

    // The top three bits hold the version, so 0x20 is a plain announcement and 0x24 a deletion,
    // both of version 1. Encrypted or compressed payloads are refused because the text is read as
    // it stands.
    const auto flags = packet[0];
    const bool versionOne = (flags >> 5) == 1;
    const bool encrypted = (flags & 0x02) != 0;
    const bool compressed = (flags & 0x01) != 0;

    if (! versionOne || encrypted || compressed)
        return AUD_ERR_NOTSUPPORTED;

    const bool zeroHash = packet[2] == 0 && packet[3] == 0;
    const bool zeroSource = packet[4] == 0 && packet[5] == 0 && packet[6] == 0 && packet[7] == 0;

    if (zeroHash || zeroSource)
        return AUD_ERR_INVALIDDATA;

    // The second byte counts the authentication data in 32-bit words. With 0 the payload type
    // starts at byte 8 and the text at 24; with 1 they start at 12 and 28.
    const size_t payloadType = sapFixedHeaderSize + 4 * (size_t) packet[1];
    const size_t text = payloadType + sizeof (sdpPayloadType);

    // The length test comes first so that the comparison stays inside the packet. It also
    // guarantees at least one byte of text.
    if (text >= length || std::memcmp (packet + payloadType, sdpPayloadType, sizeof (sdpPayloadType)) != 0)
        return AUD_ERR_INVALIDDATA;

    return AUD_SUCCESS;
}

// Ends lines in place, so the text is changed. The session is filled but not cleared here; the
// caller has to zero it first.
aud_error_t sdp_parse (sdp_session_t* session, char* text, size_t length)
{
    if (session == nullptr || text == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    LineReader lines (text, length);
    char letter = 0;
    const char* line = nullptr;

    // The version line is handled apart from the walk, which starts with the version row already
    // marked as seen.
    if (lines.next (letter, line) != LineReader::Result::line || letter != 'v')
        return AUD_ERR_INVALIDDATA;

    if (aud_strtoull (line + 2, nullptr, 10) != 0)
        return AUD_ERR_NOTSUPPORTED;

    OrderWalker walker;
    uint32_t sectionCount = 0;
    bool processing = true;

    for (;;)
    {
        const auto next = lines.next (letter, line);

        // The text may stop at any row; lineFlags tell whether origin, connection, time and media
        // were taken.
        if (next == LineReader::Result::end)
            return AUD_SUCCESS;

        if (next == LineReader::Result::malformed)
            return AUD_ERR_INVALIDDATA;

        const int index = walker.place (letter);

        if (index == OrderWalker::noRow)
            return AUD_ERR_INVALIDDATA;

        const auto& row = sdp_line_table[index];

        // The line fits no row that can still follow. It and the rest are ignored, and what was
        // read so far counts.
        if (row.letter == 0)
            return AUD_SUCCESS;

        // A section has opened or ended, so a refusal of the previous one no longer applies.
        if (walker.getSectionCount() != sectionCount)
        {
            sectionCount = walker.getSectionCount();
            processing = true;
        }
        else if (walker.isSectionOpen() && ! processing)
        {
            // The section's first line was refused, so its other lines must not reach the parsers:
            // the rtpmap of a second audio section would otherwise be weighed against the first
            // one's format.
            continue;
        }

        // Rows without a parser are checked for their order only.
        if (row.parser == nullptr)
            continue;

        const auto result = row.parser (session, line);

        if (result == AUD_SUCCESS)
            continue;

        if (result == AUD_ERR_TRUNCATED || result == AUD_ERR_NOTSUPPORTED || result == AUD_ERR_ALREADY)
        {
            // What cannot be used drops out; after a section's first line, the whole section.
            if ((row.flags & SDP_ROW_STARTS_SECTION) != 0)
                processing = false;

            continue;
        }

        // What remains, such as INVALIDDATA, ends the parse; fields set by earlier lines keep
        // their values.
        return result;
    }
}

aud_error_t get_sdp_parsed_structure (uint8_t* packet, size_t length, sdp_parsed_structure_t* parsed)
{
    if (packet == nullptr || parsed == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Each reason for a refused header becomes INVALIDDATA here; call sap_header_check directly to
    // tell them apart.
    if (sap_header_check (packet, length) != AUD_SUCCESS)
        return AUD_ERR_INVALIDDATA;

    // Also clears the flags by which the line parsers detect duplicates.
    std::memset (parsed, 0, sizeof (*parsed));
    parsed->deletion = (packet[0] >> 2) & 1u;
    // Hash and source are copied byte for byte, so they keep the packet's byte order.
    std::memcpy (&parsed->hash, packet + 2, sizeof (parsed->hash));
    std::memcpy (&parsed->source, packet + 4, sizeof (parsed->source));

    // The same sum as in sap_header_check, which has made sure that it lies below length, so the
    // subtraction below cannot wrap.
    const size_t text = sapFixedHeaderSize + 4 * (size_t) packet[1] + sizeof (sdpPayloadType);

    // Line ends in the packet turn into NULs here; a caller that needs the original bytes has to
    // copy them before.
    if (sdp_parse (&parsed->session, reinterpret_cast<char*> (packet + text), length - text) != AUD_SUCCESS)
        return AUD_ERR_NOTSUPPORTED;

    return AUD_SUCCESS;
}

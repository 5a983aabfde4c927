/*
 * Turns the TXT records of DNS-SD adverts into typed fields, in two ways. For the ARC and CMC
 * adverts, parseAdvert walks the record with the iterator, splits each item at its "=", finds the
 * key in a rule table and lets that rule's parser fill one field; a flag tells which keys were
 * accepted. The via advert is read key by key through the DNS-SD adapter instead, and the first
 * missing or bad value ends the reading with an error and a log line. Values in a record are not
 * zero-terminated, so the number parsers work on a bounded, terminated copy of them.
 */
#include "dante_api/DtTxtRecord.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"
#include "dante_api/AudTextScan.h"
#include "dante_api/DnsSdAdapter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace
{
    /** A terminated copy of a value of up to 255 bytes (the most an item holds). */
    class ValueCopy
    {
    public:
        // A null value gives an empty text. A zero byte inside the value ends the text early for
        // whoever reads it as a string.
        ValueCopy (const char* value, size_t length, size_t limit = sizeof (text) - 1)
        {
            // At most 255 bytes are taken whatever limit is passed, so the terminator still fits
            // into the 256-byte buffer.
            const auto stored = value != nullptr ? std::min ({ length, limit, sizeof (text) - 1 }) : 0;

            if (stored > 0)
                std::memcpy (text, value, stored);

            text[stored] = 0;
        }

        const char* get() const noexcept { return text; }

    private:
        char text[256];
    };

    /** One "%u" of scanf: white space, an optional sign, decimal digits; a
        value beyond 32 bits is the largest one (as strtoul gives it). */
    bool scanUnsigned (const char*& text, unsigned int& value)
    {
        char* end = nullptr;
        // A successful conversion leaves errno alone, so an old ERANGE would otherwise be taken
        // for an overflow of this number.
        errno = 0;
        const auto number = aud_strtoull (text, &end, 10);

        // No digits were found; text and value stay as they were, so the caller can tell how far
        // it got.
        if (end == text)
            return false;

        const bool negative = aud_first_nonspace (text) == '-';
        // A minus sign makes the conversion wrap, so the size is checked on the negated number:
        // "-5" is read as 2^64 - 5, its negation 5 fits, and the low 32 bits, 4294967291, are
        // stored. "5000000000" does not fit and becomes 4294967295.
        const bool tooLarge = errno == ERANGE || (negative ? (0 - number) > UINT_MAX : number > UINT_MAX);
        value = tooLarge ? UINT_MAX : (unsigned int) number;
        text = end;
        return true;
    }

    /** "%u.%u.%u" into up to three numbers; returns how many were read. */
    int scanDottedNumbers (const char* text, unsigned int* numbers, int maximum)
    {
        int count = 0;

        while (count < maximum && scanUnsigned (text, numbers[count]))
        {
            ++count;

            // Reading stops at the first number without a dot behind it, and what follows is not
            // looked at: "4.2-rc1" gives 2 numbers. A dot with no number after it does no harm:
            // "4." gives 1.
            if (*text != '.')
                break;

            ++text;
        }

        return count;
    }

    // One number is enough; the parts left out are zero, so "4.2" becomes 4, 2, 0. When nothing
    // can be read, version is not touched.
    bool scanVersion (const char* text, dt_version_t& version)
    {
        unsigned int numbers[3] = {};

        if (scanDottedNumbers (text, numbers, 3) < 1)
            return false;

        version = { (uint8_t) numbers[0], (uint8_t) numbers[1], (uint16_t) numbers[2] };
        return true;
    }

    // Returns 0 to 15, or -1 for any other character, the terminator included; that is what keeps
    // scanHexByte from reading past the end of a text.
    int hexValue (char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';

        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;

        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;

        return -1;
    }

    /** One "%02x" of scanf: white space, then one or two hexadecimal digits. */
    bool scanHexByte (const char*& text, uint8_t& byte)
    {
        text = aud_skip_space (text);

        if (hexValue (text[0]) < 0)
            return false;

        int value = hexValue (*text++);

        // The second digit is optional: "a1" gives 0xa1, while "7 f" gives 0x07 and leaves " f"
        // for the next call.
        if (hexValue (text[0]) >= 0)
            value = value * 16 + hexValue (*text++);

        byte = (uint8_t) value;
        return true;
    }

    //==============================================================================
    /** One key of an advert: its name, its flag and how its value goes into the record. */
    template <typename Record>
    struct KeyRule
    {
        const char* key;
        uint32_t flag;
        // Returns false when the value is not acceptable, which leaves the flag clear. A value
        // without "=" arrives as null with length 0, an empty one as a pointer with length 0.
        bool (*parse) (Record& record, const char* value, size_t length);
    };

    // The table size is deduced from the array, so a new key needs just a new row. Unknown keys
    // are skipped, and a value that is refused does not fail the whole advert: callers must look
    // at the flags to learn which fields are set.
    template <typename Record, size_t numRules>
    aud_error_t parseAdvert (Record* record, const void* txt, size_t length, const KeyRule<Record> (&rules)[numRules])
    {
        if (record == nullptr || txt == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        // Clears the flags and all fields first, so keys that are absent read as zero. The record
        // has to stay a plain data type for this.
        std::memset (record, 0, sizeof (Record));

        dt_txt_iter_t iter;
        dt_txt_iter_init (&iter, txt, length);
        dt_txt_item_t item;

        // Both the end of the record (0) and a cut-off item (negative) end the loop; what was read
        // before is kept and the result is still success.
        while (dt_txt_iter_next (&iter, &item) > 0)
        {
            size_t valueLength = 0;
            const char* value = dt_txt_item_value (&item, &valueLength);

            for (const auto& rule : rules)
            {
                // The iterator has put a zero in place of the "=", so the text compares as the
                // bare key. The comparison is case-sensitive.
                if (std::strcmp (item.text, rule.key) == 0)
                {
                    if (rule.parse (*record, value, valueLength))
                        record->flags |= rule.flag;

                    // The first matching row takes the item. When a key is repeated in the record,
                    // a later value that parses replaces the earlier one.
                    break;
                }
            }
        }

        return AUD_SUCCESS;
    }

    // The lambdas capture nothing, so they convert to the plain function pointers of KeyRule. Each
    // row must pair a flag with the field its lambda writes, as readers of the record trust the
    // flag for that field.
    const KeyRule<dt_arc_txt_t> arcRules[] = {
        { "arcp_vers", DT_ARC_TXT_ARCP_VERS, [] (dt_arc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_version (v, n, &r.arcpVers); } },
        { "arcp_min", DT_ARC_TXT_ARCP_MIN, [] (dt_arc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_version (v, n, &r.arcpMin); } },
        { "router_vers", DT_ARC_TXT_ROUTER_VERS, [] (dt_arc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_version (v, n, &r.routerVers); } },
        { "router_info", DT_ARC_TXT_ROUTER_INFO, [] (dt_arc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_text (v, n, r.routerInfo, sizeof (r.routerInfo)); } },
        { "mf", DT_ARC_TXT_MF, [] (dt_arc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_id8 (v, n, &r.mf); } },
        { "model", DT_ARC_TXT_MODEL, [] (dt_arc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_id8 (v, n, &r.model); } },
        { "router_debug", DT_ARC_TXT_ROUTER_DEBUG, [] (dt_arc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_text (v, n, r.routerDebug, sizeof (r.routerDebug)); } }
    };

    // The number formats differ between rows: "process" is decimal and limited to 16 bits, while
    // "channels" is hexadecimal, so "channels=1f" gives 31.
    const KeyRule<dt_cmc_txt_t> cmcRules[] = {
        { "cmcp_vers", DT_CMC_TXT_CMCP_VERS, [] (dt_cmc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_version (v, n, &r.cmcpVers); } },
        { "cmcp_min", DT_CMC_TXT_CMCP_MIN, [] (dt_cmc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_version (v, n, &r.cmcpMin); } },
        { "id", DT_CMC_TXT_ID, [] (dt_cmc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_device_id (v, n, &r.id); } },
        { "process", DT_CMC_TXT_PROCESS, [] (dt_cmc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_u16 (v, n, &r.process); } },
        { "vid", DT_CMC_TXT_VID, [] (dt_cmc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_id8 (v, n, &r.vid); } },
        { "vba", DT_CMC_TXT_VBA, [] (dt_cmc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_ipv4 (v, n, r.vba); } },
        { "mf", DT_CMC_TXT_MF, [] (dt_cmc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_id8 (v, n, &r.mf); } },
        { "model", DT_CMC_TXT_MODEL, [] (dt_cmc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_id8 (v, n, &r.model); } },
        { "server_vers", DT_CMC_TXT_SERVER_VERS, [] (dt_cmc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_version (v, n, &r.serverVers); } },
        { "channels", DT_CMC_TXT_CHANNELS, [] (dt_cmc_txt_t& r, const char* v, size_t n) { return dt_txt_parse_u32 (v, n, 16, &r.channels); } }
    };

    //==============================================================================
    enum class ViaFailure
    {
        // The other values stand in the order in which readViaAdvert makes its checks; a new one
        // also needs a format in viaMessage.
        none,
        idMissing,
        idShort,
        processMissing,
        minimumMissing,
        minimumInvalid,
        currentMissing,
        currentInvalid
    };

    // The result is used as a format string by parse_via_txt_record, which passes two strings: the
    // function name, then the device name. Every message has to keep exactly these two "%s" in
    // that order.
    const char* viaMessage (ViaFailure failure)
    {
        switch (failure)
        {
            case ViaFailure::idMissing:      return "%s: Resolve Error: txt record 'id' field missing or empty for via device \"%s\"\n";
            case ViaFailure::idShort:        return "%s: Resolve Error: txt record 'id' field has insufficient data for via device \"%s\"\n";
            case ViaFailure::processMissing: return "%s: Resolve Error: txt record 'process' field missing or empty for via device \"%s\"\n";
            case ViaFailure::minimumMissing: return "%s: Resolve Error: txt record 'vers_min' field missing or empty for via device \"%s\"\n";
            case ViaFailure::minimumInvalid: return "%s: Resolve Error: txt record 'vers_min' has invalid data for via device \"%s\"\n";
            case ViaFailure::currentMissing: return "%s: Resolve Error: txt record 'vcp_curr' field missing or empty for via device \"%s\"\n";
            case ViaFailure::currentInvalid: return "%s: Resolve Error: txt record 'vcp_curr' has invalid data for via device \"%s\"\n";
            case ViaFailure::none:           break;
        }

        return "";
    }

    /** A key's value inside the record; null when it is absent, has no "=" or is empty. */
    const char* lookUpValue (uint16_t length, const void* txt, const char* key, size_t& valueLength)
    {
        // The adapter reports the length in one byte, which is enough because a whole TXT item has
        // at most 255 bytes.
        uint8_t found = 0;
        const auto* value = dante_api::getDnsSdAdapter().getTxtValue (length, txt, key, &found);
        valueLength = found;
        // The pointer leads into the caller's record and the text is not terminated, so it is used
        // only together with valueLength.
        return value != nullptr && found > 0 ? reinterpret_cast<const char*> (value) : nullptr;
    }

    // The caller passes the two failures to report, so that one function serves both version keys
    // and the log still names the right one.
    ViaFailure readViaVersion (uint16_t length, const void* txt, const char* key, dt_version_t& version,
                               ViaFailure missing, ViaFailure invalid)
    {
        size_t valueLength = 0;
        const char* value = lookUpValue (length, txt, key, valueLength);

        if (value == nullptr)
            return missing;

        const ValueCopy copy (value, valueLength, 63);
        return scanVersion (copy.get(), version) ? ViaFailure::none : invalid;
    }

    // The checks run in a fixed order and the first failure is returned. Outputs are written along
    // the way, so after a failure id and minimum may already have changed and must not be used.
    ViaFailure readViaAdvert (uint16_t length, const void* txt, dt_via_id_t& id, dt_version_t& minimum,
                              dt_version_t& current)
    {
        size_t valueLength = 0;
        const char* value = lookUpValue (length, txt, "id", valueLength);

        if (value == nullptr || valueLength != 8)
            return ViaFailure::idMissing;

        // Eight characters make the first four bytes; the rest stays zero.
        const ValueCopy idText (value, valueLength);

        if (aud_hex_to_bytes (idText.get(), id.id.bytes, sizeof (id.id.bytes)) < sizeof (id.id.bytes))
            return ViaFailure::idShort;

        value = lookUpValue (length, txt, "process", valueLength);

        if (value == nullptr)
            return ViaFailure::processMissing;

        const ValueCopy processText (value, valueLength);
        id.process = (uint16_t) aud_strtoull (processText.get(), nullptr, 10);

        const auto failure = readViaVersion (length, txt, "vers_min", minimum, ViaFailure::minimumMissing,
                                             ViaFailure::minimumInvalid);

        if (failure != ViaFailure::none)
            return failure;

        return readViaVersion (length, txt, "vers_curr", current, ViaFailure::currentMissing,
                               ViaFailure::currentInvalid);
    }
}

//==============================================================================
void dt_txt_iter_init (dt_txt_iter_t* iter, const void* txt, size_t length)
{
    if (iter == nullptr)
        return;

    // The bytes are not copied: the record must stay valid and unchanged while the iterator is in
    // use.
    iter->start = static_cast<const uint8_t*> (txt);
    iter->position = iter->start;
    // A null record counts as empty whatever length was passed, so the first dt_txt_iter_next
    // returns 0.
    iter->length = txt != nullptr ? length : 0;
    iter->remaining = iter->length;
}

// Returns the item's length, 0 at the end and -3 for an item that runs past the record. An item is
// one length byte followed by that many bytes of text.
int dt_txt_iter_next (dt_txt_iter_t* iter, dt_txt_item_t* item)
{
    if (iter == nullptr || item == nullptr || iter->remaining == 0)
        return 0;

    const size_t length = iter->position[0];

    // An item of length 0 ends the walk, so a positive result always means an item was delivered.
    if (length == 0)
        return 0;

    // The length byte itself counts too: with 4 bytes remaining, a length of 6 needs 7. The
    // iterator does not move, so a further call returns -3 again.
    if (iter->remaining < length + 1)
        return -3;

    // The length comes from a single byte, so at most 255 bytes and a terminator are written.
    std::memcpy (item->text, iter->position + 1, length);
    item->text[length] = 0;
    iter->position += length + 1;
    iter->remaining -= length + 1;

    // Only the first "=" separates; later ones belong to the value. For "id=ab" (length 5) the "="
    // is at 2, so the text becomes "id", the value starts at 3 and has length 2.
    if (const auto* equals = static_cast<const char*> (std::memchr (item->text, '=', length)))
    {
        const auto offset = (uint32_t) (equals - item->text);
        item->text[offset] = 0;
        item->valueOffset = offset + 1;
        item->valueLength = (uint32_t) length - item->valueOffset;
    }
    else
    {
        // Offset 0 marks an item without "=". A real value starts at 1 or later, since the "="
        // stands before it.
        item->valueOffset = 0;
        item->valueLength = 0;
    }

    return (int) length;
}

// Null means the item had no "="; "key=" gives a valid pointer with length 0. The pointer leads
// into the item and is good only until the item is filled again.
const char* dt_txt_item_value (const dt_txt_item_t* item, size_t* length)
{
    if (length != nullptr)
        *length = 0;

    if (item == nullptr || item->valueOffset == 0)
        return nullptr;

    if (length != nullptr)
        *length = item->valueLength;

    return item->text + item->valueOffset;
}

//==============================================================================
bool dt_txt_parse_version (const char* value, size_t length, dt_version_t* version)
{
    if (version == nullptr)
        return false;

    // A key without a value counts as version 0.0.0 and is accepted, so its flag gets set, unlike
    // the number parsers, which refuse an empty value.
    if (value == nullptr || length == 0)
    {
        *version = {};
        return true;
    }

    const ValueCopy copy (value, length);
    return scanVersion (copy.get(), *version);
}

bool dt_txt_parse_text (const char* value, size_t length, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return false;

    // Longer text is cut without an error, and one byte is kept for the terminator. A null value
    // gives an empty text and still succeeds.
    const auto stored = value != nullptr ? std::min ({ length, DT_TXT_TEXT_SIZE - 1, size - 1 }) : 0;

    if (stored > 0)
        std::memcpy (text, value, stored);

    text[stored] = 0;
    return true;
}

// Two spellings are accepted: "_" followed by hexadecimal digits for all bytes, or the characters
// themselves, padded with zeros at the end. An empty value gives the all-zero id and succeeds.
bool dt_txt_parse_id8 (const char* value, size_t length, dt_id8_t* id)
{
    if (id == nullptr)
        return false;

    // Built in a local first, so a refused value leaves the caller's id as it was.
    dt_id8_t parsed {};

    if (value != nullptr && length > 0)
    {
        if (value[0] == '_')
        {
            const ValueCopy digits (value + 1, length - 1);

            if (aud_hex_to_bytes (digits.get(), parsed.bytes, sizeof (parsed.bytes)) < sizeof (parsed.bytes))
                return false;
        }
        else
        {
            // Plain characters are not cut: one more than the id can hold refuses the value.
            if (length > sizeof (parsed.bytes))
                return false;

            std::memcpy (parsed.bytes, value, length);
        }
    }

    *id = parsed;
    return true;
}

bool dt_txt_parse_device_id (const char* value, size_t length, dt_id8_t* id)
{
    if (id == nullptr)
        return false;

    dt_id8_t parsed {};

    if (value != nullptr && length > 0)
    {
        const ValueCopy copy (value, length);
        const char* text = aud_skip_space (copy.get());

        // The prefix has to be skipped by hand, because scanHexByte would read its "0" as a byte
        // and then fail on the "x".
        if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
            text += 2;

        // Every byte must be present, but spaces between bytes are allowed and a byte may have one
        // digit. Anything after the last byte is ignored.
        for (auto& byte : parsed.bytes)
            if (! scanHexByte (text, byte))
                return false;
    }

    *id = parsed;
    return true;
}

bool dt_txt_parse_u16 (const char* value, size_t length, uint16_t* number)
{
    uint32_t parsed = 0;

    // The range is checked on the 32-bit result before narrowing: "70000" is refused instead of
    // wrapping to 4464.
    if (number == nullptr || ! dt_txt_parse_u32 (value, length, 10, &parsed) || parsed > 65535)
        return false;

    *number = (uint16_t) parsed;
    return true;
}

bool dt_txt_parse_u32 (const char* value, size_t length, int base, uint32_t* number)
{
    if (number == nullptr || value == nullptr || length == 0)
        return false;

    const ValueCopy copy (value, length);
    char* end = nullptr;
    errno = 0;
    const auto parsed = aud_strtoull (copy.get(), &end, base);

    // Refuses text without digits and numbers beyond 32 bits. Characters after the number are
    // accepted: "12ab" in base 10 gives 12.
    if (end == copy.get() || errno != 0 || parsed > UINT32_MAX)
        return false;

    *number = (uint32_t) parsed;
    return true;
}

bool dt_txt_parse_ipv4 (const char* value, size_t length, uint8_t* address)
{
    if (address == nullptr || value == nullptr || length == 0)
        return false;

    const ValueCopy copy (value, length);
    unsigned int numbers[4] = {};

    // All four numbers are required: "10.0.0" yields 3 and is refused.
    if (scanDottedNumbers (copy.get(), numbers, 4) < 4)
        return false;

    if (std::any_of (numbers, numbers + 4, [] (unsigned int n) { return n > 255; }))
        return false;

    for (int i = 0; i < 4; ++i)
        address[i] = (uint8_t) numbers[i];

    return true;
}

//==============================================================================
aud_error_t parse_arc_txt_record (dt_arc_txt_t* record, const void* txt, size_t length)
{
    return parseAdvert (record, txt, length, arcRules);
}

aud_error_t parse_cmc_txt_record (dt_cmc_txt_t* record, const void* txt, size_t length)
{
    return parseAdvert (record, txt, length, cmcRules);
}

aud_error_t parse_via_txt_record (aud_env_t* env, const char* name, const void* txt, size_t length,
                                  dt_via_id_t* id, dt_version_t* minimum, dt_version_t* current)
{
    // All three outputs are required; this is reported without a log line, unlike a fault in the
    // advert's data.
    if (id == nullptr || minimum == nullptr || current == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A DNS-SD TXT record holds at most 65,535 bytes; the rest of a longer range is not read.
    const auto txtLength = (uint16_t) std::min (length, (size_t) UINT16_MAX);
    const auto failure = readViaAdvert (txtLength, txt, *id, *minimum, *current);

    if (failure == ViaFailure::none)
        return AUD_SUCCESS;

    // The environment serves only for the log. Without one, the error code is all the caller gets,
    // and it does not tell which key failed.
    if (env != nullptr)
        aud_log (env->log, AUD_LOG_ERROR, viaMessage (failure), "parse_via_txt_record", name != nullptr ? name : "");

    return AUD_ERR_INVALIDDATA;
}

/*
 * Fills and measures ConMon control bodies in a buffer owned by the caller, with each field at a
 * fixed byte offset. An init call must come first: it writes the header and zeroes the words that
 * mark fields as present, because most setters then only OR their bit into those words. The
 * interface control differs, as its setters write a whole entry and its size is worked out from
 * the body instead of being a constant. Nothing is kept between calls, so the body carries all the
 * state.
 */
#include "dante_api/ConmonControlBodies.h"

#include "dante_api/ConmonBodyView.h"

#include <cstring>

using dante_api::readBigEndian16;
using dante_api::readBigEndian32;
using dante_api::writeBigEndian16;
using dante_api::writeBigEndian32;

namespace
{
    // Interface control: header fields after the common header, and its one entry.
    constexpr size_t interfaceEntryCountAt = 8;
    constexpr size_t interfaceEntrySizeAt = 9;
    constexpr size_t interfaceFieldMaskAt = 10;
    constexpr size_t interfaceFirstEntryAt = 11;
    constexpr size_t interfaceEntryOffset = 16;
    // An entry holds the interface index at 0, the addressing mode at 2, four addresses at 4 to
    // 19, a 16-bit field at 20 and a text offset at 24.
    constexpr size_t interfaceEntrySize = 28;
    constexpr size_t interfaceEntryTextAt = 24;
    constexpr uint8_t staticFieldMask = 0x0F;   // address, netmask, DNS server, gateway
    constexpr uint16_t staticAddressing = 2;

    constexpr size_t clockingFlagsAt = 8;
    constexpr size_t clockingPreferredMasterAt = 12;
    // Slave-only has its own pair of words: a bit in the mask marks the setting as present, and
    // the same bit in the value says on or off.
    constexpr size_t clockingSlaveOnlyMaskAt = 32;
    constexpr size_t clockingSlaveOnlyValueAt = 34;
    constexpr uint16_t clockingPreferredMasterFlag = 1u << 1;
    constexpr uint16_t clockingSlaveOnlyBit = 1u << 2;
    constexpr size_t clockingBodySize = 40;

    constexpr size_t ifstatsRequestAt = 12;
    constexpr size_t ifstatsFlagsAt = 16;
    constexpr uint32_t ifstatsClearErrors = 1;

    constexpr size_t valueControlFlagsAt = 8;
    constexpr size_t valueControlValueAt = 12;
    constexpr size_t valueControlBodySize = 16;

    constexpr size_t resetFlagsAt = 8;
    constexpr size_t resetModeAt = 10;
    constexpr size_t resetBodySize = 12;

    void writeHeader (uint8_t* body, uint16_t type, uint32_t parameter)
    {
        writeBigEndian16 (body, CONMON_BODY_VERSION);
        writeBigEndian16 (body + 2, type);
        writeBigEndian32 (body + 4, parameter);
    }

    // Bits from earlier setters survive the OR, but so would stray bits in a word that init had
    // not zeroed.
    void setFlag16 (uint8_t* at, uint16_t bits)
    {
        writeBigEndian16 (at, (uint16_t) (readBigEndian16 (at) | bits));
    }

    void setFlag32 (uint8_t* at, uint32_t bits)
    {
        writeBigEndian32 (at, readBigEndian32 (at) | bits);
    }

    void initValueControl (uint8_t* body, uint16_t type, uint32_t parameter)
    {
        if (body == nullptr)
            return;

        writeHeader (body, type, parameter);
        writeBigEndian32 (body + valueControlFlagsAt, 0);
        writeBigEndian32 (body + valueControlValueAt, 0);
    }

    // A rate of 48000 (0xBB80) puts 00 00 BB 80 at byte 12 and sets bit 0 of the flags. Zero
    // returns early, so it does not withdraw a value stored before; that takes another init.
    void setControlValue (uint8_t* body, uint32_t value)
    {
        if (body == nullptr || value == 0)
            return;

        writeBigEndian32 (body + valueControlValueAt, value);
        setFlag32 (body + valueControlFlagsAt, 1);
    }

    // The count is fixed at 1, so a second call replaces the first interface instead of adding
    // another. The size call reads these header bytes back and gets 16 + 1 * 28 = 44.
    void writeInterfaceEntry (uint8_t* body, uint16_t interfaceIndex, bool isStatic, const uint32_t (&addresses)[4])
    {
        body[interfaceEntryCountAt] = 1;
        body[interfaceEntrySizeAt] = (uint8_t) interfaceEntrySize;
        body[interfaceFieldMaskAt] = isStatic ? staticFieldMask : 0;
        body[interfaceFirstEntryAt] = (uint8_t) interfaceEntryOffset;

        auto* entry = body + interfaceEntryOffset;
        // This also zeroes the text offset at 24, which the size call takes to mean that the entry
        // has no text.
        std::memset (entry, 0, interfaceEntrySize);
        writeBigEndian16 (entry, interfaceIndex);
        writeBigEndian16 (entry + 2, isStatic ? staticAddressing : 0);
        // Copied without a byte swap, unlike the other multi-byte fields, so the caller passes the
        // addresses in the byte order they are to be sent in.
        std::memcpy (entry + 4, addresses, sizeof (addresses));
        writeBigEndian16 (entry + 20, 2);
    }

    // The length of the terminated text at offset, when it ends inside the largest body.
    bool findTextLength (const uint8_t* body, size_t offset, size_t& length)
    {
        // The offset comes from a 16-bit field and can be as high as 65535; without this test the
        // subtraction below would wrap to a huge scan length.
        if (offset >= CONMON_MAX_BODY_SIZE)
            return false;

        const auto* end = static_cast<const uint8_t*> (std::memchr (body + offset, 0, CONMON_MAX_BODY_SIZE - offset));

        if (end == nullptr)
            return false;

        length = (size_t) (end - (body + offset));
        return true;
    }
}

//==============================================================================
void conmon_msg_init_empty (uint8_t* body, uint16_t type, uint32_t parameter)
{
    if (body != nullptr)
        writeHeader (body, type, parameter);
}

size_t conmon_msg_empty_get_size()
{
    return CONMON_BODY_HEADER_SIZE;
}

//==============================================================================
void conmon_msg_init_interface_control (uint8_t* body, uint32_t parameter)
{
    if (body == nullptr)
        return;

    writeHeader (body, CONMON_MESSAGE_TYPE_INTERFACE_QUERY, parameter);
    // Clears bytes 8 to 15, the entry count among them, so a body on which no setter was called
    // measures 16.
    std::memset (body + interfaceEntryCountAt, 0, interfaceEntryOffset - interfaceEntryCountAt);
}

void conmon_msg_interface_control_set_dynamic (uint8_t* body, uint16_t interfaceIndex)
{
    if (body != nullptr)
        writeInterfaceEntry (body, interfaceIndex, false, { 0, 0, 0, 0 });
}

void conmon_msg_interface_control_set_static (uint8_t* body, uint16_t interfaceIndex, uint32_t address,
                                              uint32_t netmask, uint32_t dnsServer, uint32_t gateway)
{
    if (body != nullptr)
        writeInterfaceEntry (body, interfaceIndex, true, { address, netmask, dnsServer, gateway });
}

size_t conmon_msg_interface_control_get_size (const uint8_t* body)
{
    if (body == nullptr)
        return 0;

    const size_t count = body[interfaceEntryCountAt];
    const size_t entrySize = body[interfaceEntrySizeAt];
    const size_t firstEntry = body[interfaceFirstEntryAt];

    if (count == 0 || firstEntry == 0)
        return interfaceEntryOffset;

    // All three values are single bytes, so the sum is at most 255 + 255 * 255 = 65280 and cannot
    // overflow.
    size_t size = firstEntry + count * entrySize;

    // This has to precede the loop: it keeps every text offset read there within the first
    // CONMON_MAX_BODY_SIZE bytes.
    if (size > CONMON_MAX_BODY_SIZE)
        return 0;

    // An entry too short to hold a text offset refers to no text.
    if (entrySize >= interfaceEntryTextAt + 2)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const size_t textOffset = readBigEndian16 (body + firstEntry + i * entrySize + interfaceEntryTextAt);
            size_t textLength = 0;

            if (textOffset == 0)
                continue;

            if (! findTextLength (body, textOffset, textLength))
                return 0;

            // Text offsets count from the start of the body, not of the entry. A text "eth0" adds
            // 5 bytes, so a body with one 28-byte entry at 16 grows from 44 to 49.
            size += textLength + 1;
        }
    }

    return size <= CONMON_MAX_BODY_SIZE ? size : 0;
}

//==============================================================================
void conmon_msg_init_clocking_control (uint8_t* body, uint32_t parameter)
{
    if (body == nullptr)
        return;

    writeHeader (body, CONMON_MESSAGE_TYPE_CLOCKING_CONTROL, parameter);
    writeBigEndian16 (body + clockingFlagsAt, 0);
    writeBigEndian16 (body + clockingSlaveOnlyMaskAt, 0);
    writeBigEndian16 (body + clockingSlaveOnlyValueAt, 0);
}

void conmon_msg_clocking_control_set_preferred_master (uint8_t* body, bool preferredMaster)
{
    if (body == nullptr)
        return;

    body[clockingPreferredMasterAt] = preferredMaster ? 1 : 0;
    setFlag16 (body + clockingFlagsAt, clockingPreferredMasterFlag);
}

// The mask bit is set in both cases, so switching slave-only off differs from not mentioning it.
// True gives mask 4 and value 4; a later false gives mask 4 and value 0.
void conmon_msg_clocking_control_set_slave_only (uint8_t* body, bool slaveOnly)
{
    if (body == nullptr)
        return;

    setFlag16 (body + clockingSlaveOnlyMaskAt, clockingSlaveOnlyBit);
    const auto value = readBigEndian16 (body + clockingSlaveOnlyValueAt);
    writeBigEndian16 (body + clockingSlaveOnlyValueAt,
                      (uint16_t) (slaveOnly ? (value | clockingSlaveOnlyBit) : (value & ~clockingSlaveOnlyBit)));
}

size_t conmon_msg_clocking_control_get_size()
{
    return clockingBodySize;
}

//==============================================================================
void conmon_msg_init_ifstats_query (uint8_t* body, uint32_t parameter)
{
    if (body == nullptr)
        return;

    writeHeader (body, CONMON_MESSAGE_TYPE_IFSTATS_QUERY, parameter);
    writeBigEndian32 (body + ifstatsFlagsAt, 0);
}

void conmon_msg_ifstats_query_set_clear_errors (uint8_t* body)
{
    if (body == nullptr)
        return;

    // Init clears the flags but not this request word, so the setter writes the word whole instead
    // of merging into it.
    writeBigEndian32 (body + ifstatsRequestAt, ifstatsClearErrors);
    setFlag32 (body + ifstatsFlagsAt, 1);
}

//==============================================================================
void conmon_msg_init_srate_control (uint8_t* body, uint32_t parameter)
{
    initValueControl (body, CONMON_MESSAGE_TYPE_SRATE_CONTROL, parameter);
}

void conmon_msg_srate_control_set_rate (uint8_t* body, uint32_t rate)
{
    setControlValue (body, rate);
}

size_t conmon_msg_srate_control_get_size()
{
    return valueControlBodySize;
}

void conmon_msg_init_encoding_control (uint8_t* body, uint32_t parameter)
{
    initValueControl (body, CONMON_MESSAGE_TYPE_ENC_CONTROL, parameter);
}

void conmon_msg_encoding_control_set_encoding (uint8_t* body, uint32_t encoding)
{
    setControlValue (body, encoding);
}

size_t conmon_msg_encoding_control_get_size()
{
    return valueControlBodySize;
}

//==============================================================================
void conmon_msg_init_sys_reset (uint8_t* body, uint32_t parameter)
{
    if (body == nullptr)
        return;

    writeHeader (body, CONMON_MESSAGE_TYPE_SYS_RESET, parameter);
    writeBigEndian16 (body + resetFlagsAt, 0);
}

void conmon_msg_sys_reset_set_mode (uint8_t* body, uint16_t mode)
{
    if (body == nullptr)
        return;

    // Any mode is stored, 0 included, unlike a rate or an encoding; the flag tells a mode of 0
    // from no mode.
    writeBigEndian16 (body + resetModeAt, mode);
    setFlag16 (body + resetFlagsAt, 1);
}

size_t conmon_msg_sys_reset_get_size()
{
    return resetBodySize;
}

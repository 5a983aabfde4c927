/*
 * Builds domain list and watcher packets with the dmsg writer functions and exchanges them with
 * the client as frames through the TLS peer. A list is written from the inside out: the items
 * first, then the array of their offsets, then the fixed record that points to the array, because
 * each part needs offsets known only once the earlier one is placed. Any step that fails to build
 * throws, so a half-built packet is never returned or sent. In the other direction, the frames are
 * parsed from the bytes the peer has collected.
 */
#include "FakeDomainManager.h"

#include "dante_api/TlsFrame.h"

#include <cstring>
#include <stdexcept>

namespace
{
    constexpr uint16_t domainListBlockType = 1;
    // Four 16-bit fields: flags, array offset, first index and last index, at 0, 2, 4 and 6.
    constexpr size_t domainListRecordSize = 8;
    constexpr size_t domainItemSize = 50;
    // Below 65536, so an offset inside the packet fits the 16-bit fields that carry it.
    constexpr size_t packetCapacity = 60000;

    // Writes high byte first, one byte at a time, so the target needs no alignment: 0x1234 becomes
    // 0x12, 0x34.
    void putBigEndian16 (uint8_t* at, uint16_t value)
    {
        at[0] = (uint8_t) (value >> 8);
        at[1] = (uint8_t) value;
    }

    void check (bool succeeded, const char* what)
    {
        if (! succeeded)
            throw std::runtime_error (std::string ("cannot build the packet: ") + what);
    }

    /** A packet with one block and its fixed domain list record. */
    struct ListPacket
    {
        ListPacket()
        {
            check (dmsg_packet_init (&packet, bytes.data(), bytes.size()) == 0, "header");
            check (dmsg_add_block (&packet, &block, domainListBlockType, 0) == 0, "block");
            check (dmsg_block_set_record (&block, domainListRecordSize) == 0, "record");
        }

        // Returns the item's offset, which the caller must collect for addArray; an item left out
        // of the array is not listed.
        uint16_t addItem (const FakeDomainManager::Domain& domain)
        {
            uint16_t offset = 0;
            auto* item = dmsg_block_alloc (&block, &offset, domainItemSize);
            check (item != nullptr, "item");

            uint16_t flags = DMSG_DOMAIN_ID | DMSG_DOMAIN_LABEL | DMSG_DOMAIN_INDEX | DMSG_DOMAIN_VALUE;
            std::memcpy (item + 2, domain.id.data(), DMSG_ID_SIZE);

            // The item is still written to after strings are added behind it, which relies on
            // bytes keeping its size and so its storage.
            uint16_t labelOffset = 0;
            check (dmsg_block_add_string (&block, &labelOffset, domain.label.c_str()) != nullptr, "label");
            putBigEndian16 (item + 18, labelOffset);
            putBigEndian16 (item + 20, domain.index);
            putBigEndian16 (item + 22, domain.value);

            // An empty second text adds no string and leaves its flag clear, whereas an empty
            // label is still added and flagged.
            if (! domain.secondText.empty())
            {
                uint16_t textOffset = 0;
                check (dmsg_block_add_string (&block, &textOffset, domain.secondText.c_str()) != nullptr, "text");
                putBigEndian16 (item + 48, textOffset);
                flags |= DMSG_DOMAIN_SECOND_TEXT;
            }

            // Written last, since the second text may have added a flag.
            putBigEndian16 (item, flags);
            return offset;
        }

        /** The domain array: a count, two spare bytes, the offsets. */
        uint16_t addArray (const std::vector<uint16_t>& offsets)
        {
            uint16_t offset = 0;
            // Three offsets take 10 bytes, 4 for the head and 2 for each offset; an empty list
            // still gets its 4-byte head.
            auto* array = dmsg_block_alloc (&block, &offset, 4 + 2 * offsets.size());
            check (array != nullptr, "array");
            putBigEndian16 (array, (uint16_t) offsets.size());

            for (size_t i = 0; i < offsets.size(); ++i)
                putBigEndian16 (array + 4 + 2 * i, offsets[i]);

            return offset;
        }

        // Fills the record and returns the finished bytes; call it last. Only lastIndex decides
        // whether the update is partial: with firstIndex 5 and lastIndex 0 the range flag stays
        // clear and the first index is written as 0. arrayOffset counts from the block's start, so
        // blockAt is added to reach the array's count within the packet.
        std::vector<uint8_t> finish (uint16_t arrayOffset, uint16_t count, uint16_t firstIndex, uint16_t lastIndex)
        {
            auto* record = dmsg_block_record (&block);
            const bool partial = lastIndex != 0;
            putBigEndian16 (record, (uint16_t) (DMSG_DOMAIN_LIST_ARRAY | (partial ? DMSG_DOMAIN_LIST_RANGE : 0)));
            putBigEndian16 (record + 2, arrayOffset);
            putBigEndian16 (record + 4, partial ? firstIndex : 0);
            putBigEndian16 (record + 6, lastIndex);

            // The array's count may claim more offsets than it holds.
            bytes[block.blockAt + arrayOffset] = (uint8_t) (count >> 8);
            bytes[block.blockAt + arrayOffset + 1] = (uint8_t) count;
            // Copies just the part in use, not the whole buffer.
            return { bytes.begin(), bytes.begin() + (std::ptrdiff_t) packet.used };
        }

        // Parentheses make packetCapacity the size; in braces it would be taken as an element.
        std::vector<uint8_t> bytes = std::vector<uint8_t> (packetCapacity);
        dmsg_packet_writer_t packet {};
        dmsg_block_writer_t block {};
    };
}

//==============================================================================
FakeDomainManager::FakeDomainManager()
    : credential (authority.issue ("fake domain manager", {}, { "127.0.0.1" })), peer (credential)
{
}

// Parses everything received from the start with a new reader on each call, so calls don't affect
// each other and earlier frames are returned again. A frame that has only partly arrived is left
// out until a later call finds it whole.
std::vector<FakeDomainManager::Frame> FakeDomainManager::getFrames() const
{
    const auto received = peer.getReceived();
    dante_api::TlsFrameReader reader;
    reader.append (received.data(), received.size());

    std::vector<Frame> frames;
    Frame frame;

    while (reader.next (frame.type, frame.payload) == dante_api::TlsFrameReader::Result::frame)
        frames.push_back (frame);

    return frames;
}

void FakeDomainManager::sendFrame (uint32_t type, const std::vector<uint8_t>& payload)
{
    peer.sendToClient (dante_api::makeTlsFrame (type, payload.data(), payload.size()));
}

// The packet is built before anything is sent, so a list that can't be built throws and sends
// nothing.
void FakeDomainManager::sendDomainList (const std::vector<Domain>& domains, uint16_t firstIndex, uint16_t lastIndex)
{
    sendFrame (3, domainListPacket (domains, firstIndex, lastIndex));
}

//==============================================================================
std::array<uint8_t, DMSG_ID_SIZE> FakeDomainManager::idOf (uint8_t value)
{
    std::array<uint8_t, DMSG_ID_SIZE> id;
    id.fill (value);
    return id;
}

std::vector<uint8_t> FakeDomainManager::domainListPacket (const std::vector<Domain>& domains, uint16_t firstIndex,
                                                          uint16_t lastIndex)
{
    ListPacket packet;
    std::vector<uint16_t> offsets;

    // The array keeps the order of domains. At 50 bytes or more an item, the buffer runs out long
    // before the 16-bit count could overflow.
    for (const auto& domain : domains)
        offsets.push_back (packet.addItem (domain));

    const auto arrayOffset = packet.addArray (offsets);
    return packet.finish (arrayOffset, (uint16_t) offsets.size(), firstIndex, lastIndex);
}

std::vector<uint8_t> FakeDomainManager::domainListClaiming (uint16_t count)
{
    ListPacket packet;
    // The array is only its 4-byte head, and finish then overwrites its count: a count of 3 claims
    // 10 bytes. A count of 0 gives a plain empty list.
    const auto arrayOffset = packet.addArray ({});
    return packet.finish (arrayOffset, count, 0, 0);
}

std::vector<uint8_t> FakeDomainManager::watcherPacket (uint32_t connection, uint16_t watcherId,
                                                       const dmsg_address_t& sender, uint16_t blockType,
                                                       uint16_t value)
{
    std::vector<uint8_t> bytes (256);
    dmsg_packet_writer_t packet {};
    dmsg_block_writer_t block {};
    const dmsg_address_t destination { connection, watcherId };

    // Reserves room for both options, destination and sender, before the block is added after
    // them.
    check (dmsg_packet_init_options (&packet, bytes.data(), bytes.size(), 2 * DMSG_OPTION_SIZE) == 0, "header");
    check (dmsg_options_write (&packet, &destination, &sender) == 0, "addressing");
    check (dmsg_add_value_block (&packet, &block, blockType, value, 2) == 0, "block");
    // Drops the unused tail, so that the size of the result is the packet's length.
    bytes.resize (packet.used);
    return bytes;
}

#pragma once

#include "RoutingWireMessage.h"

#include <array>
#include <vector>

/**
    Flow records of routing answers, appended to a RoutingWireMessage for
    tests of the flow sets: transmit and receive flow records, the interface
    records and slot bitmaps they point to, and the extra and media records.
    Each function appends at the message's end and returns the offset.

    Header-only: tests that use it link harborline_dante_api.
*/
namespace RoutingFlowRecords
{
    struct TxFlow
    {
        uint16_t id = 1;
        uint16_t flowWord = 0;
        uint32_t value32 = 0;
        uint16_t value16 = 0;
        std::vector<uint16_t> interfaces;       // interface record offsets
        std::vector<uint16_t> channelIds;       // one per slot
        uint16_t extra = 0;                     // extra record offset
    };

    struct RxFlow
    {
        uint16_t id = 1;
        uint16_t flowWord = 1;
        uint32_t value32 = 0;
        uint16_t value16 = 0;
        uint16_t bitmapLength = 0;
        std::vector<uint16_t> interfaces;       // interface record offsets
        std::vector<uint16_t> bitmaps;          // slot bitmap offsets, one per slot
        uint16_t extra = 0;                     // extra record offset
    };

    inline uint16_t appendTxFlow (RoutingWireMessage& wire, const TxFlow& flow)
    {
        const size_t size = 16 + 2 * (flow.interfaces.size() + flow.channelIds.size()) + 2;
        const auto at = wire.append (size);
        wire.u16 (at, flow.id).u16 (at + 2u, flow.flowWord).u32 (at + 4u, flow.value32).u16 (at + 10u, flow.value16);
        wire.u16 (at + 12u, (uint16_t) flow.interfaces.size()).u16 (at + 14u, (uint16_t) flow.channelIds.size());

        size_t next = at + 16u;

        for (auto offset : flow.interfaces)
            wire.u16 (next, offset), next += 2;

        for (auto id : flow.channelIds)
            wire.u16 (next, id), next += 2;

        wire.u16 (next, flow.extra);
        return at;
    }

    inline uint16_t appendRxFlow (RoutingWireMessage& wire, const RxFlow& flow)
    {
        const size_t size = 18 + 2 * (flow.interfaces.size() + flow.bitmaps.size()) + 2;
        const auto at = wire.append (size < 20 ? 20 : size);
        wire.u16 (at, flow.id).u16 (at + 2u, flow.flowWord).u32 (at + 4u, flow.value32).u16 (at + 10u, flow.value16);
        wire.u16 (at + 12u, (uint16_t) flow.interfaces.size()).u16 (at + 14u, (uint16_t) flow.bitmaps.size());
        wire.u16 (at + 16u, flow.bitmapLength);

        size_t next = at + 18u;

        for (auto offset : flow.interfaces)
            wire.u16 (next, offset), next += 2;

        for (auto offset : flow.bitmaps)
            wire.u16 (next, offset), next += 2;

        wire.u16 (next, flow.extra);
        return at;
    }

    /** An interface record: family at 1, port at 2, address at 4 (as written). */
    inline uint16_t appendInterface (RoutingWireMessage& wire, uint8_t family, uint16_t port, std::array<uint8_t, 4> address)
    {
        const auto at = wire.append (8);
        wire.u8 (at + 1u, family).u16 (at + 2u, port);

        for (size_t i = 0; i < 4; ++i)
            wire.u8 (at + 4u + i, address[i]);

        return at;
    }

    /** A slot bitmap: 16-bit words, channel n at bit (n - 1) mod 16 of word (n - 1) / 16. */
    inline uint16_t appendBitmap (RoutingWireMessage& wire, std::vector<uint16_t> channels, size_t words)
    {
        const auto at = wire.append (2 * words);

        for (auto n : channels)
        {
            const size_t word = at + 2u * ((n - 1u) / 16);
            wire.u16 (word, (uint16_t) (aud_read_be16 (wire.at (word)) | (1u << ((n - 1u) % 16))));
        }

        return at;
    }

    /** A counted record of the given 16-bit units (the first byte holds them), zeroed. */
    inline uint16_t appendCounted (RoutingWireMessage& wire, uint8_t units)
    {
        const auto at = wire.append (units * 2u < 2 ? 2 : units * 2u);
        wire.u8 (at, units);
        return at;
    }

    /** A media record with all four value groups (14 units). */
    inline uint16_t appendMedia (RoutingWireMessage& wire, uint16_t flags)
    {
        const auto at = appendCounted (wire, 14);
        wire.u16 (at + 2u, flags).u32 (at + 4u, 0xC0A80001).u32 (at + 8u, 48000).u32 (at + 12u, 24);
        wire.u32 (at + 16u, 5).u32 (at + 20u, 6).u32 (at + 24u, 1000);
        return at;
    }

    /** A receive extra record with the transport fields (16 bytes). */
    inline uint16_t appendRxExtra (RoutingWireMessage& wire, uint16_t extraValue, uint16_t interfaceMask, uint8_t fields,
                                   uint32_t value32, uint16_t kind = 1, uint16_t media = 0)
    {
        const auto at = wire.append (16);
        wire.u16 (at, extraValue).u16 (at + 2u, interfaceMask).u8 (at + 4u, fields).u32 (at + 8u, value32);
        wire.u16 (at + 12u, kind).u16 (at + 14u, media);
        return at;
    }
}

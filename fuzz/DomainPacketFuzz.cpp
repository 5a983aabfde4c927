// A packet as the domain manager sends it inside a framed TLS message: the
// header and addressing options, every block in turn, and each block read
// as a domain list (with its items) and as a device record (with the TXT
// data of its services), over a buffer exactly as long as the input.

#include "support/FuzzSupport.h"

#include "dante_api/DmsgCodec.h"
#include "dante_api/DtTxtRecord.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
    // Touches every byte a reader handed out, so that one outside the input shows.
    size_t touch (const char* text)
    {
        return text != nullptr ? std::strlen (text) : 0;
    }

    size_t touch (const uint8_t* bytes, size_t size)
    {
        size_t sum = 0;

        for (size_t i = 0; bytes != nullptr && i < size; ++i)
            sum += bytes[i];

        return sum;
    }

    void readDomainList (const dmsg_block_t& block)
    {
        dmsg_domain_list_t list;

        if (dmsg_read_domain_list (&block, &list) != 0)
            return;

        for (uint16_t i = 0; i < list.count; ++i)
        {
            dmsg_domain_item_t item;

            if (dmsg_read_domain_item (&block, dmsg_domain_list_item_offset (&list, i), &item) == 0)
            {
                touch (item.label);
                touch (item.secondText);

                dmsg_mask_pair_t defaultPair, combined;
                dmsg_mask_pair_default (&defaultPair);
                dmsg_mask_pair_combine (&item.mask, &defaultPair, &combined);
                dmsg_mask_pair_matches (&combined, &item.mask);
            }
        }
    }

    void readDeviceRecord (const dmsg_block_t& block)
    {
        dmsg_device_record_t record;

        if (dmsg_read_device_record (&block, &record) != 0)
            return;

        touch (record.name);
        touch (record.details.text);

        for (const auto* service : { &record.arc, &record.cmc, &record.via })
        {
            touch (service->name);
            touch (service->txt, service->txtLength);
        }

        if ((record.services & DMSG_SERVICE_ARC) != 0)
        {
            dt_arc_txt_t arc;
            parse_arc_txt_record (&arc, record.arc.txt, record.arc.txtLength);
        }

        if ((record.services & DMSG_SERVICE_CMC) != 0)
        {
            dt_cmc_txt_t cmc;
            parse_cmc_txt_record (&cmc, record.cmc.txt, record.cmc.txtLength);
        }
    }

    void readBlock (const dmsg_block_t& block)
    {
        touch (block.arguments, block.argumentLength);
        touch (block.record, block.recordLength);
        touch (block.variable, block.variableLength);

        // Offsets of every kind a record may hold, at a few places.
        for (uint16_t offset : { (uint16_t) 0, (uint16_t) 8, (uint16_t) 12, (uint16_t) (block.length - 1), block.length })
        {
            touch (dmsg_string (&block, offset));
            touch (dmsg_item (&block, offset, 4), 4);
        }

        readDomainList (block);
        readDeviceRecord (block);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;

    const auto bytes = std::make_unique<uint8_t[]> (size);
    std::copy (data, data + size, bytes.get());

    dmsg_packet_t packet;

    if (dmsg_packet_open (&packet, bytes.get(), size) != 0)
        return 0;

    dmsg_options_t options;
    dmsg_options_read (&packet, &options);

    uint16_t value = 0;
    dmsg_check_addressing (&packet, 0x11112222, 5, 0, &value);
    dmsg_check_addressing (&packet, 0, 0, 0, &value);

    dmsg_block_t block;

    if (dmsg_first_block (&packet, &block) != 0)
        return 0;

    // Every block after the first, as a reader of the whole packet walks them.
    const auto* end = bytes.get() + size;

    while (true)
    {
        readBlock (block);
        const auto* next = block.data + block.length;

        if (next >= end || dmsg_block_open (&block, next, (size_t) (end - next)) != 0)
            break;
    }

    return 0;
}

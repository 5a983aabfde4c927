/*
 * Allocates and frees the channel and label tables of a device. A table is one array in which the
 * record at index i has id i + 1, so lookups elsewhere can index with id - 1. Whatever creation
 * doesn't set starts as zero, and each table must go back to the free function of its own type.
 */
#include "dante_api/DrChannels.h"

#include <new>

namespace
{
    /** Both channel kinds start numbered from 1, with no value yet, and stale until first read. */
    template <typename Channel>
    Channel* newChannels (dr_device_t* device, uint16_t count)
    {
        if (count == 0)
            return nullptr;

        // The braces zero names, formats and flags; nothrow turns a failed allocation into null,
        // which the loop test then skips.
        auto* channels = new (std::nothrow) Channel[count] {};

        for (uint16_t i = 0; channels != nullptr && i < count; ++i)
        {
            channels[i].id = (uint16_t) (i + 1);
            channels[i].value = DR_CHANNEL_NO_VALUE;
            channels[i].device = device;
            channels[i].stale = true;
        }

        return channels;
    }
}

dr_txchannel_t* dr_txchannels_new (dr_device_t* device, uint16_t count)
{
    return newChannels<dr_txchannel_t> (device, count);
}

dr_rxchannel_t* dr_rxchannels_new (dr_device_t* device, uint16_t count)
{
    return newChannels<dr_rxchannel_t> (device, count);
}

dr_txlabel_t* dr_txlabels_new (uint16_t count)
{
    if (count == 0)
        return nullptr;

    auto* labels = new (std::nothrow) dr_txlabel_t[count] {};

    for (uint16_t i = 0; labels != nullptr && i < count; ++i)
    {
        labels[i].id = (uint16_t) (i + 1);
        labels[i].stale = true;
    }

    return labels;
}

void dr_txchannels_free (dr_txchannel_t* channels) { delete[] channels; }
void dr_rxchannels_free (dr_rxchannel_t* channels) { delete[] channels; }
void dr_txlabels_free (dr_txlabel_t* labels) { delete[] labels; }

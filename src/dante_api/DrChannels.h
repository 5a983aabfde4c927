#pragma once

#include "dante_api/AudErrors.h"
#include "dante_api/DrChannelFormat.h"

#include <cstddef>

/**
    The channel records and the transmit label table of a routing device
    handle. The first capabilities answer creates them (ids 1 to n, each
    stale) and the handle frees them; a later answer never resizes them.

    Owner: the device handle. Thread: the API's thread. Creation fails with
    NOMEMORY and leaves nothing behind.
*/

struct dr_device_t;

constexpr size_t DR_CHANNEL_NAME_SIZE = 32;                 // 31 characters and a terminator
constexpr size_t DR_SUBSCRIPTION_SIZE = 64;                 // "channel@device", 63 characters
constexpr uint16_t DR_CHANNEL_NO_VALUE = 0x7FFF;

struct dr_txchannel_t
{
    uint16_t id;
    uint16_t flags;
    uint16_t value;
    char name[DR_CHANNEL_NAME_SIZE];
    dr_format_t format;
    dr_device_t* device;
    bool stale;
};

struct dr_rxchannel_t
{
    uint16_t id;
    uint16_t flags;
    uint16_t value;
    dr_format_t format;
    char name[DR_CHANNEL_NAME_SIZE];
    uint16_t status;
    char subscribedChannel[DR_CHANNEL_NAME_SIZE];
    char subscribedDevice[DR_CHANNEL_NAME_SIZE];
    char subscription[DR_SUBSCRIPTION_SIZE];
    uint8_t subscriptionStatus;
    uint16_t flowId;
    uint8_t availability[2];
    bool interfaceAvailable[2];
    uint32_t flowValue;
    bool flowStale;
    dr_device_t* device;
    bool stale;
};

struct dr_txlabel_t
{
    uint16_t id;
    char name[DR_CHANNEL_NAME_SIZE];
    bool stale;
    dr_txchannel_t* channel;    // null for a free id
};

/** Channel records with ids 1 to count, each stale; null for 0 or out of memory. */
dr_txchannel_t* dr_txchannels_new (dr_device_t* device, uint16_t count);
dr_rxchannel_t* dr_rxchannels_new (dr_device_t* device, uint16_t count);

/** The label table with ids 1 to count, each stale and free; null for 0 or out of memory. */
dr_txlabel_t* dr_txlabels_new (uint16_t count);

void dr_txchannels_free (dr_txchannel_t* channels);
void dr_rxchannels_free (dr_rxchannel_t* channels);
void dr_txlabels_free (dr_txlabel_t* labels);

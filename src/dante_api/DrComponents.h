#pragma once

#include "dante_api/DrDevice.h"

/**
    The queries that refresh a routing device's stale components (transmit
    and receive channels, transmit labels, transmit and receive flows, and,
    through the property query, its properties) and the handlers of their
    answers. Each query runs on one request that the handlers keep going
    (partial answers ask for the rest) until the component is complete.

    Thread: the API's thread. A channel, label or flow id of 0 or beyond the
    device's count in an answer puts the device into ERROR with
    DR_ERR_CAPABILITIES_CHANGED; a channel name that breaks the name rule
    fails the request with INVALIDPARAMETER.
*/

enum : uint16_t
{
    DR_OPCODE_TXCHANNEL_QUERY = 0x2000,
    DR_OPCODE_TXLABEL_QUERY = 0x2010,
    DR_OPCODE_TXCHANNEL_VALUES = 0x2032,
    DR_OPCODE_TXFLOW_QUERY = 0x2200,
    DR_OPCODE_RXCHANNEL_QUERY = 0x3000,
    DR_OPCODE_RXFLOW_QUERY = 0x3200
};

/** INVALIDSTATE unless ACTIVE, INVALIDPARAMETER for a component above 5;
    otherwise the component's query. The request stays null, nothing is sent
    and the result is success when nothing was stale. */
aud_error_t dr_device_update_component (dr_device_t* device, dr_request_callback_t callback, dr_request_t** request,
                                        uint32_t component);

/** Lookups by id (1 to n); null outside that range or, for transmit channels, unless ACTIVE. */
dr_txchannel_t* dr_device_txchannel_by_id (dr_device_t* device, uint16_t id);
dr_rxchannel_t* dr_device_rxchannel_by_id (dr_device_t* device, uint16_t id);

const char* dr_txchannel_get_name (const dr_txchannel_t* channel);
const char* dr_rxchannel_get_name (const dr_rxchannel_t* channel);

/** The receive channel at an index from 0; null outside the range or unless ACTIVE. */
dr_rxchannel_t* dr_device_rxchannel_at (dr_device_t* device, uint16_t index);

/** The sample rate of the channel's format; 0 for a null channel or id 0. */
uint32_t dr_txchannel_get_format (const dr_txchannel_t* channel);
uint32_t dr_rxchannel_get_format (const dr_rxchannel_t* channel);

bool dr_txchannel_get_flag0 (const dr_txchannel_t* channel);
bool dr_txchannel_get_flag2 (const dr_txchannel_t* channel);

/** Bit 0 of the receive channel's status bits. */
bool dr_rxchannel_get_flag0 (const dr_rxchannel_t* channel);

/** A label as the channel reports it. */
struct dr_txlabel_info_t
{
    dr_txchannel_t* channel;
    uint16_t id;
    const char* name;
};

/** Fills at most count entries with the labels the channel carries, in
    table order, and gives their number in count. INVALIDPARAMETER for null,
    INVALIDSTATE for id 0. */
aud_error_t dr_txchannel_get_labels (dr_txchannel_t* channel, unsigned int* count, dr_txlabel_info_t* labels);

/** The joined "channel@device" text; null when not subscribed. */
const char* dr_rxchannel_get_subscription (const dr_rxchannel_t* channel);

/** Decodes a format record of an answer; false when it does not fit the message. */
bool dr_format_read (const dgcp_msg_t* message, const uint8_t* record, dr_format_t* format);

// Answer handlers, called by the dispatcher.
void dr_device_on_txchannels (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);
void dr_device_on_txchannel_values (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);
void dr_device_on_rxchannels (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);
void dr_device_on_txlabels (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);
void dr_device_on_txflows (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);
void dr_device_on_rxflows (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);

//==============================================================================
// Changes of channels and labels on the device. Each: INVALIDSTATE for a
// channel with id 0; one request; after sending, the channel (and so its
// component) is marked stale, to be confirmed by the next query.

enum : uint16_t
{
    DR_OPCODE_TXLABEL_CHANGE = 0x2011,
    DR_OPCODE_TXCHANNEL_ENABLE = 0x2020,
    DR_OPCODE_TXCHANNEL_DISABLE = 0x2021,
    DR_OPCODE_TXCHANNEL_UNMUTE = 0x2030,
    DR_OPCODE_TXCHANNEL_MUTE = 0x2031,
    DR_OPCODE_RXCHANNEL_RENAME = 0x3001,
    DR_OPCODE_RXCHANNEL_SUBSCRIBE = 0x3010,
    DR_OPCODE_RXCHANNEL_UNSUBSCRIBE = 0x3014,
    DR_OPCODE_RXCHANNEL_UNMUTE = 0x3030,
    DR_OPCODE_RXCHANNEL_MUTE = 0x3031
};

enum : uint32_t
{
    DR_TXLABEL_MOVE = 0x1
};

aud_error_t dr_txchannel_set_enabled (dr_txchannel_t* channel, dr_request_callback_t callback, dr_request_t** request,
                                      bool enabled);
aud_error_t dr_txchannel_set_muted (dr_txchannel_t* channel, dr_request_callback_t callback, dr_request_t** request,
                                    bool muted);
aud_error_t dr_rxchannel_set_muted (dr_rxchannel_t* channel, dr_request_callback_t callback, dr_request_t** request,
                                    bool muted);

/** A null name restores the default name; any other must pass the channel name rule. */
aud_error_t dr_rxchannel_set_name (dr_rxchannel_t* channel, dr_request_callback_t callback, dr_request_t** request,
                                   const char* name);

/** Subscribes to channelName at deviceName ("." for the device's own
    transmit channels, NOTSUPPORTED unless the channel allows it); without a
    channel name, unsubscribes. */
aud_error_t dr_rxchannel_subscribe (dr_rxchannel_t* channel, dr_request_callback_t callback, dr_request_t** request,
                                    const char* channelName, const char* deviceName);

/** Adds a label; the DR_ERR_LABEL_ codes for names already in use, success
    with nothing sent when the channel already carries it. */
aud_error_t dr_txchannel_add_label (dr_txchannel_t* channel, dr_request_callback_t callback, dr_request_t** request,
                                    const char* name, uint32_t flags);
aud_error_t dr_txchannel_remove_label (dr_txchannel_t* channel, dr_request_callback_t callback, dr_request_t** request,
                                       const char* name);

void dr_device_on_txlabel_change (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);
void dr_device_on_txchannel_enable (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);

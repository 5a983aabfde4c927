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

#pragma once

#include "dante_api/DrDevice.h"

/**
    The properties of a routing device handle: the query that refreshes them
    (the properties component), the setting of the unicast latency and
    frames per packet, the getters, and the handlers of their answers.

    Thread: the API's thread. Operations return API codes; the property set
    answer's result is INVALIDDATA when the device refused a value.
*/

enum : uint16_t
{
    DR_OPCODE_PROPERTY_QUERY = 0x1100,
    DR_OPCODE_PROPERTY_SET = 0x1101,
    DR_OPCODE_TX_PERFORMANCE_APPLY = 0x1F11,
    DR_OPCODE_RX_PERFORMANCE_APPLY = 0x3210,
    DR_OPCODE_PROPERTY_EXTRA = 0x3300
};

/** Sets the writable latency and frames-per-packet properties. VERSION for
    devices before protocol 0x2601, NOTSUPPORTED when none applies (nothing
    is sent then). */
aud_error_t dr_device_set_unicast_performance_us (dr_device_t* device, dr_request_callback_t callback,
                                                  dr_request_t** request, uint32_t latencyUs, uint16_t fpp);

/** Queries the properties when their component is stale; otherwise nothing
    is sent, the request stays null and the result is success. */
aud_error_t dr_device_query_properties (dr_device_t* device, dr_request_callback_t callback, dr_request_t** request);

/** 0 unless ACTIVE. */
uint32_t dr_device_get_latency_us (const dr_device_t* device);
uint32_t dr_device_get_latency_min_us (const dr_device_t* device);
uint16_t dr_device_get_fpp (const dr_device_t* device);

// Answer handlers, called by the dispatcher.
void dr_device_on_property_query (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);
void dr_device_on_property_set (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);
void dr_device_on_property_extra (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);

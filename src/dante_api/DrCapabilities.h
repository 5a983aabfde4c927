#pragma once

#include "dante_api/DrDevice.h"

/**
    The capabilities chain of a routing device handle, its renaming, and the
    handlers of their answers.

    One capabilities request runs a chain on one slot: the capabilities
    answer (counts; creates the channel records, the label table and the
    flow stores), then the property availability, then the names; it ends
    with the handle ACTIVE and one completion. A repeated query on an ACTIVE
    handle must find the same counts, else the handle goes to ERROR.

    Thread: the API's thread. Operations return API codes; failures of the
    device put the handle into ERROR with a code and a message.
*/

/** INVALIDSTATE before RESOLVED; sends the capabilities query and starts the chain. */
aud_error_t dr_device_query_capabilities (dr_device_t* device, dr_request_callback_t callback, dr_request_t** request);

/** Renames the device; an empty or null name asks it to return to its
    default name. INVALIDPARAMETER for a name that breaks the device name
    rule. A successful answer ends the handle (ERROR with DONE). */
aud_error_t dr_device_set_name (dr_device_t* device, dr_request_callback_t callback, dr_request_t** request,
                                const char* name);

/** The device's transmit and receive channel records; INVALIDSTATE unless ACTIVE. */
aud_error_t dr_device_get_txchannels (const dr_device_t* device, uint16_t* count, dr_txchannel_t** channels);
aud_error_t dr_device_get_rxchannels (const dr_device_t* device, uint16_t* count, dr_rxchannel_t** channels);

/** Creates the channel records, the label table and the flow stores for the
    handle's counts; NOMEMORY for what could not be made (with the message
    the failure reports). */
aud_error_t dr_device_create_components (dr_device_t* device, const char** failure);

/** Frees what dr_device_create_components made. */
void dr_device_free_components (dr_device_t* device);

// Answer handlers, called by the dispatcher.
void dr_device_on_capabilities (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);
void dr_device_on_rename (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);
void dr_device_on_names (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);
void dr_device_on_property_availability (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);

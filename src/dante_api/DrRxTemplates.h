#pragma once

#include "dante_api/DrFlows.h"

/**
    Receive-flow template records of a routing message and the store that a
    device decodes them into before adding them to its receive flow set
    (AddRxTemplate).

    A message chains its template records from the word at byte 12 and its
    stand-alone subscription list records from the word at byte 14; each
    record names the next. A template record (44 bytes) gives a flow's id,
    flag word, status bits, three names, slot count, values, extra byte, an
    interface address list and a subscription list.

    The readers take offsets and return INVALIDDATA for an offset that does
    not resolve, a list longer than its capacity or than the message, and a
    chain that does not move forward in the message (so that every walk
    ends). Names are taken only when shorter than 32 characters, else they
    are empty.

    Ownership and thread: the device handle owns its store; everything runs
    on the thread that runs the API.
*/

/** The entries a template's subscription list holds at most. */
constexpr uint16_t DR_RXTEMPLATE_MAX_SUBSCRIPTIONS = 128;

/** The size of a template record. */
constexpr unsigned int DR_RXTEMPLATE_RECORD_SIZE = 44;

struct dr_subscription_t
{
    uint16_t first;             // entry bytes 0-1
    uint8_t flag;               // entry byte 3
    uint16_t second;            // entry bytes 4-5
    char name[DR_FLOW_NAME_SIZE];
};

struct dr_rxtemplate_t
{
    dr_rxflow_body_t* body;
    uint16_t value38;           // the record's word at 38, which a flow body has no place for
    uint16_t subscriptionValue;
    uint16_t numSubscriptions;
    dr_subscription_t subscriptions[DR_RXTEMPLATE_MAX_SUBSCRIPTIONS];
};

/** A store whose body has the given capacities; null when one is 0 or memory runs out. */
dr_rxtemplate_t* dr_rxtemplates_new (uint16_t numSlots, uint16_t numInterfaces, uint16_t numChannels);
void dr_rxtemplates_delete (dr_rxtemplate_t* store);

//==============================================================================
/** The offset of the first template record (current 0) or of the one after
    the record at current; 0 at the end of the chain. */
aud_error_t dr_rxtemplate_first_next (const dgcp_msg_t* message, unsigned int current, unsigned int* next);

/** Decodes the template record at an offset into the store (its body cleared
    first; counts kept as read, arrays filled within their capacities). */
aud_error_t dr_rxtemplate_parse (const dgcp_msg_t* message, unsigned int offset, dr_rxtemplate_t* store);

/** Decodes an interface address list into the body's interfaces: count at
    byte 1 (at most the capacity), 4-byte entries from 2 with the flag byte
    and an interface record offset; a record of another family than IPv4
    clears its entry. */
aud_error_t dr_address_list_parse (const dgcp_msg_t* message, unsigned int offset, dr_rxflow_body_t* body);

/** Decodes a subscription list: its value at 0, count at 4 (at most
    capacity), 8-byte entries from 8. */
aud_error_t dr_subscription_list_parse (const dgcp_msg_t* message, unsigned int offset, dr_subscription_t* entries,
                                        uint16_t capacity, uint16_t* count, uint16_t* value);

/** The offset of the first stand-alone subscription list record (current 0)
    or of the one after the record at current; 0 at the end of the chain. */
aud_error_t dr_subscription_record_first_next (const dgcp_msg_t* message, unsigned int current, unsigned int* next);

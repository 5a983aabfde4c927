#pragma once

#include "dante_api/AudSockaddr.h"
#include "dante_api/DgcpCodec.h"
#include "dante_api/DrChannelBitmap.h"

/**
    The flow sets of a routing device: one for its transmit flows and one for
    its receive flows, filled from the flow records of query answers
    (AddTxFlow, AddRxFlow) and from receive-flow templates (AddRxTemplate).

    A set reaches its device through an owner record that the device handle
    fills: the device's limits, router version and receive channel count,
    and callbacks for its transmit channels, its receive channels' flow
    marks, its error state and its change report. Every array of a set and
    of its flows is sized from these capacities (maximum slots per flow,
    maximum interfaces, receive channels), never from counts on the wire; a
    wire count above them is refused.

    Failures: a slot or interface count above the device's maxima puts the
    device into its error state with DR_ERR_CAPABILITIES_CHANGED (320) and
    the operation's text, and returns 320; a record that does not fit its
    message gives INVALIDDATA; a failed allocation gives NOMEMORY (with the
    device's error state as each operation says).

    Ownership and thread: the device handle owns its sets and frees them with
    dr_txflows_free or dr_rxflows_free; a set owns its flows. Transmit flows
    may move when the set grows; receive flows keep their addresses until
    the set is freed. Everything runs on the thread that runs the API.
*/

/** A transmit channel of the device (defined with the channels). */
struct dr_txchannel_t;

/** What a flow set needs of its device. Each callback gets the context and
    may be null. */
struct dr_flow_owner_t
{
    uint16_t maxInterfaces;
    uint16_t routerVersion;
    uint16_t rxChannelCount;
    void* context;

    /** The device's transmit channel with an id; null when there is none. */
    dr_txchannel_t* (*getTxChannel) (void* context, uint16_t id);

    /** Records that flow slot number slot (1-based) carries receive channel channel. */
    void (*setRxChannelFlowSlot) (void* context, uint16_t channel, uint16_t slot);

    /** Marks receive channel channel flow-stale. */
    void (*markRxChannelFlowStale) (void* context, uint16_t channel);

    /** Puts the device into its error state with a code and a text. */
    void (*setError) (void* context, aud_error_t code, const char* message);

    /** Hands change flags to the device's changed callback. */
    void (*notifyChanged) (void* context, uint32_t flags);
};

//==============================================================================
/** Room for a flow name: 32 characters and a terminator. */
constexpr size_t DR_FLOW_NAME_SIZE = 33;

/** Transport kinds of a flow. */
enum : uint8_t
{
    DR_FLOW_TRANSPORT_OTHER = 0,
    DR_FLOW_TRANSPORT_PLAIN = 1,
    DR_FLOW_TRANSPORT_MEDIA = 2
};

/** The values of a flow's media record, each present when its flag is set. */
struct dr_flow_media_t
{
    uint32_t address;       // flag bit 0, in network order as on the wire
    uint32_t pair1[2];      // flag bit 1
    uint32_t pair2[2];      // flag bit 2
    uint32_t value3;        // flag bit 3
};

/** Where a transmit flow goes on one interface. */
struct dr_flow_destination_t
{
    uint32_t address;       // IPv4, network order as on the wire
    uint16_t port;
};

struct dr_txflow_t
{
    dr_flow_owner_t* owner;
    uint16_t id;
    uint16_t flowWord;
    uint16_t numSlots;
    uint16_t numInterfaces;
    uint16_t interfaceCapacity;
    uint8_t transportKind;
    dr_flow_media_t media;
    char name[DR_FLOW_NAME_SIZE];
    char secondName[DR_FLOW_NAME_SIZE];
    char thirdName[DR_FLOW_NAME_SIZE];
    uint32_t value32;
    uint16_t value16;
    uint16_t extraValue16;
    uint32_t extraValue32;
    dr_txchannel_t** slots;                     // the set's maximum slots
    dr_flow_destination_t* destinations;        // interfaceCapacity
};

//==============================================================================
/** Receive flow flag bits. */
enum : uint32_t
{
    DR_RXFLOW_FLAG_0 = 1,
    DR_RXFLOW_FLAG_1 = 2
};

/** The status bits of a receive flow whose flow word has bit 0 clear. */
constexpr uint32_t DR_RXFLOW_STATUS_WORD_CLEAR = 0x780;

struct dr_rxflow_interface_t
{
    aud_sockaddr_t address;
    uint8_t flag;
};

/** A receive flow's content; also a stand-alone template body. */
struct dr_rxflow_body_t
{
    uint16_t id;
    uint32_t flags;
    uint32_t status;
    char name[DR_FLOW_NAME_SIZE];
    uint32_t value32;
    uint16_t value16;
    uint16_t extraValue16;
    uint32_t extraValue32;
    char secondName[DR_FLOW_NAME_SIZE];
    char thirdName[DR_FLOW_NAME_SIZE];
    uint8_t transportKind;
    dr_flow_media_t media;
    uint16_t numSlots;
    uint16_t slotCapacity;
    dr_channel_bitmap_t* slots;                 // slotCapacity
    uint16_t numInterfaces;
    uint16_t interfaceCapacity;
    dr_rxflow_interface_t* interfaces;          // interfaceCapacity
    uint8_t extraByte;
    uint8_t* bitmapBytes;                       // the slots' bytes, one block
};

struct dr_rxflow_t
{
    dr_flow_owner_t* owner;
    uint16_t blockCount;        // the records of the block this one starts; 0 inside a block
    dr_rxflow_body_t body;
};

/** dr_rxflow_merge field groups; the change output uses the same bits. */
enum : uint32_t
{
    DR_RXFLOW_FIELD_FLAG_0 = 0x0001,
    DR_RXFLOW_FIELD_NAME = 0x0002,
    DR_RXFLOW_FIELD_VALUES = 0x0004,
    DR_RXFLOW_FIELD_EXTRA_VALUE = 0x0008,
    DR_RXFLOW_FIELD_EXTRA_VALUE32 = 0x0010,
    DR_RXFLOW_FIELD_SECOND_NAME = 0x0020,
    DR_RXFLOW_FIELD_THIRD_NAME = 0x0040,
    DR_RXFLOW_FIELD_NUM_SLOTS = 0x0080,
    DR_RXFLOW_FIELD_NUM_INTERFACES = 0x0100,
    DR_RXFLOW_FIELD_SLOTS = 0x0200,
    DR_RXFLOW_FIELD_INTERFACES = 0x0400,
    DR_RXFLOW_FIELD_TRANSPORT = 0x4000,
    DR_RXFLOW_FIELD_FLAG_1 = 0x8000
};

//==============================================================================
struct dr_flow_set_t
{
    dr_flow_owner_t* owner;
    uint32_t value;
    uint16_t count;
    uint16_t capacity;
    uint16_t maxSlots;
    dr_txflow_t* txFlows;       // a transmit set's flows, by value
    dr_rxflow_t** rxFlows;      // a receive set's flows
};

/** An empty set of either direction; null when memory runs out. */
dr_flow_set_t* dr_flow_set_new (dr_flow_owner_t* owner, uint32_t value, uint16_t maxSlots);

/** Decodes one transmit flow record of an answer into the set, replacing the
    flow with the same id. */
aud_error_t AddTxFlow (dr_flow_set_t* set, const uint8_t* flow, const dgcp_msg_t* message);

/** Decodes one receive flow record of an answer into the set, replacing the
    flow with the same id. */
aud_error_t AddRxFlow (dr_flow_set_t* set, const uint8_t* flow, const dgcp_msg_t* message);

/** Adds or updates the receive flow with the template's id from the
    template; the flow goes to flow. */
aud_error_t AddRxTemplate (dr_flow_set_t* set, const dr_rxflow_body_t* templateBody, dr_rxflow_t** flow);

/** Forgets every flow (count 0). */
void dr_txflows_reset (dr_flow_set_t* set);

/** Marks every receive channel that a stored media flow carries flow-stale,
    then forgets every flow. */
void dr_rxflows_reset (dr_flow_set_t* set);

/** Free a set with all its flows; null is ignored. */
void dr_txflows_free (dr_flow_set_t* set);
void dr_rxflows_free (dr_flow_set_t* set);

//==============================================================================
/** A stand-alone receive flow body; null when a count is 0 or memory runs out. */
dr_rxflow_body_t* dr_rxflow_new (uint16_t numSlots, uint16_t numInterfaces, uint16_t numChannels);
void dr_rxflow_delete (dr_rxflow_body_t* body);

/** The target's status bits become the source's under statusMask and stay
    elsewhere; statusChanges gets the bits under the mask that differed.
    Then each group under fieldMask that differs is copied and its bit set
    in changes: slot bitmaps over the target's slot count, interface records
    (with their flag bytes and the extra byte) over its interface count, the
    transport (kind and media values) when the kinds differ. */
void dr_rxflow_merge (dr_rxflow_body_t* target, const dr_rxflow_body_t* source, uint32_t fieldMask,
                      uint32_t statusMask, uint32_t* changes, uint32_t* statusChanges);

/** Copies a flow name: ".", "=" or "@" give an empty name and INVALIDDATA; a
    longer name is cut at 32 characters and gives TRUNCATED; a missing name
    gives an empty one. */
aud_error_t dr_flow_name_copy (char (&destination)[DR_FLOW_NAME_SIZE], const char* name);

//==============================================================================
/** Flow record index of a transmit flow answer: its 2-byte offset resolved
    above the entries, 2-aligned, at least 16 bytes; null otherwise. */
const uint8_t* dr_flow_entry_tx (const dgcp_msg_t* message, unsigned int index);

/** The same for a receive flow answer, with at least 20 bytes. */
const uint8_t* dr_flow_entry_rx (const dgcp_msg_t* message, unsigned int index);

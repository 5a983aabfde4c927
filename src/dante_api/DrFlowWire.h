#pragma once

#include "dante_api/DrFlows.h"

/**
    Helpers that the flow sets and the receive-flow templates share: where a
    record sits in its message, the interface and media records that flow
    records point to, clearing a receive flow body, and the calls into the
    flow owner.

    Stateless; the thread of the caller.
*/
namespace dante_api
{
    /** The bytes from at to the end of the message; 0 when at lies outside it. */
    size_t bytesFrom (const dgcp_msg_t* message, const uint8_t* at);

    /** An IPv4 interface record: family byte at 1 (2 for IPv4), port at 2, address at 4. */
    struct InterfaceRecord
    {
        bool isIpv4 = false;
        uint32_t address = 0;       // network order
        uint16_t port = 0;
    };

    /** Reads the interface record at an offset; false when a non-zero offset
        does not resolve (offset 0 is a record without an address). */
    bool readInterfaceRecord (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound,
                              InterfaceRecord& record);

    /** Decodes a counted media record; false (media all zero) when it is
        absent, does not resolve, is shorter than 2 units or its flags ask
        for values past its end. */
    bool decodeMedia (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound, dr_flow_media_t& media);

    /** A name at an offset, copied as a flow name; empty when absent or unresolvable. */
    void copyFlowName (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound,
                       char (&destination)[DR_FLOW_NAME_SIZE]);

    /** Clears every value, bitmap and interface record of a body; keeps its arrays. */
    void clearRxFlowBody (dr_rxflow_body_t& body);

    void setOwnerError (const dr_flow_owner_t* owner, aud_error_t code, const char* message);
    void notifyOwner (const dr_flow_owner_t* owner, uint32_t flags);
}

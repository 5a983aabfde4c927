#pragma once

#include "dante_api/AudTypes.h"

#include <cstddef>

/**
    The socket address record that the whole Dante API passes around, and the
    operations on it and on bare IPv4 addresses.

    A record is a length byte (16 for IPv4) followed by an IPv4 socket
    address: family (2), port and address, both in network byte order, and
    eight zero bytes. A record whose family is 0 is empty. Bare addresses
    (aud_inet_aton, aud_sockaddr_from_ipv4, aud_inaddr_is_multicast) are in
    network byte order too; ports given to and returned by these functions
    are in host order.

    Stateless; any thread. Failures are API codes: INVALIDPARAMETER for null
    or unparsable arguments, NOTSUPPORTED or AFNOSUPPORT for another family.
*/

constexpr uint16_t AUD_AF_UNSPEC = 0;
constexpr uint16_t AUD_AF_INET = 2;
constexpr uint8_t AUD_SOCKADDR_IPV4_LENGTH = 16;

// Plain records: value-initialise them ({}) to start empty.
struct aud_sockaddr_in_t
{
    uint16_t family;
    uint16_t port;        // network order
    uint32_t address;     // network order
    uint8_t zero[8];
};

struct aud_sockaddr_t
{
    uint8_t length;
    aud_sockaddr_in_t in;
};

/** The longest text aud_sockaddr_to_text writes, with its terminator. */
constexpr size_t AUD_SOCKADDR_TEXT_SIZE = 40;

//==============================================================================
/** Parses a dotted IPv4 text into a network-order address. "255.255.255.255"
    gives all ones; any other text that is not four dotted decimal numbers
    gives INVALIDPARAMETER, as do null arguments. */
aud_error_t aud_inet_aton (const char* text, uint32_t* address);

/** The dotted text of a network-order address in the buffer; null when it
    does not fit (or the buffer is null). */
const char* aud_inet_ntoa (uint32_t address, char* buffer, size_t length);

/** True for an address in 224.0.0.0/4. */
bool aud_inaddr_is_multicast (uint32_t address);

//==============================================================================
/** Fills the record from a family, a text and a port: family 0 gives
    INVALIDPARAMETER, a family other than IPv4 NOTSUPPORTED, an unparsable
    text INVALIDPARAMETER (the record is then left as it was). */
aud_error_t aud_sockaddr_from_text (aud_sockaddr_t* record, uint16_t family, const char* text, uint16_t port);

/** Fills the record with an IPv4 address (network order) and a port. */
aud_error_t aud_sockaddr_from_ipv4 (aud_sockaddr_t* record, uint32_t address, uint16_t port);

/** Fills the record with the any-address 0.0.0.0 and a port; family rules as aud_sockaddr_from_text. */
aud_error_t aud_sockaddr_any (aud_sockaddr_t* record, uint16_t family, uint16_t port);

/** Makes the record empty. */
void aud_sockaddr_clear (aud_sockaddr_t* record);

/** The record's port in host order; 0 unless the record is IPv4. */
uint16_t aud_sockaddr_get_port (const aud_sockaddr_t* record);

/** Sets the port; AFNOSUPPORT unless the record is IPv4. */
aud_error_t aud_sockaddr_set_port (aud_sockaddr_t* record, uint16_t port);

/** True for an IPv4 record whose address is in 224.0.0.0/4. */
bool aud_sockaddr_is_multicast (const aud_sockaddr_t* record);

/** True when both records are IPv4 with equal addresses (ports ignored). */
bool aud_sockaddr_equal (const aud_sockaddr_t* a, const aud_sockaddr_t* b);

/** True when both records are non-empty and byte-equal over the first one's length. */
bool aud_sockaddr_same (const aud_sockaddr_t* a, const aud_sockaddr_t* b);

/** Writes "<dotted address>:<port> (len=<length>)" into the buffer (cut to
    size) and returns it; the empty text unless the record is IPv4. */
char* aud_sockaddr_to_text (const aud_sockaddr_t* record, char* buffer, size_t size);

#pragma once

#include "dante_api/AudErrors.h"
#include "dante_api/AudSockaddr.h"

#include <cstddef>

/**
    The configuration record a ConMon client is created with, and its
    defaults: the local server at 127.0.0.1 port 8900, local protocol version
    0x1503 and the channel-type mask 349 (control, status, broadcast, local,
    keep-alive and bit 8).

    A plain record the caller owns and the client copies. Any thread. The only
    failures are null arguments (INVALIDPARAMETER) and, for
    conmon_client_name_new, memory (null).
*/

constexpr size_t CONMON_CLIENT_NAME_SIZE = 32;   // up to 31 characters and a terminator
constexpr uint16_t CONMON_DEFAULT_SERVER_PORT = 8900;
constexpr uint32_t CONMON_DEFAULT_PROTOCOL_VERSION = 0x1503;
constexpr uint32_t CONMON_DEFAULT_CHANNEL_MASK = 349;
constexpr size_t CONMON_DOMAIN_ID_SIZE = 16;

struct conmon_client_config_t
{
    char client_name[CONMON_CLIENT_NAME_SIZE];
    aud_sockaddr_t server_address;
    uint32_t protocol_version;
    uint32_t channel_mask;
    uint32_t metering_port;
    uint32_t channel_7_address;             // multicast group, network order; 0 for none
    uint32_t continue_without_metering;     // creation goes on when the metering channel cannot open
    uint32_t metering_messages_per_pass;    // 0 means 32
    uint32_t channel_5_messages_per_pass;
    uint32_t channel_7_messages_per_pass;
    uint32_t pin_domain;
    uint8_t pinned_domain[CONMON_DOMAIN_ID_SIZE];
};

/** Fills the record with the defaults and the name (cut to 31 characters;
    empty for null); every other field 0. */
aud_error_t conmon_client_config_init (conmon_client_config_t* config, const char* name);

/** A new record as conmon_client_config_init fills it; the caller frees it
    with aud_free once the client is made. Null when memory runs out. */
conmon_client_config_t* conmon_client_name_new (const char* name);

#pragma once

#include "dante_api/AudTypes.h"

/**
    The status of routing control responses and the text rules that the
    routing operations apply to names.

    A response status carries its result in the low 12 bits (0x001 success,
    0x112 a partial answer with more entries to come); bit 15 marks a
    response that carries data whatever the result.

    Stateless; any thread. Letters and digits are ASCII ones, whatever the
    locale.
*/

constexpr uint16_t DGCP_STATUS_SUCCESS = 0x001;
constexpr uint16_t DGCP_STATUS_PARTIAL = 0x112;
constexpr uint16_t DGCP_STATUS_RESULT_MASK = 0xFFF;

/** The API code for a response status, chosen by status & 0x7F0. */
aud_error_t dgcp_status_to_error (uint16_t status);

/** True for the same pointer, or two texts equal ignoring case. */
bool dgcp_name_equal (const char* a, const char* b);

/** A device name: 1 to 31 letters, digits and hyphens, starting and ending
    with a letter or digit. */
bool dgcp_device_name_valid (const char* name);

/** A channel name or label: 1 to 32 characters, none of them ".", "=" or "@". */
bool dgcp_channel_name_valid (const char* name);

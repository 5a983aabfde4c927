#pragma once

#include "dante_api/AudTypes.h"

/**
    The audio format of a routing channel: its sample rate and the encodings
    it carries, kept as a native encoding, a PCM encoding with the widths of
    every PCM encoding seen, and up to eight other encodings in ascending
    order.

    Encodings are added one by one in the order a device lists them
    (dr_format_add_encoding): the first becomes the native encoding; one from
    1 to 64 is a PCM width in bits, setting bit ((e + 7) / 8) - 1 of the
    widths and becoming the PCM encoding when there is none yet; one above 64
    joins the other encodings, where a ninth distinct one is dropped.

    A plain record; nothing allocates or fails. Any thread.
*/
constexpr int DR_FORMAT_MAX_ENCODINGS = 8;

/** The encoding a channel shows first when it carries any PCM encoding. */
constexpr uint16_t DR_FORMAT_PCM_VIEW_ENCODING = 24;

struct dr_format_t
{
    uint32_t sampleRate;
    uint16_t nativeEncoding;
    uint16_t pcmEncoding;
    uint16_t pcmWidths;
    uint16_t numOtherEncodings;
    uint16_t otherEncodings[DR_FORMAT_MAX_ENCODINGS];
};

/** An empty format with the rate. */
void dr_format_init (dr_format_t* format, uint32_t sampleRate);

/** Applies one listed encoding (see above); 0 is ignored. */
void dr_format_add_encoding (dr_format_t* format, uint16_t encoding);

/** The encodings the channel offers: 24 first when it carries PCM, then the
    other encodings; gives their number (at most 8). */
int dr_format_get_encodings (const dr_format_t* format, uint16_t (&encodings)[DR_FORMAT_MAX_ENCODINGS]);

/** True when every field of the two formats is equal. */
bool dr_format_equal (const dr_format_t* a, const dr_format_t* b);

/*
 * Builds and compares the encoding record of a channel. Encodings go in one at a time; PCM widths
 * collapse into a bit mask, while the others stay sorted and distinct, which lets dr_format_equal
 * compare them position by position.
 */
#include "dante_api/DrChannelFormat.h"

namespace
{
    constexpr uint16_t largestPcmWidth = 64;
}

void dr_format_init (dr_format_t* format, uint32_t sampleRate)
{
    if (format == nullptr)
        return;

    *format = {};
    format->sampleRate = sampleRate;
}

void dr_format_add_encoding (dr_format_t* format, uint16_t encoding)
{
    if (format == nullptr || encoding == 0)
        return;

    if (format->nativeEncoding == 0)
        format->nativeEncoding = encoding;

    if (encoding <= largestPcmWidth)
    {
        // Rounds bits up to bytes: 20 gives 3 and sets bit 2, as 24 does. Zero was turned away
        // above, so the shift is never negative.
        format->pcmWidths = (uint16_t) (format->pcmWidths | (1u << (((encoding + 7) / 8) - 1)));

        if (format->pcmEncoding == 0)
            format->pcmEncoding = encoding;

        return;
    }

    auto& count = format->numOtherEncodings;
    int at = 0;

    while (at < count && format->otherEncodings[at] < encoding)
        ++at;

    // A full list also drops a smaller newcomer, and the bound keeps the move below inside the
    // array.
    if ((at < count && format->otherEncodings[at] == encoding) || count >= DR_FORMAT_MAX_ENCODINGS)
        return;

    for (int i = count; i > at; --i)
        format->otherEncodings[i] = format->otherEncodings[i - 1];

    format->otherEncodings[at] = encoding;
    ++count;
}

int dr_format_get_encodings (const dr_format_t* format, uint16_t (&encodings)[DR_FORMAT_MAX_ENCODINGS])
{
    if (format == nullptr)
        return 0;

    int count = 0;

    if (format->pcmEncoding != 0)
        encodings[count++] = DR_FORMAT_PCM_VIEW_ENCODING;

    // With 24 in front, eight other encodings would make nine, so the highest is left out.
    for (int i = 0; i < format->numOtherEncodings && count < DR_FORMAT_MAX_ENCODINGS; ++i)
        encodings[count++] = format->otherEncodings[i];

    return count;
}

bool dr_format_equal (const dr_format_t* a, const dr_format_t* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;

    if (a->sampleRate != b->sampleRate || a->nativeEncoding != b->nativeEncoding
        || a->pcmEncoding != b->pcmEncoding || a->pcmWidths != b->pcmWidths
        || a->numOtherEncodings != b->numOtherEncodings)
        return false;

    for (int i = 0; i < a->numOtherEncodings; ++i)
        if (a->otherEncodings[i] != b->otherEncodings[i])
            return false;

    return true;
}

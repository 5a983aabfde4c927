/*
 * Keeps a set of channel numbers as bits in caller-owned bytes, with a cached count of the set
 * bits. dr_channel_bitmap_init must run first, since the other functions trust its length and
 * capacity. Adding, copying and clearing update the count along with the bytes; writing the bytes
 * directly would leave it wrong.
 */
#include "dante_api/DrChannelBitmap.h"

#include <cstring>

namespace
{
    // Reads 0 past the end, which lets maps of different lengths be copied and compared.
    uint8_t byteAt (const dr_channel_bitmap_t* bitmap, size_t index)
    {
        return index < bitmap->length && bitmap->bytes != nullptr ? bitmap->bytes[index] : 0;
    }

    uint16_t countBits (const dr_channel_bitmap_t* bitmap)
    {
        unsigned int count = 0;

        // bits & (bits - 1) drops the lowest set bit, so the inner loop runs once per channel:
        // 0x14, 0x10, 0.
        for (size_t i = 0; i < bitmap->length; ++i)
            for (uint8_t bits = bitmap->bytes[i]; bits != 0; bits &= (uint8_t) (bits - 1))
                ++count;

        return (uint16_t) count;
    }
}

void dr_channel_bitmap_init (dr_channel_bitmap_t* bitmap, uint8_t* bytes, uint16_t length)
{
    bitmap->bytes = bytes;
    bitmap->length = bytes != nullptr ? length : 0;
    // 8191 bytes give 65,528 channels; 8192 would give 65,536, which no longer fits 16 bits.
    bitmap->capacity = (uint16_t) (bitmap->length > 8191 ? 0xFFFF : bitmap->length * 8);
    dr_channel_bitmap_clear (bitmap);
}

int dr_channel_bitmap_add (dr_channel_bitmap_t* bitmap, uint16_t b)
{
    if (b == 0 || b > bitmap->capacity || dr_channel_bitmap_contains (bitmap, b))
        return 0;

    // Channel 10 is bit 1 of byte 1.
    bitmap->bytes[(b - 1) / 8] |= (uint8_t) (1u << ((b - 1) % 8));
    ++bitmap->count;
    return 1;
}

bool dr_channel_bitmap_contains (const dr_channel_bitmap_t* bitmap, uint16_t b)
{
    return b != 0 && b <= bitmap->capacity && (byteAt (bitmap, (b - 1u) / 8) & (1u << ((b - 1u) % 8))) != 0;
}

uint16_t dr_channel_bitmap_nth (const dr_channel_bitmap_t* bitmap, uint16_t k)
{
    if (k >= bitmap->count)
        return 0;

    unsigned int seen = 0;

    for (unsigned int b = 1; b <= bitmap->capacity; ++b)
        if (dr_channel_bitmap_contains (bitmap, (uint16_t) b) && seen++ == k)
            return (uint16_t) b;

    return 0;
}

void dr_channel_bitmap_copy (dr_channel_bitmap_t* target, const dr_channel_bitmap_t* source)
{
    // Clearing the target would otherwise wipe the source.
    if (target == source)
        return;

    dr_channel_bitmap_clear (target);

    for (size_t i = 0; i < target->length; ++i)
        target->bytes[i] = byteAt (source, i);

    target->count = countBits (target);
}

bool dr_channel_bitmap_equal (const dr_channel_bitmap_t* a, const dr_channel_bitmap_t* b)
{
    const size_t length = a->length > b->length ? a->length : b->length;

    for (size_t i = 0; i < length; ++i)
        if (byteAt (a, i) != byteAt (b, i))
            return false;

    return true;
}

void dr_channel_bitmap_clear (dr_channel_bitmap_t* bitmap)
{
    if (bitmap->bytes != nullptr)
        std::memset (bitmap->bytes, 0, bitmap->length);

    bitmap->count = 0;
}

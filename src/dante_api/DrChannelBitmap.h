#pragma once

#include "dante_api/AudTypes.h"

/**
    A set of 1-based channel numbers over bytes that its owner allocates:
    channel b is bit (b - 1) mod 8 of byte (b - 1) / 8. The record keeps the
    number of set bits, the bit capacity (8 per byte, at most 65,535) and the
    byte length.

    Stateless functions on the caller's record; any thread, one record per
    thread at a time.
*/
struct dr_channel_bitmap_t
{
    uint16_t count;
    uint16_t capacity;
    uint16_t length;
    uint8_t* bytes;
};

/** Binds the record to length bytes (cleared) and sets its capacity. */
void dr_channel_bitmap_init (dr_channel_bitmap_t* bitmap, uint8_t* bytes, uint16_t length);

/** Sets channel b: 1 when it was clear; 0 for b = 0, b above the capacity or a bit already set. */
int dr_channel_bitmap_add (dr_channel_bitmap_t* bitmap, uint16_t b);

/** True when channel b is set. */
bool dr_channel_bitmap_contains (const dr_channel_bitmap_t* bitmap, uint16_t b);

/** The (k + 1)-th set channel in increasing order; 0 when k is not below the count. */
uint16_t dr_channel_bitmap_nth (const dr_channel_bitmap_t* bitmap, uint16_t k);

/** Makes the target hold the source's channels that fit its capacity. */
void dr_channel_bitmap_copy (dr_channel_bitmap_t* target, const dr_channel_bitmap_t* source);

/** True when both hold the same channels. */
bool dr_channel_bitmap_equal (const dr_channel_bitmap_t* a, const dr_channel_bitmap_t* b);

/** Clears every channel. */
void dr_channel_bitmap_clear (dr_channel_bitmap_t* bitmap);

/*
 * Checks a set of channel numbers kept as bits in a byte buffer that the caller supplies. The
 * fixture owns the buffer and sets the bitmap up over it, so a test can change the set through the
 * C functions and read it back either as raw bytes or as a walk over the channels. The tests cover
 * bit placement, refused additions, and copying and comparing between different lengths.
 */
#include "dante_api/DrChannelBitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    struct Bitmap
    {
        // The 0xEE fill lets a test see that initialising clears the buffer.
        explicit Bitmap (uint16_t length) : bytes (length, 0xEE)
        {
            dr_channel_bitmap_init (&bitmap, bytes.data(), length);
        }

        std::vector<uint16_t> channels() const
        {
            std::vector<uint16_t> found;

            // Channels start at 1, so a result of 0 means there is no k-th channel and ends the
            // walk.
            for (uint16_t k = 0; const auto b = dr_channel_bitmap_nth (&bitmap, k); ++k)
                found.push_back (b);

            return found;
        }

        std::vector<uint8_t> bytes;
        dr_channel_bitmap_t bitmap {};
    };
}

TEST (DrChannelBitmap, ChannelsAreOneBasedBitsOfBytes)
{
    Bitmap b (2);
    EXPECT_EQ (b.bitmap.capacity, 16);
    EXPECT_EQ (b.bytes, (std::vector<uint8_t> { 0, 0 })) << "cleared";

    EXPECT_EQ (dr_channel_bitmap_add (&b.bitmap, 1), 1);
    EXPECT_EQ (dr_channel_bitmap_add (&b.bitmap, 9), 1);
    EXPECT_EQ (dr_channel_bitmap_add (&b.bitmap, 16), 1);
    EXPECT_EQ (dr_channel_bitmap_add (&b.bitmap, 9), 0) << "already set";
    EXPECT_EQ (dr_channel_bitmap_add (&b.bitmap, 0), 0);
    EXPECT_EQ (dr_channel_bitmap_add (&b.bitmap, 17), 0) << "above the capacity";

    // Channel n is bit (n - 1) % 8 of byte (n - 1) / 8: 9 and 16 are bits 0 and 7 of byte 1,
    // giving 0x81.
    EXPECT_EQ (b.bytes, (std::vector<uint8_t> { 0x01, 0x81 }));
    EXPECT_EQ (b.bitmap.count, 3);
    EXPECT_EQ (b.channels(), (std::vector<uint16_t> { 1, 9, 16 }));
    EXPECT_EQ (dr_channel_bitmap_nth (&b.bitmap, 3), 0);
    EXPECT_TRUE (dr_channel_bitmap_contains (&b.bitmap, 16));
    EXPECT_FALSE (dr_channel_bitmap_contains (&b.bitmap, 2));
}

TEST (DrChannelBitmap, CopiesWhatFitsAndComparesByChannels)
{
    Bitmap wide (4), narrow (1), other (4);
    dr_channel_bitmap_add (&wide.bitmap, 3);
    dr_channel_bitmap_add (&wide.bitmap, 20);

    dr_channel_bitmap_copy (&narrow.bitmap, &wide.bitmap);
    // One byte holds channels 1 to 8, so the copy loses 20.
    EXPECT_EQ (narrow.channels(), (std::vector<uint16_t> { 3 }));
    EXPECT_FALSE (dr_channel_bitmap_equal (&narrow.bitmap, &wide.bitmap));

    dr_channel_bitmap_copy (&other.bitmap, &wide.bitmap);
    EXPECT_TRUE (dr_channel_bitmap_equal (&other.bitmap, &wide.bitmap));
    EXPECT_EQ (other.bitmap.count, 2);

    Bitmap small (1);
    dr_channel_bitmap_add (&small.bitmap, 3);
    EXPECT_TRUE (dr_channel_bitmap_equal (&small.bitmap, &narrow.bitmap)) << "lengths differ, channels do not";

    dr_channel_bitmap_clear (&other.bitmap);
    EXPECT_EQ (other.bitmap.count, 0);
    EXPECT_TRUE (other.channels().empty());
}

/*
 * These tests fix what an XDravikDeviceID holds when fresh and how its indexed setters treat bad
 * input: an index out of range or a null address is ignored, and the getters answer such an index
 * with zero or empty values. Each test builds its own record, so they can run in any order.
 */
#include "proxies/identity/XDravikDeviceID.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    using Bytes6 = std::array<juce::uint8, 6>;

    // Copies the bytes so that comparison looks at the contents, not the pointers. The pointer
    // must lead to six readable bytes, also for an index out of range.
    Bytes6 bytes6 (const juce::uint8* p) { return { p[0], p[1], p[2], p[3], p[4], p[5] }; }
}

TEST (DravikDeviceID, FreshRecordIsEmptyWithDHCPOn)
{
    XDravikDeviceID record;

    EXPECT_EQ (record.XgetControlPort(), 0u);
    EXPECT_EQ (record.XgetUpdatePort(), 0u);
    EXPECT_TRUE (record.XgetPassword().isEmpty());
    EXPECT_TRUE (record.XgetMainVersion().isEmpty());
    EXPECT_TRUE (record.XgetTimeZone().isEmpty());
    EXPECT_FALSE (record.XisNTP());
    EXPECT_EQ (record.XgetSamplingRate(), 0);
    EXPECT_EQ (record.XgetDanteCard(), 0);
    EXPECT_TRUE (record.XisDHCP());

    for (int slot = 0; slot < XDravikDeviceID::XnumCardSlots; ++slot)
    {
        EXPECT_EQ (record.XgetCardValue (slot), 0) << "slot " << slot;
        EXPECT_TRUE (record.XgetCardVersion (slot).isEmpty()) << "slot " << slot;
    }

    // Bytes6 {} is six zeros, so an unset address reads as all zeros.
    EXPECT_EQ (bytes6 (record.XgetDanteMAC (0)), Bytes6 {});
    EXPECT_EQ (bytes6 (record.XgetDanteMAC (1)), Bytes6 {});
}

TEST (DravikDeviceID, CardSettersTakeSlotsZeroToTwentyThreeOnly)
{
    XDravikDeviceID record;

    record.XsetCardValue (0, 11);
    record.XsetCardValue (23, 24);
    // 0 and 23 are the outermost valid slots; 24 and -1 lie just outside on either side.
    record.XsetCardValue (24, 99);
    record.XsetCardValue (-1, 99);
    record.XsetCardVersion (23, "1.2.3");
    record.XsetCardVersion (24, "9.9.9");

    EXPECT_EQ (record.XgetCardValue (0), 11);
    EXPECT_EQ (record.XgetCardValue (23), 24);
    EXPECT_EQ (record.XgetCardValue (24), 0);
    EXPECT_EQ (record.XgetCardValue (-1), 0);
    EXPECT_EQ (record.XgetCardVersion (23), "1.2.3");
    EXPECT_TRUE (record.XgetCardVersion (24).isEmpty());

    // Slots 1 to 22 must still be 0, which shows that a rejected write didn't land in another
    // slot.
    for (int slot = 1; slot < 23; ++slot)
        EXPECT_EQ (record.XgetCardValue (slot), 0) << "slot " << slot;
}

TEST (DravikDeviceID, DanteMACsAreKeptPerInterfaceAndOtherIndexesIgnored)
{
    XDravikDeviceID record;
    const juce::uint8 first[6] = { 1, 2, 3, 4, 5, 6 };
    const juce::uint8 second[6] = { 0xA, 0xB, 0xC, 0xD, 0xE, 0xF };

    record.XsetDanteMAC (0, first);
    record.XsetDanteMAC (1, second);
    record.XsetDanteMAC (2, first);
    // Comes after a valid address on purpose: the null must leave 1 to 6 in place, not clear them.
    record.XsetDanteMAC (0, nullptr);

    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ (bytes6 (record.XgetDanteMAC (0)), (Bytes6 { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ (bytes6 (record.XgetDanteMAC (1)), (Bytes6 { 0xA, 0xB, 0xC, 0xD, 0xE, 0xF }));
    EXPECT_EQ (bytes6 (record.XgetDanteMAC (2)), Bytes6 {});
}

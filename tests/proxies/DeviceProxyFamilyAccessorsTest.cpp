/*
 * Checks that the accessors of the device proxies read family data only from an identity of the
 * matching family. A proxy is built around an identity of its own, another or no family, and then
 * asked for its preset hash or card words. On a mismatch the hash comes back empty, and the card
 * words keep the values the caller put in.
 */
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XDravikDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "identity/XDanteDeviceID.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    // Gives an identity of the chosen class one preset hash, returned as the common base so that a
    // proxy of either family can take it over.
    template <typename Identity>
    std::unique_ptr<XDeviceID> withPresetHash (int preset, const juce::String& hash)
    {
        auto identity = std::make_unique<Identity>();
        identity->XsetPresetHash (preset, hash);
        return identity;
    }
}

TEST (DeviceProxyFamilyAccessors, APresetHashIsReadOnlyFromTheFamilysOwnIdentity)
{
    using Maker = std::function<std::unique_ptr<XDeviceProxy> (std::unique_ptr<XDeviceID>)>;
    const Maker compact = [] (auto id) { return std::make_unique<XHalvoranDeviceProxy> (std::move (id)); };
    const Maker rack = [] (auto id) { return std::make_unique<XDravikDeviceProxy> (std::move (id)); };

    struct Case
    {
        const char* name;
        Maker makeProxy;
        std::function<std::unique_ptr<XDeviceID>()> makeIdentity;
        juce::String expected;
    };

    // The hashes differ by identity class (c7, r7, d7), so a value read from the wrong one would
    // show which it was.
    const Case cases[] = {
        { "compact proxy, compact identity", compact, [] { return withPresetHash<XHalvoranDeviceID> (7, "c7"); }, "c7" },
        { "compact proxy, rack identity", compact, [] { return withPresetHash<XDravikDeviceID> (7, "r7"); }, "" },
        { "compact proxy, Dante identity", compact, [] { return withPresetHash<XDanteDeviceID> (7, "d7"); }, "" },
        { "rack proxy, rack identity", rack, [] { return withPresetHash<XDravikDeviceID> (7, "r7"); }, "r7" },
        { "rack proxy, compact identity", rack, [] { return withPresetHash<XHalvoranDeviceID> (7, "c7"); }, "" },
        { "rack proxy, no identity", rack, [] { return std::unique_ptr<XDeviceID>(); }, "" },
    };

    for (const auto& c : cases)
    {
        auto proxy = c.makeProxy (c.makeIdentity());
        // The cast succeeds for the rack proxy too, so both families are asked through the same
        // accessor.
        auto* family = dynamic_cast<XHalvoranDeviceProxy*> (proxy.get());
        ASSERT_NE (family, nullptr) << c.name;

        EXPECT_EQ (family->XgetPresetHash (7), c.expected) << c.name;
        // Preset 8 was not set, so it reads as empty even where the families match.
        EXPECT_EQ (family->XgetPresetHash (8), "") << c.name;
    }
}

TEST (DeviceProxyFamilyAccessors, CardInfoCopiesTheRackIdentitysCardWordsInStoredOrder)
{
    auto rack = std::make_unique<XDravikDeviceID>();
    rack->XsetDanteCard (7);
    // Gives the slots 100, 101, 102 and so on, so two slots that changed places would show up in
    // the comparison below.
    for (int slot = 0; slot < XDravikDeviceID::XnumCardSlots; ++slot)
        rack->XsetCardValue (slot, 100 + slot);
    rack->XsetDanteCardType (64);

    XDravikDSPDeviceProxy proxy (std::move (rack));
    // Starts at -1, a value not among those expected, so a word left unwritten is noticed.
    juce::int32 words[6] = { -1, -1, -1, -1, -1, -1 };
    proxy.XgetDravikCardInfo (words[0], words[1], words[2], words[3], words[4], words[5]);

    // The order is the Dante card first, then slots 0 to 3, and the Dante card type last.
    const juce::int32 expected[6] = { 7, 100, 101, 102, 103, 64 };
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ (words[n], expected[n]) << "word " << n;
}

TEST (DeviceProxyFamilyAccessors, CardInfoLeavesTheValuesWhenTheIdentityIsNotARackIdentity)
{
    const std::function<std::unique_ptr<XDeviceID>()> identities[] = {
        [] { return std::make_unique<XHalvoranDeviceID>(); },
        [] { return std::make_unique<XDanteDeviceID>(); },
        [] { return std::unique_ptr<XDeviceID>(); },
    };

    for (const auto& makeIdentity : identities)
    {
        XDravikDSPDeviceProxy proxy (makeIdentity());
        // Six different values, so both an overwritten and a swapped word would be caught.
        juce::int32 words[6] = { 1, 2, 3, 4, 5, 6 };
        proxy.XgetDravikCardInfo (words[0], words[1], words[2], words[3], words[4], words[5]);

        for (int n = 0; n < 6; ++n)
            EXPECT_EQ (words[n], n + 1) << "word " << n;
    }
}

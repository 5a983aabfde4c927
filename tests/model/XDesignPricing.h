#pragma once

#include "model/XDSPModuleDefinition.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

/**
    Prices DSP modules, and the modules of one DSP core, from the cost data of
    their definitions, the way the schematic compile charges them: the channel
    product, the MIPS and memory terms, the fixed tables of the FIR filters (65,
    66) and the room combiner (125), the sampling-rate factor, memory rounded up
    to even words, and per core the shared MIPS and data-memory groups and the
    per-core limits.

    Test code: the catalogue tests price designs with it while the schematic
    compile does not exist yet; the compile's own resource calculation should
    reuse or replace it. Pure functions of the definitions; any thread.
*/
namespace XDesignPricing
{
    constexpr int numMemoryKinds = XDSPModuleDefinition::XnumMemoryKinds;
    constexpr int compactFamily = 0, rackFamily = 1;

    /** MIPS cycles and words of the seven memory kinds (Data Mem A first). */
    struct Price
    {
        std::int64_t mips = 0;
        std::array<std::int64_t, numMemoryKinds> memory {};

        Price& operator+= (const Price& other) noexcept;
    };

    /** One placed module: its definition and its NUM_IN, NUM_OUT and NUM_FRQ. */
    struct Instance
    {
        const XDSPModuleDefinition* definition = nullptr;
        int inputs = 0;
        int outputs = 0;
        int bands = 0;
    };

    /** NUM_IN, times NUM_OUT when above 1 and then the bands when above 1,
        unless the family's cost is for input channels only. */
    std::int64_t channelProduct (const Instance& instance, int family);

    /** The module's price on a core of the family at a sampling-rate index (0
        48 kHz, 1 96 kHz, 2 192 kHz). Nothing when the price would come from a
        fixed table that has no entry for the instance (a FIR beyond 12 bands,
        a room combiner beyond 32 channels, any other hard-coded module), which
        the compile logs and leaves unpriced. */
    std::optional<Price> priceModule (const Instance& instance, int family, int samplingRate);

    /** What the modules placed on one core, in order, are charged. */
    struct CoreCharge
    {
        Price total;
        /** Modules that priceModule leaves unpriced (not in the total). */
        juce::StringArray unpriced;
        /** Modules placed beyond their per-core limit. */
        juce::StringArray overLimit;
    };

    /** Charges the modules of one core: each at its price, except that a
        module of a shared MIPS group already paid on the core costs no MIPS,
        and a module of a shared data-memory group pays the group's single base
        (once per core) in place of its own amount for every kind the base
        names. Counts the placements of limited modules against their per-core
        limit. */
    CoreCharge priceCore (const std::vector<Instance>& modules, int family, int samplingRate);

    /** The cycles a core keeps for the system: 13 % of the core's MIPS on the
        compact family, 15 % on the rack family (single-precision factors,
        truncated), none on another family. */
    std::int64_t baseReserve (int family, std::int64_t mipsPerCore);
}

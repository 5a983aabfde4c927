/*
 * Turns each module's cost data into MIPS and memory amounts, then adds them up for one core. Per
 * module, the channel product is worked out first, and it decides between the single-channel sum,
 * the linear formula and a fixed table; the sampling-rate factor and the even-word rounding
 * follow. The per-core pass walks the modules in placement order, because a shared group is
 * charged to the first module that brings it and later ones look it up. That bookkeeping lives in
 * locals of the pass, so separate cores never influence each other.
 */
#include "XDesignPricing.h"

#include <map>
#include <set>

namespace
{
    constexpr int firDesignedID = 65, firLoadedID = 66, roomCombinerID = 125;
    // Positions in the memory arrays of the cost data and of Price; only these three kinds get
    // special treatment.
    constexpr int dataMemA = 0, programMemA = 2, externalMem = 6;
    constexpr int firBands = 12, roomChannels = 32;

    /** Per channel, by band count 1 to 12; the compact family has none. */
    constexpr std::int64_t firMips[firBands] { 4578, 8674, 12770, 16866, 20962, 25058, 33250, 66018, 98786, 131554, 131554, 131554 };
    constexpr std::int64_t firDataMemA[firBands] { 147, 275, 403, 531, 659, 787, 1043, 2067, 3091, 4115, 4115, 4115 };
    constexpr std::int64_t firProgramMemA[firBands] { 134, 262, 390, 518, 646, 774, 1030, 2054, 3078, 4102, 4102, 4102 };

    /** By channel product 1 to 32, used as they stand. */
    constexpr std::int64_t roomMips[2][roomChannels] {
        { 0, 3515, 5213, 7175, 9401, 11891, 14645, 17663, 20945, 24491, 28301, 32375, 36713, 41315, 46181, 51311,
          57600, 63000, 69000, 75600, 82200, 88800, 96000, 103800, 111000, 118800, 127200, 135600, 144600, 153600, 162600, 172200 },
        { 0, 12028, 13049, 14474, 16256, 18566, 21113, 24182, 26924, 29768, 32846, 36158, 39704, 43065, 46586, 50705,
          57600, 63000, 69000, 75000, 81600, 88800, 95400, 103200, 110400, 118200, 126600, 135000, 143400, 152400, 161400, 170400 },
    };
    // One row serves both families, unlike the MIPS table, which is picked by family.
    constexpr std::int64_t roomDataMemA[roomChannels] {
        0, 458, 548, 650, 764, 890, 1028, 1178, 1340, 1514, 1700, 1898, 2108, 2330, 2564, 2810,
        3068, 3338, 3620, 3914, 4220, 4538, 4868, 5210, 5564, 5930, 6308, 6698, 7100, 7514, 7940, 8378 };

    bool isFIR (int id) noexcept   { return id == firDesignedID || id == firLoadedID; }

    // An index other than 1 or 2 counts as the base rate, factor 1.
    std::int64_t rateFactor (int samplingRate) noexcept
    {
        return samplingRate == 1 ? 2 : samplingRate == 2 ? 4 : 1;
    }

    /** A fixed-table amount: the FIR's per channel by band, the room
        combiner's by channel product; nothing beyond the tables. */
    std::optional<std::int64_t> tableAmount (int id, int family, std::int64_t product, int bands,
                                             const std::int64_t (&fir)[firBands], const std::int64_t* room)
    {
        if (isFIR (id))
        {
            // Checked before the family, so a filter with 0 or 13 bands has no price on the
            // compact family either.
            if (bands < 1 || bands > firBands)
                return std::nullopt;

            // Off the rack family the answer is a real price of 0, not a missing one, so the
            // module still counts as priced.
            return family == XDesignPricing::rackFamily ? product * fir[bands - 1] : 0;
        }

        // The caller passes a null room table for program memory, which has no room combiner
        // column.
        if (id == roomCombinerID && room != nullptr && product >= 1 && product <= roomChannels)
            return room[product - 1];

        return std::nullopt;
    }
}

//==============================================================================
XDesignPricing::Price& XDesignPricing::Price::operator+= (const Price& other) noexcept
{
    mips += other.mips;

    for (int kind = 0; kind < numMemoryKinds; ++kind)
        memory[(size_t) kind] += other.memory[(size_t) kind];

    return *this;
}

std::int64_t XDesignPricing::channelProduct (const Instance& instance, int family)
{
    std::int64_t product = instance.inputs;

    if (! instance.definition->XgetCost (family).channelOnly)
    {
        // Counts of 0 or 1 are skipped so that a module without outputs or bands keeps its input
        // count: 4 inputs, 2 outputs and 3 bands give 24, 4 inputs alone give 4.
        if (instance.outputs > 1)
            product *= instance.outputs;

        if (instance.bands > 1)
            product *= instance.bands;
    }

    return product;
}

std::optional<XDesignPricing::Price> XDesignPricing::priceModule (const Instance& instance, int family, int samplingRate)
{
    jassert (instance.definition != nullptr);
    const auto& cost = instance.definition->XgetCost (family);
    const auto id = instance.definition->XgetID();
    const auto product = channelProduct (instance, family);
    // Bands are tested separately because a channel-only product leaves them out. A single
    // instance takes the base plus first-channel sum even when its cost is marked hard-coded, so
    // the tables are not consulted for it.
    const auto single = product <= 1 && instance.bands <= 1;
    const auto factor = rateFactor (samplingRate);
    Price price;

    if (single)
        price.mips = cost.mipsBase + cost.mipsFirstChannel;
    else if (cost.mipsHardCoded)
    {
        // Example: a hard-coded room combiner with product 4 on the rack family reads 14474, which
        // doubles to 28948 at rate index 1.
        const auto amount = tableAmount (id, family, product, instance.bands, firMips, roomMips[family == rackFamily ? 1 : 0]);

        if (! amount.has_value())
            return std::nullopt;

        price.mips = *amount;
    }
    else
        price.mips = cost.mipsBase + cost.mipsFirstChannel + (product - 1) * cost.mipsAdditionalChannel;

    price.mips *= factor;

    for (int kind = 0; kind < numMemoryKinds; ++kind)
    {
        const auto k = (size_t) kind;
        const auto formula = single ? cost.memoryBase[k] + cost.memoryFirstChannel[k]
                                    : cost.memoryBase[k] + cost.memoryFirstChannel[k] + (product - 1) * cost.memoryAdditionalChannel[k];
        auto amount = formula;
        // A hard-coded memory flag on any other module or kind falls back to the formula, whereas
        // hard-coded MIPS without a table leaves the module unpriced.
        const auto tabled = ! single && cost.dataMemoryHardCoded
                             && ((kind == dataMemA && (isFIR (id) || id == roomCombinerID)) || (kind == programMemA && isFIR (id)));

        if (tabled)
        {
            const auto fromTable = tableAmount (id, family, product, instance.bands,
                                                kind == dataMemA ? firDataMemA : firProgramMemA,
                                                kind == dataMemA ? roomDataMemA : nullptr);

            if (! fromTable.has_value())
                return std::nullopt;

            amount = *fromTable;
        }
        else if (kind == externalMem)
        {
            // Among the memory kinds, only external memory grows with the sampling rate.
            amount *= factor;
        }

        // Rounding comes after scaling: 3 channels of a one-band rack FIR with product 3 need 441
        // words of Data Mem A and are charged 442.
        price.memory[k] = amount + (amount % 2 != 0 ? 1 : 0);
    }

    return price;
}

XDesignPricing::CoreCharge XDesignPricing::priceCore (const std::vector<Instance>& modules, int family, int samplingRate)
{
    CoreCharge charge;
    std::set<int> paidMipsGroups, paidMemoryGroups;
    std::map<int, int> placements;

    for (const auto& instance : modules)
    {
        const auto& definition = *instance.definition;
        const auto& cost = definition.XgetCost (family);
        auto price = priceModule (instance, family, samplingRate);

        if (! price.has_value())
        {
            // An unpriced module leaves no trace beyond its name: it neither marks a group as paid
            // nor counts as a placement.
            charge.unpriced.add (definition.XgetName());
            continue;
        }

        if (cost.singleMips && cost.singleMipsGroup != 0 && paidMipsGroups.count (cost.singleMipsGroup) != 0)
            price->mips = 0;

        if (cost.singleDataMemoryGroup != 0)
        {
            const auto paid = paidMemoryGroups.count (cost.singleDataMemoryGroup) != 0;

            // The group base replaces the computed amount as it stands, without rate factor or
            // rounding; kinds with a zero base keep the module's own amount.
            for (size_t kind = 0; kind < (size_t) numMemoryKinds; ++kind)
                if (cost.singleDataMemoryBase[kind] != 0)
                    price->memory[kind] = paid ? 0 : cost.singleDataMemoryBase[kind];
        }

        // Added before the limit check, so a module over its limit is still charged.
        charge.total += *price;

        // Booked as the compile books it: a group counts as paid only through
        // these flags, a data-memory group only when its base names Data Mem A.
        if (definition.XisLimitedObject() && cost.perCoreLimit != 0 && ++placements[definition.XgetID()] > cost.perCoreLimit)
            charge.overLimit.add (definition.XgetName());

        // Marked only after charging, so the first module of a group pays its MIPS in full. Group
        // 0 means no group.
        if (cost.singleMips && cost.singleMipsGroup != 0)
            paidMipsGroups.insert (cost.singleMipsGroup);

        if (cost.singleDataMemoryBase[dataMemA] != 0 && cost.singleDataMemoryGroup != 0)
            paidMemoryGroups.insert (cost.singleDataMemoryGroup);
    }

    return charge;
}

std::int64_t XDesignPricing::baseReserve (int family, std::int64_t mipsPerCore)
{
    // The float factors are widened before multiplying, which can shift the truncated result:
    // 0.13f lies just below 0.13, so 1000000 cycles reserve 129999, not 130000.
    const auto share = family == compactFamily ? (double) 0.13f : family == rackFamily ? (double) 0.15f : 0.0;
    return (std::int64_t) ((double) mipsPerCore * share);
}

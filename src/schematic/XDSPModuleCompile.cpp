/*
 * Works out what a module costs on a DSP core and takes part in the counting and buffer numbering
 * of a compile. XcompileInitialization fetches the definition and zeroes the costs, after which
 * XcalculateModuleResource turns channel and band counts into processor and memory load.
 * XaddToCoreCounts adds up modules and pins per core. The two remap passes share their maps and
 * counters across calls, so running the inter-core pass over the modules first gives those buffers
 * the lowest new numbers, and the second pass fills in the rest.
 */
#include "schematic/XDSPCompilableComponent.h"

#include "foundation/XLog.h"
#include "model/XDSPModuleDefinition.h"
#include "schematic/XCompilableIO.h"

#include <optional>

namespace
{
    constexpr int roomCombinerType = 125;
    constexpr int firType = 65;
    constexpr int firCoefficientType = 66;
    constexpr int dataMemoryA = 0;
    constexpr int programMemoryA = 2;
    constexpr int externalMemory = 6;
    constexpr int audioPoint = 0, logicPoint = 1, controlPoint = 6;

    // Rack family only: the compact family's FIR rows are all 0.
    constexpr std::array<juce::uint32, 12> firMips { 4578, 8674, 12770, 16866, 20962, 25058,
                                                     33250, 66018, 98786, 131554, 131554, 131554 };
    // The FIR tables are read by band count less one. An entry is the cost for a product of 1,
    // which firEntry multiplies up.
    constexpr std::array<juce::uint32, 12> firDataMemory { 147, 275, 403, 531, 659, 787,
                                                           1043, 2067, 3091, 4115, 4115, 4115 };
    constexpr std::array<juce::uint32, 12> firProgramMemory { 134, 262, 390, 518, 646, 774,
                                                              1030, 2054, 3078, 4102, 4102, 4102 };

    // The second row serves family 1 and the first row any other. The column is the channel
    // product less one.
    constexpr std::array<std::array<juce::uint32, 32>, 2> roomCombinerMips
    {{
        { 0, 3515, 5213, 7175, 9401, 11891, 14645, 17663, 20945, 24491, 28301, 32375, 36713, 41315, 46181, 51311,
          57600, 63000, 69000, 75600, 82200, 88800, 96000, 103800, 111000, 118800, 127200, 135600, 144600, 153600,
          162600, 172200 },
        { 0, 12028, 13049, 14474, 16256, 18566, 21113, 24182, 26924, 29768, 32846, 36158, 39704, 43065, 46586, 50705,
          57600, 63000, 69000, 75000, 81600, 88800, 95400, 103200, 110400, 118200, 126600, 135000, 143400, 152400,
          161400, 170400 }
    }};

    constexpr std::array<juce::uint32, 32> roomCombinerDataMemory
    {
        0, 458, 548, 650, 764, 890, 1028, 1178, 1340, 1514, 1700, 1898, 2108, 2330, 2564, 2810,
        3068, 3338, 3620, 3914, 4220, 4538, 4868, 5210, 5564, 5930, 6308, 6698, 7100, 7514, 7940, 8378
    };

    bool isFir (int type) noexcept    { return type == firType || type == firCoefficientType; }

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Tables are indexed from 1; an index of 0 has no entry and is treated like one past the end.
    std::optional<juce::uint32> roomCombinerEntry (const std::array<juce::uint32, 32>& table, juce::uint32 product)
    {
        // A product of 3 reads table[2], which is 5213 in the first processor row. A product of 33
        // has no entry.
        if (product >= 1 && product <= table.size())
            return table[product - 1];

        logError ("XDSPCompilableComponent::XcalculateModuleResource: Room combiner exceed number of channels :!"
                  + juce::String (product));
        // An empty result, unlike 0, tells the caller to leave the cost it already holds.
        return {};
    }

    // The band count picks the row and the product scales it: family 1 with 2 bands and a product
    // of 3 costs 3 * 8674 = 26022. The band range is checked before the family, so a bad count is
    // logged for both.
    std::optional<juce::uint32> firEntry (const std::array<juce::uint32, 12>& table, int family, int bands,
                                          juce::uint32 product)
    {
        if (bands < 1 || bands > (int) table.size())
        {
            logError ("XDSPCompilableComponent::XcalculateModuleResource: FIR exceed number of Frequency Band :!"
                      + juce::String (bands));
            return {};
        }

        return family == 1 ? (juce::uint32) (product * table[(size_t) bands - 1]) : 0u;
    }

    juce::uint32 rateFactor (int samplingRateCode) noexcept
    {
        // Code 1 doubles and code 2 quadruples the load; any other code counts as the base rate.
        return samplingRateCode == 1 ? 2u : (samplingRateCode == 2 ? 4u : 1u);
    }
}

//==============================================================================
void XDSPCompilableComponent::XcalculateModuleResource (juce::uint32 mipsPerCore,
                                                        const std::array<juce::uint32, numMemoryKinds>& memorySizes,
                                                        int samplingRateCode)
{
    // The definition is fetched here if needed, so the method also works outside a compile. If
    // there is none, the earlier costs and percentages stay.
    if (cachedDefinition == nullptr)
        cacheDefinition();

    if (cachedDefinition == nullptr)
    {
        logError ("XDSPCompilableComponent::XcalculateModuleResource: Connot obtain module definition!");
        return;
    }

    const int family = XgetDSPType();
    const auto& cost = cachedDefinition->XgetCost (family);
    const int type = cachedDefinition->XgetID();
    const int bands = getFrequencyCount();

    // Output channels and bands multiply only when above 1, so a module without outputs does not
    // drop to 0. With 4 inputs, 2 outputs and 3 bands the product is 24, or 4 when the cost goes
    // by channel only.
    auto product = (juce::uint32) getInputChannels();

    if (! cost.channelOnly)
    {
        if (getOutputChannels() > 1)
            product *= (juce::uint32) getOutputChannels();

        if (bands > 1)
            product *= (juce::uint32) bands;
    }

    // Bands are tested separately because a channel-only product leaves them out: one channel with
    // 5 bands has a product of 1 but is not single.
    const bool single = product <= 1 && bands <= 1;

    if (single)
    {
        mipsCost = (juce::uint32) (cost.mipsFirstChannel + cost.mipsBase);
    }
    else if (cost.mipsHardCoded)
    {
        std::optional<juce::uint32> entry;

        if (type == roomCombinerType)
            entry = roomCombinerEntry (roomCombinerMips[family == 1 ? 1 : 0], product);
        else if (isFir (type))
            entry = firEntry (firMips, family, bands, product);

        // A hard-coded type without a table, or a product outside it, leaves the cost as it was,
        // which is 0 right after XcompileInitialization.
        if (entry.has_value())
            mipsCost = *entry;
    }
    else
    {
        // The first channel and the base are paid once and each further channel adds the same
        // amount: with base 100, first 50, additional 20 and a product of 4 the cost is 210.
        mipsCost = (juce::uint32) ((product - 1) * (juce::uint32) cost.mipsAdditionalChannel
                                   + (juce::uint32) cost.mipsFirstChannel + (juce::uint32) cost.mipsBase);
    }

    mipsCost *= rateFactor (samplingRateCode);

    // The percentage is per core: a cost of 3000 on a core of 60000 is 5.0. A capacity of 0 means
    // no division, and the old percentage stays.
    if (mipsPerCore != 0)
        setMips ((double) mipsCost * 100.0 / (double) mipsPerCore);

    for (int kind = 0; kind < numMemoryKinds; ++kind)
    {
        const auto k = (size_t) kind;
        // Only external memory grows with the sampling rate. The factor sits inside the formula,
        // so table values are taken without it.
        const auto formula = [&]
        {
            const auto words = single ? (juce::uint32) (cost.memoryFirstChannel[k] + cost.memoryBase[k])
                                      : (product - 1) * (juce::uint32) cost.memoryAdditionalChannel[k]
                                            + (juce::uint32) cost.memoryFirstChannel[k] + (juce::uint32) cost.memoryBase[k];
            return kind == externalMemory ? words * rateFactor (samplingRateCode) : words;
        };

        auto& words = memoryCost[k];

        if (single)
        {
            words = formula();
        }
        else if (kind == dataMemoryA && cost.dataMemoryHardCoded && (type == roomCombinerType || isFir (type)))
        {
            // Where a table applies but has no entry, the memory cost keeps its former value, as
            // the processor cost does.
            const auto entry = type == roomCombinerType ? roomCombinerEntry (roomCombinerDataMemory, product)
                                                        : firEntry (firDataMemory, family, bands, product);
            if (entry.has_value())
                words = *entry;
        }
        else if (kind == programMemoryA && cost.dataMemoryHardCoded && isFir (type))
        {
            // The data memory flag also governs program memory, but only for FIR types. A room
            // combiner has no program table and falls through to the formula.
            if (const auto entry = firEntry (firProgramMemory, family, bands, product))
                words = *entry;
        }
        else
        {
            words = formula();
        }

        // Memory is booked in even numbers of words.
        if ((words & 1u) != 0)
            ++words;

        // The percentage is taken after rounding up: a table value of 275 words is booked as 276.
        if (memorySizes[k] != 0)
            setMemory (kind, (double) words * 100.0 / (double) memorySizes[k]);
    }
}

//==============================================================================
bool XDSPCompilableComponent::XcompileInitialization (juce::uint16& moduleCount, juce::uint16& ioPointCount)
{
    // Fetched unconditionally, unlike in XcalculateModuleResource, so a compile does not start on
    // a definition cached earlier.
    cacheDefinition();
    presetLayout = {};

    if (cachedDefinition == nullptr)
    {
        logError ("XDSPCompilableComponent::XcompileInitialization: Connot obtain module definition!");
        return false;
    }

    const int inputs = getInputCount();
    const int outputs = getOutputCount();

    ++moduleCount;
    // A side without points counts as many as the other side, and each module adds one more: 4
    // inputs and 2 outputs give 7, 4 inputs alone give 9, and no points at all give 1.
    ioPointCount = (juce::uint16) (ioPointCount + (inputs != 0 ? inputs : outputs) + (outputs != 0 ? outputs : inputs) + 1);

    mipsCost = 0;
    memoryCost = {};
    clearCost();

    // A mismatch between the count and the point array is logged but does not stop the compile.
    if (inputs >= 1 && inputs != getInputPoints().size())
        logError ("XDSPCompilableComponent::XcompileInitialization: Input point array size invalid");

    if (outputs >= 1 && outputs != getOutputPoints().size())
        logError ("XDSPCompilableComponent::XcompileInitialization: Output point array size invalid");

    return resetForCompile();
}

bool XDSPCompilableComponent::XaddToCoreCounts (std::array<juce::uint16, 2>& moduleCounts,
                                                std::array<juce::uint16, 2>& ioPinCounts) const
{
    const int moduleCore = XgetCoreNumber();

    // A module on neither of the two cores adds nothing, which is not a failure.
    if (! juce::isPositiveAndBelow (moduleCore, (int) moduleCounts.size()))
        return true;

    const int inputs = getInputCount();
    const int outputs = getOutputCount();
    auto& pins = ioPinCounts[(size_t) moduleCore];

    ++moduleCounts[(size_t) moduleCore];
    // This must stay the same sum as in XcompileInitialization, or the core totals would no longer
    // add up to the overall one.
    pins = (juce::uint16) (pins + (inputs != 0 ? inputs : outputs) + (outputs != 0 ? outputs : inputs) + 1);
    return true;
}

//==============================================================================
void XDSPCompilableComponent::XreMapInterCoreIOBuffers (XIOBufferRemap& audioRemap, juce::uint16& audioCounter,
                                                        XIOBufferRemap& logicRemap, juce::uint16& logicCounter)
{
    remapOutputBuffers (true, "XDSPCompilableComponent::XreMapInterCoreIOBuffers: Invalid point type!",
                        audioRemap, audioCounter, logicRemap, logicCounter);
}

void XDSPCompilableComponent::XreMapRemainingIOBuffers (XIOBufferRemap& audioRemap, juce::uint16& audioCounter,
                                                        XIOBufferRemap& logicRemap, juce::uint16& logicCounter)
{
    remapOutputBuffers (false, "XDSPCompilableComponent::XreMapRemainingIOBuffers: Invalid point type!",
                        audioRemap, audioCounter, logicRemap, logicCounter);
}

void XDSPCompilableComponent::remapOutputBuffers (bool interCoreOnly, const char* invalidType,
                                                  XIOBufferRemap& audioRemap, juce::uint16& audioCounter,
                                                  XIOBufferRemap& logicRemap, juce::uint16& logicCounter)
{
    for (int i = 0; i < getOutputCount(); ++i)
    {
        auto* point = dynamic_cast<XCompilableIO*> (XgetOutputPoint (i));

        // Unconnected outputs get no number, so they take up no room in the new numbering.
        if (point == nullptr || ! point->isConnected())
            continue;

        // In the inter-core pass the other outputs are left for the later pass.
        if (interCoreOnly && ! point->XisConnectedToDifferentCore (XgetCoreNumber()))
            continue;

        const int type = point->getPointType();
        XIOBufferRemap* remap = nullptr;
        juce::uint16* counter = nullptr;

        if (type == audioPoint)
        {
            remap = &audioRemap;
            counter = &audioCounter;
        }
        else if (type == logicPoint || type == controlPoint)
        {
            // Logic and control points draw from one numbering, so a buffer number is unique
            // across both.
            remap = &logicRemap;
            counter = &logicCounter;
        }
        else
        {
            logError (invalidType);
            continue;
        }

        // emplace keeps an existing entry, and the counter moves only on a real insertion. With
        // the counter at 5, buffer 40 becomes 5 and the counter 6; a second point on buffer 40
        // changes nothing. This keeps the numbers free of gaps and lets a second pass meet buffers
        // already numbered.
        if (remap->emplace (point->getIOBuffer(), *counter).second)
            ++*counter;
    }
}

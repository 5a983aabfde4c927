/*
 * Orders the modules of a schematic, gives them buffers, numbers and cores, and refuses designs
 * that exceed the device. xpreCompileSchematic drives the run: it sorts by hop count, hands out IO
 * buffers, spreads the modules over the cores, renumbers the buffers and then judges the load. The
 * spreading first estimates an even load with xcalculateSchematicResource and then fills one core
 * after another in the sorted order. Both steps return at once unless resourceDirty is set, and
 * both leave their results in the modules and in the usage figures per core, which
 * refuseForResources reads last.
 */
#include "compile/XSchematicContainer.h"

#include "containers/XBaseDevice.h"
#include "foundation/CastByType.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"
#include "schematic/RealNumberText.h"
#include "schematic/XCompilableIO.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"

#include <optional>
#include <unordered_map>

namespace
{
    enum MessageRow
    {
        internalErrorRow = 71,
        mipsOverRow = 264,
        mipsQuestionRow = 265,
        memoryOverRow = 266,
        designExceedsRow = 267,
        cannotLoadRow = 268
    };

    juce::String message (MessageRow row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    constexpr int errorLevel = 2;
    constexpr int compactFamily = 0, rackFamily = 1;
    constexpr int coreModuleStride = 4096;

    constexpr double softLimit = 100.0;

    // Indexed by memory kind, so the order must match memorySizes. The first name carries its own
    // trailing space because the message adds no separator for kind 0.
    const char* const memoryKindNames[] = { "Data Mem A ", "Data Mem B", "Program Mem A", "Program Mem B",
                                            "Instruction Mem A", "Instruction Mem B", "External Mem" };

    void logError (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }

    // A percentage of a capacity, none when the capacity is not positive (so no division by 0 and
    // no wrap of an unsigned capacity the buffer reserve has eaten).
    std::optional<double> percentOf (juce::int64 used, juce::int64 capacity)
    {
        if (capacity <= 0)
            return {};

        return (double) used * 100.0 / (double) capacity;
    }
}

//==============================================================================
/** The bookkeeping of the core being filled: how many more of each limited
    module type it takes, and the shared groups it has already paid for. */
struct XSchematicContainer::CoreBooking
{
    // Keyed by definition ID. No entry means that none of the type is on this core yet; 0 means
    // that the core is full for it.
    std::unordered_map<int, int> allowance;
    // Groups whose shared cycle cost this core already bears; further members cost it no cycles.
    juce::Array<int> mipsGroups;
    juce::Array<int> dataMemoryGroups;

    void clear()
    {
        allowance.clear();
        mipsGroups.clearQuick();
        dataMemoryGroups.clearQuick();
    }
};

//==============================================================================
namespace
{
    double reserveFactor (int family) noexcept
    {
        return family == compactFamily ? (double) XSchematicContainer::compactReserveFactor
                                       : (family == rackFamily ? (double) XSchematicContainer::rackReserveFactor : 0.0);
    }
}

// Cycles held back on each core before a module is placed, with the fraction cut off: 1001 cycles
// at a factor of 0.1 give 100. Families other than compact and rack hold back nothing.
juce::uint32 XSchematicContainer::getBaseReserve() const noexcept
{
    return (juce::uint32) ((double) mipsPerCore * reserveFactor (dspType));
}

// Memory to hold back for IO buffers, which callers subtract from kind 0 alone. An audio buffer
// counts 64 and a logic buffer 1, so figures of 10 and 5 give 645. An audio figure below 1 is
// replaced by the sum of the fallback counts: 3 and 4 give 448. A negative logic figure counts as
// 0.
juce::int64 XSchematicContainer::getIOBufferReserve (int audioBufferFigure, int logicBufferFigure) const noexcept
{
    const juce::int64 audio = audioBufferFigure >= 1 ? audioBufferFigure
                                                     : (juce::int64) fallbackBufferCounts[0] + fallbackBufferCounts[1];
    return 64 * audio + (logicBufferFigure > 0 ? logicBufferFigure : 0);
}

// Index 0 stands for cycles and index k + 1 for memory kind k. An index out of range gives false.
bool XSchematicContainer::hasCapacityShortage (int index) const noexcept
{
    return index >= 0 && index < (int) capacityShortage.size() && capacityShortage[(size_t) index];
}

//==============================================================================
void XSchematicContainer::XsetDSPResourceLimits (juce::uint32 newMipsPerCore,
                                                 const std::array<juce::uint32, numMemoryKinds>& newMemorySizes,
                                                 int fallbackBufferCount1, int fallbackBufferCount2,
                                                 const juce::Array<int>& allowedCodes)
{
    mipsPerCore = newMipsPerCore;
    memorySizes = newMemorySizes;
    fallbackBufferCounts = { fallbackBufferCount1, fallbackBufferCount2 };
    allowedSamplingRates = allowedCodes;

    // A rate the device does not allow is replaced by the first allowed one. An empty list leaves
    // the rate alone.
    if (! allowedCodes.isEmpty() && ! allowedCodes.contains (samplingRate))
        samplingRate = allowedCodes.getFirst();

    // The totals are discarded; the call is made for what it stores in the modules and in the
    // usage figures.
    juce::uint64 totalMips = 0;
    std::array<juce::uint64, numMemoryKinds> totalMemory {};
    xcalculateSchematicResource (true, 0, 0, totalMips, totalMemory);
}

void XSchematicContainer::xresetPhysicalIOCardOffsets()
{
    // Most children are processing modules, of a few classes.
    CastByType<XDSPPhysicalIOCardComponent> cards;

    for (auto* child : getChildren())
    {
        // Gives each card class the start of its number range. Audio, network and network control
        // cards start at 0, 64 and 320; logic or relay, trigger and control cards start at 0, 128
        // and 256. The two series overlap, so a base is meaningful just together with the card's
        // class. A card of none of the listed classes keeps its base.
        auto* card = cards.cast (child);

        if (card == nullptr)
            continue;

        if (dynamic_cast<XDSPAudioPhysicalIOCardComponent*> (card) != nullptr)
            card->setIOBase (0);
        else if (dynamic_cast<XDSPNetworkPhysicalIOCardComponent*> (card) != nullptr
                 || dynamic_cast<XDSPNetworkLogicPhysicalIOCardComponent*> (card) != nullptr)
            card->setIOBase (64);
        else if (dynamic_cast<XDSPNetworkControlPhysicalIOCardComponent*> (card) != nullptr)
            card->setIOBase (320);
        else if (dynamic_cast<XDSPLogicPhysicalIOCardComponent*> (card) != nullptr
                 || dynamic_cast<XDSPRelayPhysicalOutputCardComponent*> (card) != nullptr)
            card->setIOBase (0);
        else if (dynamic_cast<XDSPTriggerActionIOCardComponent*> (card) != nullptr)
            card->setIOBase (128);
        else if (dynamic_cast<XDSPControlPhysicalIOCardComponent*> (card) != nullptr)
            card->setIOBase (256);
        else if (dynamic_cast<XDSPSerialPhysicalIOCardComponent*> (card) != nullptr)
            card->setIOBase (0);
    }
}

//==============================================================================
void XSchematicContainer::xgetModuleResourceCost (XDSPCompilableComponent& module, bool recompute,
                                                  const CoreBooking& booking, juce::uint32& mipsCost,
                                                  std::array<juce::uint32, numMemoryKinds>& memoryCost)
{
    // Core assignment passes false here, because xcalculateSchematicResource has just refreshed
    // the cost of the same modules.
    if (recompute)
        module.XcalculateModuleResource (mipsPerCore, memorySizes, samplingRate);

    mipsCost = module.getMipsCost();
    memoryCost = module.getMemoryCost();

    const auto* moduleDefinition = module.getCachedDefinition();

    if (moduleDefinition == nullptr)
        return;

    const auto& cost = moduleDefinition->XgetCost (dspType);

    // Modules of one group share their cycle cost: the first on a core pays it and the rest are
    // free until the booking is cleared. Group 0 means no sharing.
    if (cost.singleMips && cost.singleMipsGroup != 0 && booking.mipsGroups.contains (cost.singleMipsGroup))
        mipsCost = 0;

    if (cost.singleDataMemoryGroup != 0)
    {
        const bool paid = booking.dataMemoryGroups.contains (cost.singleDataMemoryGroup);

        // For a shared memory group the base replaces the module's own figure. With a base of 300
        // for one kind, the first module on a core is charged 300 and the next one 0. Kinds with a
        // base of 0 keep the module's own cost.
        for (size_t k = 0; k < memoryCost.size(); ++k)
            if (cost.singleDataMemoryBase[k] != 0)
                memoryCost[k] = paid ? 0u : (juce::uint32) cost.singleDataMemoryBase[k];
    }
}

// Records a placed module in the booking of its core. With a limit of 2, the first module leaves
// an allowance of 1 and the second leaves 0, after which xisPerCoreLimitReached gives true.
// Callers must ask that method first and clear the booking when it does.
void XSchematicContainer::xassignObjectPerCoreLimit (XDSPCompilableComponent& module, CoreBooking& booking) const
{
    const auto* moduleDefinition = module.getCachedDefinition();

    if (moduleDefinition == nullptr)
        return;

    const auto& cost = moduleDefinition->XgetCost (dspType);

    if (moduleDefinition->XisLimitedObject() && cost.perCoreLimit != 0)
    {
        int allowed = cost.perCoreLimit;

        if (const auto found = booking.allowance.find (moduleDefinition->XgetID()); found != booking.allowance.end())
        {
            allowed = found->second;

            // Callers clear the booking once a limit is reached, so a stored 0 here means that
            // this order of calls was broken. The count then restarts from the full limit.
            if (allowed == 0)
            {
                logError ("XSchematicContainer::xassignObjectPerCoreLimit: ***** Should not hit this case. Program error!");
                allowed = cost.perCoreLimit;
            }
        }

        booking.allowance[moduleDefinition->XgetID()] = allowed - 1;
    }

    if (cost.singleMips && cost.singleMipsGroup != 0)
        booking.mipsGroups.addIfNotAlreadyThere (cost.singleMipsGroup);

    // A definition without a base for kind 0 does not mark its group as paid.
    if (cost.singleDataMemoryBase[0] != 0 && cost.singleDataMemoryGroup != 0)
        booking.dataMemoryGroups.addIfNotAlreadyThere (cost.singleDataMemoryGroup);
}

// True when this core has no room for another module of the type. Modules without a definition,
// without the limited flag or with a limit of 0 are unlimited.
bool XSchematicContainer::xisPerCoreLimitReached (XDSPCompilableComponent& module, const CoreBooking& booking) const
{
    const auto* moduleDefinition = module.getCachedDefinition();

    if (moduleDefinition == nullptr || ! moduleDefinition->XisLimitedObject() || moduleDefinition->XgetCost (dspType).perCoreLimit == 0)
        return false;

    const auto found = booking.allowance.find (moduleDefinition->XgetID());
    return found != booking.allowance.end() && found->second == 0;
}

//==============================================================================
void XSchematicContainer::xcalculateSchematicResource (bool recompute, int audioBufferFigure, int logicBufferFigure,
                                                       juce::uint64& totalMips,
                                                       std::array<juce::uint64, numMemoryKinds>& totalMemory)
{
    // Leaves the caller's totals as they were passed in, so callers must start them at zero.
    if (! resourceDirty)
        return;

    const int cores = juce::jlimit (1, maxCores, coreCount);
    // The total starts with the reserve of all cores: 2 cores of 1000 cycles at a factor of 0.1
    // start at 200.
    totalMips = (juce::uint64) ((double) cores * (double) mipsPerCore * reserveFactor (dspType));
    totalMemory = {};

    CoreBooking booking;

    for (auto* child : getChildren())
    {
        auto* module = dynamic_cast<XDSPCompilableComponent*> (child);

        if (module == nullptr)
            continue;

        // A full limit would force a new core, so the estimate starts a fresh booking too and
        // charges the shared groups once more.
        if (xisPerCoreLimitReached (*module, booking))
            booking.clear();

        juce::uint32 mipsCost = 0;
        std::array<juce::uint32, numMemoryKinds> memoryCost {};
        xgetModuleResourceCost (*module, recompute, booking, mipsCost, memoryCost);

        totalMips += mipsCost;

        for (size_t k = 0; k < memoryCost.size(); ++k)
            totalMemory[k] += memoryCost[k];

        // Booking must follow the cost lookup. If it came first, a module would find its own group
        // already paid and cost nothing.
        xassignObjectPerCoreLimit (*module, booking);
        module->setCore (0);
    }

    const auto reserve = getIOBufferReserve (audioBufferFigure, logicBufferFigure);

    for (int core = 0; core < cores; ++core)
    {
        // Each core gets the same average. Continuing the example, modules of 1000 cycles bring
        // the total to 1200 out of 2000, so both cores show 60 percent.
        if (const auto use = percentOf ((juce::int64) totalMips, (juce::int64) cores * mipsPerCore))
            setMipsUse (core, *use);

        for (int k = 0; k < numMemoryKinds; ++k)
        {
            const auto size = (juce::int64) memorySizes[(size_t) k];

            if (size == 0)
                continue;

            // The IO buffers live in kind 0, so its capacity shrinks by the reserve and may drop
            // to 0 or below; percentOf then gives nothing and the old figure stays.
            const auto capacity = k == 0 ? size - reserve : size;

            if (const auto use = percentOf ((juce::int64) totalMemory[(size_t) k], (juce::int64) cores * capacity))
                setMemoryUse (core, k, *use);
        }
    }

    resourceDirty = false;
}

// Stores the final load of a core that takes no more modules. Where no capacity is left there is
// no percentage to store, so the shortage flag is set instead; without it, the old low figure
// would pass the later limit check.
void XSchematicContainer::finishCore (int core, juce::int64 usedCycles,
                                      const std::array<juce::int64, numMemoryKinds>& usedMemory,
                                      juce::int64 bufferReserve)
{
    if (const auto use = percentOf (usedCycles, mipsPerCore))
        setMipsUse (core, *use);
    else
        capacityShortage[0] = true;

    for (int k = 0; k < numMemoryKinds; ++k)
    {
        const auto size = (juce::int64) memorySizes[(size_t) k];

        // A kind the device does not have keeps its figure.
        if (size == 0)
            continue;

        if (const auto use = percentOf (usedMemory[(size_t) k], k == 0 ? size - bufferReserve : size))
            setMemoryUse (core, k, *use);
        else
            capacityShortage[(size_t) k + 1] = true;
    }
}

// Walks the sorted modules once and never returns to an earlier core, so the order of processing
// is kept across cores. A module moves on to the next core when a type limit, the cycle target,
// the cycle capacity or a memory kind says so, or when it is an output module. Whatever remains
// piles up on the last core, where the overload shows in the usage figures.
void XSchematicContainer::xassignModulesToCores (int audioBufferFigure, int logicBufferFigure,
                                                 const juce::Array<XDSPCompilableComponent*>& orderedModules,
                                                 bool& failed, juce::String& errorText)
{
    if (! resourceDirty)
        return;

    juce::uint64 totalMips = 0;
    std::array<juce::uint64, numMemoryKinds> totalMemory {};
    xcalculateSchematicResource (true, audioBufferFigure, logicBufferFigure, totalMips, totalMemory);

    std::array<juce::int64, numMemoryKinds> remainingMemory {};

    for (size_t k = 0; k < remainingMemory.size(); ++k)
        remainingMemory[k] = (juce::int64) totalMemory[k];

    // The even share per core, in cycles: 60 percent of 1000 gives 600. It has to be read before
    // the loop below overwrites the usage figures with the bare reserve.
    const auto target = (juce::int64) (getMipsUse (0) * (double) mipsPerCore / 100.0);
    const auto reserve = getIOBufferReserve (audioBufferFigure, logicBufferFigure);
    const auto base = (juce::int64) getBaseReserve();
    const int cores = juce::jlimit (1, maxCores, coreCount);
    const int lastCore = cores - 1;

    const auto capacityOf = [&] (size_t k) { return (juce::int64) memorySizes[k] - (k == 0 ? reserve : 0); };

    // A core that only keeps its reserve.
    const auto showReserveOnly = [&] (int core)
    {
        if (const auto use = percentOf (base, mipsPerCore))
            setMipsUse (core, *use);

        for (int k = 0; k < numMemoryKinds; ++k)
            if (memorySizes[(size_t) k] != 0)
                setMemoryUse (core, k, 0.0);
    };

    capacityShortage = {};
    std::array<bool, maxCores> done {};

    // Cores that the walk does not reach keep these figures.
    for (int core = 0; core < cores; ++core)
    {
        if (const auto use = percentOf (base, mipsPerCore))
            setMipsUse (core, *use);

        for (int k = 0; k < numMemoryKinds; ++k)
            setMemoryUse (core, k, 0.0);
    }

    failed = false;
    errorText = {};

    int core = 0;
    juce::int64 usedCycles = base;
    std::array<juce::int64, numMemoryKinds> usedMemory {};
    int nextNumber = 0;
    CoreBooking booking;

    for (auto* module : orderedModules)
    {
        bool marked = false;

        if (xisPerCoreLimitReached (*module, booking))
        {
            // The module will open a new booking, so shared costs are charged to it in full.
            // Without this, the booking call further down would find an allowance of 0.
            booking.clear();
            marked = true;

            // There is no core left to move to. The walk still finishes so that all modules get a
            // number and a core, and the caller reports the failure afterwards.
            if (core == lastCore)
            {
                const auto* moduleDefinition = module->getCachedDefinition();
                failed = true;
                errorText = "Too Many DSP module of type :" + (moduleDefinition != nullptr ? moduleDefinition->XgetDescription() : juce::String())
                            + ". Please reduce the number of DSP module of this type.";
            }
        }

        juce::uint32 mipsCost = 0;
        std::array<juce::uint32, numMemoryKinds> memoryCost {};
        xgetModuleResourceCost (*module, false, booking, mipsCost, memoryCost);

        if (! marked)
        {
            // The target is tested against what the core already holds, so the module that crosses
            // it stays and the next one with a cycle cost moves. With a target of 600, a core at
            // 590 still takes a module of 50 and ends at 640.
            if (mipsCost != 0 && usedCycles > target)
            {
                marked = true;

                // Stay while the memory still to place would not fit on the cores left.
                for (size_t k = 0; k < memoryCost.size(); ++k)
                {
                    // The remaining memory still includes this module and gets a margin of 10
                    // percent: with 1000 left to place, the later cores need room for 1100. On the
                    // last core that room is 0.
                    if ((double) remainingMemory[k] * 1.1 > (double) (capacityOf (k) * (lastCore - core)))
                    {
                        marked = false;
                        break;
                    }
                }
            }
            else if (target < (juce::int64) mipsPerCore && usedCycles + mipsCost > (juce::int64) mipsPerCore)
            {
                // Below the target, a module that would push the core past its full capacity moves
                // as well. This test is off when the average load already reaches capacity, since
                // moving could not help then.
                marked = true;
            }
        }

        if (! marked)
        {
            for (size_t k = 0; k < memoryCost.size(); ++k)
            {
                // Reaching the capacity exactly already counts as full. Kinds the device lacks are
                // not tested.
                if (memorySizes[k] != 0 && (juce::int64) memoryCost[k] + usedMemory[k] >= capacityOf (k))
                {
                    marked = true;
                    break;
                }
            }
        }

        const bool outputModule = module->XisOutputModule();

        // On the last core this is false even for a marked module, which then stays there and adds
        // to the load.
        if ((outputModule || marked) && core != lastCore)
        {
            finishCore (core, usedCycles, usedMemory, reserve);
            done[(size_t) core] = true;
            ++core;
            // Numbers restart at a multiple of 4096 on each core: core 1 begins at 4096, core 2 at
            // 8192.
            nextNumber = core * coreModuleStride;
            // The module that caused the move is the first on the new core, so its cost replaces
            // the old sums.
            usedCycles = (juce::int64) mipsCost + base;

            for (size_t k = 0; k < memoryCost.size(); ++k)
            {
                usedMemory[k] = memoryCost[k];
                remainingMemory[k] -= memoryCost[k];
            }

            booking.clear();

            // Output modules run on the last core; the cores in between keep only their reserve.
            if (outputModule)
            {
                while (core != lastCore)
                {
                    showReserveOnly (core);
                    done[(size_t) core] = true;
                    ++core;
                    nextNumber = core * coreModuleStride;
                }
            }
        }
        else
        {
            usedCycles += mipsCost;

            for (size_t k = 0; k < memoryCost.size(); ++k)
            {
                usedMemory[k] += memoryCost[k];
                remainingMemory[k] -= memoryCost[k];
            }
        }

        xassignObjectPerCoreLimit (*module, booking);
        module->setModuleNumber ((juce::uint16) nextNumber++);
        module->setCore (core);
    }

    // Closes the core that was being filled when the list ended. With no modules at all, this is
    // core 0 holding its reserve alone.
    if (! done[(size_t) core])
        finishCore (core, usedCycles, usedMemory, reserve);

    resourceDirty = false;
}

//==============================================================================
bool XSchematicContainer::hasUnallocatedBuffer (const juce::Array<XDSPCompilableComponent*>& orderedModules)
{
    // Input and output points are searched alike, and points that are not compilable are passed
    // over.
    for (auto* module : orderedModules)
        for (const auto* points : { &module->getInputPoints(), &module->getOutputPoints() })
            for (auto* point : *points)
                if (auto* compilable = XCompilableIO::of (point))
                    if (compilable->getIOBuffer() == XCompilableIO::noIOBuffer)
                        return true;

    return false;
}

// Returns true when the design must not be compiled, with the result code and text set. The
// highest figure of any core decides, not the average. A run that is not interactive skips these
// limits altogether and shows no box.
bool XSchematicContainer::refuseForResources (bool interactive, int& resultCode, juce::String& errorText) const
{
    if (! interactive)
        return false;

    const int cores = juce::jlimit (1, maxCores, coreCount);
    double highestMips = 0.0;
    std::array<double, numMemoryKinds> highestMemory {};

    for (int core = 0; core < cores; ++core)
    {
        highestMips = juce::jmax (highestMips, getMipsUse (core));

        for (int k = 0; k < numMemoryKinds; ++k)
            highestMemory[(size_t) k] = juce::jmax (highestMemory[(size_t) k], getMemoryUse (core, k));
    }

    // Up to 100 percent passes silently. Between that and the hard limit the user is asked, so a
    // rack design at 110 percent can go on while one at 125 is refused without the superUser
    // setting. For other families both limits are 100 and the question does not arise.
    double hardLimit = softLimit;

    if (dspType == compactFamily)
        hardLimit = 120.0;
    else if (dspType == rackFamily)
        hardLimit = XSystemSettings::XgetSystemSettings().superUser ? 300.0 : 120.0;

    const auto refuse = [&]
    {
        resultCode = errorLevel;
        errorText = message (designExceedsRow);
        return true;
    };

    const auto mipsText = message (mipsOverRow) + formatRealNumber (highestMips) + "%\n\n";

    // The shortage flag is tested as well, because a core without capacity has no percentage that
    // could exceed the limit.
    if (hasCapacityShortage (0) || highestMips > hardLimit)
    {
        // The answer is ignored: the box just informs, and the refusal follows either way.
        XshowOkCancelWarningBox (mipsText + message (cannotLoadRow));
        return refuse();
    }

    if (highestMips > softLimit && ! XshowOkCancelQuestionBox (mipsText + message (mipsQuestionRow)))
        return refuse();

    bool memoryOver = false;

    // Memory has no range in which the user may decide; anything above 100 percent is refused.
    for (int k = 0; k < numMemoryKinds; ++k)
        memoryOver = memoryOver || hasCapacityShortage (k + 1) || highestMemory[(size_t) k] > softLimit;

    if (! memoryOver)
        return false;

    juce::String text = message (memoryOverRow);

    // Each later entry first closes the percent sign of the one before, and the last sign is added
    // after the loop: "Data Mem A 95% : Data Mem B 20%".
    for (int k = 0; k < numMemoryKinds; ++k)
        text << (k == 0 ? "" : "% : ") << memoryKindNames[k] << (k == 0 ? "" : " ")
             << formatRealNumber (highestMemory[(size_t) k]);

    XshowOkCancelWarningBox (text + "%\n\n" + message (cannotLoadRow));
    return refuse();
}

// Order, buffers, cores and renumbering build on one another, so the steps must keep this
// sequence. The counters and lists passed by reference are changed along the way and are not
// restored when the method returns false.
bool XSchematicContainer::xpreCompileSchematic (XBaseDevice* device, juce::Array<XDSPCompilableComponent*>& orderedModules,
                                                juce::uint16& moduleCount, juce::uint16& ioPointCount,
                                                juce::uint16& nextAudioBuffer, juce::uint16& nextLogicBuffer,
                                                juce::uint16& lastInterCoreAudioBuffer,
                                                juce::uint16& lastInterCoreLogicBuffer, bool& multiCore,
                                                XIOBufferRemap& audioRemap, XIOBufferRemap& logicRemap,
                                                bool interactive, int& resultCode, juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (device == nullptr)
    {
        logError ("XSchematicContainer::xpreCompileSchematic: Null device passed in. Abort!");
        errorText << message (internalErrorRow) << "SCH0001\n";
        resultCode = errorLevel;
        return false;
    }

    // The counters move on during allocation; renumbering for several cores starts again from
    // these first values.
    const auto firstAudioBuffer = nextAudioBuffer;
    const auto firstLogicBuffer = nextLogicBuffer;

    juce::Array<XDSPCompilableComponent*> modules;

    for (auto* child : getChildren())
        if (auto* module = dynamic_cast<XDSPCompilableComponent*> (child))
            modules.add (module);

    moduleCount = 0;
    ioPointCount = 0;

    for (auto* module : modules)
        module->XcompileInitialization (moduleCount, ioPointCount);

    // Compilation starts at the modules with nothing feeding them. The hop counts used below have
    // to be in place once this loop and the next are done.
    for (auto* module : modules)
        if (module->XisSourceModule() || module->XhasNoConnectedInput())
            module->XcompileObject();

    // The highest possible hop puts output modules into the last pass of the ordering, as the core
    // assignment sends them to the last core.
    for (auto* module : modules)
        if (module->XisOutputModule())
            module->setHopCount (moduleCount);

    int placed = 0;

    // Sorts by hop count and keeps the child order among equals: hops of 2, 1, 2 give the second,
    // first and third module. Buffers are handed out in the same order. A module whose hop lies
    // outside 1 to moduleCount is not placed, which the check below reports.
    for (int hop = 1; hop <= (int) moduleCount && placed < (int) moduleCount; ++hop)
    {
        for (auto* module : modules)
        {
            if (module->getHopCount() != hop)
                continue;

            ++placed;
            module->setReadyForAssignment (true);
            orderedModules.add (module);
            module->XassignIOBuffer (nextAudioBuffer, nextLogicBuffer);
        }
    }

    // The next free number must lie above the device's own IO range: with 64 audio and 256 network
    // channels, a counter at 100 is raised to 321.
    nextAudioBuffer = juce::jmax (nextAudioBuffer,
                                  (juce::uint16) (device->XgetMaxAudioIO() + device->XgetMaxNetworkIO() + 1));
    nextLogicBuffer = juce::jmax (nextLogicBuffer,
                                  (juce::uint16) (device->XgetMaxLogicIO() + device->XgetMaxControlPoints()
                                                  + device->XgetMaxTriggerIO() + 1));

    if (placed != (int) moduleCount || orderedModules.size() != (int) moduleCount)
    {
        // Both current buffer ID objects are unset before leaving, as the numbering of this run is
        // abandoned.
        logError ("XSchematicContainer::xpreCompileSchematic: Invalid Sequence!");
        XUniqueAudioIOBufferID::setCurrent (nullptr);
        XUniqueLogicIOBufferID::setCurrent (nullptr);
        errorText << message (internalErrorRow) << "SCH0002\n";
        resultCode = errorLevel;
        return false;
    }

    // A point left without a buffer (an allocator ran dry) would address the wrong memory in the device.
    if (hasUnallocatedBuffer (orderedModules))
    {
        logError ("XSchematicContainer::xpreCompileSchematic: IO buffer not allocated!");
        XUniqueAudioIOBufferID::setCurrent (nullptr);
        XUniqueLogicIOBufferID::setCurrent (nullptr);
        errorText << message (internalErrorRow) << "SCH0009\n";
        resultCode = errorLevel;
        return false;
    }

    const bool compact = dspType == compactFamily;

    // The fixed modules take set numbers that depend on the family instead of running ones. The
    // second system module is numbered in the range of core 1, 4096 + 1023 = 5119, and gets no
    // number on the compact family.
    if (hardwareModule != nullptr)
        hardwareModule->setModuleNumber (compact ? 513 : 1025);

    if (systemModule != nullptr)
        systemModule->setModuleNumber (compact ? 511 : 1023);

    if (cpuModule != nullptr)
        cpuModule->setModuleNumber (compact ? 514 : 1026);

    if (systemCore2Module != nullptr && ! compact)
        systemCore2Module->setModuleNumber (coreModuleStride + 1023);

    // The subtraction is done in int, so it can go below zero: 4100 gives 5, while 4000 gives -95,
    // for which getIOBufferReserve uses the fallback counts.
    audioIOBuffer = compact ? nextAudioBuffer + 1 : nextAudioBuffer - 4095;
    logicIOBuffer = compact ? nextLogicBuffer + 1 : nextLogicBuffer - 4095;

    // Without this, the assignment would return at once and leave the modules with the cores and
    // numbers of an earlier run.
    resourceDirty = true;
    bool assignmentFailed = false;
    juce::String assignmentError;
    xassignModulesToCores (audioIOBuffer, logicIOBuffer, orderedModules, assignmentFailed, assignmentError);

    multiCore = false;
    // With a single core these stay at the next free numbers; the branch below replaces them.
    lastInterCoreAudioBuffer = nextAudioBuffer;
    lastInterCoreLogicBuffer = nextLogicBuffer;

    const int cores = juce::jlimit (1, maxCores, coreCount);

    if (coreCount > 1)
    {
        multiCore = true;
        auto audioCounter = firstAudioBuffer;
        auto logicCounter = firstLogicBuffer;

        // This needs the cores assigned above. All modules renumber their inter-core buffers
        // before any renumbers the rest, so that the inter-core buffers form one block at the
        // front and a single last number can mark its end.
        for (auto* module : orderedModules)
            module->XreMapInterCoreIOBuffers (audioRemap, audioCounter, logicRemap, logicCounter);

        lastInterCoreAudioBuffer = (juce::uint16) (audioCounter - 1);
        lastInterCoreLogicBuffer = (juce::uint16) (logicCounter - 1);

        for (auto* module : orderedModules)
            module->XreMapRemainingIOBuffers (audioRemap, audioCounter, logicRemap, logicCounter);

        // The block includes both ends: a first number of 1 and a last of 5 make 5 buffers.
        const auto interCoreBuffers = (juce::int64) lastInterCoreAudioBuffer - (juce::int64) firstAudioBuffer + 1;

        // Each core is charged for the whole block. If the block costs 200 cycles and a core has
        // 10000, each core's figure rises by 2 percent. This has to happen before the limits are
        // checked.
        if (const auto extra = percentOf (interCoreBuffers * interCoreBufferCycles, mipsPerCore))
            for (int core = 0; core < cores; ++core)
                setMipsUse (core, getMipsUse (core) + *extra);
    }

    // Checked before the assignment error, so if both apply the caller gets the resource message.
    if (refuseForResources (interactive, resultCode, errorText))
        return false;

    if (assignmentFailed)
    {
        resultCode = errorLevel;
        errorText = assignmentError;
        return false;
    }

    return true;
}

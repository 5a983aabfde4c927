/*
 * Number allocation for the logic, control and trigger buffers of a compile, built on the same
 * IOBufferNumbering as the audio side but with its own current allocator. Device counts are laid
 * out as consecutive runs at construction. Per-kind requests then go to a particular object, and
 * general requests go through the static methods to the allocator installed by setCurrent.
 * Installing a logic allocator leaves the audio one untouched, so a compile that needs both has to
 * install both.
 */
#include "model/XUniqueLogicIOBufferID.h"

#include "foundation/XLog.h"
#include "model/CurrentIOBufferAllocator.h"

namespace
{
    // One instance serves the whole program, so two compiles running at once would draw from each
    // other's numbers.
    CurrentIOBufferAllocator<XUniqueLogicIOBufferID> currentAllocator ("XUniqueLogicIOBufferID");

    // Returns the same "none" value for each kind and changes no state, so a refused call leaves
    // the numbering as it was.
    juce::uint16 refuse (const char* operation)
    {
        XUtility::XlogMessageString (XUtility::XlogError, juce::String ("XUniqueDravikLogicIOBufferID::") + operation
                                                              + ": Should not be called. Error");
        return IOBufferNumbering::none;
    }

    juce::String halvoranOrigin (const char* operation)
    {
        return juce::String ("XUniqueHalvoranLogicIOBufferID::") + operation;
    }
}

// The runs are moved into the numbering, and the first numbers stay 32-bit so that an oversized
// layout is not wrapped on the way.
XUniqueLogicIOBufferID::XUniqueLogicIOBufferID (std::vector<IOBufferNumberPool> kindRuns,
                                                juce::uint32 emptyInput, juce::uint32 generalFirst)
    : numbering ("XUniqueLogicIOBufferID", std::move (kindRuns), emptyInput, generalFirst)
{
}

XUniqueLogicIOBufferID::~XUniqueLogicIOBufferID()
{
    // A compile that forgot to clear the pair must not leave a dangling allocator behind.
    currentAllocator.forget (this);
}

// Reads this object's numbering, so the answer does not depend on which allocator is current.
juce::uint16 XUniqueLogicIOBufferID::XgetLargestIOBufferID() const
{
    return numbering.getLargest();
}

juce::uint16 XUniqueLogicIOBufferID::XgetNextIOBufferID()
{
    return currentAllocator.takeGeneral();
}

// Release before another allocator is installed or the current one is cleared, because the number
// goes to whichever allocator is current at the time of the call.
void XUniqueLogicIOBufferID::XreleaseIOBufferID (juce::uint16 number)
{
    currentAllocator.releaseGeneral (number);
}

void XUniqueLogicIOBufferID::setCurrent (XUniqueLogicIOBufferID* allocator) noexcept
{
    // Clearing passes null for both the owner and its numbering; the test avoids forming a member
    // address from a null pointer.
    currentAllocator.set (allocator, allocator != nullptr ? &allocator->numbering : nullptr);
}

XUniqueLogicIOBufferID* XUniqueLogicIOBufferID::getCurrent() noexcept
{
    return currentAllocator.get();
}

//==============================================================================
XUniqueDravikLogicIOBufferID::XUniqueDravikLogicIOBufferID (juce::uint16 start)
    : XUniqueLogicIOBufferID (std::vector<IOBufferNumberPool> (numKinds), start, (juce::uint32) start + 2)
{
}

// The constructor above supplies only default-constructed pools, so these overrides refuse
// directly instead of asking the numbering.
juce::uint16 XUniqueDravikLogicIOBufferID::XgetNextLogicInputID()      { return refuse ("XgetNextLogicInputID"); }
juce::uint16 XUniqueDravikLogicIOBufferID::XgetNextControlInputID()    { return refuse ("XgetNextControlInputID"); }
juce::uint16 XUniqueDravikLogicIOBufferID::XgetNextLogicOutputID()     { return refuse ("XgetNextLogicOutputID"); }
juce::uint16 XUniqueDravikLogicIOBufferID::XgetNextControlOutputID()   { return refuse ("XgetNextControlOutputID"); }
juce::uint16 XUniqueDravikLogicIOBufferID::XgetNextTriggerOutputID()   { return refuse ("XgetNextTriggerOutputID"); }

//==============================================================================
namespace
{
    // Computed in 32 bits: the counts are 16-bit definition values, and their
    // sums must not wrap into the numbers of another kind. In the order of
    // XUniqueLogicIOBufferID::Kind.
    std::vector<IOBufferNumberPool> halvoranLogicRuns (juce::uint32 a, juce::uint32 b, juce::uint32 r)
    {
        // Inputs and outputs of a kind sit side by side here, unlike the audio layout. With a = 8,
        // b = 4 and r = 2, logic inputs get 0 to 7, logic outputs 8 to 15, control inputs 16 to
        // 19, control outputs 20 to 23 and trigger outputs 24 to 25.
        return { IOBufferNumberPool (0, a),                  // logic inputs
                 IOBufferNumberPool (a, a),                  // logic outputs
                 IOBufferNumberPool (2 * a, b),              // control inputs
                 IOBufferNumberPool (2 * a + b, b),          // control outputs
                 IOBufferNumberPool (2 * a + 2 * b, r) };    // trigger outputs
    }

    juce::uint32 halvoranLogicEmptyInput (juce::uint32 a, juce::uint32 b, juce::uint32 r)
    {
        // The first number after the trigger run: 26 for a = 8, b = 4 and r = 2. If a run is added
        // or resized above, this sum must change with it, or the empty buffers would share numbers
        // with a physical output.
        return 2 * a + 2 * b + r;
    }
}

// The helpers are free functions because their results are needed before the base exists. General
// numbers start two above the empty input, which leaves room for the empty output.
XUniqueHalvoranLogicIOBufferID::XUniqueHalvoranLogicIOBufferID (juce::uint16 maxLogic, juce::uint16 maxControl,
                                                                juce::uint16 maxTrigger)
    : XUniqueLogicIOBufferID (halvoranLogicRuns (maxLogic, maxControl, maxTrigger),
                              halvoranLogicEmptyInput (maxLogic, maxControl, maxTrigger),
                              halvoranLogicEmptyInput (maxLogic, maxControl, maxTrigger) + 2)
{
}

juce::uint16 XUniqueHalvoranLogicIOBufferID::XgetNextLogicInputID()
{
    return numbering.takeFromKind (logicInputs, halvoranOrigin ("XgetNextLogicInputID"));
}

juce::uint16 XUniqueHalvoranLogicIOBufferID::XgetNextControlInputID()
{
    return numbering.takeFromKind (controlInputs, halvoranOrigin ("XgetNextControlInputID"));
}

juce::uint16 XUniqueHalvoranLogicIOBufferID::XgetNextLogicOutputID()
{
    return numbering.takeFromKind (logicOutputs, halvoranOrigin ("XgetNextLogicOutputID"));
}

juce::uint16 XUniqueHalvoranLogicIOBufferID::XgetNextControlOutputID()
{
    return numbering.takeFromKind (controlOutputs, halvoranOrigin ("XgetNextControlOutputID"));
}

// The third count is a real run here, so trigger outputs are handed out from it, while the audio
// layout only skips its reserved numbers.
juce::uint16 XUniqueHalvoranLogicIOBufferID::XgetNextTriggerOutputID()
{
    return numbering.takeFromKind (triggerOutputs, halvoranOrigin ("XgetNextTriggerOutputID"));
}

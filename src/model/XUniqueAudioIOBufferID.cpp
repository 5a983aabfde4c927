/*
 * Number allocation for the audio buffers of a compile, with all counting left to an
 * IOBufferNumbering that each allocator holds. The constructors turn device counts into number
 * runs, and after that requests arrive by two routes. Physical inputs and outputs ask one
 * particular allocator through its virtual methods, while general numbers pass through static
 * methods to whichever allocator setCurrent installed. An allocator therefore has to be installed
 * before modules draw general numbers, whereas the per-kind methods and the largest-number query
 * work without that.
 */
#include "model/XUniqueAudioIOBufferID.h"

#include "foundation/XLog.h"
#include "model/CurrentIOBufferAllocator.h"

namespace
{
    CurrentIOBufferAllocator<XUniqueAudioIOBufferID> currentAllocator ("XUniqueAudioIOBufferID");

    juce::uint16 refuse (const char* operation)
    {
        XUtility::XlogMessageString (XUtility::XlogError, juce::String ("XUniqueDravikAudioIOBufferID::") + operation
                                                              + ": Should not be called. Error");
        return IOBufferNumbering::none;
    }

    juce::String halvoranOrigin (const char* operation)
    {
        return juce::String ("XUniqueHalvoranAudioIOBufferID::") + operation;
    }
}

// The first numbers arrive as 32-bit values, so a layout beyond the 16-bit range reaches the
// numbering unwrapped.
XUniqueAudioIOBufferID::XUniqueAudioIOBufferID (std::vector<IOBufferNumberPool> kindRuns,
                                                juce::uint32 emptyInput, juce::uint32 generalFirst)
    : numbering ("XUniqueAudioIOBufferID", std::move (kindRuns), emptyInput, generalFirst)
{
}

XUniqueAudioIOBufferID::~XUniqueAudioIOBufferID()
{
    // A compile that forgot to clear the pair must not leave a dangling allocator behind.
    currentAllocator.forget (this);
}

juce::uint16 XUniqueAudioIOBufferID::XgetLargestIOBufferID() const
{
    return numbering.getLargest();
}

juce::uint16 XUniqueAudioIOBufferID::XgetNextIOBufferID()
{
    return currentAllocator.takeGeneral();
}

// A number carries no trace of its allocator, so it must come back while the allocator that issued
// it is still current.
void XUniqueAudioIOBufferID::XreleaseIOBufferID (juce::uint16 number)
{
    currentAllocator.releaseGeneral (number);
}

void XUniqueAudioIOBufferID::setCurrent (XUniqueAudioIOBufferID* allocator) noexcept
{
    // The null test comes first because taking the address of a member through a null pointer is
    // undefined. The owner and its numbering are handed over together, so that both describe the
    // same allocator.
    currentAllocator.set (allocator, allocator != nullptr ? &allocator->numbering : nullptr);
}

XUniqueAudioIOBufferID* XUniqueAudioIOBufferID::getCurrent() noexcept
{
    return currentAllocator.get();
}

//==============================================================================
XUniqueDravikAudioIOBufferID::XUniqueDravikAudioIOBufferID (juce::uint16 start)
    : XUniqueAudioIOBufferID (std::vector<IOBufferNumberPool> (numKinds), start, (juce::uint32) start + 2)
{
}

juce::uint16 XUniqueDravikAudioIOBufferID::XgetNextAnalogInputID()     { return refuse ("XgetNextAnalogInputID"); }
juce::uint16 XUniqueDravikAudioIOBufferID::XgetNextNetworkInputID()    { return refuse ("XgetNextNetworkInputID"); }
juce::uint16 XUniqueDravikAudioIOBufferID::XgetNextAnalogOutputID()    { return refuse ("XgetNextAnalogOutputID"); }
juce::uint16 XUniqueDravikAudioIOBufferID::XgetNextNetworkOutputID()   { return refuse ("XgetNextNetworkOutputID"); }

//==============================================================================
namespace
{
    // Computed in 32 bits: the counts are 16-bit definition values, and their
    // sums must not wrap into the numbers of another kind. In the order of
    // XUniqueAudioIOBufferID::Kind.
    std::vector<IOBufferNumberPool> halvoranAudioRuns (juce::uint32 a, juce::uint32 b)
    {
        // The list follows Kind, not numeric order. With a = 8 and b = 4, analog inputs get 0 to
        // 7, network inputs 8 to 11, analog outputs 12 to 19 and network outputs 20 to 23.
        return { IOBufferNumberPool (0, a),                  // analog inputs
                 IOBufferNumberPool (a + b, a),              // analog outputs
                 IOBufferNumberPool (a, b),                  // network inputs
                 IOBufferNumberPool (2 * a + b, b) };        // network outputs
    }

    juce::uint32 halvoranAudioEmptyInput (juce::uint32 a, juce::uint32 b, juce::uint32 r)
    {
        // With a = 8, b = 4 and r = 2 this gives 26. Numbers 24 and 25 stay reserved, 27 is the
        // empty output and general numbers begin at 28.
        return 2 * a + 2 * b + r;
    }
}

XUniqueHalvoranAudioIOBufferID::XUniqueHalvoranAudioIOBufferID (juce::uint16 maxAudio, juce::uint16 maxNetwork,
                                                                juce::uint16 maxReserved)
    : XUniqueAudioIOBufferID (halvoranAudioRuns (maxAudio, maxNetwork),
                              halvoranAudioEmptyInput (maxAudio, maxNetwork, maxReserved),
                              halvoranAudioEmptyInput (maxAudio, maxNetwork, maxReserved) + 2)
{
}

// Draws from this object's own run, whether or not it is the current allocator. The origin text
// lets a log line name the derived class instead of the shared base.
juce::uint16 XUniqueHalvoranAudioIOBufferID::XgetNextAnalogInputID()
{
    return numbering.takeFromKind (analogInputs, halvoranOrigin ("XgetNextAnalogInputID"));
}

juce::uint16 XUniqueHalvoranAudioIOBufferID::XgetNextNetworkInputID()
{
    return numbering.takeFromKind (networkInputs, halvoranOrigin ("XgetNextNetworkInputID"));
}

juce::uint16 XUniqueHalvoranAudioIOBufferID::XgetNextAnalogOutputID()
{
    return numbering.takeFromKind (analogOutputs, halvoranOrigin ("XgetNextAnalogOutputID"));
}

juce::uint16 XUniqueHalvoranAudioIOBufferID::XgetNextNetworkOutputID()
{
    return numbering.takeFromKind (networkOutputs, halvoranOrigin ("XgetNextNetworkOutputID"));
}

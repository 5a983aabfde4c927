/*
 * Hands out 16-bit buffer numbers, lowest free first, from one run per kind and a general pool.
 * Each run keeps one in-use flag per number and a hint below which nothing is free; taking raises
 * the hint and releasing lowers it, so searches skip the occupied front. The numbering class turns
 * an empty answer into a log line and 0xFFFF.
 */
#include "model/XIOBufferNumbering.h"

#include "foundation/XLog.h"

IOBufferNumberPool::IOBufferNumberPool (juce::uint32 firstNumber, juce::uint32 count)
    : first (firstNumber)
{
    // The guard keeps limit - first from wrapping when the run starts at or past the limit. With
    // first 0xFFF0 and count 10, only 4 flags are made.
    if (first < limit)
        used.resize ((size_t) juce::jmin ((juce::uint64) count, (juce::uint64) (limit - first)), false);
}

std::optional<juce::uint16> IOBufferNumberPool::findLowestFree() const
{
    for (auto i = lowestMaybeFree; i < used.size(); ++i)
        if (! used[i])
            return (juce::uint16) (first + i);

    return std::nullopt;
}

std::optional<juce::uint16> IOBufferNumberPool::take()
{
    const auto number = findLowestFree();

    if (number.has_value())
    {
        used[*number - first] = true;
        lowestMaybeFree = *number - first + 1;
    }
    else
    {
        // Marks the run as full, so later searches end at once until a release lowers the hint.
        lowestMaybeFree = used.size();
    }

    return number;
}

void IOBufferNumberPool::release (juce::uint16 number)
{
    if (number >= first && number - first < used.size())
    {
        used[number - first] = false;
        lowestMaybeFree = juce::jmin (lowestMaybeFree, (size_t) (number - first));
    }
}

//==============================================================================
namespace
{
    juce::uint16 toBufferNumber (juce::uint64 number) noexcept
    {
        // The sum arrives in 64 bits, so 0xFFFFFFFF + 1 gives none rather than 0.
        return number < IOBufferNumbering::none ? (juce::uint16) number : IOBufferNumbering::none;
    }
}

IOBufferNumbering::IOBufferNumbering (const char* className, std::vector<IOBufferNumberPool> kindRuns,
                                      juce::uint32 emptyInputNumber, juce::uint32 generalFirst)
    : baseClassName (className),
      kinds (std::move (kindRuns)),
      emptyInput (toBufferNumber (emptyInputNumber)),
      emptyOutput (toBufferNumber ((juce::uint64) emptyInputNumber + 1)),
      general (generalFirst, IOBufferNumberPool::limit)
{
}

void IOBufferNumbering::logExhausted (const juce::String& origin) const
{
    XUtility::XlogMessageString (XUtility::XlogError, origin + ": Object ID exceed maximum count");
}

juce::uint16 IOBufferNumbering::takeFromKind (size_t kind, const juce::String& origin)
{
    jassert (kind < kinds.size());

    // In release builds, where the assertion is gone, an unknown kind is answered like an
    // exhausted run.
    if (kind < kinds.size())
        if (const auto number = kinds[kind].take())
            return *number;

    logExhausted (origin);
    return none;
}

juce::uint16 IOBufferNumbering::takeGeneral()
{
    if (const auto number = general.take())
        return *number;

    logExhausted (baseClassName + "::XgetNextIOBufferID");
    return none;
}

void IOBufferNumbering::releaseGeneral (juce::uint16 number)
{
    general.release (number);
}

juce::uint16 IOBufferNumbering::getLargest() const
{
    // The general pool always starts at 2 or above, so the number below its
    // lowest free one never underflows.
    if (const auto number = general.findLowestFree())
        return (juce::uint16) (*number - 1);

    logExhausted (baseClassName + "::XgetLargestIOBufferID");
    return none;
}

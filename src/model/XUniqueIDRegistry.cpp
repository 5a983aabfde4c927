/*
 * Issues identifiers from two sources: the set of released ones, then a climb from the highest one
 * recorded. Issuing and registering both end in record, which keeps the owner table and the
 * highest mark in step. An identifier that passes through XreleaseID moves from the owner table to
 * the released set, and XaddID takes it out again if an object arrives already carrying it.
 */
#include "model/XUniqueIDRegistry.h"

#include "foundation/XLog.h"

template <typename IDType>
UniqueIDRegistry<IDType>::UniqueIDRegistry (const char* registryClassName, IDType highestAtStart)
    : className (registryClassName), startHighest (highestAtStart), highest (highestAtStart)
{
}

template <typename IDType>
void UniqueIDRegistry<IDType>::record (IDType identifier, const void* object)
{
    used[identifier] = object;
    // Reusing a low identifier must not pull the mark down: reissuing 3 while the highest is 9
    // leaves it at 9.
    highest = juce::jmax (highest, identifier);
}

template <typename IDType>
IDType UniqueIDRegistry<IDType>::XgetNextID (const void* object)
{
    if (! released.empty())
    {
        // Copied before the erase, which destroys the set element.
        const auto identifier = *released.begin();
        released.erase (released.begin());
        record (identifier, object);
        return identifier;
    }

    if (highest < maximum)
    {
        // The scan starts at the mark itself, because at the start that value is still unused.
        // Gaps below are not searched: after XaddID registers 10 in an empty registry, the next
        // new identifier is 11.
        for (auto identifier = highest; identifier < maximum; ++identifier)
        {
            if (identifier != none && used.find (identifier) == used.end())
            {
                record (identifier, object);
                return identifier;
            }
        }
    }

    XUtility::XlogMessageString (XUtility::XlogError,
                                 juce::String (className) + "::XgetNextID: Object ID exceed maximum count");
    return none;
}

template <typename IDType>
void UniqueIDRegistry<IDType>::XreleaseID (IDType identifier)
{
    used.erase (identifier);

    // 0 stands for "none" and is never handed out again.
    if (identifier != none)
        released.insert (identifier);
}

template <typename IDType>
void UniqueIDRegistry<IDType>::Xreset()
{
    used.clear();
    released.clear();
    highest = startHighest;
}

template <typename IDType>
void UniqueIDRegistry<IDType>::XaddID (IDType identifier, const void* object)
{
    const auto existing = used.find (identifier);

    if (existing != used.end())
    {
        if (existing->second != object)
            XUtility::XlogMessageString (XUtility::XlogError,
                                         juce::String (className) + "::XaddID: Duplicate ID already exists ID=\""
                                             + juce::String (identifier) + "\"");
        return;
    }

    // Without this, XgetNextID could later give the same identifier to a second object.
    released.erase (identifier);
    record (identifier, object);
}

template <typename IDType>
bool UniqueIDRegistry<IDType>::XisIDUnavailable (IDType identifier, const void* object) const
{
    if (identifier == none)
        return true;

    const auto existing = used.find (identifier);
    return existing != used.end() && existing->second != object;
}

// The member bodies live here, so another width needs an instantiation here and a matching extern
// declaration in the header.
template class UniqueIDRegistry<juce::uint16>;
template class UniqueIDRegistry<juce::uint32>;
template class UniqueIDRegistry<juce::uint64>;

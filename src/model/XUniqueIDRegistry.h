#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <set>
#include <unordered_map>

/**
    The shape shared by the unique identifier registries (component IDs, keys,
    64-bit IDs): the identifiers in use with the object that holds each, the
    identifiers released for reuse, and the highest identifier handed out so
    far. 0 is never handed out; neither is the largest value of the width.

    Objects are known by address only and never dereferenced: a registry does
    not own them. The registry names itself (its class) in its log lines.

    Lives as long as its owner; used on the owner's thread. Exhaustion is
    logged at XlogError and answered with 0.
*/
template <typename IDType>
class UniqueIDRegistry
{
public:
    /** The identifier that means "none". */
    static constexpr IDType none = 0;

    //==============================================================================
    /** A new identifier for the object: a released one first (the lowest),
        otherwise the lowest unused one from the highest handed out so far
        upward. 0 when none is left. */
    IDType XgetNextID (const void* object);

    /** Forgets the identifier's owner and keeps the identifier for reuse. */
    void XreleaseID (IDType identifier);

    /** Empties both tables and sets the highest identifier back to where it started. */
    void Xreset();

protected:
    UniqueIDRegistry (const char* registryClassName, IDType highestAtStart);

    /** Registers an identifier that an object already has. One that another
        object holds is logged as a duplicate; in use or not, nothing changes
        then. Otherwise it is no longer free for reuse and raises the highest
        identifier when it is larger. */
    void XaddID (IDType identifier, const void* object);

    /** True for 0 and for an identifier that another object holds. */
    bool XisIDUnavailable (IDType identifier, const void* object) const;

private:
    static constexpr IDType maximum = std::numeric_limits<IDType>::max();

    void record (IDType identifier, const void* object);

    const char* className;
    IDType startHighest;
    IDType highest;
    std::unordered_map<IDType, const void*> used;
    std::set<IDType> released;

    JUCE_DECLARE_NON_COPYABLE (UniqueIDRegistry)
};

extern template class UniqueIDRegistry<juce::uint16>;
extern template class UniqueIDRegistry<juce::uint32>;
extern template class UniqueIDRegistry<juce::uint64>;

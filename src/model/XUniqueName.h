#pragma once

#include <juce_core/juce_core.h>

#include <unordered_set>

/**
    The names in use among a set of objects (a container's children, a
    device's third-party controls, the generic protocols), kept as the 64-bit
    hash of each name's upper-case form: names that differ only in letter case
    are the same name, and so are two names that happen to share a hash.

    Owned by its container or library; used on its owner's thread, one call
    at a time. A duplicate
    is logged at XlogError and ignored.
*/
class XUniqueName
{
public:
    XUniqueName() = default;

    /** Registers the name; one already in use logs
        "XUniqueName::XaddName: Duplicate name already exists Name="..."". */
    void XaddName (const juce::String& name);

    /** Forgets the name; unknown names are ignored. */
    void XremoveName (const juce::String& name);

    bool XisNameUsed (const juce::String& name) const;

    /** Forgets every name. */
    void XclearNames() noexcept                 { names.clear(); }

    /** The next candidate for a name: the name itself when it is free;
        otherwise the trailing number after "_", "-" or a space counted up by
        one (GAIN_7 gives GAIN_8, "GAIN 9" "GAIN 10", GAIN-1 GAIN-2), or "-1"
        appended (GAIN gives GAIN-1, GAIN2 GAIN2-1). Registers nothing: callers
        ask again until the answer is free. */
    juce::String XgenerateUniqueName (const juce::String& name) const;

private:
    static juce::uint64 nameKey (const juce::String& name);

    std::unordered_set<juce::uint64> names;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XUniqueName)
};

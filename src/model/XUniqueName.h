#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <unordered_set>

/**
    The names in use among a set of objects (a container's children, a
    device's third-party controls, the generic protocols), kept as the 64-bit
    hash of the upper-case form of each name's key: names that differ only in
    letter case are the same name, and so are two names that happen to share
    a hash. The key is the name itself unless the owner gives the table a
    rule under which different names stand for one thing (web pages whose
    names make one file).

    Owned by its container or library; used on its owner's thread, one call
    at a time. A duplicate
    is logged at XlogError and ignored.
*/
class XUniqueName
{
public:
    /** What a name stands for: names with equal keys are one name. */
    using KeyRule = std::function<juce::String (const juce::String& name)>;

    XUniqueName() = default;
    explicit XUniqueName (KeyRule rule) : keyRule (std::move (rule)) {}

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
    juce::uint64 nameKey (const juce::String& name) const;

    KeyRule keyRule;
    std::unordered_set<juce::uint64> names;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XUniqueName)
};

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
    names make one file). An owner may also give a rule for the names that
    fit where they go (a web page's file name in the unit's file-name field):
    a name that does not fit is never free, and the candidates offered for it
    are shortened until they fit.

    Owned by its container or library; used on its owner's thread, one call
    at a time. A duplicate
    is logged at XlogError and ignored.
*/
class XUniqueName
{
public:
    /** What a name stands for: names with equal keys are one name. */
    using KeyRule = std::function<juce::String (const juce::String& name)>;

    /** Whether a name fits where it goes. */
    using FitRule = std::function<bool (const juce::String& name)>;

    XUniqueName() = default;
    explicit XUniqueName (KeyRule rule, FitRule fits = nullptr)
        : keyRule (std::move (rule)), fitRule (std::move (fits)) {}

    /** Registers the name; one already in use logs
        "XUniqueName::XaddName: Duplicate name already exists Name="..."". */
    void XaddName (const juce::String& name);

    /** Forgets the name; unknown names are ignored. */
    void XremoveName (const juce::String& name);

    bool XisNameUsed (const juce::String& name) const;

    /** True when the name fits where it goes; always without a fit rule. */
    bool XdoesNameFit (const juce::String& name) const;

    /** True when the name may be given: it fits and is not in use. */
    bool XisNameFree (const juce::String& name) const;

    /** Forgets every name. */
    void XclearNames() noexcept                 { names.clear(); }

    /** The next candidate for a name: the name itself when it is free;
        otherwise the trailing number after "_", "-" or a space counted up by
        one (GAIN_7 gives GAIN_8, "GAIN 9" "GAIN 10", GAIN-1 GAIN-2), or "-1"
        appended (GAIN gives GAIN-1, GAIN2 GAIN2-1). With a fit rule, a name
        that does not fit is first offered shortened, and every candidate is
        shortened as XshortenBeforeNumber does. Registers nothing: callers ask
        again until the answer is free. */
    juce::String XgenerateUniqueName (const juce::String& name) const;

    /** The name, when it fits; otherwise its text before the trailing number
        (and the separator before that number) cut from the end, character by
        character, until the whole fits, the number kept ("A long name_12"
        may give "A lo_12"). A number too long to fit is itself cut from the
        end. */
    static juce::String XshortenBeforeNumber (const juce::String& name, const FitRule& fits);

private:
    juce::uint64 nameKey (const juce::String& name) const;

    /** The name's trailing number counted up, or "-1" appended. */
    static juce::String nextInSequence (const juce::String& name);

    KeyRule keyRule;
    FitRule fitRule;
    std::unordered_set<juce::uint64> names;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XUniqueName)
};

#pragma once

#include <juce_core/juce_core.h>

/**
    The script files of the script editor widget: UTF-8 text without a
    byte-order mark.

    Loading takes a regular file of at most maxBytes and never reads more
    than maxBytes + 1 bytes of it, so that a device or a growing file cannot
    hold the editor. Saving goes through XUtility::XsaveFileAtomically: a
    save that fails leaves the old file whole.

    Stateless; runs on the caller's thread. Failures are a failed Result
    with a short reason in our own words; nothing is logged.
*/
struct LuaScriptFile
{
    /** The largest script that is loaded. */
    static constexpr juce::int64 maxBytes = 1024 * 1024;

    static juce::Result load (const juce::File& file, juce::String& script);
    static juce::Result save (const juce::File& file, const juce::String& script);
};

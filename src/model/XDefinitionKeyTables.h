#pragma once

#include <juce_core/juce_core.h>

#include <array>

/**
    The prepared attribute names that the definition loaders walk instead of
    composing names while they read: IO point counts by group, type and
    direction, allowed input and output counts, frequency and delay choices,
    value texts, duplicate policies and model names.

    The index of an entry is part of its meaning. Each table is built once, on
    first use (thread-safe), and never changes afterwards, so every function may
    be called from any thread. Names compare with attribute names exactly.
*/
namespace XDefinitionKeys
{
    constexpr int XnumConnectivityGroups = 4;       ///< 0 own points, 1 input group, 2 output group, 3 card points
    constexpr int XnumConnectivityTypes = 20;       ///< the IO kind codes 0 to 19
    constexpr int XnumConnectivityDirections = 3;   ///< 0 IN, 1 OUT, 2 INOUT
    constexpr int XnumConnectivityKeys = XnumConnectivityGroups * XnumConnectivityTypes * XnumConnectivityDirections;
    constexpr int XnumCountFlags = 128;
    constexpr int XnumFrequencyFlags = 32;
    constexpr int XnumDelayFlags = 8;
    constexpr int XnumValueTexts = 257;
    constexpr int XnumDuplicatePolicies = 6;
    constexpr int XnumModelNameKeys = 16;

    /** "G_g_T_t_IN", "G_g_T_t_OUT", "G_g_T_t_INOUT" at index 60 g + 3 t + d. */
    const std::array<juce::String, XnumConnectivityKeys>& XgetConnectivityKeys();

    /** The connectivity key index of a group, type and direction; -1 when one of
        them is outside its range. */
    int XgetConnectivityKeyIndex (int group, int type, int direction) noexcept;

    /** "IN_1" to "IN_128" and "OUT_1" to "OUT_128": entry n - 1 is the flag of count n. */
    const std::array<juce::String, XnumCountFlags>& XgetInputFlagKeys();
    const std::array<juce::String, XnumCountFlags>& XgetOutputFlagKeys();

    /** What an attribute name of an IO element stands for among the tables
        above: a connectivity count (index as in XgetConnectivityKeys), an input
        or output count flag (entry n - 1 flags count n), or none of them. */
    struct XIOAttributeKey
    {
        enum Kind { none, connectivityCount, inputFlag, outputFlag };

        Kind kind = none;
        int index = -1;
    };

    /** The table entry an attribute name is, found by the whole name at once. */
    XIOAttributeKey XfindIOAttributeKey (const juce::String& name);

    /** "FRQ_1" to "FRQ_32" and "DELAY_1" to "DELAY_8": entry n - 1 is choice n. */
    const std::array<juce::String, XnumFrequencyFlags>& XgetFrequencyFlagKeys();
    const std::array<juce::String, XnumDelayFlags>& XgetDelayFlagKeys();

    /** "STR_0" to "STR_256": entry n names the display text of value n. */
    const std::array<juce::String, XnumValueTexts>& XgetValueTextKeys();

    /** "NONE", "MODULE", "CHANNEL", "AUX", "AUX_CHNL0", "CHANNEL_AUX": the index
        is the policy code. */
    const std::array<juce::String, XnumDuplicatePolicies>& XgetDuplicatePolicyNames();

    /** The policy code of a DUPLICATE_POLICY text: 1 to 5 for the names above,
        4 also for "PER_AUX_CHNL0" (the control-logic spelling), 0 for anything
        else ("NONE", an empty text and other spellings included). */
    int XgetDuplicatePolicyCode (const juce::String& text);

    /** "T_1" to "T_16": entry n - 1 is the key of model name n. */
    const std::array<juce::String, XnumModelNameKeys>& XgetModelNameKeys();

    /** What a saved object's element starts its attributes with, before the type
        identifier and a closing double quote. */
    const char* XgetTypeIdentifierPrefix() noexcept;

    /** The processor name of a device definition that names none. */
    inline constexpr const char* XdefaultProcessorName = "NO_PROCESSOR";
}

#pragma once

#include <juce_core/juce_core.h>

/**
    Reading byte blocks back from the text form in which the framework's
    memory blocks write themselves into XML attributes (image data of panel
    items and buttons): the byte count in decimal, ".", then one character per
    6 bits of the block, taken from bit 0 of byte 0 upward, each from the
    alphabet ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+".
    The writing side is the framework's MemoryBlock::toBase64Encoding.

    The text comes from files the user opens, so the count is checked before
    anything is allocated. Stateless; any thread.
*/
namespace XUtility
{
    /** The largest block the text form is decoded into: the image size limit. */
    constexpr juce::int64 maxMemoryBlockTextBytes = 2 * 1024 * 1024;

    enum class MemoryBlockTextResult
    {
        decoded,        ///< the block now holds the decoded bytes
        notBlockText,   ///< no "." in the text (also an absent attribute): nothing to decode
        refused         ///< a count that is not plain decimal, above the limit or above what the characters hold
    };

    /** Decodes the text form into the block.

        The count must be decimal digits only, at most maxMemoryBlockTextBytes,
        and no more than the characters after the "." can carry (characters x
        6 / 8). Characters outside the alphabet are skipped; bits the
        characters do not reach stay 0. On decoded the block holds exactly
        count bytes; otherwise it is left as it was, and a refusal is logged
        as a warning. */
    MemoryBlockTextResult decodeMemoryBlockText (const juce::String& text, juce::MemoryBlock& block);
}

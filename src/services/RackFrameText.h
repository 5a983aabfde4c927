#pragma once

#include "transport/rack/XDravikMessage.h"

#include "foundation/XUtf8Decoding.h"

/**
    Small conversions between rack-device frames and texts, shared by the
    rack-device service's files. Stateless; any thread; nothing logs.
*/
namespace RackFrameText
{
    /** XaddSegment with a target given as text. */
    inline bool addSegment (XDravikMessage& message, int command, const juce::String& target, const juce::String& value)
    {
        return message.XaddSegment (command, target.toRawUTF8(), (int) target.getNumBytesAsUTF8(), value);
    }

    inline bool addSegment (XDravikMessage& message, int command, const juce::String& target,
                            const void* bytes, int length)
    {
        return message.XaddSegment (command, target.toRawUTF8(), (int) target.getNumBytesAsUTF8(), bytes, length);
    }

    /** A segment's bytes as text: UTF-8 up to the first zero byte, each
        ill-formed part read as U+FFFD (devices are not trusted to send
        UTF-8); "" for none. */
    inline juce::String textOf (const juce::uint8* bytes, int length)
    {
        if (bytes == nullptr || length <= 0)
            return {};

        return XUtility::textFromUtf8Bytes (bytes, (size_t) length);
    }

    /** "1" for true, "0" for false. */
    inline juce::String flagText (bool flag)
    {
        return flag ? "1" : "0";
    }
}

#pragma once

#include <juce_core/juce_core.h>

/**
    The compact report format of devices whose protocol description asks for
    special handling (QW_SPECIAL_HANDLE). Byte 0 is 1; bytes 1 and 2 are not
    read; from byte 3 command bytes follow, each with its operands:

        2           end of the message
        3 to 7      key field 0 (binary) = the next 4 to 8 bytes
        8           one operand byte, ignored
        9 to 12     key field 3, 4, 1 or 2 (unsigned 8-bit) = the next byte - 32
        16 to 24    the value = the next 1 to 9 bytes as digits of a base-96
                    number (each byte - 32), most significant first, in
                    wrapping 32-bit arithmetic
        31          report the value read last
        any other   ignored

    The walk ends at command 2, at the end of the bytes, or at a command whose
    operands run past the end (nothing beyond the bytes is read). A report
    before any value has been read reports nothing: an empty value is no
    parameter value.

    Stateless; any thread. The bytes come from a device and may be anything.
*/
class GenericSpecialMessage
{
public:
    /** Where a walk puts what it reads. Called on the walking thread. */
    class Receiver
    {
    public:
        virtual ~Receiver() = default;

        /** Key field 0 takes these bytes. */
        virtual void setKeyBytes (const juce::uint8* bytes, int size) = 0;

        /** Key field keyIndex (1 to 4) takes the byte. */
        virtual void setKeyByte (int keyIndex, juce::uint8 value) = 0;

        /** A command 31 with the value read last. */
        virtual void reportValue (const juce::var& value) = 0;
    };

    /** The message marker, byte 0. */
    static constexpr juce::uint8 marker = 1;

    /** Where the commands start. */
    static constexpr int firstCommand = 3;

    /** Walks the bytes. False, having told the receiver nothing, unless there
        is at least one byte and the first is the marker; true otherwise. */
    static bool walk (const juce::uint8* bytes, int length, Receiver& receiver);
};

#pragma once

#include <juce_core/juce_core.h>

class XGenericFieldDescription;

/**
    What building and reading generic messages share: the size of a field
    type's value, the byte order of numbers on the wire, and the bytes a
    binary or text field sends for a value, which a received field is also
    compared with.

    Stateless but for the sink, which is one writer's; any thread.
*/
namespace GenericWire
{
    /** The bytes of a value of the field type in the value buffer: 1, 2, 4 or
        8 for the numbers, booleans, ASCII numbers and codes 40 to 42; 0 for
        the types whose value has its own length (binary, text) or none. */
    int getValueSize (int fieldType) noexcept;

    /** True for the types that carry a value of a fixed size: 10 to 22, 33 to
        35 and 40 to 42. */
    bool hasNumberValue (int fieldType) noexcept;

    /** True for a field read up to its termination byte: the boolean and text
        kinds (20 to 22, 30 to 35) without a fixed width. */
    bool isTerminated (const XGenericFieldDescription& field) noexcept;

    /** Copies a number of size bytes between host order and the wire order
        (little-endian or big-endian); the same in both directions. */
    void reorder (const juce::uint8* from, juce::uint8* to, int size, bool littleEndian) noexcept;

    //==============================================================================
    /** Writes into a fixed block and refuses anything past its end. */
    class ByteSink
    {
    public:
        ByteSink (juce::uint8* block, int capacity) noexcept : data (block), room (capacity) {}

        /** Each appends, or appends nothing and fails the sink when the bytes
            would not fit. */
        void put (juce::uint8 byte) noexcept;
        void put (const juce::uint8* bytes, int count) noexcept;
        void putZeros (int count) noexcept;

        /** Reserves count bytes and returns where they start (null when failed). */
        juce::uint8* reserve (int count) noexcept;

        int getSize() const noexcept            { return used; }
        int getRoom() const noexcept            { return room - used; }
        bool hasFailed() const noexcept         { return failed; }
        void fail() noexcept                    { failed = true; }
        juce::uint8* getEnd() const noexcept    { return data + used; }

    private:
        juce::uint8* data;
        int room;
        int used = 0;
        bool failed = false;
    };

    //==============================================================================
    /** The bytes a binary field (type 0) or an ASCII text field (30 to 32)
        sends for the value: binary, WIDTH bytes of the value, cut or padded
        with zeros; text, the value between the field's quotes (0x27 for 31,
        0x22 for 32), in exactly WIDTH bytes for a fixed width (cut, padded
        with zeros, the closing quote last), followed by TERM_BYTE for a
        variable width when withTerminator and the field writes one. The field
        must be one these can write (checkTextField answers empty for it). */
    void putTextField (ByteSink& sink, const XGenericFieldDescription& field, const juce::uint8* value, int size,
                       bool withTerminator) noexcept;

    /** Why a binary or text field cannot be written, or an empty text: a binary
        field needs a positive WIDTH, a quoted one a fixed WIDTH of 2 or more. */
    juce::String checkTextField (const XGenericFieldDescription& field);
}

#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

/**
    The segment layout in which data for the rack-device family travels: a run
    of segments "target:value", joined by ';' and closed by one carriage return.

    A string segment is the target, ':', the value, a zero byte and a carriage
    return; a numeric segment has no zero byte. Appending to a non-empty buffer
    first turns the carriage return that closed the buffer into ';'. Values of
    targets starting with "/CTL" or "/D_B" are read up to their zero byte, all
    others up to the next ';' or carriage return.

    The caller owns every buffer and every read or write position; nothing here
    allocates. Segment values come from what users type and go to devices as
    commands, so an append refuses any target or value that could end or start
    a segment of its own: a target holding ':', ';' or a carriage return, a
    value holding a zero byte and, unless it is the text value of a "/CTL" or
    "/D_B" target (read up to its zero byte), ';' or a carriage return.
    A refused or oversized append returns false and leaves buffer and position
    untouched. Stateless; any thread, the caller guarding shared buffers.
*/
namespace XUtility
{
    /** True when any of the length bytes equals one of the refused bytes; the
        check the protocol writers make before a value can end or split a
        segment. Null with a length of 0 or less holds nothing. */
    bool XholdsAnyOfBytes (const void* bytes, int length, std::initializer_list<juce::uint8> refused) noexcept;

    /** Appends a string segment (target, ':', value, zero byte, carriage return).

        Needs position + target length + value length + 3 bytes of capacity.
        Logs a warning at XlogError, and appends all the same, when the target is not
        one whose values end in a zero byte. False for a null buffer, a null
        pointer with a positive length, a negative length, capacity or position,
        a segment that does not fit or a refused target or value.
    */
    bool XaddNextStringSegmentToBuffer (juce::uint8* buffer, int capacity, int& writePosition,
                                        const void* target, int targetLength,
                                        const void* value, int valueLength);

    /** Appends a string segment as XaddNextStringSegmentToBuffer does, for a
        value the netlist writer turns into text on purpose (a boolean, real or
        text parameter value under its "/DSP" target): such a target is
        expected, so no warning is logged. The refusals stay: the value may hold no zero
        byte, ';' or carriage return. */
    bool XaddNextValueTextSegmentToBuffer (juce::uint8* buffer, int capacity, int& writePosition,
                                           const void* target, int targetLength,
                                           const void* value, int valueLength);

    /** Appends a numeric segment (target, ':', value, carriage return); needs
        two bytes beyond target and value. Logs a warning at XlogError, and appends
        all the same, when the target is one whose values end in a zero byte.
        Fails like XaddNextStringSegmentToBuffer. */
    bool XaddNextNumericSegmentToBuffer (juce::uint8* buffer, int capacity, int& writePosition,
                                         const void* target, int targetLength,
                                         const void* value, int valueLength);

    /** Appends a numeric segment whose value is the decimal text of an integer
        ("-2147483648" to "2147483647"). The target is taken as ASCII. */
    bool XaddNextIntegerSegmentToBuffer (juce::uint8* buffer, int capacity, int& writePosition,
                                         const juce::String& target, int value);

    /** Reads the segment that starts at readPosition.

        On success sets the target and value pointers (into the buffer; nothing
        is copied) and lengths, moves readPosition past the segment and a
        following ';', and returns true. The value pointer is null for an empty
        value. Returns false, leaving readPosition alone, when the data is used
        up, the byte there is not '/', ';' or a carriage return comes before ':',
        or a value that ends at ';' or a carriage return is not closed. Start at
        0 and call until false.
    */
    bool XgetNextStringSegmentFromBuffer (const juce::uint8* buffer, int dataLength, int& readPosition,
                                          const juce::uint8*& target, int& targetLength,
                                          const juce::uint8*& value, int& valueLength);
}

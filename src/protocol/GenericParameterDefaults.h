#pragma once

#include <juce_core/juce_core.h>

class XGenericFieldBuffer;
class XGenericParameterKeyDefinition;

/**
    How a protocol's key or device parameter definitions become the first
    values of a typed field buffer: the device-parameter fields of a device
    and the key fields of a new generic parameter ID start from them.

    Stateless; any thread, on buffers the caller owns.
*/
namespace GenericParameterDefaults
{
    /** Clears the buffer and appends one field per definition, in list order,
        typed by its data type and valued from its default text: binary as hex
        tokens (no tokens: one byte 00, so that the fields after it keep their
        places), integers as decimal (uint32 and uint64 unsigned, every type
        saturating), floating values, boolean true when the text reads as 1,
        string as the text. Definitions of other types add nothing. */
    void fillBuffer (XGenericFieldBuffer& buffer,
                     const juce::OwnedArray<XGenericParameterKeyDefinition>& definitions);
}

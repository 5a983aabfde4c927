/*
 * Rebuilds a field buffer from the default texts of a list of parameter definitions, appending one
 * typed field per definition in list order. Texts are converted without any error report, so a
 * malformed default becomes some value instead of stopping the fill.
 */
#include "protocol/GenericParameterDefaults.h"

#include "foundation/XLeadingInteger.h"
#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericFieldBuffer.h"
#include "protocol/XGenericFieldTypes.h"
#include "protocol/XGenericParameterKeyDefinition.h"

#include <limits>

namespace GenericParameterDefaults
{
    void fillBuffer (XGenericFieldBuffer& buffer,
                     const juce::OwnedArray<XGenericParameterKeyDefinition>& definitions)
    {
        using namespace GenericProtocolText;

        // Without this, a second fill would append behind the fields of the first.
        buffer.XclearFields();

        for (auto* parameter : definitions)
        {
            const auto& text = parameter->getDefault();
            const auto integer = [&text] { return XUtility::XreadLeadingInteger (text); };

            switch (parameter->getDataType())
            {
                case X_BINARY:
                {
                    auto bytes = readHexBytes (text);

                    // A binary default without bytes still gets a field, holding a single 0 byte.
                    if (bytes.isEmpty())
                        bytes.setSize (1, true);

                    buffer.XappendBinaryField (bytes.getData(), (int) bytes.getSize());
                    break;
                }

                // The cast keeps the low bits of the saturated number: "300" becomes 44.
                case X_UINT8:   buffer.XappendUInt8Field ((juce::uint8) integer()); break;
                case X_UINT16:  buffer.XappendUInt16Field ((juce::uint16) integer()); break;
                case X_UINT32:  buffer.XappendUInt32Field ((juce::uint32) readUnsigned (text, std::numeric_limits<juce::uint32>::max())); break;
                case X_UINT64:  buffer.XappendUInt64Field (readUnsigned (text, std::numeric_limits<juce::uint64>::max())); break;
                case X_INT8:    buffer.XappendInt8Field ((juce::int8) integer()); break;
                case X_INT16:   buffer.XappendInt16Field ((juce::int16) integer()); break;
                case X_INT32:   buffer.XappendInt32Field (integer()); break;
                case X_INT64:   buffer.XappendInt64Field (readSigned64 (text)); break;
                case X_DOUBLE:  buffer.XappendDoubleField (text.getDoubleValue()); break;
                case X_FLOAT:   buffer.XappendFloatField (narrowToFloat (text.getDoubleValue())); break;
                // Only the number 1 is true here; "2" gives false, unlike text typed into a field,
                // where any number but 0 is true.
                case X_BOOL:    buffer.XappendBooleanField (integer() == 1); break;
                case X_STRING:  buffer.XappendStringField (text); break;
                // An unknown type appends nothing, so the fields behind it move up by one against
                // the definitions.
                default:        break;
            }
        }
    }
}

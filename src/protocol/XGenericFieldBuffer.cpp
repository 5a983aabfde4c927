/*
 * Keeps a list of typed values in one byte block, with three parallel vectors giving each field's
 * type, start and size. Appending and resizing first make room in the block and touch the vectors
 * only once that has worked. A field starts where the one before it ends, so a size change shifts
 * the later bytes and starts together. Typed getters and setters go through shared helpers that
 * compare type and size first, and the XML side converts between fields and text with the helpers
 * of GenericProtocolText.
 */
#include "protocol/XGenericFieldBuffer.h"

#include "foundation/XGeneralNumberText.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XUtf8Decoding.h"
#include "foundation/XXmlText.h"
#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericFieldTypes.h"
#include "protocol/XGenericProtocolXMLNames.h"

#include <cstring>
#include <limits>

XGenericFieldBuffer::XGenericFieldBuffer()
{
    // The capacity must match the real size of the block, since growing, copying and the own-bytes
    // test in setBytes rely on it.
    data.calloc ((size_t) growthStep);
    capacity = growthStep;
}

XGenericFieldBuffer::~XGenericFieldBuffer() = default;

void XGenericFieldBuffer::XclearFields()
{
    // Old bytes stay in the block until later appends overwrite them. The three vectors must be
    // emptied together, because getNumFields counts types alone.
    used = 0;
    types.clear();
    offsets.clear();
    sizes.clear();
}

//==============================================================================
int XGenericFieldBuffer::XappendBinaryField (const void* bytes, int size)  { return appendField (X_BINARY, bytes, size); }
int XGenericFieldBuffer::XappendUInt8Field (juce::uint8 value)             { return appendField (X_UINT8, &value, sizeof (value)); }
int XGenericFieldBuffer::XappendUInt16Field (juce::uint16 value)           { return appendField (X_UINT16, &value, sizeof (value)); }
int XGenericFieldBuffer::XappendUInt32Field (juce::uint32 value)           { return appendField (X_UINT32, &value, sizeof (value)); }
int XGenericFieldBuffer::XappendUInt64Field (juce::uint64 value)           { return appendField (X_UINT64, &value, sizeof (value)); }
int XGenericFieldBuffer::XappendInt8Field (juce::int8 value)               { return appendField (X_INT8, &value, sizeof (value)); }
int XGenericFieldBuffer::XappendInt16Field (juce::int16 value)             { return appendField (X_INT16, &value, sizeof (value)); }
int XGenericFieldBuffer::XappendInt32Field (juce::int32 value)             { return appendField (X_INT32, &value, sizeof (value)); }
int XGenericFieldBuffer::XappendInt64Field (juce::int64 value)             { return appendField (X_INT64, &value, sizeof (value)); }
int XGenericFieldBuffer::XappendDoubleField (double value)                 { return appendField (X_DOUBLE, &value, sizeof (value)); }
int XGenericFieldBuffer::XappendFloatField (float value)                   { return appendField (X_FLOAT, &value, sizeof (value)); }

int XGenericFieldBuffer::XappendBooleanField (bool value)
{
    // One byte of 0 or 1 is stored, whatever size bool has on the platform.
    const juce::uint8 byte = value ? 1 : 0;
    return appendField (X_BOOL, &byte, 1);
}

int XGenericFieldBuffer::XappendStringField (const juce::String& text)
{
    // The byte count leaves out the terminator, so an empty text becomes a field of size 0.
    return appendField (X_STRING, text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
}

int XGenericFieldBuffer::appendField (int type, const void* bytes, int size)
{
    if (bytes == nullptr || size < 0)
        size = 0;

    // Growing comes before any bookkeeping, so a refused append leaves the fields as they were. It
    // may also replace the block, which is why data + used is worked out only afterwards.
    if (! xgrowDataBlock (size))
        return -1;

    if (size > 0)
        std::memcpy (data + used, bytes, (size_t) size);

    types.push_back (type);
    offsets.push_back (used);
    sizes.push_back (size);
    used += size;
    return getNumFields() - 1;
}

//==============================================================================
bool XGenericFieldBuffer::isField (int index, int type) const noexcept
{
    return index >= 0 && index < getNumFields() && types[(size_t) index] == type;
}

template <typename Number>
bool XGenericFieldBuffer::getNumber (int index, int type, Number& value) const
{
    // The type code and Number come from separate arguments, so the size is checked as well; this
    // keeps the copy inside the field. On refusal the value stays as the caller set it.
    if (! isField (index, type) || sizes[(size_t) index] != (int) sizeof (Number))
        return false;

    // Fields are packed without padding, so a double after a uint8 starts at byte 1; copying
    // avoids an unaligned read.
    std::memcpy (&value, data + offsets[(size_t) index], sizeof (Number));
    return true;
}

bool XGenericFieldBuffer::XgetBinaryField (int index, const juce::uint8*& position, int& size) const
{
    if (! isField (index, X_BINARY))
        return false;

    size = sizes[(size_t) index];
    // An empty last field starts at the end of the used bytes, which may lie just past the block,
    // so it gives null instead of a position.
    position = size > 0 ? data + offsets[(size_t) index] : nullptr;
    return true;
}

bool XGenericFieldBuffer::XgetUInt8Field (int index, juce::uint8& value) const     { return getNumber (index, X_UINT8, value); }
bool XGenericFieldBuffer::XgetUInt16Field (int index, juce::uint16& value) const   { return getNumber (index, X_UINT16, value); }
bool XGenericFieldBuffer::XgetUInt32Field (int index, juce::uint32& value) const   { return getNumber (index, X_UINT32, value); }
bool XGenericFieldBuffer::XgetUInt64Field (int index, juce::uint64& value) const   { return getNumber (index, X_UINT64, value); }
bool XGenericFieldBuffer::XgetInt8Field (int index, juce::int8& value) const       { return getNumber (index, X_INT8, value); }
bool XGenericFieldBuffer::XgetInt16Field (int index, juce::int16& value) const     { return getNumber (index, X_INT16, value); }
bool XGenericFieldBuffer::XgetInt32Field (int index, juce::int32& value) const     { return getNumber (index, X_INT32, value); }
bool XGenericFieldBuffer::XgetInt64Field (int index, juce::int64& value) const     { return getNumber (index, X_INT64, value); }
bool XGenericFieldBuffer::XgetDoubleField (int index, double& value) const         { return getNumber (index, X_DOUBLE, value); }
bool XGenericFieldBuffer::XgetFloatField (int index, float& value) const           { return getNumber (index, X_FLOAT, value); }

bool XGenericFieldBuffer::XgetBooleanField (int index, bool& value) const
{
    juce::uint8 byte = 0;

    if (! getNumber (index, X_BOOL, byte))
        return false;

    value = byte != 0;
    return true;
}

bool XGenericFieldBuffer::XgetStringField (int index, juce::String& text) const
{
    if (! isField (index, X_STRING))
        return false;

    const int size = sizes[(size_t) index];
    // No terminator is stored, so the size has to go along; otherwise the text would run on into
    // the next field.
    text = size > 0 ? XUtility::textFromUtf8Bytes (data + offsets[(size_t) index], (size_t) size) : juce::String();
    return true;
}

//==============================================================================
template <typename Number>
bool XGenericFieldBuffer::setNumber (int index, int type, Number value)
{
    // A number keeps its place and size, so nothing after it moves and positions handed out
    // earlier stay valid.
    if (! isField (index, type) || sizes[(size_t) index] != (int) sizeof (Number))
        return false;

    std::memcpy (data + offsets[(size_t) index], &value, sizeof (Number));
    return true;
}

bool XGenericFieldBuffer::XsetUInt8Field (int index, juce::uint8 value)     { return setNumber (index, X_UINT8, value); }
bool XGenericFieldBuffer::XsetUInt16Field (int index, juce::uint16 value)   { return setNumber (index, X_UINT16, value); }
bool XGenericFieldBuffer::XsetUInt32Field (int index, juce::uint32 value)   { return setNumber (index, X_UINT32, value); }
bool XGenericFieldBuffer::XsetUInt64Field (int index, juce::uint64 value)   { return setNumber (index, X_UINT64, value); }
bool XGenericFieldBuffer::XsetInt8Field (int index, juce::int8 value)       { return setNumber (index, X_INT8, value); }
bool XGenericFieldBuffer::XsetInt16Field (int index, juce::int16 value)     { return setNumber (index, X_INT16, value); }
bool XGenericFieldBuffer::XsetInt32Field (int index, juce::int32 value)     { return setNumber (index, X_INT32, value); }
bool XGenericFieldBuffer::XsetInt64Field (int index, juce::int64 value)     { return setNumber (index, X_INT64, value); }
bool XGenericFieldBuffer::XsetDoubleField (int index, double value)         { return setNumber (index, X_DOUBLE, value); }
bool XGenericFieldBuffer::XsetFloatField (int index, float value)           { return setNumber (index, X_FLOAT, value); }

bool XGenericFieldBuffer::XsetBooleanField (int index, bool value)
{
    // The cast decides Number: the conditional alone is an int, whose size would fail the test
    // against the one byte stored.
    return setNumber (index, X_BOOL, (juce::uint8) (value ? 1 : 0));
}

bool XGenericFieldBuffer::XsetBinaryField (int index, const void* bytes, int size)
{
    return setBytes (index, X_BINARY, bytes, size);
}

bool XGenericFieldBuffer::XsetStringField (int index, const juce::String& text)
{
    return setBytes (index, X_STRING, text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
}

bool XGenericFieldBuffer::setBytes (int index, int type, const void* bytes, int size)
{
    if (! isField (index, type))
        return false;

    if (bytes == nullptr || size < 0)
        size = 0;

    // Bytes taken from this buffer's own block would move when the field is resized.
    juce::MemoryBlock ownBytes;
    const auto* source = static_cast<const juce::uint8*> (bytes);

    // This covers setting one field from another's position as given by XgetBinaryField. Growing
    // may free the old block and moving the tail may overwrite the source, so the copy has to be
    // taken before the resize.
    if (size > 0 && source >= data.get() && source < data.get() + capacity)
    {
        ownBytes.append (source, (size_t) size);
        source = static_cast<const juce::uint8*> (ownBytes.getData());
    }

    if (! xresizeField (index, sizes[(size_t) index], size))
        return false;

    if (size > 0)
        std::memcpy (data + offsets[(size_t) index], source, (size_t) size);

    // xresizeField leaves the field's own size alone, so it is set here; its start does not
    // change.
    sizes[(size_t) index] = size;
    return true;
}

//==============================================================================
bool XGenericFieldBuffer::xgrowDataBlock (int extraBytes)
{
    // The sum is taken in 64 bits, since two int values could overflow.
    const auto needed = (juce::int64) used + extraBytes;

    if (needed <= capacity)
        return true;

    // One step to the next multiple of the growth step: growing by single steps
    // would copy a large value's bytes over and over.
    const auto steps = (needed - capacity + growthStep - 1) / growthStep;
    // With capacity 128, 100 bytes used and 300 more wanted, needed is 400, steps is (272 + 127) /
    // 128 = 3 and the new capacity 512.
    const auto newCapacity = (juce::int64) capacity + steps * growthStep;

    // Starts and sizes are int, so a larger block could not be addressed; the old block is still
    // untouched at this point.
    if (newCapacity > std::numeric_limits<int>::max())
        return false;

    // The new block is zeroed because XcopyFrom copies the whole capacity, including bytes no
    // field has written yet.
    juce::HeapBlock<juce::uint8> grown ((size_t) newCapacity, true);

    if (used > 0)
        std::memcpy (grown, data, (size_t) used);

    // The old block is now in grown and is freed on return, which ends the validity of pointers
    // into it.
    std::swap (data, grown);
    capacity = (int) newCapacity;
    return true;
}

bool XGenericFieldBuffer::xresizeField (int index, int oldSize, int newSize)
{
    // A bad index counts as nothing to do and gives true, so the caller has to check it first, as
    // setBytes does.
    if (index < 0 || index >= getNumFields() || oldSize == newSize)
        return true;

    // With sizes 4, 3 and 5, resizing field 1 from 3 to 6 gives tailStart 7, tailLength 5 and
    // difference 3: the tail moves to 10, used goes from 12 to 15 and the start of field 2 from 7
    // to 10.
    const int tailStart = offsets[(size_t) index] + oldSize;
    const int tailLength = used - tailStart;
    const int difference = newSize - oldSize;

    // Growing has to come before used and the starts change, because xgrowDataBlock measures from
    // used and copies just that many bytes. Shrinking needs no room and leaves the capacity as it
    // is.
    if (difference > 0 && ! xgrowDataBlock (difference))
        return false;

    // The old and new places of the tail can overlap, which memcpy does not allow.
    if (tailLength > 0)
        std::memmove (data + tailStart + difference, data + tailStart, (size_t) tailLength);

    used += difference;

    for (auto i = (size_t) index + 1; i < offsets.size(); ++i)
        offsets[i] += difference;

    return true;
}

//==============================================================================
void XGenericFieldBuffer::XcopyFrom (const XGenericFieldBuffer* source)
{
    if (source == nullptr || source == this)
        return;

    // With equal capacities the block is reused. Otherwise it is replaced by one of the source's
    // size, even a smaller one, since the old contents are not needed.
    if (capacity != source->capacity)
    {
        data.calloc ((size_t) source->capacity);
        capacity = source->capacity;
    }

    std::memcpy (data, source->data, (size_t) capacity);
    used = source->used;
    types = source->types;
    sizes = source->sizes;

    // Positions follow from the sizes: the fields lie one after the other from the start.
    offsets.resize (sizes.size());
    int position = 0;

    for (size_t i = 0; i < sizes.size(); ++i)
    {
        offsets[i] = position;
        position += sizes[i];
    }
}

int XGenericFieldBuffer::getFieldType (int index) const noexcept
{
    // A loaded field can also have the code 0, so this result does not by itself prove a bad
    // index.
    return index >= 0 && index < getNumFields() ? types[(size_t) index] : 0;
}

int XGenericFieldBuffer::getFieldSize (int index) const noexcept
{
    return index >= 0 && index < getNumFields() ? sizes[(size_t) index] : 0;
}

bool XGenericFieldBuffer::getFieldBytes (int index, const juce::uint8*& position, int& size) const noexcept
{
    if (index < 0 || index >= getNumFields())
        return false;

    size = sizes[(size_t) index];
    position = size > 0 ? data + offsets[(size_t) index] : nullptr;
    return true;
}

//==============================================================================
juce::String XGenericFieldBuffer::valueText (int index, bool& writable) const
{
    // writable is left as it was here and for every type but string, so callers must start it at
    // true.
    if (index < 0 || index >= getNumFields())
        return {};

    const int type = types[(size_t) index];

    // The field's number, read as the type it was appended with.
    const auto number = [this, index, type] (auto value)
    {
        getNumber (index, type, value);
        return value;
    };

    switch (type)
    {
        case X_BINARY:
        {
            const juce::uint8* bytes = nullptr;
            int size = 0;
            XgetBinaryField (index, bytes, size);
            return GenericProtocolText::formatHexBytes (juce::MemoryBlock (bytes, (size_t) size));
        }

        case X_UINT8:   return juce::String ((int) number (juce::uint8 {}));
        case X_UINT16:  return juce::String ((int) number (juce::uint16 {}));
        case X_UINT32:  return juce::String (number (juce::uint32 {}));
        case X_UINT64:  return juce::String (number (juce::uint64 {}));
        case X_INT8:    return juce::String ((int) number (juce::int8 {}));
        case X_INT16:   return juce::String ((int) number (juce::int16 {}));
        case X_INT32:   return juce::String (number (juce::int32 {}));
        case X_INT64:   return juce::String (number (juce::int64 {}));
        case X_DOUBLE:  return XUtility::XformatGeneralNumber (number (double {}));
        case X_FLOAT:   return XUtility::XformatGeneralNumber ((double) number (float {}));
        case X_BOOL:    return number (juce::uint8 {}) != 0 ? XGenericProtocolXml::trueValue
                                                            : XGenericProtocolXml::falseValue;
        case X_STRING:
        {
            juce::String text, encoded;
            XgetStringField (index, text);
            writable = GenericProtocolText::encodeText (text, encoded);
            return encoded;
        }

        // Codes outside the list hold no bytes, so their line carries an empty value and loading
        // it gives the same empty field.
        default:
            return {};
    }
}

bool XGenericFieldBuffer::XsaveXML (juce::OutputStream& stream) const
{
    namespace Xml = XGenericProtocolXml;

    for (int i = 0; i < getNumFields(); ++i)
    {
        bool writable = true;
        const auto value = valueText (i, writable);

        // The lines of earlier fields are already in the stream when a later one stops here, so a
        // false result can mean partial output.
        if (! writable)
            return false;

        juce::String line;
        line << "\n<" << Xml::deviceAttribute << "  " << Xml::bufferType << "=\"" << types[(size_t) i] << "\" "
             << Xml::bufferValue << "=\"" << value << "\"> </" << Xml::deviceAttribute << ">";

        if (! XUtility::XwriteStringToStream (line, stream))
            return false;
    }

    return true;
}

bool XGenericFieldBuffer::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XGenericProtocolXml;

    XclearFields();

    for (auto* child : element.getChildIterator())
        if (GenericProtocolText::hasTag (*child, Xml::deviceAttribute))
            appendFromText (XUtility::XreadLeadingInteger (child->getStringAttribute (Xml::bufferType)),
                            child->getStringAttribute (Xml::bufferValue));

    return true;
}

void XGenericFieldBuffer::appendFromText (int type, const juce::String& text)
{
    using namespace GenericProtocolText;

    const auto integer = [&text] { return XUtility::XreadLeadingInteger (text); };

    switch (type)
    {
        case X_BINARY:
        {
            const auto bytes = readHexBytes (text);
            XappendBinaryField (bytes.getData(), (int) bytes.getSize());
            break;
        }

        case X_UINT8:   XappendUInt8Field ((juce::uint8) integer()); break;
        case X_UINT16:  XappendUInt16Field ((juce::uint16) integer()); break;
        // The int reader stops at 2147483647, so a value such as 4000000000 needs the 64-bit
        // reader, capped at the uint32 maximum before the cast.
        case X_UINT32:  XappendUInt32Field ((juce::uint32) readUnsigned (text, std::numeric_limits<juce::uint32>::max())); break;
        case X_UINT64:  XappendUInt64Field (readUnsigned (text, std::numeric_limits<juce::uint64>::max())); break;
        case X_INT8:    XappendInt8Field ((juce::int8) integer()); break;
        case X_INT16:   XappendInt16Field ((juce::int16) integer()); break;
        case X_INT32:   XappendInt32Field (integer()); break;
        case X_INT64:   XappendInt64Field (readSigned64 (text)); break;
        case X_DOUBLE:  XappendDoubleField (text.getDoubleValue()); break;
        case X_FLOAT:   XappendFloatField (narrowToFloat (text.getDoubleValue())); break;
        case X_BOOL:    XappendBooleanField (text == XGenericProtocolXml::trueValue); break;
        case X_STRING:  XappendStringField (text); break;
        // An unknown code still takes a place in the list, so that the fields after it keep their
        // indexes, and the code itself is stored and saved again.
        default:        appendField (type, nullptr, 0); break;
    }
}

#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    An ordered list of typed values packed, without gaps, into one growable
    byte block: the key fields and device-parameter fields of a generic
    parameter ID, the device attributes of a generic-protocol device, the
    device-parameter defaults of a protocol description.

    Each field has a type code (the parameter data types: 1 binary, 2-5 uint8
    to uint64, 6-9 int8 to int64, 10 double, 11 boolean, 12 string, 13 float)
    and a size; numbers are stored in host byte order, a boolean as one byte 0
    or 1, a string as its UTF-8 bytes without terminator. Any other code can
    only come from XloadXML and then holds no bytes.

    The block starts at 128 bytes and grows in multiples of 128, in one step
    to the size needed. Positions handed out by XgetBinaryField point into the
    block and are valid until the next append, resize, clear or copy.

    Saved as one DEV_ATTR element per field (T: type code, V: value text); the
    caller writes the enclosing element. Strings are entity-encoded like every
    other saved text.

    Owned by one object (a parameter ID, a device, a description, a screen)
    and used by one thread at a time; copies are explicit (XcopyFrom).
    Getters and setters refuse a bad index or another type by returning false
    and changing nothing.
*/
class XGenericFieldBuffer
{
public:
    /** The first capacity and the unit of growth, in bytes. */
    static constexpr int growthStep = 128;

    XGenericFieldBuffer();
    ~XGenericFieldBuffer();

    /** Forgets every field; the block and its capacity stay. */
    void XclearFields();

    //==============================================================================
    /** Appends a field and returns its index; -1 only when the block cannot
        grow that far. Null bytes or a negative size append an empty field. */
    int XappendBinaryField (const void* bytes, int size);
    int XappendUInt8Field (juce::uint8 value);
    int XappendUInt16Field (juce::uint16 value);
    int XappendUInt32Field (juce::uint32 value);
    int XappendUInt64Field (juce::uint64 value);
    int XappendInt8Field (juce::int8 value);
    int XappendInt16Field (juce::int16 value);
    int XappendInt32Field (juce::int32 value);
    int XappendInt64Field (juce::int64 value);
    int XappendDoubleField (double value);
    int XappendBooleanField (bool value);
    int XappendStringField (const juce::String& text);
    int XappendFloatField (float value);

    //==============================================================================
    /** The field's bytes inside the block (null for an empty field) and size. */
    bool XgetBinaryField (int index, const juce::uint8*& position, int& size) const;
    bool XgetUInt8Field (int index, juce::uint8& value) const;
    bool XgetUInt16Field (int index, juce::uint16& value) const;
    bool XgetUInt32Field (int index, juce::uint32& value) const;
    bool XgetUInt64Field (int index, juce::uint64& value) const;
    bool XgetInt8Field (int index, juce::int8& value) const;
    bool XgetInt16Field (int index, juce::int16& value) const;
    bool XgetInt32Field (int index, juce::int32& value) const;
    bool XgetInt64Field (int index, juce::int64& value) const;
    bool XgetDoubleField (int index, double& value) const;
    bool XgetBooleanField (int index, bool& value) const;
    /** The text decoded from exactly the field's bytes as UTF-8. */
    bool XgetStringField (int index, juce::String& text) const;
    bool XgetFloatField (int index, float& value) const;

    //==============================================================================
    /** Replaces a field's value; binary and string fields take the new size,
        moving the fields after them. */
    bool XsetBinaryField (int index, const void* bytes, int size);
    bool XsetUInt8Field (int index, juce::uint8 value);
    bool XsetUInt16Field (int index, juce::uint16 value);
    bool XsetUInt32Field (int index, juce::uint32 value);
    bool XsetUInt64Field (int index, juce::uint64 value);
    bool XsetInt8Field (int index, juce::int8 value);
    bool XsetInt16Field (int index, juce::int16 value);
    bool XsetInt32Field (int index, juce::int32 value);
    bool XsetInt64Field (int index, juce::int64 value);
    bool XsetDoubleField (int index, double value);
    bool XsetBooleanField (int index, bool value);
    bool XsetStringField (int index, const juce::String& text);
    bool XsetFloatField (int index, float value);

    //==============================================================================
    /** Makes this buffer an exact copy of the source (block, capacity and
        fields); nothing for a null source. */
    void XcopyFrom (const XGenericFieldBuffer* source);

    /** Writes one line per field: a line feed, <DEV_ATTR, two blanks, T="code",
        a blank, V="value" and "> </DEV_ATTR>". False at the first refused write
        or when a string holds a character XML cannot carry. */
    bool XsaveXML (juce::OutputStream& stream) const;

    /** Clears the buffer and appends one field per DEV_ATTR child (tag compared
        without regard to case). Unreadable numbers read as far as their digits
        go, saturating; uint32 and uint64 read unsigned. Always true. */
    bool XloadXML (const juce::XmlElement& element);

    /** The value text of a field as its DEV_ATTR line carries it (strings
        entity-encoded); writable turns false when a string holds a character
        XML cannot carry. Records that keep fields under another element name
        (KEY_ATTR) write their lines with it. Empty for a bad index. */
    juce::String valueText (int index, bool& writable) const;

    /** Appends a field read from a type code and a value text as XloadXML
        reads one DEV_ATTR line. */
    void appendFromText (int type, const juce::String& text);

    //==============================================================================
    int getNumFields() const noexcept                   { return (int) types.size(); }
    /** The type code of a field; 0 for a bad index. */
    int getFieldType (int index) const noexcept;
    /** The byte size of a field; 0 for a bad index. */
    int getFieldSize (int index) const noexcept;
    /** A field's bytes whatever its type (null for an empty field) and size;
        false for a bad index. Valid as XgetBinaryField's. */
    bool getFieldBytes (int index, const juce::uint8*& position, int& size) const noexcept;
    int getCapacity() const noexcept                    { return capacity; }
    int getUsedBytes() const noexcept                   { return used; }
    /** The block: every field's bytes, one after the other, from its start. */
    const juce::uint8* getData() const noexcept         { return data.get(); }

private:
    int appendField (int type, const void* bytes, int size);
    bool isField (int index, int type) const noexcept;

    template <typename Number>
    bool getNumber (int index, int type, Number& value) const;

    template <typename Number>
    bool setNumber (int index, int type, Number value);

    bool setBytes (int index, int type, const void* bytes, int size);

    bool xgrowDataBlock (int extraBytes);
    bool xresizeField (int index, int oldSize, int newSize);

    juce::HeapBlock<juce::uint8> data;
    int capacity = 0;
    int used = 0;
    std::vector<int> types;
    std::vector<int> offsets;
    std::vector<int> sizes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGenericFieldBuffer)
};

#pragma once

#include "protocol/XGenericFieldProxy.h"
#include "protocol/XGenericStringToValueTable.h"

#include <memory>

/**
    One FIELD of a message description: where its value comes from (its
    source: a key field or device parameter of the parameter ID, the control
    value, a proxy value, the local UDP port, the sequence number, or a fixed
    defined value), its width and byte order, text termination, type
    (FIELD_D_TYPE), checksum role, validation and string table.

    The defined value is DEFINED_V converted by the field type; the
    defined-value flag tells whether that gave bytes. A field is fixed-width
    when WIDTH is above 0.

    Saved as FIELD; flags are written only when set, as "TRUE", and read true
    only for exactly "TRUE". WRITE_TERM, READ_TERM and TERM_BYTE (two
    lower-case hex digits) are written only for a variable-width text kind
    (30 to 35). A DEFINED_V that gives no bytes for the field type is emptied
    when read.

    Owned by its message description, together with its field proxy and
    defined value; the string table it is linked to belongs to the
    description. One thread at a time (the owner's). Loading never fails;
    writing stops at the first refused write.
*/
class XGenericFieldDescription
{
public:
    /** A new field: ID 0, no source, PARAM_NUM -1, fixed width 1, type 1000
        (unknown), no defined value, proxy or string table. */
    XGenericFieldDescription();
    ~XGenericFieldDescription();

    /** Reads every attribute with its default (absent WIDTH: -1, variable),
        converts DEFINED_V, and, for a proxy field, reads the first
        FIELD_PROXY child. The string table link is cleared. Always true. */
    bool XloadXML (const juce::XmlElement& element);

    /** Writes the FIELD element, with its FIELD_PROXY when it is a proxy field
        and has one. False at the first refused write or when a text holds a
        character XML cannot carry. */
    bool XwriteXML (juce::OutputStream& stream) const;

    /** Makes the target a copy: every setting, DEFINED_V with its value, and a
        deep copy of the field proxy; the target's string table link is
        cleared. Nothing for a null target. */
    void XcopyTo (XGenericFieldDescription* target) const;

    /** Replaces the field proxy by a new empty one and returns it. */
    XGenericFieldProxy* XcreateFieldProxy();

    /** Links the field to the table whose id is STRING_LOOKUP_TABLE, or to none
        when that id is negative or not among the tables. */
    void XresolveStringTable (const GenericStringTables& tables);

    /** Stores DEFINED_V and converts it by the field type; the defined-value
        flag tells whether that gave bytes, and DEFINED_V is emptied when it
        gave none. */
    void XsetDefinedValue (const juce::String& text);

    //==============================================================================
    // Editing, as the protocol screens change a field.

    /** True when the text is a valid fixed value for the field type; otherwise
        false with the message to show. Nothing is stored. */
    bool XcheckDefinedValueText (const juce::String& text, juce::String& message) const;

    /** Sets the field type and the width it implies: 1 byte for binary, the
        8-bit types, the text kinds and codes 41 and 42; 2 for the 16-bit types;
        4 for the 32-bit types, float and code 40; 8 for the 64-bit types and
        double; variable (-1) for the three boolean text types. The checksum
        type makes the field a checksum field (every source and VALIDATE
        cleared) whose width follows CS_TYPE (2 for CRC-16, else 1); other
        codes keep the width. A defined value is then converted again for the
        new type, or replaced by "0" when it does not fit it. */
    void XsetFieldType (int newFieldType);

    /** Makes the field the checksum field: every source and VALIDATE cleared,
        type X_FIELD_CHECKSUM, DEFINED_V cleared. */
    void XsetSourceChecksum();

    /** An incoming field that is only read: every source cleared but the
        sequence number, which is set; VALIDATE and DEFINED_V cleared. */
    void XsetSourceGeneralData();

    /** An incoming field checked against its fixed value: the defined-value
        flag, the sequence number and VALIDATE set, every other source cleared,
        DEFINED_V kept. */
    void XsetSourceValidateIncoming();

    /** A fixed value: every other source and VALIDATE cleared, the defined-value
        flag set, DEFINED_V kept; a checksum field becomes binary. */
    void XsetSourceHardcoded();

    /** Each makes its one source the field's only one: every other source and
        VALIDATE cleared, DEFINED_V cleared, and a checksum field's type becomes
        X_FIELD_UNKNOW_TYPE. */
    void XsetSourceKey();
    void XsetSourceDeviceKey();
    void XsetSourceValue();
    void XsetSourceProxy();
    void XsetSourceDynamicUDPPort();
    void XsetSourceSequenceNumber();

    /** Stores STR_FORMAT. */
    void XsetStringFormat (const juce::String& format)          { stringFormat = format; }

    /** Stores CS_TYPE; a checksum field's width follows it. */
    void setChecksumType (int newChecksumType);

    //==============================================================================
    juce::uint8 getId() const noexcept                          { return fieldId; }
    void setId (juce::uint8 newId) noexcept                     { fieldId = newId; }

    /** The source flags. */
    bool isKey() const noexcept                                 { return keySource; }
    bool isDeviceKey() const noexcept                           { return deviceKeySource; }
    bool isValue() const noexcept                               { return valueSource; }
    bool hasDefinedValue() const noexcept                       { return definedValueSource; }
    bool isProxy() const noexcept                               { return proxySource; }
    bool isDynamicUdpPort() const noexcept                      { return dynamicUdpPortSource; }
    bool isSequenceNumber() const noexcept                      { return sequenceNumberSource; }

    /** The key or device parameter index; -1 for none. */
    juce::int8 getParameterNumber() const noexcept              { return parameterNumber; }
    void setParameterNumber (juce::int8 index) noexcept         { parameterNumber = index; }

    bool isFixedWidth() const noexcept                          { return width > 0; }
    /** Bytes; -1 for a variable width. */
    int getWidth() const noexcept                               { return width; }
    void setWidth (int newWidth) noexcept                       { width = newWidth; }

    bool isLittleEndian() const noexcept                        { return littleEndian; }
    void setLittleEndian (bool isLittle) noexcept               { littleEndian = isLittle; }

    bool writesTerminator() const noexcept                      { return writeTerminator; }
    void setWritesTerminator (bool shouldWrite) noexcept        { writeTerminator = shouldWrite; }
    bool readsTerminator() const noexcept                       { return readTerminator; }
    void setReadsTerminator (bool shouldRead) noexcept          { readTerminator = shouldRead; }
    juce::uint8 getTerminatorByte() const noexcept              { return terminatorByte; }
    void setTerminatorByte (juce::uint8 byte) noexcept          { terminatorByte = byte; }

    const juce::String& getStringFormat() const noexcept        { return stringFormat; }
    int getFieldType() const noexcept                           { return fieldType; }

    int getValueDecimals() const noexcept                       { return valueDecimals; }
    void setValueDecimals (int decimals) noexcept               { valueDecimals = decimals; }

    bool isInChecksum() const noexcept                          { return checksumRequired; }
    void setInChecksum (bool included) noexcept                 { checksumRequired = included; }
    int getChecksumType() const noexcept                        { return checksumType; }

    bool validates() const noexcept                             { return validate; }
    void setValidates (bool shouldValidate) noexcept            { validate = shouldValidate; }

    int getStringLookupTable() const noexcept                   { return stringLookupTable; }
    void setStringLookupTable (int tableId) noexcept            { stringLookupTable = tableId; }
    /** The linked string table, or null. */
    const XGenericStringToValueTable* getStringTable() const noexcept { return stringTable; }

    /** The field proxy, or null. */
    XGenericFieldProxy* getFieldProxy() const noexcept          { return fieldProxy.get(); }

    const juce::String& getDefinedValueText() const noexcept    { return definedValueText; }
    const juce::MemoryBlock& getDefinedValue() const noexcept   { return definedValue; }

private:
    void clearSources() noexcept;
    void takeSingleSource (bool XGenericFieldDescription::* source);

    juce::uint8 fieldId = 0;
    bool keySource = false;
    bool deviceKeySource = false;
    bool valueSource = false;
    bool definedValueSource = false;
    bool proxySource = false;
    bool dynamicUdpPortSource = false;
    bool sequenceNumberSource = false;
    juce::int8 parameterNumber = -1;
    int width = 1;
    bool littleEndian = false;
    bool writeTerminator = false;
    bool readTerminator = false;
    juce::uint8 terminatorByte = 0;
    juce::String stringFormat;
    int fieldType;
    int valueDecimals = 0;
    bool checksumRequired = false;
    int checksumType = 0;
    bool validate = false;
    int stringLookupTable = -1;
    const XGenericStringToValueTable* stringTable = nullptr;
    std::unique_ptr<XGenericFieldProxy> fieldProxy;
    juce::String definedValueText;
    juce::MemoryBlock definedValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGenericFieldDescription)
};

/*
 * Loads, saves, copies and edits the settings of one message field. Loading and editing both pass
 * the defined text through XsetDefinedValue, which converts it to bytes by the current field type,
 * so the type has to be in place before the text. The source setters start from clearSources and
 * then raise the flags they stand for, while XsetFieldType keeps width and defined value in step
 * with the type. Loading and copying drop the string table link, so XresolveStringTable has to run
 * afterwards before a table can be used.
 */
#include "protocol/XGenericFieldDescription.h"

#include "foundation/XByteBlocks.h"
#include "protocol/GenericFieldValues.h"
#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericFieldTypes.h"
#include "protocol/XGenericProtocolXMLNames.h"

XGenericFieldDescription::XGenericFieldDescription()
    : fieldType (X_FIELD_UNKNOW_TYPE)
{
}

XGenericFieldDescription::~XGenericFieldDescription() = default;

bool XGenericFieldDescription::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    // The cast keeps only the low 8 bits: an ID of 300 is held as 44.
    fieldId = (juce::uint8) readInteger (element, Xml::id, 0);
    keySource = readFlag (element, Xml::isKey);
    deviceKeySource = readFlag (element, Xml::isDeviceKey);
    valueSource = readFlag (element, Xml::isValue);
    proxySource = readFlag (element, Xml::isProxy);
    dynamicUdpPortSource = readFlag (element, Xml::isDynamicUdpPort);
    sequenceNumberSource = readFlag (element, Xml::isSequenceNumber);
    parameterNumber = (juce::int8) readInteger (element, Xml::parameterNumber, -1);
    width = readInteger (element, Xml::width, -1);
    littleEndian = readFlag (element, Xml::littleEndian);
    writeTerminator = readFlag (element, Xml::writeTerminator);
    readTerminator = readFlag (element, Xml::readTerminator);
    terminatorByte = readHexToken (element.getStringAttribute (Xml::terminatorByte)).lowestByte;
    stringFormat = element.getStringAttribute (Xml::stringFormat);
    fieldType = readInteger (element, Xml::fieldType, X_FIELD_UNKNOW_TYPE);
    valueDecimals = readInteger (element, Xml::valueDecimals, 0);
    checksumRequired = readFlag (element, Xml::checksumRequired);
    checksumType = readInteger (element, Xml::checksumType, 0);
    validate = readFlag (element, Xml::validate);
    stringLookupTable = readInteger (element, Xml::stringLookupTable, -1);
    stringTable = nullptr;

    // Must come after fieldType is read, because the conversion depends on it. The defined-value
    // flag has no attribute of its own and is worked out again here.
    XsetDefinedValue (element.getStringAttribute (Xml::definedValue));

    // Drops a proxy left from an earlier load, which would otherwise survive when the new element
    // has none.
    fieldProxy.reset();

    if (proxySource)
    {
        for (auto* child : element.getChildIterator())
        {
            if (hasTag (*child, Xml::fieldProxy))
            {
                // Each call to XcreateFieldProxy destroys the proxy before it, so reading on past
                // the first match would lose what was just loaded.
                XcreateFieldProxy()->XloadXML (*child);
                break;
            }
        }
    }

    return true;
}

bool XGenericFieldDescription::XwriteXML (juce::OutputStream& stream) const
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    AttributeText attributes;
    attributes.number (Xml::id, fieldId)
              .flag (Xml::isKey, keySource)
              .flag (Xml::isDeviceKey, deviceKeySource)
              .flag (Xml::isValue, valueSource)
              .flag (Xml::isProxy, proxySource)
              .flag (Xml::isDynamicUdpPort, dynamicUdpPortSource)
              .flag (Xml::isSequenceNumber, sequenceNumberSource);

    // For a field that is neither key nor device key the number is left out, so it reads back as
    // -1 whatever was held.
    if ((keySource || deviceKeySource) && parameterNumber >= 0)
        attributes.number (Xml::parameterNumber, parameterNumber);

    // -1 is what XloadXML assumes for a missing width, so leaving it out loses nothing. A width of
    // 0 is written, although isFixedWidth counts it as variable too.
    if (width != -1)
        attributes.number (Xml::width, width);

    attributes.flag (Xml::littleEndian, littleEndian);

    if (isGenericTextFieldType (fieldType) && ! isFixedWidth())
        attributes.flag (Xml::writeTerminator, writeTerminator)
                  .flag (Xml::readTerminator, readTerminator)
                  .plain (Xml::terminatorByte, formatHexByte (terminatorByte));

    if (stringFormat.isNotEmpty())
        attributes.text (Xml::stringFormat, stringFormat);

    attributes.number (Xml::fieldType, fieldType)
              .flag (Xml::checksumRequired, checksumRequired);

    // A checksum type held by a field that is neither a checksum nor part of one is not saved and
    // reads back as 0.
    if (fieldType == X_FIELD_CHECKSUM || checksumRequired)
        attributes.number (Xml::checksumType, checksumType);

    if (valueDecimals != 0)
        attributes.number (Xml::valueDecimals, valueDecimals);

    attributes.flag (Xml::validate, validate);

    if (stringLookupTable >= 0)
        attributes.number (Xml::stringLookupTable, stringLookupTable);

    if (definedValueText.isNotEmpty())
        attributes.text (Xml::definedValue, definedValueText);

    // Both are needed: a proxy can still be held after the source has changed, and a proxy field
    // may not have one yet.
    const bool writesProxy = proxySource && fieldProxy != nullptr;

    // The chain stops at the first failure, so the end tag is written only after everything inside
    // the element succeeded.
    return writeStartTag (stream, Xml::field, attributes)
        && (! writesProxy || fieldProxy->XwriteXML (stream))
        && writeEndTag (stream, Xml::field, writesProxy);
}

void XGenericFieldDescription::XcopyTo (XGenericFieldDescription* target) const
{
    // Copying onto itself has to stop here, since the reset of the target's proxy below would
    // destroy the very proxy to be copied.
    if (target == nullptr || target == this)
        return;

    target->fieldId = fieldId;
    target->keySource = keySource;
    target->deviceKeySource = deviceKeySource;
    target->valueSource = valueSource;
    target->definedValueSource = definedValueSource;
    target->proxySource = proxySource;
    target->dynamicUdpPortSource = dynamicUdpPortSource;
    target->sequenceNumberSource = sequenceNumberSource;
    target->parameterNumber = parameterNumber;
    target->width = width;
    target->littleEndian = littleEndian;
    target->writeTerminator = writeTerminator;
    target->readTerminator = readTerminator;
    target->terminatorByte = terminatorByte;
    target->stringFormat = stringFormat;
    target->fieldType = fieldType;
    target->valueDecimals = valueDecimals;
    target->checksumRequired = checksumRequired;
    target->checksumType = checksumType;
    target->validate = validate;
    target->stringLookupTable = stringLookupTable;
    // The target may belong to another description with its own tables, so the pointer is not
    // carried over; the copied table ID lets XresolveStringTable link it again.
    target->stringTable = nullptr;
    target->definedValueText = definedValueText;
    XUtility::XcopyBytes (target->definedValue, definedValue);

    target->fieldProxy.reset();

    // Copied whenever a proxy is held, even if proxySource is off, unlike in XwriteXML.
    if (fieldProxy != nullptr)
        fieldProxy->XcopyTo (target->XcreateFieldProxy());
}

XGenericFieldProxy* XGenericFieldDescription::XcreateFieldProxy()
{
    fieldProxy = std::make_unique<XGenericFieldProxy>();
    return fieldProxy.get();
}

void XGenericFieldDescription::XresolveStringTable (const GenericStringTables& tables)
{
    // Cleared first so that a negative or unknown ID leaves no link to an earlier table. The
    // pointer does not own the table and is valid only while the table lives.
    stringTable = nullptr;

    if (stringLookupTable < 0)
        return;

    const auto found = tables.find (stringLookupTable);

    if (found != tables.end())
        stringTable = found->second.get();
}

void XGenericFieldDescription::XsetDefinedValue (const juce::String& text)
{
    // The text may be definedValueText itself, as when XsetFieldType calls this, so it is
    // converted before that member is assigned.
    definedValue = GenericFieldValues::convertFieldValueText (fieldType, text);
    definedValueSource = ! definedValue.isEmpty();
    definedValueText = definedValueSource ? text : juce::String();
}

//==============================================================================
bool XGenericFieldDescription::XcheckDefinedValueText (const juce::String& text, juce::String& message) const
{
    return GenericFieldValues::checkFieldValueText (fieldType, text, message);
}

void XGenericFieldDescription::XsetFieldType (int newFieldType)
{
    // Stored before the switch because setChecksumType and the conversion at the end both read it.
    fieldType = newFieldType;

    switch (newFieldType)
    {
        case X_FIELD_BINARY:
        case X_FIELD_UINT8:
        case X_FIELD_INT8:
        case X_FIELD_ASCII:
        case X_FIELD_QUOTED_ASCII:
        case X_FIELD_DOUBLE_QUOTED_ASCII:
        case X_FIELD_ASCII_HEX_BYTE:
        case X_FIELD_ASCII_DOUBLE:
        case X_FIELD_ASCII_INT32:
        case X_FIELD_KORVEL_BYTE:
        case X_FIELD_KORVEL_DEVICE_ID:
            width = 1;
            break;

        case X_FIELD_UINT16:
        case X_FIELD_INT16:
            width = 2;
            break;

        case X_FIELD_UINT32:
        case X_FIELD_INT32:
        case X_FIELD_FLOAT:
        case X_FIELD_KORVEL_INT:
            width = 4;
            break;

        case X_FIELD_UINT64:
        case X_FIELD_INT64:
        case X_FIELD_DOUBLE:
            width = 8;
            break;

        case X_FIELD_BOOL_TRUE_FALSE:
        case X_FIELD_BOOL_YES_NO:
        case X_FIELD_BOOL_ON_OFF:
            width = -1;
            break;

        case X_FIELD_CHECKSUM:
            clearSources();
            validate = false;
            // Passes the current checksum type back in just to get the width that goes with it.
            setChecksumType (checksumType);
            break;

        default:
            break;
    }

    juce::String refusal;

    // Bytes made for the old type are of no use to the new one, so the kept text is converted
    // again. The check applies only while the defined-value flag is set; otherwise the text goes
    // straight to XsetDefinedValue.
    if (definedValueSource && ! XcheckDefinedValueText (definedValueText, refusal))
        XsetDefinedValue ("0");
    else
        XsetDefinedValue (definedValueText);
}

void XGenericFieldDescription::setChecksumType (int newChecksumType)
{
    checksumType = newChecksumType;

    // CRC-16 (2) gives 2 bytes; types 0, 1 and 3 give 1. For any other field type the width is
    // left alone.
    if (fieldType == X_FIELD_CHECKSUM)
        width = newChecksumType == GenericChecksumType::crc16 ? 2 : 1;
}

void XGenericFieldDescription::clearSources() noexcept
{
    keySource = deviceKeySource = valueSource = definedValueSource = false;
    proxySource = dynamicUdpPortSource = sequenceNumberSource = false;
}

void XGenericFieldDescription::XsetSourceChecksum()
{
    clearSources();
    validate = false;

    if (fieldType != X_FIELD_CHECKSUM)
        XsetFieldType (X_FIELD_CHECKSUM);

    // Has to follow XsetFieldType, which ends by converting the old text again and could raise the
    // defined-value flag once more.
    XsetDefinedValue ({});
}

// Leaves the same flags as XsetSourceSequenceNumber but does not touch the field type, so a
// checksum field stays one.
void XGenericFieldDescription::XsetSourceGeneralData()
{
    clearSources();
    validate = false;
    XsetDefinedValue ({});
    sequenceNumberSource = true;
}

void XGenericFieldDescription::XsetSourceHardcoded()
{
    clearSources();
    validate = false;
    // Raised before XsetFieldType so that the text kept from a checksum field is checked against
    // the binary type and becomes "0" if refused.
    definedValueSource = true;

    if (fieldType == X_FIELD_CHECKSUM)
        XsetFieldType (X_FIELD_BINARY);
}

// The one setter that raises two source flags together; validate tells this case apart from a
// field that is only read.
void XGenericFieldDescription::XsetSourceValidateIncoming()
{
    clearSources();
    definedValueSource = true;
    sequenceNumberSource = true;
    validate = true;
}

// Shared body of the six setters below; source points to the flag to raise.
void XGenericFieldDescription::takeSingleSource (bool XGenericFieldDescription::* source)
{
    clearSources();
    validate = false;

    // Assigned directly, so the width stays as it was: a former CRC-16 field remains 2 bytes wide
    // until a type or width is set.
    if (fieldType == X_FIELD_CHECKSUM)
        fieldType = X_FIELD_UNKNOW_TYPE;

    XsetDefinedValue ({});
    this->*source = true;
}

void XGenericFieldDescription::XsetSourceKey()              { takeSingleSource (&XGenericFieldDescription::keySource); }
void XGenericFieldDescription::XsetSourceDeviceKey()        { takeSingleSource (&XGenericFieldDescription::deviceKeySource); }
void XGenericFieldDescription::XsetSourceValue()            { takeSingleSource (&XGenericFieldDescription::valueSource); }
void XGenericFieldDescription::XsetSourceProxy()            { takeSingleSource (&XGenericFieldDescription::proxySource); }
void XGenericFieldDescription::XsetSourceDynamicUDPPort()   { takeSingleSource (&XGenericFieldDescription::dynamicUdpPortSource); }
void XGenericFieldDescription::XsetSourceSequenceNumber()   { takeSingleSource (&XGenericFieldDescription::sequenceNumberSource); }

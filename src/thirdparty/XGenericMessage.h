#pragma once

#include "services/GenericProtocolEngine.h"

#include <vector>

class GenericChecksum;
class XGenericFieldDescription;

namespace GenericWire { class ByteSink; }

/**
    One message of a generic protocol, made for one message description:
    gathers each field's value (from a generic parameter ID's key fields and
    device parameters, the control value, proxy values, the local UDP port or
    a sequence counter) and renders the fields into bytes with their widths,
    byte orders, text forms, terminations and checksum; and walks received
    bytes with the same fields, checking the validated fields and the
    checksum, so that each process proxy can then fill a parameter ID and a
    value.

    Values and the built message live in two fixed blocks of bufferSize bytes
    inside the object; the bytes a build returns stay where they are until
    the next build or the object's end. A message or a set of values that
    would not fit is refused, as is a field the description cannot render (a
    binary or checksum field without a positive WIDTH, a quoted fixed field
    narrower than 2): false or null with an error line. Received bytes are
    never read past their length: a field the input cuts short counts as
    missing, like the fields after it.

    The description is not owned and must outlive the object. Used by one
    thread at a time (the service serialises the messages of a registration).
    Failures are false or null results with a line beginning with the
    function's name; a mismatch of received bytes is a false result without one.
*/
class XGenericMessage final : public GenericProtocolMessage
{
public:
    /** The size of the value block and of the output block. */
    static constexpr int bufferSize = 1024;

    /** A message for the description, which may be null (every operation then fails). */
    explicit XGenericMessage (const XGenericMessageDescription* description);
    ~XGenericMessage() override;

    const XGenericMessageDescription* getMessageDescription() const override   { return description; }

    //==============================================================================
    /** Fills the values, field by field: a proxy field takes the next entry of
        proxyValues (a void entry gives none); then a key field its key field
        of the identifier, a device-key field its device parameter (each cut
        to the field type's size; a parameter shorter than that gives none),
        a value field the value, a dynamic-port field dynamicPort, and a
        sequence field sequenceNumber, which then goes up by one. False with a
        line without a description or identifier, or when the values pass
        bufferSize bytes (no value is then kept). */
    bool XloadMessageParamID (XDSPGenericParameterID* parameterID, const juce::Array<juce::var>* proxyValues,
                              const juce::var& value, const juce::var& dynamicPort, int& sequenceNumber) override;

    /** Builds the message from the defined and loaded values and returns it
        with its length; null and 0, with a line, without a description, for a
        field that cannot be rendered or a message past bufferSize bytes. */
    const juce::uint8* XgenerateMessageBuffer (int& length) override;

    /** The bytes of the last build and their length; null and 0 when there is none. */
    const juce::uint8* XgetMessageBuffer (int& length) const override;

    /** True when the bytes match the description: every validated field holds
        its defined value and the checksum, when the description has a
        checksum field, is reached and right. Input that ends before the last
        field still matches, its missing fields without values. The values
        read stay for XreadMessageProxyParam. False with a line without a
        description, for a field that cannot be read or values past bufferSize. */
    bool XinterpretMessageBuffer (const juce::uint8* bytes, int length) override;

    /** After a match, sets each key field the process proxy names (from a
        message field, or from its hard-coded value) and the value (with the
        proxy's bit mask and shift). True also when the message held no value:
        value then keeps what the caller put in it. False with a line without a
        description, process proxy or identifier. */
    bool XreadMessageProxyParam (const XGenericProcessProxy* processProxy, XDSPGenericParameterID* parameterID,
                                 juce::var& value) override;

    //==============================================================================
    /** The value field index holds after the last load or interpretation (host
        order for numbers): its bytes, null when it holds none, and their count. */
    const juce::uint8* getFieldValue (int index, int& size) const noexcept;

    /** The bytes field index took in the last built or interpreted message. */
    int getFieldByteCount (int index) const noexcept;

    /** The bytes the values take in the value block. */
    int getValueLength() const noexcept                     { return valueLength; }

private:
    //==============================================================================
    /** Where a received field ends, or why the walk stops there. */
    enum class FieldReading { taken, inputEnded, mismatch };

    struct Received
    {
        const juce::uint8* bytes;
        int length;
        int consumed;
    };

    struct ChecksumField
    {
        int position = -1;
        int width = 0;
        bool littleEndian = false;
    };

    const XGenericFieldDescription& fieldAt (int index) const;
    int getNumFields() const noexcept;
    void clearValues() noexcept;
    bool storeValue (int index, const juce::uint8* bytes, int size) noexcept;

    // Loading
    static int xloadFieldValueFromVariant (const XGenericFieldDescription& field, const juce::var& value, int decimals,
                                           juce::uint8* destination, int room);
    static int xcopyParameterFieldValue (int fieldType, const juce::uint8* bytes, int count,
                                         juce::uint8* destination, int room) noexcept;
    int loadField (const XGenericFieldDescription& field, XDSPGenericParameterID& parameterID,
                   const juce::Array<juce::var>* proxyValues, int& proxyIndex, const juce::var& value,
                   const juce::var& dynamicPort, int& sequenceNumber);

    // Building
    juce::Result renderField (int index, GenericWire::ByteSink& sink, GenericChecksum& checksum,
                              ChecksumField& checksumField) const;

    // Reading
    juce::Result readField (int index, Received& input, GenericChecksum& checksum, ChecksumField& checksumField,
                            FieldReading& reading);
    static void xreadFieldValueToVariant (const XGenericFieldDescription& field, const juce::uint8* bytes, int size,
                                          juce::var& value);

    //==============================================================================
    const XGenericMessageDescription* description;
    juce::uint8 values[bufferSize] {};
    int valueLength = 0;
    std::vector<int> valueOffsets;
    std::vector<int> valueSizes;
    std::vector<int> fieldByteCounts;
    juce::uint8 output[bufferSize] {};
    int outputLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGenericMessage)
};

#pragma once

#include "model/XDSPParameterID.h"
#include "protocol/XGenericFieldBuffer.h"

#include <optional>

class XGenericProtocolDescription;

/**
    A parameter of another maker's device that speaks a user-defined generic
    protocol: the protocol and the messages that write and read it (by their
    numbers in the protocol library), the key fields that select the parameter
    inside those messages, the device-parameter fields the messages carry (a
    device number, say), the device's IP text and the control range.

    Keys: the device key is 0x0F000000 in the high word and the IPv4 value of
    the IP text in the low word (0 when the text is no address); the unique key
    and the key hash are folded from the MD5 digest of the key fields' bytes.
    All three are stored when computed: the cached getters compute them once,
    XgetUniqueKey and XgetPackedAddress compute them anew. Changing the IP or
    the key fields leaves them alone; holders recompute after a change.

    Saved as a GENERIC_CONTROL element: IP always, the other attributes when
    they differ from their defaults, then one KEY_ATTR line per key field and
    one DEV_ATTR line per device-parameter field. Texts are entity-encoded.

    Owned by its holder (a panel control, a third-party entry, a proxy) and
    used by one thread at a time, the holder's. Loading never fails; writers
    answer false at the first refused write; refused setters answer false and
    change nothing.
*/
class XDSPGenericParameterID : public XDSPParameterID
{
public:
    /** The device key's high word. */
    static constexpr juce::uint64 deviceKeyMarker = 0x0F00000000000000ull;

    /** No fields, empty IP, periodic read on, every number 0 but the maximum 1. */
    XDSPGenericParameterID();
    ~XDSPGenericParameterID() override;

    //==============================================================================
    /** Reads DESC_NAME, IP, DSP_UNIT, PERIODIC_READ (off only for "FALSE"), the
        numbers (absent: 0, DSP_MAX 1), then rebuilds the key fields from the
        KEY_ATTR children and the device-parameter fields from the DEV_ATTR
        children (tags compared without regard to case). Always true. */
    bool XloadDSPParamXMLAttribute (const juce::XmlElement& element) override;

    /** The whole element: a line feed, the start tag with every attribute, the
        KEY_ATTR and DEV_ATTR lines, a line feed and the end tag. */
    bool XsaveXML (juce::OutputStream& stream) const override;

    /** IP, then PERIODIC_READ, DEVICE_PERM_ID, PROTOCOL, the four message
        numbers, DSP_MIN, DSP_DECIMAL, DSP_MAX and DSP_UNIT when they are not
        their defaults. */
    bool XsaveDSPParamXMLAttribute (juce::OutputStream& stream) const override;

    //==============================================================================
    /** Another generic identifier whose unique key, computed from its current
        key fields, equals this one's. */
    bool XisEqual (const XDSPParameterID& other) const override;

    /** Another generic identifier with the same IP text (case counts). */
    bool XisSameDevice (const XDSPParameterID& other) const override;

    /** Another generic identifier with the same protocol, message numbers and
        range (maximum, minimum, decimals). */
    bool XisSameParameter (const XDSPParameterID& other) const override;

    /** Copies the description and, from a generic identifier, every field:
        both field buffers, the device key and the key hash; not the stored
        unique key. */
    void XcopyFrom (const XDSPParameterID& other) override;

    //==============================================================================
    /** The stored device key; 0 until a key is computed or the ID is set. */
    juce::uint64 XgetDeviceID() const override;
    juce::uint16 XgetDevicePermID() const override;

    /** Takes the IP text from the key's low 32 bits (first number most
        significant) and stores the device key with the generic marker. */
    void XsetDeviceID (juce::uint64 deviceID) override;
    void XsetDevicePermID (juce::uint16 permanentID) override;

    /** The stored unique key; when none is stored, computes and stores the
        device key and the unique key first. */
    juce::int64 XgetCachedUniqueKey() override;

    /** Computes the device key and the unique key, stores and returns it. */
    juce::int64 XgetUniqueKey() override;

    /** The key hash (the packed-address slot of the device identifiers):
        the stored one, computed first when there is none. */
    juce::int32 XgetCachedPackedAddress() override;

    /** Computes the key hash anew, stores and returns it. */
    juce::int32 XgetPackedAddress() override;

    //==============================================================================
    /** The key fields, as the XGenericFieldBuffer operations of the same type. */
    int XappendKeyBinaryField (const void* bytes, int size);
    int XappendKeyUInt8Field (juce::uint8 value);
    int XappendKeyUInt16Field (juce::uint16 value);
    int XappendKeyUInt32Field (juce::uint32 value);
    int XappendKeyUInt64Field (juce::uint64 value);
    int XappendKeyInt8Field (juce::int8 value);
    int XappendKeyInt16Field (juce::int16 value);
    int XappendKeyInt32Field (juce::int32 value);
    int XappendKeyInt64Field (juce::int64 value);
    int XappendKeyDoubleField (double value);
    int XappendKeyBooleanField (bool value);
    int XappendKeyStringField (const juce::String& text);
    int XappendKeyFloatField (float value);

    bool XgetKeyBinaryField (int index, const juce::uint8*& position, int& size) const;
    bool XgetKeyUInt8Field (int index, juce::uint8& value) const;
    bool XgetKeyUInt16Field (int index, juce::uint16& value) const;
    bool XgetKeyUInt32Field (int index, juce::uint32& value) const;
    bool XgetKeyUInt64Field (int index, juce::uint64& value) const;
    bool XgetKeyInt8Field (int index, juce::int8& value) const;
    bool XgetKeyInt16Field (int index, juce::int16& value) const;
    bool XgetKeyInt32Field (int index, juce::int32& value) const;
    bool XgetKeyInt64Field (int index, juce::int64& value) const;
    bool XgetKeyDoubleField (int index, double& value) const;
    bool XgetKeyBooleanField (int index, bool& value) const;
    bool XgetKeyStringField (int index, juce::String& text) const;
    bool XgetKeyFloatField (int index, float& value) const;

    bool XsetKeyBinaryField (int index, const void* bytes, int size);
    bool XsetKeyUInt8Field (int index, juce::uint8 value);
    bool XsetKeyUInt16Field (int index, juce::uint16 value);
    bool XsetKeyUInt32Field (int index, juce::uint32 value);
    bool XsetKeyUInt64Field (int index, juce::uint64 value);
    bool XsetKeyInt8Field (int index, juce::int8 value);
    bool XsetKeyInt16Field (int index, juce::int16 value);
    bool XsetKeyInt32Field (int index, juce::int32 value);
    bool XsetKeyInt64Field (int index, juce::int64 value);
    bool XsetKeyDoubleField (int index, double value);
    bool XsetKeyBooleanField (int index, bool value);
    bool XsetKeyStringField (int index, const juce::String& text);
    bool XsetKeyFloatField (int index, float value);

    /** Empties the key fields and the device-parameter fields. */
    void XclearAllFields();

    //==============================================================================
    /** Each stores the number and answers true; changed is set (never
        cleared) when the number differs. */
    bool XsetProtocolID (int protocolID, bool& changed);
    bool XsetWriteMsgID (int messageID, bool& changed);
    bool XsetWriteReplyID (int messageID, bool& changed);
    bool XsetReadMsgID (int messageID, bool& changed);
    bool XsetReadReplyID (int messageID, bool& changed);

    /** Refused (false) above 4 decimals, a minimum above the maximum and a
        maximum below the minimum; otherwise as the setters above. */
    bool XsetDecimals (int decimals, bool& changed);
    bool XsetMinValue (int minimum, bool& changed);
    bool XsetMaxValue (int maximum, bool& changed);

    /** "Parameter Other Value:" and each device-parameter byte as "%02x ". */
    juce::String XgetDebugText() const;

    //==============================================================================
    int getProtocolID() const noexcept                      { return protocolID; }
    int getWriteMsgID() const noexcept                      { return writeMsgID; }
    int getWriteReplyID() const noexcept                    { return writeReplyID; }
    int getReadMsgID() const noexcept                       { return readMsgID; }
    int getReadReplyID() const noexcept                     { return readReplyID; }
    int getDecimals() const noexcept                        { return decimals; }
    int getMinValue() const noexcept                        { return minimum; }
    int getMaxValue() const noexcept                        { return maximum; }

    const juce::String& getIP() const noexcept              { return ipText; }
    void setIP (const juce::String& text)                   { ipText = text; }
    const juce::String& getUnit() const noexcept            { return unit; }
    void setUnit (const juce::String& text)                 { unit = text; }
    bool isPeriodicRead() const noexcept                    { return periodicRead; }
    void setPeriodicRead (bool shouldRead) noexcept         { periodicRead = shouldRead; }

    XGenericFieldBuffer& getKeyFields() noexcept                        { return keyFields; }
    const XGenericFieldBuffer& getKeyFields() const noexcept            { return keyFields; }
    XGenericFieldBuffer& getDeviceParameterFields() noexcept            { return deviceFields; }
    const XGenericFieldBuffer& getDeviceParameterFields() const noexcept { return deviceFields; }

private:
    const XDSPGenericParameterID* asGeneric (const XDSPParameterID& other) const noexcept;
    juce::uint64 computeDeviceKey() const;
    juce::int64 computeUniqueKey() const;
    bool writeKeyFields (juce::OutputStream& stream) const;
    void loadKeyFields (const juce::XmlElement& element);

    XGenericFieldBuffer deviceFields;
    juce::String ipText;
    bool periodicRead = true;
    juce::uint16 devicePermID = 0;
    XGenericFieldBuffer keyFields;
    int protocolID = 0;
    int writeMsgID = 0;
    int writeReplyID = 0;
    int readMsgID = 0;
    int readReplyID = 0;
    std::optional<juce::int32> keyHash;
    juce::uint64 deviceKey = 0;
    int maximum = 1;
    int minimum = 0;
    int decimals = 0;
    juce::String unit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPGenericParameterID)
};

/** Fills a new generic identifier from its protocol: the key fields from the
    key parameter definitions and the device-parameter fields from the device
    parameter definitions, each field typed by its definition and valued from
    its default text (see XGenericProtocolDescription::XinitializeDeviceParamBuffer).
    The description sits below the model and cannot name the identifier, so
    this lives here. */
void XinitializeParameterID (const XGenericProtocolDescription& description, XDSPGenericParameterID& id);

/** Sets key field keyIndex of the identifier from the value bytes of a message
    field (numbers in host order), read by the field type (FIELD_D_TYPE): 0 as
    binary bytes; 10, 33, 41 unsigned 8-bit; 11 unsigned 16-bit; 12 unsigned
    32-bit; 13 unsigned 64-bit; 14 signed 8-bit; 15 signed 16-bit; 16, 20, 21,
    22, 35, 40 signed 32-bit; 17 signed 64-bit; 18, 34 double; 19 float; 30,
    31, 32 the bytes as UTF-8 text (up to a zero byte, ill-formed parts
    replaced); 42 the received 0-based device number as
    the 1-based signed 32-bit number the device parameters hold (the byte + 1).
    A number given fewer bytes than its width reads the missing high bytes as
    zero; extra bytes are ignored. False, changing nothing, for no bytes, a
    type that gives no key, or a key field missing or of another data type.
    The message engine and the generic DSP proxy both use it. */
bool xsetKeyFieldFromBytes (XDSPGenericParameterID& id, int fieldType, int keyIndex, const juce::uint8* bytes, int count);

#pragma once

#include "protocol/GenericHardcodedKeys.h"

class XGenericParameterKeyDefinition;

/**
    One PROCESS_PROXY of an incoming message: how, once the message has been
    interpreted, the parameter ID of the control the message concerns is built
    (key field k from message field KEY_FIELDS[k], or from a hard-coded value
    when that entry is -1) and which field gives the value, with an optional
    bit mask and shift, and whether a proxy may be created for an unknown
    parameter.

    Saved as PROCESS_PROXY with ID, KEY_FIELDS, VALUE_FIELD, VALUE_BIT_MASK,
    VALUE_BIT_SHIFT and CREATE_PROXY_IF_NEEDED, the hard-coded values as
    HARDCODE_PARAM_ID children.

    Owned by its message description; copies are deep (XcopyTo). One thread at
    a time (the owner's). Loading never fails; writing stops at the first
    refused write.
*/
class XGenericProcessProxy
{
public:
    /** A new proxy: ID 0, no key fields, value field 0, no flags, mask and shift 0. */
    XGenericProcessProxy() = default;

    /** Reads the attributes and hard-coded values of a PROCESS_PROXY element;
        absent attributes give ID 255, no key fields and value field -1. The
        message that reads it then replaces the ID by the element's position.
        Always true. */
    bool XloadXML (const juce::XmlElement& element);

    /** Writes the PROCESS_PROXY element with its hard-coded values. */
    bool XwriteXML (juce::OutputStream& stream) const;

    /** Makes the target a copy of this proxy; nothing for a null target. */
    void XcopyTo (XGenericProcessProxy* target) const;

    //==============================================================================
    // Editing, as the processing editor changes the proxy.

    /** Key k is taken from no field: its entry becomes -1 and its hard-coded
        value is removed. */
    void XclearKey (int keyIndex);

    /** Fits the field references to the message's field ids: a value field
        that is gone becomes 0, a key entry that names a field that is gone -1. */
    void XfitToFields (const juce::Array<int>& fieldIds);

    /** One key entry per key definition: missing entries are added as -1,
        extra ones cut, and hard-coded values of keys beyond them dropped. */
    void XfitToKeyDefinitions (const juce::OwnedArray<XGenericParameterKeyDefinition>& keyDefinitions);

    /** The hard-coded value of key k, when its entry is -1 and it has one: the
        text (the ASCII kinds as text, others as hex bytes), its field type and
        width. False otherwise, leaving the outputs alone. */
    bool XgetHardcodedKey (int keyIndex, juce::String& text, int& fieldType, int& width) const;

    /** Hard-codes key k: its entry becomes -1 and its hard-coded value the text
        converted by the field type (a text that gives no bytes leaves it
        without one). False, changing nothing, for an index outside the key
        entries. */
    bool XsetHardcodedKey (int keyIndex, const juce::String& text, int fieldType);

    /** Takes key k from a message field, removing its hard-coded value. False,
        changing nothing, for an index outside the key entries. */
    bool XsetKeyField (int keyIndex, int fieldId);

    /** The value field and every key entry that is a key of the map take the
        mapped field id (the message's fields were renumbered). */
    void remapFieldIds (const std::map<int, int>& oldToNew);

    /** Every hard-coded value whose key number is a key of the map moves to
        the mapped number (the key definitions were renumbered). */
    void remapHardcodedKeyNumbers (const std::map<int, int>& oldToNew);

    //==============================================================================
    juce::uint8 getId() const noexcept                          { return proxyId; }
    void setId (juce::uint8 newId) noexcept                     { proxyId = newId; }

    /** Entry k names the message field that gives key field k; -1 takes a hard-coded value. */
    const juce::Array<int>& getKeyFields() const noexcept       { return keyFields; }

    int getValueField() const noexcept                          { return valueField; }
    void setValueField (int fieldId) noexcept                   { valueField = fieldId; }

    bool createsProxyIfNeeded() const noexcept                  { return createProxy; }
    void setCreatesProxyIfNeeded (bool shouldCreate) noexcept   { createProxy = shouldCreate; }

    /** 0 means no mask. */
    juce::uint8 getValueBitMask() const noexcept                { return valueBitMask; }
    void setValueBitMask (juce::uint8 mask) noexcept            { valueBitMask = mask; }

    juce::uint8 getValueBitShift() const noexcept               { return valueBitShift; }
    void setValueBitShift (juce::uint8 shift) noexcept          { valueBitShift = shift; }

    const GenericHardcodedKeys& getHardcodedKeys() const noexcept { return hardcodedKeys; }

private:
    juce::uint8 proxyId = 0;
    juce::Array<int> keyFields;
    int valueField = 0;
    bool createProxy = false;
    juce::uint8 valueBitMask = 0;
    juce::uint8 valueBitShift = 0;
    GenericHardcodedKeys hardcodedKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGenericProcessProxy)
};

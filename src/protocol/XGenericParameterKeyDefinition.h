#pragma once

#include <juce_core/juce_core.h>

/**
    One parameter definition of a protocol: a key parameter (KEY_PARAM_ID, a
    value that identifies a parameter inside the protocol's messages) or a
    device parameter (DEVICE_PARAM_ID, a per-device value placed into every
    message to that device). It has an ID, a data type (the parameter types
    1-13, 0 invalid), a name and a default value text.

    Saved as an element of the name the description gives, with ID,
    PARAM_ID_D_TYPE, NAME and DEFAULT, all always written.

    Owned by its description's list. One thread at a time (the owner's).
*/
class XGenericParameterKeyDefinition
{
public:
    /** A new definition: ID -1, data type 0, empty name and default. */
    XGenericParameterKeyDefinition() = default;

    /** Reads the four attributes (absent: ID -1, type 0, empty texts) and
        returns the ID. */
    int XloadXML (const juce::XmlElement& element);

    /** Writes the definition under the given element name. False at the first
        refused write or when a text holds a character XML cannot carry. */
    bool XwriteXML (juce::OutputStream& stream, const char* elementName) const;

    /** Copies every setting; nothing for a null target. */
    void XcopyTo (XGenericParameterKeyDefinition* target) const;

    //==============================================================================
    /** True when the text is a valid value of the data type; otherwise false
        with the message to show. Nothing is stored. */
    bool XcheckValueText (const juce::String& text, juce::String& message) const;

    /** The text a value of the data type starts from: "00" for binary, "0" for
        the integer types and boolean, "0.0" for double and float, empty
        otherwise. */
    juce::String XgetNeutralValueText() const;

    /** Stores the default text, or the neutral text when it is empty. */
    void XsetDefault (const juce::String& text);

    //==============================================================================
    int getId() const noexcept                                  { return definitionId; }
    void setId (int newId) noexcept                             { definitionId = newId; }
    int getDataType() const noexcept                            { return dataType; }
    void setDataType (int newType) noexcept                     { dataType = newType; }
    const juce::String& getName() const noexcept                { return name; }
    void setName (const juce::String& newName)                  { name = newName; }
    const juce::String& getDefault() const noexcept             { return defaultText; }

private:
    int definitionId = -1;
    int dataType = 0;
    juce::String name;
    juce::String defaultText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGenericParameterKeyDefinition)
};

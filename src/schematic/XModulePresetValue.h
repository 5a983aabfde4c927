#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    One stored value of a DSP parameter inside a module's value set
    (XModulePreset): the value, its value-type code (0 integer, 1 boolean, 2
    double, 3 text, 4 binary block), and the parameter's address MT, C, A, P
    with the key packed from it (MT<<24 | C<<16 | A<<8 | P).

    Beside the value it carries the fields that the schematic's preset
    parameter list shows (owner and data texts, channel, aux, parameter name,
    the value as display text), filled once when that list is gathered.

    Saved inside its preset as "\n<DSP_V MT=.. C=.. A=.. P=..", VT when not
    0, V (the value as text, entity-encoded), "></DSP_V>". The list fields are
    not saved.

    Owned by its preset; message thread. A refused write answers false.
*/
class XModulePresetValue
{
public:
    /** Integer 0 at address 0, 0, 0, 0. */
    XModulePresetValue();

    /** The value at the address; its type code follows the variant. */
    XModulePresetValue (juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p, const juce::var& value);

    /** The value at the address the key's four bytes give. */
    XModulePresetValue (juce::uint32 key, const juce::var& value);

    /** The key of an address. */
    static juce::uint32 makeKey (juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p) noexcept;

    //==============================================================================
    /** Stores the value and takes its type code from it. */
    void setValue (const juce::var& newValue);
    const juce::var& getValue() const noexcept          { return value; }
    int getValueType() const noexcept                   { return valueType; }

    /** Copies value type, value and address (the list fields stay). */
    void copyFrom (const XModulePresetValue& other);

    juce::uint32 getKey() const noexcept                { return key; }
    juce::uint8 getModuleType() const noexcept          { return moduleType; }
    juce::uint8 getChannel() const noexcept             { return channel; }
    juce::uint8 getAux() const noexcept                 { return aux; }
    juce::uint8 getParameter() const noexcept           { return parameter; }

    //==============================================================================
    /** Reads address, VT (0 when absent) and V (empty when absent), the text
        converted by the type code. Never fails. */
    void loadFromElement (const juce::XmlElement& element);

    /** Writes the whole DSP_V element; false at the first refused write. */
    bool writeElement (juce::OutputStream& stream) const;

    //==============================================================================
    /** The fields of the preset parameter list, filled in once
        (XCompilableComponent::XcollectPresetExportValues sets filled). */
    struct ExportFields
    {
        bool filled = false;
        juce::String ownerText;
        juce::String dataText;
        int channel = 0;
        int aux = 0;            ///< -1 when the module does not use aux
        juce::String parameterName;
        juce::String displayText;
    };

    /** The list fields, made on first use: a module's presets hold many
        values and the list shows few of them, so a value carries them only
        once they are asked for. The const form answers empty fields until then. */
    ExportFields& getExportFields();
    const ExportFields& getExportFields() const noexcept;

private:
    void setAddress (juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p) noexcept;

    std::unique_ptr<ExportFields> exportFields;
    juce::var value { 0 };
    int valueType = 0;
    juce::uint8 moduleType = 0;
    juce::uint8 channel = 0;
    juce::uint8 aux = 0;
    juce::uint8 parameter = 0;
    juce::uint32 key = 0;

    // No leak detector: the process-wide copy buffer may hold values until
    // static destruction, after a detector's counter would be gone.
    JUCE_DECLARE_NON_COPYABLE (XModulePresetValue)
};

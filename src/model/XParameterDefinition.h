#pragma once

#include "model/XObjectDefinition.h"

#include <limits>
#include <map>

/**
    The definition of one parameter of a DSP or control-logic module: the byte
    that addresses it in its module (its identifier, where 0 is valid), its raw
    range and step, its precision (implied decimals) and unit, an optional table
    of value texts, how the device reads and writes it (module type), how often
    it repeats in a module instance (duplicate policy), and whether presets and
    current-value reads include it.

    Raw values are signed 32-bit integers: raw v with precision p stands for
    v / 10^p in the parameter's unit. Precisions above 9 are taken as 9, the
    largest power of ten a raw value can hold.

    Read from the element: VT, DEFAULT (converted by the value type), D_MAX
    (default 1), D_MIN, D_STEP (default 1), UNIT, PRECISION, NOREAD, MAP_STR,
    MODTYPE, NON_CURRENT_VALUE_PARAM, NO_PRESET, STR_0 to STR_256 (with MAP_STR)
    and DUPLICATE_POLICY. Loading never fails on its own account.

    Owned by its module definition and deleted with it; read-only after loading,
    so the conversions may be called from any thread.
*/
class XParameterDefinition : public XObjectDefinition
{
public:
    /** The largest precision used; larger PRECISION values are taken as this. */
    static constexpr int XmaxPrecision = 9;
    /** The step override that means "no override". */
    static constexpr int XnoStepOverride = std::numeric_limits<int>::max();

    XParameterDefinition();

    /** The root's load (identifier 0 accepted), then the parameter's attributes,
        then those of its kind (xloadKindAttributes); returns the root's result.
        The element's attributes are gathered once for all three. */
    int loadDefinition (const DefinitionElement& element) override;

    //==============================================================================
    /** Value type: 0 integer, 1 boolean, 2 double, 3 text, 4 binary block. */
    int XgetValueType() const noexcept                          { return valueType; }
    const juce::var& XgetDefaultValue() const noexcept          { return defaultValue; }
    int XgetMaximum() const noexcept                            { return maximum; }
    int XgetMinimum() const noexcept                            { return minimum; }
    int XgetStep() const noexcept                               { return step; }
    bool XisValueMapped() const noexcept                        { return valueMapped; }
    /** How the device handles reads and writes (codes 0 to 9). */
    juce::uint8 XgetModuleType() const noexcept                 { return moduleType; }
    const juce::String& XgetUnit() const noexcept               { return unit; }
    juce::uint16 XgetPrecision() const noexcept                 { return precision; }
    bool XisNoRead() const noexcept                             { return noRead; }
    /** "%.0f", "%.1f", "%.2f" or "%.3f", and its 0 to 3 decimals. */
    const juce::String& XgetDisplayFormat() const noexcept      { return displayFormat; }
    int XgetDisplayDecimals() const noexcept                    { return displayDecimals; }
    /** Selection-widget choices: text k stands for raw value item number k - 1. */
    const juce::StringArray& XgetChoiceTexts() const noexcept   { return choiceTexts; }
    const juce::Array<int>& XgetChoiceItemNumbers() const noexcept { return choiceItemNumbers; }
    /** Raw values 0 to 256 with a display text of their own. */
    const std::map<int, juce::String>& XgetValueMap() const noexcept { return valueMap; }
    /** 1 per module, 2 per channel, 3 per auxiliary index, 4 per auxiliary index
        under channel 0, 5 per channel and auxiliary index; 0 not recognised. */
    int XgetDuplicatePolicy() const noexcept                    { return duplicatePolicy; }

    bool XisPresettable() const noexcept                        { return ! noPreset; }
    bool XisCurrentValueParameter() const noexcept              { return ! notCurrentValue; }

    //==============================================================================
    /** The mapped text of a raw value 0 to 256 when the value map has one;
        otherwise raw / 10^precision in the display format (no unit). */
    juce::String XgetValueText (int raw) const;
    juce::String XgetMinimumText() const                        { return XgetValueText (minimum); }
    juce::String XgetMaximumText() const                        { return XgetValueText (maximum); }

    /** raw / 10^precision rounded half away from zero to the display decimals. */
    double XrawToValue (int raw) const;
    /** raw / 10^precision, not rounded. */
    double XrawToReal (int raw) const;
    /** floor (10^precision * value + 0.5), clamped to the 32-bit range (NaN gives 0). */
    int XvalueToRaw (double value) const;
    double XgetRealMinimum() const                              { return XrawToReal (minimum); }
    double XgetRealMaximum() const                              { return XrawToReal (maximum); }
    /** 10^precision (1 for precision 0). */
    int XgetScaleFactor() const noexcept;

    /** The larger of the override and the step; the step for XnoStepOverride. */
    int XgetEffectiveStep (int stepOverride) const noexcept;
    int XclampToMinimum (int raw) const noexcept                { return juce::jmax (raw, minimum); }
    int XclampToMaximum (int raw) const noexcept                { return juce::jmin (raw, maximum); }

    /** Moves raw down onto the step grid that starts at the lower limit. The
        limits are narrowed to the parameter's range first; a raw value on or
        outside a limit, and a step of 0, leave it unchanged. */
    int XsnapToStep (int raw, int upperLimit, int lowerLimit, int stepOverride) const noexcept;

    /** Writes the range ("max:", "min:", "step:") and, for a mapped parameter,
        the value texts ("mapStr:true, str:[...]") of a web-panel control
        object. The texts are the given list's first count entries, or the
        value texts from minimum to maximum when count is 0 or less (at most
        the first 65,536 of them); each is escaped so that it cannot end the
        JavaScript string or the script. Takes time linear in what it writes.
        Returns false when the stream refused a write. */
    bool XwriteWebDescription (juce::OutputStream& stream, int count, const juce::StringArray& texts) const;

protected:
    /** The attributes a parameter kind adds; nothing by default. */
    virtual void xloadKindAttributes (const XDefinitionAttributes::AttributeTable& attributes);

private:
    void xloadParameterAttributes (const XDefinitionAttributes::AttributeTable& attributes);
    void xderiveDisplayFormat();
    double xgetPowerOfPrecision() const noexcept;

    int valueType = 0;
    juce::var defaultValue;
    int maximum = 1;
    int minimum = 0;
    int step = 1;
    bool valueMapped = false;
    juce::uint8 moduleType = 0;
    juce::String unit;
    juce::uint16 precision = 0;
    bool noRead = false;
    juce::String displayFormat;
    int displayDecimals = 0;
    juce::StringArray choiceTexts;
    juce::Array<int> choiceItemNumbers;
    std::map<int, juce::String> valueMap;
    bool notCurrentValue = false;
    bool noPreset = false;
    int duplicatePolicy = 0;
};

//==============================================================================
/** A parameter of a DSP module (a DSP_PARAMETER element): adds which wall-panel
    control may be bound to it (MINI_CONTROL_TYPE: 1 dial, 2 button, 3 both,
    0 none), the microphone-preamplifier and hardware-logic-output flags, and
    how 3rd party control may toggle, step and type it. */
class XDSPParameterDefinition final : public XParameterDefinition
{
public:
    XDSPParameterDefinition() = default;

    int XgetMiniControlType() const noexcept                    { return miniControlType; }
    bool XisMicPreParameter() const noexcept                    { return micPreParameter; }
    bool XisHardwareLogicOutParameter() const noexcept          { return hardwareLogicOutParameter; }
    bool XisThirdPartyToggle() const noexcept                   { return thirdPartyToggle; }
    bool XisThirdPartyIncrement() const noexcept                { return thirdPartyIncrement; }
    juce::uint8 XgetThirdPartyType() const noexcept             { return thirdPartyType; }
    juce::uint8 XgetThirdPartyStringType() const noexcept       { return thirdPartyStringType; }

private:
    void xloadKindAttributes (const XDefinitionAttributes::AttributeTable& attributes) override;

    int miniControlType = 0;
    bool micPreParameter = false;
    bool hardwareLogicOutParameter = false;
    bool thirdPartyToggle = false;
    bool thirdPartyIncrement = false;
    juce::uint8 thirdPartyType = 0;
    juce::uint8 thirdPartyStringType = 0;
};

/** A parameter of a control-logic module (a CTL_PARAMETER element): nothing
    beyond XParameterDefinition; the class tells the two kinds apart. */
class XCTLParameterDefinition final : public XParameterDefinition
{
public:
    XCTLParameterDefinition() = default;
};

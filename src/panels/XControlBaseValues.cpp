/*
 * Converts a control's value between the integer the control works in, the value its device holds,
 * and the real number or text shown to the user. The rule comes from what is bound: a definition,
 * a third-party view, or a generic view with an optional table. A new device value goes through
 * storeFromDeviceValue, which fills the cached integer, reals and text before it notifies. The
 * range and step methods combine the control's overrides with the definition's limits, and the
 * conversions from reals test against that result.
 */
#include "panels/XControlBaseComponent.h"

#include "foundation/XHexAndVariant.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XParameterDefinition.h"
#include "panels/ControlValueMapping.h"
#include "protocol/XGenericValueTable.h"

namespace Mapping = ControlValueMapping;

//==============================================================================
// The range pieces of the third-party and generic kinds. The control's range
// is that of its overrides; the device's that of the identifier.

int XControlBaseComponent::getThirdPartyDecimals() const noexcept
{
    if (thirdPartyView != nullptr)
        return thirdPartyView->getDecimalCount();

    if (genericView != nullptr)
        return genericView->getDecimals();

    return 0;
}

// A pair found in the generic table wins. A value the table does not list is mapped from the
// override range to the identifier's range. With no view bound, v comes back unchanged.
int XControlBaseComponent::controlToDevice (int v) const
{
    if (genericView != nullptr)
    {
        int deviceSide = 0;

        if (genericTable != nullptr && genericTable->XlookupValue (v, deviceSide))
            return deviceSide;

        return Mapping::mapRange (v, minimumOverride, maximumOverride, genericView->getMinValue(), genericView->getMaxValue());
    }

    if (thirdPartyView != nullptr)
        return Mapping::mapRange (v, minimumOverride, maximumOverride,
                                  thirdPartyView->getControlMin(), thirdPartyView->getControlMax());

    return v;
}

// The reverse of controlToDevice, with the two ranges in swapped places. A change to the order of
// lookup and mapping in one must be made in the other, or values stop surviving the round trip.
int XControlBaseComponent::deviceToControl (int d) const
{
    if (genericView != nullptr)
    {
        int controlSide = 0;

        if (genericTable != nullptr && genericTable->XlookupReverseValue (d, controlSide))
            return controlSide;

        return Mapping::mapRange (d, genericView->getMinValue(), genericView->getMaxValue(), minimumOverride, maximumOverride);
    }

    if (thirdPartyView != nullptr)
        return Mapping::mapRange (d, thirdPartyView->getControlMin(), thirdPartyView->getControlMax(),
                                  minimumOverride, maximumOverride);

    return d;
}

// The control integer of a real; the current value when nothing is bound or
// the real is not a number.
int XControlBaseComponent::roundForKind (double real) const
{
    if (definition != nullptr)
        return Mapping::roundScaled (real, definition->XgetScaleFactor(), value);

    // The table is asked for the number first, since its entries need not follow the decimal
    // scale. A number it does not know falls through to the scaling below.
    if (genericView != nullptr && genericTable != nullptr)
    {
        int controlSide = 0;

        if (genericTable->XlookupControlValueByNumber (real, controlSide))
            return controlSide;
    }

    if (thirdPartyView != nullptr || genericView != nullptr)
        return Mapping::roundScaled (real, Mapping::getDecimalScale (getThirdPartyDecimals()), value);

    return value;
}

juce::String XControlBaseComponent::thirdPartyStyleText (int v) const
{
    return Mapping::formatScaled (v, getThirdPartyDecimals());
}

juce::String XControlBaseComponent::withUnit (const juce::String& text, const juce::String& unit) const
{
    return showUnit ? text + unit : text;
}

//==============================================================================
void XControlBaseComponent::XsetControlValue (const juce::var& newDeviceValue)
{
    // An unchanged device value ends here, with no new text and no notification.
    if (XUtility::XvariantsEqual (newDeviceValue, deviceValue))
        return;

    storeFromDeviceValue (newDeviceValue);
}

// Runs the stored device value through again, so that the cached numbers and text follow a changed
// range, unit or definition. XsetControlValue would stop at its equality test. The argument refers
// to the member itself, so storeFromDeviceValue must not alter deviceValue before it has read the
// argument.
void XControlBaseComponent::XrefreshValueCache()
{
    storeFromDeviceValue (deviceValue);
}

void XControlBaseComponent::storeFromDeviceValue (const juce::var& newDeviceValue)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (sourceKind == ownDevice && definition != nullptr)
    {
        deviceValue = newDeviceValue;
        // The steps build on each other: value comes from deviceValue, and the reals and the text
        // come from value.
        value = Mapping::integerOf (deviceValue, value);
        // The cast keeps the fraction whatever type the scale has: 125 with a scale of 10 gives
        // 12.5, not 12.
        scaledValue = (double) value / definition->XgetScaleFactor();
        realValue = definition->XrawToReal (value);
        // The text comes from the definition because this class's XgetValueText adds the unit
        // itself for an own device, and withUnit would then add it a second time.
        valueText = withUnit (definition->XgetValueText (value), definition->XgetUnit());
    }
    else if ((sourceKind == thirdParty && thirdPartyView != nullptr) || (sourceKind == generic && genericView != nullptr))
    {
        deviceValue = newDeviceValue;
        // The current value is turned into a device value before it is passed in, because
        // deviceToControl converts the result back. Passing value directly would mix the two
        // ranges.
        value = deviceToControl (Mapping::integerOf (deviceValue, controlToDevice (value)));
        scaledValue = realValue = (double) value / Mapping::getDecimalScale (getThirdPartyDecimals());
        valueText = withUnit (XgetValueText (value), thirdPartyView != nullptr ? thirdPartyView->getUnit()
                                                                                : genericView->getUnit());
    }

    // Sent after the fields are filled, so that a listener reads matching numbers and text. It is
    // also sent when no branch applied and the fields kept their old contents.
    notifyValueChanged();
}

//==============================================================================
juce::String XControlBaseComponent::XgetDisplayText()
{
    return valueText;
}

juce::String XControlBaseComponent::XgetValueText (int v)
{
    if (sourceKind == ownDevice && definition != nullptr)
    {
        const auto& names = getDynamicDisplayNames();

        // The value itself is the index, so with the names Off, Low and High, 2 gives High,
        // without a unit. A value of 3, a negative value or an empty name falls back to the
        // definition's text.
        if (hasDynamicDisplayNames() && v >= 0 && v < names.size() && names[v].isNotEmpty())
            return names[v];

        return definition->XgetValueText (v) + definition->XgetUnit();
    }

    if (sourceKind == thirdParty && thirdPartyView != nullptr)
        return thirdPartyStyleText (v);

    if (sourceKind == generic && genericView != nullptr)
    {
        if (genericTable == nullptr)
            return thirdPartyStyleText (v);

        auto* text = genericTable->XgetDisplayTextForControlValue (v);
        // A value without an entry in the table gives an empty text, not its number.
        return text != nullptr ? *text : juce::String();
    }

    return {};
}

// For third-party and generic kinds v is a device value, unlike in XgetValueText, so it is
// converted or looked up from the device side. For an own device both sides use the same integer.
juce::String XControlBaseComponent::XgetDisplayValueText (int v)
{
    if (sourceKind == ownDevice)
        return XgetValueText (v);

    if (sourceKind == thirdParty && thirdPartyView != nullptr)
    {
        const auto mapped = deviceToControl (v);

        // The decimal text format places a decimal point; other formats show the mapped integer as
        // it is.
        if (thirdPartyView->getValueFormat() == XDSP3rdPartyParameterID::valueDecimalText)
            return thirdPartyStyleText (mapped);

        return juce::String (mapped);
    }

    if (sourceKind == generic && genericView != nullptr)
    {
        if (genericTable == nullptr)
            return juce::String (deviceToControl (v));

        auto* text = genericTable->XgetDisplayTextForDeviceValue (v);
        return text != nullptr ? *text : juce::String();
    }

    return {};
}

//==============================================================================
int XControlBaseComponent::XconvertRealToRawValue (double real)
{
    // No range test here, so the result can lie outside the control's limits.
    return roundForKind (real);
}

// A result outside the range is refused, not clamped. With a scale of 10 and a range of 0 to 100,
// 10.5 becomes 105 and the current value is returned, not 100.
int XControlBaseComponent::XconvertRealToValue (double real)
{
    const auto r = roundForKind (real);

    if (definition != nullptr)
        return r >= XgetMinimumValue() && r <= XgetMaximumValue() ? r : value;

    if (thirdPartyView != nullptr || genericView != nullptr)
        return r >= minimumOverride && r <= maximumOverride ? r : value;

    return value;
}

// Stores the result in deviceValue as well as returning it, but leaves value and the text alone
// and notifies nobody; XrefreshValueCache brings them in line. With a definition, an out-of-range
// real leaves deviceValue as it was.
juce::var XControlBaseComponent::XconvertRealToValueVar (double real)
{
    if (definition != nullptr)
    {
        const auto r = roundForKind (real);

        if (r >= XgetMinimumValue() && r <= XgetMaximumValue())
            deviceValue = r;
    }
    else if (thirdPartyView != nullptr || genericView != nullptr)
    {
        deviceValue = controlToDevice (roundForKind (real));
    }

    return deviceValue;
}

double XControlBaseComponent::XconvertValueToReal (int v)
{
    if (definition != nullptr)
        return definition->XrawToReal (v);

    if (thirdPartyView != nullptr || genericView != nullptr)
        return (double) v / Mapping::getDecimalScale (getThirdPartyDecimals());

    return 0.0;
}

// For the view kinds v is a device value and is converted first, where XconvertValueToReal expects
// a control value.
double XControlBaseComponent::XconvertValueToDisplayReal (int v)
{
    if (definition != nullptr)
        return definition->XrawToReal (v);

    if (thirdPartyView != nullptr || genericView != nullptr)
        return (double) deviceToControl (v) / Mapping::getDecimalScale (getThirdPartyDecimals());

    return scaledValue;
}

int XControlBaseComponent::snapToStep (int v) const
{
    if (definition != nullptr)
        return Mapping::snapToGrid (v, XgetMinimumValue(), XgetMaximumValue(), definition->XgetEffectiveStep (stepOverride));

    // A view brings no step of its own, so without an override the value stays as it is.
    if ((thirdPartyView != nullptr || genericView != nullptr) && stepOverride != unsetStep)
        return Mapping::snapToGrid (v, minimumOverride, maximumOverride, stepOverride);

    return v;
}

//==============================================================================
juce::StringArray XControlBaseComponent::XgetMapStringList()
{
    juce::StringArray texts;

    if (definition != nullptr)
        for (const auto& [raw, text] : definition->XgetValueMap())
            texts.add (text);

    return texts;
}

// The map is walked in the same order as in XgetMapStringList, so equal positions in both lists
// belong together. A raw value of 4 is listed as 5, and a reader must take the 1 off again.
juce::Array<int> XControlBaseComponent::XgetMapValueList() const
{
    juce::Array<int> values;

    // Choice identifiers count from 1, so 0 can stand for no choice.
    if (definition != nullptr)
        for (const auto& [raw, text] : definition->XgetValueMap())
            values.add (raw + 1);

    return values;
}

int XControlBaseComponent::XgetStepValue() const
{
    if (definition == nullptr)
        return stepOverride;

    // An override counts when it is coarser than the definition's step: against a step of 5, an
    // override of 10 gives 10 and one of 2 gives 5.
    return stepOverride != unsetStep && stepOverride > definition->XgetStep() ? stepOverride : definition->XgetStep();
}

int XControlBaseComponent::XgetMinimumValue() const
{
    // The tighter limit wins, so an override can narrow the definition's range but not widen it.
    return definition != nullptr ? juce::jmax (definition->XgetMinimum(), minimumOverride) : minimumOverride;
}

int XControlBaseComponent::XgetMaximumValue() const
{
    return definition != nullptr ? juce::jmin (definition->XgetMaximum(), maximumOverride) : maximumOverride;
}

// The limits of what is bound, without the overrides; these serve when nothing is bound.
int XControlBaseComponent::XgetDefinitionMinimum() const
{
    if (definition != nullptr)      return definition->XgetMinimum();
    if (thirdPartyView != nullptr)  return thirdPartyView->getControlMin();
    if (genericView != nullptr)     return genericView->getMinValue();
    return minimumOverride;
}

int XControlBaseComponent::XgetDefinitionMaximum() const
{
    if (definition != nullptr)      return definition->XgetMaximum();
    if (thirdPartyView != nullptr)  return thirdPartyView->getControlMax();
    if (genericView != nullptr)     return genericView->getMaxValue();
    return maximumOverride;
}

int XControlBaseComponent::XgetPrecision() const
{
    return definition != nullptr ? (int) definition->XgetPrecision() : 0;
}

juce::String XControlBaseComponent::XgetUnit() const
{
    return definition != nullptr ? definition->XgetUnit() : juce::String();
}

void XControlBaseComponent::XsetStepValue (int step)
{
    // With a definition, unsetStep is replaced by the definition's step, so it stays stored just
    // where no definition is bound.
    if (definition != nullptr && (step <= definition->XgetStep() || step == unsetStep))
        step = definition->XgetStep();

    stepOverride = step;
}

void XControlBaseComponent::XsetMinimumValue (int minimum)
{
    // Limited on storing too; XgetMinimumValue compares again, which covers a definition bound
    // afterwards.
    minimumOverride = definition != nullptr ? juce::jmax (minimum, definition->XgetMinimum()) : minimum;
}

void XControlBaseComponent::XsetMaximumValue (int maximum)
{
    maximumOverride = definition != nullptr ? juce::jmin (maximum, definition->XgetMaximum()) : maximum;
}

juce::String XControlBaseComponent::XgetPrecisionText() const
{
    if (getFirstOwnDeviceID() == nullptr)
        return {};

    // The text names the factor between the real and the stored integer: with 2 places, 1.25 is
    // held as 125.
    switch (XgetPrecision())
    {
        case 0:  return "No decimal (value x 1)";
        case 1:  return "1 decimal place (value x 10)";
        case 2:  return "2 decimal places (value x 100)";
        case 3:  return "3 decimal places (value x 1000)";
        case 4:  return "4 decimal places (value x 10000)";
        default: return {};
    }
}

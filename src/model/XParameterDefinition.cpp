/*
 * Loads a parameter's range, step, precision, value texts and choices from the attributes of its
 * element, and converts between raw integers, real values and shown texts. A raw integer is the
 * real value times ten to the power of the precision, and the conversions rest on that. Loading
 * goes from the root attributes to the shared ones and then to those of the kind. The number of
 * decimals shown is derived from precision and step, so it has to be derived again once these are
 * read.
 */
#include "model/XParameterDefinition.h"

#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionKeyTables.h"
#include "model/XDefinitionXMLNames.h"
#include "model/XWebScriptText.h"
#include "foundation/XHexAndVariant.h"
#include "foundation/XXmlText.h"

#include <bitset>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace A = XDefinitionXMLNames::Attributes;
namespace V = XDefinitionXMLNames::Values;
using namespace XDefinitionAttributes;

namespace
{
    /** Lists of choices longer than this are left to free entry. */
    constexpr int choiceListLimit = 20;

    /** Web value lists longer than this are cut: a range read from a document
        could otherwise ask for four billion texts. */
    constexpr juce::int64 maxWebValueTexts = 65536;

    // The number an attribute name ends in, or -1 when it ends in none or in more
    // digits than a value text's number has. JUCE's trailing-number reader is not
    // used: it overflows on a long run of digits in a name from a file.
    int trailingValueTextNumber (const char* name)
    {
        constexpr size_t maxDigits = 3;
        const auto length = std::strlen (name);
        auto start = length;

        // The loop may take a fourth digit, which is how a number that is too long is noticed:
        // "STR_12" gives 12, while "STR_1234" stops after four digits and gives -1.
        while (start > 0 && length - start <= maxDigits && name[start - 1] >= '0' && name[start - 1] <= '9')
            --start;

        if (start == length || length - start > maxDigits)
            return -1;

        int value = 0;

        for (auto i = start; i < length; ++i)
            value = value * 10 + (name[i] - '0');

        return value;
    }

    // The non-empty value texts ("STR_n") of an element in one pass over its
    // attributes; asking for each of the 257 names walked all attributes 257
    // times. As a lookup by name would, the first attribute of a name counts.
    std::map<int, juce::String> readValueTexts (const AttributeTable& attributes)
    {
        const auto& textKeys = XDefinitionKeys::XgetValueTextKeys();
        std::map<int, juce::String> texts;
        std::bitset<XDefinitionKeys::XnumValueTexts> found;

        for (int i = 0; i < attributes.size(); ++i)
        {
            const auto* name = attributes.getName (i);
            const auto value = trailingValueTextNumber (name);

            // The range check comes first because it guards both lookups by index, also against
            // -1. The full comparison then drops other attributes that merely end in a number.
            if (juce::isPositiveAndBelow (value, XDefinitionKeys::XnumValueTexts)
                 && ! found[(size_t) value] && std::strcmp (name, textKeys[(size_t) value].toRawUTF8()) == 0)
            {
                // Marked before the value is looked at, so an empty first attribute still hides a
                // later one of the same name.
                found[(size_t) value] = true;

                if (*attributes.getValue (i) != 0)
                    texts.emplace (value, juce::String::fromUTF8 (attributes.getValue (i)));
            }
        }

        return texts;
    }
}

XParameterDefinition::XParameterDefinition()
    : XObjectDefinition (true)
{
    XUtility::XstringToVariant (defaultValue, 0, {});
    xderiveDisplayFormat();
}

// The result is that of the root attributes alone; the other two steps run whatever it is. The
// kind's attributes come last, when the shared fields are already set.
int XParameterDefinition::loadDefinition (const DefinitionElement& element)
{
    const AttributeTable attributes (element);
    const auto result = xloadRootAttributes (attributes);
    xloadParameterAttributes (attributes);
    xloadKindAttributes (attributes);
    return result;
}

void XParameterDefinition::xloadKindAttributes (const AttributeTable&)
{
}

void XParameterDefinition::xloadParameterAttributes (const AttributeTable& attributes)
{
    valueType = XreadInteger (attributes, A::valueType);
    // The type has to be read before this, as it decides how the default text is converted.
    XUtility::XstringToVariant (defaultValue, valueType, XreadText (attributes, A::defaultValue));

    maximum = XreadInteger (attributes, A::maximum, 1);
    minimum = XreadInteger (attributes, A::minimum, 0);
    step = XreadInteger (attributes, A::step, 1);
    unit = XreadText (attributes, A::unit);
    // The number is cut to 16 bits before the cap applies: -1 becomes 65535 and ends at the cap,
    // not at zero.
    precision = (juce::uint16) juce::jmin ((int) (juce::uint16) XreadInteger (attributes, A::precision), XmaxPrecision);
    noRead = XreadFlag (attributes, A::noRead);
    valueMapped = XreadFlag (attributes, A::mapStrings);
    moduleType = (juce::uint8) XreadInteger (attributes, A::moduleType);
    notCurrentValue = XreadFlag (attributes, A::nonCurrentValue);
    noPreset = XreadFlag (attributes, A::noPreset);

    if (valueMapped)
    {
        const auto valueTexts = readValueTexts (attributes);
        // Only texts that aren't empty get into the map. For a value without one the choice below
        // is empty, while XgetValueText falls back to the number.
        valueMap.insert (valueTexts.begin(), valueTexts.end());

        // Every value of the range that has a text number is a choice, with an
        // empty text where none is given.
        const auto first = juce::jmax (minimum, 0);
        // With the lower end held at 0, a range of -5 to 300 gives the choices 0 to 256. A range
        // wholly outside gives none.
        const auto last = juce::jmin (maximum, XDefinitionKeys::XnumValueTexts - 1);

        for (int value = first; value <= last; ++value)
        {
            const auto text = valueTexts.find (value);
            choiceTexts.add (text != valueTexts.end() ? text->second : juce::String());
            // Item numbers lie one above the value, so value 0 gets item 1 and no item is numbered
            // 0.
            choiceItemNumbers.add (value + 1);
        }
    }
    else if (step > 0 && minimum >= 0 && precision == 0 && minimum <= maximum
             && (maximum - minimum) / step < choiceListLimit)
    {
        // Reached only for whole, non-negative ranges of at most 20 choices: 0 to 19 in steps of 1
        // is listed, 0 to 20 is not. The condition tests the step before dividing by it. The
        // counter is 64 bits wide so that adding the step near the largest int cannot overflow.
        for (juce::int64 value = minimum; value <= maximum; value += step)
        {
            choiceTexts.add (juce::String (value));
            choiceItemNumbers.add ((int) (value + 1));
        }
    }

    duplicatePolicy = XDefinitionKeys::XgetDuplicatePolicyCode (XreadText (attributes, A::duplicatePolicy));
    // Has to follow the reading of precision and step, which it uses.
    xderiveDisplayFormat();
}

// The decimals shown are the precision less the digits of the step beyond its
// first: precision 3 with step 100 shows one decimal, with step 1 three.
void XParameterDefinition::xderiveDisplayFormat()
{
    int decimals = 0;
    juce::int64 power = 1;

    // Looks for the first power of ten above the step. A step of 0 is passed at once by power 1,
    // where the cap keeps the result at the precision. With precision 2 and step 100 no power is
    // larger, so no decimals are shown.
    for (int i = 0; i <= (int) precision; ++i, power *= 10)
    {
        if (power > step)
        {
            decimals = juce::jmin ((int) precision - i + 1, (int) precision);
            break;
        }
    }

    // Four or more decimals become none, not three; the result is also the index into the four
    // formats.
    displayDecimals = (decimals >= 1 && decimals <= 3) ? decimals : 0;

    // Shared texts: every parameter of the libraries derives its format, twice.
    static const juce::String formats[] = { "%.0f", "%.1f", "%.2f", "%.3f" };
    displayFormat = formats[displayDecimals];
}

double XParameterDefinition::xgetPowerOfPrecision() const noexcept
{
    double power = 1.0;

    for (int i = 0; i < (int) precision; ++i)
        power *= 10.0;

    return power;
}

//==============================================================================
juce::String XParameterDefinition::XgetValueText (int raw) const
{
    // A raw value outside the numbered texts, or one without a text, is shown as a number: raw
    // 1234 with precision 3 and one decimal gives "1.2".
    if (valueMapped && raw >= 0 && raw < XDefinitionKeys::XnumValueTexts)
    {
        const auto found = valueMap.find (raw);

        if (found != valueMap.end())
            return found->second;
    }

    char buffer[64] = {};
    std::snprintf (buffer, sizeof (buffer), "%.*f", displayDecimals, XrawToReal (raw));
    return juce::String (buffer);
}

double XParameterDefinition::XrawToReal (int raw) const
{
    return (double) raw / xgetPowerOfPrecision();
}

// Rounds to the decimals shown, with halves going away from zero; that is why negative values take
// the ceil branch. Without decimals 2.5 gives 3 and -2.5 gives -3; with one decimal 1.234 gives
// 1.2.
double XParameterDefinition::XrawToValue (int raw) const
{
    const auto value = XrawToReal (raw);

    if (displayDecimals == 0)
        return value < 0.0 ? std::ceil (value - 0.5) : std::floor (value + 0.5);

    double scale = 1.0;

    for (int i = 0; i < displayDecimals; ++i)
        scale *= 10.0;

    return value < 0.0 ? std::ceil (scale * value - 0.5) / scale
                       : std::floor (scale * value + 0.5) / scale;
}

int XParameterDefinition::XvalueToRaw (double value) const
{
    // Halves go upwards here, also below zero: with precision 0, 2.5 gives 3 but -2.5 gives -2.
    const auto raw = std::floor (xgetPowerOfPrecision() * value + 0.5);

    // NaN fails every comparison below and would reach the cast, whose result is undefined for it.
    if (std::isnan (raw))
        return 0;

    // Values beyond an int, infinities included, stop at its ends, since casting them would be
    // undefined as well.
    if (raw >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();

    if (raw <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();

    return (int) raw;
}

int XParameterDefinition::XgetScaleFactor() const noexcept
{
    return precision == 0 ? 1 : (int) std::ceil (xgetPowerOfPrecision());
}

int XParameterDefinition::XgetEffectiveStep (int stepOverride) const noexcept
{
    // An override can only make the step coarser: with step 5, an override of 2 gives 5 and one of
    // 10 gives 10.
    return stepOverride == XnoStepOverride ? step : juce::jmax (stepOverride, step);
}

int XParameterDefinition::XsnapToStep (int raw, int upperLimit, int lowerLimit, int stepOverride) const noexcept
{
    const auto upper = juce::jmin (upperLimit, maximum);
    const auto lower = juce::jmax (lowerLimit, minimum);

    // A value at or beyond a limit is returned as it came, not clamped; keeping it in range is
    // left to the caller.
    if (raw <= lower || raw >= upper)
        return raw;

    const auto gridStep = (juce::int64) XgetEffectiveStep (stepOverride);

    // A step of zero means no grid, and the remainder below must not divide by it.
    if (gridStep == 0)
        return raw;

    // The grid starts at the lower limit, not at zero, and values snap downwards: lower 3, step 5
    // and raw 12 give 12 - 9 % 5 = 8. The difference is taken in 64 bits because it can exceed an
    // int.
    return (int) ((juce::int64) raw - ((juce::int64) raw - lower) % gridStep);
}

bool XParameterDefinition::XwriteWebDescription (juce::OutputStream& stream, int count, const juce::StringArray& texts) const
{
    const auto range = "max:" + juce::String (maximum) + ", " + "min:" + juce::String (minimum) + ", "
                     + "step:" + juce::String (step) + ",\n";

    if (! XUtility::XwriteStringToStream (range, stream))
        return false;

    // Without mapped texts the range line is the whole description, and count and texts are not
    // used.
    if (! valueMapped)
        return true;

    // A memory stream grows geometrically; appending to a text copies it each time.
    juce::MemoryOutputStream list;
    bool first = true;

    const auto addText = [&list, &first] (const juce::String& text)
    {
        list << (first ? "\"" : ", \"");
        XWebScriptText::writeScriptStringText (list, text);
        list << "\"";
        first = false;
    };

    list << "mapStr:true, str:[";

    if (count <= 0)
    {
        // Worked out in 64 bits, since the sum can pass the largest int. A minimum of 0 ends at
        // 65535 at the latest; the range line written above still names the full maximum.
        const auto last = juce::jmin ((juce::int64) maximum, (juce::int64) minimum + maxWebValueTexts - 1);

        for (juce::int64 value = minimum; value <= last; ++value)
            addText (XgetValueText ((int) value));
    }
    else
    {
        // Given texts replace those of the range, and a count above their number is cut to it.
        for (int i = 0; i < juce::jmin (count, texts.size()); ++i)
            addText (texts[i]);
    }

    list << "],\n";
    // If this write is refused, the range line is already in the stream.
    return stream.write (list.getData(), list.getDataSize());
}

//==============================================================================
void XDSPParameterDefinition::xloadKindAttributes (const AttributeTable& attributes)
{
    micPreParameter = XreadFlag (attributes, A::micPreParameter);
    hardwareLogicOutParameter = XreadFlag (attributes, A::hardwareLogicOutParameter);

    const auto miniControl = XreadText (attributes, A::miniControlType);
    // A missing or unknown text gives 0, the same as no mini control.
    miniControlType = miniControl == V::miniControlDial         ? 1
                    : miniControl == V::miniControlButton       ? 2
                    : miniControl == V::miniControlDialButton   ? 3
                                                                : 0;

    // Only the low eight bits are kept, so 256 would be stored as 0.
    thirdPartyType = (juce::uint8) XreadInteger (attributes, A::thirdPartyType);
    thirdPartyStringType = (juce::uint8) XreadInteger (attributes, A::thirdPartyStringType);
    thirdPartyToggle = XreadFlag (attributes, A::thirdPartyToggle);
    thirdPartyIncrement = XreadFlag (attributes, A::thirdPartyIncrement);
}

/*
 * Holds one preset value together with its type code, its four address bytes and the key packed
 * from them. The address changes only through setAddress, which rebuilds the key in the same step,
 * so the two cannot drift apart. The type code comes from the variant when a value is set, but
 * from the XML when an element is loaded, and it then steers both the conversion of the text and
 * the form in which writeElement saves the value.
 */
#include "schematic/XModulePresetValue.h"

#include "foundation/XHexAndVariant.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDSPParamAddress.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"

#include <charconv>

namespace Attributes = XObjectXMLNames::Attributes;
namespace Elements = XObjectXMLNames::Elements;
namespace Framing = XObjectXMLNames::Framing;

namespace
{
    /** A number in decimal, made on the stack. */
    class Decimal
    {
    public:
        // to_chars adds no terminating zero, so the length comes from the end pointer it returns:
        // 255 fills three characters and gives size 3.
        explicit Decimal (int number) noexcept
            : size ((size_t) (std::to_chars (digits, digits + sizeof (digits), number).ptr - digits))
        {
        }

        // The piece points into this object, so the Decimal must live until the write is done.
        XUtility::TextPiece piece() const noexcept      { return { digits, size }; }

    private:
        // Twelve characters hold any 32-bit int, as the longest, -2147483648, takes eleven.
        char digits[12];
        size_t size;
    };
}

XModulePresetValue::XModulePresetValue()
{
    setAddress (0, 0, 0, 0);
}

XModulePresetValue::XModulePresetValue (juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p,
                                        const juce::var& newValue)
{
    setAddress (mt, c, a, p);
    setValue (newValue);
}

XModulePresetValue::XModulePresetValue (juce::uint32 newKey, const juce::var& newValue)
{
    // Each cast keeps only the low byte of the shifted key: 0x01020304 gives module type 1,
    // channel 2, aux 3 and parameter 4.
    setAddress ((juce::uint8) (newKey >> 24), (juce::uint8) (newKey >> 16), (juce::uint8) (newKey >> 8),
                (juce::uint8) newKey);
    setValue (newValue);
}

juce::uint32 XModulePresetValue::makeKey (juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p) noexcept
{
    // Each byte is widened to 32 unsigned bits before its shift, since a plain uint8 would be
    // promoted to signed int and a module type of 128 or more would reach the sign bit.
    return ((juce::uint32) mt << 24) | ((juce::uint32) c << 16) | ((juce::uint32) a << 8) | (juce::uint32) p;
}

void XModulePresetValue::setAddress (juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p) noexcept
{
    moduleType = mt;
    channel = c;
    aux = a;
    parameter = p;
    key = makeKey (mt, c, a, p);
}

XModulePresetValue::ExportFields& XModulePresetValue::getExportFields()
{
    if (exportFields == nullptr)
        exportFields = std::make_unique<ExportFields>();

    return *exportFields;
}

const XModulePresetValue::ExportFields& XModulePresetValue::getExportFields() const noexcept
{
    // One empty set serves all values without list fields, so reading them allocates nothing.
    static const ExportFields none;
    return exportFields != nullptr ? *exportFields : none;
}

void XModulePresetValue::setValue (const juce::var& newValue)
{
    value = newValue;
    valueType = XUtility::XgetVariantTypeCode (newValue);
}

void XModulePresetValue::copyFrom (const XModulePresetValue& other)
{
    // The type code is copied, not derived again from the variant, so a code that came from a file
    // stays as it was.
    valueType = other.valueType;
    value = other.value;
    setAddress (other.moduleType, other.channel, other.aux, other.parameter);
}

void XModulePresetValue::loadFromElement (const juce::XmlElement& element)
{
    XDSPParamAddress address;
    address.XloadXMLAttribute (element);
    setAddress (address.getModuleType(), address.getChannel(), address.getAux(), address.getParameter());

    valueType = XDefinitionAttributes::XreadInteger (element, Attributes::valueType);
    // The old value is cleared first, so none of it can remain if the conversion leaves the
    // variant untouched.
    value = 0;
    XUtility::XstringToVariant (value, valueType, element.getStringAttribute (Attributes::v.name));
}

bool XModulePresetValue::writeElement (juce::OutputStream& stream) const
{
    // A design holds one element per stored preset value, hundreds of thousands
    // in a large project: each goes in a few writes, its numbers made on the stack.
    using XUtility::writeToStream;
    using Framing::closingQuote;

    const Decimal mt (moduleType), c (channel), a (aux), p (parameter), type (valueType);

    // Type 0 is left out of the element, and loading takes a missing VT as 0, so integers make the
    // round trip.
    const bool head = valueType == 0
        ? writeToStream (stream, Framing::elementStart, Elements::presetValue, Attributes::mt.key, mt.piece(), closingQuote,
                         Attributes::c.key, c.piece(), closingQuote, Attributes::a.key, a.piece(), closingQuote,
                         Attributes::p.key, p.piece(), closingQuote)
        : writeToStream (stream, Framing::elementStart, Elements::presetValue, Attributes::mt.key, mt.piece(), closingQuote,
                         Attributes::c.key, c.piece(), closingQuote, Attributes::a.key, a.piece(), closingQuote,
                         Attributes::p.key, p.piece(), closingQuote, Attributes::valueType.key, type.piece(), closingQuote);

    if (! head)
        return false;

    if (valueType == 0)
    {
        // Digits and a minus sign need no entity encoding, so an integer skips the text conversion
        // that the other types go through below.
        const Decimal number (static_cast<int> (value));
        return writeToStream (stream, Attributes::v.key, number.piece(), closingQuote,
                              Framing::leafCloseTight, Elements::presetValue, Framing::endTagEnd);
    }

    return XObjectXML::writeEncodedAttribute (stream, Attributes::v, XUtility::XvariantToString (value, valueType))
        && writeToStream (stream, Framing::leafCloseTight, Elements::presetValue, Framing::endTagEnd);
}

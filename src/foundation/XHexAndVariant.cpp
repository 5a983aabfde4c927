/*
 * Turns variants into text and back under a numeric type code, compares variants, and renders
 * bytes as hexadecimal text. XgetVariantTypeCode picks the code, XvariantToString writes the text
 * under it, and XstringToVariant needs the same code to read that text back. The public
 * hexadecimal functions that return a text share hexView, while XlogHexDump builds its own line.
 */
#include "foundation/XHexAndVariant.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XByteBlocks.h"
#include "foundation/XGeneralNumberText.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XLog.h"
#include "foundation/XValueTables.h"

namespace XUtility
{
namespace
{
    // The values are spelled out because callers pass these codes as plain int.
    enum TypeCode
    {
        integerCode = 0,
        booleanCode = 1,
        doubleCode  = 2,
        textCode    = 3,
        otherCode   = 4
    };

    juce::String hexView (const void* bytes, size_t count)
    {
        juce::String text;

        // An empty block may have a null data pointer, so the formatter is called only when there
        // are bytes.
        if (count > 0)
            XformatHexBytes (static_cast<const juce::uint8*> (bytes), static_cast<juce::uint32> (count), text);

        return text;
    }
}

int XgetVariantTypeCode (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return integerCode;

    if (value.isBool())
        return booleanCode;

    if (value.isDouble())
        return doubleCode;

    if (value.isString())
        return textCode;

    return otherCode;
}

juce::String XvariantToString (const juce::var& value, int typeCode)
{
    // The caller's code decides the form, not the variant's own type; the variant is converted to
    // fit.
    switch (typeCode)
    {
        case integerCode:
            return juce::String (static_cast<int> (value));

        case booleanCode:
            return static_cast<bool> (value) ? XgetSharedTexts().one : XgetSharedTexts().zero;

        case doubleCode:
            // Six significant digits are kept, so a round trip can lose precision: 1234567.0 is
            // written as "1.23457e+06" and reads back as 1234570.
            return XformatGeneralNumber (static_cast<double> (value));

        case textCode:
            return value.toString();

        case otherCode:
            // A group size of 0 leaves out the blanks, unlike hexView.
            if (const auto* block = value.getBinaryData())
                return juce::String::toHexString (block->getData(), static_cast<int> (block->getSize()), 0);

            return {};

        default:
            return {};
    }
}

void XstringToVariant (juce::var& value, int typeCode, const juce::String& text)
{
    switch (typeCode)
    {
        case integerCode:
            value = XreadLeadingInteger (text);
            break;

        case booleanCode:
            // The comparison result is stored, so the variant becomes a boolean; "true" or " 1"
            // gives false.
            value = text == XgetSharedTexts().one;
            break;

        case doubleCode:
            value = readLeadingDouble (text);
            break;

        case textCode:
            value = text;
            break;

        case otherCode:
        {
            juce::MemoryBlock block;
            block.loadFromHexString (text);
            value = std::move (block);
            break;
        }

        default:
            break;
    }
}

bool XvariantsEqual (const juce::var& first, const juce::var& second)
{
    const auto* firstBlock = first.getBinaryData();
    const auto* secondBlock = second.getBinaryData();

    // A binary value against any other type still goes to juce::var's own comparison.
    if (firstBlock != nullptr && secondBlock != nullptr)
        return XsameBytes (*firstBlock, *secondBlock);

    return first == second;
}

juce::String XbytesToHexString (const void* bytes, int count)
{
    // A negative count must stop here, since the cast to size_t would make it enormous.
    if (bytes == nullptr || count <= 0)
        return {};

    return hexView (bytes, static_cast<size_t> (count));
}

juce::String XmemoryBlockToHexString (const juce::MemoryBlock& block)
{
    return hexView (block.getData(), block.getSize());
}

juce::String XstringToHexString (const juce::String& text)
{
    // The byte count leaves out the terminator, so "A" gives "41" with no trailing "00".
    return hexView (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void XgetHexDumpString (const juce::String&, const void*, int) noexcept
{
}

void XlogHexDump (const juce::String& prefix, const void* bytes, juce::uint32 length)
{
    juce::String text (prefix);

    if (bytes != nullptr)
    {
        const auto* data = static_cast<const juce::uint8*> (bytes);
        // Each byte takes two digits and a blank. Widening to size_t first keeps the product from
        // wrapping at 32 bits where size_t is wider.
        text.preallocateBytes (prefix.getNumBytesAsUTF8() + size_t (length) * 3);

        // toHexString gives 5 as "5", so the padding is what makes it "05".
        for (juce::uint32 i = 0; i < length; ++i)
            text << juce::String::toHexString (data[i]).paddedLeft ('0', 2) << ' ';
    }

    XlogMessageString (XlogError, text);
}
}

/*
 * Converts each input channel of a block into an output of another type. The template's pass
 * decides which channels are due, records and reports their inputs, and writes whatever the
 * subclass's convert returns; an empty result leaves that output alone. Subclasses add only their
 * module parameters, filled by readStoredValues at initialisation and by setConfiguration on an
 * update. The last inputs must be sized before readStoredValues runs, since some subclasses fill
 * them there. Passes and updates take the same block lock, so a parameter cannot change halfway
 * through a pass.
 */
#include "controllogic/XCTLTypeConversionComponents.h"

#include "controllogic/ControlBlockRuntime.h"
#include "controllogic/ControlChannelValues.h"
#include "foundation/XLeadingInteger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace ControlBlockRuntime;
using namespace ControlChannelValues;

namespace
{
    using Paths = juce::Array<const juce::String*>;

    // Parameters 0 and 1 belong to a channel; numbers from 2 up are module parameters, whose
    // meaning each subclass sets.
    constexpr juce::uint8 inputID = 0;
    constexpr juce::uint8 outputID = 1;

    // Parameter 0 of a channel sets its last input.
    void parse (const juce::String& text, bool& input)                  { input = text == "1"; }
    // The overload is picked by the block's Input type when XupdateControlParameter stores a new
    // last input.
    void parse (const juce::String& text, double& input)                { input = leadingDouble (text); }
    void parse (const juce::String& text, juce::MemoryBlock& input)     { input = bytesFromHexText (text); }

    /** The report text of an emitted value. */
    juce::String outputText (const juce::var& value)
    {
        // The type held by the value picks the text form. What is neither a logic value nor binary
        // data is taken as a number, so these two tests must come first.
        if (value.isBool())
            return stateText ((bool) value);

        if (const auto* bytes = value.getBinaryData())
            return bytesText (*bytes);

        return numberText ((double) value);
    }

    const juce::var& readModuleValue (const XCompilableComponent& block, juce::var& holder, juce::uint8 parameter)
    {
        return readValue (block, holder, configurationType, moduleChannel, parameter);
    }

    //==============================================================================
    /** Truncates toward zero into 32 bits, saturating at the ends of the range;
        none for NaN. */
    std::optional<juce::int32> truncateSaturating (double v) noexcept
    {
        // Tested first because NaN fails both range comparisons below and would reach the cast,
        // which is undefined for it.
        if (std::isnan (v))
            return std::nullopt;

        // Both ends of the 32-bit range are exact as doubles, so whatever passes these two tests
        // fits the cast; -1.9 becomes -1.
        if (v <= (double) std::numeric_limits<juce::int32>::min())
            return std::numeric_limits<juce::int32>::min();

        if (v >= (double) std::numeric_limits<juce::int32>::max())
            return std::numeric_limits<juce::int32>::max();

        return (juce::int32) v;
    }

    bool compare (int operatorCode, juce::int32 v, juce::int32 k) noexcept
    {
        switch (operatorCode)
        {
            case 0:     return v == k;
            case 1:     return v != k;
            case 2:     return v > k;
            case 3:     return v >= k;
            case 4:     return v < k;
            case 5:     return v <= k;
            default:    return false;
        }
    }

    /** The width in bytes of a binary data type; 0 for a type outside 0 to 4. */
    int binaryWidth (int dataType) noexcept
    {
        constexpr int widths[] = { 1, 2, 4, 4, 8 };
        return dataType >= 0 && dataType < 5 ? widths[dataType] : 0;
    }

    /** The low width bytes of bits, least significant first unless swapped. */
    juce::MemoryBlock bytesOfBits (juce::uint64 bits, int width, bool swap)
    {
        juce::uint8 bytes[8] {};

        // With bits 0x1234 and width 2 the bytes are 34 12, or 12 34 when swapped. Bits above the
        // width are dropped.
        for (int i = 0; i < width; ++i)
            bytes[swap ? width - 1 - i : i] = (juce::uint8) (bits >> (8 * i));

        return { bytes, (size_t) width };
    }

    /** The first width bytes as a number, least significant first unless swapped. */
    juce::uint64 bitsOfBytes (const juce::MemoryBlock& input, int width, bool swap) noexcept
    {
        // Does no size check of its own: the caller must make sure that the input holds at least
        // width bytes.
        const auto* bytes = static_cast<const juce::uint8*> (input.getData());
        juce::uint64 bits = 0;

        // Each byte is widened to 64 bits before the shift, since shifts of up to 56 would not fit
        // an int.
        for (int i = 0; i < width; ++i)
            bits |= (juce::uint64) bytes[swap ? width - 1 - i : i] << (8 * i);

        return bits;
    }

    /** printf into a string as long as the result needs. */
    template <typename... Args>
    std::string formatted (const char* format, Args... args)
    {
        // This first call writes nothing and returns the length without the terminator; a negative
        // result means a formatting error and gives an empty string.
        const int length = std::snprintf (nullptr, 0, format, args...);

        if (length <= 0)
            return {};

        // One character more than the text, because snprintf also writes a terminator; the resize
        // below takes it off again.
        std::string text ((size_t) length + 1, '\0');
        std::snprintf (text.data(), text.size(), format, args...);
        text.resize ((size_t) length);
        return text;
    }
}

//==============================================================================
template <typename Input>
TypeConversionBlock<Input>::~TypeConversionBlock()
{
    // The subclass's configuration is gone by now: only the shared state is left.
    inputPaths.clear();
    outputPaths.clear();
    lastInputs.clear();
}

template <typename Input>
void TypeConversionBlock<Input>::XinitializeProcessControl()
{
    // Leaves the path lists and last inputs empty, so the loop below cannot append to an earlier
    // set and the resize gives default values.
    XreleaseProcessControl();

    const int channels = this->getNumBufferedInputs();
    // Must come before readStoredValues, whose overrides loop over the size of this array. Blocks
    // that do not read their last inputs there start from false, 0 or no bytes.
    lastInputs.resize (channels);

    for (int i = 0; i < channels; ++i)
    {
        inputPaths.add (makePath (*this, (juce::uint8) i, inputID));
        outputPaths.add (makePath (*this, (juce::uint8) i, outputID));
    }

    juce::var holder;
    readStoredValues (holder);
    XCTLCompilableComponent::XinitializeProcessControl();
}

template <typename Input>
void TypeConversionBlock<Input>::XreleaseProcessControl()
{
    inputPaths.clear();
    outputPaths.clear();
    lastInputs.clear();
    // A virtual call into the subclass, which is why the destructor above clears the shared
    // members itself instead of calling this method.
    clearConfiguration();
}

template <typename Input>
void TypeConversionBlock<Input>::XprocessControlModule (juce::var* const* values, juce::uint8* valid,
                                                        juce::uint8* changed, juce::int32 reserved, Paths& paths,
                                                        juce::StringArray& texts)
{
    const juce::ScopedLock lock (this->getBlockLock());
    const bool isPending = this->isProcessPending();

    for (int i = 0; i < lastInputs.size(); ++i)
    {
        const int buffer = this->getInputBuffer (i);

        // A pending block converts each valid channel even if its input did not change, so new
        // parameters reach the outputs without waiting for new inputs.
        if (valid[buffer] == 0 || (changed[buffer] == 0 && ! isPending))
            continue;

        Input input {};

        if (! readInput (*values[buffer], input))
            continue;

        auto& last = lastInputs.getReference (i);

        // Only the input report depends on a difference; the conversion below runs either way.
        if (differs (input, last))
        {
            keep (last, input);
            report (paths, texts, inputPaths.getReference (i), inputText (last));
        }

        // Works on the input just read, not on the recorded one, so a last input set through an
        // update never becomes an output.
        const auto output = convert (input);

        // The input may already be recorded and reported here; only the output is left out.
        if (! output.has_value())
            continue;

        writeOutput (values, valid, changed, this->getOutputBuffer (i), *output);
        report (paths, texts, outputPaths.getReference (i), outputText (*output));
    }

    // Reached even when every channel was skipped.
    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

template <typename Input>
void TypeConversionBlock<Input>::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux,
                                                          juce::uint8 parameterId, const juce::String& value)
{
    const juce::ScopedLock lock (this->getBlockLock());
    const bool isChannel = channel != moduleChannel;

    // Before initialisation and after a release there are no channels, so every update that names
    // one is dropped here. The module channel skips this test.
    if (isChannel && channel >= lastInputs.size())
        return;

    bool accepted = false;

    if (parameterId == inputID || parameterId == outputID)
    {
        // The input and output are per channel: 255 names neither.
        if (! isChannel)
            return;

        // Changes only what the next pass compares with: an input equal to this value is then not
        // reported as new.
        if (parameterId == inputID)
            parse (value, lastInputs.getReference (channel));

        // An update of the output is accepted without storing its value, so it still goes on to
        // the base class.
        accepted = true;
    }
    else
    {
        // The channel plays no part here: parameter 2 sent to an existing channel sets the same
        // module-wide value as one sent to the module channel.
        accepted = setConfiguration (parameterId, value);
    }

    // Ignored updates never reach the base class and so do not make the block pending.
    if (accepted)
        XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}

template <typename Input>
juce::String TypeConversionBlock<Input>::inputText (const Input& input) const
{
    return textOf (input);
}

// The three input types used by the blocks below; the template bodies are visible only in this
// file.
template class TypeConversionBlock<bool>;
template class TypeConversionBlock<double>;
template class TypeConversionBlock<juce::MemoryBlock>;

//==============================================================================
void XCTLLTON___CComponent::readStoredValues (juce::var& holder)
{
    // Starting from the current inputs keeps the first pass from reporting inputs that have not
    // moved.
    for (int i = 0; i < lastInputs.size(); ++i)
        lastInputs.getReference (i) = (bool) readValue (*this, holder, runtimeType, (juce::uint8) i, inputID);

    // The parameter numbers must match those in setConfiguration, which changes the same members
    // later.
    onValue = (double) readModuleValue (*this, holder, 2);
    offValue = (double) readModuleValue (*this, holder, 3);
}

void XCTLLTON___CComponent::clearConfiguration()
{
    onValue = offValue = 0.0;
}

std::optional<juce::var> XCTLLTON___CComponent::convert (const bool& input) const
{
    return juce::var (input ? onValue : offValue);
}

bool XCTLLTON___CComponent::setConfiguration (juce::uint8 parameterId, const juce::String& value)
{
    switch (parameterId)
    {
        case 2:     onValue = leadingDouble (value); return true;
        case 3:     offValue = leadingDouble (value); return true;
        // False tells XupdateControlParameter to drop the update; this holds for each
        // setConfiguration below.
        default:    return false;
    }
}

//==============================================================================
void XCTLLTOB___CComponent::readStoredValues (juce::var& holder)
{
    onData = bytesOf (readModuleValue (*this, holder, 2));
    offData = bytesOf (readModuleValue (*this, holder, 3));
}

void XCTLLTOB___CComponent::clearConfiguration()
{
    onData.reset();
    offData.reset();
}

std::optional<juce::var> XCTLLTOB___CComponent::convert (const bool& input) const
{
    juce::MemoryBlock copy;
    XUtility::XcopyBytes (copy, input ? onData : offData);
    return juce::var (copy);
}

bool XCTLLTOB___CComponent::setConfiguration (juce::uint8 parameterId, const juce::String& value)
{
    switch (parameterId)
    {
        // Updates bring the bytes as hexadecimal text, whereas readStoredValues takes them from a
        // stored value.
        case 2:     onData = bytesFromHexText (value); return true;
        case 3:     offData = bytesFromHexText (value); return true;
        default:    return false;
    }
}

//==============================================================================
juce::String XCTLNTOL___CComponent::thousandthsText (double value)
{
    // Sign and magnitude are handled apart, so negative values round like positive ones. A small
    // negative value keeps its sign: -0.0004 gives "-0.000".
    const double magnitude = std::abs (value);
    const char* sign = value < 0.0 ? "-" : "";

    // Below 2^53 / 1000 the thousandths are exact integers; beyond, or for an
    // infinity or NaN, printf's own rounding is as good.
    if (magnitude < 9.0e12)
    {
        // For 1.0006 this is floor (1000.6 + 0.5) = 1001, which the next statement splits into 1
        // and 1. The padding turns the second part into "001"; without it the text would be "1.1".
        const auto thousandths = (juce::int64) std::floor (magnitude * 1000.0 + 0.5);
        return juce::String (sign) + juce::String (thousandths / 1000) + "."
             + juce::String (thousandths % 1000).paddedLeft ('0', 3);
    }

    return juce::String (sign) + juce::String (formatted ("%.3f", magnitude));
}

void XCTLNTOL___CComponent::readStoredValues (juce::var& holder)
{
    operatorCode = (int) readModuleValue (*this, holder, 2);
    constant = (double) readModuleValue (*this, holder, 3);
}

void XCTLNTOL___CComponent::clearConfiguration()
{
    // Code 0 is a real operator, equality, so a cleared block compares its input with 0.
    operatorCode = 0;
    constant = 0.0;
}

std::optional<juce::var> XCTLNTOL___CComponent::convert (const double& input) const
{
    // Both sides are cut to thousandths before comparing: 1.0009 becomes 1000 and equals a
    // constant of 1, although thousandthsText reports it as "1.001". Beyond the 32-bit range
    // values merge: 3000000 and 4000000 both saturate and compare as equal.
    const auto v = truncateSaturating (input * 1000.0);
    const auto k = truncateSaturating (constant * 1000.0);
    // The has_value tests stand first because reading an empty optional is undefined; a NaN on
    // either side gives false, even for "Not Equal".
    return juce::var (v.has_value() && k.has_value() && compare (operatorCode, *v, *k));
}

bool XCTLNTOL___CComponent::setConfiguration (juce::uint8 parameterId, const juce::String& value)
{
    switch (parameterId)
    {
        // Stored without a range check; compare answers false for a code it does not know.
        case 2:     operatorCode = leadingInteger (value); return true;
        case 3:     constant = leadingDouble (value); return true;
        default:    return false;
    }
}

juce::String XCTLNTOL___CComponent::inputText (const double& input) const
{
    return thousandthsText (input);
}

//==============================================================================
void XCTLNTOB___CComponent::readStoredValues (juce::var& holder)
{
    dataType = (int) readModuleValue (*this, holder, 2);
    swap = (int) readModuleValue (*this, holder, 3) == 1;
}

void XCTLNTOB___CComponent::clearConfiguration()
{
    dataType = 0;
    swap = false;
}

std::optional<juce::var> XCTLNTOB___CComponent::convert (const double& input) const
{
    const int numBytes = binaryWidth (dataType);
    juce::uint64 bits = 0;

    // A data type outside 0 to 4 emits nothing, so the output keeps its earlier value.
    if (numBytes == 0)
        return std::nullopt;

    if (dataType <= 2)
    {
        // Saturation applies to 32 bits only; narrower types then keep the low bytes. 300 is
        // 0x12C, so data type 0 emits the single byte 2C, and -1 as data type 1 emits FF FF.
        bits = (juce::uint32) truncateSaturating (input).value_or (0);
    }
    else if (dataType == 3)
    {
        const auto single = (float) input;
        juce::uint32 singleBits = 0;
        // Copying the bytes keeps the bit pattern; a cast would convert the number instead. 1.0
        // has the bits 0x3F800000 and is sent as 00 00 80 3F unless swapped.
        std::memcpy (&singleBits, &single, sizeof (single));
        bits = singleBits;
    }
    else
    {
        // Only data type 4 gets here, as binaryWidth has ruled out the others.
        std::memcpy (&bits, &input, sizeof (input));
    }

    return juce::var (bytesOfBits (bits, numBytes, swap));
}

bool XCTLNTOB___CComponent::setConfiguration (juce::uint8 parameterId, const juce::String& value)
{
    switch (parameterId)
    {
        case 2:     dataType = leadingInteger (value); return true;
        case 3:     swap = value == "1"; return true;
        default:    return false;
    }
}

//==============================================================================
juce::MemoryBlock XCTLNTOBS__CComponent::format (double value, int places, int minimumWidth, bool left)
{
    // Both reach the format from outside: held to the definition's ranges, and
    // the text goes into a string as long as it needs.
    places = juce::jlimit (0, maxDecimals, places);
    minimumWidth = juce::jlimit (0, maxWidth, minimumWidth);

    juce::String pattern (left ? "%-" : "%");

    // A width of 0 is left out because printf reads a 0 in this place as the zero-padding flag,
    // not as a width.
    if (minimumWidth != 0)
        pattern << minimumWidth;

    // With 2 places and width 8 the pattern is "%8.2f", which turns 3.14159 into four blanks and
    // "3.14".
    pattern << "." << places << "f";
    const auto text = formatted (pattern.toRawUTF8(), value);
    // The size leaves out the terminator, so the output holds only the visible characters and the
    // padding.
    return { text.data(), text.size() };
}

void XCTLNTOBS__CComponent::readStoredValues (juce::var& holder)
{
    // Kept as read; format holds both numbers to their ranges each time it is used.
    decimals = (int) readModuleValue (*this, holder, 2);
    fieldWidth = (int) readModuleValue (*this, holder, 3);
    leftJustified = (bool) readModuleValue (*this, holder, 4);
}

void XCTLNTOBS__CComponent::clearConfiguration()
{
    decimals = fieldWidth = 0;
    leftJustified = false;
}

std::optional<juce::var> XCTLNTOBS__CComponent::convert (const double& input) const
{
    return juce::var (format (input, decimals, fieldWidth, leftJustified));
}

bool XCTLNTOBS__CComponent::setConfiguration (juce::uint8 parameterId, const juce::String& value)
{
    switch (parameterId)
    {
        case 2:     decimals = leadingInteger (value); return true;
        case 3:     fieldWidth = leadingInteger (value); return true;
        case 4:     leftJustified = leadingInteger (value) == 1; return true;
        default:    return false;
    }
}

//==============================================================================
void XCTLBTOL___CComponent::readStoredValues (juce::var& holder)
{
    // The stored bytes become the last inputs, so an input that still holds the same bytes is not
    // reported again.
    for (int i = 0; i < lastInputs.size(); ++i)
        lastInputs.getReference (i) = bytesOf (readValue (*this, holder, runtimeType, (juce::uint8) i, inputID));

    constantBytes = bytesOf (readModuleValue (*this, holder, 2));
}

void XCTLBTOL___CComponent::clearConfiguration()
{
    constantBytes.reset();
}

std::optional<juce::var> XCTLBTOL___CComponent::convert (const juce::MemoryBlock& input) const
{
    return juce::var (XUtility::XsameBytes (input, constantBytes));
}

bool XCTLBTOL___CComponent::setConfiguration (juce::uint8 parameterId, const juce::String& value)
{
    // The constant is this block's only module parameter; other numbers are refused.
    if (parameterId != 2)
        return false;

    constantBytes = bytesFromHexText (value);
    return true;
}

//==============================================================================
void XCTLBTON___CComponent::readStoredValues (juce::var& holder)
{
    swap = (int) readModuleValue (*this, holder, 2) != 0;
    dataType = (int) readModuleValue (*this, holder, 3);
}

void XCTLBTON___CComponent::clearConfiguration()
{
    swap = false;
    dataType = 0;
}

std::optional<juce::var> XCTLBTON___CComponent::convert (const juce::MemoryBlock& input) const
{
    const int numBytes = binaryWidth (dataType);

    // Never read past the bytes there are: a short stream converts nothing.
    if (numBytes == 0 || input.getSize() < (size_t) numBytes)
        return std::nullopt;

    // The size test above makes this read valid. Bytes beyond the type's width are ignored.
    const auto bits = bitsOfBytes (input, numBytes, swap);

    switch (dataType)
    {
        // The casts narrow to the type's own width and then make it signed, so the byte FF reads
        // as -1; converted directly it would be 255.
        case 0:     return juce::var ((double) (juce::int8) (juce::uint8) bits);
        case 1:     return juce::var ((double) (juce::int16) (juce::uint16) bits);
        case 2:     return juce::var ((double) (juce::int32) (juce::uint32) bits);

        case 3:
        {
            // At width 4 the upper half of bits is zero, so nothing is lost here.
            const auto singleBits = (juce::uint32) bits;
            float single = 0.0f;
            std::memcpy (&single, &singleBits, sizeof (single));
            return juce::var ((double) single);
        }

        // Stands for data type 4 alone, as other values have returned before the switch.
        default:
        {
            double number = 0.0;
            std::memcpy (&number, &bits, sizeof (number));
            return juce::var (number);
        }
    }
}

bool XCTLBTON___CComponent::setConfiguration (juce::uint8 parameterId, const juce::String& value)
{
    switch (parameterId)
    {
        case 2:     swap = value == "1"; return true;
        case 3:     dataType = leadingInteger (value); return true;
        default:    return false;
    }
}

//==============================================================================
void XCTLBSTON__CComponent::readStoredValues (juce::var& holder)
{
    dataType = (int) readModuleValue (*this, holder, 2);
}

void XCTLBSTON__CComponent::clearConfiguration()
{
    dataType = 0;
}

std::optional<juce::var> XCTLBSTON__CComponent::convert (const juce::MemoryBlock& input) const
{
    const auto* bytes = static_cast<const juce::uint8*> (input.getData());
    // Without a zero byte this is the end of the input, so the whole input counts as text.
    const auto* end = std::find (bytes, bytes + input.getSize(), (juce::uint8) 0);

    // The three integer types share one path and are not narrowed: "300" stays 300 even for data
    // type 0.
    if (dataType >= 0 && dataType <= 2)
    {
        // One character per byte, 0x80 to 0xFF standing for U+0080 to U+00FF.
        std::vector<juce::juce_wchar> characters (bytes, end);
        // The UTF-32 pointer carries no length, so the string is read up to this zero.
        characters.push_back (0);
        const juce::String text (juce::CharPointer_UTF32 (characters.data()));
        return juce::var ((double) XUtility::XreadLeadingInteger (text));
    }

    // No byte above 0x7F can belong to a number, so the bytes read as they stand.
    const double number = XUtility::readLeadingDouble (reinterpret_cast<const char*> (bytes),
                                                       reinterpret_cast<const char*> (end));

    // The detour through float rounds to single precision: "0.1" comes out as the single nearest
    // to 0.1, widened back to double.
    if (dataType == 3)
        return juce::var ((double) (float) number);

    if (dataType == 4)
        return juce::var (number);

    // An unknown data type discards the number just read and emits nothing.
    return std::nullopt;
}

bool XCTLBSTON__CComponent::setConfiguration (juce::uint8 parameterId, const juce::String& value)
{
    if (parameterId != 2)
        return false;

    // Any integer is accepted; convert emits nothing while it lies outside 0 to 4.
    dataType = leadingInteger (value);
    return true;
}

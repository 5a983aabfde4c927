/*
 * Turns a number into text under a format that is checked before snprintf sees it. formatDouble
 * and formatInteger ask isUsable first, then go through formatWith, or through copyText with the
 * default form when the format is refused. Both routes report text that does not fit as -1 and
 * leave the destination untouched.
 */
#include "thirdparty/GenericNumberFormat.h"

#include "foundation/XGeneralNumberText.h"

#include <cstdio>
#include <cstring>

namespace GenericNumberFormat
{
namespace
{
    /** Reads the digits at text[i] as a number, stopping once it passes limit. */
    int readDigits (const char* text, size_t& i, int limit)
    {
        int number = 0;

        while (text[i] >= '0' && text[i] <= '9')
        {
            // Growth stops once the number has passed the limit, so a long run of digits cannot
            // overflow: with a limit of 1024, "99999999" stays at 9999. The remaining digits are
            // still skipped, which leaves i at the character after them.
            if (number <= limit)
                number = number * 10 + (text[i] - '0');

            ++i;
        }

        return number;
    }

    int copyText (const juce::String& text, juce::uint8* destination, int room)
    {
        const auto length = (int) text.getNumBytesAsUTF8();

        if (length > room)
            return -1;

        std::memcpy (destination, text.toRawUTF8(), (size_t) length);
        return length;
    }

    template <typename Number>
    int formatWith (const juce::String& format, Number value, juce::uint8* destination, int room)
    {
        // One byte more than the room, for the terminator that is not kept.
        char text[maxFieldWidth * 2 + 2];
        // A room of 10 gives a size of 11, so ten characters and the terminator fit; the size
        // never exceeds the local array.
        const int size = juce::jmin (room, (int) sizeof (text) - 1) + 1;

        // isUsable has checked that the format holds one conversion of Number's class and nothing else.
        const int length = std::snprintf (text, (size_t) size, format.toRawUTF8(), value);

        // snprintf returns the length the whole text needs, so a length of size or more means it
        // was cut.
        if (length < 0 || length >= size)
            return -1;

        std::memcpy (destination, text, (size_t) length);
        return length;
    }
}

bool isUsable (const juce::String& format, bool forDouble)
{
    const char* text = format.toRawUTF8();
    const char* conversions = forDouble ? "feEgG" : "di";
    int found = 0;

    for (size_t i = 0; text[i] != 0;)
    {
        if (text[i] != '%')
        {
            ++i;
            continue;
        }

        // A doubled percent sign prints one character and takes no argument, so it does not count
        // as a conversion.
        if (text[i + 1] == '%')
        {
            i += 2;
            continue;
        }

        ++i;
        bool alternateForm = false;

        // strchr also finds the terminating zero of its list, so the end of the text must be
        // tested first.
        while (text[i] != 0 && std::strchr ("-+ #0", text[i]) != nullptr)
            alternateForm = alternateForm || text[i++] == '#';

        if (readDigits (text, i, maxFieldWidth) > maxFieldWidth)
            return false;

        // A point without digits passes as precision 0, as printf reads it.
        if (text[i] == '.')
        {
            ++i;

            if (readDigits (text, i, maxFieldWidth) > maxFieldWidth)
                return false;
        }

        // '#' is defined for the floating conversions only.
        if (text[i] == 0 || std::strchr (conversions, text[i]) == nullptr || (alternateForm && ! forDouble))
            return false;

        ++i;

        // A second conversion would make snprintf read an argument that is not passed.
        if (++found > 1)
            return false;
    }

    return found == 1;
}

int formatDouble (const juce::String& format, double value, juce::uint8* destination, int room)
{
    if (isUsable (format, true))
        return formatWith (format, value, destination, room);

    return copyText (XUtility::XformatGeneralNumber (value), destination, room);
}

int formatInteger (const juce::String& format, juce::int32 value, juce::uint8* destination, int room)
{
    if (isUsable (format, false))
        return formatWith (format, (int) value, destination, room);

    return copyText (juce::String (value), destination, room);
}
}

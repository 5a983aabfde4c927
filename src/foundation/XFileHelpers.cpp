#include "foundation/XFileHelpers.h"
#include "foundation/BackupRotation.h"
#include "foundation/RegularFileReading.h"
#include "foundation/XChecksums.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XTextLookup.h"
#include "foundation/XUtf8Decoding.h"
#include "foundation/XValueTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace XUtility
{
namespace
{
    constexpr int cannotOpenFileMessageRow = 401;
    constexpr int noCoefficientDataMessageRow = 402;
    constexpr int coefficientCountMessageRow = 403;
    constexpr int tooManyCoefficientsMessageRow = 404;

    // A coefficient file is a few thousand numbers as text.
    constexpr juce::int64 maxCoefficientFileBytes = 16 * 1024 * 1024;

    bool isReadableFile (const juce::File& file)
    {
        return isRegularFile (file);
    }

    // The version comes out of a file we did not write; keep it a plain file-name piece.
    juce::String makeVersionSafeForFileName (const juce::String& versionText)
    {
        juce::String safe;
        safe.preallocateBytes (versionText.getNumBytesAsUTF8());

        for (auto c : versionText)
        {
            const bool unsafe = c == '/' || c == '\\' || c < 0x20 || c == 0x7F;
            safe << juce::String::charToString (unsafe ? static_cast<juce::juce_wchar> ('_') : c);
        }

        return safe;
    }

    bool isNumberStart (juce::uint8 c) noexcept
    {
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    }

    bool isNumberSeparator (juce::uint8 c) noexcept
    {
        return c == '\n' || c == '\r' || c == ' ' || c == ',';
    }

    // Narrows as IEEE 754 does (round to nearest, overflow to infinity) without
    // relying on an out-of-range conversion, which C++ leaves undefined.
    float narrowToFloat (double value) noexcept
    {
        constexpr double largest = std::numeric_limits<float>::max();
        const double magnitude = std::fabs (value);

        if (std::isnan (value) || magnitude <= largest)
            return static_cast<float> (value);

        // Halfway between the largest float and 2^128: below it the value rounds down.
        const double overflowThreshold = std::ldexp (1.0, 128) - std::ldexp (1.0, 103);
        const float narrowed = magnitude < overflowThreshold ? std::numeric_limits<float>::max()
                                                             : std::numeric_limits<float>::infinity();
        return value < 0 ? -narrowed : narrowed;
    }

    std::vector<float> scanCoefficients (const juce::uint8* bytes, size_t size)
    {
        std::vector<float> values;
        size_t i = 0;

        while (i < size)
        {
            if (! isNumberStart (bytes[i]))
            {
                ++i;
                continue;
            }

            const size_t start = i++;
            bool dropped = false;

            while (i < size && ! isNumberSeparator (bytes[i]))
            {
                if (bytes[i++] > 0x7F)
                {
                    dropped = true;
                    break;
                }
            }

            if (! dropped)
            {
                const auto* text = reinterpret_cast<const char*> (bytes);
                values.push_back (narrowToFloat (readLeadingDouble (text + start, text + i)));
            }
        }

        return values;
    }
}

juce::String XgetFileMD5HexString (const juce::File& file)
{
    juce::MemoryBlock data;

    if (readRegularFile (file, maxDigestFileBytes, data) != RegularFileRead::read || data.isEmpty())
        return {};

    return XgetMD5HexString (data.getData(), data.getSize());
}

bool XverifyFileHash (const juce::File& file)
{
    if (! isReadableFile (file))
        return false;

    const auto& shared = XgetSharedTexts();
    juce::MemoryBlock bytes;

    if (readRegularFile (file, maxDigestFileBytes, bytes) != RegularFileRead::read)
        return false;

    // Imported files may hold any bytes; JUCE's own text loading takes some
    // ill-formed UTF-8 (C0 80, ED A0 80) as it stands.
    const auto text = textFromFileBytes (bytes.getData(), bytes.getSize());
    const int attributeStart = text.indexOf (shared.fileHashAttribute);

    if (attributeStart < 0)
        return false;

    // The value begins after the name, the equals sign and the opening quote.
    const int valueStart = attributeStart + shared.fileHashAttribute.length() + 2;
    const int digestLength = shared.fileHashPlaceholder.length();

    if (valueStart + digestLength > text.length())
        return false;

    const auto stored = text.substring (valueStart, valueStart + digestLength);
    const auto blanked = text.replaceSection (valueStart, digestLength, shared.fileHashPlaceholder);

    return XgetMD5HexString (blanked.toRawUTF8(), blanked.getNumBytesAsUTF8()) == stored;
}

bool XrotateBackupFiles (const juce::File& file)
{
    BackupRotation rotation (file);
    return rotation.copyFile() && rotation.rotate();
}

void XbackupFileWithVersion (const juce::File& file, const juce::String& versionText)
{
    const auto fullPath = file.getFullPathName();

    if (fullPath.isEmpty())
        return;

    const juce::File target (fullPath + "_" + makeVersionSafeForFileName (versionText));

    if (target.exists())
        target.deleteFile();

    file.copyFileTo (target);
}

bool XloadFIRCoefficientsFile (const juce::File& file, juce::MemoryBlock& coefficients,
                               int maxCoefficients, juce::String& errorText)
{
    auto& texts = XTextLookup::XgetInstance();

    if (! isReadableFile (file))
    {
        errorText = texts.XgetMessageText (cannotOpenFileMessageRow) + file.getFullPathName();
        return false;
    }

    juce::MemoryBlock data;

    // What cannot be read counts as a file without numbers, as an empty one does.
    if (readRegularFile (file, maxCoefficientFileBytes, data) != RegularFileRead::read)
        data.reset();

    const auto values = scanCoefficients (static_cast<const juce::uint8*> (data.getData()), data.getSize());

    // An infinite or undefined tap would silence the filter or fill it with noise.
    const auto allFinite = std::all_of (values.begin(), values.end(), [] (float v) { return std::isfinite (v); });

    if (values.empty() || ! allFinite)
    {
        errorText = texts.XgetMessageText (noCoefficientDataMessageRow);
        return false;
    }

    const auto count = values.size();

    if (count > static_cast<size_t> (juce::jmax (0, maxCoefficients)))
    {
        errorText = texts.XgetMessageText (coefficientCountMessageRow) + juce::String (static_cast<juce::uint64> (count))
                      + texts.XgetMessageText (tooManyCoefficientsMessageRow);
        return false;
    }

    juce::MemoryBlock result (count * 4);
    auto* out = static_cast<juce::uint8*> (result.getData());

    for (const auto value : values)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &value, sizeof (bits));

        *out++ = static_cast<juce::uint8> (bits >> 24);
        *out++ = static_cast<juce::uint8> (bits >> 16);
        *out++ = static_cast<juce::uint8> (bits >> 8);
        *out++ = static_cast<juce::uint8> (bits);
    }

    coefficients.swapWith (result);
    return true;
}
}

/*
 * Answers rack protocol frames from memory, so that what was uploaded or set can be read back. A
 * frame is first split into a command and its segments, with binary values decoded on the way;
 * then the lock is taken and answerLocked picks the reply by command. Blocks, files and values
 * live in separate maps, and a netlist upload also feeds the values. The private helpers take no
 * lock themselves and rely on answer holding it, while the public getters lock and return copies.
 */
#include "XFakeRackStore.h"

#include "foundation/XSegmentBuffer.h"

#include <juce_cryptography/juce_cryptography.h>


namespace
{
    // The mask equals the end byte. Coding leaves no zero before the XOR, so no coded byte can
    // come out as 0x0D and a CR cannot occur inside a binary value.
    constexpr juce::uint8 escapeByte = 0x1B, endByte = 0x0D, codingMask = 0x0D;
    // The code byte holds the run length plus one, so 254 is the longest run that fits: 254 + 1 =
    // 255.
    constexpr size_t longestRun = 254;
    constexpr size_t presetRecordBytes = 80;

    enum class Kind { numeric, text, binary };

    // Decides how answer finds the end of a value: binary runs to the closing CR, text stops at
    // ';' or a zero byte, numeric at ';' alone. A command in neither list counts as numeric, so
    // its frame must still parse as segments before answerLocked can leave it unanswered.
    Kind kindOf (const juce::String& command)
    {
        static const std::set<juce::String> binary { "Upload", "Download", "UploadFile", "DownloadFile", "ProjectGroup" };
        static const std::set<juce::String> text { "GetStr", "SetStr", "GetFileInfo", "DeleteFile", "Run", "UpdateStr" };
        return binary.count (command) > 0 ? Kind::binary : text.count (command) > 0 ? Kind::text : Kind::numeric;
    }

    void append (XFakeRackStore::Bytes& bytes, const juce::String& text)
    {
        const auto* utf8 = text.toRawUTF8();
        // The byte count leaves out the terminating zero, so none slips into the frame.
        bytes.insert (bytes.end(), utf8, utf8 + text.getNumBytesAsUTF8());
    }

    juce::String textOf (const XFakeRackStore::Bytes& bytes)
    {
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes.data()), (int) bytes.size());
    }

    juce::String md5Of (const XFakeRackStore::Bytes& bytes)
    {
        return juce::MD5 (bytes.data(), bytes.size()).toHexString();
    }

    XFakeRackStore::Bytes ok()      { return XFakeRackDevice::frame ("Ok"); }
    XFakeRackStore::Bytes error()   { return XFakeRackDevice::frame ("Error"); }

    XFakeRackStore::Bytes binaryReply (const juce::String& target, const XFakeRackStore::Bytes& value)
    {
        XFakeRackStore::Bytes bytes { escapeByte };
        append (bytes, "Ok " + target + ":");
        const auto coded = XFakeRackStore::encodeBinary (value);
        bytes.insert (bytes.end(), coded.begin(), coded.end());
        bytes.push_back (endByte);
        return bytes;
    }

    /** A file target "path[start end length]" split up; false for another form. */
    bool readRange (const juce::String& target, juce::String& path, juce::int64& start, juce::int64& end, juce::int64& length)
    {
        // The last bracket counts, so a path may hold brackets of its own. A missing bracket (-1)
        // and an empty path (0) are both turned down below.
        const auto open = target.lastIndexOfChar ('[');

        if (open <= 0 || ! target.endsWithChar (']'))
            return false;

        const auto numbers = juce::StringArray::fromTokens (target.substring (open + 1, target.length() - 1), " ", {});

        if (numbers.size() != 3)
            return false;

        path = target.substring (0, open);
        start = numbers[0].getLargeIntValue();
        end = numbers[1].getLargeIntValue();
        length = numbers[2].getLargeIntValue();
        // The outputs are already written when this check fails, so they mean something only on
        // true. The range is half open: "/a[0 4 10]" gives path "/a" and bytes 0 to 3 of a file of
        // 10.
        return 0 <= start && start <= end && end <= length;
    }
}

//==============================================================================
XFakeRackStore::Bytes XFakeRackStore::encodeBinary (const Bytes& raw)
{
    // Each pass writes one code byte and the run behind it; the zero that ended the run is
    // implied, not written. Example: 41 00 42 becomes 0F 4C 0F 4F, where 0F is (1 + 1) ^ 0D and 4C
    // is 41 ^ 0D.
    Bytes coded;
    size_t i = 0;

    for (;;)
    {
        size_t run = 0;

        while (i + run < raw.size() && run < longestRun && raw[i + run] != 0)
            ++run;

        coded.push_back ((juce::uint8) ((run + 1) ^ codingMask));

        for (size_t k = 0; k < run; ++k)
            coded.push_back ((juce::uint8) (raw[i + k] ^ codingMask));

        i += run;

        // A full run stands without a zero behind it; a shorter one ends at a zero (or at the end).
        if (run < longestRun)
        {
            // A zero at the very end does not stop here. It is skipped and the next pass writes an
            // empty run, so a single zero becomes 0C 0C, while empty input becomes just 0C.
            if (i == raw.size())
                return coded;

            ++i;
        }
    }
}

bool XFakeRackStore::decodeBinary (const juce::uint8* coded, size_t length, Bytes& raw)
{
    raw.clear();
    size_t i = 0;

    while (i < length)
    {
        const size_t block = (size_t) (coded[i++] ^ codingMask);

        // A code of 0 would mean a run of -1 bytes, and a run must not reach past the coded bytes.
        // On failure raw keeps what was decoded so far.
        if (block == 0 || i + block - 1 > length)
            return false;

        for (size_t k = 0; k < block - 1; ++k)
            raw.push_back ((juce::uint8) (coded[i + k] ^ codingMask));

        i += block - 1;

        // A run shorter than 254 had a zero behind it, unless it is the last one, where the input
        // simply ended. Dropping the second test would add a zero to every value that ends in a
        // short run.
        if (block <= longestRun && i < length)
            raw.push_back (0);
    }

    return true;
}

XFakeRackStore::Bytes XFakeRackStore::updateFrame (const juce::String& target, const juce::String& value)
{
    return XFakeRackDevice::frame ("Update", target + ":" + value);
}

//==============================================================================
XFakeRackStore::Bytes XFakeRackStore::answer (const Bytes& frame)
{
    if (frame.size() < 3 || frame.front() != escapeByte || frame.back() != endByte)
        return error();

    // Without a blank the search stops at the CR: the whole body is then the command, and the
    // segment loop does not run.
    const auto blank = std::find (frame.begin() + 1, frame.end() - 1, (juce::uint8) ' ');
    const auto command = textOf (Bytes (frame.begin() + 1, blank));
    const auto kind = kindOf (command);
    std::vector<Segment> segments;

    // Segments "target:value" joined by ';'; a binary value is the last one and runs to the CR.
    for (auto position = blank == frame.end() - 1 ? blank : blank + 1; position < frame.end() - 1;)
    {
        const auto colon = std::find (position, frame.end() - 1, (juce::uint8) ':');

        // Each segment needs a target starting with '/' and a colon before the CR. One bad segment
        // rejects the whole frame, and nothing has been stored by then.
        if (*position != '/' || colon == frame.end() - 1)
            return error();

        Segment segment { textOf (Bytes (position, colon)), {} };
        auto valueEnd = colon + 1;

        if (kind == Kind::binary)
        {
            // An empty value is fine: the pointer then stands on the CR and the length is 0, which
            // decodes to no bytes.
            if (! decodeBinary (&*(colon + 1), (size_t) (frame.end() - 1 - (colon + 1)), segment.value))
                return error();

            valueEnd = frame.end() - 1;
        }
        else
        {
            while (valueEnd < frame.end() - 1 && *valueEnd != ';' && (kind != Kind::text || *valueEnd != 0))
                ++valueEnd;

            segment.value.assign (colon + 1, valueEnd);

            // Steps over the zero that closes a text, so that the ';' behind it is seen as the
            // separator.
            if (kind == Kind::text && valueEnd < frame.end() - 1 && *valueEnd == 0)
                ++valueEnd;
        }

        segments.push_back (std::move (segment));
        position = valueEnd < frame.end() - 1 && *valueEnd == ';' ? valueEnd + 1 : valueEnd;
    }

    // Parsing touches no shared state, so the lock is taken only now and held for the whole
    // command.
    const juce::ScopedLock sl (lock);
    return answerLocked (command, segments);
}

XFakeRackStore::Bytes XFakeRackStore::answerLocked (const juce::String& command, const std::vector<Segment>& segments)
{
    if (command == "Run" || command == "ProjectGroup" || command == "Subscribe" || command == "Unsubscribe"
        || command == "Lock" || command == "Unlock")
        return ok();

    if (command == "Set" || command == "SetStr")
    {
        for (const auto& segment : segments)
            values[segment.target] = textOf (segment.value);

        return ok();
    }

    if (command == "Get" || command == "GetStr")
    {
        XFakeRackDevice::Segments read;

        for (const auto& segment : segments)
        {
            const auto found = values.find (segment.target);
            // Targets never set are still listed, so the reply has one entry for each requested
            // segment, in the order asked.
            read.push_back ({ segment.target, found != values.end() ? found->second : juce::String (command == "Get" ? "0" : "") });
        }

        if (command == "GetStr")
            return XFakeRackDevice::textFrame ("Ok", read);

        juce::StringArray texts;

        for (const auto& [target, value] : read)
            texts.add (target + ":" + value);

        return XFakeRackDevice::frame ("Ok", texts.joinIntoString (";"));
    }

    // The commands below work on exactly one target. With another number of segments the known
    // ones report an error, while an unknown command returns no bytes, which tells the caller that
    // it is not answered here.
    if (segments.size() != 1)
        return command == "DeleteFile" || command == "Upload" || command == "Download" || command == "UploadFile"
                   || command == "DownloadFile" || command == "GetFileInfo" ? error() : Bytes();

    const auto& target = segments.front().target;

    if (command == "Upload")
    {
        blocks[target] = segments.front().value;

        // The netlist is kept as a block as well, so it can be downloaded again byte for byte.
        if (target == "/Dev/Netlist")
            takeParameters (segments.front().value);

        return ok();
    }

    if (command == "Download")
    {
        // These two targets are built from the current state on every request and come before the
        // block lookup, so a block uploaded under either name would not be the one returned.
        if (target == "/Dev/PresetInfo")
            return binaryReply (target, presetInformation());

        if (target == "/Dev/CurrentValue")
            return binaryReply (target, currentValues());

        const auto found = blocks.find (target);
        return found != blocks.end() ? binaryReply (target, found->second) : error();
    }

    if (command == "GetFileInfo")
    {
        const auto found = files.find (target);

        if (found == files.end())
            return error();

        return XFakeRackDevice::textFrame ("Ok", { { "/CPU/File/Info/size", juce::String ((juce::int64) found->second.size()) },
                                                   { "/CPU/File/Info/hash", md5Of (found->second) } });
    }

    if (command == "DeleteFile")
    {
        files.erase (target);
        return ok();
    }

    juce::String path;
    juce::int64 start = 0, end = 0, length = 0;

    if ((command == "UploadFile" || command == "DownloadFile") && ! readRange (target, path, start, end, length))
        return error();

    if (command == "UploadFile")
    {
        auto& file = files[path];
        // Each chunk names the full length, so the first one sizes the file with zeros and later
        // ones keep the bytes already there. Chunks may come in any order as long as they name the
        // same length.
        file.resize ((size_t) length);
        const auto& chunk = segments.front().value;

        // Together with readRange's end <= length, this keeps the copy below inside the file.
        if ((juce::int64) chunk.size() != end - start)
            return error();

        std::copy (chunk.begin(), chunk.end(), file.begin() + start);
        return ok();
    }

    if (command == "DownloadFile")
    {
        const auto found = files.find (path);

        // Only the end is checked against the stored file; the length named in the request is not
        // compared with its size.
        if (found == files.end() || (juce::int64) found->second.size() < end)
            return error();

        return binaryReply (target, Bytes (found->second.begin() + start, found->second.begin() + end));
    }

    return {};
}

XFakeRackStore::ParameterSection XFakeRackStore::readParameterSection (const Bytes& netlist, size_t sectionOffset)
{
    ParameterSection section;

    if (sectionOffset >= netlist.size())
        return section;

    // Read as the application reads it: segments "path:value" joined by ';' up to a CR,
    // a text value ending at a zero byte, which control-logic values and typed values
    // (a script with its own ';' and line ends) always do.
    const auto* data = netlist.data() + sectionOffset;
    const auto length = (int) (netlist.size() - sectionOffset);
    int position = 0, targetLength = 0, valueLength = 0;
    const juce::uint8* target = nullptr;
    const juce::uint8* value = nullptr;

    while (XUtility::XgetNextStringSegmentFromBuffer (data, length, position, target, targetLength, value, valueLength))
    {
        const auto name = textOf (Bytes (target, target + targetLength));
        // Index of the byte behind the value, the 1 being the colon. For "/a:xy" at index 0 that
        // is 0 + 2 + 1 + 2 = 5; a zero there marks the value as a text.
        const auto valueEnd = (int) (target - data) + targetLength + 1 + valueLength;
        section.values[name] = value != nullptr ? textOf (Bytes (value, value + valueLength)) : juce::String();

        if (valueEnd < length && data[valueEnd] == 0)
            section.textTargets.insert (name);
    }

    return section;
}

void XFakeRackStore::takeParameters (const Bytes& netlist)
{
    // The uploaded section is replaced as a whole, but its values are laid over the existing ones:
    // targets that the new netlist does not name keep their values.
    uploadedParameters = readParameterSection (netlist, parameterSection);

    for (const auto& [target, value] : uploadedParameters.values)
        values[target] = value;

    // Text targets add up over uploads, so a value left from an earlier netlist is still reported
    // as a text.
    textParameters.insert (uploadedParameters.textTargets.begin(), uploadedParameters.textTargets.end());
}

std::map<juce::String, juce::String> XFakeRackStore::getUploadedParameters() const
{
    const juce::ScopedLock sl (lock);
    return uploadedParameters.values;
}

XFakeRackStore::Bytes XFakeRackStore::presetInformation() const
{
    // A device lists the header of every preset record it keeps, as the record holds it:
    // its index, its data size, its name and its hash.
    Bytes records;

    for (const auto& [target, data] : blocks)
        if (target.startsWith ("/Dev/Preset/") && data.size() >= presetRecordBytes)
            records.insert (records.end(), data.begin(), data.begin() + (std::ptrdiff_t) presetRecordBytes);

    return records;
}

XFakeRackStore::Bytes XFakeRackStore::currentValues() const
{
    // The parameters' values, each closed by ';' (a text value by a zero byte first).
    Bytes list;

    for (const auto& [target, value] : values)
    {
        // Device and system targets can be in the same map through Set, but they are not
        // parameters of the design.
        if (target.startsWith ("/Dev/") || target.startsWith ("/Sys/"))
            continue;

        append (list, target + ":" + value);

        // With "/a" at 5 and a text "/b" at hi, the list reads "/a:5;/b:hi", a zero byte, then
        // ";".
        if (textParameters.count (target) > 0)
            list.push_back (0);

        list.push_back (';');
    }

    return list;
}

void XFakeRackStore::clear()
{
    // One lock over all five members, so no answer sees a half-forgotten design.
    const juce::ScopedLock sl (lock);
    blocks.clear();
    files.clear();
    values.clear();
    uploadedParameters = {};
    textParameters.clear();
}

XFakeRackStore::Bytes XFakeRackStore::getBlock (const juce::String& target) const
{
    const juce::ScopedLock sl (lock);
    const auto found = blocks.find (target);
    return found != blocks.end() ? found->second : Bytes();
}

XFakeRackStore::Bytes XFakeRackStore::getFile (const juce::String& path) const
{
    const juce::ScopedLock sl (lock);
    const auto found = files.find (path);
    return found != files.end() ? found->second : Bytes();
}

juce::String XFakeRackStore::getValue (const juce::String& target) const
{
    const juce::ScopedLock sl (lock);
    const auto found = values.find (target);
    // Unlike a Get frame, which answers "0" for a target never set, this gives an empty string,
    // the same as for a stored empty text.
    return found != values.end() ? found->second : juce::String();
}

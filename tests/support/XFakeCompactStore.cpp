/*
 * Plays the memory of a compact DSP device: it takes a received TCP frame, updates or reads the
 * stored design, and returns reply bytes built by the owning device. Control runs from answer,
 * which checks the frame and takes the lock, into answerLocked, which handles fixed commands first
 * and then treats the rest as segment transfers described by a table. Uploads gather in incoming
 * and move to images at the end command, so reads see the previous image until then. The private
 * helpers expect the lock to be held already, while the public queries take it themselves.
 */
#include "XFakeCompactStore.h"

#include <algorithm>

namespace
{
    using Bytes = XFakeCompactStore::Bytes;

    constexpr juce::uint8 cpuPayload = 1;
    // Payload starts at byte 19 and its command, preset and sequence take six bytes, so data
    // begins at 19 + 6 = 25.
    constexpr size_t dataOffset = 25;
    constexpr size_t hashWidth = 32;
    constexpr size_t recordBytes = 20992;
    constexpr size_t recordNameOffset = 1, recordHashOffset = 33;
    constexpr juce::uint16 presetCount = 70;
    constexpr int presetsPerInformation = 10;

    namespace Command
    {
        constexpr juce::uint16 presetLoadBegin = 44;
        constexpr juce::uint16 presetInformation = 15, presetMask = 16, netlistInformation = 17,
                               loadNetlistInformation = 18, schematicInformation = 25, loadSchematicInformation = 26,
                               nameChange = 11, netlistRun = 39, presetRecall = 49, clearUserData = 73, action = 80;
    }

    juce::uint16 readUInt16 (const Bytes& frame, size_t offset)
    {
        // A field that doesn't fit inside the frame reads as 0 instead of running past the end.
        // The first byte is the high one: 0x01, 0x02 gives 258.
        return offset + 1 < frame.size() ? (juce::uint16) ((frame[offset] << 8) | frame[offset + 1]) : juce::uint16 { 0 };
    }

    void putUInt16 (Bytes& bytes, juce::uint16 value)
    {
        bytes.push_back ((juce::uint8) (value >> 8));
        bytes.push_back ((juce::uint8) value);
    }

    void putUInt32 (Bytes& bytes, juce::uint32 value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back ((juce::uint8) (value >> shift));
    }

    /** A fixed-width text field: its bytes, cut or padded with zeros. */
    void putText (Bytes& bytes, const juce::String& text, size_t width)
    {
        const auto* utf8 = text.toRawUTF8();
        // The length is counted in UTF-8 bytes, not characters. A text that fills the width
        // exactly gets no terminating zero, so a reader must stop at the width too.
        const auto length = std::min (width, text.getNumBytesAsUTF8());
        bytes.insert (bytes.end(), utf8, utf8 + length);
        bytes.insert (bytes.end(), width - length, 0);
    }

    /** A text field read up to its first 0x00 or 0xFF byte. */
    juce::String readText (const Bytes& bytes, size_t offset, size_t width)
    {
        size_t end = offset;

        // Stopping at 0xFF as well as 0 makes a field filled with 0xFF read as empty text.
        while (end < bytes.size() && end < offset + width && bytes[end] != 0 && bytes[end] != 0xFF)
            ++end;

        return end > offset ? juce::String::fromUTF8 ((const char*) bytes.data() + offset, (int) (end - offset)) : juce::String();
    }

    Bytes header (juce::uint16 command, juce::uint16 preset, juce::uint16 sequence)
    {
        Bytes payload;
        putUInt16 (payload, command);
        putUInt16 (payload, preset);
        putUInt16 (payload, sequence);
        return payload;
    }
}

//==============================================================================
const XFakeCompactStore::Kind* XFakeCompactStore::findKind (juce::uint16 command)
{
    // The table is static because callers keep a pointer into it. Columns follow the order of
    // Kind's members, and loadBegin doubles as the image key, so uploads and reads of one kind
    // meet at the same entry.
    static const Kind kinds[] = {
        { 20, 22, 24, 19, 21, 23, 1024 },   // netlist
        { 28, 30, 32, 27, 29, 31, 512 },    // schematic
        { 44, 46, 48, 43, 45, 47, 512 },    // presets, and the current values as slot 70
        { 81, 83, 85, 82, 84, 86, 512 }     // third-party block
    };

    for (const auto& kind : kinds)
        if (command == kind.loadBegin || command == kind.loadData || command == kind.loadEnd
            || command == kind.readBegin || command == kind.readData || command == kind.readEnd)
            return &kind;

    return nullptr;
}

std::optional<Bytes> XFakeCompactStore::answer (const Bytes& frame)
{
    // The size test comes first because it makes reading byte 17 valid. 26 bytes is the smallest
    // frame with a full command header and an end byte, which also keeps the data range in
    // answerLocked from being inverted.
    if (frame.size() < dataOffset + 1 || frame[17] != cpuPayload || XFakeCompactDevice::frameLengthOf (frame) + 2 != frame.size())
        return std::nullopt;

    const juce::ScopedLock sl (lock);
    return answerLocked (frame, readUInt16 (frame, 19), readUInt16 (frame, 21));
}

std::optional<Bytes> XFakeCompactStore::answerLocked (const Bytes& frame, juce::uint16 command, juce::uint16 preset)
{
    const auto acknowledged = [&] { return owner.acknowledgement (frame, 0); };

    switch (command)
    {
        case Command::netlistInformation:       return informationReply (frame, command, netlist);
        case Command::schematicInformation:     return informationReply (frame, command, schematic);
        case Command::loadNetlistInformation:   netlist = readInformation (frame); return acknowledged();
        case Command::loadSchematicInformation: schematic = readInformation (frame); return acknowledged();
        case Command::presetInformation:        return presetInformationReply (frame, preset);
        case Command::presetRecall:             recalledPreset = preset; return acknowledged();
        // recalledPreset stays set, but its image is gone, so the current values read as zeros
        // until that preset is loaded again.
        case Command::clearUserData:            images.clear(); netlist = {}; schematic = {}; return acknowledged();
        case Command::presetMask:
        case Command::nameChange:
        case Command::netlistRun:
        case Command::action:                   return acknowledged();
        default:                                break;
    }

    const auto* kind = findKind (command);

    if (kind == nullptr)
        return std::nullopt;

    // Keyed by the load-begin command whichever command of the kind arrived, so a read finds what
    // the load stored.
    const ImageKey key { kind->loadBegin, preset };
    const auto segment = readUInt16 (frame, 23);

    if (command == kind->loadBegin)
    {
        // Starting again drops a half-finished upload; the finished image under the same key is
        // untouched.
        incoming[key].clear();
    }
    else if (command == kind->loadData)
    {
        auto& image = incoming[key];
        // The place comes from the segment number, not from arrival order. Netlist segment 3 lands
        // at 3 * 1024 = 3072, and a repeated segment overwrites its earlier bytes.
        const auto offset = (size_t) segment * kind->segmentSize;
        // Leaves out the frame's end byte, which would otherwise become part of the image.
        const Bytes data (frame.begin() + (std::ptrdiff_t) dataOffset, frame.end() - 1);

        // Grows but never shrinks, so a late lower segment can't cut off a higher one. Gaps hold
        // zeros until their segment comes, and a short last segment ends the image at its own last
        // byte.
        if (image.size() < offset + data.size())
            image.resize (offset + data.size(), 0);

        std::copy (data.begin(), data.end(), image.begin() + (std::ptrdiff_t) offset);
    }
    else if (command == kind->loadEnd)
    {
        // An end command without a preceding begin or data stores an empty image, replacing an
        // earlier one.
        images[key] = std::move (incoming[key]);
        incoming.erase (key);
    }
    else if (command == kind->readData)
    {
        return segmentReply (frame, *kind, preset, segment);
    }

    // Reached by the load commands and by read begin and read end, which change no state.
    return acknowledged();
}

XFakeCompactStore::Information XFakeCompactStore::readInformation (const Bytes& frame)
{
    Information information;
    // Two big-endian halves: 0x0001 and 0x0200 give 0x00010200, or 66048.
    information.size = (juce::uint32) ((readUInt16 (frame, dataOffset) << 16) | readUInt16 (frame, dataOffset + 2));
    information.hash = readText (frame, dataOffset + 4, hashWidth);
    return information;
}

Bytes XFakeCompactStore::informationReply (const Bytes& frame, juce::uint16 command, const Information& information) const
{
    auto payload = header (command, 0, 0);
    putUInt32 (payload, information.size);
    putText (payload, information.hash, hashWidth);
    return owner.reply (frame, cpuPayload, 0, payload);
}

Bytes XFakeCompactStore::presetInformationReply (const Bytes& frame, juce::uint16 firstPreset) const
{
    Bytes payload;

    // Each entry takes 6 + 1 + 32 + 32 = 71 bytes, so the ten make a 710-byte payload. A request
    // starting at 65 can show presets 65 to 69 as held; 70 to 74 are reported absent.
    for (int k = 0; k < presetsPerInformation; ++k)
    {
        const auto preset = (juce::uint16) (firstPreset + k);
        const auto found = images.find ({ Command::presetLoadBegin, preset });
        // A record counts as held when its first byte is 0. The emptiness test must precede that
        // access, since an upload may have stored no bytes.
        const bool held = preset < presetCount && found != images.end() && ! found->second.empty() && found->second[0] == 0;
        const auto block = header (Command::presetInformation, preset, 0);
        payload.insert (payload.end(), block.begin(), block.end());
        payload.push_back (held ? 0 : 0xFF);
        putText (payload, held ? readText (found->second, recordNameOffset, hashWidth) : juce::String(), hashWidth);
        putText (payload, held ? readText (found->second, recordHashOffset, hashWidth) : juce::String(), hashWidth);
    }

    return owner.reply (frame, cpuPayload, 0, payload);
}

Bytes XFakeCompactStore::segmentReply (const Bytes& frame, const Kind& kind, juce::uint16 preset, juce::uint16 segment) const
{
    const auto image = imageOf (kind, preset);
    const auto offset = (size_t) segment * kind.segmentSize;
    auto payload = header (readUInt16 (frame, 19), preset, segment);

    // The reply has the full segment size whatever is stored. For a 1100-byte netlist, segment 1
    // carries 76 stored bytes and 948 zeros, and segment 2 is all zeros.
    for (size_t i = 0; i < kind.segmentSize; ++i)
        payload.push_back (offset + i < image.size() ? image[offset + i] : 0);

    return owner.reply (frame, cpuPayload, 0, payload);
}

Bytes XFakeCompactStore::imageOf (const Kind& kind, juce::uint16 preset) const
{
    if (kind.loadBegin == Command::presetLoadBegin && preset == currentValueSlot)
    {
        // The recalled preset is looked up at read time, so loading it again after the recall
        // changes the current values.
        const auto recalled = recalledPreset.has_value() ? images.find ({ Command::presetLoadBegin, *recalledPreset }) : images.end();
        auto values = recalled != images.end() ? recalled->second : Bytes();
        // Gives a full-length record even when nothing was recalled; that also makes the write to
        // byte 0 valid.
        values.resize (recordBytes, 0);
        values[0] = 0;
        return values;
    }

    const auto found = images.find ({ kind.loadBegin, preset });
    return found != images.end() ? found->second : Bytes();
}

//==============================================================================
void XFakeCompactStore::clear()
{
    const juce::ScopedLock sl (lock);
    images.clear();
    incoming.clear();
    netlist = {};
    schematic = {};
    recalledPreset.reset();
}

bool XFakeCompactStore::holdsDesign() const
{
    const juce::ScopedLock sl (lock);
    // Judged by the announced sizes and hashes, not by the stored images.
    return netlist.size != 0xFFFFFFFF && netlist.hash.isNotEmpty() && schematic.size != 0xFFFFFFFF
           && schematic.hash.isNotEmpty();
}

Bytes XFakeCompactStore::getImage (juce::uint16 loadBeginCommand, juce::uint16 preset) const
{
    const juce::ScopedLock sl (lock);
    // Returns the stored bytes as loaded: slot 70 isn't replaced by the recalled preset here, and
    // an unfinished upload isn't visible.
    const auto found = images.find ({ loadBeginCommand, preset });
    return found != images.end() ? found->second : Bytes();
}

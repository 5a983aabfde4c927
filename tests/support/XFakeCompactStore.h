#pragma once

#include "XFakeCompactDevice.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <optional>

/**
    What a compact DSP device keeps of a loaded design, for a loopback compact
    device (XFakeCompactDevice::answerWith) that a design can be pushed to and
    read back from, as the compact protocol carries it:
      - the netlist, the schematic, presets 0 to 69 and the third-party block
        are loaded in numbered segments between a begin and an end command
        and read back the same way (the reads give zeros beyond what was
        loaded); preset slot 70 reads as the current values: a preset record
        whose presence byte is 0, its values those of the preset last
        recalled (zero before);
      - the netlist and schematic information answer the size and hash last
        loaded, size 0xFFFFFFFF and no hash while nothing is: an empty device;
      - the preset information lists each loaded record's presence and hash
        (bytes 0 and 33 to 64 of the record, as the record holds them);
      - the preset mask, the name, the CPU actions, the netlist run and the
        preset recall are acknowledged.
    Other frames (DSP values, heartbeats, information) are left to the
    device's standard answers.

    Thread: answer runs on the device's TCP thread; the others may be called
    from any thread.
*/
class XFakeCompactStore
{
public:
    using Bytes = XFakeCompactDevice::Bytes;

    /** Answers for this device (its MAC is the replies' source). */
    explicit XFakeCompactStore (XFakeCompactDevice& device) : owner (device) {}

    /** The reply to one received TCP frame; nothing for a frame left to the standard answers. */
    std::optional<Bytes> answer (const Bytes& frame);

    /** Forgets every image and information, as a device that restarts without the design it held. */
    void clear();

    /** Whether a netlist and a schematic are loaded. */
    bool holdsDesign() const;

    /** The image last loaded for the begin command's kind and preset number; empty when none. */
    Bytes getImage (juce::uint16 loadBeginCommand, juce::uint16 preset = 0) const;

    /** The preset slot that reads as the current values. */
    static constexpr juce::uint16 currentValueSlot = 70;

private:
    /** One image kind: the commands that load and read it and its segment size. */
    struct Kind
    {
        juce::uint16 loadBegin, loadData, loadEnd, readBegin, readData, readEnd, segmentSize;
    };

    struct Information
    {
        juce::uint32 size = 0xFFFFFFFF;
        juce::String hash;
    };

    using ImageKey = std::pair<juce::uint16, juce::uint16>;   // load-begin command, preset number

    static const Kind* findKind (juce::uint16 command);

    std::optional<Bytes> answerLocked (const Bytes& frame, juce::uint16 command, juce::uint16 preset);
    Bytes informationReply (const Bytes& frame, juce::uint16 command, const Information& information) const;
    Bytes presetInformationReply (const Bytes& frame, juce::uint16 firstPreset) const;
    Bytes segmentReply (const Bytes& frame, const Kind& kind, juce::uint16 preset, juce::uint16 segment) const;
    Bytes imageOf (const Kind& kind, juce::uint16 preset) const;
    static Information readInformation (const Bytes& frame);

    XFakeCompactDevice& owner;
    mutable juce::CriticalSection lock;
    Information netlist, schematic;
    std::map<ImageKey, Bytes> images, incoming;
    std::optional<juce::uint16> recalledPreset;
};

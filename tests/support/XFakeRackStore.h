#pragma once

#include "XFakeRackDevice.h"

#include <juce_core/juce_core.h>

#include <map>
#include <set>

/**
    What a rack DSP device keeps of a loaded design, for a scripted rack
    device (XFakeRackDevice::answerWith) that a design can be pushed to and
    read back from:
      - "Upload" keeps the block under its target, "Download" gives it back;
        "/Dev/PresetInfo" lists the header of every uploaded preset record
        (index, data size, name and hash, as the record holds them)
        and "/Dev/CurrentValue" the parameters' values: a netlist uploaded
        to "/Dev/Netlist" brings its parameter section's values, later sets
        change them;
      - "UploadFile" keeps file chunks by path, "DownloadFile" gives them back,
        "GetFileInfo" tells size and MD5 hex, "DeleteFile" forgets the file;
      - "Set" and "SetStr" keep each target's value, "Get" and "GetStr" give
        them back ("0" and "" for targets never set);
      - "Run", "ProjectGroup", "Subscribe", "Unsubscribe", "Lock", "Unlock"
        are acknowledged.
    Frames of other commands (KeepAlive, DevInfo, ...) get no answer here.
    What it cannot answer (a download of nothing, a range outside a file, a
    frame it cannot read) gets "Error".

    Binary values are coded as rack devices code them: zero-free runs behind
    a code byte, every byte XORed with 0x0D.

    Thread: answer runs on the fake device's thread; the getters may be
    called from any thread.
*/
class XFakeRackStore
{
public:
    using Bytes = XFakeRackDevice::Bytes;

    /** The parameter section of an uploaded netlist starts at this byte
        (behind the core areas and the identifier and trigger regions). */
    explicit XFakeRackStore (size_t parameterSectionOffset) : parameterSection (parameterSectionOffset) {}

    /** The reply to one received frame, ESC to CR; empty when this store does not answer the command. */
    Bytes answer (const Bytes& frame);

    /** Forgets every block, file and value, as a device that restarts
        without the design it held. */
    void clear();

    /** The block last uploaded to the target; empty when none. */
    Bytes getBlock (const juce::String& target) const;

    /** The file the device keeps at the path; empty when none. */
    Bytes getFile (const juce::String& path) const;

    /** The value last set for the target; empty when none. */
    juce::String getValue (const juce::String& target) const;

    /** The parameter section of the netlist last uploaded, target by target
        with its value as the netlist holds it (later sets change nothing here). */
    std::map<juce::String, juce::String> getUploadedParameters() const;

    /** What a rack netlist's parameter section holds: its values by target,
        and which of them are texts. */
    struct ParameterSection
    {
        std::map<juce::String, juce::String> values;
        std::set<juce::String> textTargets;
    };

    /** Reads the parameter section that starts at that byte of a netlist's bytes. */
    static ParameterSection readParameterSection (const Bytes& netlist, size_t sectionOffset);

    /** A parameter value report ("Update") of one target, as a device pushes it on its update connection. */
    static Bytes updateFrame (const juce::String& target, const juce::String& value);

    static Bytes encodeBinary (const Bytes& raw);

    /** The raw bytes of a coded value; false when the coding is broken. */
    static bool decodeBinary (const juce::uint8* coded, size_t length, Bytes& raw);

private:
    struct Segment
    {
        juce::String target;
        Bytes value;
    };

    Bytes answerLocked (const juce::String& command, const std::vector<Segment>& segments);
    void takeParameters (const Bytes& netlist);
    Bytes presetInformation() const;
    Bytes currentValues() const;

    const size_t parameterSection;
    mutable juce::CriticalSection lock;
    std::map<juce::String, Bytes> blocks;
    std::map<juce::String, Bytes> files;
    std::map<juce::String, juce::String> values;
    std::set<juce::String> textParameters;
    ParameterSection uploadedParameters;
};

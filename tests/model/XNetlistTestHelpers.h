#pragma once

#include "model/XDSPTavrinNetlist.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"

#include <memory>
#include <string>
#include <vector>

/** The n bytes of a netlist's buffer from offset on. */
inline std::vector<juce::uint8> netlistBytes (const XDSPTavrinNetlist& netlist, juce::uint32 offset, size_t n)
{
    const auto* start = netlist.getBufferData() + offset;
    return std::vector<juce::uint8> (start, start + n);
}

/** The big-endian 16-bit word at offset. */
inline int netlistWord (const XDSPTavrinNetlist& netlist, juce::uint32 offset)
{
    return juce::ByteOrder::bigEndianShort (netlist.getBufferData() + offset);
}

/** The first netlist-size bytes as they would be sent. */
inline std::vector<juce::uint8> netlistImage (const XDSPTavrinNetlist& netlist)
{
    return netlistBytes (netlist, 0, netlist.getNetlistSize());
}

/** Bytes as a string, for comparing with literals that hold zero bytes. */
inline std::string asString (const std::vector<juce::uint8>& bytes)
{
    return std::string (bytes.begin(), bytes.end());
}

/** Cuts text at each CR LF; a file that ends with CR LF gives no empty last
    line. A bare CR or LF stays inside its line, so a test can spot it. */
inline std::vector<std::string> splitCRLFLines (const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;

    for (auto end = text.find ("\r\n"); end != std::string::npos; end = text.find ("\r\n", start))
    {
        lines.push_back (text.substr (start, end - start));
        start = end + 2;
    }

    if (start < text.size())
        lines.push_back (text.substr (start));

    return lines;
}

inline std::string readWholeFile (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data.isEmpty() ? std::string() : std::string (static_cast<const char*> (data.getData()), data.getSize());
}

/** An application data folder of its own, with the log opened outside it. */
struct NetlistFolderFixture
{
    NetlistFolderFixture()
    {
        { XLogCapture opener (1); }
        sandbox = std::make_unique<XSettingsSandbox>();
    }

    juce::File getFolder() const                            { return sandbox->getApplicationFolder(); }
    juce::File getFile (const juce::String& name) const     { return getFolder().getChildFile (name); }

    /** The names of the files in the folder, sorted. */
    juce::StringArray getFileNames() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (getFolder(), false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    std::unique_ptr<XSettingsSandbox> sandbox;
};

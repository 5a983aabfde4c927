#pragma once

#include "model/XTavrinFirmware.h"

#include <array>

/**
    A rack recovery file: 4 bytes not read here, the device type code (high
    byte, low byte), then the parts.

    Recovery kind 3 (a DSP recovery file) holds four parts, each but the
    second preceded by its big-endian length: N1 and part 1, part 2 of exactly
    32 MiB, N2 and part 3, N3 and part 4. Parts 1 and 2 go to the device over
    a serial connection; parts 3 and 4 become the network recovery buffer,
    which is framed like a rack firmware image, written to "recovery.xfw" in
    the application data folder and zipped into "recovery.zip" there; data
    then holds that archive. Any other kind holds one part: the rest of the file.

    Kind 4 after construction; the load and type check of a plain image are
    the base's. Ownership, thread and failures as for XTavrinFirmware; parts
    are kept until the holder goes.
*/
class XDravikRecoveryFirmware : public XTavrinFirmware
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDravikRecoveryFirmware>;

    /** The recovery kind whose file holds four parts. */
    static constexpr int fourPartKind = 3;

    /** The fixed size of part 2 in a four-part file. */
    static constexpr juce::uint32 secondPartSize = 0x2000000;

    /** No parts, both type code bytes 0. */
    explicit XDravikRecoveryFirmware (int recoveryKind);
    ~XDravikRecoveryFirmware() override;

    //==============================================================================
    /** Reads the file (readRecoveryFile). False for an empty path, a folder, a
        file that does not open or is 4 GiB or more. */
    bool XloadRecoveryFirmwareFile (const juce::String& path);

    /** Reads a recovery file's bytes. False when the stream is shorter than 6
        bytes, a part it must hold in full is cut short or, for a four-part
        file, it is shorter than 10 bytes or than N1 + 0x200000E. Once N2 is
        read the answer is true: parts 3 and 4 are kept only when the stream
        holds them in full, and stay empty otherwise. A failed read changes
        nothing.
    */
    bool readRecoveryFile (juce::InputStream& in);

    /** Builds the network recovery buffer from parts 3 and 4, writes
        "recovery.xfw" and "recovery.zip" (both stay in the folder) and puts
        the archive into data. Without both parts: logged at XlogError
        "XDravikRecoveryFirmware::XprepareNetworkRecoveryBuffer: Invalid data
        buffer", false. False too when a file cannot be written or the archive
        read back. */
    bool XprepareNetworkRecoveryBuffer();

    juce::uint8 XgetTypeCodeHigh() const noexcept                   { return typeCodeHigh; }
    juce::uint8 XgetTypeCodeLow() const noexcept                    { return typeCodeLow; }

    //==============================================================================
    int getRecoveryKind() const noexcept                            { return recoveryKind; }

    /** Part 1 to 4 (number 1 to 4). */
    const juce::MemoryBlock& getPart (int number) const noexcept    { return parts[(size_t) (number - 1)]; }

private:
    int recoveryKind;
    std::array<juce::MemoryBlock, 4> parts;
    juce::uint8 typeCodeHigh = 0;
    juce::uint8 typeCodeLow = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDravikRecoveryFirmware)
};

/** The boot ID (byte 4 × 256 + byte 5) of a recovery file whose first four
    bytes hold the CRC of the rest; 0 for an empty path, a folder, a file that
    does not open, cannot be read whole, is shorter than 6 bytes or fails its
    CRC. The rack physical device asks it before loading a recovery file. */
juce::uint16 XgetFirmwareFileBootID (const juce::String& path);

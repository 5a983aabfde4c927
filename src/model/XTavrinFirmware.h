#pragma once

#include <juce_core/juce_core.h>

/**
    A firmware file on its way from disk to a device proxy. This base holds a
    plain image whose last six bytes are a hex-coded type tag (four characters
    of type code, two of sub code): the images of the compact family and of the
    touch panel. XDravikFirmware and XDravikRecoveryFirmware hold the rack
    family's files.

    A physical device creates a holder for one upgrade, loads the file, checks
    the tag against the connected device (and may retag it), sets the
    description and hands the holder to its proxy, which then only reads it.
    Firmware files carry no signature: the CRC frame and the type tag are the
    only checks, and callers must not skip them.

    Reference-counted; the count changes atomically, everything else is used
    by one thread at a time. Nothing throws: failures answer false, and write
    the caller's error text only where a method says so.
*/
class XTavrinFirmware : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XTavrinFirmware>;

    /** The kinds callers load, as device definitions list their firmware types;
        the proxies choose their transfer by it. */
    enum Kind : int
    {
        kindNone            = 0,
        kindHalvoranImage   = 1,    ///< "Halvoran_img"
        kindHalvoranArchive = 2,    ///< "Halvoran_zip"
        kindAndroidArchive  = 3,    ///< "Android_zip"
        kindDravikFile      = 4     ///< "Dravik_xfw"
    };

    /** Files of 4 GiB or more are refused before anything is allocated. */
    static constexpr juce::uint64 maxFileSize = 0xFFFFFFFFu;

    /** Kind 0, no data, empty description. */
    XTavrinFirmware();
    ~XTavrinFirmware() override;

    //==============================================================================
    /** Reads the whole file into data and stores the kind.

        An empty path, a folder, a file that does not open or a short read:
        false, error text untouched. An empty file (or one of 4 GiB or more):
        logged at XlogError as "XTavrinFirmware::XloadFirmwareFile: invalid
        firmware size for file:" and the path, error text = message row 211,
        false. Data changes only when the load succeeds.
    */
    virtual bool XloadFirmwareFile (int kind, const juce::String& path, juce::String& errorText);

    /** Checks the tag: first the sub code, then the type code. A mismatch
        sets the error text to message row 213, "0x", the tag's characters as
        stored, "->" and the expected code in lower-case hex, and answers
        false. An image shorter than the tag answers false with message row 211.
    */
    virtual bool XverifyFirmwareType (juce::uint16 typeCode, juce::uint8 subCode, juce::String& errorText);

    //==============================================================================
    /** Writes the value as four lower-case hex characters, right-aligned with
        spaces, over the type code; nothing for an image shorter than the tag. */
    void XreplaceFirmwareTypeCode (juce::uint16 value);

    /** Replaces the description (for a serial transfer, the port's name). */
    void XsetDescription (const juce::String& text)     { description = text; }

    //==============================================================================
    int getKind() const noexcept                        { return kind; }
    juce::uint32 getSize() const noexcept               { return (juce::uint32) data.getSize(); }
    const juce::MemoryBlock& getData() const noexcept   { return data; }
    const juce::String& getDescription() const noexcept { return description; }

protected:
    /** Reads a whole firmware file into bytes, refusing files of 4 GiB or more. */
    enum class FileRead { read, unusable, tooLarge, shortRead };
    static FileRead readFirmwareFile (const juce::String& path, juce::MemoryBlock& bytes);

    int kind = kindNone;
    juce::MemoryBlock data;

private:
    juce::String description;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XTavrinFirmware)
};

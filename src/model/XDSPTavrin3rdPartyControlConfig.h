#pragma once

#include <juce_core/juce_core.h>

/**
    The block of module parameters a DSP device exposes to third-party
    controllers: a record count followed by fixed-size records. The rack
    (XDSPDravik3rdPartyControlConfig) and compact
    (XDSPHalvoran3rdPartyControlConfig) kinds define the record layout and the
    limits; the block is sent to the device as it stands, multi-byte numbers
    big-endian, bytes never written 0xFF.

    Reference-counted: the compile creates one per device and sets its device
    ID, the module writers add records, the device proxies send it, hash it and
    write its cache file ("<device ID>_3rdParty.dat"; nothing reads it back).
    One thread at a time. Nothing throws; failures answer false with a line at
    XlogError.
*/
class XDSPTavrin3rdPartyControlConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPTavrin3rdPartyControlConfig>;

    ~XDSPTavrin3rdPartyControlConfig() override;

    //==============================================================================
    /** Device ID 0, a new buffer of the buffer size filled with 0xFF, record
        count 0. */
    virtual void XinitializeConfig();

    /** The record count the block holds. */
    virtual int XgetConfigCount() const = 0;

    //==============================================================================
    /** MD5 of the whole buffer as lower-case hexadecimal. */
    juce::String XgenerateHash() const;

    /** Writes the whole buffer to the cache file; false for device ID 0, a
        folder in the file's place or a failed write. */
    bool XwriteToCacheFile() const;

    void XsetDeviceID (juce::uint64 newDeviceID) noexcept   { deviceID = newDeviceID; }
    juce::uint64 getDeviceID() const noexcept               { return deviceID; }

    const juce::uint8* getBuffer() const noexcept           { return buffer.get(); }
    int getBufferSize() const noexcept                      { return bufferSize; }
    int getMaxRecordCount() const noexcept                  { return maxRecordCount; }

    /** The buffer to fill with a configuration read from a device (getBufferSize bytes). */
    juce::uint8* getBufferToFill() noexcept                 { return buffer.get(); }

protected:
    /** No buffer yet: the kinds call XinitializeConfig in their constructors. */
    XDSPTavrin3rdPartyControlConfig (int maxRecords, int bufferBytes);

    /** Stores the count in the block's count field. */
    virtual void setConfigCount (int count) = 0;

    juce::uint8* getWritableBuffer() noexcept               { return buffer.get(); }

private:
    int maxRecordCount;
    juce::HeapBlock<juce::uint8> buffer;
    int bufferSize;
    juce::uint64 deviceID = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPTavrin3rdPartyControlConfig)
};

//==============================================================================
/**
    Third-party control data of a rack device: a 131072-byte block with a
    16-bit record count and up to 1000 records of 128 bytes from byte 2.

    Record: name (33 bytes, zero-padded, no terminator when full), flags,
    second and third byte, three 32-bit words, the parameter's target path (64
    bytes, zero-padded), 16 reserved bytes.
*/
class XDSPDravik3rdPartyControlConfig : public XDSPTavrin3rdPartyControlConfig
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPDravik3rdPartyControlConfig>;

    static constexpr int maxRecords = 1000;
    static constexpr int blockSize = 0x20000;
    static constexpr int recordSize = 128;

    XDSPDravik3rdPartyControlConfig();
    ~XDSPDravik3rdPartyControlConfig() override;

    int XgetConfigCount() const override;

    /** Writes the next record and counts it; the 1001st is refused with
        "XDSPDravik3rdPartyControlConfig->XwriteDravikNextConfigValue: reached
        max number of 3rd Party control config :1000". A name or target path
        longer than its field is refused too, logged with the text: it is
        never cut into another. */
    bool XwriteDravikNextConfigValue (const juce::String& name, juce::uint8 flags, juce::uint8 secondByte,
                                      juce::uint8 thirdByte, juce::uint32 word1, juce::uint32 word2,
                                      juce::uint32 word3, const juce::String& targetPath);

private:
    void setConfigCount (int count) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPDravik3rdPartyControlConfig)
};

//==============================================================================
/**
    Third-party control data of a compact device: an 8192-byte block with an
    8-bit record count and up to 100 records of 64 bytes from byte 1.

    Record: name (33 bytes), flags, second and third byte, then seven 32-bit
    words: three values, the module's component ID, channel, aux number and
    parameter number.
*/
class XDSPHalvoran3rdPartyControlConfig : public XDSPTavrin3rdPartyControlConfig
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPHalvoran3rdPartyControlConfig>;

    static constexpr int maxRecords = 100;
    static constexpr int blockSize = 8192;
    static constexpr int recordSize = 64;

    XDSPHalvoran3rdPartyControlConfig();
    ~XDSPHalvoran3rdPartyControlConfig() override;

    int XgetConfigCount() const override;

    /** Writes the next record and counts it; the 101st is refused with
        "XDSPHalvoran3rdPartyControlConfig->XwriteHalvoranNextConfigValue:
        reached max number of 3rd Party control config :100". A name longer
        than its field is refused too, logged with the name. */
    bool XwriteHalvoranNextConfigValue (const juce::String& name, juce::uint8 flags, juce::uint8 secondByte,
                                        juce::uint8 thirdByte, juce::uint32 word1, juce::uint32 word2,
                                        juce::uint32 word3, juce::uint32 componentID, juce::uint32 channel,
                                        juce::uint32 auxNumber, juce::uint32 parameterNumber);

private:
    void setConfigCount (int count) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPHalvoran3rdPartyControlConfig)
};

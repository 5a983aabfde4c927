#pragma once

#include "model/DeferredFillBlock.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>

/**
    The binary image of one device's compiled DSP schematic: per DSP core a
    24-byte header record and the module records the compile appends, followed
    by regions whose layout the device family defines (XDSPDravikNetlist for
    rack devices, XDSPHalvoranNetlist for compact ones).

    The common part is the buffer (0xFF where nothing was written), the core
    areas with their header records, write positions and trailers, the
    permanent- and dynamic-ID arrays with the lookup table rebuilt from them,
    the MD5 hash of the core areas and the per-device cache file
    "<application data folder>/<device ID>_Netlist.dat", which holds the first
    netlist-size bytes and nothing else. Multi-byte numbers in the buffer are
    big-endian.

    Reference-counted: the compile fills a fresh netlist, the device keeps it
    until its push and the proxy that sends or caches it holds its own
    reference. Used by one thread at a time, the holder's (the compile on the
    message thread, a proxy's load on its command thread). Failures answer
    false (or 0) with a line at XlogError; nothing throws.
*/
class XDSPTavrinNetlist : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPTavrinNetlist>;

    /** Cores a netlist has room for. */
    static constexpr int maxCores = 2;

    /** Bytes of a core's header record; module records start right after it. */
    static constexpr int headerRecordBytes = 24;

    ~XDSPTavrinNetlist() override;

    //==============================================================================
    /** Stores the device ID and core count and clears each core's header
        record to 0. The families check the core count, allocate the buffer and
        place their regions around this (slot 1). */
    virtual void XinitializeNetlistHeader (juce::uint64 newDeviceID, juce::uint32 numCores);

    /** Makes the buffer the family needs for that many cores: an existing one
        of the same sizes is kept as it is, otherwise a new one filled with 0xFF
        replaces it (slot 2). */
    virtual void XallocateBuffer (juce::uint32 numCores) = 0;

    /** Writes each core's write position, then a 16-bit 0, into the last four
        bytes of its area. Run once, after every record is written (slot 3). */
    virtual void XwriteCoreTrailers();

    /** Sets the netlist size (at most the buffer size) and rebuilds the module
        counts and the ID table from the header records and the ID arrays, as
        after new data was placed in the buffer (slot 4). */
    virtual void XsetNetlistSize (juce::uint32 size);

    /** Writes "DSP_paramDebug.txt", the readable dump of the family regions,
        into the application data folder; nothing is reported (slot 5). */
    virtual void XwriteParamDebugFile() const = 0;

    //==============================================================================
    /** Header record fields of a core. The IIR, EQ, band and FIR counts are
        always stored as 0; the sampling rate keeps its low byte. A core that is
        not below the core count logs "XDSPTavrinNetlist::<operation>: Invalid
        core number :<core>" and changes nothing. */
    void XsetHeaderNumOfModule (int core, juce::uint16 count);
    void XsetHeaderNumOfAudioIOBuffer (int core, juce::uint16 count);
    void XsetHeaderNumOfIOPin (int core, juce::uint16 count);
    void XsetHeaderNumOfIIR (int core, juce::uint16 count);
    void XsetHeaderNumOfEQ (int core, juce::uint16 count);
    void XsetHeaderNumOfBand (int core, juce::uint16 count);
    void XsetHeaderNumOfInterCoreAudioBuffer (int core, juce::uint16 count);
    void XsetHeaderNumOfFIR (int core, juce::uint32 count);
    void XsetHeaderNumOfLogicIOBuffer (int core, juce::uint16 count);
    void XsetHeaderSamplingRate (int core, int samplingRateCode);

    /** Appends one word to the core's module records. Once a word would reach
        the trailer the core is full: this and every later append answer false. */
    bool XwriteBinaryDataArray (int core, juce::uint16 value);

    /** The core's write position (offset in its area of the next word); 0 with
        the invalid-core line. */
    juce::uint16 XgetNetlistPos (int core);

    /** Append one entry to the permanent- or dynamic-ID array; false once it
        holds maximum modules per core × core count entries. */
    bool XaddPermID (juce::uint16 permanentID);
    bool XaddDynamicID (juce::uint16 dynamicID);

    /** The sum of the core module counts read by XsetNetlistSize, at most
        maximum modules per core × core count. */
    juce::uint16 XgetNumberOfModules() const;

    //==============================================================================
    /** Stores the MD5 of the core areas (the family regions do not enter it)
        as 32 lower-case hexadecimal characters. */
    void XgenerateHash();
    juce::String XgetHash() const                               { return netlistHash; }

    /** Writes the cache file through a temporary sibling, which replaces the
        previous one only once it is whole (a link in its place is replaced,
        never written through): a write that fails leaves the previous cache
        as it was. False, with a line, for device ID 0, a folder in the file's
        place ("error removing old netlist File:") or a write that fails. */
    bool XwriteToCacheFile() const;

    /** Allocates the buffer for the core count, then reads the cache file into
        it and rebuilds the tables. False, with a line, for device ID 0, a
        missing or unreadable file, a file shorter than the core areas or
        longer than the buffer (never read), anything but a regular file (a
        FIFO, a device: never opened) or a link leading out of the application
        data folder (never followed); each line names the file. Device ID and
        core count must be set first. */
    bool XloadFromCacheFile();

    /** Takes a netlist image as the cache file holds it: the bytes replace the
        start of the buffer and the tables are rebuilt. Fails, changing
        nothing, when the image is shorter than the core areas or longer than
        the buffer; call XallocateBuffer first. */
    juce::Result loadNetlistImage (const void* data, size_t size);

    /** The cache file of this netlist's device ID; a default File when the
        device ID is 0 or there is no application data folder. */
    juce::File getCacheFile() const;

    //==============================================================================
    /** Writes "DSP_debug_<core>.txt" into the application data folder: the
        core's area as one line "0x%02x%02x%02x%02x," per 4 bytes. Nothing is
        reported; an invalid core logs its line and writes nothing. */
    void XwriteNetlistDebugFile (int core) const;

    //==============================================================================
    juce::uint64 getDeviceID() const noexcept                   { return deviceID; }
    juce::uint32 getCoreCount() const noexcept                  { return coreCount; }
    juce::uint32 getMaxModulesPerCore() const noexcept          { return maxModulesPerCore; }
    juce::uint32 getHeaderAreaSize() const noexcept             { return headerAreaSize; }
    juce::uint32 getNetlistSize() const noexcept                { return netlistSize; }
    juce::uint32 getBufferSize() const noexcept                 { return bufferSize; }

    /** The buffer; null before the first allocation. The first netlist-size
        bytes are what goes to the device. A new buffer takes its memory at
        the first call: most proxies' netlists are never read. */
    const juce::uint8* getBufferData() const                    { return buffer.getData(); }
    juce::uint8* getBufferData()                                { return buffer.getData(); }

    juce::uint16 getPermIDCount() const noexcept                { return permIDCount; }
    juce::uint16 getDynamicIDCount() const noexcept             { return dynamicIDCount; }

    /** Permanent module ID → dynamic module ID, as the last rebuild read them. */
    const std::map<juce::uint16, juce::uint16>& getIDTable() const noexcept { return idTable; }

    /** Whether the design runs the device's web server, scheduler and
        project controller; set by the compile, read by the push. Not part of
        the image. */
    void setWebFlag (bool on) noexcept                          { webFlag = on; }
    bool getWebFlag() const noexcept                            { return webFlag; }
    void setSchedulerFlag (bool on) noexcept                    { schedulerFlag = on; }
    bool getSchedulerFlag() const noexcept                      { return schedulerFlag; }
    void setControllerFlag (bool on) noexcept                   { controllerFlag = on; }
    bool getControllerFlag() const noexcept                     { return controllerFlag; }

protected:
    /** areaBytes: the size of one core area (8192 rack, 4096 compact). */
    explicit XDSPTavrinNetlist (juce::uint32 areaBytes);

    /** Replaces the buffer unless one of these sizes exists; a new one is
        filled with 0xFF and the core areas and trailers are placed. True when
        it was replaced. */
    bool allocateBuffer (juce::uint32 numCores, juce::uint32 totalBytes);

    /** Where the two ID arrays start and how many entries each can hold. */
    void placeIDArrays (juce::uint32 permPosition, juce::uint32 permEntries,
                        juce::uint32 dynamicPosition, juce::uint32 dynamicEntries) noexcept;

    void setNetlistSizeOnly (juce::uint32 size) noexcept        { netlistSize = juce::jmin (size, bufferSize); }
    void resetIDCounts() noexcept                               { permIDCount = dynamicIDCount = 0; }
    void setMaxModulesPerCore (juce::uint32 count) noexcept     { maxModulesPerCore = count; }

    /** How many entries of the ID arrays the rebuild reads: the module count
        plus three, never past either array. */
    juce::uint32 getRebuildScanCount() const noexcept;

    /** Entry k of the permanent-ID array; k below its capacity. */
    juce::uint16 getPermIDEntry (juce::uint32 k) const;

    /** Writes the text into a file of the application data folder, replacing
        any earlier one; failures are ignored. */
    static void writeDebugFile (const juce::String& fileName, const juce::MemoryBlock& text);

private:
    struct Core
    {
        juce::uint32 areaPosition = 0;
        juce::uint32 trailerPosition = 0;
        juce::uint16 writePosition = headerRecordBytes;
        juce::uint16 moduleCount = 0;
    };

    /** Whether the core is below the core count and its area in the buffer. */
    bool hasCoreArea (int core) const noexcept;

    /** A core's area, or null when it has none. */
    const juce::uint8* getCoreArea (int core) const;
    juce::uint8* getCoreArea (int core);

    /** The same, logging the invalid core number in the operation's name. */
    juce::uint8* getValidCoreArea (int core, const char* operation);
    void setHeaderField16 (int core, int offset, juce::uint16 value, const char* operation);
    bool addIDEntry (juce::uint32 position, juce::uint32 capacity, juce::uint16& count, juce::uint16 value);

    juce::uint64 deviceID = 0;
    juce::String netlistHash;
    bool webFlag = false;
    bool schedulerFlag = false;
    bool controllerFlag = false;
    DeferredFillBlock buffer;
    juce::uint32 bufferSize = 0;
    juce::uint32 netlistSize = 0;
    juce::uint32 headerAreaSize = 0;
    juce::uint32 coreCount = 1;
    juce::uint32 maxModulesPerCore = 0;
    const juce::uint32 areaSize;
    std::array<Core, maxCores> cores;

    juce::uint32 permIDPosition = 0, permIDCapacity = 0;
    juce::uint32 dynamicIDPosition = 0, dynamicIDCapacity = 0;
    juce::uint16 permIDCount = 0, dynamicIDCount = 0;

    std::map<juce::uint16, juce::uint16> idTable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPTavrinNetlist)
};

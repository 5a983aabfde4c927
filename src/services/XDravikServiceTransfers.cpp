/*
 * Exchanges settings, data blocks and files with a rack device: short text queries, one-message
 * downloads and uploads, and files cut into chunks. Reads turn the identity into a rack through
 * rackOrLog, send with requestOrLog and pass the reply to RackReplyReading, while uploads, deletes
 * and writes send with the identity itself. The public methods mostly supply target names and
 * caption rows to a few shared routines that hold the sequence of steps. Block and file transfers
 * tell deviceListeners when they start and finish, and a transfer that fails after its start
 * report returns false without a finishing one.
 */
#include "services/XDravikService.h"

#include "services/RackFrameText.h"

#include "identity/XDravikDeviceID.h"

#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"

namespace
{
    // GUI text rows of the progress captions.
    constexpr int readingCurrentValueRow = 256;
    constexpr int loadingNetlistRow = 257;
    constexpr int readingNetlistRow = 258;
    constexpr int loadingSchematicRow = 259;
    constexpr int readingSchematicRow = 260;
    constexpr int loadingPresetRow = 261;
    constexpr int readingPresetRow = 262;
    constexpr int loadingFileRow = 281;
    constexpr int readingFileRow = 282;
    constexpr int reading3rdPartyConfigRow = 488;
    constexpr int loading3rdPartyConfigRow = 489;
    constexpr int loadingGroupListRow = 697;
    constexpr int loadingSlotInfoRow = 832;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    /** A request of the command with one segment per target, each valued "0". */
    bool buildZeroValued (XDravikMessage& request, int command, std::initializer_list<const char*> targets)
    {
        // A false return can leave the request partly filled, so callers carry the result along as
        // "built" and send nothing when it is false.
        if (! request.XinitializeMessage (command))
            return false;

        for (const auto* target : targets)
            if (! RackFrameText::addSegment (request, command, target, "0"))
                return false;

        return true;
    }

    // Indexes count from 0 but targets count from 1, so index 0 gives "/Dev/Preset/1". The
    // addition is done in int, so even 65535 would not wrap to 0.
    juce::String presetTarget (juce::uint16 presetIndex)
    {
        return "/Dev/Preset/" + juce::String (presetIndex + 1);
    }

    bool isPresetIndex (juce::uint16 presetIndex)
    {
        // The index is unsigned, so the upper bound is the only one to test; numPresets itself is
        // already refused.
        return presetIndex < XDravikService::numPresets;
    }

    void logPresetIndexRefused (const char* operation)
    {
        logError ("XDravikService::" + juce::String (operation) + ": Preset index out of range! Operation aborted!");
    }

    /** Data a caller hands over: none, or length bytes at data. */
    bool isData (const void* data, juce::int32 length)
    {
        // A null pointer is accepted with length 0, so an empty transfer is valid. A negative
        // length is refused whatever the pointer is.
        return length == 0 || (length > 0 && data != nullptr);
    }
}

//==============================================================================
void XDravikService::reportProgress (juce::uint64 deviceId, bool starting, bool stepFinished, int textRow,
                                     double fraction)
{
    // Callers use three forms: starting with fraction 0.0, neither flag set for a step in between,
    // and stepFinished with 1.0. The caption is looked up once, so all listeners of one report get
    // the same text.
    const auto& statusText = XTextLookup::XgetInstance().XgetGUIText (textRow);

    deviceListeners.call ([&] (XDravikDeviceServiceListener& listener)
    {
        listener.XDeviceLocalProgressUpdate (deviceId, starting, stepFinished, statusText, fraction);
    });
}

// Shared path of the text queries. The caller builds the request and passes the outcome as
// "built", clears its own outputs beforehand, and fills them from visit, which is run on the
// segments of the reply. In the callers here the parser has the same message type as the request.
bool XDravikService::readInformation (const XDeviceID* identity, const char* operation, bool built,
                                      const XDravikMessage& request, XDravikMessage& parser,
                                      const std::function<bool (const RackReplyReading::Segment&)>& visit)
{
    const auto* rack = rackOrLog (identity, operation);

    if (rack == nullptr)
        return false;

    // The block is only storage; replyLength tells how many of its bytes belong to the reply, and
    // the parser is given that length, not the size of the block.
    juce::MemoryBlock reply ((size_t) replyBlockBytes);
    int replyLength = 0;

    // The order of the test matters: a request that was not fully built ends here and is not sent.
    if (! built || ! requestOrLog (*rack, request, reply, replyLength, operation, transferFailureEnding))
        return false;

    // An "Ok" that cannot be read is no answer: the outputs stay cleared.
    return RackReplyReading::forEachSegment (parser, reply.getData(), replyLength, visit);
}

//==============================================================================
bool XDravikService::readEnableInfo (const XDeviceID* identity, const char* operation, const char* enableTarget,
                                     const juce::String& filePath, bool& enabled, juce::String& hash)
{
    // Cleared first so that an early failure reads as disabled with no hash. If the later file
    // query fails, enabled stays true although the method returns false, so callers must look at
    // the return value before using either output.
    enabled = false;
    hash.clear();

    XDravikNumericMessage request, parser;
    const bool built = buildZeroValued (request, XdravikCommandGet, { enableTarget });

    const bool read = readInformation (identity, operation, built, request, parser, [&] (const RackReplyReading::Segment& s)
    {
        // Only the exact text "1" enables; "0" or "01" do not. A reply without this target leaves
        // enabled false and still counts as a successful read.
        if (s.isTarget (enableTarget) && s.hasValue())
            enabled = s.getValueText() == "1";

        return true;
    });

    if (! read)
        return false;

    // A second exchange with the device takes place only when the feature is on. When it is off
    // the method succeeds with an empty hash, which is not an error.
    if (enabled)
    {
        // The file query reports size and hash together; the size is needed for the call but
        // dropped here.
        juce::int32 size = 0;

        if (! XreadDeviceFileInfo (identity, filePath, size, hash))
        {
            logError ("XDravikService->" + juce::String (operation) + ": Error reading file hash");
            return false;
        }
    }

    return true;
}

bool XDravikService::XreadDeviceControllerInfo (const XDeviceID* identity, const juce::String& filePath, bool& enabled,
                                                juce::String& hash)
{
    return readEnableInfo (identity, "XreadDeviceControllerInfo", "/Dev/Controller/Enable", filePath, enabled, hash);
}

bool XDravikService::XreadDeviceSchedulerInfo (const XDeviceID* identity, const juce::String& filePath, bool& enabled,
                                               juce::String& hash)
{
    return readEnableInfo (identity, "XreadDeviceSchedulerInfo", "/Dev/Scheduler/Enable", filePath, enabled, hash);
}

// Unlike the other queries this one does not clear its output first: clockText keeps the caller's
// text if no clock value arrives.
bool XDravikService::XreadDeviceRTClock (const XDeviceID* identity, juce::String& clockText)
{
    XDravikStringMessage request, parser;
    const bool built = buildZeroValued (request, XdravikCommandGetStr, { "/Sys/Clock" });
    bool found = false;

    const bool read = readInformation (identity, "XreadDeviceRTClock", built, request, parser,
                                       [&] (const RackReplyReading::Segment& s)
    {
        if (s.hasValue() && s.isTarget ("/Sys/Clock"))
        {
            clockText = s.getValueText();
            found = true;
        }

        // Once the clock has been found, the false returned here asks for no further segments, so
        // the first value wins.
        return ! found;
    });

    // A readable reply without a clock value is still a failure, hence the second condition.
    return read && found;
}

bool XDravikService::XreadDeviceResourceInfo (const XDeviceID* identity, juce::int32& temperature,
                                              juce::int32& pmdaUsed1, juce::int32& dmdaUsed1,
                                              juce::int32& externalMemoryUsed1, juce::int32& pmdaUsed2,
                                              juce::int32& dmdaUsed2, juce::int32& externalMemoryUsed2,
                                              juce::int32& dspError)
{
    // Pairs each target with the caller's variable, so that clearing and filling share one list.
    // The request below repeats the same eight names: a target added to only one of the two lists
    // would either not be asked for or have its answer ignored.
    const std::pair<const char*, juce::int32*> outputs[] = {
        { "/CPU/PMDA/Used/1", &pmdaUsed1 },     { "/CPU/PMDA/Used/2", &pmdaUsed2 },
        { "/CPU/DMDA/Used/1", &dmdaUsed1 },     { "/CPU/DMDA/Used/2", &dmdaUsed2 },
        { "/CPU/ExtMem/Used/1", &externalMemoryUsed1 }, { "/CPU/ExtMem/Used/2", &externalMemoryUsed2 },
        { "/CPU/Temperature", &temperature },   { "/CPU/DspErr/Write", &dspError }
    };

    // Zeroing before the request means that a failed query, or a value absent from the reply,
    // reads as 0. On success a caller cannot tell an absent value from a real 0.
    for (const auto& output : outputs)
        *output.second = 0;

    XDravikNumericMessage request, parser;
    const bool built = buildZeroValued (request, XdravikCommandGet,
                                        { "/CPU/PMDA/Used/1", "/CPU/PMDA/Used/2", "/CPU/DMDA/Used/1", "/CPU/DMDA/Used/2",
                                          "/CPU/ExtMem/Used/1", "/CPU/ExtMem/Used/2", "/CPU/Temperature",
                                          "/CPU/DspErr/Write" });

    return readInformation (identity, "XreadDeviceResourceInfo", built, request, parser,
                            [&] (const RackReplyReading::Segment& s)
    {
        for (const auto& output : outputs)
            if (s.isTarget (output.first))
                *output.second = s.getValueNumber();

        return true;
    });
}

bool XDravikService::XreadDeviceConfigInfo (const XDeviceID* identity, juce::String& projectId,
                                            juce::String& netlistHash, juce::int32& netlistSize,
                                            juce::String& schematicHash, juce::int32& schematicSize)
{
    // Cleared before anything can fail. A field the reply leaves out stays empty or 0 and the
    // method still returns true, whereas XreadDeviceFileInfo insists on both of its values.
    projectId.clear();
    netlistHash.clear();
    schematicHash.clear();
    netlistSize = 0;
    schematicSize = 0;

    XDravikStringMessage request, parser;
    // The sizes are requested with the string command too, so one message covers all five fields;
    // getValueNumber turns the two sizes into numbers afterwards.
    const bool built = buildZeroValued (request, XdravikCommandGetStr,
                                        { "/Dev/ProjectID", "/Dev/Netlist/Hash", "/Dev/Netlist/Size",
                                          "/Dev/Schematic/Hash", "/Dev/Schematic/Size" });

    return readInformation (identity, "XreadDeviceConfigInfo", built, request, parser,
                            [&] (const RackReplyReading::Segment& s)
    {
        if (s.isTarget ("/Dev/ProjectID"))            projectId = s.getValueText();
        else if (s.isTarget ("/Dev/Netlist/Hash"))    netlistHash = s.getValueText();
        else if (s.isTarget ("/Dev/Netlist/Size"))    netlistSize = s.getValueNumber();
        else if (s.isTarget ("/Dev/Schematic/Hash"))  schematicHash = s.getValueText();
        else if (s.isTarget ("/Dev/Schematic/Size"))  schematicSize = s.getValueNumber();

        return true;
    });
}

bool XDravikService::XreadDeviceFileInfo (const XDeviceID* identity, const juce::String& filePath, juce::int32& size,
                                          juce::String& hash)
{
    size = 0;
    hash.clear();

    // The request names the file itself, but the answer comes back under two fixed targets, so the
    // visitor matches those and not filePath.
    XDravikStringMessage request, parser;
    const bool built = request.XinitializeMessage (XdravikCommandGetFileInfo)
                    && RackFrameText::addSegment (request, XdravikCommandGetFileInfo, filePath, "0");

    constexpr const char* sizeTarget = "/CPU/File/Info/size";
    constexpr const char* hashTarget = "/CPU/File/Info/hash";
    bool sizeFound = false, hashFound = false;

    const bool read = readInformation (identity, "XreadDeviceFileInfo", built, request, parser,
                                       [&] (const RackReplyReading::Segment& s)
    {
        // A segment without a value is passed over and does not set its found flag, so it counts
        // as missing.
        if (! s.hasValue())
            return true;

        if (s.isTarget (sizeTarget))
        {
            size = s.getValueNumber();
            sizeFound = true;
        }
        else if (s.isTarget (hashTarget))
        {
            hash = s.getValueText();
            hashFound = true;
        }

        return true;
    });

    // Both values must have arrived. When just one did, its output is already filled although the
    // result is false, so neither should be used then.
    return read && sizeFound && hashFound;
}

//==============================================================================
bool XDravikService::downloadBlock (const XDeviceID* identity, const BlockDownload& download, void* destination,
                                    juce::int32 capacity, juce::int32& copied)
{
    // Set to 0 at once so that each failure below reports no bytes. Capacity comes in by value,
    // which lets a caller use one variable for both the capacity and the count.
    copied = 0;

    XDravikBinaryMessage request;
    // The segment names the wanted block and carries no value: null data with length 0.
    const bool built = request.XinitializeMessage (XdravikCommandDownload)
                    && RackFrameText::addSegment (request, XdravikCommandDownload, download.target, nullptr, 0);

    const auto* rack = rackOrLog (identity, download.operation);

    if (rack == nullptr)
        return false;

    // Sent before the outcome of the build is tested, so listeners may see a start for a request
    // that does not go out.
    reportProgress (rack->XgetID(), true, false, download.progressRow, 0.0);

    // A negative capacity becomes 0; otherwise it could be handed on as the number of bytes free
    // at destination.
    capacity = juce::jmax (0, capacity);
    // With presizeReply the buffer holds at least capacity bytes, but is not made smaller than
    // replyBlockBytes. Without it the size is replyBlockBytes whatever the capacity.
    juce::MemoryBlock reply ((size_t) (download.presizeReply ? juce::jmax (replyBlockBytes, capacity) : replyBlockBytes));
    int replyLength = 0;

    if (! built || ! requestOrLog (*rack, request, reply, replyLength, download.operation, transferFailureEnding))
        return false;

    // The length passed is in UTF-8 bytes without the terminator, not in characters, to agree with
    // the raw pointer beside it.
    const auto targetIndex = XDravikMessage::XdetermineTargetID (download.target.toRawUTF8(),
                                                                 (int) download.target.getNumBytesAsUTF8());
    // The count is collected in a local and handed to the caller only after the value was taken,
    // so a refused reply leaves copied at 0.
    int copiedBytes = 0;

    if (RackReplyReading::copyBlockValue (reply.getData(), replyLength, targetIndex, download.refuseEmpty, destination,
                                          capacity, copiedBytes)
         != RackReplyReading::FirstValue::taken)
    {
        logError (download.readBackLine);
        return false;
    }

    copied = copiedBytes;
    reportProgress (rack->XgetID(), false, true, download.progressRow, 1.0);
    return true;
}

// On entry size is the room at destination, on return the number of bytes copied, which is 0 after
// a failure. Callers must set it again before each call.
bool XDravikService::XreadDeviceCurrentDSPValue (const XDeviceID* identity, void* destination, juce::int32& size)
{
    // Both flags are the reverse of those in the four other downloads that use this routine.
    const BlockDownload download { "XreadDeviceCurrentDSPValue",
                                   "XDravikService->XreadDeviceCurrentDSPValue: Error reading back current value data",
                                   "/Dev/CurrentValue", readingCurrentValueRow, false, true };
    const auto capacity = size;
    return downloadBlock (identity, download, destination, capacity, size);
}

bool XDravikService::XreadDevice3rdPartyConfig (const XDeviceID* identity, void* destination, juce::int32 capacity)
{
    const BlockDownload download { "XreadDevice3rdPartyConfig",
                                   "XDravikService->XreadDevice3rdPartyConfig: Error reading back 3rd party config data",
                                   "/Dev/3rdPartyConfig", reading3rdPartyConfigRow, true, false };
    // The count is dropped, so the caller learns only whether the read succeeded, not how many
    // bytes were written.
    juce::int32 copied = 0;
    return downloadBlock (identity, download, destination, capacity, copied);
}

bool XDravikService::XreadDevicePresetData (const XDeviceID* identity, juce::uint16 presetIndex, void* destination,
                                            juce::int32 capacity)
{
    // Checked before the target is built, so an index out of range causes neither traffic nor a
    // progress report.
    if (! isPresetIndex (presetIndex))
    {
        logPresetIndexRefused ("XreadDevicePresetData");
        return false;
    }

    const BlockDownload download { "XreadDevicePresetData",
                                   "XDravikService->XreadDevicePresetData: Error reading back preset data",
                                   presetTarget (presetIndex), readingPresetRow, true, false };
    juce::int32 copied = 0;
    return downloadBlock (identity, download, destination, capacity, copied);
}

bool XDravikService::XreadDeviceSchematic (const XDeviceID* identity, void* destination, juce::int32 capacity)
{
    const BlockDownload download { "XreadDeviceSchematic",
                                   "XDravikService->XreadDeviceSchematic: Error reading back Schematic data",
                                   "/Dev/Schematic", readingSchematicRow, true, false };
    juce::int32 copied = 0;
    return downloadBlock (identity, download, destination, capacity, copied);
}

bool XDravikService::XreadDeviceNetlist (const XDeviceID* identity, void* destination, juce::int32 capacity)
{
    const BlockDownload download { "XreadDeviceNetlist",
                                   "XDravikService->XreadDeviceNetlist: Error reading back Netlist data",
                                   "/Dev/Netlist", readingNetlistRow, true, false };
    juce::int32 copied = 0;
    return downloadBlock (identity, download, destination, capacity, copied);
}

bool XDravikService::XreadDevicePresetInfo (const XDeviceID* identity, std::array<juce::uint8, numPresets>& presence,
                                            std::array<juce::uint32, numPresets>& sizes,
                                            std::array<juce::String, numPresets>& firstTexts,
                                            std::array<juce::String, numPresets>& hashTexts)
{
    constexpr const char* operation = "XreadDevicePresetInfo";
    // The tables stand for the caller's arrays, so clear() empties those before the first step
    // that can fail.
    const RackReplyReading::PresetTables tables { presence, sizes, firstTexts, hashTexts };
    tables.clear();

    XDravikBinaryMessage request;
    const bool built = request.XinitializeMessage (XdravikCommandDownload)
                    && RackFrameText::addSegment (request, XdravikCommandDownload, "/Dev/PresetInfo", nullptr, 0);

    const auto* rack = rackOrLog (identity, operation);

    if (rack == nullptr)
        return false;

    // Follows the same steps as downloadBlock but without progress reports, because the reply is
    // split into four tables and not copied as one block.
    juce::MemoryBlock reply ((size_t) replyBlockBytes);
    int replyLength = 0;

    if (! built || ! requestOrLog (*rack, request, reply, replyLength, operation, transferFailureEnding))
        return false;

    return RackReplyReading::readPresetInformation (reply.getData(), replyLength, tables);
}

//==============================================================================
bool XDravikService::uploadBlock (const XDeviceID* identity, int command, const juce::String& target, int progressRow,
                                  const void* data, juce::int32 length)
{
    // Refused before the start report, so listeners hear nothing about it. Empty data passes and
    // is sent as an upload of length 0.
    if (identity == nullptr || ! isData (data, length))
        return false;

    reportProgress (identity->XgetID(), true, false, progressRow, 0.0);

    // If sending fails the finishing report is left out, so listeners must not count on one
    // following every start.
    if (! XsendTCPBinaryCommand (identity, command, target, data, length))
        return false;

    reportProgress (identity->XgetID(), false, true, progressRow, 1.0);
    return true;
}

bool XDravikService::XloadDevicePresetData (const XDeviceID* identity, juce::uint16 presetIndex, const void* data,
                                            juce::int32 length)
{
    // The index is tested here because uploadBlock sees just the finished target text and cannot
    // judge it.
    if (! isPresetIndex (presetIndex))
    {
        logPresetIndexRefused ("XloadDevicePresetData");
        return false;
    }

    return uploadBlock (identity, XdravikCommandUpload, presetTarget (presetIndex), loadingPresetRow, data, length);
}

bool XDravikService::XloadDeviceSlotInfo (const XDeviceID* identity, const void* data, juce::int32 length)
{
    return uploadBlock (identity, XdravikCommandUpload, "/Dev/SlotInfo", loadingSlotInfoRow, data, length);
}

bool XDravikService::XloadDevice3rdPartyConfig (const XDeviceID* identity, const void* data, juce::int32 length)
{
    return uploadBlock (identity, XdravikCommandUpload, "/Dev/3rdPartyConfig", loading3rdPartyConfigRow, data, length);
}

bool XDravikService::XloadDeviceGroupID (const XDeviceID* identity, const void* data, juce::int32 length)
{
    // The one upload that goes out under the project group command; the others use the plain
    // upload command.
    return uploadBlock (identity, XdravikCommandProjectGroup, "/Dev/GroupID", loadingGroupListRow, data, length);
}

bool XDravikService::XloadDeviceSchematic (const XDeviceID* identity, const void* data, juce::int32 length)
{
    return uploadBlock (identity, XdravikCommandUpload, "/Dev/Schematic", loadingSchematicRow, data, length);
}

bool XDravikService::XloadDeviceNetlist (const XDeviceID* identity, const void* data, juce::int32 length)
{
    return uploadBlock (identity, XdravikCommandUpload, "/Dev/Netlist", loadingNetlistRow, data, length);
}

//==============================================================================
juce::String XDravikService::fileRangeTarget (const juce::String& filePath, juce::int64 start, juce::int64 end,
                                              juce::int64 length)
{
    // Start is inclusive and end exclusive, followed by the length of the whole file: "/a.bin"
    // with 0, 1000 and 2500 gives "/a.bin[0 1000 2500]".
    return filePath + "[" + juce::String (start) + " " + juce::String (end) + " " + juce::String (length) + "]";
}

// Length must be the size of the whole file, since it goes into each range and sets the number of
// chunks, and destination must have room for that many bytes. XreadDeviceFileInfo can supply it.
bool XDravikService::XreadDeviceFile (const XDeviceID* identity, const juce::String& filePath, void* destination,
                                      juce::int32 length)
{
    constexpr const char* operation = "XreadDeviceFile";
    const auto* rack = rackOrLog (identity, operation);

    if (rack == nullptr || ! isData (destination, length))
        return false;

    reportProgress (rack->XgetID(), true, false, readingFileRow, 0.0);

    // Rounds up, so a partial last chunk counts: with chunks of 1000 bytes, 2500 gives 3499 / 1000
    // = 3 and 0 gives 999 / 1000 = 0. The sum is done in 64 bits because a length near the int32
    // limit would overflow.
    const int chunks = (int) ((length + (juce::int64) fileChunkBytes - 1) / fileChunkBytes);
    XDravikBinaryMessage request;
    juce::MemoryBlock reply;

    // An empty file needs no message: the loop is skipped, and the start and finish reports still
    // go out before the method returns true.
    if (chunks > 0 && ! request.XinitializeMessage (XdravikCommandDownloadFile))
        return false;

    // One buffer serves all chunks, so each reply must be copied out before the next request is
    // sent.
    if (chunks > 0)
        reply.setSize ((size_t) fileChunkBytes);

    for (int k = 0; k < chunks; ++k)
    {
        const auto start = (juce::int64) k * fileChunkBytes;
        // Cuts the last chunk to the file's end. With 2500 bytes in chunks of 1000, k = 2 gives
        // start 2000 and end 2500, so 500 bytes.
        const auto end = juce::jmin (start + fileChunkBytes, (juce::int64) length);
        int replyLength = 0;

        // The message is reused, and the reset before each segment makes a request carry its own
        // range alone.
        if (! request.XresetMessage (XdravikCommandDownloadFile)
             || ! RackFrameText::addSegment (request, XdravikCommandDownloadFile,
                                             fileRangeTarget (filePath, start, end, length), nullptr, 0)
             || ! requestOrLog (*rack, request, reply, replyLength, operation, transferFailureEnding))
            return false;

        // Each chunk goes to its own offset, with end - start as the size for that range. If a
        // later chunk fails, the earlier ones are already in destination, so its contents are
        // incomplete after a false return.
        if (RackReplyReading::copyChunkValue (reply.getData(), replyLength, static_cast<juce::uint8*> (destination) + start,
                                              (int) (end - start))
             != RackReplyReading::FirstValue::taken)
        {
            logError ("XDravikService->XreadDeviceFile: Error reading back firmware data");
            return false;
        }

        // The cast keeps the division from being an integer one: three chunks report 1/3, 2/3 and
        // 1.0. The last still has stepFinished false, and the report after the loop closes the
        // step.
        reportProgress (rack->XgetID(), false, false, readingFileRow, (double) (k + 1) / chunks);
    }

    reportProgress (rack->XgetID(), false, true, readingFileRow, 1.0);
    return true;
}

// Counterpart of XreadDeviceFile with the same chunk arithmetic and range text, but each segment
// also carries the bytes of its range. An empty file sends nothing and succeeds.
bool XDravikService::XloadDeviceFile (const XDeviceID* identity, const juce::String& filePath, const void* data,
                                      juce::int32 length)
{
    if (identity == nullptr || ! isData (data, length))
        return false;

    reportProgress (identity->XgetID(), true, false, loadingFileRow, 0.0);

    const int chunks = (int) ((length + (juce::int64) fileChunkBytes - 1) / fileChunkBytes);
    XDravikBinaryMessage message;

    if (chunks > 0 && ! message.XinitializeMessage (XdravikCommandUploadFile))
        return false;

    for (int k = 0; k < chunks; ++k)
    {
        const auto start = (juce::int64) k * fileChunkBytes;
        const auto end = juce::jmin (start + fileChunkBytes, (juce::int64) length);

        // Each chunk waits for its reply before the next one is sent. The reply's contents are not
        // looked at here; the result of the send call alone decides.
        juce::MemoryBlock reply ((size_t) replyBlockBytes);
        int replyLength = 0;

        if (! message.XresetMessage (XdravikCommandUploadFile)
             || ! RackFrameText::addSegment (message, XdravikCommandUploadFile, fileRangeTarget (filePath, start, end, length),
                                             static_cast<const juce::uint8*> (data) + start, (int) (end - start))
             || ! xtcpSendControlCommandAndGetReply (identity, message, reply, replyLength))
        {
            // One line covers a failed reset, segment or send. Chunks sent before the failure are
            // not taken back, so a retry has to start again from the first.
            logError ("XDravikService->XloadDeviceFile: Error sending message");
            return false;
        }

        reportProgress (identity->XgetID(), false, false, loadingFileRow, (double) (k + 1) / chunks);
    }

    reportProgress (identity->XgetID(), false, true, loadingFileRow, 1.0);
    return true;
}

//==============================================================================
bool XDravikService::XdeleteDeviceFile (const XDeviceID* identity, const juce::String& filePath)
{
    if (identity == nullptr)
        return false;

    XDravikStringMessage message;
    juce::MemoryBlock reply ((size_t) replyBlockBytes);
    int replyLength = 0;

    // The steps are chained so that the first failure skips the rest, and a message that could not
    // be built is not sent. The reply is received but not examined.
    if (message.XinitializeMessage (XdravikCommandDeleteFile)
         && RackFrameText::addSegment (message, XdravikCommandDeleteFile, filePath, "0")
         && xtcpSendControlCommandAndGetReply (identity, message, reply, replyLength))
        return true;

    logError ("XDravikService->XdeleteDeviceFile: Error sending file delete message");
    return false;
}

// Puts all deletions into one message, a segment per entry, so they succeed or fail as one call.
// Numbers go out as given, without the + 1 that presetTarget adds to an index: 3 is sent as "3".
// Repeated numbers are sent repeatedly.
bool XDravikService::XremoveDevicePreset (const XDeviceID* identity, const juce::Array<juce::uint16>& presetNumbers)
{
    constexpr const char* failureLine = "XDravikService->XremoveDevicePreset: Error sending message";

    if (identity == nullptr)
        return false;

    XDravikNumericMessage message;
    bool built = message.XinitializeMessage (XdravikCommandSet);

    // Testing built in the loop condition stops at the first segment that cannot be added, and the
    // message is then not sent at all.
    for (int i = 0; built && i < presetNumbers.size(); ++i)
        built = RackFrameText::addSegment (message, XdravikCommandSet, "/Dev/PresetDelete", juce::String (presetNumbers[i]));

    juce::MemoryBlock reply ((size_t) replyBlockBytes);
    int replyLength = 0;

    if (built && xtcpSendControlCommandAndGetReply (identity, message, reply, replyLength))
        return true;

    logError (failureLine);
    return false;
}

bool XDravikService::XwriteDeviceConfigInfo (const XDeviceID* identity, const juce::String& projectId,
                                             const juce::String& netlistHash, juce::uint32 netlistSize,
                                             const juce::String& schematicHash, juce::uint32 schematicSize)
{
    if (identity == nullptr)
        return false;

    // Targets and values are matched by position, so both lists must keep the same order and
    // length. These are the five targets XreadDeviceConfigInfo reads back, with the sizes written
    // as decimal text.
    return XsendTCPMultiSegmentStringCommand (identity,
                                              { "/Dev/ProjectID", "/Dev/Netlist/Hash", "/Dev/Netlist/Size",
                                                "/Dev/Schematic/Hash", "/Dev/Schematic/Size" },
                                              { projectId, netlistHash, juce::String (netlistSize), schematicHash,
                                                juce::String (schematicSize) });
}

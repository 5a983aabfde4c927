/*
 * Provides the loads to a device and the reads from it for the various kinds of data, such as
 * netlists, schematics, presets and firmware, and leaves the transport to shared methods. The
 * segmented transfers describe themselves in a SequenceRow and go through runSequence, which
 * prepares the message and starts the sequence. The site manager file uses the file load sequence
 * instead, while panel configurations, images and Android firmware each go out as one extended
 * frame through loadPCData. All of them block the caller until the transfer has ended, and return
 * true only if the device accepted each step.
 */
#include "services/XHalvoranService.h"

#include "transport/compact/XHalvoranCPUDataLoadMessages.h"

#include "foundation/XLog.h"

#include <limits>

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
    constexpr int loadingMiniPanelRow = 279;
    constexpr int readingMiniPanelRow = 280;
    constexpr int reading3rdPartyConfigRow = 488;
    constexpr int loading3rdPartyConfigRow = 489;
    constexpr int firmwareRow = 623;

    constexpr juce::uint16 currentValuePreset = 70;
    constexpr juce::uint16 fileLoadDataCommand = 63;

    // Room a PC-data frame needs beyond its data.
    constexpr juce::uint64 pcDataSpareBytes = 100;

    constexpr juce::uint16 panelConfigCommand = 0x8200;
    constexpr juce::uint16 imageFileCommand = 0x8202;
    constexpr juce::uint16 androidFirmwareCommand = 0x8204;

    // Bytes of data per frame, the same for loading and reading one kind. A netlist of 2500 bytes
    // travels as 1024 + 1024 + 452.
    constexpr juce::uint16 netlistSegment = 1024;
    constexpr juce::uint16 schematicSegment = 512;
    constexpr juce::uint16 presetSegment = 512;
    constexpr juce::uint16 miniPanelSegment = 1024;
    constexpr juce::uint16 thirdPartySegment = 512;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Loads only read the data: the one sequence operation serves both directions.
    juce::uint8* sent (const juce::uint8* data)
    {
        // Use the result with sequenceLoad rows only: a sequenceRead would write received bytes
        // through this pointer into data that the caller passed as const.
        return const_cast<juce::uint8*> (data);
    }
}

//==============================================================================
bool XHalvoranService::runSequence (const XDeviceID* receiver, const SequenceRow& row,
                                    XHalvoranCPUDataLoadMessage& dataMessage, juce::uint8* data, juce::uint32 length)
{
    // The command and the preset number must be in the message before the sequence starts, because
    // the sequence reads both back from it. Initialization has to come before XloadCommand for the
    // same reason: the command belongs in the prepared frame.
    juce::uint16 position = 0;
    dataMessage.XinitializeMessage (position, nullptr, 0);
    dataMessage.XloadCommand (row.dataCommand, row.presetNumber, 0);

    return xtcpSendCommandSequenceAndGetReply (receiver, row.direction, row.beginCommand, row.endCommand,
                                               row.segmentSize, dataMessage, data, length, row.regenerate,
                                               row.captionRow);
}

// Each row: direction, begin, data and end command, segment size, preset field, regenerate, caption.

bool XHalvoranService::XloadNetlistToDevice (const XDeviceID* receiver, const juce::uint8* data, juce::uint32 length)
{
    XHalvoranCPUNetlistLoadMessage message;
    // In this row 20 opens the transfer, 22 goes with each segment and 24 closes it. The false for
    // regenerate has no effect on a load.
    return runSequence (receiver, { sequenceLoad, 20, 22, 24, netlistSegment, 0, false, loadingNetlistRow },
                        message, sent (data), length);
}

// The caller must know the length beforehand, as nothing here asks the device for it, and room
// must hold that many bytes. Segments arrive one by one at their own offsets, so after a failure
// room may already hold the earlier part of the data.
bool XHalvoranService::XreadNetlistFromDevice (const XDeviceID* receiver, juce::uint8* room, juce::uint32 length)
{
    XHalvoranCPUNetlistLoadMessage message;
    // The read commands are the odd numbers just below those of the load: 19, 21 and 23 against
    // 20, 22 and 24.
    return runSequence (receiver, { sequenceRead, 19, 21, 23, netlistSegment, 0, false, readingNetlistRow },
                        message, room, length);
}

bool XHalvoranService::XloadSchematicToDevice (const XDeviceID* receiver, const juce::uint8* data, juce::uint32 length)
{
    XHalvoranCPUSchematicLoadMessage message;
    // The segment size also limits the length: a schematic of more than 512 * maximumSegments
    // bytes is refused before the begin command goes out.
    return runSequence (receiver, { sequenceLoad, 28, 30, 32, schematicSegment, 0, false, loadingSchematicRow },
                        message, sent (data), length);
}

bool XHalvoranService::XreadSchematicFromDevice (const XDeviceID* receiver, juce::uint8* room, juce::uint32 length)
{
    XHalvoranCPUSchematicLoadMessage message;
    return runSequence (receiver, { sequenceRead, 27, 29, 31, schematicSegment, 0, false, readingSchematicRow },
                        message, room, length);
}

// presetNumber travels in the begin, segment and end frames, where the other kinds of load send 0.
// It is passed on as given, so keeping it in range is up to the caller.
bool XHalvoranService::XloadPresetToDevice (const XDeviceID* receiver, juce::uint16 presetNumber,
                                            const juce::uint8* data, juce::uint32 length)
{
    XHalvoranCPUPresetLoadMessage message;
    return runSequence (receiver, { sequenceLoad, 44, 46, 48, presetSegment, presetNumber, false, loadingPresetRow },
                        message, sent (data), length);
}

bool XHalvoranService::XreadPresetFromDevice (const XDeviceID* receiver, juce::uint16 presetNumber, juce::uint8* room,
                                              juce::uint32 length)
{
    XHalvoranCPUPresetLoadMessage message;
    return runSequence (receiver, { sequenceRead, 43, 45, 47, presetSegment, presetNumber, false, readingPresetRow },
                        message, room, length);
}

// Takes no length: room must hold currentValueBytes, and exactly that many are asked for. The
// commands are those of XreadPresetFromDevice; the preset field, the fixed length and the caption
// set this read apart.
bool XHalvoranService::XreadCurrentValueFromDevice (const XDeviceID* receiver, juce::uint8* room)
{
    // The current values are read as the preset slot after the presets 0 to 69.
    XHalvoranCPUPresetLoadMessage message;
    return runSequence (receiver, { sequenceRead, 43, 45, 47, presetSegment, currentValuePreset, false,
                                    readingCurrentValueRow },
                        message, room, currentValueBytes);
}

bool XHalvoranService::XloadMiniPanelConfigToDevice (const XDeviceID* receiver, const juce::uint8* data,
                                                     juce::uint32 length)
{
    XHalvoranCPUPanelMiniLoadMessage message;
    // These numbers do not follow the netlist pattern: the load has the odd ones and the read the
    // even ones, and the data command, 51, is lower than the begin command, 57. They cannot be
    // worked out from neighbouring rows.
    return runSequence (receiver, { sequenceLoad, 57, 51, 59, miniPanelSegment, 0, false, loadingMiniPanelRow },
                        message, sent (data), length);
}

bool XHalvoranService::XreadMiniPanelConfigFromDevice (const XDeviceID* receiver, juce::uint8* room, juce::uint32 length)
{
    XHalvoranCPUPanelMiniLoadMessage message;
    return runSequence (receiver, { sequenceRead, 58, 52, 60, miniPanelSegment, 0, false, readingMiniPanelRow },
                        message, room, length);
}

bool XHalvoranService::Xload3rdPartyConfigToDevice (const XDeviceID* receiver, const juce::uint8* data,
                                                    juce::uint32 length)
{
    XHalvoranCPU3rdPartyConfigLoadMessage message;
    // Here too the load has the odd numbers, 81, 83 and 85, and the read the even ones, 82, 84 and
    // 86, the reverse of the netlist, schematic and preset rows.
    return runSequence (receiver, { sequenceLoad, 81, 83, 85, thirdPartySegment, 0, false, loading3rdPartyConfigRow },
                        message, sent (data), length);
}

bool XHalvoranService::Xread3rdPartyConfigFromDevice (const XDeviceID* receiver, juce::uint8* room, juce::uint32 length)
{
    XHalvoranCPU3rdPartyConfigLoadMessage message;
    return runSequence (receiver, { sequenceRead, 82, 84, 86, thirdPartySegment, 0, false, reading3rdPartyConfigRow },
                        message, room, length);
}

// Both firmware images end with command 37, loaded or read.

bool XHalvoranService::XloadFirmwareToDevice (const XDeviceID* receiver, const juce::uint8* data, juce::uint32 length,
                                              juce::uint16 segmentSize)
{
    XHalvoranCPUFirmwareLoadMessage message;
    // The segment size comes from the caller here. A size of 0 gives no segments, so the sequence
    // fails before anything is sent; a larger size means fewer frames and fewer progress steps.
    return runSequence (receiver, { sequenceLoad, 34, 36, 37, segmentSize, 0, false, firmwareRow },
                        message, sent (data), length);
}

bool XHalvoranService::XreadFirmwareFromDevice (const XDeviceID* receiver, juce::uint8* room, juce::uint32 length,
                                                juce::uint16 segmentSize)
{
    XHalvoranCPUFirmwareLoadMessage message;
    // Shares its caption row with the load, so a listener cannot tell the direction from the
    // caption.
    return runSequence (receiver, { sequenceRead, 33, 35, 37, segmentSize, 0, false, firmwareRow },
                        message, room, length);
}

// Commands, preset field and caption equal those of XloadFirmwareToDevice. Only the message class
// differs, so the caller has to pick the method that fits the image.
bool XHalvoranService::XloadZipFirmwareToDevice (const XDeviceID* receiver, const juce::uint8* data,
                                                 juce::uint32 length, juce::uint16 segmentSize)
{
    XHalvoranCPUZipFirmwareLoadMessage message;
    return runSequence (receiver, { sequenceLoad, 34, 36, 37, segmentSize, 0, false, firmwareRow },
                        message, sent (data), length);
}

bool XHalvoranService::XreadZipFirmwareFromDevice (const XDeviceID* receiver, juce::uint8* room, juce::uint32 length,
                                                   juce::uint16 segmentSize)
{
    XHalvoranCPUZipFirmwareLoadMessage message;
    // The one row with regenerate set: before each request the reply holder is rebuilt for the
    // size of that segment. With 2500 bytes in segments of 1024, the third reply is thus awaited
    // with 452 bytes of data rather than 1024.
    return runSequence (receiver, { sequenceRead, 33, 35, 37, segmentSize, 0, true, firmwareRow },
                        message, room, length);
}

// Needs no row, as the file load sequence fixes the begin and end commands, the segment size and
// the caption itself. The message still has to be initialized and given its command first, since
// that sequence reads the preset number back from it.
bool XHalvoranService::XloadSiteManagerConfigToDevice (const XDeviceID* receiver, const juce::String& fileName,
                                                       const juce::String& fileHash, const juce::uint8* data,
                                                       juce::uint32 length)
{
    XHalvoranCPUFileLoadMessage message;
    juce::uint16 position = 0;
    message.XinitializeMessage (position, nullptr, 0);
    message.XloadCommand (fileLoadDataCommand, 0, 0);
    return xtcpSendFileLoadCommandSequenceAndGetReply (receiver, fileName, fileHash, message, data, length);
}

//==============================================================================
bool XHalvoranService::loadPCData (const XDeviceID* receiver, juce::uint16 command, const char* operation,
                                   const char* failureText, const juce::String& fileName, const juce::uint8* data,
                                   juce::uint32 size)
{
    // Each failing step leaves through this lambda, so the caller's operation and text are logged
    // whichever step it was. A failed exchange has by then logged its own cause as well.
    const auto failed = [&]
    {
        logError ("XHalvoranService->" + juce::String (operation) + ": " + failureText);
        return false;
    };

    // Sized in 64 bits: a size near 4 GiB would otherwise wrap to a tiny buffer.
    const auto bufferSize = (juce::uint64) size + pcDataSpareBytes;

    // The message takes its buffer size as an int. With the 100 spare bytes, the largest size that
    // passes is 2147483647 - 100 = 2147483547.
    if (bufferSize > (juce::uint64) std::numeric_limits<int>::max())
        return failed();

    // Owns the storage of the frame. It is declared before request and so destroyed after it,
    // which keeps the buffer alive for as long as the message can use it.
    juce::HeapBlock<juce::uint8> buffer;
    buffer.allocate ((size_t) bufferSize, true);

    // HeapBlock does not throw by default; a failed allocation shows only as a null pointer, and a
    // large file makes that a real case.
    if (buffer == nullptr)
        return failed();

    XHalvoranCPUPCDataLoadMessage request;
    juce::uint16 position = 0;

    // Unlike the other messages here, this one gets a buffer from outside, since the whole file
    // has to fit into a single frame.
    if (! request.XinitializeMessage (position, buffer.get(), (int) bufferSize))
        return failed();

    request.XloadCommand (command, 0, 0);

    // The buffer holds size bytes for the data, so whatever else the frame carries, the file name
    // included, has to fit into the spare bytes.
    if (! request.XloadData (fileName, data, size))
        return failed();

    XHalvoranCPUCommandMessage replyHolder;
    // Set back to 0 because the initialization of request may have moved it.
    position = 0;
    replyHolder.XinitializeMessage (position, nullptr, 0);

    // The whole upload is one exchange: no progress is reported on the way, and a busy reply makes
    // the complete frame go out a second time.
    if (! xtcpSendExtendedMessageCommandAndGetReply (receiver, request, replyHolder))
        return failed();

    return true;
}

// This method and the two after it differ only in the command and the log texts they hand to
// loadPCData.
bool XHalvoranService::XloadPCPanelConfigToDevice (const XDeviceID* receiver, const juce::String& fileName,
                                                   const juce::uint8* data, juce::uint32 size)
{
    return loadPCData (receiver, panelConfigCommand, "XloadPCPanelConfigToDevice",
                       "Error sending Panel Config Load Request to device!", fileName, data, size);
}

bool XHalvoranService::XloadPCImageFileToDevice (const XDeviceID* receiver, const juce::String& fileName,
                                                 const juce::uint8* data, juce::uint32 size)
{
    return loadPCData (receiver, imageFileCommand, "XloadPCImageFileToDevice",
                       "Error sending Image Load Request to device!", fileName, data, size);
}

// Goes out as one frame, unlike the firmware loads above, so it takes a file name but no segment
// size, and the file must fit the size limit in loadPCData.
bool XHalvoranService::XloadAndroidFirmwareToDevice (const XDeviceID* receiver, const juce::String& fileName,
                                                     const juce::uint8* data, juce::uint32 size)
{
    return loadPCData (receiver, androidFirmwareCommand, "XloadAndroidFirmwareToDevice",
                       "Error sending Android Firmware upgrade Request to device!", fileName, data, size);
}

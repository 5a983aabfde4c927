/*
 * Runs texts of three lengths through a table of writers and compares the raw bytes that end up in
 * the field. Each table entry pairs a field width and a cut rule with a function that builds one
 * message, preset or record, writes the text into it and hands back the answer plus a copy of the
 * field. The test derives its texts from the width alone, so a new field needs just a new entry in
 * the table. What it expects depends on the cut rule: a shortened text padded with zeros, or a
 * refusal with a blank field.
 */
#include "model/XDSPDravikPreset.h"
#include "model/XDSPHalvoranPreset.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "identity/XHalvoranDeviceID.h"
#include "identity/XIP232DeviceID.h"
#include "services/XIP232Service.h"
#include "transport/compact/XHalvoranCPUDataLoadMessages.h"
#include "transport/compact/XHalvoranCPUDeviceInfoMessages.h"
#include "transport/compact/XHalvoranCPUMessages.h"
#include "transport/compact/XHalvoranDSPMessages.h"

#include "XFakeDSPParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

/*
    Every writer of a fixed-width text field that leaves this application, in
    one table. A text that is only shown (a preset's or a device's name) is
    shortened after its last whole character; one whose cut would name
    something else (a file, a path, the module kind a record addresses, a
    controller's name for a parameter) or be another secret or hash is refused
    whole: the writer says so and leaves nothing of it in the field.
*/
namespace
{
    using Bytes = std::vector<juce::uint8>;

    /** What a writer did with a text: whether it took it, and its field's bytes. */
    struct Written
    {
        // Stays true for a shown text that was shortened; it becomes false when the writer refuses
        // the text.
        bool taken = false;
        Bytes field;
    };

    using Writer = std::function<Written (const juce::String&)>;

    // Copies the field out, so the result outlives the message it came from. A null buffer gives
    // an empty result, which holdsNothing rejects, so a missing frame can't pass for a blank
    // field. The offset and width are not checked against the buffer's size; the caller must keep
    // them inside it.
    Bytes slice (const juce::uint8* bytes, int offset, int width)
    {
        return bytes != nullptr ? Bytes (bytes + offset, bytes + offset + width) : Bytes();
    }

    /** The field of a CPU message, the message given its own buffer first. */
    template <typename Message>
    Written cpuField (XHalvoranCPUPayload::Field field, const std::function<bool (Message&)>& write)
    {
        Message message;
        juce::uint16 position = 0;
        message.XinitializeMessage (position, nullptr, 0);
        const bool taken = write (message);
        int size = 0;
        const auto* frame = message.XgetMessageBuffer (size);
        // Field offsets count from the start of the payload, so the frame's payload offset is
        // added before slicing.
        return { taken, slice (frame, HalvoranFrame::payloadOffset + field.offset, field.width) };
    }

    // Turns a load call on one message type into a table writer. Each text gets a fresh message
    // through cpuField, so nothing of an earlier text can show up in a later field.
    template <typename Message>
    Writer cpuText (XHalvoranCPUPayload::Field field, std::function<bool (Message&, const juce::String&)> write)
    {
        // Field and load function are captured by value because the writer is run long after
        // cpuText has returned. The inner lambda may capture by reference, since cpuField calls it
        // before this one ends.
        return [field, write] (const juce::String& text)
        {
            return cpuField<Message> (field, [&] (Message& message) { return write (message, text); });
        };
    }

    // The writer shares ownership of the preset object through the captured Ptr, which keeps it
    // alive for as long as the table entry exists.
    Writer presetName (XDSPTavrinPreset::Ptr presets, int offset, int width)
    {
        return [presets, offset, width] (const juce::String& text)
        {
            // One preset object serves all the texts of its entry, so it is initialised again
            // before each; otherwise a name from the previous text could still be in the buffer.
            presets->XinitializePresets (0x42);
            const bool taken = presets->XenablePreset (3, text, true);
            int size = 0;
            return Written { taken, slice (presets->XgetEntirePresetBuffer (3, size), offset, width) };
        };
    }

    /** A record written with the text at the writer's place, and its field. */
    Writer thirdPartyRecord (bool rack, bool path)
    {
        // Only three of the four combinations make sense: the compact record takes no path, so
        // path has an effect on the record only together with rack.
        return [rack, path] (const juce::String& text)
        {
            // The text under test goes into one place and a fixed value into the other, so that a
            // refusal can be put down to the text.
            const juce::String name = path ? "Gain" : text;
            const juce::String targetPath = path ? text : "/DSP/GAIN_1/12/3/0/0/5";

            if (rack)
            {
                XDSPDravik3rdPartyControlConfig config;
                const bool taken = config.XwriteDravikNextConfigValue (name, 1, 2, 3, 4, 5, 6, targetPath);
                // Records start 2 bytes into the rack buffer and 1 byte into the compact one.
                // Within a rack record the name takes bytes 0 to 32 and the path bytes 48 to 111,
                // so the path lies at bytes 50 to 113 of the buffer.
                const auto* record = config.getBuffer() + 2;
                // Taken needs both the writer's answer and a count of exactly one record, so a
                // writer that agrees without counting its record fails the test.
                return Written { taken && config.XgetConfigCount() == 1, slice (record, path ? 48 : 0, path ? 64 : 33) };
            }

            XDSPHalvoran3rdPartyControlConfig config;
            const bool taken = config.XwriteHalvoranNextConfigValue (name, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
            return Written { taken && config.XgetConfigCount() == 1, slice (config.getBuffer() + 1, 0, 33) };
        };
    }

    Written accessCode (const juce::String& text)
    {
        XIP232DeviceID bridge;
        // Zeroed first, so that a refusal that leaves the request untouched reads back as a blank
        // field and not as stack contents.
        juce::uint8 request[40] {};
        const bool taken = XIP232Service::xwriteConfigRequest (bridge, text, request);
        return { taken, slice (request, 6, 6) };
    }

    Written moduleDefinitionName (const juce::String& text)
    {
        XFakeDSPParameter parameter ("/DSP/" + text);
        parameter.XsetModuleDefinitionName (text);

        XHalvoranDSPWriteMessage message;
        juce::uint16 position = 0;
        message.XinitializeMessage (position, nullptr, 0);
        // The text reaches the message by way of the parameter, so the answer that counts is the
        // one given here, when the record is built.
        const bool taken = message.XsetParameterAddressAndValue (&parameter, 7);
        int size = 0;
        const auto* frame = message.XgetMessageBuffer (size);
        return { taken, slice (frame, HalvoranFrame::payloadOffset + HalvoranDSPRecord::nameOffset, HalvoranDSPRecord::nameWidth) };
    }

    Written ownDeviceName (const juce::String& text)
    {
        XHalvoranDeviceID own;
        own.XsetName (text);
        // The name takes a detour through the device identity, and the load call's result isn't
        // used. The lambda reports true and leaves the field's bytes to decide the test.
        return cpuField<XHalvoranCPUDeviceInfoMessage> (XHalvoranCPUDeviceInfoPayload::name, [&] (auto& message)
        {
            message.XloadDeviceInfo (own);
            return true;
        });
    }

    Written pcDataFileName (const juce::String& text)
    {
        // This message writes into a buffer supplied here, not its own as in cpuField. The zero
        // fill is what holdsNothing finds after a refusal.
        Bytes buffer (512, 0);
        XHalvoranCPUPCDataLoadMessage message;
        juce::uint16 position = 0;
        message.XinitializeMessage (position, buffer.data(), (int) buffer.size());
        const juce::uint8 data[] = { 1, 2, 3 };
        const bool taken = message.XloadData (text, data, 3);
        return { taken, slice (buffer.data(), HalvoranFrame::payloadOffset + XHalvoranCPUPCDataLoadPayload::fileName.offset,
                               XHalvoranCPUPCDataLoadPayload::fileName.width) };
    }

    struct FieldWriter
    {
        const char* name;
        // Must equal the width the writer slices, because the comparison covers the field's size
        // as well as its bytes.
        int width;
        bool refusesCut;     ///< true: the text is whole or not at all
        Writer write;
    };

    // Widths are written out here while most writers slice by the payload's own constants, so a
    // change to such a constant makes the entry fail. Load calls that take further arguments get
    // fixed ones, and only the text varies.
    std::vector<FieldWriter> everyWriter()
    {
        using Hash = XHalvoranCPUNetlistInfoPayload;

        return {
            { "compact preset name", 32, false, presetName (new XDSPHalvoranPreset(), 1, 32) },
            { "rack preset name", 32, false, presetName (new XDSPDravikPreset(), 7, 32) },
            { "device name", 32, false, cpuText<XHalvoranCPUDeviceNameMessage> (XHalvoranCPUDeviceNamePayload::deviceName,
                  [] (auto& m, const juce::String& t) { m.XloadDeviceName (t); return true; }) },
            { "this computer's name in its device information", 32, false, ownDeviceName },
            { "compact third-party control name", 33, true, thirdPartyRecord (false, false) },
            { "rack third-party control name", 33, true, thirdPartyRecord (true, false) },
            { "rack target path", 64, true, thirdPartyRecord (true, true) },
            { "serial-bridge access code", 6, true, accessCode },
            { "DSP module definition name", 8, true, moduleDefinitionName },
            { "device password", 8, true, cpuText<XHalvoranCPUPasswordMessage> (XHalvoranCPUPasswordPayload::password,
                  [] (auto& m, const juce::String& t) { return m.XloadPassword (t); }) },
            { "clock text", 19, true, cpuText<XHalvoranCPURTCMessage> (XHalvoranCPURTCPayload::clockText,
                  [] (auto& m, const juce::String& t) { return m.XloadClockText (t); }) },
            { "netlist hash", 32, true, cpuText<XHalvoranCPUNetlistInfoMessage> (Hash::hash,
                  [] (auto& m, const juce::String& t) { return m.XloadNetlistInfo (1, t); }) },
            { "schematic hash", 32, true, cpuText<XHalvoranCPUSchematicInfoMessage> (XHalvoranCPUSchematicInfoPayload::hash,
                  [] (auto& m, const juce::String& t) { return m.XloadSchematicInfo (1, t); }) },
            { "time zone", 80, true, cpuText<XHalvoranCPUDeviceTimeZoneSetupMessage> (XHalvoranCPUDeviceTimeZoneSetupPayload::timeZone,
                  [] (auto& m, const juce::String& t) { return m.XloadTimeZone (true, t); }) },
            { "file name asked about", 120, true, cpuText<XHalvoranCPUFileInfoReadMessage> (XHalvoranCPUFileInfoReadPayload::fileName,
                  [] (auto& m, const juce::String& t) { return m.XloadFileName (t); }) },
            { "file name of a file load", 120, true, cpuText<XHalvoranCPUFileLoadBeginMessage> (XHalvoranCPUFileLoadBeginPayload::fileName,
                  [] (auto& m, const juce::String& t) { return m.XloadFileLoadBegin (t, 3, "0123456789abcdef0123456789abcdef"); }) },
            { "hash of a file load", 32, true, cpuText<XHalvoranCPUFileLoadBeginMessage> (XHalvoranCPUFileLoadBeginPayload::hash,
                  [] (auto& m, const juce::String& t) { return m.XloadFileLoadBegin ("page.html", 3, t); }) },
            { "file name of panel data", 32, true, pcDataFileName },
        };
    }

    /** A field a refused text left as it was: zero bytes, or the 0xFF of a record never written. */
    bool holdsNothing (const Bytes& field)
    {
        // An empty field is not blank but missing. A mixture of 0x00 and 0xFF also fails, as it
        // means that part of the field was written.
        return ! field.empty() && (std::all_of (field.begin(), field.end(), [] (auto b) { return b == 0x00; })
                                   || std::all_of (field.begin(), field.end(), [] (auto b) { return b == 0xFF; }));
    }

    Bytes bytesOf (const juce::String& text, int width)
    {
        // Counts UTF-8 bytes, not characters, and leaves out the terminator. The resize pads with
        // zeros but would also cut a longer text silently, so callers pass only texts that fit.
        Bytes field (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
        field.resize ((size_t) width, 0);
        return field;
    }
}

TEST (FixedTextFields, EachWriterTakesWhatFitsShortensAShownTextOnACharacterAndRefusesAnyOtherCut)
{
    const juce::String eAcute (juce::CharPointer_UTF8 ("\xc3\xa9"));

    for (const auto& writer : everyWriter())
    {
        SCOPED_TRACE (writer.name);
        const auto ascii = [] (int length) { return juce::String::repeatedString ("a", length); };

        // Fits exactly, a two-byte character at its end: taken as it is.
        const auto full = ascii (writer.width - 2) + eAcute;
        // For a width of 8 this is six letters and the two bytes C3 A9: the field is full to its
        // last byte, with no room for a terminating zero.
        const auto fullWritten = writer.write (full);
        EXPECT_TRUE (fullWritten.taken);
        EXPECT_EQ (fullWritten.field, bytesOf (full, writer.width));

        // One byte over, the last character split by the field's end.
        const auto split = ascii (writer.width - 1) + eAcute;
        // For a width of 8 this is seven letters and C3 A9, nine bytes in all. Cutting at byte 8
        // would leave a lone C3, so a shown text must come back as seven letters and a zero.
        const auto splitWritten = writer.write (split);
        EXPECT_EQ (splitWritten.taken, ! writer.refusesCut);

        if (writer.refusesCut)
            EXPECT_TRUE (holdsNothing (splitWritten.field));
        else
            EXPECT_EQ (splitWritten.field, bytesOf (ascii (writer.width - 1), writer.width));

        // Far too long: nothing of it in a field that must not be cut.
        const auto tooLongWritten = writer.write (ascii (writer.width + 40));
        // With single-byte letters no character is split, so a shown text keeps the full width and
        // gets no padding.
        EXPECT_EQ (tooLongWritten.taken, ! writer.refusesCut);

        if (writer.refusesCut)
            EXPECT_TRUE (holdsNothing (tooLongWritten.field));
        else
            EXPECT_EQ (tooLongWritten.field, bytesOf (ascii (writer.width), writer.width));
    }
}

// A frame received from a compact device, read by every message kind that
// reads received frames, over a buffer exactly as long as what arrived.
// DSP records are read into a plain identifier.

#include "support/FuzzSupport.h"

#include "identity/XHalvoranDeviceID.h"
#include "transport/compact/XHalvoranCPUDataLoadMessages.h"
#include "transport/compact/XHalvoranCPUDeviceInfoMessages.h"
#include "transport/compact/XHalvoranCPUMessage.h"
#include "transport/compact/XHalvoranCPUPresetInfoMessages.h"
#include "transport/compact/XHalvoranDSPMessages.h"
#include "transport/DSPParameterView.h"

#include "XFakeAddressedParameter.h"

#include <vector>

// Each run first puts the raw input through the static header readers, then builds one message
// object per kind, binds it to its own copy of the input through bindReceived and calls that
// kind's readers. The message blocks share a single frame vector, which every binding refills, so
// each message lives in its own scope and is gone before the next one is bound. Parsed values are
// dropped; only a fault inside a reader can fail the run.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    // Binds a fresh copy of the input to the message, as the service binds a
    // received datagram; false when the message refuses it.
    bool bindReceived (XHalvoranMessage& message, std::vector<juce::uint8>& frame, const uint8_t* data, size_t size)
    {
        // The message gets a writable pointer into this vector, so the caller's vector has to
        // outlive the message and must not be refilled while it is in use.
        frame.assign (data, data + size);
        juce::uint16 position = 0;

        if (! message.XinitializeMessage (position, frame.data(), (int) frame.size()))
            return false;

        // The outcome is ignored on purpose of reach: a frame with a wrong CRC still goes on to
        // the readers.
        message.XvalidateMessageCRC();
        return true;
    }

    void readDSPRecords (std::vector<juce::uint8>& frame, const uint8_t* data, size_t size)
    {
        XFakeAddressedParameter parameter;
        juce::uint32 value = 0;

        {
            XHalvoranDSPWriteMessage message;

            if (bindReceived (message, frame, data, size))
            {
                message.XgetParameterAddressAndValue (&parameter, value);
                message.XgetParameterAddress (&parameter);
            }
        }

        {
            XHalvoranDSPMultiWriteMessage message;

            if (bindReceived (message, frame, data, size))
            {
                const int count = message.XgetParameterCount();

                // The bound is inclusive, so the index just past the count is asked for too: a
                // count of 0 still tries index 0, and a count of 200 tries 0 to 75.
                for (int i = 0; i <= juce::jmin (count, 75); ++i)
                    if (message.XgetParameterAddressAndValueAt ((juce::uint16) i, &parameter, value))
                        parameter.XgetUniqueKey();

                message.XgetMessageLength();
            }
        }

        {
            // A received frame as a reply holder of a multi read: its records are rewritten in place.
            XHalvoranDSPMultiReadMessage message;

            if (bindReceived (message, frame, data, size))
            {
                // Index and count both come from the input size, not from the records: 165 bytes
                // give index 5 and count 165. The length and CRC update comes last because it
                // follows both changes.
                message.XsetParameterAddressAt ((juce::uint16) (size % 80), &parameter);
                message.XsetParameterCount ((juce::uint16) size);
                message.XupdateMessageLengthAndCRC();
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The cap is twice the range of the 16-bit length field, so frames longer than any length they
    // can declare are tried as well.
    if (size > 0x20000)
        return 0;

    const std::vector<juce::uint8> received (data, data + size);
    const auto length = (int) received.size();

    // The header readers take the frame's length field, which a receiver
    // trusts only as far as the bytes that arrived: L + 2 of them.
    const int lengthField = length >= 3 ? (received[1] << 8) | received[2] : 0;
    // With 30 bytes received, a field of 16 gives 16 and a field of 0xFFFF gives 28. An empty
    // input gives -2, so the readers below also meet negative lengths.
    const int frameLength = juce::jmin (lengthField, length - 2);

    // The first two readers take the count of bytes that arrived; the other five take the bounded
    // frame length.
    XHalvoranMessage::XisOwnMessage (received.data(), length);
    XHalvoranMessage::XgetPayloadType (received.data(), length);
    XHalvoranMessage::XgetResultCode (received.data(), frameLength);
    XHalvoranMessage::XgetDeviceID (received.data(), frameLength);
    XHalvoranCPUMessage::XgetCPUCommand (received.data(), frameLength);
    XHalvoranCPUMessage::XgetCPUPresetNumber (received.data(), frameLength);
    XHalvoranCPUMessage::XgetCPUPayloadSequence (received.data(), frameLength);

    // Declared outside the blocks so that it outlives every message bound to it.
    std::vector<juce::uint8> frame;

    {
        XHalvoranCPUDeviceInfoMessage message;

        if (bindReceived (message, frame, data, size))
        {
            XHalvoranDeviceID identity;
            message.XreadDeviceInfo (identity);
        }
    }

    {
        XHalvoranCPUDeviceSorvikInfoMessage message;

        if (bindReceived (message, frame, data, size))
        {
            juce::uint8 address[4] = {};
            message.XreadDNSIP (address);
            juce::StringArray texts;
            message.XreadSorvikTexts (texts);
        }
    }

    {
        XHalvoranCPUPresetInfoMultiResponseMessage message;

        if (bindReceived (message, frame, data, size))
        {
            juce::Array<juce::uint8> states;
            juce::Array<juce::String> texts, hashes;
            // The number of presets asked for is 0 to 199 whatever the frame holds: a first byte
            // of 250 asks for 50.
            message.XreadPresetInfos (size > 0 ? data[0] % 200 : 0, states, texts, hashes);
        }
    }

    {
        XHalvoranCPUNetlistLoadMessage message;

        if (bindReceived (message, frame, data, size))
        {
            juce::uint16 segment = 0, segmentSize = 0;
            juce::uint8* view = nullptr;
            message.XgetDataSegmentSizeAndBufferFromMessage (segment, view, segmentSize);

            // Bytes 1 to 3 form a big-endian 24-bit size, so 01 02 03 gives 66051; inputs of four
            // bytes or fewer give 0.
            message.XsetupFullMessageSize (size > 4 ? (juce::uint32) data[1] << 16 | (juce::uint32) data[2] << 8 | data[3] : 0);
            // One byte more than the largest 16-bit segment size, so a copy that keeps to
            // segmentSize fits.
            std::vector<juce::uint8> destination (0x10000);
            message.XreadDataSegment (segment, destination.data(), segmentSize);
        }
    }

    readDSPRecords (frame, data, size);

    {
        XHalvoranCPUPCDataLoadMessage message;

        if (bindReceived (message, frame, data, size))
        {
            juce::String fileName;
            juce::uint8* view = nullptr;
            juce::uint32 dataSize = 0;
            message.XgetDataSizeAndBufferFromMessage (fileName, view, dataSize);
        }
    }

    return 0;
}

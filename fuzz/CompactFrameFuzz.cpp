// A frame received from a compact device, read by every message kind that
// reads received frames, over a buffer exactly as long as what arrived.

#include "support/FuzzSupport.h"

#include "proxies/identity/XHalvoranDeviceID.h"
#include "transport/compact/XHalvoranCPUDataLoadMessages.h"
#include "transport/compact/XHalvoranCPUDeviceInfoMessages.h"
#include "transport/compact/XHalvoranCPUMessage.h"
#include "transport/compact/XHalvoranCPUPresetInfoMessages.h"

#include <vector>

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
        frame.assign (data, data + size);
        juce::uint16 position = 0;

        if (! message.XinitializeMessage (position, frame.data(), (int) frame.size()))
            return false;

        message.XvalidateMessageCRC();
        return true;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 0x20000)
        return 0;

    const std::vector<juce::uint8> received (data, data + size);
    const auto length = (int) received.size();

    XHalvoranMessage::XisOwnMessage (received.data(), length);
    XHalvoranMessage::XgetPayloadType (received.data(), length);
    XHalvoranMessage::XgetResultCode (received.data(), length);
    XHalvoranMessage::XgetDeviceID (received.data(), length);
    XHalvoranCPUMessage::XgetCPUCommand (received.data(), length);
    XHalvoranCPUMessage::XgetCPUPresetNumber (received.data(), length);
    XHalvoranCPUMessage::XgetCPUPayloadSequence (received.data(), length);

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

            message.XsetupFullMessageSize (size > 4 ? (juce::uint32) data[1] << 16 | (juce::uint32) data[2] << 8 | data[3] : 0);
            std::vector<juce::uint8> destination (0x10000);
            message.XreadDataSegment (segment, destination.data(), segmentSize);
        }
    }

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

#pragma once

#include "identity/XHalvoranDeviceID.h"
#include "transport/compact/XHalvoranMessage.h"

#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/** Helpers of the compact-device frame tests. */
namespace XHalvoranTest
{
    using XTransportTest::bytes;
    using XTransportTest::toHex;

    /** Gives the message a buffer of its own, as a sender does. */
    inline void allocate (XHalvoranMessage& message)
    {
        juce::uint16 position = 0;
        ASSERT_TRUE (message.XinitializeMessage (position, nullptr, 0));
    }

    /** Binds the message to bytes, as a receiver does. */
    inline bool receive (XHalvoranMessage& message, std::vector<juce::uint8>& frame)
    {
        juce::uint16 position = 0;
        return message.XinitializeMessage (position, frame.data(), (int) frame.size());
    }

    /** The whole buffer of the message. */
    inline std::vector<juce::uint8> bufferOf (const XHalvoranMessage& message)
    {
        int size = 0;
        const auto* buffer = message.XgetMessageBuffer (size);
        return buffer == nullptr ? std::vector<juce::uint8>() : std::vector<juce::uint8> (buffer, buffer + size);
    }

    /** What a sender of the message transmits, as hex. */
    inline std::string sentHex (const XHalvoranMessage& message)
    {
        int count = 0;
        const auto* buffer = message.XgetSendBuffer (count);
        return toHex (buffer, count);
    }

    /** The hex of bytes [from, from + count) of a buffer. */
    inline std::string hexAt (const std::vector<juce::uint8>& buffer, size_t from, size_t count)
    {
        if (from + count > buffer.size())
            return "beyond the buffer";

        return toHex (buffer.data() + from, (int) count);
    }

    /** An independent checksum: bytes 1 to length added, byte 3 left out. */
    inline juce::uint8 referenceChecksum (const std::vector<juce::uint8>& frame, size_t length)
    {
        unsigned sum = 0;

        for (size_t i = 1; i <= length && i < frame.size(); ++i)
            if (i != 3)
                sum += frame[i];

        return (juce::uint8) sum;
    }

    /** Registers an own identity with the given MAC while it lives, and puts
        back whatever was registered before. */
    class ScopedOwnIdentity
    {
    public:
        explicit ScopedOwnIdentity (std::vector<juce::uint8> mac)
            : previous (XHalvoranMessage::XgetOwnDeviceID())
        {
            identity.XsetMACAddress (mac.data());
            XHalvoranMessage::XsetOwnDeviceID (&identity);
        }

        /** No own identity while it lives. */
        ScopedOwnIdentity() : previous (XHalvoranMessage::XgetOwnDeviceID())
        {
            XHalvoranMessage::XsetOwnDeviceID (nullptr);
        }

        ~ScopedOwnIdentity()  { XHalvoranMessage::XsetOwnDeviceID (previous); }

    private:
        XHalvoranDeviceID identity;
        const XDeviceID* previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedOwnIdentity)
    };

    inline const std::vector<juce::uint8> ownMac { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };
    inline const std::vector<juce::uint8> broadcastMac { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
}

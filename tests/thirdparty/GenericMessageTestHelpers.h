#pragma once

#include "model/XDSPGenericParameterID.h"
#include "thirdparty/XGenericMessage.h"
#include "protocol/XGenericProtocolDescription.h"

#include "XLogCapture.h"

#include "foundation/XLog.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Protocol descriptions written inline as XML, messages built over them, and
    their bytes compared as lists. */
namespace GenericMessageTesting
{
    using Bytes = std::vector<int>;

    /** A description read from the children (and attributes) of a DEFINITION element. */
    inline std::unique_ptr<XGenericProtocolDescription> makeProtocol (const juce::String& children,
                                                                      const juce::String& attributes = {})
    {
        auto protocol = std::make_unique<XGenericProtocolDescription>();
        const auto element = juce::parseXML ("<DEFINITION " + attributes + ">" + children + "</DEFINITION>");
        EXPECT_NE (element, nullptr) << children;

        if (element != nullptr)
        {
            EXPECT_TRUE (protocol->XloadXML (*element)) << children;
        }

        return protocol;
    }

    /** The description of one message, ID 1, made of the fields given as XML. */
    struct OneMessage
    {
        explicit OneMessage (const juce::String& fields, const juce::String& otherChildren = {})
            : protocol (makeProtocol ("<MSG ID=\"1\" NAME=\"M\">" + fields + "</MSG>" + otherChildren))
        {
            EXPECT_NE (description(), nullptr) << fields;
        }

        const XGenericMessageDescription* description() const  { return protocol->XfindMessage (1); }

        std::unique_ptr<XGenericProtocolDescription> protocol;
    };

    inline Bytes bytesOf (const juce::uint8* bytes, int length)
    {
        return bytes != nullptr && length > 0 ? Bytes (bytes, bytes + length) : Bytes();
    }

    inline Bytes bytesOf (const juce::String& text)
    {
        return Bytes (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
    }

    /** Interprets the bytes with the message. */
    inline bool interpret (XGenericMessage& message, const Bytes& bytes)
    {
        std::vector<juce::uint8> raw (bytes.begin(), bytes.end());
        return message.XinterpretMessageBuffer (raw.empty() ? nullptr : raw.data(), (int) raw.size());
    }

    /** The bytes the message builds now. */
    inline Bytes generate (XGenericMessage& message)
    {
        int length = -1;
        const auto* bytes = message.XgenerateMessageBuffer (length);
        return bytesOf (bytes, length);
    }

    /** Loads the message with the identifier and the value, then builds it. */
    inline Bytes build (XGenericMessage& message, XDSPGenericParameterID& parameterID, const juce::var& value = {},
                        const juce::Array<juce::var>* proxyValues = nullptr, const juce::var& dynamicPort = {})
    {
        int sequence = 0;
        EXPECT_TRUE (message.XloadMessageParamID (&parameterID, proxyValues, value, dynamicPort, sequence));
        return generate (message);
    }

    /** Builds a message of the given fields for the value, with an empty identifier. */
    inline Bytes buildFields (const juce::String& fields, const juce::var& value = {})
    {
        OneMessage fixture (fields);
        XGenericMessage message (fixture.description());
        XDSPGenericParameterID parameterID;
        return build (message, parameterID, value);
    }

    /** The stored value of a field, as bytes. */
    inline Bytes valueOf (const XGenericMessage& message, int field)
    {
        int size = 0;
        const auto* bytes = message.getFieldValue (field, size);
        return bytesOf (bytes, size);
    }

    template <typename Number>
    Number numberOf (const XGenericMessage& message, int field)
    {
        int size = 0;
        const auto* bytes = message.getFieldValue (field, size);
        Number number {};
        EXPECT_EQ (size, (int) sizeof (Number)) << "field " << field;

        if (bytes != nullptr && size == (int) sizeof (Number))
            std::memcpy (&number, bytes, sizeof (Number));

        return number;
    }

    /** True when the capture holds the message as a line logged at the error level. */
    inline bool hasErrorLine (const XLogCapture& capture, const juce::String& text)
    {
        const auto level = "*" + juce::String (XUtility::XlogLevelNames[XUtility::XlogError]) + "*";

        for (const auto& line : capture.getLines())
            if (line.contains (level) && line.endsWith (" " + text))
                return true;

        return false;
    }

    /** True when an error line starts with the text. */
    inline bool hasErrorStarting (const XLogCapture& capture, const juce::String& text)
    {
        const auto level = "*" + juce::String (XUtility::XlogLevelNames[XUtility::XlogError]) + "*";

        for (const auto& line : capture.getLines())
            if (line.contains (level) && line.contains (" " + text))
                return true;

        return false;
    }
}

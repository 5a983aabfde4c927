#pragma once

#include "XLogCapture.h"

#include "foundation/XLog.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Parses an XML text that a test writes inline; fails the test when it is not XML. */
inline std::unique_ptr<juce::XmlElement> parseFixture (const juce::String& text)
{
    auto element = juce::parseXML (text);
    EXPECT_NE (element, nullptr) << text;
    return element;
}

/** What a record writes, and whether its writer reported success. */
struct WrittenText
{
    bool ok = false;
    juce::String text;
};

template <typename Record>
WrittenText writeRecord (const Record& record)
{
    juce::MemoryOutputStream stream;
    WrittenText result;
    result.ok = record.XwriteXML (stream);
    result.text = stream.toString();
    return result;
}

/** The bytes of a memory block, for comparing with an expected list. */
inline std::vector<int> bytesOf (const juce::MemoryBlock& block)
{
    std::vector<int> bytes;

    for (size_t i = 0; i < block.getSize(); ++i)
        bytes.push_back (static_cast<const juce::uint8*> (block.getData())[i]);

    return bytes;
}

/** True when the capture holds the message as a line logged at the error level. */
inline bool hasErrorLine (const XLogCapture& capture, const juce::String& message)
{
    const auto level = "*" + juce::String (XUtility::XlogLevelNames[XUtility::XlogError]) + "*";

    for (const auto& line : capture.getLines())
        if (line.contains (level) && line.endsWith (" " + message))
            return true;

    return false;
}

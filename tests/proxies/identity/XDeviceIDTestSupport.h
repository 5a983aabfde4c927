#pragma once

#include "proxies/identity/XDeviceID.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

/** Helpers shared by the tests of the identity records of every family. */
namespace XDeviceIDTestSupport
{
    /** The whole element the record writes. */
    inline juce::String elementText (const XDeviceID& record)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (record.XwriteXMLElement (stream));
        return stream.toUTF8();
    }

    /** Only the attributes the record writes. */
    inline juce::String attributesText (const XDeviceID& record)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (record.XwriteXMLAttributes (stream));
        return stream.toUTF8();
    }

    /** Loads a record from the text of one element, as the known-device list does. */
    inline void load (XDeviceID& record, const juce::String& text)
    {
        auto element = juce::parseXML (text);
        ASSERT_NE (element, nullptr) << "does not parse: " << text;
        EXPECT_TRUE (record.XloadXML (*element)) << text;
    }

    /** One change to a record and whether the record still equals an unchanged copy. */
    template <typename Record>
    struct EqualityCase
    {
        const char* change;
        std::function<void (Record&)> apply;
        bool stillEqual;
    };

    /** Applies each change to one of two equally filled records and checks the
        equality both ways round. */
    template <typename Record>
    void expectEqualityAfterChanges (const std::vector<EqualityCase<Record>>& cases,
                                     const std::function<void (Record&)>& fill)
    {
        for (const auto& c : cases)
        {
            Record original, changed;
            fill (original);
            fill (changed);
            ASSERT_TRUE (changed.XisEqual (original)) << "before changing " << c.change;

            c.apply (changed);
            EXPECT_EQ (changed.XisEqual (original), c.stillEqual) << c.change;
            EXPECT_EQ (original.XisEqual (changed), c.stillEqual) << c.change << " (other way round)";
        }
    }
}

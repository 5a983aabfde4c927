#pragma once

#include "identity/XDeviceID.h"

#include "XRefusingOutputStream.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** Helpers shared by the tests of the identity records of every family. */
namespace XDeviceIDTestSupport
{
    using Bytes4 = std::array<juce::uint8, 4>;
    using Bytes6 = std::array<juce::uint8, 6>;

    /** Four address or six MAC bytes a record hands out, as comparable values. */
    inline Bytes4 bytes4 (const juce::uint8* p) { return { p[0], p[1], p[2], p[3] }; }
    inline Bytes6 bytes6 (const juce::uint8* p) { return { p[0], p[1], p[2], p[3], p[4], p[5] }; }

    /** The base attributes a fresh record of any family writes before its own. */
    inline constexpr const char* freshBaseAttributes =
        " ID=\"0\" MAC=\"00-00-00-00-00-00\" IP=\"0.0.0.0\" GATEWAY=\"0.0.0.0\" SUBNET_MASK=\"0.0.0.0\" DHCP=\"1\"";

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

    /** A fresh record of the same family loaded from what the record writes. */
    template <typename Record>
    std::unique_ptr<Record> saveAndLoad (const Record& record)
    {
        auto loaded = std::make_unique<Record>();
        load (*loaded, elementText (record));
        return loaded;
    }

    /** Refuses every write from the first onwards in turn: the whole element
        must then fail, having asked for exactly one write past those accepted. */
    inline void expectWritersStopAtTheFirstRefusedWrite (const XDeviceID& record)
    {
        XRefusingOutputStream all (-1);
        ASSERT_TRUE (record.XwriteXMLElement (all));
        const int writes = all.getAttempts();

        for (int accepted = 0; accepted < writes; ++accepted)
        {
            XRefusingOutputStream element (accepted);
            EXPECT_FALSE (record.XwriteXMLElement (element)) << accepted << " writes accepted";
            EXPECT_EQ (element.getAttempts(), accepted + 1) << accepted << " writes accepted";
        }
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

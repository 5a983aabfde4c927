/*
 * Pins down the byte layout of a netlist image and the limits of the calls that fill it.
 * XinitializeNetlistHeader creates the buffer for one or two cores; after it come the ID arrays,
 * the action triggers and a parameter section that grows as segments are appended. The tests write
 * through the public calls and then compare raw bytes at computed offsets, so a change of layout
 * or byte order shows up here. Network tables, card list and protocol block are kept apart from
 * that buffer, and their tests use a netlist that was never initialised.
 */
#include "model/XDSPDravikNetlist.h"

#include "foundation/XLog.h"
#include "XNetlistTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    constexpr juce::uint64 deviceKey = 77;
    const juce::String gainPath ("/DSP/GAIN_1/12/3/0/0/5");

    // Hands out a netlist that already has its buffer. On a new object getBufferData() is null, so
    // header setup has to come before writes into the image.
    XDSPDravikNetlist::Ptr makeRack (juce::uint32 cores)
    {
        XDSPDravikNetlist::Ptr netlist (new XDSPDravikNetlist());
        netlist->XinitializeNetlistHeader (deviceKey, cores);
        return netlist;
    }

    // Builds an expected byte run: three prefix bytes and 253 fill bytes, for instance, make one
    // whole 256-byte trigger channel.
    std::vector<juce::uint8> bytesOf (const std::vector<juce::uint8>& prefix, size_t fillCount, juce::uint8 fill)
    {
        auto bytes = prefix;
        bytes.insert (bytes.end(), fillCount, fill);
        return bytes;
    }
}

//==============================================================================
TEST (DSPDravikNetlist, TwoCoresPlaceTheRegionsAfterBothCoreAreas)
{
    auto rack = makeRack (2);

    // For two cores the header area is 2 * 8192 = 16384 bytes. Two ID arrays of 4096 bytes and 64
    // trigger channels of 256 bytes follow, giving 40960, which is the size while no parameter is
    // written. The remaining 1048576 bytes of the buffer are the parameter section.
    EXPECT_EQ (rack->getBufferSize(), 1089536u);
    EXPECT_EQ (rack->getHeaderAreaSize(), 16384u);
    EXPECT_EQ (rack->getNetlistSize(), 40960u);
    EXPECT_EQ (rack->getCoreCount(), 2u);
    EXPECT_EQ (rack->getMaxModulesPerCore(), 1024u);
    EXPECT_EQ (rack->getDeviceID(), deviceKey);

    // One write goes into each region, so that the first bytes of each show where it starts.
    rack->XaddPermID (0x1234);
    rack->XaddDynamicID (0x5678);
    rack->XsetActionTriggerChannel (0, 1, 2);
    rack->XwriteParamValue (gainPath, 1);

    EXPECT_EQ (netlistWord (*rack, 16384), 0x1234) << "permanent-ID array";
    EXPECT_EQ (netlistWord (*rack, 16384 + 4096), 0x5678) << "dynamic-ID array";
    // The flag comes first, then the 16-bit value with its high byte in front: 1, then 0 and 2.
    EXPECT_EQ (netlistBytes (*rack, 16384 + 8192, 3), (std::vector<juce::uint8> { 1, 0, 2 })) << "action triggers";
    EXPECT_EQ (rack->getBufferData()[40960], '/') << "parameter section";
}

TEST (DSPDravikNetlist, MoreThanTwoCoresAreRefusedAndNothingChanges)
{
    auto rack = makeRack (1);
    // Gives the image some content beyond the empty state, so that a partial reset by the refused
    // call would be noticed.
    rack->XwriteParamValue (gainPath, 1);
    const auto image = netlistBytes (*rack, 0, rack->getBufferSize());
    const auto size = rack->getNetlistSize();

    XLogCapture log (XUtility::XlogError);
    // The device ID 5 differs from the stored one too, so the checks below also catch a call that
    // stores the ID before it tests the core count.
    rack->XinitializeNetlistHeader (5, 3);

    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPDravikNetlist::XinitializeNetlistHeader: exceed max number of core"));
    EXPECT_EQ (rack->getCoreCount(), 1u);
    EXPECT_EQ (rack->getDeviceID(), deviceKey);
    EXPECT_EQ (rack->getNetlistSize(), size);
    EXPECT_TRUE (netlistBytes (*rack, 0, rack->getBufferSize()) == image);

    // On a new object the refused call must not leave a buffer behind.
    XDSPDravikNetlist fresh;
    fresh.XinitializeNetlistHeader (5, 3);
    EXPECT_EQ (fresh.getBufferData(), nullptr);
    EXPECT_EQ (fresh.getMaxModulesPerCore(), 0u);
}

TEST (DSPDravikNetlist, InitialisingAgainEmptiesTheParameterSectionIDArraysAndCardList)
{
    auto rack = makeRack (1);
    rack->XwriteParamValue (gainPath, 1);
    rack->XaddPermID (1);
    rack->XaddCard (4);

    rack->XinitializeNetlistHeader (deviceKey, 1);

    // With one core the parameter section starts at 8192 + 8192 + 16384 = 32768, so this size
    // means the section is empty.
    EXPECT_EQ (rack->getNetlistSize(), 32768u);
    EXPECT_EQ (rack->getParamWritePosition(), 0u);
    EXPECT_EQ (rack->getPermIDCount(), 0);
    EXPECT_EQ (rack->getNumCards(), 0);
    EXPECT_EQ (rack->getBufferData()[32768], '/') << "the same buffer is kept, its bytes as they were";
}

//==============================================================================
TEST (DSPDravikNetlist, ANumericSegmentIsPathColonValueAndCarriageReturn)
{
    auto rack = makeRack (1);

    ASSERT_TRUE (rack->XwriteParamValue (gainPath, -100));
    // 22 characters of path, the colon, four characters for -100 and the carriage return make 28
    // bytes.
    EXPECT_EQ (rack->getNetlistSize(), 32768u + 28);
    EXPECT_EQ (asString (netlistBytes (*rack, 32768, 28)), "/DSP/GAIN_1/12/3/0/0/5:-100\r");

    // The second segment overwrites the carriage return of the first with a semicolon and sets a
    // new one at the end, so the section has a single terminator however many segments it holds.
    ASSERT_TRUE (rack->XwriteParamValue ("/DSP/GAIN_1/12/3/0/0/6", 7));
    EXPECT_EQ (asString (netlistImage (*rack)).substr (32768),
               "/DSP/GAIN_1/12/3/0/0/5:-100;/DSP/GAIN_1/12/3/0/0/6:7\r");
}

TEST (DSPDravikNetlist, ATextSegmentEndsItsValueWithAZeroByte)
{
    auto rack = makeRack (1);

    ASSERT_TRUE (rack->XwriteParamText ("/CTL/LABEL_1/4/1/0/0/2", "Hall A"));
    // The length 31 is given because a string built from the literal alone would stop at the
    // embedded zero byte. It is 22 for the path, 1 for the colon, 6 for the text, then the zero
    // and the carriage return.
    EXPECT_EQ (asString (netlistImage (*rack)).substr (32768), std::string ("/CTL/LABEL_1/4/1/0/0/2:Hall A\0\r", 31));
    EXPECT_EQ (rack->getParamWritePosition(), 31u);
}

TEST (DSPDravikNetlist, ASegmentThatDoesNotFitIsRefusedAndTheSizeStays)
{
    struct Case
    {
        const char* name;
        bool asText;
        int extraRoom;     // 2 for a numeric segment, 3 for a text one
    };

    for (const auto& c : { Case { "numeric", false, 2 }, Case { "text", true, 3 } })
    {
        for (const bool overflow : { false, true })
        {
            auto rack = makeRack (1);
            // The 1 taken off is the single value character 7. A numeric segment needs path,
            // colon, 7 and carriage return, so a path of section size minus 3 fills the section to
            // the last byte. The overflow case makes the path one character longer.
            const int pathLength = (int) XDSPDravikNetlist::paramSectionBytes - c.extraRoom - 1 + (overflow ? 1 : 0);
            // The four-character prefix counts towards the path length, so only the rest is filled
            // with x.
            const auto path = (c.asText ? "/CTL" : "/DSP") + juce::String::repeatedString ("x", pathLength - 4);

            const auto written = c.asText ? rack->XwriteParamText (path, "7") : rack->XwriteParamValue (path, 7);

            EXPECT_EQ (written, ! overflow) << c.name << (overflow ? ", one byte too many" : ", filling the section");
            EXPECT_EQ (rack->getNetlistSize(), overflow ? 32768u : 32768u + XDSPDravikNetlist::paramSectionBytes) << c.name;
        }
    }
}

TEST (DSPDravikNetlist, APathOrTextThatWouldSplitASegmentIsRefused)
{
    auto rack = makeRack (1);

    // A semicolon separates segments, a colon ends the path and a carriage return ends the
    // section. Inside a text or path they would be read as structure: this text would carry a
    // second, complete segment for another parameter.
    EXPECT_FALSE (rack->XwriteParamText ("/DSP/A/1/1/0/0/1", "x;/DSP/MUTE_1/2/3/0/0/1:1"));
    EXPECT_FALSE (rack->XwriteParamValue ("/DSP/A:1\r/DSP/B/1/1/0/0/1", 1));
    EXPECT_EQ (rack->getNetlistSize(), 32768u);
}

//==============================================================================
TEST (DSPDravikNetlist, ATriggerChannelHoldsFlagValueAndFill)
{
    auto rack = makeRack (1);
    // With one core the triggers follow 8192 bytes of header area and 8192 bytes of ID arrays.
    const juce::uint32 triggers = 8192 + 8192;

    // Initialisation leaves the channels at 0xff. Clearing channel 3 first proves that the 253
    // fill bytes are written by the call and are not left over.
    std::memset (rack->getBufferData() + triggers + 3 * 256, 0, 256);
    ASSERT_TRUE (rack->XsetActionTriggerChannel (3, 1, 0x0102));

    EXPECT_EQ (netlistBytes (*rack, triggers + 3 * 256, 256), bytesOf ({ 1, 1, 2 }, 253, 0xff));
    EXPECT_EQ (netlistBytes (*rack, triggers + 2 * 256, 256), std::vector<juce::uint8> (256, 0xff)) << "channel 2 untouched";
    EXPECT_EQ (netlistBytes (*rack, triggers + 4 * 256, 256), std::vector<juce::uint8> (256, 0xff)) << "channel 4 untouched";

    // 63 is the last channel; 64 and -1 below are its nearest invalid neighbours and must leave
    // the image as it is.
    ASSERT_TRUE (rack->XsetActionTriggerChannel (63, 0, 0xffee));
    EXPECT_EQ (netlistBytes (*rack, triggers + 63 * 256, 3), (std::vector<juce::uint8> { 0, 0xff, 0xee }));

    const auto before = netlistBytes (*rack, 0, rack->getBufferSize());
    EXPECT_FALSE (rack->XsetActionTriggerChannel (64, 1, 1));
    EXPECT_FALSE (rack->XsetActionTriggerChannel (-1, 1, 1));
    EXPECT_TRUE (netlistBytes (*rack, 0, rack->getBufferSize()) == before);
}

//==============================================================================
TEST (DSPDravikNetlist, NetworkConfigurationEntriesPutTheSecondWordFirst)
{
    XDSPDravikNetlist rack;
    size_t length = 0;
    // 768 bytes are 64 entries of three 32-bit words. The pointer is taken before the entries are
    // set and read again afterwards, so the table has to stay at the same address.
    const auto* logic = rack.XgetNetworkLogicConfigBuffer (length);
    ASSERT_EQ (length, 768u);
    EXPECT_EQ (std::vector<juce::uint8> (logic, logic + 768), std::vector<juce::uint8> (768, 0));

    rack.XsetNetworkLogicConfig (1, 0x01020304, 0x05060708, 0x090a0b0c);
    rack.XsetNetworkVoltageConfig (63, 1, 2, 3);

    // Entry 1 starts at byte 1 * 12. Its words are stored high byte first, in the order second,
    // first, third.
    EXPECT_EQ (std::vector<juce::uint8> (logic + 12, logic + 24),
               (std::vector<juce::uint8> { 5, 6, 7, 8, 1, 2, 3, 4, 9, 10, 11, 12 }));

    const auto* voltage = rack.XgetNetworkVoltageConfigBuffer (length);
    ASSERT_EQ (length, 768u);
    // Entry 63 starts at 63 * 12 = 756 and fills the table to its end.
    EXPECT_EQ (std::vector<juce::uint8> (voltage + 756, voltage + 768),
               (std::vector<juce::uint8> { 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3 }));
    EXPECT_EQ (std::vector<juce::uint8> (voltage, voltage + 12), std::vector<juce::uint8> (12, 0)) << "the tables are separate";

    XLogCapture log (XUtility::XlogError);
    rack.XsetNetworkLogicConfig (64, 1, 1, 1);
    rack.XsetNetworkVoltageConfig (-1, 1, 1, 1);
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPDravikNetlist->XsetNetworkLogicConfig: Invalid Index : 64",
                                                     "XDSPDravikNetlist->XsetNetworkVoltageConfig: Invalid Index : -1"));
}

TEST (DSPDravikNetlist, TheCardListIsSentAsLittleEndianWordsWhateverThePlatform)
{
    XDSPDravikNetlist rack;
    // Starts at a value that is neither expected length, so the 0 below must have been written by
    // the call.
    size_t length = 99;
    rack.XgetCardListBuffer (length);
    EXPECT_EQ (length, 0u);

    // Only the first three of the four values are taken, so 55 does not appear and the length is 3
    // * 4 = 12 bytes. Low bytes come first: 0x01020304 is sent as 4, 3, 2, 1.
    rack.XsetCardList (3, { XDSPDravikNetlist::emptyCardSlot, -2, 0x01020304, 55 });
    const auto* bytes = rack.XgetCardListBuffer (length);
    ASSERT_EQ (length, 12u);
    EXPECT_EQ (std::vector<juce::uint8> (bytes, bytes + 12),
               (std::vector<juce::uint8> { 0x7f, 0x96, 0x98, 0x00, 0xfe, 0xff, 0xff, 0xff, 0x04, 0x03, 0x02, 0x01 }));

    rack.XsetCardList (25, std::vector<juce::int32> (25, 1));
    rack.XsetCardList (4, { 1, 2, 3 });
    rack.XsetCardList (-1, {});
    EXPECT_EQ (rack.getNumCards(), 3) << "a count over 24, a short list and a negative count change nothing";

    rack.XclearCardList();
    rack.XgetCardListBuffer (length);
    EXPECT_EQ (length, 0u);

    for (int i = 0; i < 30; ++i)
        rack.XaddCard (i);

    bytes = rack.XgetCardListBuffer (length);
    EXPECT_EQ (length, 96u);
    // Card 23 starts at byte 23 * 4 = 92, and its low byte is the number itself. Cards 24 to 29
    // were not added.
    EXPECT_EQ (bytes[92], 23) << "the 24th card is the last one taken";
}

TEST (DSPDravikNetlist, TheProtocolBufferIsReplacedByEachAllocation)
{
    XDSPDravikNetlist rack;
    size_t size = 99;
    EXPECT_EQ (rack.XgetProtocolBuffer (size), nullptr);
    EXPECT_EQ (size, 0u);

    // The netlist keeps the block and releases it through XfreeProtocolBuffer; the test fills it
    // but does not delete it.
    auto* block = rack.XallocateProtocolBuffer (100);
    ASSERT_NE (block, nullptr);
    std::memset (block, 'x', 100);
    EXPECT_EQ (rack.XgetProtocolBuffer (size), block);
    EXPECT_EQ (size, 100u);

    // From here on the pointer from the first allocation must not be used, so only the new size is
    // checked.
    rack.XallocateProtocolBuffer (10);
    rack.XgetProtocolBuffer (size);
    EXPECT_EQ (size, 10u);

    EXPECT_EQ (rack.XallocateProtocolBuffer (0), nullptr);
    rack.XallocateProtocolBuffer (5);
    rack.XfreeProtocolBuffer();
    EXPECT_EQ (rack.XgetProtocolBuffer (size), nullptr);
    EXPECT_EQ (size, 0u);
}

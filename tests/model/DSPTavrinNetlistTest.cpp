/*
 * Exercises the shared netlist base through its two kinds, a rack with 8192 bytes per core area
 * and a compact one with a single area of 4096. A netlist has to be initialised first, which gives
 * a buffer that reads as 0xff apart from a zeroed 24-byte record at the start of each area. Code
 * words are appended from byte 24, trailers record where they ended, and IDs, triggers and
 * parameters go outside the areas. The module count and ID table are derived, and are rebuilt by
 * XsetNetlistSize or a load. Later tests pass the buffer through a cache file named after the
 * device ID.
 */
#include "model/XDSPDravikNetlist.h"
#include "model/XDSPHalvoranNetlist.h"

#include "foundation/XChecksums.h"
#include "foundation/RegularFileReading.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "XLimitedWriting.h"
#include "XNetlistTestHelpers.h"
#include "XSaveTemporaries.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
    constexpr juce::uint64 deviceKey = 0x1122334455667788ull;

    XDSPDravikNetlist::Ptr makeRack (juce::uint32 cores)
    {
        XDSPDravikNetlist::Ptr netlist (new XDSPDravikNetlist());
        netlist->XinitializeNetlistHeader (deviceKey, cores);
        return netlist;
    }

    XDSPHalvoranNetlist::Ptr makeCompact()
    {
        XDSPHalvoranNetlist::Ptr netlist (new XDSPHalvoranNetlist());
        netlist->XinitializeNetlistHeader (deviceKey, 1);
        return netlist;
    }

    // A netlist kind to run a shared test on. The netlist comes from a function rather than a
    // stored object, so a test that fills one leaves the next test a fresh one; areaBytes is the
    // distance from one core's area to the next.
    struct FamilyCase
    {
        const char* name;
        std::function<XDSPTavrinNetlist::Ptr()> make;
        juce::uint32 areaBytes;
    };

    // The raw pointer moves a netlist from a derived Ptr into a base Ptr. The temporary Ptr lives
    // until the base Ptr has been built, so the object keeps an owner throughout.
    const FamilyCase families[] =
    {
        { "rack, 1 core",  [] { return XDSPTavrinNetlist::Ptr (makeRack (1).get()); }, 8192 },
        { "rack, 2 cores", [] { return XDSPTavrinNetlist::Ptr (makeRack (2).get()); }, 8192 },
        { "compact",       [] { return XDSPTavrinNetlist::Ptr (makeCompact().get()); }, 4096 },
    };
}

//==============================================================================
TEST (DSPTavrinNetlist, InitialisationClearsEachHeaderRecordAndTheTrailerThenHoldsPosition24)
{
    for (const auto& family : families)
    {
        auto netlist = family.make();

        for (juce::uint32 core = 0; core < netlist->getCoreCount(); ++core)
        {
            const auto area = core * family.areaBytes;
            // The record is zeroed but the two bytes behind it still hold the 0xff fill, which
            // shows that clearing stops at byte 24.
            EXPECT_EQ (netlistBytes (*netlist, area, 24), std::vector<juce::uint8> (24, 0)) << family.name;
            EXPECT_EQ (netlistBytes (*netlist, area + 24, 2), std::vector<juce::uint8> (2, 0xff)) << family.name;
        }

        // No word has been written yet, so the position recorded is 24, or 0x0018, just behind the
        // record.
        netlist->XwriteCoreTrailers();

        // The trailer is the last four bytes of an area: the position as a big-endian word, then a
        // zero word. For core 1 of a rack it starts at 2 * 8192 - 4 = 16380.
        for (juce::uint32 core = 0; core < netlist->getCoreCount(); ++core)
            EXPECT_EQ (netlistBytes (*netlist, (core + 1) * family.areaBytes - 4, 4),
                       (std::vector<juce::uint8> { 0x00, 0x18, 0x00, 0x00 })) << family.name << ", core " << core;
    }

    auto rack = makeRack (1);
    EXPECT_EQ (rack->getNetlistSize(), 32768u);
    rack->XwriteCoreTrailers();
    EXPECT_EQ (netlistBytes (*rack, 8188, 4), (std::vector<juce::uint8> { 0x00, 0x18, 0x00, 0x00 }));
}

TEST (DSPTavrinNetlist, ACoreTakesWordsUpToItsTrailerAndThenRefusesEveryOne)
{
    for (const auto& family : families)
    {
        auto netlist = family.make();
        // The last core is filled, so for the two-core rack a write that ignored the core's offset
        // would land in core 0 and be noticed.
        const auto lastCore = (int) netlist->getCoreCount() - 1;
        const auto area = (juce::uint32) lastCore * family.areaBytes;
        // Two-byte words fit between the 24-byte record and the 4-byte trailer: (8192 - 28) / 2 =
        // 4082 for a rack core and (4096 - 28) / 2 = 2034 for the compact one.
        const auto capacity = (int) (family.areaBytes - 24 - 4) / 2;

        for (int i = 0; i < capacity; ++i)
            ASSERT_TRUE (netlist->XwriteBinaryDataArray (lastCore, (juce::uint16) (0x0100 + i))) << family.name << ", word " << i;

        EXPECT_EQ (netlistWord (*netlist, area + 24), 0x0100) << family.name;
        // The last accepted word sits directly in front of the trailer: in a rack area 24 + 2 *
        // 4081 = 8186, which is 8192 - 6.
        EXPECT_EQ (netlistWord (*netlist, area + family.areaBytes - 6), 0x0100 + capacity - 1) << family.name;
        // The position counts from the start of the core's own area, not of the buffer, so core 1
        // of a full rack reports 8188 and not 16380.
        EXPECT_EQ (netlist->XgetNetlistPos (lastCore), family.areaBytes - 4) << family.name;

        EXPECT_FALSE (netlist->XwriteBinaryDataArray (lastCore, 0x1234)) << family.name;
        EXPECT_FALSE (netlist->XwriteBinaryDataArray (lastCore, 0x1234)) << family.name << ": a full core stays full";

        netlist->XwriteCoreTrailers();
        // The trailer still fits after the area is full because the refused words never took its
        // four bytes.
        EXPECT_EQ (netlistWord (*netlist, area + family.areaBytes - 4), (int) family.areaBytes - 4) << family.name;
        EXPECT_EQ (netlistWord (*netlist, area + family.areaBytes - 2), 0) << family.name;
    }

    auto rack = makeRack (1);

    // The results are ignored here because the loop above has already checked that each of these
    // words is accepted.
    for (int i = 0; i < 4082; ++i)
        rack->XwriteBinaryDataArray (0, 0);

    EXPECT_FALSE (rack->XwriteBinaryDataArray (0, 0)) << "the 4083rd word of a rack core";
    rack->XwriteCoreTrailers();
    // 0x1ffc is 8188, the position of a full rack core.
    EXPECT_EQ (netlistBytes (*rack, 8188, 2), (std::vector<juce::uint8> { 0x1f, 0xfc }));
}

TEST (DSPTavrinNetlist, HeaderSettersWriteTheirFieldsBigEndianAndTheUnusedCountsAsZero)
{
    // A setter call with the bytes it must leave behind; offset counts from the start of the
    // core's record.
    struct Case
    {
        const char* name;
        std::function<void (XDSPTavrinNetlist&)> set;
        juce::uint32 offset;
        std::vector<juce::uint8> expected;
    };

    // The IIR, EQ, band and FIR setters store zero although they are given 7, and FIR covers four
    // bytes, 16 to 19. The sampling rate is checked at byte 23, where 0x0102 leaves its low byte
    // 0x02.
    const Case cases[] =
    {
        { "modules",                   [] (auto& n) { n.XsetHeaderNumOfModule (1, 0x0102); },               0,  { 0x01, 0x02 } },
        { "audio IO buffers",          [] (auto& n) { n.XsetHeaderNumOfAudioIOBuffer (1, 0x0304); },        2,  { 0x03, 0x04 } },
        { "IO pins",                   [] (auto& n) { n.XsetHeaderNumOfIOPin (1, 0x0506); },                4,  { 0x05, 0x06 } },
        { "IIR",                       [] (auto& n) { n.XsetHeaderNumOfIIR (1, 7); },                       6,  { 0, 0 } },
        { "EQ",                        [] (auto& n) { n.XsetHeaderNumOfEQ (1, 7); },                        8,  { 0, 0 } },
        { "bands",                     [] (auto& n) { n.XsetHeaderNumOfBand (1, 7); },                      10, { 0, 0 } },
        { "inter-core audio buffers",  [] (auto& n) { n.XsetHeaderNumOfInterCoreAudioBuffer (1, 0x0708); }, 14, { 0x07, 0x08 } },
        { "FIR",                       [] (auto& n) { n.XsetHeaderNumOfFIR (1, 7); },                       16, { 0, 0, 0, 0 } },
        { "logic IO buffers",          [] (auto& n) { n.XsetHeaderNumOfLogicIOBuffer (1, 0x090a); },        20, { 0x09, 0x0a } },
        { "sampling rate (low byte)",  [] (auto& n) { n.XsetHeaderSamplingRate (1, 0x0102); },              23, { 0x02 } },
    };

    for (const auto& c : cases)
    {
        // The setters address core 1, whose record starts at byte 8192, so that a setter writing
        // to the wrong core shows up in core 0.
        auto netlist = makeRack (2);

        // Every field is overwritten, even where 0 was there already.
        std::memset (netlist->getBufferData() + 8192, 0xee, 24);
        c.set (*netlist);

        // The 0xee put there beforehand makes a skipped write visible: without it, the setters
        // that store zero would pass even if they did nothing.
        EXPECT_EQ (netlistBytes (*netlist, 8192 + c.offset, c.expected.size()), c.expected) << c.name;
        EXPECT_EQ (netlistBytes (*netlist, 0, 24), std::vector<juce::uint8> (24, 0)) << c.name << ": core 0 untouched";
    }
}

TEST (DSPTavrinNetlist, EveryCoreOperationNamesItselfWhenGivenACoreBeyondTheCount)
{
    // The name has to match the method called, because it becomes part of the log message that is
    // expected.
    struct Case
    {
        const char* name;
        std::function<void (XDSPTavrinNetlist&, int)> call;
    };

    // XgetNetlistPos and XwriteBinaryDataArray also have a result, so their rows check it inside
    // the call: position 0 and false.
    const Case cases[] =
    {
        { "XsetHeaderNumOfModule",               [] (auto& n, int c) { n.XsetHeaderNumOfModule (c, 1); } },
        { "XsetHeaderNumOfAudioIOBuffer",        [] (auto& n, int c) { n.XsetHeaderNumOfAudioIOBuffer (c, 1); } },
        { "XsetHeaderNumOfIOPin",                [] (auto& n, int c) { n.XsetHeaderNumOfIOPin (c, 1); } },
        { "XsetHeaderNumOfIIR",                  [] (auto& n, int c) { n.XsetHeaderNumOfIIR (c, 1); } },
        { "XsetHeaderNumOfEQ",                   [] (auto& n, int c) { n.XsetHeaderNumOfEQ (c, 1); } },
        { "XsetHeaderNumOfBand",                 [] (auto& n, int c) { n.XsetHeaderNumOfBand (c, 1); } },
        { "XsetHeaderNumOfInterCoreAudioBuffer", [] (auto& n, int c) { n.XsetHeaderNumOfInterCoreAudioBuffer (c, 1); } },
        { "XsetHeaderNumOfFIR",                  [] (auto& n, int c) { n.XsetHeaderNumOfFIR (c, 1); } },
        { "XsetHeaderNumOfLogicIOBuffer",        [] (auto& n, int c) { n.XsetHeaderNumOfLogicIOBuffer (c, 1); } },
        { "XsetHeaderSamplingRate",              [] (auto& n, int c) { n.XsetHeaderSamplingRate (c, 1); } },
        { "XgetNetlistPos",                      [] (auto& n, int c) { EXPECT_EQ (n.XgetNetlistPos (c), 0); } },
        { "XwriteBinaryDataArray",               [] (auto& n, int c) { EXPECT_FALSE (n.XwriteBinaryDataArray (c, 1)); } },
    };

    for (const auto& c : cases)
    {
        // For a two-core rack 2 is the first number past the end, which an off-by-one check would
        // let through, and -1 tests the lower end.
        for (int core : { 2, -1 })
        {
            auto netlist = makeRack (2);
            // The whole buffer is kept for comparison, not just the core areas, since a bad core
            // number could turn into an offset anywhere in it.
            const auto before = netlistBytes (*netlist, 0, netlist->getBufferSize());

            // A new capture in each round starts with an empty list, so the comparison below also
            // proves that the call logs exactly one message.
            XLogCapture log (XUtility::XlogError);
            c.call (*netlist, core);

            EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrinNetlist::" + juce::String (c.name)
                                                             + ": Invalid core number :" + juce::String (core)))
                << c.name << ", core " << core;
            EXPECT_TRUE (netlistBytes (*netlist, 0, netlist->getBufferSize()) == before) << c.name << ": nothing changed";
        }
    }

    // The limit is the netlist's own core count: core 1 is valid in the two-core rack but out of
    // range here, where there is one core.
    auto compact = makeCompact();
    XLogCapture log (XUtility::XlogError);
    compact->XsetHeaderNumOfModule (1, 1);
    EXPECT_TRUE (log.hasMessage ("XDSPTavrinNetlist::XsetHeaderNumOfModule: Invalid core number :1"));
}

TEST (DSPTavrinNetlist, ANetlistThatWasNeverInitialisedRefusesWritesInsteadOfReachingForABuffer)
{
    // Constructed without XinitializeNetlistHeader, so it has no cores and no buffer to write to.
    XDSPDravikNetlist rack;
    XLogCapture log (XUtility::XlogError);

    EXPECT_FALSE (rack.XwriteBinaryDataArray (0, 1));
    rack.XsetHeaderNumOfModule (0, 1);
    EXPECT_EQ (rack.XgetNetlistPos (0), 0);
    rack.XwriteCoreTrailers();
    EXPECT_FALSE (rack.XaddPermID (1));
    EXPECT_FALSE (rack.XaddDynamicID (1));
    EXPECT_FALSE (rack.XwriteParamValue ("/DSP/A/1/1/0/0/0", 1));
    EXPECT_FALSE (rack.XsetActionTriggerChannel (0, 1, 1));
    // The requested 100 is cut to the buffer size, which is 0 here, so the size checked below
    // stays 0.
    rack.XsetNetlistSize (100);

    EXPECT_EQ (rack.getBufferData(), nullptr);
    EXPECT_EQ (rack.getNetlistSize(), 0u);
    // Nine calls leave three messages, so some of them refuse without logging; callers have to
    // look at the result.
    EXPECT_EQ (log.getMessages().size(), 3);

    rack.XgenerateHash();
    EXPECT_EQ (rack.XgetHash(), "d41d8cd98f00b204e9800998ecf8427e") << "the digest of no core areas";
}

//==============================================================================
TEST (DSPTavrinNetlist, TheHashIsTheDigestOfTheCoreAreasAlone)
{
    auto rack = makeRack (2);
    rack->XwriteBinaryDataArray (0, 0x1234);
    rack->XwriteCoreTrailers();
    rack->XgenerateHash();

    const auto hash = rack->XgetHash();
    // The digest covers both core areas, 2 * 8192 = 16384 bytes, including fill that no word has
    // replaced.
    EXPECT_EQ (hash, XUtility::XgetMD5HexString (rack->getBufferData(), 16384));
    EXPECT_EQ (hash.length(), 32);
    EXPECT_EQ (hash, hash.toLowerCase());

    // These four go outside the core areas; the permanent IDs of a two-core rack, for example,
    // start at byte 16384, just past the hashed range. Netlists that differ only in such data
    // therefore share a hash.
    rack->XaddPermID (7);
    rack->XaddDynamicID (8);
    rack->XsetActionTriggerChannel (5, 1, 2);
    rack->XwriteParamValue ("/DSP/GAIN_1/12/3/0/0/5", -100);
    rack->XgenerateHash();
    EXPECT_EQ (rack->XgetHash(), hash) << "ID arrays, triggers and parameter segments";

    // This setter changes byte 8192 + 23 = 8215, inside the second area, so a digest taken over
    // the first area alone would miss it.
    rack->XsetHeaderSamplingRate (1, 2);
    rack->XgenerateHash();
    EXPECT_NE (rack->XgetHash(), hash) << "the second core's header is part of it";

    auto compact = makeCompact();
    compact->XgenerateHash();
    const auto compactHash = compact->XgetHash();
    compact->XaddModuleName ("GAIN_1");
    compact->XaddParamModuleNumber (12);
    compact->XaddParamDefaultValue (-5);
    compact->XaddPermID (12);
    compact->XgenerateHash();
    EXPECT_EQ (compact->XgetHash(), compactHash) << "module names and parameter tables";
}

//==============================================================================
TEST (DSPTavrinNetlist, IDArraysHoldMaximumModulesPerCoreTimesTheCoreCount)
{
    // Entries is how many IDs each of the two arrays must accept; the two positions are byte
    // offsets of the arrays from the start of the buffer.
    struct Case
    {
        const char* name;
        XDSPTavrinNetlist::Ptr netlist;
        int entries;
        juce::uint32 permPosition, dynamicPosition;
    };

    // Rack arrays follow the core areas and lie 4096 bytes apart whatever the core count, so two
    // cores fill that space with 2048 two-byte IDs and one core uses half of it. The compact
    // arrays have fixed places 1024 bytes apart, room for 512 IDs.
    const Case cases[] =
    {
        { "rack, 1 core",  makeRack (1).get(), 1024, 8192, 8192 + 4096 },
        { "rack, 2 cores", makeRack (2).get(), 2048, 16384, 16384 + 4096 },
        { "compact",       makeCompact().get(), 512, 0xF400, 0xF800 },
    };

    for (const auto& c : cases)
    {
        for (int i = 0; i < c.entries; ++i)
        {
            // The two arrays are filled in step from different number ranges, 0x100 and 0x2000 up,
            // so an ID stored in the wrong array would be recognised by its value.
            ASSERT_TRUE (c.netlist->XaddPermID ((juce::uint16) (0x100 + i))) << c.name << ", entry " << i;
            ASSERT_TRUE (c.netlist->XaddDynamicID ((juce::uint16) (0x2000 + i))) << c.name << ", entry " << i;
        }

        EXPECT_FALSE (c.netlist->XaddPermID (1)) << c.name;
        EXPECT_FALSE (c.netlist->XaddDynamicID (1)) << c.name;
        // The refused ID above must not be counted, or the count would run past the array.
        EXPECT_EQ (c.netlist->getPermIDCount(), c.entries) << c.name;

        EXPECT_EQ (netlistWord (*c.netlist, c.permPosition), 0x100) << c.name;
        EXPECT_EQ (netlistWord (*c.netlist, c.permPosition + 2 * (juce::uint32) (c.entries - 1)), 0x100 + c.entries - 1) << c.name;
        // In the two-core rack and the compact netlist this word comes straight after the last
        // permanent ID, so it also shows that the refused one did not spill over.
        EXPECT_EQ (netlistWord (*c.netlist, c.dynamicPosition), 0x2000) << c.name;
        EXPECT_EQ (netlistWord (*c.netlist, c.dynamicPosition + 2 * (juce::uint32) c.entries), 0xffff)
            << c.name << ": nothing written past the last accepted entry";
    }
}

TEST (DSPTavrinNetlist, TheModuleCountIsTheSumOfTheHeaderRecordsAtMostTheMaximum)
{
    auto rack = makeRack (2);
    EXPECT_EQ (rack->XgetNumberOfModules(), 0);

    // Setting a count changes the record in the buffer but not the number the netlist reports;
    // that waits for the rebuild.
    rack->XsetHeaderNumOfModule (0, 3);
    rack->XsetHeaderNumOfModule (1, 4);
    EXPECT_EQ (rack->XgetNumberOfModules(), 0) << "the counts are read by the rebuild";

    // Passing the present size changes no size and is done for the rebuild, which adds up the
    // records: 3 + 4 = 7.
    rack->XsetNetlistSize (rack->getNetlistSize());
    EXPECT_EQ (rack->XgetNumberOfModules(), 7);

    // 0x7000 is 28672, and with the 4 of core 1 the sum is far above what two cores may hold, 2 *
    // 1024 = 2048, so it is cut to that.
    rack->XsetHeaderNumOfModule (0, 0x7000);
    rack->XsetNetlistSize (rack->getNetlistSize());
    EXPECT_EQ (rack->XgetNumberOfModules(), 2048);
}

TEST (DSPTavrinNetlist, TheRebuildScansThreeEntriesPastTheModulesAndKeepsTheFirstOfARepeatedID)
{
    auto rack = makeRack (1);

    for (juce::uint16 id : { 10, 11, 10, 12, 13, 14 })
        rack->XaddPermID (id);

    for (juce::uint16 id : { 100, 101, 102, 103, 104, 105 })
        rack->XaddDynamicID (id);

    // Permanent and dynamic IDs are paired by index. With two modules the scan covers 2 + 3 = 5
    // entries, so the sixth pair, 14 and 105, stays out, and the second 10 does not replace 100 by
    // 102.
    rack->XsetHeaderNumOfModule (0, 2);
    rack->XsetNetlistSize (rack->getNetlistSize());

    // Entries 0 to 4: two modules and three more; entry 2 repeats 10.
    const std::map<juce::uint16, juce::uint16> expected { { 10, 100 }, { 11, 101 }, { 12, 103 }, { 13, 104 } };
    EXPECT_EQ (rack->getIDTable(), expected);

    // Without modules the three extra entries are still scanned: 10, 11 and 10 again, which gives
    // two pairs. Had the table not been emptied, 12 and 13 would still be in it.
    rack->XsetHeaderNumOfModule (0, 0);
    rack->XsetNetlistSize (rack->getNetlistSize());
    EXPECT_EQ (rack->getIDTable(), (std::map<juce::uint16, juce::uint16> { { 10, 100 }, { 11, 101 } }))
        << "the table is emptied before each rebuild";
}

TEST (DSPTavrinNetlist, TheRebuildNeverReadsPastTheIDArraysWhateverCountTheHeaderClaims)
{
    struct Case
    {
        const char* name;
        XDSPTavrinNetlist::Ptr netlist;
        juce::uint32 entries;
    };

    const Case cases[] =
    {
        { "rack, 2 cores", makeRack (2).get(), 2048 },
        { "compact",       makeCompact().get(), 512 },
    };

    for (const auto& c : cases)
    {
        for (juce::uint32 k = 0; k < c.entries; ++k)
        {
            // The permanent IDs differ from each other, so none is dropped as a repeat and the
            // table size equals the number of entries read.
            c.netlist->XaddPermID ((juce::uint16) k);
            c.netlist->XaddDynamicID ((juce::uint16) (0x4000 + k));
        }

        // The largest count a record can hold. The scan must stop at the array's capacity, and the
        // three entries it otherwise adds must not carry it further.
        for (int core = 0; core < (int) c.netlist->getCoreCount(); ++core)
            c.netlist->XsetHeaderNumOfModule (core, 0xffff);

        c.netlist->XsetNetlistSize (c.netlist->getNetlistSize());

        // Reading on past the permanent-ID array would take dynamic IDs (0x4000 up) as keys.
        EXPECT_EQ (c.netlist->getIDTable().size(), c.entries) << c.name;
        // 0x4000 is the first dynamic ID and above any permanent ID used here, the highest being
        // 2047, so as a key it would mean that the scan had run into the next array.
        EXPECT_EQ (c.netlist->getIDTable().count (0x4000), 0u) << c.name;
        EXPECT_EQ (c.netlist->getIDTable().at ((juce::uint16) (c.entries - 1)), 0x4000 + c.entries - 1) << c.name;
    }
}

TEST (DSPTavrinNetlist, ASizeBeyondTheBufferIsCutToTheBuffer)
{
    auto rack = makeRack (1);
    rack->XsetNetlistSize (rack->getBufferSize() + 100);
    EXPECT_EQ (rack->getNetlistSize(), rack->getBufferSize());
}

//==============================================================================
namespace
{
    // Gives each cache test its own NetlistFolderFixture, plus helpers to predict the cache path,
    // build a netlist with known content and make a file that cannot be opened.
    struct CacheFileTest : public ::testing::Test
    {
        NetlistFolderFixture folder;

        // Replaces the file by one that exists but that nobody can open for
        // reading: a regular file without permissions, or, where permissions
        // do not stop the user (root), a device node that no driver serves.
        static bool makeUnopenableFile (const juce::File& file)
        {
            const auto path = file.getFullPathName().toStdString();
            ::unlink (path.c_str());

            // The permissions alone prove nothing, since root may open the file anyway; the
            // attempt to open it decides whether the device node is needed.
            if (file.create().wasOk() && ::chmod (path.c_str(), 0) == 0 && ! canOpen (path))
                return true;

            ::unlink (path.c_str());
            // The node must also pass existsAsFile, or a load would stop at its not-found check
            // and not reach the step under test.
            return ::mknod (path.c_str(), S_IFCHR | 0644, makedev (240, 7)) == 0 && file.existsAsFile() && ! canOpen (path);
        }

        static bool canOpen (const std::string& path)
        {
            // O_NONBLOCK keeps the open from waiting, as it otherwise could on a device.
            const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK);

            if (fd < 0)
                return false;

            ::close (fd);
            return true;
        }

        static juce::String cachePath (juce::uint64 id)
        {
            // Built by hand from the settings folder and the unsigned ID, so the paths in the log
            // messages are checked against a second source.
            return XSystemSettings::XgetSystemSettings().applicationDataFolder + "/" + juce::String (id) + "_Netlist.dat";
        }

        // A rack netlist with module records, IDs, triggers and parameters.
        static XDSPDravikNetlist::Ptr makeFilledRack (juce::uint64 id, juce::uint32 cores)
        {
            XDSPDravikNetlist::Ptr netlist (new XDSPDravikNetlist());
            netlist->XinitializeNetlistHeader (id, cores);

            for (int core = 0; core < (int) cores; ++core)
            {
                netlist->XsetHeaderNumOfModule (core, 2);
                // Each core gets a word of its own, 0xa0 for core 0 and 0xa1 for core 1, so
                // swapped areas would not compare equal.
                netlist->XwriteBinaryDataArray (core, (juce::uint16) (0xa0 + core));
            }

            // The repeated 5 is there for the rebuild, which has to keep the first pair, 5 with
            // 50, and drop the third, 5 with 70.
            for (juce::uint16 permanentID : { 5, 6, 5 })
                netlist->XaddPermID (permanentID);

            for (juce::uint16 dynamicID : { 50, 60, 70 })
                netlist->XaddDynamicID (dynamicID);

            netlist->XsetActionTriggerChannel (2, 1, 300);
            netlist->XwriteParamValue ("/DSP/GAIN_1/12/3/0/0/5", -100);
            netlist->XwriteParamText ("/CTL/TEXT_1/9/1/0/0/1", "hello");
            // Trailers record the position each core has reached, so they are written after the
            // code words; with one word per core that is 26.
            netlist->XwriteCoreTrailers();
            return netlist;
        }
    };
}

TEST_F (CacheFileTest, TheFileHoldsTheNetlistImageAndLoadsBackIntoAFreshNetlist)
{
    for (juce::uint32 cores : { 1u, 2u })
    {
        auto written = makeFilledRack (41, cores);
        ASSERT_TRUE (written->XwriteToCacheFile()) << cores << " cores";

        const auto file = folder.getFile ("41_Netlist.dat");
        EXPECT_EQ (file.getFullPathName(), cachePath (41));
        EXPECT_EQ (readWholeFile (file), asString (netlistImage (*written))) << cores << " cores";

        XDSPDravikNetlist loaded;
        loaded.XinitializeNetlistHeader (41, cores);
        ASSERT_TRUE (loaded.XloadFromCacheFile()) << cores << " cores";

        // Loading rebuilds the module count and ID table but the writer has not done so yet, so
        // this brings it to the same state before the two are compared.
        written->XsetNetlistSize (written->getNetlistSize());
        EXPECT_EQ (loaded.getNetlistSize(), written->getNetlistSize()) << cores << " cores";
        // The whole buffers are compared, past the end of the file's content too, so a load that
        // disturbed the bytes behind it would fail here.
        EXPECT_TRUE (netlistBytes (loaded, 0, loaded.getBufferSize()) == netlistBytes (*written, 0, written->getBufferSize()))
            << cores << " cores: the rest of the buffer keeps the fill";
        // Each core's record holds 2, so the sum is 2 for one core and 4 for two.
        EXPECT_EQ (loaded.XgetNumberOfModules(), 2 * cores);
        EXPECT_EQ (loaded.getIDTable(), written->getIDTable());
        EXPECT_EQ (loaded.getIDTable().at (5), 50) << "the first entry of a repeated ID is kept";

        loaded.XgenerateHash();
        written->XgenerateHash();
        EXPECT_EQ (loaded.XgetHash(), written->XgetHash());
        EXPECT_EQ (loaded.createParamDebugText(), written->createParamDebugText()) << "the loaded segments read back";
    }
}

TEST_F (CacheFileTest, ANetlistNothingWroteIntoIsTheFillWithClearedHeaderRecordsWhereverItIsFirstRead)
{
    // A way to arrive at an untouched netlist; cores is the count after the last initialisation,
    // which decides how many cleared records are expected.
    struct Case
    {
        const char* name;
        std::function<XDSPTavrinNetlist::Ptr()> make;
        juce::uint32 areaBytes, cores;
    };

    // Returns a function that builds the netlist when called. It captures by value because it
    // outlives this call and its parameters.
    const auto rack = [] (std::vector<juce::uint32> initialisations, bool loadMissingFile)
    {
        return [=]
        {
            XDSPTavrinNetlist::Ptr netlist (new XDSPDravikNetlist());

            for (auto cores : initialisations)
                netlist->XinitializeNetlistHeader (44, cores);

            // With no cache file the load fails, and its result is ignored: what matters is that
            // the failed attempt leaves the buffer as initialisation made it.
            if (loadMissingFile)
                netlist->XloadFromCacheFile();

            return netlist;
        };
    };

    const Case cases[] = {
        { "rack, 1 core",                  rack ({ 1 }, false), 8192, 1 },
        { "rack, 2 cores",                 rack ({ 2 }, false), 8192, 2 },
        { "rack, initialised twice",       rack ({ 2, 2 }, false), 8192, 2 },
        { "rack, 1 core after 2",          rack ({ 2, 1 }, false), 8192, 1 },
        { "rack, no cache file to load",   rack ({ 1 }, true), 8192, 1 },
        { "compact",                       [] { XDSPTavrinNetlist::Ptr n (new XDSPHalvoranNetlist()); n->XinitializeNetlistHeader (44, 1); return n; },
                                           4096, 1 },
    };

    for (const auto& c : cases)
    {
        // Each netlist is made while no cache file exists, then first read in its own way.
        folder.getFile ("44_Netlist.dat").deleteFile();
        // Four separate netlists, because a first access can be observed once per object: direct
        // reading, writing to the file, hashing and appending a word.
        const auto read = c.make(), written = c.make(), hashed = c.make(), appended = c.make();

        // The expected buffer is built from the rule alone: 0xff throughout, then 24 zero bytes at
        // the start of each area, at 0 and 8192 for two rack cores.
        std::vector<juce::uint8> expected (read->getBufferSize(), 0xff);

        for (juce::uint32 core = 0; core < c.cores; ++core)
            std::fill_n (expected.begin() + (std::ptrdiff_t) (core * c.areaBytes), 24, 0);

        // The file holds the netlist's size, not the whole buffer, so the expectation is cut to
        // it.
        const std::vector<juce::uint8> sentBytes (expected.begin(), expected.begin() + (std::ptrdiff_t) written->getNetlistSize());

        EXPECT_TRUE (netlistBytes (*read, 0, read->getBufferSize()) == expected) << c.name << ": the buffer";

        ASSERT_TRUE (written->XwriteToCacheFile()) << c.name;
        EXPECT_TRUE (readWholeFile (folder.getFile ("44_Netlist.dat")) == asString (sentBytes)) << c.name << ": the file";

        hashed->XgenerateHash();
        EXPECT_EQ (hashed->XgetHash(), XUtility::XgetMD5HexString (expected.data(), c.cores * c.areaBytes)) << c.name << ": the hash";

        ASSERT_TRUE (appended->XwriteBinaryDataArray (0, 0x1234)) << c.name;
        // The first word goes to bytes 24 and 25, high byte first, and nothing else may change.
        expected[24] = 0x12;
        expected[25] = 0x34;
        EXPECT_TRUE (netlistBytes (*appended, 0, appended->getBufferSize()) == expected) << c.name << ": after a first word";
    }
}

TEST_F (CacheFileTest, ACompactNetlistKeepsItsModuleNamesThroughTheFile)
{
    XDSPHalvoranNetlist written;
    written.XinitializeNetlistHeader (42, 1);
    written.XsetHeaderNumOfModule (0, 1);
    written.XaddPermID (12);
    written.XaddDynamicID (0);
    written.XaddModuleName ("GAIN_1");
    ASSERT_TRUE (written.XwriteToCacheFile());
    // The file covers the full 65536 bytes, so the ID arrays at 0xF400 and 0xF800 are inside it.
    EXPECT_EQ (folder.getFile ("42_Netlist.dat").getSize(), 65536);

    XDSPHalvoranNetlist loaded;
    loaded.XinitializeNetlistHeader (42, 1);
    ASSERT_TRUE (loaded.XloadFromCacheFile());
    EXPECT_EQ (loaded.getModuleNameFor (12), "GAIN_1");
    // A dynamic ID of 0 is an ordinary value, not a missing entry; at() would throw if 12 were
    // absent from the table.
    EXPECT_EQ (loaded.getIDTable().at (12), 0);
}

TEST_F (CacheFileTest, WritingAgainReplacesTheOldFile)
{
    // The first file comes from a filled two-core rack and the second from an empty one-core rack
    // with the same ID, so the exact size below rules out a remainder of the first.
    auto big = makeFilledRack (43, 2);
    ASSERT_TRUE (big->XwriteToCacheFile());

    XDSPDravikNetlist small;
    small.XinitializeNetlistHeader (43, 1);
    ASSERT_TRUE (small.XwriteToCacheFile());

    EXPECT_EQ (folder.getFile ("43_Netlist.dat").getSize(), 32768);
    EXPECT_EQ (folder.getFileNames(), juce::StringArray ("43_Netlist.dat")) << "no temporary file left";
}

TEST_F (CacheFileTest, DeviceIDZeroRefusesBothOperationsWithoutTouchingTheDisk)
{
    // The rack is filled, so the device ID of 0 is the one reason left for refusing the write.
    auto netlist = makeFilledRack (0, 1);
    XLogCapture log (XUtility::XlogError);

    EXPECT_FALSE (netlist->XwriteToCacheFile());
    EXPECT_FALSE (netlist->XloadFromCacheFile());
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrinNetlist->XwriteToCacheFile: Cannot read, device ID 0",
                                                     "XDSPTavrinNetlist->XloadFromCacheFile: Cannot load, device ID 0"));
    EXPECT_TRUE (folder.getFileNames().isEmpty());
}

TEST_F (CacheFileTest, AMissingFileOrAFolderInItsPlaceIsNotFound)
{
    XDSPDravikNetlist netlist;
    netlist.XinitializeNetlistHeader (44, 1);

    {
        // The inner scope ends this capture before the next one starts, so each sees the messages
        // of its own load.
        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (netlist.XloadFromCacheFile());
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrinNetlist->XloadFromCacheFile: File Not Found" + cachePath (44)));
    }

    // A folder with the cache file's name does exist, but the load accepts regular files and
    // answers as if nothing were there.
    folder.getFile ("44_Netlist.dat").createDirectory();
    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (netlist.XloadFromCacheFile());
    EXPECT_TRUE (log.hasMessage ("XDSPTavrinNetlist->XloadFromCacheFile: File Not Found" + cachePath (44)));
}

TEST_F (CacheFileTest, AFileShorterThanTheCoreAreasOrLongerThanTheBufferIsRefused)
{
    struct Case
    {
        const char* name;
        juce::uint32 cores;
        juce::int64 bytes;
        bool accepted;
    };

    // The smallest accepted file is one that covers the core areas, 8192 bytes per core, and the
    // largest is the buffer itself, 8192 + 0x106000 bytes for one core. Both limits are tested on
    // either side.
    const Case cases[] =
    {
        { "one byte short of one core area",   1, 8191,                      false },
        { "exactly one core area",             1, 8192,                      true },
        { "one byte short of two core areas",  2, 16383,                     false },
        { "exactly the buffer",                1, 8192 + 0x106000,           true },
        { "one byte more than the buffer",     1, 8192 + 0x106000 + 1,       false },
        { "a single byte",                     1, 1,                         false },
    };

    for (const auto& c : cases)
    {
        // The content is zeroed, so an accepted file would bring module counts of 0, unlike the
        // filled rack it is loaded into.
        const juce::MemoryBlock bytes ((size_t) c.bytes, true);
        folder.getFile ("45_Netlist.dat").replaceWithData (bytes.getData(), bytes.getSize());

        auto netlist = makeFilledRack (45, c.cores);
        // Rebuilds the count before it is noted: 2 modules per core. Otherwise it would still be 0
        // and could not be told from what a zeroed file gives.
        netlist->XsetNetlistSize (netlist->getNetlistSize());
        const auto modulesBefore = netlist->XgetNumberOfModules();

        XLogCapture log (XUtility::XlogError);
        EXPECT_EQ (netlist->XloadFromCacheFile(), c.accepted) << c.name;

        if (c.accepted)
        {
            // An accepted file sets the netlist's size to its own length, even when that is
            // smaller than before: 8192 bytes replace a larger size.
            EXPECT_EQ (netlist->getNetlistSize(), (juce::uint32) c.bytes) << c.name;
            EXPECT_TRUE (log.getMessages().isEmpty()) << c.name;
        }
        else
        {
            EXPECT_EQ (log.getMessages(),
                       juce::StringArray ("XDSPTavrinNetlist->XloadFromCacheFile: File data less than netlist size or "
                                          "larger than buffer. Invalid netlist file" + cachePath (45))) << c.name;
            EXPECT_EQ (netlist->XgetNumberOfModules(), modulesBefore) << c.name << ": nothing read";
        }
    }
}

TEST_F (CacheFileTest, AFileThatCannotBeOpenedIsRefusedBeforeAnythingIsRead)
{
    auto netlist = makeFilledRack (46, 1);
    ASSERT_TRUE (netlist->XwriteToCacheFile());
    // The successful load fills the module count and the table, so there is real state to lose
    // when the next load fails.
    ASSERT_TRUE (netlist->XloadFromCacheFile());
    const auto modules = netlist->XgetNumberOfModules();
    const auto table = netlist->getIDTable();

    const auto path = cachePath (46);
    ASSERT_TRUE (makeUnopenableFile (folder.getFile ("46_Netlist.dat"))) << "no file that cannot be opened could be made";

    // Without the right to lift the file's permissions the test makes a
    // device that opens nothing instead, which is not even opened.
    const auto madeFile = folder.getFile ("46_Netlist.dat");
    // The message depends on which kind of file could be made: a regular file fails on opening, a
    // device is turned away by its type.
    const auto expected = XUtility::isRegularFile (madeFile) ? "Cannot open netlist file" + path
                                                              : "Cannot read " + madeFile.getFullPathName() + ": not a regular file";
    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (netlist->XloadFromCacheFile());

    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrinNetlist->XloadFromCacheFile: " + expected))
        << log.getMessages().joinIntoString ("\n");
    EXPECT_EQ (netlist->XgetNumberOfModules(), modules);
    EXPECT_EQ (netlist->getIDTable(), table);
}

TEST_F (CacheFileTest, AFailedWriteAnswersFalseNamesThePathAndKeepsTheOldCache)
{
    auto netlist = makeFilledRack (47, 1);
    const auto cache = folder.getFile ("47_Netlist.dat");
    // The old content is plain text, easily told from a netlist, so the last check shows whether
    // any of the new content reached the file.
    ASSERT_TRUE (cache.replaceWithText ("the previous cache"));

    // A write-protected file is not replaced: the new content stays in its temporary file.
    ASSERT_TRUE (cache.setReadOnly (true));

    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (netlist->XwriteToCacheFile());
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrinNetlist->XwriteToCacheFile: error writing netlist File:" + cachePath (47)));
    EXPECT_EQ (cache.loadFileAsString(), "the previous cache");
}

TEST_F (CacheFileTest, AWriteThatFailsHalfWayKeepsTheOldCache)
{
    auto netlist = makeFilledRack (49, 1);
    ASSERT_TRUE (netlist->XwriteToCacheFile());
    const auto cache = folder.getFile ("49_Netlist.dat");
    const auto before = XTemporaryFolder::readFile (cache.getFullPathName().toStdString());
    constexpr juce::int64 limit = 1024;
    // The netlist must be larger than the limit, or the write would succeed and the test would
    // prove nothing.
    ASSERT_GT ((juce::int64) before.size(), limit);

    // A file-size limit below the netlist's size fails the write half-way, as a full disk would.
    const auto outcome = XLimitedWriting::run (XLimitedWriting::Limit::fileSizeLimit, folder.getFolder(), limit, [&]
    {
        // Problems are collected as text and returned, so one run reports them together and the
        // assertion is made outside the limited section.
        std::string problems;

        if (netlist->XwriteToCacheFile())
            problems += "a write past the limit answered true\n";

        if (XTemporaryFolder::readFile (cache.getFullPathName().toStdString()) != before)
            problems += "the old cache was not kept\n";

        if (! XSaveTemporaries::besides (cache).isEmpty())
            problems += "the partial temporary file was left\n";

        return problems;
    });

    // Where the limit could not be applied the body has not run, so an empty problem list would
    // mean nothing; the test is skipped instead.
    if (! outcome.ran)
        GTEST_SKIP() << outcome.skipReason;

    EXPECT_EQ (outcome.problems, "");
}

TEST_F (CacheFileTest, AnOldFileThatCannotBeRemovedStopsTheWrite)
{
    auto netlist = makeFilledRack (48, 1);
    // Creating the inner file also creates a folder under the cache file's name, and a folder with
    // something in it cannot be removed by a plain delete.
    folder.getFile ("48_Netlist.dat").getChildFile ("inside").create();

    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (netlist->XwriteToCacheFile());
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrinNetlist->XwriteToCacheFile: error removing old netlist File:" + cachePath (48)));
    // The write stops at the removal, so no temporary file may remain beside the folder, and what
    // is inside it must survive.
    EXPECT_TRUE (XSaveTemporaries::besides (folder.getFile ("48_Netlist.dat")).isEmpty());
    EXPECT_TRUE (folder.getFile ("48_Netlist.dat").getChildFile ("inside").existsAsFile());
}

TEST_F (CacheFileTest, TheDeviceIDIsWrittenAsAnUnsignedNumber)
{
    // Two below 2 to the power of 64; printed as a signed number the file name would begin with
    // -2.
    auto netlist = makeFilledRack (0xFFFFFFFFFFFFFFFEull, 1);
    ASSERT_TRUE (netlist->XwriteToCacheFile());
    EXPECT_TRUE (folder.getFile ("18446744073709551614_Netlist.dat").existsAsFile());
}

TEST (NetlistImage, LoadsOnlyIntoAnAllocatedBufferOfRoomEnough)
{
    XDSPHalvoranNetlist netlist;
    const juce::uint8 byte = 0;
    EXPECT_TRUE (netlist.loadNetlistImage (&byte, 0).failed()) << "no buffer yet";

    netlist.XinitializeNetlistHeader (1, 1);
    // 4096 bytes is one compact core area, the least an image may hold; the next check shows that
    // 4095 is refused.
    juce::MemoryBlock image (4096);
    image.fillWith (0);
    EXPECT_TRUE (netlist.loadNetlistImage (image.getData(), image.getSize()).wasOk());
    EXPECT_TRUE (netlist.loadNetlistImage (image.getData(), 4095).failed());
    // A null source is refused by itself, as its size is the one accepted above.
    EXPECT_TRUE (netlist.loadNetlistImage (nullptr, 4096).failed());
}

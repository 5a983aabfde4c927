/*
 * Holds the CRC-32 and MD5 helpers against outside references: zlib for the checksum, known
 * digests for MD5, and the string hashes of juce::String for the folded values. Random blocks come
 * from fixed seeds, so a failure can be repeated from the seed. The CRC helper hands back its
 * register before the final inversion, which is why the comparisons with zlib invert it first.
 */
#include "foundation/XChecksums.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace
{
    // Draws int values and narrows them, because the standard distribution is not defined for
    // byte-sized types.
    std::vector<juce::uint8> randomBlock (size_t size, unsigned seed)
    {
        std::mt19937 generator (seed);
        std::uniform_int_distribution<int> byte (0, 255);
        std::vector<juce::uint8> block (size);

        for (auto& b : block)
            b = static_cast<juce::uint8> (byte (generator));

        return block;
    }

    juce::uint32 zlibCRC32 (const std::vector<juce::uint8>& block)
    {
        return static_cast<juce::uint32> (crc32 (0L, block.data(), static_cast<uInt> (block.size())));
    }

    const juce::uint8* bytesOf (const char* text)
    {
        return reinterpret_cast<const juce::uint8*> (text);
    }
}

TEST (Crc32, RegisterOfAbcIsTheUninvertedStandardValue)
{
    // The two expectations are bitwise complements: 0x352441C2 inverted is 0xCADBBE3D. A caller
    // that needs the usual CRC-32 must invert the result itself.
    EXPECT_EQ (XUtility::XgetCRC32 (bytesOf ("abc"), 3), 0xCADBBE3Du);
    EXPECT_EQ (~XUtility::XgetCRC32 (bytesOf ("abc"), 3), 0x352441C2u);
}

TEST (Crc32, NoBytesLeaveTheStartValue)
{
    // Zero length, negative length and a null pointer each give the untouched start value; the
    // null case must not read its ten claimed bytes.
    EXPECT_EQ (XUtility::XgetCRC32 (bytesOf ("abc"), 0), 0xFFFFFFFFu);
    EXPECT_EQ (XUtility::XgetCRC32 (bytesOf ("abc"), -5), 0xFFFFFFFFu);
    EXPECT_EQ (XUtility::XgetCRC32 (nullptr, 10), 0xFFFFFFFFu);
}

TEST (Crc32, InverseMatchesZlibForRandomBlocks)
{
    struct Case { size_t size; unsigned seed; };
    const Case cases[] = { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 7, 4 }, { 64, 5 }, { 255, 6 },
                           { 256, 7 }, { 1000, 8 }, { 4096, 9 }, { 65537, 10 } };

    for (const auto& c : cases)
    {
        const auto block = randomBlock (c.size, c.seed);
        const auto reg = XUtility::XgetCRC32 (block.data(), static_cast<int> (block.size()));
        EXPECT_EQ (~reg, zlibCRC32 (block)) << "block of " << c.size << " bytes, seed " << c.seed;
    }
}

TEST (Crc32, TableMatchesZlibsTable)
{
    // The entry type of zlib's table can be wider than 32 bits, so each entry is narrowed before
    // it is compared.
    const auto* reference = get_crc_table();
    const auto& table = XUtility::XgetCRC32Table();

    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ (table[i], static_cast<juce::uint32> (reference[i])) << "entry " << i;
}

TEST (Md5, DigestTextMatchesKnownDigests)
{
    struct Case { const char* text; const char* digest; };
    // The last text has 80 characters, more than one 64-byte MD5 block, so it also covers carrying
    // state from block to block.
    const Case cases[] = {
        { "",    "d41d8cd98f00b204e9800998ecf8427e" },
        { "a",   "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
          "57edf4a22be3c955ac49da2e2107b67a" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XgetMD5HexString (c.text, std::strlen (c.text)), juce::String (c.digest))
            << "text \"" << c.text << "\"";
}

TEST (Md5, EmptyBlockWithoutDataGivesTheEmptyDigest)
{
    // An empty block may have no data pointer at all, so length 0 has to work without touching the
    // pointer.
    EXPECT_EQ (XUtility::XgetMD5HexString (nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ (XUtility::XgetMD5HexString (juce::MemoryBlock().getData(), 0), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST (Md5, DigestTextIsAlwaysThirtyTwoLowerCaseHexDigits)
{
    for (unsigned seed = 0; seed < 20; ++seed)
    {
        // Lengths run from 0 for seed 0 to 703 for seed 19, in steps of 37.
        const auto block = randomBlock (seed * 37, seed);
        const auto text = XUtility::XgetMD5HexString (block.data(), block.size());
        // A digest byte below 16 needs its leading zero; dropping it would make the text shorter
        // than 32.
        EXPECT_EQ (text.length(), 32) << "seed " << seed;
        EXPECT_TRUE (text.containsOnly ("0123456789abcdef")) << text;
    }
}

TEST (Md5, FoldsOfTheDigestTextMatchTheWorkedValues)
{
    // The folds are listed as unsigned hex and cast to the signed types that the helpers return.
    struct Case { const char* text; juce::uint64 fold64; juce::uint32 fold32; };
    const Case cases[] = {
        { "abc", 0x8EE10FFC0877558Bull, 0xF4585A1Bu },
        { "",    0x6C0D2B9F867B70BFull, 0xC033B0B5u },
    };

    for (const auto& c : cases)
    {
        const auto length = std::strlen (c.text);
        juce::MemoryBlock block (c.text, length);

        EXPECT_EQ (XUtility::XgetMD5Value64 (c.text, length), static_cast<juce::int64> (c.fold64)) << c.text;
        EXPECT_EQ (XUtility::XgetMD5Value64FromBlock (block), static_cast<juce::int64> (c.fold64)) << c.text;
        EXPECT_EQ (XUtility::XgetMD5Value32 (c.text, length), static_cast<int> (c.fold32)) << c.text;
        EXPECT_EQ (XUtility::XgetMD5Value32FromBlock (block), static_cast<int> (c.fold32)) << c.text;
    }
}

TEST (Md5, FoldsEqualTheFrameworkStringHashesOfTheDigestText)
{
    for (unsigned seed = 1; seed <= 10; ++seed)
    {
        const auto block = randomBlock (seed * 101, seed);
        const auto text = XUtility::XgetMD5HexString (block.data(), block.size());

        // The folds are taken over the 32 characters of the digest text, not over its 16 raw
        // bytes, so a change in letter case would change them.
        EXPECT_EQ (XUtility::XgetMD5Value64 (block.data(), block.size()), text.hashCode64()) << text;
        EXPECT_EQ (XUtility::XgetMD5Value32 (block.data(), block.size()), text.hashCode()) << text;
    }
}

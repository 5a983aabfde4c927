/*
 * Checks the frame format in both directions: the bytes that makeTlsFrame builds are compared with
 * literal arrays, and TlsFrameReader is fed byte streams and asked for the frames in them.
 * Well-formed input comes from frameOf, which goes through makeTlsFrame, while headerOf writes the
 * three header words itself so that a test can announce a wrong magic number or a length with no
 * payload behind it. A reader is filled with append and then emptied with repeated calls of next,
 * since one append can complete several frames.
 */
#include "dante_api/TlsFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using dante_api::TlsFrameReader;
using dante_api::makeTlsFrame;

namespace
{
    using Bytes = std::vector<uint8_t>;

    Bytes frameOf (uint32_t type, const std::string& payload)
    {
        return makeTlsFrame (type, (const uint8_t*) payload.data(), payload.size());
    }

    // The shifts 24, 16, 8 and 0 put out the most significant byte of a word first, so a length of
    // 65537 (0x00010001) becomes 00 01 00 01.
    Bytes headerOf (uint32_t magic, uint32_t type, uint32_t length)
    {
        Bytes bytes;

        for (uint32_t word : { magic, type, length })
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back ((uint8_t) (word >> shift));

        return bytes;
    }
}

TEST (TlsFrame, AFrameIsTheMagicTypeAndLengthBigEndianThenThePayload)
{
    EXPECT_EQ (frameOf (2, "abc"), (Bytes { 0xB9, 0x1A, 0x37, 0x26, 0, 0, 0, 2, 0, 0, 0, 3, 'a', 'b', 'c' }));
    EXPECT_EQ (frameOf (5, ""), (Bytes { 0xB9, 0x1A, 0x37, 0x26, 0, 0, 0, 5, 0, 0, 0, 0 }));
}

TEST (TlsFrame, TheReaderJoinsFramesFromAnyPiecesInOrder)
{
    Bytes stream = frameOf (1, "first");
    const auto second = frameOf (3, "");
    // A type with all bits set and a length of 300 (0x012C), which needs two bytes, show up
    // mistakes in sign or byte order that small values would hide.
    const auto third = frameOf (0xFFFFFFFF, std::string (300, 'z'));
    stream.insert (stream.end(), second.begin(), second.end());
    stream.insert (stream.end(), third.begin(), third.end());

    // The stream is 17 + 12 + 312 = 341 bytes. Pieces of 12 end exactly where the first header
    // ends, pieces of 13 reach one byte into its payload, and the last size delivers all three
    // frames in one append.
    for (size_t piece : { (size_t) 1, (size_t) 5, (size_t) 12, (size_t) 13, stream.size() })
    {
        TlsFrameReader reader;
        std::vector<std::pair<uint32_t, std::string>> frames;

        for (size_t at = 0; at < stream.size(); at += piece)
        {
            // The last piece is cut to what is left: in pieces of 13, the 27th append takes the
            // remaining 3 bytes.
            reader.append (stream.data() + at, std::min (piece, stream.size() - at));

            uint32_t type = 0;
            Bytes payload;

            while (reader.next (type, payload) == TlsFrameReader::Result::frame)
                frames.emplace_back (type, std::string (payload.begin(), payload.end()));
        }

        ASSERT_EQ (frames.size(), 3u) << "pieces of " << piece;
        EXPECT_EQ (frames[0], std::make_pair (1u, std::string ("first"))) << "pieces of " << piece;
        EXPECT_EQ (frames[1], std::make_pair (3u, std::string())) << "pieces of " << piece;
        EXPECT_EQ (frames[2], std::make_pair (0xFFFFFFFFu, std::string (300, 'z'))) << "pieces of " << piece;
        EXPECT_EQ (reader.getNumPendingBytes(), 0u) << "pieces of " << piece;
    }
}

TEST (TlsFrame, TheReaderRefusesAHeaderWithoutTheMagicOrAboveTheLimitForGood)
{
    struct Case { const char* name; Bytes header; TlsFrameReader::Result expected; };

    const Case cases[] = {
        { "another magic number", headerOf (0xB91A3727, 2, 0), TlsFrameReader::Result::badMagic },
        { "a payload one byte above 64 KiB", headerOf (0xB91A3726, 2, 65537), TlsFrameReader::Result::tooLong },
        { "a payload of 4 GiB less one", headerOf (0xB91A3726, 2, 0xFFFFFFFF), TlsFrameReader::Result::tooLong },
        { "a payload of 64 KiB waits for its bytes", headerOf (0xB91A3726, 2, 65536), TlsFrameReader::Result::needMore }
    };

    for (const auto& c : cases)
    {
        TlsFrameReader reader;
        reader.append (c.header.data(), c.header.size());

        uint32_t type = 0;
        Bytes payload;
        EXPECT_EQ (reader.next (type, payload), c.expected) << c.name;

        // After a refused header the reader must keep giving the same error. In the waiting case
        // these 13 bytes merely count towards the 65536 payload bytes still due, so the answer
        // stays needMore.
        const auto good = frameOf (1, "x");
        reader.append (good.data(), good.size());
        EXPECT_EQ (reader.next (type, payload), c.expected) << c.name << ": a later good frame changes nothing";
    }

    TlsFrameReader reader;
    // The limit itself is allowed: a payload of exactly 65536 bytes, complete this time, comes out
    // as a frame.
    auto largest = headerOf (0xB91A3726, 4, 65536);
    largest.resize (largest.size() + 65536, 0x5A);
    reader.append (largest.data(), largest.size());
    uint32_t type = 0;
    Bytes payload;
    ASSERT_EQ (reader.next (type, payload), TlsFrameReader::Result::frame);
    EXPECT_EQ (payload.size(), 65536u);
}

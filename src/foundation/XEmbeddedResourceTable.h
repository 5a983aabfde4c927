#pragma once

#include <cstdint>

/**
    The table the resource packer generates at build time from the files under
    resources/. Only the lookup in XEmbeddedResources.cpp reads it.

    Entries are sorted by hash (compared as unsigned), hashes are pairwise
    distinct, and every data block is followed by one zero byte that its size
    does not count.
*/
namespace XEmbeddedResources
{
    struct XResourceEntry
    {
        std::uint32_t hash;
        const char* name;
        const char* data;
        std::int32_t size;
    };

    /** The sorted entries; XresourceCount of them are real, then one empty sentinel. */
    extern const XResourceEntry XresourceTable[];
    extern const int XresourceCount;
}

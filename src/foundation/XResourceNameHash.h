#pragma once

#include <cstdint>

/**
    The key under which an embedded resource is filed.

    Each byte of the name, taken as a signed 8-bit value, is folded in as
    h = h * 31 + b with unsigned 32-bit wrap-around. The build-time packer and
    the run-time lookup both use this one definition, so their keys always agree.

    Kept free of JUCE so the packer tool can include it on its own.
*/
namespace XEmbeddedResources
{
    /** The hash of a zero-terminated name; a null name hashes to 0. */
    constexpr std::uint32_t XgetResourceNameHash (const char* name) noexcept
    {
        std::uint32_t hash = 0;

        if (name != nullptr)
            for (auto* p = name; *p != 0; ++p)
                hash = hash * 31u + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (*p)));

        return hash;
    }
}

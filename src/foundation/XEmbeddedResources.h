#pragma once

#include "foundation/XResourceNameHash.h"

#include <cstdint>

/**
    Read-only data blocks built into the executable: definitions, default
    files, images, templates and web-panel files, each under a resource name.

    A resource name is the file name with every '.' and '-' turned into '_'
    ("SystemDevice.xml" is "SystemDevice_xml"); names are case-sensitive.

    The blocks live for the whole run and are never copied or freed; callers
    that keep data beyond their own call copy it. Every block is followed by one
    zero byte that its size does not count, so a text resource can be read as
    a zero-terminated string. Safe to call from any thread.
*/
namespace XEmbeddedResources
{
    /** Finds a resource by name.

        On a hit, sets size to the block's byte count and returns its first byte.
        On a miss (unknown name, empty name or null), sets size to 0 and returns
        null. Neither allocates nor logs.
    */
    const char* XgetNamedResource (const char* resourceName, std::int32_t& size) noexcept;
}

#include "foundation/XEmbeddedResources.h"
#include "foundation/XEmbeddedResourceTable.h"

#include <algorithm>
#include <cstring>

namespace XEmbeddedResources
{
const char* XgetNamedResource (const char* resourceName, std::int32_t& size) noexcept
{
    size = 0;

    if (resourceName == nullptr || resourceName[0] == 0)
        return nullptr;

    const auto hash = XgetResourceNameHash (resourceName);
    const auto* end = XresourceTable + XresourceCount;
    const auto* entry = std::lower_bound (XresourceTable, end, hash,
                                          [] (const XResourceEntry& e, std::uint32_t h) { return e.hash < h; });

    // The hash only narrows the search: a different name with the same hash
    // must not be handed another resource's data.
    if (entry == end || entry->hash != hash || std::strcmp (entry->name, resourceName) != 0)
        return nullptr;

    size = entry->size;
    return entry->data;
}
}

// The host's routing table and resolver configuration as the interface list
// reads them: text files another program writes.

#include "support/FuzzSupport.h"

#include "dante_api/HostInterfaceSource.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto split = FuzzSupport::splitAtZero (data, size);
    const std::string text (reinterpret_cast<const char*> (split.first), split.firstSize);
    const std::string name (reinterpret_cast<const char*> (split.rest), split.restSize);

    dante_api::parseDefaultGateway (text, name.empty() ? std::string ("eth0") : name);
    dante_api::parseResolverConfiguration (text);
    return 0;
}

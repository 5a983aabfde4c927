#include "model/XObjectClassRegistry.h"

#include "model/XTypeIdentifiers.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace
{
    struct Registry
    {
        // Lookups share the lock: objects are created on many threads at once,
        // and one kept from running must not hold up the others, the message
        // thread among them. Classes are registered at start-up.
        std::shared_mutex lock;
        std::map<juce::String, XObjectClassRegistry::XCreator> creators;
    };

    Registry& getRegistry()
    {
        static Registry registry;
        return registry;
    }
}

bool XObjectClassRegistry::XregisterClass (const juce::String& className, XCreator creator)
{
    // A misspelt name would leave its identifiers unimplemented without a word.
    if (creator == nullptr || ! XTypeIdentifiers::XisKnownClassName (className))
    {
        jassertfalse;
        return false;
    }

    auto& registry = getRegistry();
    const std::unique_lock<std::shared_mutex> guard (registry.lock);
    registry.creators[className] = std::move (creator);
    return true;
}

void XObjectClassRegistry::XunregisterClass (const juce::String& className)
{
    auto& registry = getRegistry();
    const std::unique_lock<std::shared_mutex> guard (registry.lock);
    registry.creators.erase (className);
}

XObjectClassRegistry::XCreator XObjectClassRegistry::XfindCreator (const juce::String& className)
{
    auto& registry = getRegistry();
    const std::shared_lock<std::shared_mutex> guard (registry.lock);
    const auto found = registry.creators.find (className);
    return found != registry.creators.end() ? found->second : XCreator();
}

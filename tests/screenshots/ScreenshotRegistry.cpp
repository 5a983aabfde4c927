#include "ScreenshotRegistry.h"

namespace
{
    // Made on first use: registrations in other files run before main in no set order.
    std::vector<Screenshot>& registry()
    {
        static std::vector<Screenshot> screenshots;
        return screenshots;
    }
}

ScreenshotRegistration::ScreenshotRegistration (const juce::String& name, Screenshot::Maker make)
{
    registry().push_back ({ name, std::move (make) });
}

std::vector<Screenshot> getRegisteredScreenshots()
{
    auto screenshots = registry();
    std::sort (screenshots.begin(), screenshots.end(),
               [] (const Screenshot& a, const Screenshot& b) { return a.name < b.name; });
    return screenshots;
}

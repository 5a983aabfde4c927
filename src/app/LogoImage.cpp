/*
 * Looks the name up among the embedded resources and decodes through JUCE's image cache, which can
 * reuse an image already decoded from the same data.
 */
#include "app/LogoImage.h"

#include "foundation/XEmbeddedResources.h"

void updateLogoFromResource (juce::Image& logo, const juce::String& resourceName)
{
    if (resourceName.isEmpty())
    {
        logo = {};
        return;
    }

    std::int32_t size = 0;

    if (const auto* data = XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size))
        logo = juce::ImageCache::getFromMemory (data, (int) size);
}

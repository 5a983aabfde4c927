/*
 * Finds the embedded bytes by name and decodes them through JUCE's image cache, so repeated loads
 * can share one decoded image.
 */
#include "gui/canvas/NamedPicture.h"

#include "foundation/XEmbeddedResources.h"

juce::Image NamedPicture::load (const juce::String& resourceName)
{
    std::int32_t size = 0;
    const char* data = XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size);

    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageCache::getFromMemory (data, (int) size);
}

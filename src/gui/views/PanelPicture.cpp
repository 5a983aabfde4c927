/*
 * Decodes panel pictures from memory or from a named embedded resource, with a null image as the
 * answer when there are no bytes.
 */
#include "gui/views/PanelPicture.h"

#include "foundation/XEmbeddedResources.h"

juce::Image PanelPicture::decode (const juce::MemoryBlock& bytes)
{
    return bytes.isEmpty() ? juce::Image() : juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

juce::Image PanelPicture::fromResource (const juce::String& resourceName)
{
    std::int32_t size = 0;
    // The call sets size, which is used only if bytes came back.
    const auto* bytes = XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size);
    return bytes != nullptr ? juce::ImageFileFormat::loadFrom (bytes, (size_t) size) : juce::Image();
}

juce::Image PanelPicture::blank()
{
    return fromResource (blankResourceName);
}

/*
 * Fetches an embedded image and sets it for the three states of a button; both checks come before
 * the button is touched.
 */
#include "gui/editors/XArrowButtonImage.h"

#include "foundation/XEmbeddedResources.h"

namespace
{
    constexpr float normalOpacity = 1.0f;
    constexpr float overOpacity = 0.8f;
    constexpr float downOpacity = 0.8f;
}

bool XArrowButtonImage::apply (juce::ImageButton& button, const char* resourceName)
{
    std::int32_t size = 0;
    const auto* data = XEmbeddedResources::XgetNamedResource (resourceName, size);

    if (data == nullptr)
        return false;

    const auto image = juce::ImageCache::getFromMemory (data, (int) size);

    if (! image.isValid())
        return false;

    const juce::Colour noOverlay;
    // The button keeps its own size (first argument false) and the image is scaled to it, keeping
    // its proportions.
    button.setImages (false, true, true,
                      image, normalOpacity, noOverlay,
                      image, overOpacity, noOverlay,
                      image, downOpacity, noOverlay);
    return true;
}

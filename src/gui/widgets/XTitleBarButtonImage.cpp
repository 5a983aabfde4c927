/*
 * Finds an embedded image by name, decodes it through JUCE's image cache and sets it on a button,
 * touching the button only after both steps have succeeded.
 */
#include "gui/widgets/XTitleBarButtonImage.h"

#include "foundation/XEmbeddedResources.h"
#include "text/XTextTables.h"

namespace
{
    constexpr float normalOpacity = 0.7f;
    constexpr float overOpacity = 1.0f;
    constexpr float downOpacity = 0.7f;
}

bool TitleBarButtonImage::apply (juce::ImageButton& button, const char* resourceName, int hintRow)
{
    std::int32_t size = 0;
    const auto* data = XEmbeddedResources::XgetNamedResource (resourceName, size);

    if (data == nullptr)
        return false;

    const auto image = juce::ImageCache::getFromMemory (data, (int) size);

    if (! image.isValid())
        return false;

    const juce::Colour noOverlay;
    // The flags keep the button's own size and scale the image to it in proportion. A default
    // colour is transparent, so nothing is tinted.
    button.setImages (false, true, true,
                      image, normalOpacity, noOverlay,
                      image, overOpacity, noOverlay,
                      image, downOpacity, noOverlay);

    if (hintRow != noHint)
        button.setTooltip (XUtility::XgetHintText (hintRow));

    return true;
}

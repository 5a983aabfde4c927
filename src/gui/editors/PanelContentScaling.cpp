/*
 * Fits a display and its scrolled content to the container's canvas, and does nothing when no
 * container is shown.
 */
#include "gui/editors/PanelContentScaling.h"

#include "containers/XBaseContainer.h"
#include "gui/editors/XSelectableDisplay.h"
#include "gui/widgets/XScrollWindow.h"

void scaleDisplayInContent (XScrollWindow& window, juce::Component& content, XSelectableDisplay& display,
                            float zoom, bool applyZoom)
{
    auto* container = display.getShownContainer();

    if (container == nullptr)
        return;

    const int width = container->XgetContainerWidth(), height = container->XgetContainerHeight();
    // Read before the resizing below, which can move the view, and restored at the end.
    const auto position = window.getViewPosition();

    if (applyZoom)
        display.setTransform (juce::AffineTransform::scale (zoom));

    display.setBounds (0, 0, width, height);
    // Fractions are cut off: a width of 805 at zoom 0.5 gives 402.
    content.setBounds (0, 0, (int) (width * zoom), (int) (height * zoom));
    window.setViewPosition (position);
}

#include "gui/widgets/DialogWindowFitting.h"

namespace
{
    // Until the window manager has framed the window its frame is unknown: room
    // for a usual title bar and border is kept.
    const juce::BorderSize<int> assumedNativeFrame { 32, 4, 4, 4 };

    /** What the platform draws around the window; nothing when the window draws its own frame. */
    juce::BorderSize<int> nativeFrameOf (juce::ResizableWindow& window)
    {
        if (! window.isUsingNativeTitleBar())
            return {};

        if (auto* peer = window.getPeer())
            if (const auto known = peer->getFrameSizeIfPresent())
                return *known;

        return assumedNativeFrame;
    }

    juce::BorderSize<int> added (juce::BorderSize<int> a, juce::BorderSize<int> b)
    {
        return { a.getTop() + b.getTop(), a.getLeft() + b.getLeft(), a.getBottom() + b.getBottom(), a.getRight() + b.getRight() };
    }
}

juce::Rectangle<int> DialogWindowFitting::getScreenArea (const juce::Component& window)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (const auto* display = displays.getDisplayForRect (window.getScreenBounds()))
        return display->userArea;

    if (const auto* primary = displays.getPrimaryDisplay())
        return primary->userArea;

    return {};
}

void DialogWindowFitting::fitWithin (juce::ResizableWindow& window, juce::Rectangle<int> area)
{
    auto* content = window.getContentComponent();

    if (content == nullptr || area.isEmpty())
        return;

    const auto nativeFrame = nativeFrameOf (window);
    const auto room = added (nativeFrame, window.getContentComponentBorder()).subtractedFrom (area);

    if (content->getWidth() <= room.getWidth() && content->getHeight() <= room.getHeight())
        return;

    window.setContentComponentSize (juce::jmin (content->getWidth(), room.getWidth()),
                                    juce::jmin (content->getHeight(), room.getHeight()));

    // The window's bounds lie inside the platform's frame: the framed window is centred.
    const auto framed = nativeFrame.addedTo (window.getBounds()).withCentre (area.getCentre());
    window.setBounds (nativeFrame.subtractedFrom (framed));
}

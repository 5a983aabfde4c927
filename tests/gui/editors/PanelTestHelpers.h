#pragma once

#include "XLogCapture.h"

#include "text/XTextTables.h"
#include "gui/editors/XBaseTitleBarPanel.h"
#include "gui/editors/XPanelListener.h"
#include "gui/widgets/XTitleBar.h"

#include <gtest/gtest.h>

#include <functional>

/**
    The pieces of the panel tests: a host component standing for the main
    window, a panel listener that notes what it hears, and the look of a
    panel's title bar (its colour and which buttons show).
*/
struct XRecordingPanelListener final : public XPanelListener
{
    void XpanelSaveRequestHandler (juce::Component* panel) override
    {
        calls.add ("save");
        last = panel;

        if (onSave != nullptr)
            onSave();
    }
    void XpanelCloseHandler (juce::Component* panel) override             { calls.add ("close"); last = panel; }
    void XpanelActivateRequestHandler (juce::Component* panel) override   { calls.add ("activate"); last = panel; }
    void XpanelPresetChangedHandler (juce::uint16 preset) override        { calls.add ("preset " + juce::String (preset)); }

    juce::StringArray calls;
    juce::Component* last = nullptr;

    /** What a save request does besides being noted (the console saves the project). */
    std::function<void()> onSave;
};

/** A host as large as the tests need, standing for the main window's content. */
struct XPanelHost final : public juce::Component
{
    explicit XPanelHost (int width = 1000, int height = 800)    { setSize (width, height); }
};

namespace PanelLook
{
    /** The colour in the middle of the panel's title bar, as drawn. */
    inline juce::Colour titleColour (XBaseTitleBarPanel& panel)
    {
        auto* bar = panel.getTitleBar();
        const auto image = bar->createComponentSnapshot (bar->getLocalBounds());
        return image.getPixelAt (bar->getWidth() / 2, bar->getHeight() / 2);
    }

    /** Whether the bar shows the image button of the hint row (the button's tooltip). */
    inline bool showsButton (XTitleBar& bar, int hintRow)
    {
        for (auto* child : bar.getChildren())
            if (auto* button = dynamic_cast<juce::ImageButton*> (child))
                if (button->isVisible() && button->getTooltip() == XUtility::XgetHintText (hintRow))
                    return true;

        return false;
    }

    constexpr int closeHint = 37, maximiseHint = 38, resumeHint = 39, deviceResourceHint = 41;
}

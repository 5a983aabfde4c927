/*
 * Calls resized() by hand down each component tree, because JUCE runs it by itself only when a
 * size changes, and a new font changes none.
 */
#include "gui/widgets/WindowRelayout.h"

namespace
{
    void layOutAgain (juce::Component& component)
    {
        component.resized();

        // A layout may replace children: walk what is there after it.
        for (int i = 0; i < component.getNumChildComponents(); ++i)
            if (auto* child = component.getChildComponent (i))
                layOutAgain (*child);
    }
}

void WindowRelayout::layOutAndRepaint (juce::Component& root)
{
    JUCE_ASSERT_MESSAGE_THREAD

    layOutAgain (root);
    // A single repaint of the root marks its whole area, so the children need no repaint calls of
    // their own.
    root.repaint();
}

void WindowRelayout::layOutAndRepaintEveryWindow()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            layOutAndRepaint (*window);
}

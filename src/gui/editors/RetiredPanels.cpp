#include "gui/editors/RetiredPanels.h"

RetiredPanels::~RetiredPanels()
{
    cancelPendingUpdate();
}

void RetiredPanels::retire (std::unique_ptr<juce::Component> panel)
{
    if (panel == nullptr)
        return;

    panel->setVisible (false);

    if (auto* parent = panel->getParentComponent())
        parent->removeChildComponent (panel.get());

    panels.push_back (std::move (panel));
    triggerAsyncUpdate();
}

void RetiredPanels::handleAsyncUpdate()
{
    // Deleting one may retire others: they wait for the next message.
    auto deleted = std::move (panels);
    panels.clear();
    deleted.clear();
}

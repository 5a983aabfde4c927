#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    Panels taken out of their parent while a call on one of them may still be
    running (the call that deleted what it showed): they are hidden at once
    and deleted on the next message, or with the holder. Message thread only.
*/
class RetiredPanels final : private juce::AsyncUpdater
{
public:
    RetiredPanels() = default;
    ~RetiredPanels() override;

    /** Hides the panel, takes it out of its parent and deletes it later. */
    void retire (std::unique_ptr<juce::Component> panel);

private:
    void handleAsyncUpdate() override;

    std::vector<std::unique_ptr<juce::Component>> panels;

    JUCE_DECLARE_NON_COPYABLE (RetiredPanels)
};

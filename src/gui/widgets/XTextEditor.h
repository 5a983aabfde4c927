#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A text editor that selects its whole text shortly after it gains the
    keyboard focus, so typing replaces the value; the delay lets a focusing
    click place its caret first. Losing the focus clears the selection, and
    cancels a select-all still waiting. An empty editor selects nothing. The
    property text boxes, table text cells and many dialogs use it.

    Message thread only.
*/
class XTextEditor : public juce::TextEditor,
                    private juce::Timer
{
public:
    XTextEditor();

    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XTextEditor)
};

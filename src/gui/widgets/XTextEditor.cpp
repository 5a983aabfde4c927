#include "gui/widgets/XTextEditor.h"

namespace
{
    constexpr int selectAllDelayMs = 50;
}

XTextEditor::XTextEditor()
    : juce::TextEditor ("")
{
}

void XTextEditor::focusGained (FocusChangeType cause)
{
    startTimer (selectAllDelayMs);
    TextEditor::focusGained (cause);
}

void XTextEditor::focusLost (FocusChangeType cause)
{
    // A select-all still waiting would otherwise select the text of an editor the user has left.
    stopTimer();
    setHighlightedRegion ({});
    TextEditor::focusLost (cause);
}

void XTextEditor::timerCallback()
{
    stopTimer();

    if (! isEmpty())
        selectAll();
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The application's tooltip window. Besides the tooltips components set, it
    shows the whole text of a label, button or option box whose text had to be
    cut to fit its box (TextFitting), so no text is lost to a small box; a
    tooltip of the widget's own follows that text.

    Owned by the main window's content; message thread only.
*/
class FittedTextTooltipWindow : public juce::TooltipWindow
{
public:
    using juce::TooltipWindow::TooltipWindow;

    juce::String getTipFor (juce::Component&) override;

    /** What the tooltip of a component says, wherever the application stands:
        its own tooltip, led by its whole text when that was cut. */
    static juce::String getWholeTip (juce::Component&);

    /** The whole text of a component whose shown text is cut; empty when its
        text is shown whole or it shows none. */
    static juce::String getShortenedText (juce::Component&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FittedTextTooltipWindow)
};

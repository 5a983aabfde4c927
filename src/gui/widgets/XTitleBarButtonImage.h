#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Dresses the image buttons of the title bars: the embedded PNG of a
    resource name, drawn at opacity 0.7, fully opaque under the mouse and 0.7
    again while pressed, without overlay colours, scaled into the button's
    bounds; and a row of the hint table as tooltip. Message thread only.
*/
namespace TitleBarButtonImage
{
    /** No tooltip. */
    inline constexpr int noHint = -1;

    /** Gives the button the resource's image and the hint row's text as
        tooltip (none for noHint); false, leaving the button as it was, when
        the resource is missing or is no image. */
    bool apply (juce::ImageButton& button, const char* resourceName, int hintRow);
}

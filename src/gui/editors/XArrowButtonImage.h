#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Dresses the 20 x 20 arrow buttons that collapse and expand the side
    panels: the embedded PNG of a resource name ("LeftArrowIcon_png",
    "RightArrowIcon_png"), drawn fully opaque, at 0.8 under the mouse and
    while pressed, without overlay colours. Message thread only.
*/
namespace XArrowButtonImage
{
    inline constexpr const char* leftArrow = "LeftArrowIcon_png";
    inline constexpr const char* rightArrow = "RightArrowIcon_png";

    /** False, leaving the button as it was, when the resource is missing or is no image. */
    bool apply (juce::ImageButton& button, const char* resourceName);
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The copying arrow (an arrow with a plus) of selected pins and of cable
    runs that a drag cuts: drawn here, because the library's own copying
    cursor is decoded from a GIF whose decoder reads outside its table.
    The image is drawn on first use; message thread only.
*/
namespace CopyingCursor
{
    juce::MouseCursor get();
}

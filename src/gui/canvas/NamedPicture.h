#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The picture of a canvas block: an image built into the executable under
    a resource name (a device's or a definition's IMAGE). Any thread.
*/
namespace NamedPicture
{
    /** The decoded image, or an invalid one when the name is no embedded
        resource or its bytes are no image. */
    juce::Image load (const juce::String& resourceName);
}

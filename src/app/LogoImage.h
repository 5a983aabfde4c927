#pragma once

#include <juce_graphics/juce_graphics.h>

/** Makes logo the embedded image of that name: an empty name removes the
    logo, a name that is not embedded leaves it as it is. Message thread. */
void updateLogoFromResource (juce::Image& logo, const juce::String& resourceName);

#pragma once

#include <juce_core/juce_core.h>

/**
    What the user is told of the devices that did not take a preset recalled
    online (PresetRecall): the error of a recall on online devices, then each
    device on a line of its own, as one that no longer holds the design
    loaded into it when withoutDesign names it, else as one that did not
    confirm the recall. Texts from the message table; any thread.
*/
struct PresetRecallFailure
{
    static juce::String describe (const juce::StringArray& devicesThatDidNotTakeIt,
                                  const juce::StringArray& withoutDesign = {});
};

#pragma once

#include <juce_core/juce_core.h>

class XCompilableComponent;

/**
    Told about a module's parameter values: control panels, editors and the
    schematic register with the modules whose values they show. Each call has
    an empty default. Called on the message thread, from the most recently
    added listener to the first; a listener may remove itself meanwhile.
*/
class XModuleComponentListener
{
public:
    virtual ~XModuleComponentListener() = default;

    /** A current value changed: its parameter key, or key 0 with allValues
        set when any number of them may have changed. */
    virtual void currentValueChanged (juce::uint32 key, bool allValues)   { juce::ignoreUnused (key, allValues); }

    /** The module's frequency count changed to the new count. */
    virtual void frequencyCountChanged (int newCount)                      { juce::ignoreUnused (newCount); }

    /** The module rebuilt its IO points or its value list. */
    virtual void moduleRebuilt (XCompilableComponent* module)              { juce::ignoreUnused (module); }
};

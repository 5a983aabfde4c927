#pragma once

#include "gui/editors/XGUIBuilderComponentListener.h"

#include <juce_core/juce_core.h>

/**
    The builder listeners of one widget, in the order they were added, without
    nulls or duplicates; not owned. Notifications run from the last listener to
    the first, and a listener may remove itself or others while being called
    without another being skipped or called twice. Message thread only.
*/
class XGUIBuilderListenerList
{
public:
    /** Appends the listener unless it is null or already present. */
    void add (XGUIBuilderComponentListener* listener);
    void remove (XGUIBuilderComponentListener* listener);

    /** Calls the operation on every listener, last first. */
    void call (void (XGUIBuilderComponentListener::* operation)());

private:
    /** A notification under way; nested ones are chained. */
    struct Walk
    {
        int index;
        Walk* outer;
    };

    juce::Array<XGUIBuilderComponentListener*> listeners;
    Walk* walks = nullptr;
};

#include "gui/editors/XGUIBuilderListenerList.h"

void XGUIBuilderListenerList::add (XGUIBuilderComponentListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XGUIBuilderListenerList::remove (XGUIBuilderComponentListener* listener)
{
    const auto position = listeners.indexOf (listener);

    if (position < 0)
        return;

    listeners.remove (position);

    // Those still to be called sit below the one being called; removing one
    // of them moves the one being called down with them.
    for (auto* walk = walks; walk != nullptr; walk = walk->outer)
        if (position < walk->index)
            --walk->index;
}

void XGUIBuilderListenerList::call (void (XGUIBuilderComponentListener::* operation)())
{
    Walk walk { listeners.size() - 1, walks };
    walks = &walk;

    for (; walk.index >= 0; walk.index = juce::jmin (walk.index - 1, listeners.size() - 1))
        (listeners.getUnchecked (walk.index)->*operation)();

    walks = walk.outer;
}

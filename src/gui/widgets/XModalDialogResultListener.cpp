/*
 * Keeps the process-wide list of dialog result receivers and walks it backwards by index, since
 * the list may shrink during the walk.
 */
#include "gui/widgets/XModalDialogResultListener.h"

namespace
{
    juce::Array<XModalDialogResultListener*>& registry()
    {
        // Built on the first use, so a registration during static initialisation finds it ready.
        static juce::Array<XModalDialogResultListener*> listeners;
        return listeners;
    }
}

void XModalDialogResultListener::XaddListener (XModalDialogResultListener* listener)
{
    if (listener != nullptr)
        registry().addIfNotAlreadyThere (listener);
}

void XModalDialogResultListener::XremoveListener (XModalDialogResultListener* listener)
{
    registry().removeFirstMatchingValue (listener);
}

void XModalDialogResultListener::XdispatchResult (int modalResult, int resultId)
{
    auto& listeners = registry();

    for (int i = listeners.size() - 1; i >= 0; --i)
    {
        // A listener may have removed itself or others: continue from what is still there.
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        // The arguments swap places here: the callback takes the identifier first.
        listeners.getUnchecked (i)->XmodalDialogResultCallback (resultId, modalResult);
    }
}

#pragma once

#include <juce_core/juce_core.h>

/**
    Receives the results of dialogs launched with a result identifier
    (XlaunchAsyncModalDialog), through one process-wide registry.

    A receiver registers itself once, unregisters before it dies, and acts
    only on the identifiers it launched itself; the identifiers are the
    callers' and mean nothing here. Registration is never automatic. The
    registry does not own its listeners and is not locked: message thread only.
*/
class XModalDialogResultListener
{
public:
    virtual ~XModalDialogResultListener() = default;

    /** A dialog launched with resultId ended with modalResult (message thread). */
    virtual void XmodalDialogResultCallback (int resultId, int modalResult) = 0;

    //==============================================================================
    /** Appends a listener; null and one already registered are ignored. */
    static void XaddListener (XModalDialogResultListener* listener);

    /** Removes a listener; one not registered is ignored. */
    static void XremoveListener (XModalDialogResultListener* listener);

    /** Tells every registered listener, the last registered first. A listener
        may unregister itself (or others) during its call; one registered
        during the walk is not called by it. */
    static void XdispatchResult (int modalResult, int resultId);
};

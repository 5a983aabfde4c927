#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Knows every dialog instance that exists, so that the shutdown can delete
    them all in a fixed order, whichever library they belong to.

    A dialog's accessor enrols the instance when it makes it, under the
    dialog class's rank (XDialogRank.h) and with the function that deletes it
    and clears the accessor's pointer. A dialog that must release something
    before it goes (a list it shows but does not own) does that in the same
    function, before deleting.

    Message thread only.
*/
namespace XDialogRegistry
{
    /** Enrols a dialog made just now; a later enrolment at the same rank
        replaces this one. The dialog is watched, not owned. */
    void enrolDialog (int rank, juce::Component* dialog, std::function<void()> deleteDialog);

    /** Deletes every enrolled dialog, lowest rank first, and forgets them;
        with none enrolled it does nothing. A dialog still on screen is first
        taken out of its window, which closes without reporting a result. */
    void XdestroyAllDialogs();
}

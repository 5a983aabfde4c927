/*
 * Keeps enrolments in a map from rank to dialog, so walking it gives the deletion order without
 * sorting. The shutdown moves the map aside, then closes and deletes entry by entry.
 */
#include "gui/widgets/XDialogRegistry.h"

#include "gui/widgets/XAsyncModalDialog.h"

#include <map>

namespace
{
    struct Enrolment
    {
        // Turns null by itself once the dialog is deleted elsewhere, and the walk then skips
        // closing it.
        juce::Component::SafePointer<juce::Component> dialog;
        std::function<void()> deleteDialog;
    };

    std::map<int, Enrolment>& enrolments()
    {
        static std::map<int, Enrolment> byRank;
        return byRank;
    }
}

void XDialogRegistry::enrolDialog (int rank, juce::Component* dialog, std::function<void()> deleteDialog)
{
    JUCE_ASSERT_MESSAGE_THREAD
    enrolments()[rank] = { dialog, std::move (deleteDialog) };
}

void XDialogRegistry::XdestroyAllDialogs()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Taken out first: a deleter that enrols again cannot disturb the walk.
    auto pending = std::move (enrolments());
    // A moved-from map has no guaranteed content, so it is emptied explicitly.
    enrolments().clear();

    for (auto& [rank, enrolment] : pending)
    {
        if (auto* dialog = enrolment.dialog.getComponent())
            XcloseDialogWindowWithoutResult (*dialog);

        if (enrolment.deleteDialog)
            enrolment.deleteDialog();
    }
}

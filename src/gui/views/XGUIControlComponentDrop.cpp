/*
 * Tests a drag of control widgets and merges their parameters into this widget's model.
 * XisInterestedInControlDrop answers while the drag hovers; XcontrolItemDropped resolves the drag
 * anew, checks the model's source kind and passes the widgets to mergeDraggedParameters. Both go
 * through findDraggedControls, so the later steps can use a dragged widget's model without a null
 * test.
 */
#include "gui/views/XGUIControlComponent.h"

#include "foundation/XMessageBoxPresenter.h"
#include "gui/canvas/CanvasDragState.h"
#include "panels/XControlBaseComponent.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int maxParameters = 32;
    constexpr int parameterLimitRow = 358;
}

bool XGUIControlComponent::findDraggedControls (const juce::var& dragDescription,
                                                juce::Array<XGUIControlComponent*>& controls)
{
    const auto* dragged = CanvasDragState::findDraggedComponents (dragDescription);

    if (dragged == nullptr)
        return false;

    // Cleared once the drag is known to carry a list. If a later item fails, the widgets before it
    // stay in the array, so use it only after true.
    controls.clearQuick();

    for (auto* item : *dragged)
    {
        auto* control = dynamic_cast<XGUIControlComponent*> (item);

        if (control == nullptr || control->getControlModel() == nullptr)
            return false;

        controls.add (control);
    }

    return true;
}

bool XGUIControlComponent::XisInterestedInControlDrop (const juce::var& dragDescription)
{
    auto* control = getControlModel();
    juce::Array<XGUIControlComponent*> dragged;

    if (control == nullptr || control->XisNonControllable() || ! findDraggedControls (dragDescription, dragged))
        return false;

    return std::all_of (dragged.begin(), dragged.end(), [control] (XGUIControlComponent* widget)
                        { return widget->getControlModel()->XhasSameParameterID (*control); });
}

bool XGUIControlComponent::XcontrolItemDropped (const juce::var& dragDescription)
{
    auto* control = getControlModel();
    juce::Array<XGUIControlComponent*> dragged;

    if (control == nullptr || ! findDraggedControls (dragDescription, dragged))
        return false;

    // Only these kinds take the parameters of another control.
    if (control->XgetSourceKind() != XControlBaseComponent::ownDevice
        && control->XgetSourceKind() != XControlBaseComponent::generic)
        return false;

    if (mergeDraggedParameters (*control, dragged))
    {
        XtriggerSelectionChangeBegin();
        XtriggerSelectRequest();
        XtriggerSelectionChangeEnd();
    }

    // True even when the limit stopped the merge: the drop was handled, and just the selection
    // stays as it was.
    return true;
}

// Every widget's parameters, in list order, as one undo step; false when
// the limit stopped the merge (with a warning).
bool XGUIControlComponent::mergeDraggedParameters (XControlBaseComponent& control,
                                                   const juce::Array<XGUIControlComponent*>& dragged)
{
    const auto stopAtLimit = [&control]
    {
        if (control.getParameterIDs().size() < maxParameters)
            return false;

        XshowWarningOkCancelBox (XUtility::XgetMessageText (parameterLimitRow));
        return true;
    };

    if (stopAtLimit())
        return false;

    bool complete = true;

    applyUndoableModelEdit ([&]
    {
        for (auto* widget : dragged)
        {
            // Counted before each widget. With 31 parameters bound and two widgets bringing one
            // new each, the first makes 32 and the second meets the warning; the first one's
            // parameter stays bound.
            if (stopAtLimit())
            {
                complete = false;
                return;
            }

            // Parameters already bound are skipped; a widget may bring none.
            control.XupdateDSPParameterCache (*widget->getControlModel());
        }
    });

    return complete;
}

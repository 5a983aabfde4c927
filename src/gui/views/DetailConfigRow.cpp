/*
 * Offers a detail dialog for a control according to the class of its first parameter. fill adds
 * the property row, and open launches the matching dialog with the widget listening for its
 * result. Both examine the parameter afresh, so no state links the two calls.
 */
#include "gui/views/DetailConfigRow.h"

#include "foundation/XSystemSettings.h"
#include "gui/canvas/XCanvasDialogLauncher.h"
#include "gui/widgets/XModalDialogResultListener.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XObjectPropertyTable.h"
#include "panels/XControlBaseComponent.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int rowTitleRow = 470;
    constexpr int dialogTitleRow = 427;
    constexpr int thirdPartyResult = 4;
    constexpr int genericResult = 5;

    bool isThirdParty (const XControlBaseComponent& control)
    {
        // A null first parameter matches neither class, because dynamic_cast of a null pointer
        // gives null.
        return dynamic_cast<XDSP3rdPartyParameterID*> (control.XgetFirstParameterID()) != nullptr;
    }

    bool isGenericForSuperUser (const XControlBaseComponent& control)
    {
        return dynamic_cast<XDSPGenericParameterID*> (control.XgetFirstParameterID()) != nullptr
            && XSystemSettings::XgetSystemSettings().superUser;
    }
}

void DetailConfigRow::fill (XObjectPropertyTable& table, XControlBaseComponent& control)
{
    if (isThirdParty (control) || isGenericForSuperUser (control))
        table.XsetPropertyValue (propertyNumber, false, XUtility::XgetGUIText (rowTitleRow));
}

bool DetailConfigRow::open (XControlBaseComponent& control, XModalDialogResultListener& widget,
                            bool allowRead, bool allowWrite)
{
    const bool thirdParty = isThirdParty (control);

    // Only the parameter's class is tested here; the super-user condition is applied by fill, when
    // the row is offered.
    if (! thirdParty && dynamic_cast<XDSPGenericParameterID*> (control.XgetFirstParameterID()) == nullptr)
        return false;

    XCanvasDialogLauncher::Request request (thirdParty ? XCanvasDialogLauncher::Dialog::thirdPartyParameter
                                                       : XCanvasDialogLauncher::Dialog::genericControl,
                                            XUtility::XgetGUIText (dialogTitleRow),
                                            thirdParty ? thirdPartyResult : genericResult);
    request.subjects.add (&control);

    // For a generic control the two access arguments are not passed on.
    if (thirdParty)
    {
        request.values.set ("allowRead", allowRead);
        request.values.set ("allowWrite", allowWrite);
    }

    // Registered before the launch so that the widget is already listening if a result arrives
    // while launch is still running.
    XModalDialogResultListener::XaddListener (&widget);

    if (XCanvasDialogLauncher::launch (request))
        return true;

    // Without a dialog no result will follow, so the registration is taken back.
    XModalDialogResultListener::XremoveListener (&widget);
    return false;
}

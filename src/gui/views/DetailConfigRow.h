#pragma once

class XControlBaseComponent;
class XModalDialogResultListener;
class XObjectPropertyTable;

/**
    The "Detail Config" property row (145) of the control widgets whose
    model is bound to another maker's parameter: a third-party parameter, or
    a generic one while the SUPER_USER setting is on. Setting the row opens
    the third-party parameter dialog (result id 4) or the generic control
    dialog (result id 5) for the model, through XCanvasDialogLauncher; the
    widget is registered for the result first and unregistered again when
    no dialog opens.

    Stateless; message thread only.
*/
struct DetailConfigRow
{
    static constexpr int propertyNumber = 145;

    /** Adds the row when the model's first parameter calls for it. */
    static void fill (XObjectPropertyTable& table, XControlBaseComponent& control);

    /** Opens the dialog the model's first parameter calls for; false when it
        calls for none or the dialog did not open. allowRead and allowWrite
        tell the third-party dialog which of its command areas the widget
        uses (a meter only reads, a dial reads and writes). */
    static bool open (XControlBaseComponent& control, XModalDialogResultListener& widget,
                      bool allowRead, bool allowWrite);
};

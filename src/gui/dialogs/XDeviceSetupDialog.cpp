/*
 * Takes all its tabs from the shared DeviceSetupTabbedDialog set.
 */
#include "gui/dialogs/XDeviceSetupDialog.h"

XDeviceSetupDialog::XDeviceSetupDialog()
{
    addDeviceScreenTabs();
}

/*
 * Adds the shared device tabs first, so that the Dante network tab comes last, as danteNetworkTab
 * expects.
 */
#include "gui/dialogs/XDeviceForceDanteSetupDialog.h"
#include "gui/dialogs/XDeviceSetupForceDanteNetworkScreen.h"

XDeviceForceDanteSetupDialog::XDeviceForceDanteSetupDialog()
{
    addDeviceScreenTabs();
    addScreenTab (187, std::make_unique<XDeviceSetupForceDanteNetworkScreen>());
}

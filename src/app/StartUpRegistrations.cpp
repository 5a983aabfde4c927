#include "app/StartUpRegistrations.h"

#include "app/OwnedTavrinParameter.h"
#include "compile/XCompileClasses.h"
#include "containers/XContainerClasses.h"
#include "controllogic/XControlLogicClasses.h"
#include "dante/DanteControl.h"
#include "dante/XDanteClasses.h"
#include "devices/XDeviceClasses.h"
#include "foundation/XSystemSettings.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/views/XControlWidgetClasses.h"
#include "gui/views/XNetworkViewClasses.h"
#include "gui/views/XSystemViewClasses.h"
#include "gui/widgets/XLookAndFeel.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"
#include "proxies/XProxyClasses.h"
#include "schematic/XSchematicClasses.h"
#include "services/XHalvoranService.h"
#include "text/XTextTableLookup.h"
#include "thirdparty/GenericMessageEngine.h"

StartUpRegistrations::StartUpRegistrations()
{
    // The foundation reaches the text tables and the look-and-feel only through what is registered here.
    XTextTableLookup::XregisterWithFoundation();
    XSystemSettings::XsetLookAndFeelFactory ([] { return std::make_unique<XLookAndFeel>(); });

    // Every message box of the lower libraries goes through this one.
    previousPresenter = XMessageBoxPresenter::setInstance (&messageBoxPresenter);

    // The factory builds only the classes their libraries have registered.
    XregisterModelClasses();
    XregisterContainerClasses();
    XregisterCanvasClasses();
    XregisterSchematicClasses();
    XregisterCompileClasses();
    XregisterControlLogicClasses();
    XregisterPanelClasses();
    XregisterDeviceClasses();
    XregisterProxyClasses();
    XregisterDanteClasses();
    XregisterSystemViewClasses();
    XregisterNetworkViewClasses();
    XregisterControlWidgetClasses();
    XregisterEditorClasses();

    // The generic DSP service builds and reads its messages through the third-party engine.
    registerGenericMessageEngine();

    // The service start-up and shut-down start and stop the Dante processing through this.
    registerDanteControl();

    // The drawing export draws documents through the editors above it.
    previousRenderer = XDrawingImageRenderer::setInstance (&drawingRenderer);

    // Canvas objects and views open the dialogs of the libraries above them through this.
    previousLauncher = XCanvasDialogLauncher::setInstance (&dialogLauncher);

    // The compact service cannot read listed parameters or take their values without it.
    XHalvoranService::getInstance().setParameterMaker ([]
    {
        return std::make_unique<OwnedTavrinParameter>();
    });
}

StartUpRegistrations::~StartUpRegistrations()
{
    XCanvasDialogLauncher::setInstance (previousLauncher);
    XDrawingImageRenderer::setInstance (previousRenderer);
    XMessageBoxPresenter::setInstance (previousPresenter);
}

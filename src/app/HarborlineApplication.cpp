#include "app/HarborlineApplication.h"
#include "app/ConsoleWindow.h"
#include "app/DnsSdRegistration.h"
#include "compile/XCompileClasses.h"
#include "containers/XContainerClasses.h"
#include "controllogic/XControlLogicClasses.h"
#include "dante/DanteControl.h"
#include "dante/XDanteClasses.h"
#include "devices/XDeviceClasses.h"
#include "foundation/XSystemSettings.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/widgets/XLookAndFeel.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"
#include "proxies/XProxyClasses.h"
#include "schematic/XSchematicClasses.h"
#include "text/XTextTableLookup.h"
#include "thirdparty/GenericMessageEngine.h"

HarborlineApplication::HarborlineApplication() = default;

HarborlineApplication::~HarborlineApplication()
{
    mainWindow.reset();
    dnsSd.reset();
}

const juce::String HarborlineApplication::getApplicationName()    { return "Harborline"; }
const juce::String HarborlineApplication::getApplicationVersion() { return "4.0.0"; }
bool HarborlineApplication::moreThanOneInstanceAllowed()          { return true; }

void HarborlineApplication::initialise (const juce::String&)
{
    // The foundation reaches the text tables and the look-and-feel only through what is registered here.
    XTextTableLookup::XregisterWithFoundation();
    XSystemSettings::XsetLookAndFeelFactory ([] { return std::make_unique<XLookAndFeel>(); });

    // Every message box of the lower libraries goes through this one.
    XMessageBoxPresenter::setInstance (&messageBoxPresenter);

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
    XregisterEditorClasses();

    // The generic DSP service builds and reads its messages through the third-party engine.
    registerGenericMessageEngine();

    // The service start-up and shut-down start and stop the Dante processing through this.
    registerDanteControl();

    mainWindow = std::make_unique<ConsoleWindow>();

    // Dante devices are browsed through the platform's DNS-SD daemon. After the
    // console, which sets up this run's log; before its start-up timer starts Dante.
    dnsSd = std::make_unique<DnsSdRegistration>();
}

void HarborlineApplication::shutdown()
{
    mainWindow.reset();
    XMessageBoxPresenter::setInstance (nullptr);
    dnsSd.reset();
}

void HarborlineApplication::anotherInstanceStarted (const juce::String&)
{
}

void HarborlineApplication::systemRequestedQuit()
{
    if (mainWindow == nullptr || mainWindow->XisReadyToQuit())
        quit();
    else
        mainWindow->closeButtonPressed();
}

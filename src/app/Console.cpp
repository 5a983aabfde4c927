#include "app/Console.h"

#include "app/ProjectFileOpening.h"
#include "app/ProxyManagerRegistration.h"
#include "containers/XProjectContainer.h"
#include "dante/XDanteBase.h"
#include "foundation/XEditions.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XDanteConnectionViewPanel.h"
#include "gui/editors/XEditorClipboard.h"
#include "gui/editors/XNetworkViewDisplay.h"
#include "gui/editors/XNetworkViewPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XProjectEditorPanel.h"
#include "gui/widgets/XDialogRegistry.h"
#include "gui/widgets/XLookAndFeel.h"
#include "gui/widgets/XMouseMoveEventFilter.h"
#include "model/XDefinitionLibraryManager.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "proxies/XProxyProcessorPool.h"
#include "schematic/XModuleParamCopyBuffer.h"
#include "services/ServiceLifecycle.h"
#include "text/XTextTables.h"
#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"

namespace
{
    // Every start runs in this region, whatever Settings.xml held.
    constexpr int startRegion = 2;

    constexpr int firstStepDelayMs = 50;

    namespace MessageRows
    {
        constexpr int starting = 20;
        constexpr int shuttingDown = 21;
        constexpr int projectOnline = 167;
    }

    // The view buttons and the label stand in the menu bar, right-aligned.
    constexpr int menuItemWidth = 80;
    constexpr int menuLabelWidth = 200;
    constexpr int menuLabelSlot = 220;  // the label keeps 20 pixels clear of the buttons
    constexpr int menuItemY = 1;
    constexpr int menuItemHeight = 22;

    std::unique_ptr<juce::Label> makeCoveringLabel (const juce::String& name, int textRow)
    {
        auto label = std::make_unique<juce::Label> (name, XUtility::XgetMessageText (textRow));
        label->setFont (juce::Font (XLookAndFeel::fontHeightHuge));
        label->setJustificationType (juce::Justification::centred);
        return label;
    }
}

Console::Console()
{
    XUtility::XselectBuildEdition();

    auto& settings = XSystemSettings::XgetSystemSettings();
    settings.XinitialiseSystem();
    settings.region = startRegion;

    XUtility::XlogMessage (XUtility::XlogInfo, "Harborline->Harborline: Starting Harborline System");

    // The profile's defaults take what the settings just loaded.
    networkProfile = NetworkProfile::fromEnvironment();

    if (auto* systemLookAndFeel = dynamic_cast<juce::LookAndFeel*> (settings.XgetLookAndFeel()))
        juce::LookAndFeel::setDefaultLookAndFeel (systemLookAndFeel);

    // Before the first view exists: every canvas and view object draws with these.
    XGUIStyle::XbuildSharedResources();

    startUpLabel = makeCoveringLabel ("Startup", MessageRows::starting);
    addAndMakeVisible (*startUpLabel);

    setSize (800, 600);

    startUpState = startUpFirstStep;
    startTimer (firstStepDelayMs);
}

Console::~Console()
{
    stopTimer();
    XModalDialogResultListener::XremoveListener (this);

    // A USB transfer still running would hold up the worker pool's shutdown.
    recovery.reset();

    auto& settings = XSystemSettings::XgetSystemSettings();

    xshutDownNetworkSide();
    xreleaseViews();

    // The managers go whether or not the services ran: the network view made the registry.
    ProxyManagerRegistration::deleteManagers();
    XPhysicalDeviceManager::waitForDeletedRegistriesListWrites();
    XProxyProcessorPool::XdeleteInstance();

    XNetworkTimerManager::XshutdownInstance();
    XNetworkThreadCleanupManager::XshutdownInstance();

    XDialogRegistry::XdestroyAllDialogs();
    XGUIStyle::XreleaseSharedResources();

    // Nothing may still use the look-and-feel when the settings delete it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    settings.XsaveSettings();
    settings.XreleaseSystemObjects();

    XEditorClipboard::getInstance().XclearClipboard();
    XModuleParamCopyBuffer::getInstance().clear();

    XDefinitionLibraryManager::XgetInstance().XreleaseDefinitionLibraries();
    XMouseMoveEventFilter::XdeleteInstance();

    XUtility::XlogMessage (XUtility::XlogInfo, "Console->~Console: Exiting Console Application");
}

void Console::xshutDownNetworkSide()
{
    if (services != nullptr)
    {
        services->stopServices();
        services.reset();
    }

    // Offline the Dante view may still have made Dante control.
    XDanteBase::XdeleteInstance();
}

void Console::xreleaseViews()
{
    // A project can still be open when the window goes without a shutdown request;
    // the library must not keep its presets.
    if (componentLibraryPanel != nullptr)
        componentLibraryPanel->XsetPresetContainer (nullptr);

    projectEditorPanel.reset();
    closedProjectEditorPanel.reset();
    project.reset();
    closedProject.reset();

    if (networkViewPanel != nullptr)
        networkViewPanel->XremoveListener (this);

    networkViewPanel.reset();
    networkViewDisplay.reset();

    // It leaves the registry, which the managers' deletion takes next.
    danteViewPanel.reset();

    // The library stores its trees' open states on the way.
    XComponentSelectionPanel::XdeleteInstance();
    XObjectPropertyPanel::XdeleteInstance();
    componentLibraryPanel = nullptr;
    propertyPanel = nullptr;
}

void Console::XsetMenuBarComponent (juce::Component* menuBar)
{
    menuBarComponent = menuBar;

    if (menuBarComponent != nullptr)
        for (auto* item : { (juce::Component*) networkViewButton.get(), (juce::Component*) projectViewButton.get(),
                            (juce::Component*) menuBarLabel.get(), (juce::Component*) danteViewButton.get() })
            if (item != nullptr)
                menuBarComponent->addChildComponent (item);

    resized();
}

//==============================================================================
bool Console::XrequestShutdown()
{
    // A project is being opened: the window says so, and the close waits for it.
    if (projectOpening != nullptr)
    {
        projectOpening->refuseInput();
        return false;
    }

    if (projectEditorPanel != nullptr && projectEditorPanel->XisOnline())
    {
        XshowWarningOkCancelBox (XUtility::XgetMessageText (MessageRows::projectOnline));
        return false;
    }

    if (project != nullptr && ! XcloseProject())
        return false;

    shutdownLabel = makeCoveringLabel ("Shutdown", MessageRows::shuttingDown);
    shutdownLabel->setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.6f));
    shutdownLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    shutdownLabel->setBounds (getLocalBounds());
    addAndMakeVisible (*shutdownLabel);
    shutdownLabel->toFront (false);
    return true;
}

void Console::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void Console::resized()
{
    const int width = getWidth();
    const int height = getHeight();

    placeMenuBarItems();

    if (networkViewPanel != nullptr)
        networkViewPanel->setBounds (0, 0, width, height);

    if (danteViewPanel != nullptr)
        danteViewPanel->setBounds (0, 0, width, height);

    const int left = libraryPanelCollapsed ? collapsedSideColumnWidth : libraryPanelWidth;
    const int rightColumn = propertyPanelCollapsed ? collapsedSideColumnWidth : propertyPanelWidth;

    if (componentLibraryPanel != nullptr)
        componentLibraryPanel->setBounds (0, 0, left, height);

    if (propertyPanel != nullptr)
        propertyPanel->setBounds (width - rightColumn, 0, rightColumn, height);

    if (projectEditorPanel != nullptr)
        projectEditorPanel->XsetPanelBounds (left, 0, width - rightColumn - left, height);

    if (startUpLabel != nullptr)
        startUpLabel->setBounds (0, 0, width, height);

    if (shutdownLabel != nullptr)
        shutdownLabel->setBounds (0, 0, width, height);
}

// From the bar's right end; an item not made yet takes no room. An item that would stand over a
// menu title (a narrow window, a large font) is hidden: the View menu holds the same views.
void Console::placeMenuBarItems()
{
    const int titlesRight = getMenuTitlesRight();
    const bool hasProject = project != nullptr;
    int right = getWidth() - 1;

    const auto placeFromRight = [&] (juce::Component* item, int slotWidth, int itemWidth, bool isWanted)
    {
        if (item == nullptr)
            return;

        right -= slotWidth;
        item->setBounds (right, menuItemY, itemWidth, menuItemHeight);
        item->setVisible (isWanted && right >= titlesRight);
    };

    placeFromRight (danteViewButton.get(), menuItemWidth, menuItemWidth, true);
    placeFromRight (networkViewButton.get(), menuItemWidth, menuItemWidth, true);
    placeFromRight (projectViewButton.get(), menuItemWidth, menuItemWidth, hasProject);
    placeFromRight (menuBarLabel.get(), menuLabelSlot, menuLabelWidth, hasProject);
}

// The bar lays its titles out from its left edge, each as wide as the look-and-feel says.
int Console::getMenuTitlesRight()
{
    auto* bar = dynamic_cast<juce::MenuBarComponent*> (menuBarComponent.getComponent());

    if (bar == nullptr)
        return 0;

    const auto names = getMenuBarNames();
    int right = 0;

    for (int i = 0; i < names.size(); ++i)
        right += bar->getLookAndFeel().getMenuBarItemWidth (*bar, i, names[i]);

    return right;
}

#pragma once

#include "app/ConsoleDialogs.h"
#include "app/ConsoleServiceShell.h"
#include "app/HelpBrowserLauncher.h"
#include "app/NetworkProfile.h"
#include "app/UsbFirmwareRecovery.h"
#include "dante/XDanteListeners.h"
#include "gui/editors/XNetworkViewPanelListener.h"
#include "gui/editors/XPanelListener.h"
#include "gui/editors/XTopLevelPanelResizeListener.h"
#include "gui/widgets/FittedTextTooltipWindow.h"
#include "gui/widgets/XModalDialogResultListener.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <vector>

class ProjectFileOpening;
class ServiceLifecycle;
class XComponentSelectionPanel;
class XDanteConnectionViewPanel;
class XNetworkViewDisplay;
class XNetworkViewPanel;
class XObjectPropertyPanel;
class XProjectContainer;
class XProjectEditorPanel;

/**
    The content component of the main window: the centre of the user interface.

    Constructing it starts the system (edition, application folder, settings
    with REGION 2, look-and-feel, text language, the canvas's shared style)
    and a start-up timer that builds the rest step by step: the network
    interfaces and the offline question, the start-up dialog, then the views,
    the side columns, the view buttons, the device services with the proxy
    managers, and the start view. Destroying it shuts all of that down in
    order and saves the settings.

    It holds at most one open project and shows one of the views: the network
    view, the Dante view, or the project view (the project editor panel
    between the component library and the property column). It listens to
    the network view, the project editor panel, the side columns, Dante
    control's system errors and the results of the dialogs it launches.

    It is the target of the main window's commands and the model of its menu
    bar (ConsoleCommandTable), and runs the USB firmware recovery
    (UsbFirmwareRecovery).

    Owned by ConsoleWindow; message thread only.
*/
class Console : public XNetworkViewPanelListener,
                public XPanelListener,
                public XTopLevelPanelResizeListener,
                public XModalDialogResultListener,
                public XDanteSystemErrorListener,
                public juce::Timer,
                public juce::Component,
                public juce::MenuBarModel,
                public juce::Button::Listener,
                public juce::ApplicationCommandTarget
{
public:
    /** The window background shared by the whole application. */
    static constexpr juce::uint32 backgroundColour = 0xFFCBCBCB;

    /** What the project file choosers list and add to a name given without extension. */
    static constexpr const char* projectFilePattern = "*.pjxml";

    /** The states of the start-up timer. */
    enum StartUpState { startUpIdle = 0, startUpFirstStep = 1, startUpSecondStep = 2, startUpQuit = 3 };

    /** The views; between the start-up dialog and the second step the current
        view holds a start view instead (newProjectStart, openProjectStart). */
    enum View { networkView = 0, danteView = 1, projectView = 2 };
    static constexpr int newProjectStart = 2;
    static constexpr int openProjectStart = 3;

    /** The result identifier of the start-up dialog. */
    static constexpr int startUpDialogResultId = 3;

    static constexpr int defaultSideColumnWidth = 250;
    static constexpr int collapsedSideColumnWidth = 20;

    Console();
    ~Console() override;

    /** The window's command manager (not owned) and menu bar (the view buttons' parent). */
    void XsetCommandManager (juce::ApplicationCommandManager* newManager) noexcept  { commandManager = newManager; }
    void XsetMenuBarComponent (juce::Component* menuBar);

    //==============================================================================
    // Application, layout and shutdown.

    /** Decides whether the application may close now; true lets it quit. */
    bool XrequestShutdown();

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    // Start-up.

    /** The start-up state machine; each tick runs one step. */
    void timerCallback() override;

    //==============================================================================
    // Views and projects.

    void XshowNetworkView();
    void XshowDanteView();
    void XshowProjectView();

    bool XcreateNewProject();

    /** Asks for a project file and opens it. The file is read and checked, and
        the project built from it, before the open project is closed; meanwhile
        the window shows that it is busy and refuses input. A file that cannot
        be opened is refused with one "Ok", naming the file and what is wrong
        with it, and leaves the open project as it was. */
    void XopenProject();
    bool XsaveProject();
    bool XsaveProjectAs();

    /** True when no project is open any more. */
    bool XcloseProject();

    /** Builds a project from the discovered devices; false with the reason. */
    bool xnewProject (const juce::Array<juce::uint64>& deviceKeys, juce::String& errorText);

    void XnewProjectFromDevicesRequest (const juce::Array<juce::uint64>& deviceKeys) override;

    //==============================================================================
    // Listener callbacks.

    void XpanelSaveRequestHandler (juce::Component* panel) override;
    void XpanelCloseHandler (juce::Component* panel) override;
    void XpanelActivateRequestHandler (juce::Component* panel) override;
    void XpanelPresetChangedHandler (juce::uint16 presetIndex) override;

    void XtopLevelPanelResized (int reason) override;

    /** Shown at once, or once the window is built when it arrives during the build. */
    void XdanteSystemErrorHandler (juce::int32 errorCode, const juce::String& text) override;

    void XmodalDialogResultCallback (int resultId, int modalResult) override;

    void buttonClicked (juce::Button* button) override;

    //==============================================================================
    // Commands and menus.

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& info) override;

    /** Performs a command of the table; false for any other identifier. */
    bool perform (const InvocationInfo& invocation) override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int menuIndex, const juce::String& menuName) override;

    /** Nothing: the items are commands, which the command manager invokes. */
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    /** The two runs of the USB firmware recovery. */
    void XusbFirmwareRecovery();
    void XusbFirmwareDiagnostic();

    /** Where Help hands the help document's address; the system's browser by default. */
    using HelpBrowser = std::function<void (const juce::String& address)>;
    void setHelpBrowser (HelpBrowser browser)                   { helpBrowser = std::move (browser); }

    //==============================================================================
    // What tests and the screenshots read.
    int getStartUpState() const noexcept                        { return startUpState; }
    int getCurrentView() const noexcept                         { return currentView; }
    bool isBuilding() const noexcept                            { return building; }
    XProjectContainer* getProject() const noexcept              { return project.get(); }
    XProjectEditorPanel* getProjectEditorPanel() const noexcept { return projectEditorPanel.get(); }
    /** The opening under way, while XopenProject reads and builds a file; null otherwise. */
    ProjectFileOpening* getProjectOpening() const noexcept      { return projectOpening.get(); }
    XNetworkViewPanel* getNetworkViewPanel() const noexcept     { return networkViewPanel.get(); }
    XDanteConnectionViewPanel* getDanteViewPanel() const noexcept { return danteViewPanel.get(); }
    XComponentSelectionPanel* getComponentLibraryPanel() const noexcept { return componentLibraryPanel; }
    XObjectPropertyPanel* getPropertyPanel() const noexcept     { return propertyPanel; }
    juce::TextButton* getNetworkViewButton() const noexcept     { return networkViewButton.get(); }
    juce::TextButton* getProjectViewButton() const noexcept     { return projectViewButton.get(); }
    juce::TextButton* getDanteViewButton() const noexcept       { return danteViewButton.get(); }
    juce::Label* getMenuBarLabel() const noexcept               { return menuBarLabel.get(); }
    juce::Label* getStartUpLabel() const noexcept               { return startUpLabel.get(); }
    juce::Label* getShutdownLabel() const noexcept              { return shutdownLabel.get(); }
    juce::ApplicationCommandManager* getCommandManager() const noexcept { return commandManager; }

private:
    // Start-up steps.
    void xstartUpFirstStep();
    void xstartUpSecondStep();
    void xbuildViews();
    void xbuildViewButtons();
    void xopenStartView();
    void xlaunchStartUpDialog();
    void xshowQueuedDanteErrors();

    // Shutdown steps.
    void xshutDownNetworkSide();
    void xreleaseViews();

    // Layout.
    void placeMenuBarItems();
    int getMenuTitlesRight();

    // Project steps.
    static std::unique_ptr<XProjectContainer> xmakeProjectObject();
    void xopenProjectEditorPanel (bool isNewProject);
    void xapplyView (int view);
    void xdeleteClosedPanelLater();
    std::unique_ptr<XProjectContainer> readProjectToOpen (const juce::File& file, bool& converted, juce::String& version);
    static bool isPasswordAccepted (const XProjectContainer& opened);

    // Command steps.
    void xexitApplication();

    juce::ApplicationCommandManager* commandManager = nullptr;
    // The window deletes its bar before its content: the layout must not reach it then.
    juce::Component::SafePointer<juce::Component> menuBarComponent;

    std::unique_ptr<XNetworkViewDisplay> networkViewDisplay;
    std::unique_ptr<XNetworkViewPanel> networkViewPanel;
    std::unique_ptr<XDanteConnectionViewPanel> danteViewPanel;
    std::unique_ptr<XProjectEditorPanel> projectEditorPanel;
    std::unique_ptr<XProjectEditorPanel> closedProjectEditorPanel;   // deleted once its own close call has returned
    std::unique_ptr<XProjectContainer> closedProject;                 // deleted after its panel

    std::unique_ptr<juce::TextButton> networkViewButton, projectViewButton, danteViewButton;
    std::unique_ptr<juce::Label> menuBarLabel, startUpLabel, shutdownLabel;
    FittedTextTooltipWindow tooltipWindow;

    int startUpState = startUpFirstStep;
    int currentView = networkView;
    int libraryPanelWidth = defaultSideColumnWidth;
    bool libraryPanelCollapsed = false;
    int propertyPanelWidth = defaultSideColumnWidth;
    bool propertyPanelCollapsed = false;

    std::unique_ptr<XProjectContainer> project;
    std::unique_ptr<ProjectFileOpening> projectOpening;
    bool building = false;

    XComponentSelectionPanel* componentLibraryPanel = nullptr;
    XObjectPropertyPanel* propertyPanel = nullptr;

    // The device services, and what the shell does at their start and stop.
    NetworkProfile networkProfile;
    ConsoleServiceShell serviceShell { *this };
    std::unique_ptr<ServiceLifecycle> services;

    // Dante system errors that arrived while the window was being built.
    std::vector<std::pair<juce::int32, juce::String>> queuedDanteErrors;

    std::unique_ptr<UsbFirmwareRecovery> recovery { std::make_unique<UsbFirmwareRecovery> (*this) };
    HelpBrowserLauncher helpBrowserLauncher { ConsoleDialogs::showNoBrowser };
    HelpBrowser helpBrowser { [this] (const juce::String& address) { helpBrowserLauncher.open (address); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Console)
};

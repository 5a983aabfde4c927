// The main window's content: layout, views, the panel and side-column
// callbacks, Dante system errors and the start-up dialog's results.

#include "ConsoleFixture.h"

#include "app/XConsoleStartUpDialog.h"
#include "compile/XSchematicContainer.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "gui/canvas/XGUISizableComponent.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XDanteConnectionViewPanel.h"
#include "gui/editors/XNetworkViewPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XProjectEditorPanel.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XConsoleGoOnlineDialog.h"
#include "gui/widgets/XProjectTitleBar.h"
#include "schematic/XCompilableComponent.h"
#include "text/XTextTables.h"

#include "XLogCapture.h"
#include "XRackDesignWithModule.h"

namespace
{
    using ConsoleContent = ConsoleFixture;

    const juce::Colour selected (0xFF808080), selectedText (0xFF000000);
    const juce::Colour normal (0xFFD3D3D3), normalText (0xFF555555);

    void expectColours (const juce::TextButton& button, juce::Colour background, juce::Colour text)
    {
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), background) << button.getButtonText();
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), background) << button.getButtonText();
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), text) << button.getButtonText();
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), text) << button.getButtonText();
    }

    juce::Component* findWindowNamed (const juce::String& name)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != nullptr && window->getName() == name)
                return window;

        return nullptr;
    }

    /** Goes online through the go-online dialog with the (empty, saved) project. */
    bool goOnline (XProjectEditorPanel& panel, XProjectContainer& project)
    {
        project.xsetModifiedFlag (false);
        panel.XtitleButtonActionHandler (XProjectTitleBar::modeButton);

        if (! runUntil ([] { auto* d = XConsoleGoOnlineDialog::XgetExistingInstance();
                                             return d != nullptr && d->isShowing(); }, 5000))
            return false;

        XConsoleGoOnlineDialog::XgetExistingInstance()->getOkButton().triggerClick();
        return runUntil ([&panel] { return panel.XisOnlineReady(); });
    }
}

//==============================================================================
TEST_F (ConsoleContent, ViewButtonsStandRightAlignedInTheMenuBarAndThePanelsTileTheWindow)
{
    auto& console = startConsole();
    ASSERT_NE (console.getDanteViewButton(), nullptr);
    ASSERT_NE (console.getMenuBarLabel(), nullptr);
    EXPECT_EQ (console.getStartUpLabel(), nullptr) << "the second step takes the start-up label away";

    struct Case { juce::Component* item; juce::Rectangle<int> bounds; };

    for (int w : { width, 400 })
    {
        console.setSize (w, w == width ? height : 300);
        const Case cases[] = {
            { console.getDanteViewButton(), { w - 81, 1, 80, 22 } },
            { console.getNetworkViewButton(), { w - 161, 1, 80, 22 } },
            { console.getProjectViewButton(), { w - 241, 1, 80, 22 } },
            { console.getMenuBarLabel(), { w - 461, 1, 200, 22 } },
        };

        for (const auto& c : cases)
        {
            EXPECT_EQ (c.item->getBounds(), c.bounds) << "width " << w;
            EXPECT_EQ (c.item->getParentComponent(), &menuBar);
        }
    }

    console.setSize (width, height);
    EXPECT_EQ (console.getNetworkViewPanel()->getBounds(), juce::Rectangle<int> (0, 0, width, height));
    EXPECT_EQ (console.getDanteViewPanel()->getBounds(), juce::Rectangle<int> (0, 0, width, height));
    EXPECT_EQ (console.getComponentLibraryPanel()->getBounds(), juce::Rectangle<int> (0, 0, 250, height));
    EXPECT_EQ (console.getPropertyPanel()->getBounds(), juce::Rectangle<int> (width - 250, 0, 250, height));

    ASSERT_TRUE (console.XcreateNewProject());
    EXPECT_EQ (console.getProjectEditorPanel()->getBounds(), juce::Rectangle<int> (250, 0, width - 500, height));

    // Collapsing a side column lays the window out again; so does the other one.
    console.getPropertyPanel()->XsetCollapsed (true);
    EXPECT_EQ (console.getPropertyPanel()->getBounds(), juce::Rectangle<int> (width - 20, 0, 20, height));
    EXPECT_EQ (console.getProjectEditorPanel()->getBounds(), juce::Rectangle<int> (250, 0, width - 270, height));

    console.getComponentLibraryPanel()->XsetCollapsed (true);
    EXPECT_EQ (console.getComponentLibraryPanel()->getBounds(), juce::Rectangle<int> (0, 0, 20, height));
    EXPECT_EQ (console.getProjectEditorPanel()->getBounds(), juce::Rectangle<int> (20, 0, width - 40, height));

    // A column the user widens keeps its width in the layout.
    console.getComponentLibraryPanel()->XsetCollapsed (false);
    console.getComponentLibraryPanel()->setSize (300, height);
    EXPECT_EQ (console.getProjectEditorPanel()->getBounds(), juce::Rectangle<int> (300, 0, width - 320, height));
}

TEST_F (ConsoleContent, EachViewShowsItsPanelsAndMarksItsButton)
{
    auto& console = startConsole();
    auto& networkButton = *console.getNetworkViewButton();
    auto& projectButton = *console.getProjectViewButton();
    auto& danteButton = *console.getDanteViewButton();

    EXPECT_EQ (console.getCurrentView(), Console::networkView);
    EXPECT_TRUE (console.getNetworkViewPanel()->isVisible());
    EXPECT_FALSE (console.getDanteViewPanel()->isVisible());
    EXPECT_FALSE (console.getComponentLibraryPanel()->isVisible());
    EXPECT_FALSE (console.getPropertyPanel()->isVisible());
    EXPECT_FALSE (projectButton.isVisible()) << "no project, no project view";
    EXPECT_FALSE (console.getMenuBarLabel()->isVisible());
    EXPECT_TRUE (networkButton.isVisible());
    expectColours (networkButton, selected, selectedText);
    expectColours (danteButton, normal, normalText);
    EXPECT_EQ (networkButton.getButtonText(), "Network View");
    EXPECT_EQ (networkButton.getTooltip(), XUtility::XgetHintText (168));
    EXPECT_EQ (projectButton.getTooltip(), XUtility::XgetHintText (170));
    EXPECT_EQ (danteButton.getTooltip(), XUtility::XgetHintText (169));

    danteButton.triggerClick();
    ASSERT_TRUE (runUntil ([&] { return console.getCurrentView() == Console::danteView; }));
    EXPECT_FALSE (console.getNetworkViewPanel()->isVisible());
    EXPECT_TRUE (console.getDanteViewPanel()->isVisible());
    expectColours (networkButton, normal, normalText);
    expectColours (danteButton, selected, selectedText);

    projectButton.triggerClick();
    runUntil ([] { return false; }, 50);
    EXPECT_EQ (console.getCurrentView(), Console::danteView) << "the project view needs a project";

    ASSERT_TRUE (console.XcreateNewProject());
    EXPECT_EQ (console.getCurrentView(), Console::projectView);
    EXPECT_TRUE (console.getProjectEditorPanel()->isVisible());
    EXPECT_TRUE (console.getComponentLibraryPanel()->isVisible());
    EXPECT_TRUE (console.getPropertyPanel()->isVisible());
    EXPECT_FALSE (console.getNetworkViewPanel()->isVisible());
    EXPECT_FALSE (console.getDanteViewPanel()->isVisible());
    EXPECT_TRUE (projectButton.isVisible());
    EXPECT_TRUE (console.getMenuBarLabel()->isVisible());
    expectColours (projectButton, selected, selectedText);

    networkButton.triggerClick();
    ASSERT_TRUE (runUntil ([&] { return console.getCurrentView() == Console::networkView; }));
    EXPECT_FALSE (console.getProjectEditorPanel()->isVisible());
    EXPECT_FALSE (console.getPropertyPanel()->isVisible());
    EXPECT_TRUE (projectButton.isVisible());
    expectColours (projectButton, normal, normalText);
}

//==============================================================================
TEST_F (ConsoleContent, AnOnlineProjectNeitherClosesNorLetsTheApplicationQuit)
{
    auto& console = startConsole();
    ASSERT_TRUE (console.XcreateNewProject());
    auto* panel = console.getProjectEditorPanel();
    ASSERT_TRUE (goOnline (*panel, *console.getProject()));

    panel->XtitleButtonActionHandler (XTitleBar::closeButton);
    EXPECT_TRUE (wasShown (message (167)));
    EXPECT_EQ (console.getProjectEditorPanel(), panel);
    EXPECT_NE (console.getProject(), nullptr);

    presenter.shown.clear();
    EXPECT_FALSE (console.XrequestShutdown());
    EXPECT_TRUE (wasShown (message (167)));
    EXPECT_EQ (console.getShutdownLabel(), nullptr);
    EXPECT_TRUE (panel->XisOnline());

    // Going offline asks whether to copy the values back; Cancel keeps the project online and open.
    presenter.yesNoCancelAnswers = { XMessageBoxPresenter::cancelAnswer };
    EXPECT_FALSE (console.XcloseProject());
    EXPECT_TRUE (panel->XisOnline());
    EXPECT_EQ (console.getProject() != nullptr, true) << "an online project stays";

    presenter.yesNoCancelAnswers = { XMessageBoxPresenter::noAnswer };
    EXPECT_TRUE (console.XcloseProject());
    EXPECT_EQ (console.getProject(), nullptr);
    XConsoleGoOnlineDialog::XdeleteInstance();
}

TEST_F (ConsoleContent, ThePanelsCloseButtonAsksAboutAnUnsavedProjectAndCancelKeepsIt)
{
    auto& console = startConsole();
    ASSERT_TRUE (console.XcreateNewProject());
    auto* panel = console.getProjectEditorPanel();

    presenter.yesNoCancelAnswers = { XMessageBoxPresenter::cancelAnswer };
    panel->XtitleButtonActionHandler (XTitleBar::closeButton);
    ASSERT_EQ (presenter.yesNoCancelShown.size(), 1u);
    EXPECT_EQ (presenter.yesNoCancelShown[0], message (16));
    EXPECT_EQ (console.getProjectEditorPanel(), panel);
    EXPECT_EQ (console.getCurrentView(), Console::projectView);

    // No: closed without saving; the panel goes once its own call has returned.
    presenter.yesNoCancelAnswers = { XMessageBoxPresenter::noAnswer };
    panel->XtitleButtonActionHandler (XTitleBar::closeButton);
    EXPECT_EQ (console.getProject(), nullptr);
    EXPECT_EQ (console.getProjectEditorPanel(), nullptr);
    EXPECT_EQ (console.getCurrentView(), Console::networkView);
    dispatchPendingMessages();

    // Without a project the close is only logged.
    const XLogCapture log (1);
    console.XpanelCloseHandler (nullptr);
    EXPECT_TRUE (log.hasMessage ("Console->XpanelCloseHandler: Project object does not exists!"));
}

TEST_F (ConsoleContent, AnActivationRequestReachesTheProjectPanel)
{
    auto& console = startConsole();
    ASSERT_TRUE (console.XcreateNewProject());
    auto* panel = console.getProjectEditorPanel();
    panel->XsetActive (false);

    juce::Component notAPanel;
    console.XpanelActivateRequestHandler (&notAPanel);
    EXPECT_FALSE (panel->XisActive());

    console.XpanelActivateRequestHandler (panel);
    EXPECT_TRUE (panel->XisActive());
}

TEST_F (ConsoleContent, APresetChangedInAChildPanelReMarksOnlyWhenItIsTheShownPreset)
{
    constexpr int rackDSPDevice = 701008, trim = 42;
    constexpr juce::uint16 shownPreset = 5, otherPreset = 6;

    auto& console = startConsole();
    ASSERT_TRUE (console.XcreateNewProject());
    auto* project = console.getProject();
    auto* panel = console.getProjectEditorPanel();

    // A rack DSP device in the project, a trim module in its schematic.
    XRackDesignWithModule design (*project, rackDSPDevice, trim);
    auto* schematic = design.schematic;
    auto* trimModule = design.module;
    ASSERT_NE (trimModule, nullptr);

    // The design shows the preset; the schematic's panel opens marking its members.
    project->XgetPresetContainer()->XsetLastOfflinePreset (shownPreset);
    panel->XeditContainerRequest (schematic->XgetComponentID(), 0, schematic, 0);
    auto* child = panel->getChildEditorPanel (schematic->XgetComponentID());
    ASSERT_NE (child, nullptr);

    XGUISizableComponent* trimView = nullptr;

    for (auto* object : child->XgetEditor()->getCanvasChildren())
        if (object->XgetDataModel() == trimModule)
            trimView = object;

    ASSERT_NE (trimView, nullptr);
    EXPECT_FALSE (trimView->isMarked());

    // Values copied into a preset in the child's display: the notice climbs to the Console.
    ASSERT_TRUE (trimModule->XsetPresetValue (otherPreset, 0, 0, 0, 0, 3));
    ASSERT_TRUE (trimModule->XsetPresetValue (shownPreset, 0, 0, 0, 0, 3));
    child->XdisplayPresetChangedHandler (otherPreset);
    EXPECT_FALSE (trimView->isMarked()) << "another preset than the shown one leaves the marks";

    child->XdisplayPresetChangedHandler (shownPreset);
    EXPECT_TRUE (trimView->isMarked());

    ASSERT_TRUE (trimModule->XremovePreset (shownPreset));
    child->XdisplayPresetChangedHandler (shownPreset);
    EXPECT_FALSE (trimView->isMarked()) << "values removed from the shown preset";
}

//==============================================================================
TEST_F (ConsoleContent, DanteSystemErrorsShowTheirBoxes)
{
    auto& console = startConsole();
    presenter.shown.clear();

    console.XdanteSystemErrorHandler (1, "no interface");
    console.XdanteSystemErrorHandler (2, "clock");

    ASSERT_EQ (presenter.shown.size(), 2u);
    EXPECT_EQ (presenter.shown[0].message, message (112) + "no interface" + message (113));
    EXPECT_EQ (presenter.shown[0].icon, XMessageBoxPresenter::Icon::question);
    EXPECT_EQ (presenter.shown[1].message, message (114) + "clock");
    EXPECT_EQ (presenter.shown[1].icon, XMessageBoxPresenter::Icon::warning);
}

//==============================================================================
TEST_F (ConsoleContent, TheStartUpDialogsChoiceOpensTheStartViewOnce)
{
    struct Case { int result; int view; bool project; };
    const Case cases[] = {
        { 0, Console::networkView, false },
        { XConsoleStartUpDialog::resultNetworkView, Console::networkView, false },
        { XConsoleStartUpDialog::resultNewProject, Console::projectView, true },
        { XConsoleStartUpDialog::resultOpenProject, Console::networkView, false },   // the chooser is cancelled
        { XConsoleStartUpDialog::resultDanteView, Console::danteView, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        auto& console = makeConsole (true);
        ASSERT_TRUE (runUntil ([] { return findWindowNamed ("Dorozoro Application Startup") != nullptr; }));
        EXPECT_EQ (console.getNetworkViewPanel(), nullptr) << "the second step waits for the choice";

        XModalDialogResultListener::XdispatchResult (c.result, Console::startUpDialogResultId);
        XcloseDialogWindowWithoutResult (*XConsoleStartUpDialog::XgetInstance());
        ASSERT_TRUE (runUntil ([this] { return isStarted(); }));
        EXPECT_EQ (console.getCurrentView(), c.view);
        EXPECT_EQ (console.getProject() != nullptr, c.project);

        // A project opened at start sits between columns that were laid out first.
        if (c.project)
        {
            EXPECT_EQ (console.getProjectEditorPanel()->getBounds(), juce::Rectangle<int> (250, 0, width - 500, height));
        }

        // The Console listened for that one result only.
        XModalDialogResultListener::XdispatchResult (XConsoleStartUpDialog::resultNewProject, Console::startUpDialogResultId);
        runUntil ([] { return false; }, 50);
        EXPECT_EQ (console.getCurrentView(), c.view);

        ConsoleFixture::console.reset();
    }
}

TEST_F (ConsoleContent, ExitInTheStartUpDialogBuildsNothing)
{
    auto& console = makeConsole (true);
    const XLogCapture log (1);   // after the settings are loaded, which set the log switch
    ASSERT_TRUE (runUntil ([] { return findWindowNamed ("Dorozoro Application Startup") != nullptr; }));

    XModalDialogResultListener::XdispatchResult (XConsoleStartUpDialog::resultExit, Console::startUpDialogResultId);
    XcloseDialogWindowWithoutResult (*XConsoleStartUpDialog::XgetInstance());
    runUntil ([] { return false; }, 200);

    EXPECT_TRUE (log.hasMessage ("Console->XmodalDialogResultCallback:  Exit Console Application"));
    EXPECT_EQ (console.getStartUpState(), Console::startUpIdle);
    EXPECT_EQ (console.getNetworkViewPanel(), nullptr);
}

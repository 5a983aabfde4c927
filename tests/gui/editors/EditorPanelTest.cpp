#include "EditorPanelFixture.h"

#include "XScopedClassRegistration.h"
#include "XSettingsSandbox.h"

#include "containers/XContainerClasses.h"
#include "containers/XProjectContainer.h"
#include "controllogic/XControlSchematicContainer.h"
#include "gui/editors/PanelDeviceContext.h"
#include "gui/widgets/XScrollWindow.h"
#include "model/XComponentEditingAttributes.h"

using EditorPanel = EditorPanelFixture;

TEST_F (EditorPanel, EditingOneContainerTwiceReshowsOneChildAndCountsTwice)
{
    place (child, 100, 80, "Mixer Room");

    root.XeditContainerRequest (5, 0, &child, 0);
    auto* panel = root.getChildEditorPanel (5);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getParentComponent(), &root);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (130, 110, 320, 200))
        << "30 right of and below the container, as wide as its canvas and 20 more, at most 400";
    EXPECT_EQ (panel->getLayoutRecord(), child.XgetEditingAttributesObject());
    EXPECT_EQ (root.XgetOpenChildCount(), 1);

    root.XeditContainerRequest (5, 0, &child, 0);
    EXPECT_EQ (root.getChildEditorPanel (5), panel) << "the same panel again";
    EXPECT_EQ (root.XgetOpenChildCount(), 2);
    EXPECT_EQ (root.getNumChildComponents(), 3) << "scroll window, title bar and one child";
}

TEST_F (EditorPanel, CloseOnlyMinimisesAndTheCountStopsAtZero)
{
    place (child, 100, 80, "Room");
    root.XeditContainerRequest (5, 0, &child, 0);
    auto* panel = root.getChildEditorPanel (5);
    ASSERT_NE (panel, nullptr);
    panel->XsetPanelBounds (40, 60, 250, 150);

    panel->XtitleButtonActionHandler (XTitleBar::closeButton);
    EXPECT_TRUE (panel->XisMinimised());
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (root.getChildEditorPanel (5), panel) << "still registered";
    EXPECT_EQ (root.XgetOpenChildCount(), 0);

    root.XpanelCloseHandler (panel);
    EXPECT_EQ (root.XgetOpenChildCount(), 0) << "not below 0";

    root.XeditContainerRequest (5, 0, &child, 0);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (40, 60, 250, 150)) << "back where it was";
    EXPECT_EQ (root.XgetOpenChildCount(), 1);
}

TEST_F (EditorPanel, TheDiscriminatorKeepsTwoPanelsApartAndCloseRemovesBoth)
{
    place (child, 10, 10, "A");
    place (other, 20, 20, "B");

    root.XeditContainerRequest (5, 0, &child, 0);
    root.XeditContainerRequest (5, 1, &other, 0);
    EXPECT_NE (root.getChildEditorPanel (5), nullptr);
    EXPECT_NE (root.getChildEditorPanel (0x10005), nullptr);

    root.XcloseContainerEditorRequest (5, &child);
    EXPECT_EQ (root.getChildEditorPanel (5), nullptr);
    EXPECT_EQ (root.getChildEditorPanel (0x10005), nullptr);
    EXPECT_EQ (root.getNumChildComponents(), 2);
}

TEST_F (EditorPanel, UnknownPanelTypesAndMissingContainersOpenNothing)
{
    struct Case { const char* name; int panelType; const char* logged; };
    const Case cases[] {
        { "panel type 5", 5, "XEditorPanel::XcreateChildEditorPanel: Invalid panelType" },
        { "panel type -1", -1, "XEditorPanel::XcreateChildEditorPanel: Invalid panelType" },
    };

    for (const auto& c : cases)
    {
        XLogCapture log (1);
        XOpenableContainer refused (c.panelType);
        place (refused, 10, 10, "C");

        root.XeditContainerRequest (7, 0, &refused, 0);
        EXPECT_EQ (root.getChildEditorPanel (7), nullptr) << c.name;
        EXPECT_EQ (root.XgetOpenChildCount(), 0) << c.name;
        EXPECT_TRUE (log.hasMessage (c.logged)) << c.name;
    }

    XLogCapture log (1);
    root.XeditContainerRequest (7, 0, nullptr, 0);
    EXPECT_TRUE (log.hasMessage ("XEditorPanel::XeditContainerRequest: Cannot edit child container component."));
    EXPECT_EQ (root.getNumChildComponents(), 2);
}

TEST_F (EditorPanel, RemovingAComponentClosesItsPanelsAndAnUnknownOneIsLoggedAtLevelFour)
{
    place (child, 10, 10, "C");
    root.XeditContainerRequest (9, 1, &child, 0);
    ASSERT_NE (root.getChildEditorPanel (0x10009), nullptr);

    {
        XLogCapture log (4);
        root.XeditComponentRemoveRequest (9);
        EXPECT_EQ (root.getChildEditorPanel (0x10009), nullptr);
        EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString (" | ");
    }

    XLogCapture log (4);
    root.XeditComponentRemoveRequest (9);
    EXPECT_TRUE (log.hasMessage ("XEditorPanel::XeditComponentRemoveRequest: component editing panel not found. ID:9"));
    EXPECT_TRUE (log.getLines()[0].contains ("DEBUG")) << log.getLines()[0];
}

TEST_F (EditorPanel, ADragNearTheEdgeScrollsTwentyPixelsWithinTheContent)
{
    auto* window = root.getScrollWindow();
    const int visibleWidth = window->getViewWidth(), visibleHeight = window->getViewHeight();

    struct Case { const char* name; juce::Point<int> view, drag, scrolled; };
    const Case cases[] {
        { "x 15 with the view at 100: left", { 100, 0 }, { 15, 300 }, { 80, 0 } },
        { "at the left edge: stays", { 0, 0 }, { 5, 300 }, { 0, 0 } },
        { "near the right: right", { 100, 0 }, { 100 + visibleWidth - 10, 300 }, { 120, 0 } },
        { "near the bottom: down", { 0, 100 }, { 300, 100 + visibleHeight - 5 }, { 0, 120 } },
        { "in the middle: stays", { 100, 100 }, { 400, 400 }, { 100, 100 } },
        { "at the content's end: clamped", { 2000 - visibleWidth, 0 }, { 1995, 300 }, { 2000 - visibleWidth, 0 } },
    };

    for (const auto& c : cases)
    {
        window->setViewPosition (c.view);
        root.XeditorDragPosition (c.drag.x, c.drag.y);
        EXPECT_EQ (window->getViewPosition(), c.scrolled) << c.name;
    }
}

TEST_F (EditorPanel, MovesInDesignModeMarkTheEditedContainerModifiedButNotOnline)
{
    for (const int mode : { 0, 1 })
    {
        XOpenableContainer opened;
        place (opened, 10, 10, "C");
        root.XsetOnlineMode (mode, 0, nullptr);
        root.XeditContainerRequest (3, 0, &opened, 0);
        auto* panel = root.getChildEditorPanel (3);
        ASSERT_NE (panel, nullptr);
        opened.xsetModifiedFlag (false);

        panel->XsetPanelBounds (70, 80, 250, 150);
        panel->XsetZoom (0.5f);

        EXPECT_EQ (opened.XisModified(), mode == 0) << "mode " << mode;
        EXPECT_EQ (opened.XgetEditingAttributesObject()->getX(), mode == 0 ? 70 : 40) << "mode " << mode;

        panel->XtitleButtonActionHandler (XTitleBar::saveButton);
        EXPECT_FALSE (opened.XisModified()) << "Save clears the flag";
        root.XcloseContainerEditorRequest (3, &opened);
    }
}

TEST_F (EditorPanel, OnlineADevicesChildGetsItsKeyAndEveryChildFollowsTheMode)
{
    place (device, 10, 10, "Dravik 1");
    device.setMappedDeviceKey (0xABCD);
    auto& plain = child;
    place (plain, 50, 50, "Plain");

    root.XsetOnlineMode (1, 0x77, nullptr);
    root.XeditContainerRequest (4, 0, &device, 0);
    root.XeditContainerRequest (6, 0, &plain, 0);
    auto* devicePanel = root.getChildEditorPanel (4);
    auto* plainPanel = root.getChildEditorPanel (6);
    ASSERT_NE (devicePanel, nullptr);
    ASSERT_NE (plainPanel, nullptr);

    EXPECT_EQ (devicePanel->getDeviceKey(), 0xABCDu);
    EXPECT_EQ (devicePanel->getProtocolDevice(), &device);
    EXPECT_EQ (plainPanel->getDeviceKey(), 0x77u) << "a plain container inherits the opener's context";
    EXPECT_EQ (devicePanel->getMode(), 1);
    EXPECT_FALSE (devicePanel->XgetEditor()->isEditable()) << "online editors do not edit";

    root.XsetOnlineMode (0, 0, nullptr);
    EXPECT_EQ (devicePanel->getMode(), 0);
    EXPECT_EQ (devicePanel->getDeviceKey(), 0xABCDu) << "the device still gives its key";
    EXPECT_EQ (plainPanel->getDeviceKey(), 0u) << "a plain container gives none on a mode change";
    EXPECT_TRUE (plainPanel->XgetEditor()->isEditable());
}

TEST_F (EditorPanel, ActivationAndPresetChangesClimbToTheTopPanelsListeners)
{
    place (child, 10, 10, "C");
    root.XeditContainerRequest (3, 0, &child, 0);
    auto* panel = root.getChildEditorPanel (3);
    ASSERT_NE (panel, nullptr);
    climbed.calls.clear();

    panel->XdisplaySelectionChangedHandler (nullptr);
    panel->XdisplayPresetChangedHandler (12);

    EXPECT_EQ (climbed.calls, juce::StringArray ("activate", "preset 12"));
    EXPECT_EQ (climbed.last, panel) << "the panel that asks is passed up unchanged";

    root.XactivatePanel (panel);
    EXPECT_TRUE (panel->XisActive());
    EXPECT_FALSE (root.XisActive());
}

TEST_F (EditorPanel, TheLibraryAndThePropertySheetFollowTheEditorInFront)
{
    // What the main window does with an activation request that reaches it.
    struct Activation final : public XPanelListener
    {
        explicit Activation (XEditorPanel& topPanel) : top (topPanel) {}
        void XpanelSaveRequestHandler (juce::Component*) override {}
        void XpanelCloseHandler (juce::Component*) override {}
        void XpanelPresetChangedHandler (juce::uint16) override {}
        void XpanelActivateRequestHandler (juce::Component* panel) override
        {
            top.XactivatePanel (dynamic_cast<XBaseTitleBarPanel*> (panel));
        }

        XEditorPanel& top;
    };

    enum LibraryContext { systemTree = 1, dspTree = 2, panelTree = 4 };
    edited.XsetComponentLibraryKind (systemTree);
    child.XsetComponentLibraryKind (panelTree);
    other.XsetComponentLibraryKind (dspTree);
    place (child, 10, 10, "Panel Design");
    place (other, 300, 10, "Schematic");
    Activation activation (root);
    root.XaddPanelListener (&activation);

    auto& library = XComponentSelectionPanel::XgetInstance().getDisplay();
    auto& sheet = XObjectPropertyPanel::XgetInstance().getSheet();
    const auto shows = [&] (int context, XComponent* object)
    {
        return library.XgetLibraryContext() == context && sheet.getShownObject() == object;
    };

    root.XeditContainerRequest (3, 0, &child, 0);
    EXPECT_TRUE (shows (panelTree, &child)) << "opened";
    root.XeditContainerRequest (4, 0, &other, 0);
    EXPECT_TRUE (shows (dspTree, &other)) << "another opened";

    root.XeditContainerRequest (3, 0, &child, 0);
    EXPECT_TRUE (shows (panelTree, &child)) << "reopened while open";

    root.getChildEditorPanel (4)->XtitleBarClicked();
    EXPECT_TRUE (shows (dspTree, &other)) << "brought forward by its title bar";

    root.XpanelCloseHandler (root.getChildEditorPanel (4));
    EXPECT_TRUE (shows (systemTree, &edited)) << "closed: the panel that held it is in front";

    root.XeditContainerRequest (4, 0, &other, 0);
    EXPECT_TRUE (shows (dspTree, &other)) << "reopened after closing";

    root.XremovePanelListener (&activation);
}

TEST_F (EditorPanel, TilingArrangesTheVisibleChildrenInReadingOrder)
{
    place (child, 10, 10, "A");
    place (other, 20, 20, "B");
    root.XeditContainerRequest (1, 0, &child, 0);
    root.XeditContainerRequest (2, 0, &other, 0);
    auto* first = root.getChildEditorPanel (1);
    auto* second = root.getChildEditorPanel (2);
    first->XsetPanelBounds (300, 100, 200, 100);
    second->XsetPanelBounds (50, 100, 200, 100);

    root.XtileChildPanels();
    EXPECT_EQ (second->getTilePosition(), 1) << "same row: the left one first";
    EXPECT_EQ (first->getTilePosition(), 2);
    EXPECT_EQ (first->getTileCount(), 2);
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (2, 17, 450, 600));

    first->XmaximisePanel();
    EXPECT_TRUE (root.XisAnyChildMaximised()) << "a tiled panel is still maximisable by its owner";

    root.XuntileChildPanels();
    EXPECT_FALSE (second->XisTiled());
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (50, 100, 200, 100));
}

TEST_F (EditorPanel, AnEditorPanelDeletedThroughItsListenerInterfacesTakesItsChildrenWithIt)
{
    XOpenableContainer opened;
    place (opened, 10, 10, "C");

    for (int base = 0; base < 3; ++base)
    {
        auto* panel = new XEditorPanel (&root);
        root.addAndMakeVisible (panel);
        panel->XsetEditor (new XBaseEditor (&edited));
        panel->XeditContainerRequest (3, 0, &opened, 0);
        ASSERT_NE (panel->getChildEditorPanel (3), nullptr);

        if (base == 0)      delete static_cast<XPanelListener*> (panel);
        else if (base == 1) delete static_cast<XEditorListener*> (panel);
        else                delete static_cast<XBaseTitleBarPanel*> (panel);

        EXPECT_EQ (root.getNumChildComponents(), 2) << base;
    }
}

//==============================================================================
namespace
{
    /** A rack DSP device of a project; the test maps it. */
    class XRackDeviceDouble final : public XWholeElement<XNamedComponent>,
                                    public XBaseDevice
    {
    public:
        using XBaseDevice::setMappedDeviceKey;
        juce::uint16 XgetComponentID() const override   { return XBaseObject::XgetComponentID(); }
        DeviceKind getDeviceKind() const override       { return DeviceKind::rackDSP; }
    };

    constexpr int projectTypeID = 130001;
    constexpr int rackDSPTypeID = 700700;
}

TEST (PanelDeviceContext, AControlSchematicTakesTheFirstRackDSPDeviceWithInformation)
{
    XSettingsSandbox sandbox;
    XFakeMessageBoxPresenter boxes;
    XregisterModelClasses();
    XregisterContainerClasses();
    XScopedClassRegistration rack { "XDravikDSPDevice", makePlainCreator<XRackDeviceDouble>() };
    auto project = createObjectAs<XProjectContainer> (projectTypeID);
    ASSERT_NE (project, nullptr);

    XRackDeviceDouble* devices[2] {};

    for (auto*& device : devices)
    {
        auto created = createObjectAs<XRackDeviceDouble> (rackDSPTypeID, project.get());
        ASSERT_NE (created, nullptr);
        device = created.get();
        project->XaddChild (std::move (created));
    }

    XControlSchematicContainer controller;
    controller.XsetParentObject (project.get());
    XBaseEditor editor (&controller);
    ASSERT_EQ (editor.getProject(), project.get());

    const PanelDeviceContext opener { 0x55, nullptr };
    EXPECT_EQ (PanelDeviceContext::forNewChild (&controller, &editor, opener).deviceKey, 0x55u) << "no device has information";
    EXPECT_EQ (PanelDeviceContext::forModeChange (&controller, &editor).deviceKey, 0u);

    devices[1]->setMappedDeviceKey (0x2222);
    auto context = PanelDeviceContext::forNewChild (&controller, &editor, opener);
    EXPECT_EQ (context.deviceKey, 0x2222u);
    EXPECT_EQ (context.device, devices[1]);

    devices[0]->setMappedDeviceKey (0x1111);
    EXPECT_EQ (PanelDeviceContext::forModeChange (&controller, &editor).deviceKey, 0x1111u) << "the first in child order";
    EXPECT_EQ (PanelDeviceContext::forModeChange (&controller, &editor).device, nullptr) << "no protocol on a mode change";

    controller.XsetParentObject (nullptr);
    XObjectPropertyPanel::XdeleteInstance();
    XComponentSelectionPanel::XdeleteInstance();
}

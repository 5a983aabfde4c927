/*
 * Opens parameter, resource, mic-pre and device panels from a schematic and checks which container
 * appears, what its controls are bound to and when its display is live. A test adds modules to the
 * edited schematic, sends a request to root and finds the panel again under the request's
 * component ID, narrowed to 16 bits. Refusals show up in the shared boxes list and in the log, and
 * root counts the open panels. Two tests walk through the shipped layouts and definitions, so they
 * depend on the resource folder's content. Others swap a class behind its registered name to get a
 * module or device with chosen properties.
 */
#include "EditorPanelFixture.h"

#include "XScopedClassRegistration.h"
#include "XScopedShippedDefinitions.h"
#include "XScopedTextTables.h"

#include "containers/XContainerClasses.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUISizableComponent.h"
#include "containers/XControlPanelWebContainer.h"
#include "containers/XExpandableControlPanelContainer.h"
#include "controllogic/XControlLogicClasses.h"
#include "gui/editors/ModuleExpansion.h"
#include "gui/editors/XControlDisplay.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/editors/XControlPanel.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/views/XGUIControlButtonComponent.h"
#include "gui/views/XGUIControlDialComponent.h"
#include "gui/views/XGUIControlMeterComponent.h"
#include "gui/widgets/XDragAndDropData.h"
#include "gui/views/XControlWidgetClasses.h"
#include "model/XDSPParameterID.h"
#include "panels/XControlBaseComponent.h"
#include "panels/XControlButtonComponent.h"
#include "panels/XControlDialComponent.h"
#include "panels/XControlMeterComponent.h"
#include "panels/XPanelClasses.h"
#include "schematic/XDSPModuleComponent.h"
#include "schematic/XSchematicClasses.h"
#include "text/XTextTables.h"

namespace
{
    // Definition IDs in the shipped library, passed to addModule.
    constexpr int peq = 1, compressor = 14, trim = 42, level = 55, logicInput = 73, systemModule = 65530;
    // These two are control-logic blocks, so their panels are requested through
    // XeditCTLParameterRequest and not the DSP request.
    constexpr int numericAdd = 800304, slider = 800701;

    /** A DSP module whose device has only `limit` physical channels. */
    class XLimitedModule final : public XDSPModuleComponent
    {
    public:
        int XgetActivePhysicalInputCount() const override    { return limit; }
        int XgetActivePhysicalOutputCount() const override   { return limit; }
        // Gives the module as many inputs as outputs, independently of the physical limit.
        void setChannels (int count)                         { setPointCounts (count, count); }

        // Static because the registered creator builds the object without arguments, so the limit
        // has to be known before the module exists. It is shared by all modules of the class, and
        // a test that sets it puts -1 back at its end.
        static inline int limit = -1;
    };

    /** A device whose control pages are two panels loaded from module layouts. */
    class XPagedDevice final : public XWholeElement<XNamedComponent>,
                               public XBaseDevice
    {
    public:
        using XBaseDevice::setMappedDeviceKey;
        // Answers with the object's own ID, so the device and the schematic's child are known by
        // the same number.
        juce::uint16 XgetComponentID() const override   { return XBaseObject::XgetComponentID(); }

        bool XcreateObjectControlPanel (juce::Component* parentComponent, int& kind, juce::OwnedArray<XBaseObject>& displays,
                                        juce::StringArray& names) override
        {
            kind = 0;

            // Each turn builds one page: a container filled from a layout, and a display over it.
            for (auto* layout : { "Tavrin_Trim___0_xml", "Tavrin_Level__0_xml" })
            {
                auto page = std::make_unique<XExpandableControlPanelContainer>();
                page->XloadContainerXMLFromResource (layout);
                // The display is created while the local pointer still owns the container. The
                // caller's array takes the display over.
                displays.add (page->XcreateControlDisplay (parentComponent).release());
                // The device keeps the container, because the display handed to the caller goes on
                // showing it.
                pages.add (page.release());
            }

            // Names and displays match by position: "Trim" is page 0 and "Meters" is page 1. Page
            // requests are resolved through these names.
            names.addArray ({ "Trim", "Meters" });
            return true;
        }

        // In page order. The device panel test reads the controls from here, since the displays
        // alone belong to the panel.
        juce::OwnedArray<XExpandableControlPanelContainer> pages;
    };

    // Collects the controls among the direct children and skips captions and other drawings. The
    // pointers stay owned by the container, and an empty result means that the panel has nothing
    // to operate.
    juce::Array<XControlBaseComponent*> controlsOf (const XBaseContainer& container)
    {
        juce::Array<XControlBaseComponent*> controls;
        int index = 0;

        // XgetNextChild advances the index and returns null after the last child, which ends the
        // loop.
        while (auto* child = container.XgetNextChild (index))
            if (auto* control = dynamic_cast<XControlBaseComponent*> (child))
                controls.add (control);

        return controls;
    }

    // Gives null when the panel, its display or the container is missing, so a test can check the
    // whole chain with one assertion.
    XBaseContainer* shownBy (XControlPanel* panel)
    {
        return panel != nullptr && panel->getDisplay() != nullptr ? panel->getDisplay()->getShownContainer() : nullptr;
    }
}

/** The editor panel over a schematic of real modules, with the shipped definitions and layouts. */
class ControlPanels : public EditorPanelFixture
{
protected:
    // The text tables and definitions are members, so they are already loaded when this body
    // registers the classes that the definitions name.
    ControlPanels()
    {
        XregisterContainerClasses();
        XregisterSchematicClasses();
        XregisterControlLogicClasses();
        XregisterPanelClasses();
        XregisterEditorClasses();
    }

    /** A module of the definition, added to the edited schematic at (x, y). */
    template <typename Module = XComponent>
    Module* addModule (int typeID, int x = 100, int y = 100, int dspType = 1)
    {
        // Creates the object from its definition. An unknown ID or an object of another type makes
        // the cast fail.
        auto created = XBaseObject::XcreateObject (typeID, &edited);
        auto* module = dynamic_cast<Module*> (created.get());

        // Nothing has been added yet, so the object is freed here and the schematic stays as it
        // was.
        if (module == nullptr)
            return nullptr;

        // DSP type and position are set before the module joins the schematic, so whatever reacts
        // to the new child finds them in place.
        if (auto* compilable = dynamic_cast<XCompilableComponent*> (module))
            compilable->XsetDSPType (dspType);

        if (auto* sizable = dynamic_cast<XSizableComponent*> (module))
            sizable->setPosition (x, y);

        // The schematic takes ownership. The returned pointer is a plain one and is valid as long
        // as the schematic keeps the module.
        edited.XaddChild (std::move (created));
        return module;
    }

    // Declared first, so the texts are loaded before the definitions and released after them.
    XScopedTextTables texts;
    XScopedShippedDefinitions definitions;
};

TEST_F (ControlPanels, EveryModuleOfTheSchematicOpensItsParameterPanel)
{
    struct Case { const char* name; int typeID; bool block; };
    const Case cases[] {
        { "parametric equaliser", peq, false }, { "compressor", compressor, false }, { "trim", trim, false },
        { "level meter", level, false }, { "logic input", logicInput, false },
        { "numeric add block", numericAdd, true }, { "slider block", slider, true },
    };

    // Panels of earlier turns stay open, so the expected count rises from 1 to 7 over the cases.
    int opened = 0;

    for (const auto& c : cases)
    {
        auto* module = addModule (c.typeID);
        ASSERT_NE (module, nullptr) << c.name;
        // Read once the module is in the schematic. The panel is registered under this number.
        const auto id = module->XgetComponentID();

        if (c.block)
            root.XeditCTLParameterRequest (id, module);
        else
            root.XeditDSPParameterRequest (id, module);

        auto* panel = root.getControlPanel ((juce::int16) id);
        ASSERT_NE (panel, nullptr) << c.name << " (" << module->XgetDefinitionName() << ")";
        auto* container = dynamic_cast<XExpandableControlPanelContainer*> (shownBy (panel));
        ASSERT_NE (container, nullptr) << c.name;
        // The lookup by ID and the way through the panel's display must lead to the same
        // container.
        EXPECT_EQ (container, root.getControlPanelContainer ((juce::int16) id)) << c.name;
        EXPECT_FALSE (controlsOf (*container).isEmpty()) << c.name;
        // The container remembers the module it was opened for, and no other.
        EXPECT_EQ (container->getModules(), juce::Array<XComponent*> { module }) << c.name;

        // The layout comes from a resource and knows nothing of this module, so opening the panel
        // has to write the module's ID into each identifier.
        for (auto* control : controlsOf (*container))
            for (auto* identifier : control->getParameterIDs())
                EXPECT_EQ (identifier->XgetComponentID(), id) << c.name << ": every control is bound to the module";
        EXPECT_TRUE (panel->isVisible()) << c.name;
        EXPECT_EQ (root.XgetOpenChildCount(), ++opened) << c.name;
        EXPECT_TRUE (boxes.shown.empty()) << c.name << ": " << (boxes.shown.empty() ? "" : boxes.shown.back().message);
    }
}

TEST_F (ControlPanels, ACompactModuleShowsOnlyItsPhysicalChannels)
{
    // While this object lives, the class name in the definition leads to XLimitedModule, so
    // addModule creates one in place of the normal module.
    XScopedClassRegistration limited { "XDSPCompilableComponent", makePlainCreator<XLimitedModule>() };
    XLimitedModule::limit = 4;

    int controlsForType[2] {};

    for (const int dspType : { 0, 1 })
    {
        // The template argument makes addModule return null if the replacement class was not used.
        auto* module = addModule<XLimitedModule> (trim, 100, 100, dspType);
        ASSERT_NE (module, nullptr);
        // Twice the physical limit of 4, so a panel cut to the limit differs clearly from a full
        // one.
        module->setChannels (8);

        const auto expansion = ModuleExpansion::of (*module);
        // DSP type 0 is cut to the device's 4 physical channels, while type 1 keeps all 8. The
        // limit itself is reported as 4 for both.
        EXPECT_EQ (expansion.inputCount, dspType == 0 ? 4 : 8) << "DSP type " << dspType;
        EXPECT_EQ (expansion.inputLimit, 4);

        root.XeditDSPParameterRequest (module->XgetComponentID(), module);
        auto* container = shownBy (root.getControlPanel ((juce::int16) module->XgetComponentID()));
        ASSERT_NE (container, nullptr) << "DSP type " << dspType;
        controlsForType[dspType] = controlsOf (*container).size();
    }

    EXPECT_GT (controlsForType[0], 0);
    // The panel repeats its controls for each channel, so twice the channels means twice the
    // controls. The check before this one keeps 0 against 0 from passing.
    EXPECT_EQ (controlsForType[1], 2 * controlsForType[0]) << "8 channels against 4";
    XLimitedModule::limit = -1;
}

TEST_F (ControlPanels, ASecondRequestReexpandsTheSamePanelAndCountsAgain)
{
    auto* module = addModule (trim);
    ASSERT_NE (module, nullptr);
    const auto id = module->XgetComponentID();

    root.XeditDSPParameterRequest (id, module);
    auto* panel = root.getControlPanel ((juce::int16) id);
    ASSERT_NE (panel, nullptr);
    // The title button hides the panel but leaves it registered, which is why the next request
    // finds the same object and shows it again.
    panel->XtitleButtonActionHandler (XTitleBar::closeButton);
    EXPECT_FALSE (panel->isVisible());

    root.XeditDSPParameterRequest (id, module);
    EXPECT_EQ (root.getControlPanel ((juce::int16) id), panel);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (root.XgetOpenChildCount(), 1) << "1, closed to 0, then 1 again";
}

TEST_F (ControlPanels, AMissingModuleOrLayoutIsReportedAndOpensNothing)
{
    {
        // The capture lasts for this block, which holds the two requests without a module.
        XLogCapture log (1);
        // The missing module decides, whatever the ID: the request is logged, reported in a box
        // and given up.
        root.XeditDSPParameterRequest (3, nullptr);
        EXPECT_TRUE (log.hasMessage ("XEditorPanel::XeditDSPParameterRequest: Cannot edit DSP component."));
        root.XeditCTLParameterRequest (3, nullptr);
        EXPECT_TRUE (log.hasMessage ("XEditorPanel::XeditCTLParameterRequest: Cannot edit CTL component."));
    }

    // The schematic's fixed system module is never placed and has no panel.
    auto* module = addModule (systemModule);
    ASSERT_NE (module, nullptr);
    root.XeditDSPParameterRequest (module->XgetComponentID(), module);

    // One box for each of the two requests without a module and one for the system module.
    ASSERT_EQ (boxes.shown.size(), 3u);

    for (const auto& box : boxes.shown)
        EXPECT_EQ (box.message, XUtility::XgetMessageText (242));

    // Spells the text out, because the loop compares it with the table itself and would also hold
    // if the table gave a wrong text on both sides.
    EXPECT_EQ (boxes.shown.back().message, "Cannot locate module for editing! Operation aborted!");
    EXPECT_EQ (root.getControlPanel ((juce::int16) module->XgetComponentID()), nullptr);
    EXPECT_EQ (root.XgetOpenChildCount(), 0);
}

TEST_F (ControlPanels, TheDeviceResourcePanelFollowsTheDSPTypeOfItsFirstObject)
{
    for (const int dspType : { 0, 1 })
    {
        auto* cpu = addModule (trim, 10, 10, dspType);
        auto* system = addModule (level, 10, 10, dspType);
        // The number is made up here and is no module's ID: a resource panel is registered under
        // the ID the caller names.
        const juce::uint16 id = (juce::uint16) (500 + dspType);

        root.XeditDeviceResourceRequest (id, cpu, system);
        auto* container = dynamic_cast<XNamedComponent*> (shownBy (root.getControlPanel ((juce::int16) id)));
        ASSERT_NE (container, nullptr) << dspType;
        // Type 0 loads the layout named DeviceResource, any other type the Dravik one. The panels
        // of the two turns are told apart by their container's name.
        EXPECT_EQ (container->XgetName(), dspType != 0 ? "DravikDeviceResource" : "DeviceResource");
    }

    EXPECT_EQ (root.XgetOpenChildCount(), 2);
}

TEST_F (ControlPanels, ARackMicPreRequestReplacesThePanelUnderItsIdInsteadOfLeavingItOnScreen)
{
    auto* card = addModule (trim, 10, 10, 1);
    auto* system = addModule (level);
    auto* hardware = addModule (trim);
    const auto id = card->XgetComponentID();

    root.XeditDSPMicPreParameterRequest (id, "Halvoran_8HW", card, system, hardware);
    auto* first = root.getControlPanel ((juce::int16) id);
    ASSERT_NE (first, nullptr);

    // The same request again. A parameter panel would be reused at this point, but a mic-pre panel
    // is built anew.
    root.XeditDSPMicPreParameterRequest (id, "Halvoran_8HW", card, system, hardware);
    auto* second = root.getControlPanel ((juce::int16) id);
    ASSERT_NE (second, nullptr);

    int controlPanelsShown = 0;

    // Counts the control panels among root's children. The first panel may no longer exist and its
    // address may have been given to the second, so comparing the two pointers would prove
    // nothing.
    for (auto* component : root.getChildren())
        if (dynamic_cast<XControlPanel*> (component) != nullptr)
            ++controlPanelsShown;

    EXPECT_EQ (controlPanelsShown, 1) << "the first panel went with its registration";
    // Each request adds to the count, and the replaced panel is not taken off it, so it is 2 with
    // one panel on screen.
    EXPECT_EQ (root.XgetOpenChildCount(), 2);

    XLogCapture log (1);
    // One missing object is enough for a refusal, here the system module.
    root.XeditDSPMicPreParameterRequest (id, "Halvoran_8HW", card, nullptr, hardware);
    EXPECT_TRUE (log.hasMessage ("XEditorPanel::XeditDSPMicPreParameterRequest: Cannot edit DSP component."));
    EXPECT_EQ (boxes.shown.back().message, XUtility::XgetMessageText (242));
}

TEST_F (ControlPanels, ClosingAndRemovingAControlPanelDeletesItAndItsContainer)
{
    auto* module = addModule (peq);
    const auto id = module->XgetComponentID();
    root.XeditDSPParameterRequest (id, module);
    ASSERT_NE (root.getControlPanel ((juce::int16) id), nullptr);

    // This request deletes the panel and its container, unlike the title bar's close button, which
    // hides them.
    root.XcloseDSPParameterRequest (id, module);
    EXPECT_EQ (root.getControlPanel ((juce::int16) id), nullptr);
    EXPECT_EQ (root.getControlPanelContainer ((juce::int16) id), nullptr);

    // Opened again so that the removal below has a panel to find.
    root.XeditDSPParameterRequest (id, module);
    XLogCapture log (4);
    // Takes just the ID and has to find out by itself which kind of panel is registered under it.
    root.XeditComponentRemoveRequest (id);
    EXPECT_EQ (root.getControlPanel ((juce::int16) id), nullptr);
    EXPECT_TRUE (log.getMessages().isEmpty()) << "a control panel was found";
}

TEST_F (ControlPanels, OnlineTheDisplayIsLiveOnlyWithADeviceKeyAndWhileShown)
{
    auto* module = addModule (trim);
    root.XeditDSPParameterRequest (module->XgetComponentID(), module);
    auto* panel = root.getControlPanel ((juce::int16) module->XgetComponentID());
    ASSERT_NE (panel, nullptr);

    auto* display = dynamic_cast<XControlDisplay*> (panel->getDisplay());
    ASSERT_NE (display, nullptr) << "a control display";

    // Online mode with the key 0, 0 names no device. The panel takes on the mode but stays idle.
    root.XsetOnlineMode (1, 0, nullptr);
    EXPECT_EQ (panel->getMode(), 1);
    EXPECT_FALSE (panel->isLive()) << "key 0, 0";
    EXPECT_FALSE (display->isActive());

    // One nonzero half is enough for a key. Root hands it on to the panel it opened, and the
    // display becomes active.
    root.XsetOnlineMode (1, 0x42, nullptr);
    EXPECT_EQ (panel->getDeviceKey(), 0x42u) << "a control panel takes its opener's context";
    EXPECT_TRUE (panel->isLive());
    EXPECT_TRUE (display->isActive());

    // Hides root, not the control panel. The display has to follow the visibility of everything
    // above it.
    root.XminimisePanel();
    EXPECT_FALSE (display->isActive()) << "hidden up the hierarchy";
    root.XshowPanel();
    EXPECT_TRUE (display->isActive());

    panel->XminimisePanel();
    EXPECT_FALSE (display->isActive());
    // Shown again, so that in the next check the mode is the one thing that can make the display
    // inactive.
    panel->XshowPanel();

    // The device key is the same as before: mode 0 alone ends the activity.
    root.XsetOnlineMode (0, 0x42, nullptr);
    EXPECT_FALSE (display->isActive()) << "design mode";
}

TEST_F (ControlPanels, APressOnALabelOrAnotherControlOfAModulesPanelEndsTheSelection)
{
    // The canvas and widget classes are registered before the panel opens, since the display
    // builds its widgets at that point.
    XregisterCanvasClasses();
    XregisterControlWidgetClasses();
    auto* module = addModule (trim);
    root.XeditDSPParameterRequest (module->XgetComponentID(), module);
    auto* panel = root.getControlPanel ((juce::int16) module->XgetComponentID());
    ASSERT_NE (panel, nullptr);
    auto* display = panel->getDisplay();

    juce::Array<XGUIControlComponent*> widgets;
    XGUIDragableComponent* label = nullptr;

    // Sorts what the canvas shows. Controls are tested for first, so the label is a drawing that
    // is not a control, and the last one found is kept.
    for (auto* shown : display->getCanvasChildren())
    {
        if (auto* widget = dynamic_cast<XGUIControlComponent*> (shown))
            widgets.add (widget);
        else if (auto* drawing = dynamic_cast<XGUIDragableComponent*> (shown))
            label = drawing;
    }

    // The test presses a second control while the first is selected, so two are needed.
    ASSERT_GE (widgets.size(), 2);
    ASSERT_NE (label, nullptr) << "the trim panel's row captions";
    ASSERT_EQ (widgets[0]->XgetOperatingMode(), 1) << "a module's panel operates its controls";

    // Calls mouseDown on the target itself with a single press at its centre. No hit test takes
    // place and no release follows.
    const auto press = [] (juce::Component& target, juce::ModifierKeys mods)
    {
        const auto at = target.getLocalBounds().getCentre().toFloat();
        target.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f,
                                            0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(), at,
                                            juce::Time::getCurrentTime(), 1, false));
    };

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // Asks the display on each call, so the number is up to date after every press.
    const auto selected = [display] { return display->getSelectedComponents().size(); };

    // Selected as its menu selects it, a control stays selected while it is operated.
    display->XguiComponentSelectRequestHandler (widgets[0]);
    press (*widgets[0], left);
    EXPECT_TRUE (widgets[0]->XisSelected());

    // A row's caption has nothing to operate: a press on it is a press on the panel.
    press (*label, left);
    EXPECT_EQ (selected(), 0);
    EXPECT_FALSE (widgets[0]->XisSelected());

    display->XguiComponentSelectRequestHandler (widgets[0]);
    press (*widgets[1], left);
    // The pressed control does not become selected either, so the selection is empty and has not
    // just moved.
    EXPECT_EQ (selected(), 0) << "operating another control";

    // Ctrl adds to the selection as it did.
    display->XguiComponentSelectRequestHandler (widgets[0]);
    press (*widgets[1], juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    // The control selected by the handler and the one pressed with Ctrl are both in the selection.
    EXPECT_EQ (selected(), 2);
}

TEST_F (ControlPanels, MovingAModulesPanelInDesignMarksTheModuleModified)
{
    auto* module = addModule (trim);
    root.XeditDSPParameterRequest (module->XgetComponentID(), module);
    auto* panel = root.getControlPanel ((juce::int16) module->XgetComponentID());
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (panel->getLayoutRecord(), nullptr) << "the module's own record";
    // Adding the module and opening its panel may have marked it already, so the flag is cleared
    // right before the move.
    module->XsetModified (false);

    panel->XsetPanelBounds (200, 150, 300, 200);
    EXPECT_TRUE (module->XisModified());
    // The move reaches the module's own layout record, which is why the module counts as modified.
    EXPECT_EQ (panel->getLayoutRecord()->getX(), 200);
}

TEST_F (ControlPanels, ADeviceControlPanelBindsEveryControlToTheDeviceAndSwitchesPages)
{
    // The device's definition names this class, so creating the definition yields an XPagedDevice
    // with its two pages while this object lives.
    XScopedClassRegistration pagedDevices { "XDravikDSPDevice", makePlainCreator<XPagedDevice>() };
    auto created = createObjectAs<XPagedDevice> (700700, &edited);
    ASSERT_NE (created, nullptr);
    auto* pagedDevice = created.get();
    // Set before the panel is opened. It differs from root's key 0x11, so the checks below can
    // tell which key went where.
    pagedDevice->setMappedDeviceKey (0x9999);
    edited.XaddChild (std::move (created));
    const auto id = pagedDevice->XBaseObject::XgetComponentID();

    root.XsetOnlineMode (1, 0x11, nullptr);
    root.XeditDeviceControlContainerRequest (id, pagedDevice);
    auto* panel = root.getDeviceControlPanel ((juce::int16) id);
    ASSERT_NE (panel, nullptr);
    // Also makes the loops below meaningful: without pages they would check nothing.
    ASSERT_EQ (panel->getNumPages(), 2);
    EXPECT_EQ (panel->getCurrentPage(), 0);

    // Goes through every identifier on both pages. They come from module layouts, so the device's
    // ID is there just because opening the panel wrote it.
    for (auto* page : pagedDevice->pages)
        for (auto* control : controlsOf (*page))
            for (auto* identifier : control->getParameterIDs())
                EXPECT_EQ (identifier->XgetDevicePermID(), id);

    EXPECT_EQ (panel->getDeviceKey(), 0x9999u) << "the device's context goes to its own panel";
    EXPECT_EQ (root.getDeviceKey(), 0x11u) << "and not to the panel that opened it";

    auto* firstPage = dynamic_cast<XControlDisplay*> (panel->getPage (0));
    ASSERT_NE (firstPage, nullptr);
    // The request travels from the display through its page listener to the panel, which looks for
    // the name among its pages: "meters" matches "Meters", page 1.
    firstPage->XpageButtonClicked ("meters");
    EXPECT_EQ (panel->getCurrentPage(), 1) << "a page button's request, letter case aside";
    firstPage->XpageButtonClicked ("Lobby");
    EXPECT_EQ (panel->getCurrentPage(), 1) << "an unknown page changes nothing";
    EXPECT_EQ (panel->getDisplay(), panel->getPage (1));

    // The nearest invalid numbers on either side of the valid pages 0 and 1.
    for (const int page : { -1, 2 })
    {
        XLogCapture log (1);
        panel->xchangePage (page);
        EXPECT_TRUE (log.hasMessage ("XMultiPageControlPanel->xchangePage: Invalid Page Number" + juce::String (page)));
        EXPECT_EQ (panel->getCurrentPage(), 1);
    }

    // Closes the device panel through its own request, after which the ID finds nothing.
    root.XcloseDeviceControlContainerRequest (id, pagedDevice);
    EXPECT_EQ (root.getDeviceControlPanel ((juce::int16) id), nullptr);
}

TEST_F (ControlPanels, EveryDrawnParameterPanelLoadsIntoAnExpandableContainer)
{
    // The cards whose points the fixed modules keep no values of, and the modules without parameters:
    // their panels list the points alone.
    const juce::StringArray pointListsOnly { "ACardOu0", "ECardOu0", "UCardOu0", "DCardIn0", "DCardOu0", "LCardIn0", "LTCardO0",
                                             "CCardIn0", "SCardIn0", "SCardOu0", "NLCrdIn0", "NLCrdOu0", "NCCrdIn0", "NCCrdOu0",
                                             "Summer_0", "AND____0", "OR_____0", "NOT____0", "NAND___0", "NOR____0",
                                             "XOR____0", "XNOR___0", "BCONST_C", "BCOMB__C", "BQUEUE_C", "BFB____C",
                                             "BSTORE_C" };
    // Takes the layouts from the resource folder on disk, so a new file is covered without being
    // listed here.
    const auto layouts = juce::File (HARBORLINE_RESOURCES_DIR).getChildFile ("layouts")
                             .findChildFiles (juce::File::findFiles, false, "Tavrin_*.xml");
    // An exact total: adding or removing a layout means changing it. It also stops the test when
    // the folder is empty, where the loop would pass without checking anything.
    ASSERT_EQ (layouts.size(), 160) << "119 module and device panels, 9 more modules', 13 point lists of modules and 19 cards'";

    for (const auto& layout : layouts)
    {
        // The resource name is the file name with its dot replaced by an underscore:
        // Tavrin_Summer_0.xml becomes Tavrin_Summer_0_xml.
        const auto resource = layout.getFileNameWithoutExtension() + "_xml";
        XExpandableControlPanelContainer panel;
        // Starts before the load, so that messages written while the layout is read are caught.
        XLogCapture log (1);

        // Cuts at the first and the last underscore and keeps those between: Tavrin_Summer_0_xml
        // gives Summer_0, the form used in the list above.
        const auto panelName = resource.fromFirstOccurrenceOf ("_", false, false).upToLastOccurrenceOf ("_", false, false);
        ASSERT_TRUE (panel.XloadContainerXMLFromResource (resource)) << resource;
        // Works in both directions: a listed panel must have no controls, and a panel that is not
        // listed must have at least one.
        EXPECT_EQ (controlsOf (panel).isEmpty(), pointListsOnly.contains (panelName)) << resource;
        EXPECT_GT (panel.XgetChildCount(), 0) << resource;
        EXPECT_TRUE (log.getMessages().isEmpty()) << resource << ": " << log.getMessages().joinIntoString (" | ");
    }
}

TEST_F (ControlPanels, EveryPlaceableModuleOpensItsPanelOnADoubleClick)
{
    XregisterCanvasClasses();
    XregisterControlWidgetClasses();
    // Collects the names that were really opened, for the check after the loops.
    juce::StringArray walked;

    for (const auto* document : { "TavrinDSPComponentConf.xml", "TavrinCTLComponentConf.xml" })
    {
        // parseXML gives null for a file that is missing or malformed, which the next line turns
        // into a failure naming the document.
        const auto library = juce::parseXML (juce::File (HARBORLINE_RESOURCES_DIR).getChildFile ("definitions").getChildFile (document));
        ASSERT_NE (library, nullptr) << document;

        for (auto* definition : library->getChildByName ("LIBRARY")->getChildIterator())
        {
            // Hidden and obsolete definitions are not offered for placing, and either of two
            // attributes can hide one.
            if (definition->getStringAttribute ("HIDDEN") == "TRUE" || definition->getStringAttribute ("CAT1") == "HIDDEN"
                || definition->getStringAttribute ("OBSOLETE") == "TRUE")
                continue;

            // Byte blocks take no control: a module of nothing else lists its points alone.
            bool operable = false;

            // One parameter of another value type than 4 is enough. A parameter without a VT
            // attribute reads as 0 and therefore counts as operable.
            for (auto* parameter : definition->getChildIterator())
                operable = operable || (parameter->getTagName().endsWith ("_PARAMETER") && parameter->getIntAttribute ("VT") != 4);

            const auto name = definition->getStringAttribute ("NAME");
            // All modules go to the same position and cover one another, so the double click below
            // is sent to the view itself and not to a point on the canvas.
            auto* module = addModule (definition->getIntAttribute ("ID"));
            ASSERT_NE (module, nullptr) << name;
            const auto id = module->XgetComponentID();

            XGUISizableComponent* shown = nullptr;

            // Finds the view that belongs to this module by its data model.
            for (auto* object : root.XgetEditor()->getCanvasChildren())
                if (object->XgetDataModel() == module)
                    shown = dynamic_cast<XGUISizableComponent*> (object);

            ASSERT_NE (shown, nullptr) << name;
            const auto at = shown->getLocalBounds().getCentre().toFloat();
            // The event carries a click count of 2 and goes straight to the handler, the way a
            // user opens a panel from the canvas.
            shown->mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                                       juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                       shown, shown, juce::Time::getCurrentTime(), at,
                                                       juce::Time::getCurrentTime(), 2, false));

            EXPECT_TRUE (boxes.shown.empty()) << name << ": " << (boxes.shown.empty() ? "" : boxes.shown.back().message);
            auto* panel = root.getControlPanel ((juce::int16) id);
            ASSERT_NE (panel, nullptr) << name;
            // Both directions again: controls must be there when the definition has an operable
            // parameter and must be missing when it has none.
            EXPECT_EQ (controlsOf (*shownBy (panel)).isEmpty(), ! operable) << name;

            // Every control is drawn whole inside the panel's canvas (a meter draws taller than most controls).
            const juce::Rectangle<int> canvas (shownBy (panel)->XgetContainerWidth(), shownBy (panel)->XgetContainerHeight());

            // Takes all child components of the display and not just the canvas objects, so
            // anything drawn beside the controls has to fit as well.
            for (auto* drawn : panel->getDisplay()->getChildren())
                EXPECT_TRUE (canvas.contains (drawn->getBounds())) << name << ": " << drawn->getName() << " at "
                                                                   << drawn->getBounds().toString() << " in " << canvas.toString();

            EXPECT_TRUE (boxes.shown.empty()) << name << ": " << (boxes.shown.empty() ? "" : boxes.shown.back().message);
            // Keeps the boxes of one failing module from failing those after it.
            boxes.shown.clear();
            walked.add (name);
        }
    }

    // Among them the IO modules and filters whose panels came last, control-logic blocks, and the gates,
    // the summer and the byte-stream blocks, which show nothing but their points.
    for (const auto* name : { "InDigi_0", "OutDigi0", "InNLog_0", "OutNLog0", "InXLog_0", "InCtrl_0", "OutCtrl0",
                              "FIR____0", "FIRCoef0", "PEQ____0", "NADD___C", "UISLID_C", "Summer_0", "AND____0",
                              "NOT____0", "XNOR___0", "BCONST_C", "BSTORE_C" })
        EXPECT_TRUE (walked.contains (name)) << name;
}

TEST_F (ControlPanels, EveryLibraryControlArrivesOnAWebPageAsTheKindItsDefinitionNames)
{
    XregisterCanvasClasses();
    XregisterControlWidgetClasses();
    using Thumb = XControlSliderThumb;

    auto page = createObjectAs<XControlPanelWebContainer> (130015);
    ASSERT_NE (page, nullptr);
    page->XsetContainerSize (1200, 900);
    XControlPanelEditor editor (page.get());
    // The editor gets the page's size, so the drop points below mean the same on both.
    editor.setBounds (0, 0, 1200, 900);
    // The host shows the editor but does not own it. The editor is a local and leaves the host
    // when it is destroyed.
    host.addAndMakeVisible (editor);
    editor.XinstantiateContainerGUIComponent();

    // Selects the pair of model and widget classes to check, because the kind numbers start again
    // at 1 in each family.
    enum Family { dial, button, meter };
    struct Case { const char* name; int typeID; Family family; int kind; int drawnThumb; };

    // The thumb that shows the kind is drawn; 0 for the option box, which has none.
    const Case cases[] {
        { "Dial", 112000, dial, 1, Thumb::rotaryDial },             { "TextDial", 112009, dial, 4, Thumb::textDialBar },
        { "CompactDial", 112021, dial, 8, Thumb::compactDial },     { "UpDownDial", 112013, dial, 5, Thumb::upButton },
        { "UpDownScaleDial", 112014, dial, 6, Thumb::scaleFive },   { "OptionDial", 112011, dial, 7, 0 },
        { "VerticalSlider", 112001, dial, 2, Thumb::verticalKnob }, { "HorizontalSlider", 112002, dial, 3, Thumb::horizontalKnob },
        { "ActionButton", 112017, button, 1, 0 },       { "ActionRoundButton", 112020, button, 3, 0 },
        { "ToggleButton", 112005, button, 4, 0 },       { "ToggleColorButton", 112019, button, 5, 0 },
        { "ToggleRoundButton", 112018, button, 6, 0 },
        { "VerticalMeter", 112003, meter, 1, 0 },       { "HorizontalMeter", 112004, meter, 2, 0 },
        { "VerticalPeakMeter", 112007, meter, 3, 0 },   { "HorizontalPeakMeter", 112008, meter, 4, 0 },
    };

    // The drops are 60 apart in one row. The last of the 17 lands at x 970, still on the 1200 wide
    // page.
    int x = 10;

    for (const auto& c : cases)
    {
        auto* definition = XDefinitionLibraryManager::XgetInstance().XgetDefinition (c.typeID);
        ASSERT_NE (definition, nullptr) << c.name;
        EXPECT_EQ (definition->XgetName(), c.name);

        // The data is reference counted and is held by the juce::var below, so it is not deleted
        // here.
        auto* data = new XDragAndDropData (XControlPanelEditor::controlKind);
        data->XsetObject (definition);
        editor.itemDropped ({ juce::var (data), nullptr, { x, 300 } });
        x += 60;

        // A drop leaves the new control as the sole selected one, which is how the test gets hold
        // of it.
        ASSERT_EQ (editor.getSelectedComponents().size(), 1) << c.name << ": not placed";
        auto* widget = editor.getSelectedComponents().getFirst();
        auto* model = widget->XgetDataModel();

        switch (c.family)
        {
            case dial:
            {
                auto* placed = dynamic_cast<XControlDialComponent*> (model);
                auto* shown = dynamic_cast<XGUIControlDialComponent*> (widget);
                // The model and its widget are both cast, since a wrong class on either side means
                // the definition led to the wrong kind.
                ASSERT_TRUE (placed != nullptr && shown != nullptr) << c.name;
                EXPECT_EQ (placed->getDialKind(), c.kind) << c.name;
                EXPECT_EQ (shown->getDialType(), c.kind) << c.name;

                // The thumb belongs to one way of drawing the dial, so its presence shows that the
                // widget was built for this kind. The option box stands in where there is no
                // thumb.
                if (c.drawnThumb != 0)
                    EXPECT_NE (shown->getThumb (c.drawnThumb), nullptr) << c.name;
                else
                    EXPECT_NE (shown->getOptionBox(), nullptr) << c.name;

                // Kind 3 is the horizontal slider, so the placed model has to be wider than it is
                // high.
                if (c.kind == 3)
                    EXPECT_GT (placed->getWidth(), placed->getHeight()) << c.name << " lies on its side";
                break;
            }

            case button:
            {
                auto* placed = dynamic_cast<XControlButtonComponent*> (model);
                auto* shown = dynamic_cast<XGUIControlButtonComponent*> (widget);
                ASSERT_TRUE (placed != nullptr && shown != nullptr) << c.name;
                EXPECT_EQ (placed->getButtonKind(), c.kind) << c.name;
                EXPECT_EQ (shown->getButtonType(), c.kind) << c.name;
                break;
            }

            case meter:
            {
                auto* placed = dynamic_cast<XControlMeterComponent*> (model);
                auto* shown = dynamic_cast<XGUIControlMeterComponent*> (widget);
                ASSERT_TRUE (placed != nullptr && shown != nullptr) << c.name;
                EXPECT_EQ (placed->getMeterKind(), c.kind) << c.name;
                // Of the four meter kinds, 2 and 4 lie on their side.
                const bool horizontal = c.kind == 2 || c.kind == 4;
                EXPECT_EQ (placed->getWidth() > placed->getHeight(), horizontal) << c.name;
                // Segments lie across the meter: in an upright one they are wider than high, in a
                // horizontal one higher than wide.
                EXPECT_EQ (shown->getSegmentWidth() > shown->getSegmentHeight(), ! horizontal) << c.name << ": segments";
                break;
            }
        }
    }

    // Each case has added exactly one control, 17 in all.
    EXPECT_EQ (page->XgetChildCount(), (int) std::size (cases));
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (ControlPanels, APresetMarksTheModulesHoldingItAndOneThousandClears)
{
    XregisterCanvasClasses();
    // A failed addModule gives null, which the cast passes on to the assertions below.
    auto* holding = dynamic_cast<XCompilableComponent*> (addModule (trim, 100, 100));
    auto* notHolding = dynamic_cast<XCompilableComponent*> (addModule (peq, 300, 100));
    ASSERT_NE (holding, nullptr);
    ASSERT_NE (notHolding, nullptr);
    // The first argument is the preset, 5. The other module gets no value for it.
    ASSERT_TRUE (holding->XsetPresetValue (5, 0, 0, 0, 0, 3));

    // Searches the canvas anew on each call and gives null when no view shows the model. The two
    // assertions after it allow the later checks to use the result directly.
    const auto viewOf = [this] (const XComponent* model) -> XGUIComponent*
    {
        for (auto* object : root.XgetEditor()->getCanvasChildren())
            if (object->XgetDataModel() == model)
                return object;

        return nullptr;
    };

    ASSERT_NE (viewOf (holding), nullptr);
    ASSERT_NE (viewOf (notHolding), nullptr);

    root.XsetPresetIndex (5);
    EXPECT_TRUE (viewOf (holding)->isMarked());
    EXPECT_FALSE (viewOf (notHolding)->isMarked());

    // Neither module holds preset 6, so choosing it must also take away the mark left by preset 5.
    root.XsetPresetIndex (6);
    EXPECT_FALSE (viewOf (holding)->isMarked());

    // Marks the module again first, so that 1000 has a mark to clear.
    root.XsetPresetIndex (5);
    root.XsetPresetIndex (1000);
    EXPECT_FALSE (viewOf (holding)->isMarked()) << "1000 clears";
}


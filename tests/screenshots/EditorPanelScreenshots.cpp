#include "ScreenshotEditorClasses.h"
#include "ScreenshotRegistry.h"
#include "XComponentTestObjects.h"
#include "XProjectDevices.h"
#include "XScopedClassRegistration.h"
#include "XScopedShippedDefinitions.h"

#include "compile/XSchematicContainer.h"
#include "containers/XProjectContainer.h"
#include "devices/XDravikControlDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "gui/canvas/XGUIDSPModuleComponent.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/DevicePageRequest.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XControlPanel.h"
#include "gui/editors/XEditorClipboard.h"
#include "gui/editors/XEditorPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/views/XGUIControlButtonComponent.h"
#include "gui/views/XGUIControlDialComponent.h"
#include "gui/views/XGUIControlMeterComponent.h"
#include "gui/views/XDravikDSPDeviceGUIComponent.h"
#include "gui/views/XGUIDrawingLabelComponent.h"
#include "gui/widgets/XMouseMoveEventFilter.h"
#include "gui/widgets/XTitleBar.h"
#include "model/XNamedComponent.h"

namespace
{
    template <typename Widget>
    XObjectClassRegistry::XCreator makeWidgetCreator()
    {
        return [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            return std::make_unique<Widget> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
        };
    }

    constexpr int rack2U = 701008, rack1U = 701001, parametricEqualiser = 1;

    /** A project with rack DSP devices, shown in a top-level editor panel as the main window shows it. */
    class PanelWindow final : public juce::Component
    {
    public:
        PanelWindow()
        {
            registerEditorScreenshotClassesOnce();
            XGUIStyle::XbuildSharedResources();
            project->XsetName ("Harbour Hall");
            setSize (1000, 660);
            addAndMakeVisible (*root);
            root->setBounds (getLocalBounds());
            root->getTitleBar()->XsetTitle ("Harbour Hall");
            root->XsetEditor (new XProjectEditor (project.get()));
            root->XsetActive (true);
        }

        ~PanelWindow() override
        {
            // The panels show the project's containers: they go first.
            root.reset();
            project.reset();
            XMouseMoveEventFilter::XdeleteInstance();
            XEditorClipboard::getInstance().XclearClipboard();
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
            XGUIStyle::XreleaseSharedResources();
        }

        /** A rack DSP device of the model at (x, y) on the system view, with its default schematic. */
        XDravikDSPDevice* addDevice (int typeID, const juce::String& name, int x, int y)
        {
            return addProjectDevice<XDravikDSPDevice> (*project, typeID, name, x, y);
        }

        /** Opens the device's schematic in a child panel of the project panel. */
        XEditorPanel* open (XDravikDSPDevice* device)
        {
            if (device == nullptr)
                return nullptr;

            const auto id = device->XBaseObject::XgetComponentID();
            root->XeditContainerRequest (id, 0, device, 0);
            return root->getChildEditorPanel (id);
        }

        std::unique_ptr<XProjectContainer> project = std::make_unique<XProjectContainer>();
        std::unique_ptr<XEditorPanel> root = std::make_unique<XEditorPanel> (nullptr);

    private:
        XScopedShippedDefinitions definitions;

        // The widgets of the parameter panels.
        XScopedClassRegistration dials { "XGUIControlDialComponent", makeWidgetCreator<XGUIControlDialComponent>() };
        XScopedClassRegistration buttons { "XGUIControlButtonComponent", makeWidgetCreator<XGUIControlButtonComponent>() };
        XScopedClassRegistration meters { "XGUIControlMeterComponent", makeWidgetCreator<XGUIControlMeterComponent>() };
        XScopedClassRegistration labels { "XGUIDrawingLabelComponent", makeWidgetCreator<XGUIDrawingLabelComponent>() };
    };

    /** The first module of the definition on the schematic, or null. */
    XComponent* findModule (XEditorPanel& schematicPanel, int typeID)
    {
        auto* editor = schematicPanel.XgetEditor();
        auto* schematic = editor != nullptr ? editor->getShownContainer() : nullptr;
        int index = 0;

        while (auto* child = schematic != nullptr ? schematic->XgetNextChild (index) : nullptr)
            if (child->XgetObjectTypeID() == typeID)
                return dynamic_cast<XComponent*> (child);

        return nullptr;
    }

    /** Two device schematics tiled side by side in the project panel. */
    const ScreenshotRegistration tiled ("editors_panels_nested_tiled", []
    {
        auto window = std::make_unique<PanelWindow>();
        window->open (window->addDevice (rack2U, "Stage Rack", 60, 60));
        window->open (window->addDevice (rack1U, "Foyer Rack", 320, 60));
        window->root->XtileChildPanels();
        return window;
    });

    /** One device schematic maximised over the project panel, the other behind it. */
    const ScreenshotRegistration maximised ("editors_panels_nested_maximised", []
    {
        auto window = std::make_unique<PanelWindow>();
        window->open (window->addDevice (rack1U, "Foyer Rack", 320, 60));

        if (auto* panel = window->open (window->addDevice (rack2U, "Stage Rack", 60, 60)))
            panel->XtitleButtonActionHandler (XTitleBar::maximiseButton);

        return window;
    });

    /** A device schematic with the parameter panel of an equaliser placed on it, in design mode. */
    const ScreenshotRegistration controlPanel ("editors_panels_control_panel", []
    {
        auto window = std::make_unique<PanelWindow>();
        auto* panel = window->open (window->addDevice (rack2U, "Stage Rack", 60, 60));

        if (panel != nullptr)
        {
            panel->XsetPanelBounds (20, 40, 900, 560);

            if (auto* editor = panel->XgetEditor())
            {
                auto created = XBaseObject::XcreateObject (parametricEqualiser, dynamic_cast<XBaseObject*> (editor->getShownContainer()));

                if (auto* module = dynamic_cast<XNamedComponent*> (created.get()))
                {
                    module->XsetName ("Stage EQ");
                    module->setPosition (400, 200);
                    std::unique_ptr<XBaseObject> placed (std::move (created));
                    editor->XdropOrPasteComponentToContainer (placed);
                }
            }

            if (auto* module = findModule (*panel, parametricEqualiser))
                panel->XeditDSPParameterRequest (module->XgetComponentID(), module);
        }

        return window;
    });
}

namespace
{
    constexpr int lumora = 701013, firFilter = 65, digitalInput = 116, analogInputCard = 65527;

    /** The rack's block on the project's system view. */
    XDravikDSPDeviceGUIComponent* blockOf (PanelWindow& window, XDravikDSPDevice* device)
    {
        if (auto* editor = window.root->XgetEditor())
            for (auto* object : editor->getCanvasChildren())
                if (object->XgetDataModel() == device)
                    return dynamic_cast<XDravikDSPDeviceGUIComponent*> (object);

        return nullptr;
    }

    /** Rack blocks with option cards: slot labels beside each card's pins, a card of one point among them. */
    const ScreenshotRegistration rackCards ("editors_project_racks_with_option_cards", []
    {
        constexpr int analogIn4 = 600100, analogOut4 = 600101, gpioIn8 = 600106, serial1 = 600110, gpioVoltageIn8 = 600108;
        auto window = std::make_unique<PanelWindow>();
        auto* stage = window->addDevice (rack2U, "Stage Rack", 20, 40);
        auto* foyer = window->addDevice (rack1U, "Foyer Rack", 320, 40);

        for (const auto& [slot, card] : { std::pair { 0, analogIn4 }, { 1, analogOut4 }, { 5, gpioIn8 }, { 6, serial1 }, { 7, gpioVoltageIn8 } })
            stage->XsetSlotCardByID (slot, card);

        for (const auto& [slot, card] : { std::pair { 0, serial1 }, { 1, analogIn4 } })
            foyer->XsetSlotCardByID (slot, card);

        for (auto* rack : { stage, foyer })
            if (auto* block = blockOf (*window, rack))
                block->XobtainDataFromModel();

        return window;
    });

    /** The project's controller, opened by the rack block's "Edit Project Universal Controller Configuration". */
    const ScreenshotRegistration controller ("editors_panels_project_controller", []
    {
        auto window = std::make_unique<PanelWindow>();
        auto* rack = window->addDevice (rack2U, "Stage Rack", 20, 60);
        rack->setProjectRole (XBaseDevice::controllerRole, true);
        rack->setSize (240, 200);

        if (auto* block = blockOf (*window, rack))
        {
            block->XobtainDataFromModel();
            block->XperformPopupAction (XDravikDSPDeviceGUIComponent::controllerPageItem);
        }

        if (auto* child = window->root->getChildEditorPanel (DevicePageRequest::controllerEditorID))
            child->XsetPanelBounds (300, 60, 640, 420);

        return window;
    });

    /** The rack's CAN bus controller and an attached touch panel's design, opened from the rack's block. */
    const ScreenshotRegistration rackPages ("editors_panels_rack_can_controller_and_panel_design", []
    {
        auto window = std::make_unique<PanelWindow>();
        auto* rack = window->addDevice (rack2U, "Stage Rack", 20, 60);
        rack->setSize (200, 220);
        auto* panel = addProjectDevice<XDravikControlDevice> (*window->project, lumora, "Lobby Panel", 20, 320);
        rack->XaddControlDevice (panel);

        if (auto* block = blockOf (*window, rack))
        {
            block->XobtainDataFromModel();
            window->root->XgetEditor()->XguiComponentPageRequestHandler (block, DevicePageRequest::canControllerPage);
            block->openAssociatedPanel (1);
        }

        if (auto* can = window->root->getChildEditorPanel ((1u << 16) + rack->XBaseObject::XgetComponentID()))
            can->XsetPanelBounds (240, 40, 500, 300);

        if (auto* design = window->root->getChildEditorPanel (panel->XBaseObject::XgetComponentID()))
            design->XsetPanelBounds (230, 300, 765, 350);

        // The page lists lay their trees out on the message loop.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return window;
    });

    /** A touch panel's design opened for the first time from the rack's block, in the project
        panel as an 800 x 600 window shows it between its side columns: the page list below the
        design's title bar. */
    const ScreenshotRegistration smallScreenDesign ("editors_panels_touch_panel_design_at_800_by_600", []
    {
        auto window = std::make_unique<PanelWindow>();
        window->setSize (296, 560);
        window->root->setBounds (window->getLocalBounds());
        // The blocks lie right of what the narrow panel shows, so that the design covers none of their texts.
        auto* rack = window->addDevice (rack2U, "Stage Rack", 420, 20);
        auto* panel = addProjectDevice<XDravikControlDevice> (*window->project, lumora, "Lobby Panel", 420, 300);
        rack->XaddControlDevice (panel);

        if (auto* block = blockOf (*window, rack))
        {
            block->XobtainDataFromModel();
            block->openAssociatedPanel (1);
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return window;
    });

    /** The component library beside the project panel after a touch panel's design was opened, the rack's
        schematic opened over it, and the design opened again: the library lists the panel controls. */
    class ReopenedDesignWithLibrary final : public juce::Component
    {
    public:
        ReopenedDesignWithLibrary()
        {
            setSize (1240, 660);
            addAndMakeVisible (*window);
            window->setBounds (240, 0, 1000, 660);
            window->root->XaddPanelListener (&activation);

            auto* rack = window->addDevice (rack2U, "Stage Rack", 20, 60);
            rack->setSize (200, 220);
            auto* panel = addProjectDevice<XDravikControlDevice> (*window->project, lumora, "Lobby Panel", 20, 320);
            rack->XaddControlDevice (panel);

            if (auto* block = blockOf (*window, rack))
            {
                block->XobtainDataFromModel();
                block->openAssociatedPanel (1);

                if (auto* schematic = window->open (rack))
                    schematic->XsetPanelBounds (240, 40, 700, 400);

                block->openAssociatedPanel (1);
            }

            if (auto* design = window->root->getChildEditorPanel (panel->XBaseObject::XgetComponentID()))
                design->XsetPanelBounds (260, 260, 700, 380);

            auto& library = XComponentSelectionPanel::XgetInstance();
            addAndMakeVisible (library);
            library.setBounds (0, 0, 240, 660);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        ~ReopenedDesignWithLibrary() override
        {
            window->root->XremovePanelListener (&activation);
            removeChildComponent (&XComponentSelectionPanel::XgetInstance());
        }

    private:
        /** What the main window does with a panel's activation request. */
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

        std::unique_ptr<PanelWindow> window = std::make_unique<PanelWindow>();
        Activation activation { *window->root };
    };

    const ScreenshotRegistration reopenedDesign ("editors_panels_reopened_panel_design_with_library",
                                                 [] { return std::make_unique<ReopenedDesignWithLibrary>(); });

    /** A double-clicked analog input card of a rack design: its mic/line pre panel. */
    const ScreenshotRegistration cardPanel ("editors_panels_card_mic_pre_panel", []
    {
        auto window = std::make_unique<PanelWindow>();
        auto* rack = window->addDevice (rack2U, "Stage Rack", 60, 60);
        auto* panel = window->open (rack);

        if (panel == nullptr)
            return window;

        panel->XsetPanelBounds (20, 40, 940, 580);

        if (auto* schematic = dynamic_cast<XSchematicContainer*> (panel->XgetEditor()->getShownContainer()))
            schematic->XreplaceCardModuleToSchematic (analogInputCard, 2, 8);

        for (auto* object : panel->XgetEditor()->getCanvasChildren())
            if (object->XgetDataModel() != nullptr && object->XgetDataModel()->XgetObjectTypeID() == analogInputCard)
                panel->XgetEditor()->XguiComponentOpenRequestHandler (object);

        return window;
    });

    /** The panels of a digital input and a FIR filter placed on a rack design. */
    const ScreenshotRegistration modulePanels ("editors_panels_digital_input_and_fir_panels", []
    {
        auto window = std::make_unique<PanelWindow>();
        auto* panel = window->open (window->addDevice (rack2U, "Stage Rack", 60, 60));

        if (panel == nullptr)
            return window;

        panel->XsetPanelBounds (20, 40, 940, 580);
        auto* editor = panel->XgetEditor();
        juce::Array<XComponent*> opened;
        int y = 150;

        for (const auto typeID : { digitalInput, firFilter })
        {
            auto created = XBaseObject::XcreateObject (typeID, dynamic_cast<XBaseObject*> (editor->getShownContainer()));

            if (auto* module = dynamic_cast<XNamedComponent*> (created.get()))
            {
                module->XsetName (typeID == firFilter ? "Stage FIR" : "AES In");
                module->setPosition (300, y);
                y += 200;
                std::unique_ptr<XBaseObject> placed (std::move (created));
                editor->XdropOrPasteComponentToContainer (placed);
            }

            if (auto* module = findModule (*panel, typeID))
            {
                panel->XeditDSPParameterRequest (module->XgetComponentID(), module);
                opened.add (module);
            }
        }

        // A panel opens over its module: the two blocks step aside, below the output column, so that
        // panels and blocks both read.
        std::function<void (juce::Component&)> moveBlocks = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                auto* block = dynamic_cast<XGUIDSPModuleComponent*> (child);

                if (block != nullptr && opened.contains (block->XgetDataModel()))
                    child->setTopLeftPosition (662, 400 + 80 * opened.indexOf (block->XgetDataModel()));
                else
                    moveBlocks (*child);
            }
        };
        moveBlocks (*panel);

        return window;
    });
}

#include "ScreenshotEditorClasses.h"
#include "ScreenshotRegistry.h"
#include "XComponentTestObjects.h"
#include "XScopedClassRegistration.h"
#include "XScopedShippedDefinitions.h"

#include "compile/XSchematicContainer.h"
#include "containers/XProjectContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XControlPanel.h"
#include "gui/editors/XEditorClipboard.h"
#include "gui/editors/XEditorPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/views/XGUIControlButtonComponent.h"
#include "gui/views/XGUIControlDialComponent.h"
#include "gui/views/XGUIControlMeterComponent.h"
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
            auto created = createObjectAs<XDravikDSPDevice> (typeID, project.get());

            if (created == nullptr)
                return nullptr;

            auto* device = created.get();
            device->XsetName (name);
            device->setPosition (x, y);
            device->XreConstructIOPointsFromDefinition();
            project->XaddChild (std::move (created));
            device->XcreateDefaultChild();
            return device;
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

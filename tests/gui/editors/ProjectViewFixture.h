#pragma once

#include "PanelTestHelpers.h"
#include "XComponentTestObjects.h"
#include "XFakeCanvasDialogLauncher.h"
#include "XFakeMessageBoxPresenter.h"
#include "XProjectDevices.h"
#include "XScopedShippedDefinitions.h"
#include "XScopedTextTables.h"
#include "XSettingsSandbox.h"
#include "../widgets/WidgetTestHelpers.h"

#include "compile/XCompileClasses.h"
#include "compile/XSchematicContainer.h"
#include "containers/XContainerClasses.h"
#include "containers/XProjectContainer.h"
#include "controllogic/XControlLogicClasses.h"
#include "devices/XDeviceClasses.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUISizableComponent.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/editors/XEditorPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/views/XControlWidgetClasses.h"
#include "gui/views/XSystemViewClasses.h"
#include "gui/widgets/XMouseMoveEventFilter.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"
#include "schematic/XDSPModuleComponent.h"
#include "schematic/XSchematicClasses.h"

/**
    A user's project from the shipped definitions: its devices on the system
    view of the project editor, in the project's top-level panel, with the
    English texts, a message box presenter that notes every box and a dialog
    launcher that notes every dialog asked for. Tests drive it as a user
    does: clicks and double-clicks on the canvas, menu items and buttons.
*/
class ProjectViewFixture : public ::testing::Test
{
protected:
    ProjectViewFixture()
    {
        static const bool registered = []
        {
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterCanvasClasses();
            XregisterSchematicClasses();
            XregisterCompileClasses();
            XregisterControlLogicClasses();
            XregisterPanelClasses();
            XregisterDeviceClasses();
            XregisterSystemViewClasses();
            XregisterControlWidgetClasses();
            XregisterEditorClasses();
            return true;
        }();
        juce::ignoreUnused (registered);

        project = createObjectAs<XProjectContainer> (130001);
        XGUIStyle::XbuildSharedResources();
        host.addAndMakeVisible (*root);
        root->setBounds (0, 0, 1000, 700);
    }

    ~ProjectViewFixture() override
    {
        // The panels show the project's containers: they go first.
        root.reset();
        project.reset();
        XMouseMoveEventFilter::XdeleteInstance();
        XObjectPropertyPanel::XdeleteInstance();
        XComponentSelectionPanel::XdeleteInstance();
        XGUIStyle::XreleaseSharedResources();
    }

    /** A device of the model on the system view, with its default design. */
    template <typename Device>
    Device* addDevice (int typeID, const juce::String& name, int x, int y)
    {
        return addProjectDevice<Device> (*project, typeID, name, x, y);
    }

    /** Shows the project in the panel, as opening it does. */
    void openProject()
    {
        root->XsetEditor (new XProjectEditor (project.get()));
    }

    /** A DSP module of the type in the design, at the point, with its current values. */
    static XDSPModuleComponent* addModuleTo (XSchematicContainer& design, int typeID, juce::Point<int> at)
    {
        auto created = XBaseObject::XcreateObject (typeID, &design, nullptr);
        auto* module = dynamic_cast<XDSPModuleComponent*> (created.get());

        if (module == nullptr)
            return nullptr;

        module->setPosition (at.x, at.y);
        module->xreGenerateCurrentValueList (true, false, 0);
        design.XaddChild (std::move (created));
        return module;
    }

    /** The device's design (or pages) in its panel, opened by a double click on the device's block. */
    XEditorPanel* openDesignOf (XComponent& device)
    {
        auto* block = shownObjectOf<juce::Component> (*root, &device);

        if (block == nullptr)
            return nullptr;

        doubleClick (*block);
        return root->getChildEditorPanel (device.XgetComponentID());
    }

    /** The canvas object of the model in the panel's editor. */
    template <typename Shown>
    static Shown* shownObjectOf (XEditorPanel& panel, const XComponent* model)
    {
        if (auto* editor = panel.XgetEditor())
            for (auto* object : editor->getCanvasChildren())
                if (object->XgetDataModel() == model)
                    return dynamic_cast<Shown*> (object);

        return nullptr;
    }

    /** A left click on a canvas object, which selects it. */
    static void click (juce::Component& object)
    {
        const auto at = object.getLocalBounds().getCentre().toFloat();
        object.mouseDown (mouseEventAt (object, at, juce::ModifierKeys::leftButtonModifier));
        object.mouseUp (mouseEventAt (object, at, {}));
    }

    static void doubleClick (juce::Component& object)
    {
        const auto at = object.getLocalBounds().getCentre().toFloat();
        object.mouseDoubleClick (mouseEventAt (object, at, juce::ModifierKeys::leftButtonModifier));
    }

    static juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent (source, at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                                 juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    }

    /** The title of a panel, or "(none)". */
    static juce::String titleOf (XBaseTitleBarPanel* panel)
    {
        struct TitleOf : XTitleBar
        {
            static juce::String of (const XTitleBar& bar) { return (bar.*(&TitleOf::getTitle))(); }
        };

        return panel != nullptr && panel->getTitleBar() != nullptr ? TitleOf::of (*panel->getTitleBar()) : juce::String ("(none)");
    }

    XScopedTextTables texts;
    XSettingsSandbox sandbox;
    XScopedShippedDefinitions definitions;
    XFakeMessageBoxPresenter boxes;
    XFakeCanvasDialogLauncher dialogs;
    XPanelHost host;
    std::unique_ptr<XProjectContainer> project;
    std::unique_ptr<XEditorPanel> root = std::make_unique<XEditorPanel> (nullptr);
};

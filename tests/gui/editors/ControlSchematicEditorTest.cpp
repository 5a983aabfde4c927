/*
 * Tests the control-schematic editor in two ways: through the editor that a project's control
 * schematic creates for itself, and through a simulated drag of a library block onto an editor
 * built directly. The fixture registers the class families, loads the shipped definitions and then
 * builds a project, whose schematic both tests work on. The drop test follows one payload from
 * acceptance to the finished child block, then checks which drags are refused.
 */
#include "EditorFixture.h"
#include "XScopedShippedDefinitions.h"

#include "compile/XCompileClasses.h"
#include "containers/XProjectContainer.h"
#include "controllogic/XCTLModuleComponent.h"
#include "controllogic/XControlLogicClasses.h"
#include "controllogic/XControlSchematicContainer.h"
#include "devices/XDeviceClasses.h"
#include "gui/editors/XControlSchematicEditor.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDefinitionLibraryManager.h"
#include "panels/XPanelClasses.h"
#include "schematic/XSchematicClasses.h"

namespace
{
    class ControlSchematicEditorTest : public EditorFixture
    {
    protected:
        /** Before the project, which makes its control schematic through the factory. */
        static bool registerClassesOnce()
        {
            // A function-local static runs the lambda on the first call only, so later fixtures in
            // the same process don't register the classes again.
            static const bool registered = []
            {
                XregisterSchematicClasses();
                XregisterCompileClasses();
                XregisterControlLogicClasses();
                XregisterPanelClasses();
                XregisterDeviceClasses();
                XregisterEditorClasses();
                return true;
            }();
            return registered;
        }

        // The editor pointer belongs to the base fixture and would outlive this class's members.
        // Resetting it here destroys the editor while the project and the schematic it shows still
        // exist.
        ~ControlSchematicEditorTest() override     { editor.reset(); }

        XControlSchematicContainer* controlSchematic() const
        {
            return dynamic_cast<XControlSchematicContainer*> (project->getControlSchematic());
        }

        /** The first block definition of the shipped control-logic library with points. */
        static XDSPModuleDefinition* findBlockDefinition()
        {
            // Tries ids 800000 to 800099 in ascending order. A null result or a definition of
            // another type fails the cast and is passed over; null comes back if none fits, which
            // the caller asserts against.
            auto& manager = XDefinitionLibraryManager::XgetInstance();

            for (int id = 800000; id < 800100; ++id)
                if (auto* definition = dynamic_cast<XDSPModuleDefinition*> (manager.XgetDefinition (id)))
                    return definition;

            return nullptr;
        }

        // Members initialise in declaration order, so this one must stay above the project:
        // registration and definitions come first, and destruction runs in reverse.
        bool controlClassesRegistered = registerClassesOnce();
        XScopedShippedDefinitions definitions;
        std::unique_ptr<XProjectContainer> project = std::make_unique<XProjectContainer>();
    };
}

TEST_F (ControlSchematicEditorTest, ControlSchematicAsksTheFactoryForItsEditor)
{
    ASSERT_NE (controlSchematic(), nullptr);
    int kind = 0;
    // Owns the created editor and deletes it when the test body ends, before the fixture releases
    // the project.
    juce::OwnedArray<XBaseObject> editors;

    ASSERT_TRUE (controlSchematic()->XcreateObjectEditor (nullptr, kind, editors));
    ASSERT_EQ (editors.size(), 1);
    auto* created = dynamic_cast<XControlSchematicEditor*> (editors[0]);
    ASSERT_NE (created, nullptr);
    EXPECT_TRUE (created->isZoomable());
    EXPECT_EQ (created->getShownContainer(), controlSchematic());
}

TEST_F (ControlSchematicEditorTest, DroppedBlockIsNamedSnappedAndGetsItsPoints)
{
    ASSERT_TRUE (definitions.isLoaded());
    auto* definition = findBlockDefinition();
    ASSERT_NE (definition, nullptr);
    auto* schematic = controlSchematic();
    ASSERT_NE (schematic, nullptr);

    auto* created = new XControlSchematicEditor (schematic);
    editor.reset (created);
    created->setBounds (0, 0, 700, 700);
    parent.addAndMakeVisible (*created);
    created->XinstantiateContainerGUIComponent();

    juce::ReferenceCountedObjectPtr<XDragAndDropData> data (new XDragAndDropData (XControlSchematicEditor::blockKind));
    data->XsetObject (static_cast<XObjectDefinition*> (definition));
    // Neither coordinate is a multiple of 10 (123 leaves 3, 77 leaves 7), so a block left at the
    // raw drop point would fail the grid checks below.
    const juce::DragAndDropTarget::SourceDetails details (juce::var (data.get()), nullptr, { 123, 77 });

    ASSERT_TRUE (created->isInterestedInDragSource (details));
    created->itemDropped (details);

    ASSERT_EQ (schematic->XgetChildCount(), 1);
    int index = 0;
    auto* block = dynamic_cast<XCTLModuleComponent*> (schematic->XgetNextChild (index));
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (block->XgetName(), definition->XgetName());
    EXPECT_EQ (block->getX() % 10, 0);
    EXPECT_EQ (block->getY() % 10, 0);
    EXPECT_GT (block->getInputPoints().size() + block->getOutputPoints().size(), 0) << "points from the definition";

    juce::ReferenceCountedObjectPtr<XDragAndDropData> module (new XDragAndDropData (4));
    EXPECT_FALSE (created->isInterestedInDragSource ({ juce::var (module.get()), nullptr, {} })) << "DSP modules";
    // The payload is the one accepted earlier, so this refusal comes from the editor's state and
    // not from the kind of data.
    created->XsetEditable (false);
    EXPECT_FALSE (created->isInterestedInDragSource (details));
}

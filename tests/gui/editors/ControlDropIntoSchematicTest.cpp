/*
 * Tests what happens when a control is dragged from a panel display and dropped on the
 * control-logic schematic editor. The fixture opens an editor on the project's schematic; the
 * tests build dials on a source panel, wrap their widgets in a drag and hand it to the interest
 * check and to the drop. The result is read back from the schematic container: one new block bound
 * to the control's parameter, or no new child.
 */
#include "PanelEditorFixture.h"

#include "controllogic/XCTLIOModuleComponent.h"
#include "controllogic/XControlSchematicContainer.h"
#include "gui/editors/XControlSchematicEditor.h"

namespace
{
    class ControlDropIntoSchematicTest : public PanelEditorFixture
    {
    protected:
        ~ControlDropIntoSchematicTest() override
        {
            // The editor is destroyed while the project and the parent of the base fixture still
            // exist, since it was given to both.
            schematicEditor.reset();
        }

        XControlSchematicContainer* controlSchematic() const
        {
            return dynamic_cast<XControlSchematicContainer*> (project->getControlSchematic());
        }

        XControlSchematicEditor& openSchematicEditor()
        {
            schematicEditor = std::make_unique<XControlSchematicEditor> (controlSchematic());
            schematicEditor->setBounds (0, 0, 700, 500);
            parent.addAndMakeVisible (*schematicEditor);
            schematicEditor->XinstantiateContainerGUIComponent();
            return *schematicEditor;
        }

        std::unique_ptr<XControlSchematicEditor> schematicEditor;
    };
}

TEST_F (ControlDropIntoSchematicTest, ControlDraggedInAloneBecomesTheIOBlockOfItsParameter)
{
    // An expectedType of 0 marks a case where the drop must leave the schematic unchanged.
    struct Case { const char* name; std::initializer_list<int> parameters; int expectedType; };

    const Case cases[] {
        { "two parameters", { levelParameter, switchParameter }, 0 },
        { "a binary parameter", { bytesParameter }, XControlSchematicEditor::binaryIOBlock },
        { "a range of 0..1", { switchParameter }, XControlSchematicEditor::logicIOBlock },
        { "a range of 0..100", { levelParameter }, XControlSchematicEditor::numericIOBlock },
    };

    ASSERT_NE (controlSchematic(), nullptr);
    auto& open = openSchematicEditor();
    auto& source = makePanel (true);
    XControlDisplay display (&source);

    for (const auto& c : cases)
    {
        auto& control = addDial (source, { 10, 10, 60, 60 }, c.parameters);
        auto* widget = widgetOf (display, control);
        ASSERT_NE (widget, nullptr) << c.name;

        // The blocks of earlier cases stay in the schematic, so each case compares with the count
        // just before its own drop.
        const int before = controlSchematic()->XgetChildCount();
        // The drop point lands on a grid of 10 by rounding down: 123 becomes 120 and 77 becomes
        // 70, not 80.
        const auto drag = componentsDrag ({ widget }, { 123, 77 });
        ASSERT_TRUE (open.isInterestedInDragSource (drag)) << c.name;
        open.itemDropped (drag);

        if (c.expectedType == 0)
        {
            EXPECT_EQ (controlSchematic()->XgetChildCount(), before) << c.name << ": nothing made";
            continue;
        }

        ASSERT_EQ (controlSchematic()->XgetChildCount(), before + 1) << c.name;
        XCTLIOModuleComponent* block = nullptr;

        // The loop overwrites block with each child and so ends on the last one; if that is
        // another type, the cast leaves null and the assertion below fails.
        for (int index = 0; auto* child = controlSchematic()->XgetNextChild (index);)
            block = dynamic_cast<XCTLIOModuleComponent*> (child);

        ASSERT_NE (block, nullptr) << c.name;
        EXPECT_EQ ((int) block->XgetObjectTypeID(), c.expectedType) << c.name;
        EXPECT_EQ (block->XgetName(), "Device Element") << c.name;
        EXPECT_EQ (block->getX(), 120) << c.name;
        EXPECT_EQ (block->getY(), 70) << c.name;
        ASSERT_TRUE (block->XhasBinding()) << c.name;
        // The block holds its own parameter object, at another address but with the same parameter
        // number.
        EXPECT_NE (block->XgetBinding(), control.XgetFirstParameterID()) << c.name << ": a copy";
        EXPECT_EQ (block->XgetBinding()->XgetParamID(), control.XgetFirstParameterID()->XgetParamID()) << c.name;
    }
}

TEST_F (ControlDropIntoSchematicTest, OnlyASingleDraggedControlIsOfInterest)
{
    ASSERT_NE (controlSchematic(), nullptr);
    auto& open = openSchematicEditor();
    auto& source = makePanel (true);
    auto& first = addDial (source, { 10, 10, 60, 60 }, { levelParameter });
    auto& second = addDial (source, { 100, 10, 60, 60 }, { levelParameter });
    XControlDisplay display (&source);

    EXPECT_FALSE (open.isInterestedInDragSource (componentsDrag ({ widgetOf (display, first), widgetOf (display, second) },
                                                                 { 10, 10 })));

    const auto single = componentsDrag ({ widgetOf (display, first) }, { 10, 10 });
    EXPECT_TRUE (open.isInterestedInDragSource (single));
    open.XsetEditable (false);
    EXPECT_FALSE (open.isInterestedInDragSource (single));
    // The drop is called although the interest check has just refused it, to show that the editor
    // also refuses here while not editable.
    open.itemDropped (single);
    EXPECT_EQ (controlSchematic()->XgetChildCount(), 0) << "nothing made while not editable";
}

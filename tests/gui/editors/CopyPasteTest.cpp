/*
 * Checks copy and paste in the canvas editor on two levels. The first test feeds a table of
 * rectangles to the offset calculation alone; the others add models to a container, open an editor
 * on it, copy a selection, paste, and read the outcome from the container and the selection. The
 * clipboard is a singleton outside the editor, so its entries outlive both editor and container.
 * An editor is opened on the current container, so a test that swaps the container does so before
 * it calls openEditor.
 */
#include "EditorFixture.h"

#include "gui/editors/PasteOffset.h"

#include <vector>

namespace
{
    using P = juce::Point<int>;
    using R = juce::Rectangle<int>;

    class CopyPaste : public EditorFixture
    {
    protected:
        /** The models the editor has selected, by position. */
        std::vector<P> selectedPositions() const
        {
            std::vector<P> positions;

            // Views whose model has no position are skipped. The rest keep the order of the
            // editor's selection, so the vectors compared in the tests depend on that order too.
            for (auto* view : editor->getSelectedComponents())
                if (auto* model = dynamic_cast<XSizableComponent*> (view->XgetDataModel()))
                    positions.push_back ({ model->getX(), model->getY() });

            return positions;
        }

        // Finds a copy by its exact position, or returns null when no test module stands there. It
        // cannot tell a copy from an original, so it is of use only where the paste has moved the
        // copy away.
        XTestEditorModule* pastedModuleAt (P position) const
        {
            // The loop has no increment of its own: XgetNextChild moves i on and ends the loop
            // with null.
            for (int i = 0; auto* child = container->XgetNextChild (i);)
                if (auto* module = dynamic_cast<XTestEditorModule*> (child); module != nullptr && module->getX() == position.x
                                                                              && module->getY() == position.y)
                    return module;

            return nullptr;
        }

        void copyOf (std::initializer_list<const XBaseObject*> models)
        {
            editor->XclearSelection();
            select (models);
            editor->XcopySelection();
        }
    };
}

//==============================================================================
TEST (PasteOffset, StepsByTheShapeOfTheCopyAndStaysOnTheCanvas)
{
    struct Case
    {
        const char* name;
        std::vector<R> entries;
        int pasteNumber;
        bool growable;
        // Expected offset from the original place, and expected canvas size after the paste.
        int dx, dy, width, height;
    };

    // A scattered copy moves 20 per paste, so 40 on the second. A column moves right by its widest
    // entry plus 70 (80 + 70 = 150), a row down by its tallest plus 10 (70 + 10 = 80). The entry
    // at x 0 does not break the column: 60 + 70 = 130. Near the edge the step shrinks to the room
    // left, 600 - 590 = 10. A copy already reaching 700 gets dx 0, and a growable canvas widens to
    // 700.
    const Case cases[] {
        { "scattered, first paste", { { 100, 100, 60, 60 }, { 200, 150, 60, 60 } }, 1, false, 20, 20, 600, 400 },
        { "scattered, second paste", { { 100, 100, 60, 60 }, { 200, 150, 60, 60 } }, 2, false, 40, 40, 600, 400 },
        { "one column", { { 100, 50, 60, 40 }, { 100, 150, 80, 40 }, { 100, 250, 60, 40 } }, 1, false, 150, 0, 600, 400 },
        { "one row", { { 50, 100, 60, 40 }, { 150, 100, 60, 70 } }, 1, false, 0, 80, 600, 400 },
        { "a column entry at x 0", { { 0, 50, 60, 40 }, { 100, 150, 60, 40 } }, 1, false, 130, 0, 600, 400 },
        { "past the right edge", { { 510, 100, 60, 60 }, { 530, 200, 60, 60 } }, 1, false, 10, 20, 600, 400 },
        { "wider than the canvas", { { 10, 10, 400, 60 }, { 300, 100, 400, 60 } }, 1, false, 0, 20, 600, 400 },
        { "wider than a growable canvas", { { 10, 10, 400, 60 }, { 300, 100, 400, 60 } }, 1, true, 0, 20, 700, 400 },
        { "taller than a growable canvas", { { 10, 10, 60, 300 }, { 100, 200, 60, 300 } }, 1, true, 20, 0, 600, 500 },
    };

    for (const auto& c : cases)
    {
        juce::Array<R> entries;

        for (const auto& entry : c.entries)
            entries.add (entry);

        // The canvas starts at 600 by 400, so those figures in the table mean that it keeps its
        // size.
        const auto offset = PasteOffset::compute (entries, c.pasteNumber, 600, 400, c.growable);
        EXPECT_EQ (offset.dx, c.dx) << c.name;
        EXPECT_EQ (offset.dy, c.dy) << c.name;
        EXPECT_EQ (offset.canvasWidth, c.width) << c.name;
        EXPECT_EQ (offset.canvasHeight, c.height) << c.name;
    }
}

//==============================================================================
TEST_F (CopyPaste, RepeatedPastesStep20And40AndEndUpSelected)
{
    auto* a = addModule ({ 100, 100, 60, 60 });
    auto* b = addModule ({ 200, 150, 60, 60 });
    openEditor();
    copyOf ({ a, b });
    const int before = container->getNumUndoEntries();

    press (*editor, 'v', juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (container->XgetChildCount(), 4);
    EXPECT_EQ (selectedPositions(), (std::vector<P> { { 120, 120 }, { 220, 170 } }));
    EXPECT_GT (container->getNumUndoEntries(), before);

    // This paste goes through the method instead of the key, yet the count of pastes runs on: the
    // copies land 40 from the originals, at 140 and not again at 120.
    editor->XpasteClipboard();
    EXPECT_EQ (container->XgetChildCount(), 6);
    EXPECT_EQ (selectedPositions(), (std::vector<P> { { 140, 140 }, { 240, 190 } }));
    EXPECT_TRUE (presenter.shown.empty());

    press (*editor, 'z', juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (container->XgetChildCount(), 4) << "a paste is one undo step";
    // The editor must not be left selecting new components by itself once the paste is over.
    EXPECT_FALSE (editor->isAutoSelectingNewComponents());
}

TEST_F (CopyPaste, AColumnIsPastedToItsRightWithNewComponentIdentifiers)
{
    juce::Array<const XBaseObject*> column;

    for (int i = 0; i < 3; ++i)
        column.add (addModule ({ 40, 40 + 100 * i, 80, 60 }));

    openEditor();
    editor->XclearSelection();

    // Selecting one model at a time adds to the selection, which is why it is cleared once before
    // the loop.
    for (auto* model : column)
        select ({ model });

    editor->XcopySelection();
    editor->XpasteClipboard();

    // The models share x 40 and are 80 wide, so the copies stand at 40 + 80 + 70 = 190, with y
    // unchanged.
    EXPECT_EQ (selectedPositions(), (std::vector<P> { { 190, 40 }, { 190, 140 }, { 190, 240 } }));

    // Duplicates are dropped on adding, so a count of six means that three originals and three
    // copies differ from one another.
    juce::Array<int> ids;

    for (int i = 0; auto* child = container->XgetNextChild (i);)
        ids.addIfNotAlreadyThere (child->XgetComponentID());

    EXPECT_EQ (ids.size(), 6) << "every pasted component has an identifier of its own";
}

TEST_F (CopyPaste, ComponentsTheContainerKindRefusesAreNotPastedAndTheUserIsWarned)
{
    auto created = createObjectAs<XTestMaskedItem> (maskedTypeID, container.get());
    ASSERT_NE (created, nullptr);
    created->setPosition (50, 50);
    created->setSize (80, 40);
    // Taken before the move below, which leaves created empty.
    auto* item = created.get();
    container->XaddChild (std::move (created));
    openEditor();
    ASSERT_NE (editor->findChildByComponentID (item->XgetComponentID()), nullptr);

    editor->XguiComponentMultipleSelectRequestHandler (dynamic_cast<XGUIComponent*> (editor->findChildByComponentID (item->XgetComponentID())));
    editor->XcopySelection();
    // The item does get onto the clipboard; the refusal comes at the paste.
    ASSERT_EQ (XEditorClipboard::getInstance().getEntries().size(), 1);

    editor->XpasteClipboard();

    EXPECT_EQ (container->XgetChildCount(), 1);
    ASSERT_EQ (presenter.shown.size(), 1u);
    EXPECT_EQ (presenter.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (presenter.shown[0].buttons, XMessageBoxPresenter::Buttons::okCancel);
    EXPECT_EQ (presenter.shown[0].message, "Some components cannot be pasted into this container. Please try again!");
}

TEST_F (CopyPaste, LinksAmongThePastedModulesAreRebuiltAndNoOthers)
{
    // The last two arguments are the numbers of input and output pins. The source has two outputs:
    // one for a link inside the copy and one for a link that leaves it.
    auto* source = addModule ({ 40, 40, 60, 60 }, 0, 2);
    auto* destination = addModule ({ 240, 40, 60, 60 }, 1, 0);
    auto* outside = addModule ({ 240, 240, 60, 60 }, 1, 0);
    connect (*source, 0, *destination, 0);
    connect (*source, 1, *outside, 0);
    openEditor();
    copyOf ({ source, destination });

    editor->XpasteClipboard();

    // One row: the copy goes below it (the pins made the source taller).
    const int rowStep = juce::jmax (source->getHeight(), destination->getHeight()) + 10;
    auto* pastedSource = pastedModuleAt ({ 40, 40 + rowStep });
    auto* pastedDestination = pastedModuleAt ({ 240, 40 + rowStep });
    ASSERT_NE (pastedSource, nullptr);
    ASSERT_NE (pastedDestination, nullptr);

    // The new link must lead to the pasted destination's identifier, not to that of the original
    // destination.
    auto* joined = pastedSource->XgetOutputPoint (0);
    ASSERT_EQ (joined->getOutputLinks().size(), 1);
    EXPECT_EQ (joined->getOutputLinks()[0]->getDestinationID(), pastedDestination->XgetComponentID());
    EXPECT_TRUE (joined->isConnected());
    EXPECT_TRUE (pastedDestination->XgetInputPoint (0)->isConnected());

    auto* dropped = pastedSource->XgetOutputPoint (1);
    EXPECT_TRUE (dropped->getOutputLinks().isEmpty()) << "the link to a module that was not copied";
    EXPECT_FALSE (dropped->isConnected()) << "its pin is not drawn as connected";
    EXPECT_TRUE (source->XgetOutputPoint (1)->isConnected());

    // From here on the views are checked: the model's link must also have a cable in the editor,
    // ending at the pasted destination's view.
    auto* pin = viewOf (pastedSource)->XgetOutputIO (0);
    ASSERT_EQ (pin->getOutputLinks().size(), 1);
    EXPECT_EQ (pin->getOutputLinks()[0]->getParentComponent(), editor.get()) << "the new cable is on the canvas";
    EXPECT_EQ (pin->getOutputLinks()[0]->getDestOwner(), viewOf (pastedDestination));
    EXPECT_EQ (editor->getSelectedLinks(), juce::Array<XGUILink*> { pin->getOutputLinks()[0] }) << "the new cable is selected";
    EXPECT_EQ (editor->getSelectedComponents().size(), 2);
    EXPECT_TRUE (presenter.shown.empty());
}

TEST_F (CopyPaste, APasteAfterTheSourceIsClosedStillWorks)
{
    auto* source = addModule ({ 40, 40, 60, 60 }, 0, 1);
    auto* destination = addModule ({ 240, 40, 60, 60 }, 1, 0);
    connect (*source, 0, *destination, 0);
    openEditor();
    copyOf ({ source, destination });

    // The editor goes before the container it was opened on. The new container starts empty, so
    // the paste can draw only on what the clipboard holds.
    editor.reset();
    container = std::make_unique<XTestCanvasContainer>();
    openEditor();
    editor->XpasteClipboard();

    ASSERT_EQ (container->XgetChildCount(), 2);
    auto* pastedSource = pastedModuleAt ({ 40, 110 });
    ASSERT_NE (pastedSource, nullptr);
    EXPECT_EQ (pastedSource->XgetOutputPoint (0)->getOutputLinks().size(), 1);
    EXPECT_EQ (editor->getSelectedComponents().size(), 2);
}

TEST_F (CopyPaste, CopyingNothingEmptiesTheClipboard)
{
    auto* model = addModule ({ 40, 40, 60, 60 });
    openEditor();
    copyOf ({ model });
    ASSERT_FALSE (XEditorClipboard::getInstance().isEmpty());

    // With nothing selected the copy command still takes effect and drops the old entry.
    editor->XclearSelection();
    press (*editor, 'c', juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE (XEditorClipboard::getInstance().isEmpty());

    press (*editor, 'v', juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (container->XgetChildCount(), 1);
}

TEST_F (CopyPaste, AWidePasteGrowsAGrowableCanvas)
{
    // Replaced before the modules are added, because they go into the current container.
    container = std::make_unique<XTestCanvasContainer> (true);
    auto* a = addModule ({ 10, 10, 400, 60 });
    auto* b = addModule ({ 300, 100, 400, 60 });
    container->XsetContainerSize (600, 400);
    openEditor();
    copyOf ({ a, b });

    editor->XpasteClipboard();

    // The second module ends at 300 + 400 = 700, past the 600 set above. The copy takes no step to
    // the right, so 700 is enough, and only y moves, by 20.
    EXPECT_EQ (container->XgetContainerWidth(), 700);
    EXPECT_EQ (editor->getWidth(), 700);
    EXPECT_EQ (selectedPositions(), (std::vector<P> { { 10, 30 }, { 300, 120 } }));
}

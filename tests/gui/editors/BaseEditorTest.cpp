/*
 * Exercises the canvas editor from mouse, keyboard and request handlers down to the container's
 * models. The fixture holds one container and one editor on it; a test adds modules, opens the
 * editor to get a view for each and finds a model's view with viewOf(). Moves pass through a
 * shared mouse filter that delivers them on the message loop, so positions are read after pump()
 * or after the move has ended. The tests also follow the effects on undo, clipboard, property
 * sheet and listeners, and two of them delete the container while the editor is open.
 */
#include "EditorFixture.h"

#include "containers/XProjectContainer.h"
#include "foundation/XSystemSettings.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"

namespace
{
    using P = juce::Point<int>;
    using R = juce::Rectangle<int>;

    class BaseEditor : public EditorFixture
    {
    protected:
        // The settings object is shared by the whole process, so the value read when the fixture
        // was constructed is put back here; otherwise a lowered count would switch later tests to
        // outlines.
        ~BaseEditor() override
        {
            XSystemSettings::XgetSystemSettings().simplifyCount = savedSimplifyCount;
        }

        /** A press on a component's view, a drag by the distance and the release. */
        void dragView (XGUISizableComponent& view, P distance)
        {
            const P start (5, 5);
            view.mouseDown (eventAt (view, start, start));
            view.mouseDrag (eventAt (view, start, start + distance));
            // Lets the filter deliver the move before the release;
            // AQuickReleaseStillAppliesTheLastDragDistance covers a release that comes first.
            pump();
            view.mouseUp (eventAt (view, start, start + distance));
        }

        int undoEntries() const     { return container->getNumUndoEntries(); }

        XObjectPropertyDisplay& sheet()     { return XObjectPropertyPanel::XgetInstance().getSheet(); }

        int savedSimplifyCount = XSystemSettings::XgetSystemSettings().simplifyCount;
    };

    // A popup item reduced to what the tests compare; EXPECT_EQ on whole vectors needs the
    // equality operator below.
    struct MenuItem
    {
        int id;
        juce::String text;
        bool enabled;

        bool operator== (const MenuItem& other) const
        {
            return id == other.id && text == other.text && enabled == other.enabled;
        }
    };

    // Flattens the menu into its items in their order. Separators are left out, so a change in
    // grouping does not break the comparisons, and the iterator as used here does not enter
    // submenus.
    std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled });

        return items;
    }
}

//==============================================================================
TEST_F (BaseEditor, DragsSnapToTheGridAndStayOnTheCanvas)
{
    // The module is 60 by 60 at (100, 100). The distances 23 and 47 snap to 20 and 40, giving
    // (120, 140); -300 is held at -100; 900 is held where the module's right and bottom edges
    // reach 540 + 60 = 600 and 340 + 60 = 400.
    struct Case { const char* name; P distance; P position; };
    const Case cases[] {
        { "snapped toward zero", { 23, 47 }, { 120, 140 } },
        { "back past the left and top edges", { -300, -300 }, { 0, 0 } },
        { "out past the right and bottom edges", { 900, 900 }, { 540, 340 } },
    };

    for (const auto& c : cases)
    {
        auto* model = addModule ({ 100, 100, 60, 60 });
        openEditor();
        select ({ model });

        dragView (*viewOf (model), c.distance);

        EXPECT_EQ (P (model->getX(), model->getY()), c.position) << c.name;
        EXPECT_EQ (viewOf (model)->getPosition(), c.position) << c.name;
        EXPECT_EQ (editor->getMoveState(), 0) << c.name;

        // The editor goes before its container, so the next case starts afresh without running the
        // handling for a container deleted under an open editor.
        editor.reset();
        container = std::make_unique<XTestCanvasContainer>();
    }
}

TEST_F (BaseEditor, AQuickReleaseStillAppliesTheLastDragDistance)
{
    auto* model = addModule ({ 100, 100, 60, 60 });
    openEditor();
    select ({ model });
    auto& view = *viewOf (model);

    const P start (5, 5);
    view.mouseDown (eventAt (view, start, start));
    view.mouseDrag (eventAt (view, start, start + P (40, 20)));
    view.mouseUp (eventAt (view, start, start + P (40, 20)));   // before the filter delivers
    // Whatever the filter still holds is delivered now and must not move the module a second time:
    // 100 + 40 and 100 + 20 have to stand.
    pump();

    EXPECT_EQ (P (model->getX(), model->getY()), P (140, 120));
}

TEST_F (BaseEditor, AnUnchangedSnappedOffsetIsNotAppliedAgain)
{
    // Counts the filtered events of kind 1, the moves, and ignores other kinds.
    struct CountingFilterListener final : public XMouseFilterEventListener
    {
        void XfilteredMouseEvent (int kind, int, int, int, int) override    { if (kind == 1) ++moves; }
        int moves = 0;
    } counter;

    auto* model = addModule ({ 100, 100, 60, 60 });
    openEditor();
    select ({ model });
    XMouseMoveEventFilter::XgetInstance()->XaddListener (&counter);

    editor->XguiMoveBeginHandler();
    // Distances count from the start of the move, not from the previous call. Both (23, 41) and
    // (27, 44) snap to (20, 40), so the second call changes nothing and no second move may arrive
    // at the listener.
    editor->XguiMoveByHandler (23, 41, 0, 0);
    pump();
    editor->XguiMoveByHandler (27, 44, 0, 0);
    pump();

    EXPECT_EQ (counter.moves, 1);
    editor->XguiMoveEndHandler();
    // The counter is a local object registered with a shared filter, so it has to be removed
    // before the test ends.
    XMouseMoveEventFilter::XgetInstance()->XremoveListener (&counter);
    EXPECT_EQ (P (model->getX(), model->getY()), P (120, 140));
}

TEST_F (BaseEditor, ResizingStopsAtTheLargestMinimumOfTheSelection)
{
    auto* wide = addModule ({ 100, 100, 80, 60 });
    auto* narrow = addModule ({ 300, 100, 30, 60 });
    openEditor();
    select ({ wide, narrow });

    // Only the seventh argument is of interest here, the width change that a view can still take
    // downwards; the rest goes into throwaway variables. The limits are negative, so the larger
    // one is nearer to zero and is reached first.
    int ignore = 0, shrinkWide = -1000, shrinkNarrow = -1000, room = 0;
    viewOf (wide)->XcollectGroupBounds (&ignore, &ignore, &ignore, &ignore, &room, &room, &shrinkWide, &ignore);
    viewOf (narrow)->XcollectGroupBounds (&ignore, &ignore, &ignore, &ignore, &room, &room, &shrinkNarrow, &ignore);
    const int stop = juce::jmax (shrinkWide, shrinkNarrow);
    ASSERT_LT (stop, 0);

    editor->XguiMoveBeginHandler();
    editor->XguiMoveByHandler (0, 0, -200, 0);
    pump();
    editor->XguiMoveEndHandler();

    // Integer division cuts toward zero, so a limit of, say, -17 would allow a change of -10.
    // Rounding therefore stays on the permitted side, and both widths change by the same amount.
    const int applied = stop / 10 * 10;
    EXPECT_EQ (wide->getWidth(), 80 + applied);
    EXPECT_EQ (narrow->getWidth(), 30 + applied);
    EXPECT_GE (narrow->getWidth(), 30 + stop) << "no component below its minimum";
}

TEST_F (BaseEditor, AClickWithoutAMovePushesNothing)
{
    auto* model = addModule ({ 100, 100, 60, 60 });
    openEditor();
    auto& view = *viewOf (model);
    // The count is compared with its own earlier value, so entries left by building the canvas do
    // not matter. The press still selects the view, as the last check shows.
    const int before = undoEntries();

    view.mouseDown (eventAt (view, { 5, 5 }, { 5, 5 }));
    pump();
    view.mouseUp (eventAt (view, { 5, 5 }, { 5, 5 }));

    EXPECT_EQ (undoEntries(), before);
    EXPECT_EQ (editor->getSelectedComponents(), juce::Array<XGUISizableComponent*> { &view });
}

TEST_F (BaseEditor, EachArrowPressIsOneUndoStep)
{
    auto* model = addModule ({ 100, 100, 60, 60 });
    openEditor();
    select ({ model });

    // Each press moves by 10 and every position builds on the one before, ending where the module
    // started, so the order of the cases matters.
    struct Case { int key; P position; };
    const Case cases[] {
        { juce::KeyPress::rightKey, { 110, 100 } }, { juce::KeyPress::downKey, { 110, 110 } },
        { juce::KeyPress::leftKey, { 100, 110 } }, { juce::KeyPress::upKey, { 100, 100 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (press (*editor, c.key));
        EXPECT_EQ (P (model->getX(), model->getY()), c.position) << c.key;
    }

    press (*editor, juce::KeyPress::rightKey);
    press (*editor, juce::KeyPress::rightKey);
    ASSERT_EQ (model->getX(), 120);

    // The two presses from 100 to 120 take two undos; merged into one step, the first undo would
    // land on 100.
    press (*editor, 'z', juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (model->getX(), 110) << "one press undone";
    press (*editor, 'z', juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (model->getX(), 100);
}

TEST_F (BaseEditor, TheRightArrowIsIdleWithin10PixelsOfTheEdge)
{
    auto* model = addModule ({ 535, 100, 60, 60 });   // right edge at 595 of 600
    openEditor();
    select ({ model });
    const int before = undoEntries();

    // Only 5 pixels are left and a step needs 10, so the press is dropped whole instead of moving
    // by 5, and no undo entry appears. To the left the step is a plain 535 - 10 = 525, which is
    // not aligned to the grid.
    press (*editor, juce::KeyPress::rightKey);
    EXPECT_EQ (model->getX(), 535);
    EXPECT_EQ (undoEntries(), before);

    press (*editor, juce::KeyPress::leftKey);
    EXPECT_EQ (model->getX(), 525);
}

TEST_F (BaseEditor, ManySelectedComponentsMoveAsOutlines)
{
    // Outlines are used when more components are selected than this count, so here two are enough.
    XSystemSettings::XgetSystemSettings().simplifyCount = 1;
    auto* a = addModule ({ 100, 100, 60, 60 });
    auto* b = addModule ({ 300, 100, 60, 60 });
    openEditor();

    select ({ a });
    editor->XguiMoveBeginHandler();
    EXPECT_FALSE (editor->isInOutlineMode()) << "one component is not above the count";
    editor->XguiMoveEndHandler();

    // select() adds to the selection, so both modules are selected from here on.
    select ({ b });
    editor->XguiMoveBeginHandler();
    ASSERT_TRUE (editor->isInOutlineMode());
    EXPECT_EQ (editor->getOutlineRectangles().size(), 2);
    EXPECT_FALSE (viewOf (a)->isVisible());

    editor->XguiMoveByHandler (30, 20, 0, 0);
    pump();
    EXPECT_EQ (editor->getOutlineRectangles()[0]->getStoredRectangle(), R (130, 120, 60, 60));

    // Ending the move removes the outlines, shows the views again and leaves the models at the
    // moved position: b goes from (300, 100) to (330, 120).
    editor->XguiMoveEndHandler();
    EXPECT_TRUE (editor->getOutlineRectangles().isEmpty());
    EXPECT_TRUE (viewOf (a)->isVisible());
    EXPECT_EQ (P (b->getX(), b->getY()), P (330, 120));
}

//==============================================================================
TEST_F (BaseEditor, KeysActOnTheSelectionOnlyWhenTheyMay)
{
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto ctrlShift = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);

    struct Case
    {
        const char* name;
        bool editable;
        int key;
        juce::ModifierKeys mods;
        // What must hold after the key: the selection is empty, an entry has reached the
        // clipboard, the module has left the container.
        bool selectionCleared, copied, deleted;
    };

    // Escape works in either state, while copying and deleting need an editable canvas.
    // Ctrl+Shift+C is listed because the added Shift must keep it from acting as Ctrl+C.
    const Case cases[] {
        { "Escape", true, juce::KeyPress::escapeKey, {}, true, false, false },
        { "Escape while not editable", false, juce::KeyPress::escapeKey, {}, true, false, false },
        { "Ctrl+C", true, 'c', ctrl, false, true, false },
        { "Ctrl+Shift+C", true, 'c', ctrlShift, false, false, false },
        { "Ctrl+C while not editable", false, 'c', ctrl, false, false, false },
        { "Ctrl+X", true, 'x', ctrl, true, true, true },
        { "Delete", true, juce::KeyPress::deleteKey, {}, true, false, true },
        { "Backspace", true, juce::KeyPress::backspaceKey, {}, true, false, true },
        { "Delete while not editable", false, juce::KeyPress::deleteKey, {}, false, false, false },
    };

    for (const auto& c : cases)
    {
        container = std::make_unique<XTestCanvasContainer>();
        // The clipboard is shared by the cases, so it is emptied to keep an earlier copy from
        // being counted again.
        XEditorClipboard::getInstance().XclearClipboard();
        auto* model = addModule ({ 100, 100, 60, 60 });
        openEditor();
        editor->XsetEditable (c.editable);
        select ({ model });

        EXPECT_TRUE (press (*editor, c.key, c.mods)) << c.name << ": every key is used";
        EXPECT_EQ (editor->getSelectedComponents().isEmpty(), c.selectionCleared) << c.name;
        EXPECT_EQ (XEditorClipboard::getInstance().getEntries().size(), c.copied ? 1 : 0) << c.name;
        EXPECT_EQ (container->XgetChildCount(), c.deleted ? 0 : 1) << c.name;

        editor.reset();
    }
}

TEST_F (BaseEditor, DeleteKeepsWhatMayNotBeRemovedAndReportsEachRemoval)
{
    auto* card = addModule ({ 20, 20, 60, 60 }, 0, 1);
    auto* first = addModule ({ 200, 20, 60, 60 }, 1, 0);
    auto* second = addModule ({ 200, 200, 60, 60 });
    // Marks the module as one that may not be removed. The delete skips it but still takes away
    // its cable, because the module at the other end goes.
    card->kept = true;
    connect (*card, 0, *first, 0);
    openEditor();
    // Read before the deletion, since the expected reports are built from these IDs afterwards.
    const auto firstID = first->XgetComponentID(), secondID = second->XgetComponentID();
    select ({ card, first, second });
    // Empties the history, so that the single Ctrl+Z below can only be taking back the deletion.
    container->XclearUndoBuffer();

    press (*editor, juce::KeyPress::deleteKey);

    EXPECT_EQ (container->XgetChildCount(), 1);
    EXPECT_NE (viewOf (card), nullptr);
    EXPECT_TRUE (viewOf (card)->XgetOutputIO (0)->getOutputLinks().isEmpty());
    EXPECT_EQ (editorListener.calls, (juce::StringArray { "removed " + juce::String (firstID), "removed " + juce::String (secondID) }));
    EXPECT_TRUE (editor->getSelectedComponents().isEmpty());
    EXPECT_EQ (sheet().getShownObject(), container.get()) << "the sheet no longer shows the deleted components";

    press (*editor, 'z', juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (container->XgetChildCount(), 3) << "the deletion is one undo step";
    EXPECT_EQ (editor->getCanvasChildren().size(), 3);
    EXPECT_FALSE (viewOf (card)->XgetOutputIO (0)->getOutputLinks().isEmpty()) << "the link comes back too";
    EXPECT_TRUE (sheet().isShowing (viewOf (first))) << "the sheet shows the restored, selected components";
}

TEST_F (BaseEditor, ThePopupOffersPasteAndUndoWhenEditable)
{
    auto* model = addModule ({ 100, 100, 60, 60 });
    openEditor();

    {
        juce::PopupMenu menu;
        EXPECT_TRUE (editor->XbuildDisplayPopupMenu (menu));
        // Both items are listed but disabled: nothing has been copied, and adding the module has
        // left nothing to undo.
        EXPECT_EQ (itemsOf (menu), (std::vector<MenuItem> { { 44, "Paste", false }, { 45, "Undo", false } }));
    }

    // The arrow press creates an undo entry and the copy fills the clipboard, which enables both
    // items.
    select ({ model });
    press (*editor, juce::KeyPress::rightKey);
    editor->XcopySelection();

    {
        juce::PopupMenu menu;
        editor->XbuildDisplayPopupMenu (menu);
        EXPECT_EQ (itemsOf (menu), (std::vector<MenuItem> { { 44, "Paste", true }, { 45, "Undo", true } }));
    }

    // Undo runs before paste, so it takes back the arrow press, from 110 to 100, and not the
    // paste.
    editor->XperformDisplayPopupAction (45);
    EXPECT_EQ (model->getX(), 100);
    editor->XperformDisplayPopupAction (44);
    EXPECT_EQ (container->XgetChildCount(), 2);

    editor->XsetEditable (false);
    juce::PopupMenu menu;
    EXPECT_FALSE (editor->XbuildDisplayPopupMenu (menu));
    EXPECT_EQ (menu.getNumItems(), 0);

    // An ID that belongs to no item is reported in the log together with its number.
    editor->XperformDisplayPopupAction (77);
    EXPECT_TRUE (log.hasMessage ("XGUIComponent->XperformDisplayPopupAction : Invalid Popup menu action ID=77"));
}

TEST_F (BaseEditor, UndoWithNothingToUndoKeepsTheSelection)
{
    auto* model = addModule ({ 100, 100, 60, 60 });
    openEditor();
    // The history has to be empty, so that Ctrl+Z finds nothing to restore; in that case the
    // selection must survive.
    container->XclearUndoBuffer();
    select ({ model });

    press (*editor, 'z', juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (editor->getSelectedComponents().size(), 1);
}

//==============================================================================
TEST_F (BaseEditor, TheSheetShowsComponentsElseLinksElsePinsElseTheContainer)
{
    auto* from = addModule ({ 20, 20, 60, 60 }, 0, 1);
    auto* to = addModule ({ 300, 20, 60, 60 }, 1, 0);
    connect (*from, 0, *to, 0);
    openEditor();
    auto* cable = viewOf (from)->XgetOutputIO (0)->getOutputLinks().getFirst();
    auto* pin = viewOf (to)->XgetInputIO (0);

    // Goes up the order of precedence, from pin to cable to component, without clearing the
    // selection in between. Each step shows that the later kind replaces the earlier one in the
    // sheet.
    editor->XguiIOMultipleSelectRequestHandler (pin);
    editor->XrefreshPropertySheet (true);
    EXPECT_TRUE (sheet().isShowing (pin));

    editor->XguiLinkMultipleSelectRequestHandler (cable);
    editor->XrefreshPropertySheet (true);
    EXPECT_TRUE (sheet().isShowing (cable));
    EXPECT_FALSE (sheet().isShowing (pin));

    select ({ from });
    editor->XrefreshPropertySheet (true);
    EXPECT_TRUE (sheet().isShowing (viewOf (from)));
    EXPECT_FALSE (sheet().isShowing (cable));

    // Escape leaves nothing selected, so the sheet falls back to the container; the test asks for
    // no refresh at this point.
    press (*editor, juce::KeyPress::escapeKey);
    EXPECT_EQ (sheet().getShownObject(), container.get());
    EXPECT_FALSE (sheet().isShowing (viewOf (from)));

    select ({ from });
    editor->XrefreshPropertySheet (true);
    editor.reset();
    EXPECT_EQ (sheet().getShownObject(), nullptr) << "an editor that goes clears the sheet";
}

TEST_F (BaseEditor, AContainerDeletedWhileTheSheetShowsItLeavesTheSheetEmptyAndEditingNothing)
{
    struct Case
    {
        const char* name;
        // Called after openEditor(), because the views, cables and pins to be selected exist only
        // then. The lambdas reach the editor through the captured fixture, so they work on the one
        // opened for the current case.
        std::function<void (XTestEditorModule& from, XTestEditorModule& to)> select;
    };

    const Case cases[] =
    {
        { "the container itself", [] (XTestEditorModule&, XTestEditorModule&) {} },
        { "a component", [this] (XTestEditorModule& from, XTestEditorModule&) { select ({ &from }); } },
        { "a cable", [this] (XTestEditorModule& from, XTestEditorModule&)
          {
              editor->XguiLinkMultipleSelectRequestHandler (viewOf (&from)->XgetOutputIO (0)->getOutputLinks().getFirst());
          } },
        { "a pin", [this] (XTestEditorModule&, XTestEditorModule& to)
          {
              editor->XguiIOMultipleSelectRequestHandler (viewOf (&to)->XgetInputIO (0));
          } },
    };

    for (const auto& c : cases)
    {
        container = std::make_unique<XTestCanvasContainer>();
        auto* from = addModule ({ 20, 20, 60, 60 }, 0, 1);
        auto* to = addModule ({ 300, 20, 60, 60 }, 1, 0);
        connect (*from, 0, *to, 0);
        openEditor();
        c.select (*from, *to);
        editor->XrefreshPropertySheet (true);

        // Any visible row will do, as its widget receives the late edit at the end of the case. It
        // has to be found now, because no row is shown once the container has gone.
        int shownRow = -1;

        for (int p = 0; p < XPropertyCatalogue::numProperties && shownRow < 0; ++p)
            if (sheet().isRowShown (p))
                shownRow = p;

        ASSERT_GE (shownRow, 0) << c.name << ": the sheet shows nothing to begin with";

        // The editor stays open here on purpose; closing it first would clear the sheet by itself
        // and hide the case under test.
        container.reset();

        EXPECT_EQ (sheet().getShownObject(), nullptr) << c.name;
        EXPECT_FALSE (sheet().hasLostShownObject()) << c.name << ": the sheet was cleared, not left showing the rows";

        for (int p = 0; p < XPropertyCatalogue::numProperties; ++p)
            EXPECT_FALSE (sheet().isRowShown (p)) << c.name << ": row " << p << " still shows the deleted container";

        // An edit arriving now reaches nothing that has gone (the sanitizer build reports any use).
        sheet().getWidget (shownRow).XnotifyPropertyDataChanged ("After");
        editor.reset();
    }
}

TEST_F (BaseEditor, TheLibraryGetsTheContainersKind)
{
    auto project = createObjectAs<XProjectContainer> (130001);
    // Declared after the project, this editor is destroyed before it.
    XBaseEditor projectEditor (project.get());
    projectEditor.XrefreshPropertySheet (true);
    EXPECT_EQ (XComponentSelectionPanel::XgetInstance().getDisplay().XgetLibraryContext(), 1);

    // The library follows the changed kind with the next refresh, from context 1 to 0.
    project->XsetComponentLibraryKind (0);
    projectEditor.XrefreshPropertySheet (true);
    EXPECT_EQ (XComponentSelectionPanel::XgetInstance().getDisplay().XgetLibraryContext(), 0);
}

TEST_F (BaseEditor, PaintsItsBackgroundAndTheGridWhileItMayChangeTheDesign)
{
    // The tile image belongs to shared resources that have to be built before the grid can be
    // painted; the last line releases them.
    XGUIStyle::XbuildSharedResources();
    openEditor();

    editor->XsetEditable (false);
    EXPECT_EQ (editor->createComponentSnapshot ({ 0, 0, 20, 20 }).getPixelAt (10, 10), juce::Colour (0xFFEAEAEA));

    editor->XsetEditable (true);
    const auto tile = XGUIStyle::getImage (XGUIStyle::SharedImage::tile);
    ASSERT_TRUE (tile.isValid());
    // A snapshot of exactly one tile's size, taken from the origin, can be compared with the image
    // pixel by pixel because the grid starts at (0, 0).
    const auto image = editor->createComponentSnapshot ({ 0, 0, tile.getWidth(), tile.getHeight() });
    // Allows a difference of 2 per colour channel, for instance from rounding while drawing; alpha
    // is not compared.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
            && std::abs (a.getBlue() - b.getBlue()) <= 2;
    };
    // Both flags are needed: a tile close to the background colour could pass the comparison with
    // nothing painted, so at least one pixel must also differ from the plain background.
    bool likeTile = true, plainBackground = true;

    for (int y = 0; y < tile.getHeight(); ++y)
    {
        for (int x = 0; x < tile.getWidth(); ++x)
        {
            likeTile = likeTile && near (image.getPixelAt (x, y), tile.getPixelAt (x, y));
            plainBackground = plainBackground && image.getPixelAt (x, y) == juce::Colour (0xFFEAEAEA);
        }
    }

    EXPECT_TRUE (likeTile);
    EXPECT_FALSE (plainBackground);

    editor->XsetOnlineMode (1);
    EXPECT_EQ (editor->createComponentSnapshot ({ 0, 0, 20, 20 }).getPixelAt (10, 10), juce::Colour (0xFFEAEAEA))
        << "no grid online";
    XGUIStyle::XreleaseSharedResources();
}

//==============================================================================
TEST_F (BaseEditor, RestackingChangesTheCanvasAndTheModelsOrders)
{
    auto* a = addModule ({ 100, 100, 60, 60 });
    auto* b = addModule ({ 120, 120, 60, 60 });
    auto* c = addModule ({ 140, 140, 60, 60 });
    openEditor();
    // Read from the models in the fixed sequence a, b, c, whatever their stacking.
    const auto orders = [&] { return juce::Array<int> { a->XgetDisplayOrder(), b->XgetDisplayOrder(), c->XgetDisplayOrder() }; };
    ASSERT_EQ (orders(), (juce::Array<int> { 0, 1, 2 }));

    select ({ a });
    editor->XguiBringToFrontRequestHandler();
    // The module a goes from 0 to 2 and the others close the gap, b from 1 to 0 and c from 2 to 1.
    // JUCE draws later children over earlier ones, so the front is the highest child index.
    EXPECT_EQ (orders(), (juce::Array<int> { 2, 0, 1 }));
    EXPECT_EQ (editor->getIndexOfChildComponent (viewOf (a)), editor->getNumChildComponents() - 1);
    EXPECT_TRUE (container->XisModified());

    // Needed because select() adds: a would otherwise be sent to the back together with c.
    editor->XclearSelection();
    select ({ c });
    editor->XguiSendToBackRequestHandler();
    EXPECT_EQ (orders(), (juce::Array<int> { 2, 1, 0 }));
    EXPECT_EQ (editor->getIndexOfChildComponent (viewOf (c)), 0);

    editor->XsetEditable (false);
    select ({ c });
    editor->XguiBringToFrontRequestHandler();
    EXPECT_EQ (orders(), (juce::Array<int> { 2, 1, 0 })) << "nothing while not editable";
}

TEST_F (BaseEditor, EveryCanvasComponentCarriesItsModelsCurrentDisplayOrder)
{
    auto* a = addModule ({ 100, 100, 60, 60 });
    auto* b = addModule ({ 120, 120, 60, 60 });
    auto* c = addModule ({ 140, 140, 60, 60 });
    openEditor();
    // Added while the editor is open, so its view comes from the running editor and not from the
    // first build.
    auto* d = addModule ({ 160, 160, 60, 60 });
    // Reads the orders from the views, not from the models, as the views' copies are what could
    // fall out of date.
    const auto shown = [&] (std::initializer_list<XBaseObject*> models)
    {
        juce::Array<int> orders;

        for (auto* model : models)
            orders.add (viewOf (model)->XgetDisplayOrder());

        return orders;
    };

    EXPECT_EQ (shown ({ a, b, c, d }), (juce::Array<int> { 0, 1, 2, 3 })) << "built and added";

    // Removing a child renumbers the others in the container.
    container->XremoveChild (b);
    // The removed b held order 1, so c and d move down to 1 and 2, and their views have to follow.
    EXPECT_EQ (shown ({ a, c, d }), (juce::Array<int> { 0, 1, 2 }));

    select ({ a });
    editor->XguiBringToFrontRequestHandler();
    EXPECT_EQ (shown ({ a, c, d }), (juce::Array<int> { 2, 0, 1 }));

    // A move to a display position reads the target's order as it is now.
    editor->moveToDisplayPosition (viewOf (d), viewOf (c)->XgetDisplayOrder());
    // Here d takes position 0, which c held until now; c and a follow with 1 and 2.
    EXPECT_EQ ((juce::Array<int> { d->XgetDisplayOrder(), c->XgetDisplayOrder(), a->XgetDisplayOrder() }),
               (juce::Array<int> { 0, 1, 2 }));
}

TEST_F (BaseEditor, DisplayOrdersOfTheChildrenMoveCanvasAndModelTogether)
{
    auto* a = addModule ({ 100, 100, 60, 60 });
    auto* b = addModule ({ 120, 120, 60, 60 });
    auto* c = addModule ({ 140, 140, 60, 60 });
    openEditor();

    // Moving c from 2 to 0 pushes a and b up by one. The call returns the moved view, and null
    // when given null.
    EXPECT_EQ (editor->XsetChildDisplayOrder (viewOf (c), 0), viewOf (c));
    EXPECT_EQ ((juce::Array<int> { a->XgetDisplayOrder(), b->XgetDisplayOrder(), c->XgetDisplayOrder() }),
               (juce::Array<int> { 1, 2, 0 }));
    EXPECT_EQ (viewOf (a)->XgetDisplayOrder(), 1);
    EXPECT_EQ (editor->XsetChildDisplayOrder (nullptr, 0), nullptr);

    // Opens a gap in the orders: 0, 1 and 7. Compacting closes it to 0, 1 and 2, and the returned
    // 2 equals the highest order then in use.
    b->XsetDisplayOrder (7);
    EXPECT_EQ (editor->XcompactDisplayOrder(), 2);
    EXPECT_EQ (viewOf (b)->XgetDisplayOrder(), 2);

    // The argument is an output too: each call raises it by one, so repeated calls walk through
    // the children in display order. It moves on even when no child has that order, from 5 to 6
    // below.
    int order = 0;
    EXPECT_EQ (editor->XgetChildByDisplayOrder (order), viewOf (c));
    EXPECT_EQ (editor->XgetChildByDisplayOrder (order), viewOf (a));
    EXPECT_EQ (order, 2);
    order = 5;
    EXPECT_EQ (editor->XgetChildByDisplayOrder (order), nullptr);
    EXPECT_EQ (order, 6);

    // A move to a display position, as a dragged tile asks, numbers the children from 0 again.
    editor->moveToDisplayPosition (viewOf (c), 3);
    // Position 3 lies behind the last child, so c lands at the end; counted from 0 again, that
    // makes its order 2.
    EXPECT_EQ ((juce::Array<int> { a->XgetDisplayOrder(), b->XgetDisplayOrder(), c->XgetDisplayOrder() }),
               (juce::Array<int> { 0, 1, 2 }));
    EXPECT_EQ (viewOf (c)->XgetDisplayOrder(), 2);
}

TEST_F (BaseEditor, OpenRequestsGoToTheEditorListeners)
{
    auto nested = std::make_unique<XTestCanvasContainer>();
    auto* inner = nested.get();
    container->XaddChild (std::move (nested));
    auto* module = addModule ({ 100, 100, 60, 60 });
    openEditor();

    // Built by hand around the nested container and passed straight to the handler, so the test
    // does not depend on a view made by the canvas.
    XGUISizableComponent innerView (inner);
    innerView.XobjectInitialize();
    editor->XguiComponentOpenRequestHandler (&innerView);
    editor->XguiComponentOpenRequestHandler (viewOf (module));
    EXPECT_EQ (editorListener.calls, juce::StringArray { "edit container " + juce::String (inner->XgetComponentID()) })
        << "a plain module opens nothing";

    editorListener.calls.clear();
    juce::DragAndDropTarget::SourceDetails drag ({}, nullptr, { 30, 40 });
    // The editor does not take this drag as a drop target, yet it reports the drag position to its
    // listeners.
    EXPECT_FALSE (editor->isInterestedInDragSource (drag));
    editor->itemDragMove (drag);
    EXPECT_EQ (editorListener.calls, juce::StringArray { "drag 30,40" });
}

TEST_F (BaseEditor, TheSchedulerPageOfADeviceOpensTheProjectsSchedule)
{
    auto project = createObjectAs<XProjectContainer> (130001);
    auto created = createObjectAs<XTestEditorModule> (moduleTypeID, project.get());
    // The size is set before the module is handed over; the project owns it from then on, and its
    // view is built later by XinstantiateContainerGUIComponent().
    created->setSize (60, 60);
    project->XaddChild (std::move (created));
    XBaseEditor projectEditor (project.get());
    projectEditor.XaddEditorListener (&editorListener);
    projectEditor.XinstantiateContainerGUIComponent();
    ASSERT_EQ (projectEditor.getCanvasChildren().size(), 1);

    // Only the request for page 1 leads to a report; page 0 right after it adds none, hence the
    // single entry.
    projectEditor.XguiComponentPageRequestHandler (projectEditor.getCanvasChildren()[0], 1);
    projectEditor.XguiComponentPageRequestHandler (projectEditor.getCanvasChildren()[0], 0);
    EXPECT_EQ (editorListener.calls, juce::StringArray { "edit container 65535" });
}

TEST_F (BaseEditor, PresetRequestsAreReportedToTheDisplayListeners)
{
    auto* model = addModule ({ 100, 100, 60, 60 });
    openEditor();
    select ({ model });

    editor->XguiCopyValueToPresetRequestHandler (5);
    editor->XguiRemovePresetRequestHandler (7);
    // Copy and remove requests arrive in one list, each with its number unchanged, so the sequence
    // is checked as well.
    EXPECT_EQ (displayListener.presets, (juce::Array<int> { 5, 7 }));
}

TEST_F (BaseEditor, AContainerDeletedUnderTheEditorLeavesAnEmptyCanvasAndTellsThePanel)
{
    auto* module = addModule ({ 40, 40, 80, 60 });
    // This refers to the editor owned by the fixture, so it must not be used after editor.reset().
    auto& open = openEditor();
    select ({ module });
    // Gives the sheet something to lose; without it the null check on the shown object would prove
    // little.
    open.XrefreshPropertySheet (true);
    ASSERT_EQ (open.getCanvasChildren().size(), 1);

    container.reset();

    EXPECT_EQ (open.getShownContainer(), nullptr);
    EXPECT_TRUE (open.getCanvasChildren().isEmpty());
    EXPECT_TRUE (open.getSelectedComponents().isEmpty());
    EXPECT_EQ (XObjectPropertyPanel::XgetInstance().getSheet().getShownObject(), nullptr);
    EXPECT_TRUE (editorListener.calls.contains ("container deleted")) << editorListener.calls.joinIntoString (", ");

    // Nothing of the container is touched again, the editor's own end included.
    open.repaint();
    pump();
    editor.reset();
}

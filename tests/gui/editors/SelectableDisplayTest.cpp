/*
 * Drives the editor canvas against a real container and checks what ends up on screen, in the
 * selection and at the listeners. Tests place modules in the container, open the editor so that
 * views are built from the models, then send mouse events or call the request handlers directly.
 * Results are read back through the views, the editor's selection lists and the counters of
 * displayListener. Those counters keep adding up, so tests clear them right before the action they
 * measure. The container must outlive the editor, which is given a raw pointer to it.
 */
#include "EditorFixture.h"

namespace
{
    using P = juce::Point<int>;

    class SelectableDisplay : public EditorFixture
    {
    protected:
        /** The order in which the views of the models stand on the canvas, back to front. */
        juce::Array<const XBaseObject*> stackingOrder() const
        {
            // JUCE keeps children back to front, so walking them gives the stacking order
            // directly. Children that are not component views, such as cables, fail the cast and
            // are left out.
            juce::Array<const XBaseObject*> order;

            for (auto* child : editor->getChildren())
                if (auto* view = dynamic_cast<XGUISizableComponent*> (child))
                    order.add (view->XgetDataModel());

            return order;
        }
    };
}

//==============================================================================
TEST_F (SelectableDisplay, ShowsTheChildrenInDisplayOrderWithTheirModelsBounds)
{
    auto* a = addModule ({ 20, 30, 60, 60 });
    auto* b = addModule ({ 200, 40, 80, 70 });
    auto* c = addModule ({ 100, 200, 70, 60 });
    // The orders differ from the order of adding: a gets 2, b gets 0 and c gets 1, so the expected
    // stack from the back is b, c, a.
    a->XsetDisplayOrder (2);
    b->XsetDisplayOrder (0);
    c->XsetDisplayOrder (1);

    openEditor();

    EXPECT_EQ (stackingOrder(), (juce::Array<const XBaseObject*> { b, c, a }));

    for (auto* model : { a, b, c })
    {
        // An assertion, because the next line dereferences the view.
        ASSERT_NE (viewOf (model), nullptr);
        EXPECT_EQ (viewOf (model)->getBounds(), modelBounds (model));
    }
}

TEST_F (SelectableDisplay, GapsAndDoubledDisplayOrdersHideNoChild)
{
    struct Case { const char* name; int orders[3]; };
    // The first case leaves out order 2, the second gives order 1 to two modules. Code that looked
    // up one child per order number would lose a module in both.
    const Case cases[] { { "orders 0, 1, 3", { 0, 1, 3 } }, { "orders 0, 1, 1", { 0, 1, 1 } } };

    for (const auto& c : cases)
    {
        // A new container per case; otherwise the second round would find six modules instead of
        // three.
        container = std::make_unique<XTestCanvasContainer>();
        juce::Array<XTestEditorModule*> models;

        for (int i = 0; i < 3; ++i)
            models.add (addModule ({ 20 + 100 * i, 20, 60, 60 }));

        for (int i = 0; i < 3; ++i)
            models[i]->XsetDisplayOrder (c.orders[i]);

        openEditor();

        EXPECT_EQ (editor->getCanvasChildren().size(), 3) << c.name;

        for (auto* model : models)
            EXPECT_NE (viewOf (model), nullptr) << c.name;

        // The editor goes before the next round replaces the container it was opened on.
        editor.reset();
    }
}

TEST_F (SelectableDisplay, AChildWithoutACanvasClassIsSkipped)
{
    auto* shown = addModule ({ 20, 30, 60, 60 });
    auto plain = std::make_unique<XTestEditorModule>();   // not made by the factory: GUI type 9999999
    // Keeps a plain pointer for the checks below, since the next line hands ownership to the
    // container.
    auto* hidden = plain.get();
    container->XaddChild (std::move (plain));
    // Guards the premise of the test: the module must carry the type that has no canvas object, or
    // the missing view would prove nothing.
    ASSERT_EQ (hidden->XgetGUITypeID(), XSelectableDisplay::noCanvasObject);

    openEditor();
    EXPECT_NE (viewOf (shown), nullptr);
    EXPECT_EQ (viewOf (hidden), nullptr);
}

TEST_F (SelectableDisplay, CablesAreJoinedAndAFailedJoinIsLoggedAndReported)
{
    // The last two arguments give the number of inputs and outputs: from has one output, to has
    // one input, and unpinned has neither.
    auto* from = addModule ({ 20, 20, 60, 60 }, 0, 1);
    auto* to = addModule ({ 300, 20, 60, 80 }, 1, 0);
    auto* unpinned = addModule ({ 300, 200, 60, 80 }, 0, 0);
    ASSERT_NE (connect (*from, 0, *to, 0), nullptr);

    openEditor();
    // The cable is reached through the source's output pin, so this also shows that it was
    // registered there.
    auto* cable = viewOf (from)->XgetOutputIO (0)->getOutputLinks().getFirst();
    ASSERT_NE (cable, nullptr);
    EXPECT_EQ (cable->getDestOwner(), viewOf (to));
    EXPECT_EQ (cable->getParentComponent(), editor.get());
    EXPECT_FALSE (cable->getPath().isEmpty()) << "the cable is routed once both ends are on the canvas";
    // The source ends at x 80 and the destination starts at x 300. A cable spanning that gap of
    // 220 is well over 150 wide, while an unrouted one would not be.
    EXPECT_GT (cable->getWidth(), 150);

    // A cable into a point that has no pin on the canvas cannot be joined.
    unpinned->addInputWithoutPin();
    // The log message contains this name, so it is set to a known text before the join fails.
    from->XsetName ("Source");
    ASSERT_NE (connect (*from, 0, *unpinned, 0), nullptr);
    editor.reset();
    // Capturing starts after the connection was made under the first editor, so the messages
    // checked below come from the second opening.
    XLogCapture joinLog (XUtility::XlogWarning);

    // Built by hand instead of through openEditor(), because the return value of the instantiation
    // is what is tested.
    editor = std::make_unique<XBaseEditor> (container.get());
    EXPECT_FALSE (editor->XinstantiateContainerGUIComponent());
    EXPECT_TRUE (joinLog.hasMessage ("XSelectableDisplay::XreConnectGUIChildComponentLinks: Error connecting component ID:"
                                 + juce::String (from->XgetComponentID()) + " Component Name:Source"))
        << joinLog.getMessages().joinIntoString ("\n");
    EXPECT_TRUE (joinLog.hasMessage ("XSelectableDisplay::XinstantiateContainerGUIComponent: Cannot re-connect some links!"));
    // One failed join makes the call return false, yet all three modules still have their place on
    // the canvas.
    EXPECT_EQ (editor->getCanvasChildren().size(), 3) << "the canvas stays usable";
}

//==============================================================================
TEST_F (SelectableDisplay, TheRubberBandSelectsByDirection)
{
    auto* inside = addModule ({ 100, 100, 60, 60 });
    auto* crossed = addModule ({ 240, 100, 80, 60 });
    openEditor();

    struct Case
    {
        const char* name;
        bool directionRule;
        P from, to;
        juce::Array<const XBaseObject*> selected;
    };

    // Each drag covers the same area, x 90 to 280 and y 90 to 200. It encloses the first module
    // (100 to 160 both ways) and cuts the second, which reaches from x 240 to 320. Only the
    // vertical direction and the rule can therefore change the result.
    const Case cases[] {
        { "downward: enclosed only", true, { 90, 90 }, { 280, 200 }, { inside } },
        { "upward: crossed too", true, { 90, 200 }, { 280, 90 }, { inside, crossed } },
        { "rule off, upward: enclosed only", false, { 90, 200 }, { 280, 90 }, { inside } },
    };

    for (const auto& c : cases)
    {
        editor->setRubberBandDirectionRule (c.directionRule);
        displayListener.selectionChanges = 0;
        dragOnCanvas (c.from, c.to);

        juce::Array<const XBaseObject*> selected;

        for (auto* view : editor->getSelectedComponents())
            selected.add (view->XgetDataModel());

        // The array comparison includes the order, so the enclosed module has to come before the
        // crossed one.
        EXPECT_EQ (selected, c.selected) << c.name;
        // Replacing the selection left by the previous case still counts as a single change.
        EXPECT_EQ (displayListener.selectionChanges, 1) << c.name;
    }
}

TEST_F (SelectableDisplay, AShortDragSelectsNothingButClearsAndNotifiesOnce)
{
    auto* model = addModule ({ 100, 100, 60, 60 });
    openEditor();
    select ({ model });

    // From (90, 90) these bands measure 9 by 60, 60 by 9 and 1 by 1. The first two show that one
    // short side is enough, however long the other is.
    for (const P to : { P (99, 150), P (150, 99), P (91, 91) })
    {
        // Selected again for each drag, as the previous one cleared it. The counter is reset
        // afterwards so that this selection is not counted.
        select ({ model });
        displayListener.selectionChanges = 0;
        dragOnCanvas ({ 90, 90 }, to);

        EXPECT_TRUE (editor->getSelectedComponents().isEmpty()) << to.toString();
        EXPECT_FALSE (viewOf (model)->XisSelected()) << to.toString();
        EXPECT_EQ (displayListener.selectionChanges, 1) << to.toString();
    }
}

TEST_F (SelectableDisplay, TheRubberBandIsDrawnInBlueWhileTheMouseIsDragged)
{
    openEditor();
    const P from (50, 50), to (250, 150);
    // The button stays down until the end of the test, because the band is on the canvas only
    // during the drag.
    editor->mouseDown (eventAt (*editor, from, from));
    editor->mouseDrag (eventAt (*editor, from, to));
    const juce::Rectangle<int> band (50, 50, 200, 100);

    // The band may take its rectangle later than the drag event, so the test keeps the message
    // loop running until it matches.
    EXPECT_TRUE (pumpUntil ([&] { return editor->getRubberBand().getStoredRectangle() == band; }))
        << editor->getRubberBand().getStoredRectangle().toString();
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    bool blueEdge = false;

    // Samples three rows around the top edge at y 50, halfway along it, so the test does not
    // depend on which row the line is painted in.
    for (int y = 49; y <= 51; ++y)
    {
        const auto pixel = image.getPixelAt (150, y);
        blueEdge = blueEdge || (pixel.getAlpha() > 0 && pixel.getBlue() > 200 && pixel.getRed() < 100);
    }

    EXPECT_TRUE (blueEdge);
    EXPECT_NE (image.getPixelAt (150, 100).getBlue(), 255) << "the band is not filled";

    editor->mouseUp (eventAt (*editor, from, to));
    EXPECT_EQ (editor->getRubberBand().getParentComponent(), nullptr);
}

TEST_F (SelectableDisplay, SelectingASelectedComponentChangesNothingAndTellsNobody)
{
    auto* a = addModule ({ 100, 100, 60, 60 });
    auto* b = addModule ({ 300, 100, 60, 60 });
    openEditor();

    editor->XguiComponentSelectRequestHandler (viewOf (a));
    // The multiple request adds b to the selection, where a is already present.
    editor->XguiComponentMultipleSelectRequestHandler (viewOf (b));
    displayListener.selectionChanges = 0;

    // A plain request for a, already selected, does not reduce the selection to a alone: b stays
    // and no listener is called.
    editor->XguiComponentSelectRequestHandler (viewOf (a));

    EXPECT_EQ (editor->getSelectedComponents(), (juce::Array<XGUISizableComponent*> { viewOf (a), viewOf (b) }));
    EXPECT_EQ (displayListener.selectionChanges, 0);

    editor->XguiComponentToggleSelectRequestHandler (viewOf (b));
    EXPECT_EQ (editor->getSelectedComponents(), (juce::Array<XGUISizableComponent*> { viewOf (a) }));
    EXPECT_FALSE (viewOf (b)->XisSelected());
    EXPECT_EQ (displayListener.selectionChanges, 1);
}

TEST_F (SelectableDisplay, AnObjectOfTheWrongKindIsLoggedAndSkipped)
{
    auto* model = addModule ({ 100, 100, 60, 60 }, 1, 0);
    openEditor();
    auto* view = viewOf (model);

    // A component view is passed where an input or output is expected. The toggle request logs
    // this and leaves the selection alone.
    editor->XguiIOToggleSelectRequestHandler (view);
    EXPECT_TRUE (log.hasMessage ("XBaseEditor::XguiIOToggleSelectRequestHandler: Trying to handle non-GUI object. Skipped!"));
    EXPECT_TRUE (editor->getSelectedIOs().isEmpty());
    EXPECT_EQ (displayListener.selectionChanges, 0);

    // The plain select requests ignore a wrong kind silently.
    XLogCapture selectLog (XUtility::XlogError);
    // The link handler gets a component and the component handler gets an input. The capture was
    // opened after the toggle, so its message does not count here.
    editor->XguiLinkSelectRequestHandler (view);
    editor->XguiComponentSelectRequestHandler (view->XgetInputIO (0));
    EXPECT_TRUE (selectLog.getMessages().isEmpty()) << selectLog.getMessages().joinIntoString ("\n");
    EXPECT_TRUE (editor->getSelectedLinks().isEmpty());
    EXPECT_TRUE (editor->getSelectedComponents().isEmpty());
}

//==============================================================================
TEST_F (SelectableDisplay, SwipesOf50PixelsAreReportedWithTheirDirection)
{
    openEditor();
    editor->setSwipeMode (true);

    // Directions are 0 for up, 1 for down, 2 for left and 3 for right; -1 marks a drag that must
    // report nothing.
    struct Case { P to; int direction; };
    // Measured from (200, 200): 49 pixels on both axes are too few, 50 on one axis are enough. A
    // drift of 10 on the other axis, as in (150, 210), does not change the direction.
    const Case cases[] {
        { { 249, 249 }, -1 }, { { 151, 151 }, -1 },
        { { 250, 200 }, 3 }, { { 150, 210 }, 2 }, { { 210, 250 }, 1 }, { { 200, 150 }, 0 },
    };

    for (const auto& c : cases)
    {
        displayListener.swipes.clear();
        dragOnCanvas ({ 200, 200 }, c.to);

        if (c.direction < 0)
        {
            EXPECT_TRUE (displayListener.swipes.isEmpty()) << c.to.toString();
        }
        else
        {
            EXPECT_EQ (displayListener.swipes, juce::Array<int> { c.direction }) << c.to.toString();
        }
    }

    EXPECT_EQ (editor->getRubberBand().getParentComponent(), nullptr) << "no band in swipe mode";
}

TEST_F (SelectableDisplay, CtrlWithTheVerticalWheelZoomsAndEverythingElseGoesToTheParent)
{
    openEditor();
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

    const auto wheel = [this] (juce::ModifierKeys mods, float deltaX, float deltaY, bool inertial = false)
    {
        // The braces zero the remaining fields, so each event carries just the values set below.
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isInertial = inertial;
        editor->mouseWheelMove (eventAt (*editor, { 10, 10 }, { 10, 10 }, mods), details);
    };

    wheel (ctrl, 0.0f, 0.5f);
    wheel (ctrl, 0.0f, -0.25f);
    // Deltas of 0.5 and -0.25 give steps of 0.01 and -0.01: the sign counts, not the size.
    EXPECT_EQ (displayListener.zooms, (juce::Array<float> { 0.01f, -0.01f }));
    EXPECT_EQ (parent.wheels, 0);

    // Ctrl with a purely horizontal delta and a vertical delta without ctrl both fail the zoom
    // condition, so the parent receives two events.
    wheel (ctrl, 0.5f, 0.0f);
    wheel ({}, 0.0f, 0.5f);
    EXPECT_EQ (displayListener.zooms.size(), 2);
    EXPECT_EQ (parent.wheels, 2);

    // An inertial event is neither turned into a zoom nor passed on, so both counts stay at 2.
    wheel (ctrl, 0.0f, 0.5f, true);
    EXPECT_EQ (displayListener.zooms.size(), 2) << "inertial events are ignored";
    EXPECT_EQ (parent.wheels, 2);
}

//==============================================================================
TEST_F (SelectableDisplay, FollowsTheContainersChildrenAndSize)
{
    openEditor();
    // Added after opening, so the view has to come from the editor following the container.
    auto* model = addModule ({ 40, 50, 60, 60 });
    ASSERT_NE (viewOf (model), nullptr);
    EXPECT_EQ (viewOf (model)->getBounds(), modelBounds (model));

    // Selected first, so that the removal must also take the view out of the selection.
    select ({ model });
    // Read before the removal, as the model should not be used after it leaves the container.
    const auto id = model->XgetComponentID();
    container->XremoveChildByComponentID (id);
    EXPECT_TRUE (editor->getCanvasChildren().isEmpty());
    EXPECT_TRUE (editor->getSelectedComponents().isEmpty());

    container->XsetContainerSize (900, 700);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 900, 700));
    EXPECT_EQ (editorListener.calls, juce::StringArray ("removed " + juce::String (id), "size 900x700"))
        << "a panel opened from the component goes with it";
}

/*
 * Checks what happens when control widgets are dropped on a widget in design mode: which drops are
 * accepted, how the parameters are merged and what one undo takes back. A test makes the target
 * with makeTarget, adds sources with drag, and hands the result of details straight to the design
 * overlay. Outcomes are read from the target's parameter count, the project's undo entries, the
 * message boxes and the journal shared by both sides. Where the journal is checked, takeCalls
 * empties it just before the drop, so that calls made during setup do not count.
 */
#include "ControlWidgetTestObjects.h"

#include "containers/XUndoEntry.h"
#include "text/XTextTables.h"

namespace
{
    /** A dial widget of its own, bound to the level on the given channels. */
    struct DraggedDial
    {
        DraggedDial (juce::StringArray& journal, std::initializer_list<int> channels)
            : source ("source", journal)
        {
            model.XobjectInitialize();

            // The order of the channels matters: the first one bound is the parameter that a drop
            // compares with the target's first.
            for (auto channel : channels)
                bindWidgetParameter (model, levelParameter, channel);

            widget.XobjectInitialize();
            widget.XaddGUIComponentListener (&source);
        }

        // Members are destroyed in reverse order, so the widget goes while its model and its
        // listener still exist.
        XRecordingGUIComponentListener source;
        XControlDialComponent model;
        XGUIControlComponent widget { &model };
    };

    /** A design-mode widget over a dial that the project holds, so that its
        edits are undone through the project's stack, and widgets to drag
        onto it. */
    struct DropBench : ControlWidgetBench
    {
        DropBench()
        {
            auto dial = createObjectAs<XControlDialComponent> (dialTypeID, project.project.get());
            EXPECT_NE (dial, nullptr);
            // The plain pointer is taken before ownership moves to the project, and is valid only
            // as long as the project holds the dial.
            target = dial.get();
            project.project->XaddChild (std::move (dial));
            // Emptied after the dial is added, so that an undo in a test cannot reach back to the
            // adding itself.
            project.project->XclearUndoBuffer();
        }

        ~DropBench()
        {
            // Runs before any member is destroyed, so the target widget goes before the dragged
            // dials and the project that owns its dial.
            targetWidget.reset();
        }

        XControlSelectThumb& makeTarget (std::initializer_list<int> channels)
        {
            for (auto channel : channels)
                bindWidgetParameter (*target, levelParameter, channel);

            targetWidget = std::make_unique<XRecordingControlWidget> (target, journal);
            targetWidget->XobjectInitialize();
            targetWidget->XaddGUIComponentListener (&editor);
            targetWidget->XrefreshFromDataModel();
            auto* design = targetWidget->getShownOverlay (XControlSelectThumb::design);
            EXPECT_NE (design, nullptr);
            return *design;
        }

        DraggedDial& drag (std::initializer_list<int> channels)
        {
            auto& dragged = *draggedDials.add (std::make_unique<DraggedDial> (journal, channels));
            // The list holds bare pointers while draggedDials owns the dials, so both must live
            // until the drop is over.
            draggedList.add (&dragged.widget);
            return dragged;
        }

        juce::DragAndDropTarget::SourceDetails details (int kind = 7)
        {
            // Each call makes a new payload that points at draggedList, so widgets added or
            // removed between two calls are seen by the next one. The first dragged widget stands
            // as the source component, or null when nothing was dragged.
            auto* payload = new XDragAndDropData (kind);
            payload->XsetObject (&draggedList);
            return { juce::var (payload), draggedDials.isEmpty() ? nullptr : &draggedDials.getFirst()->widget, {} };
        }

        int boundChannels() const
        {
            return target->getParameterIDs().size();
        }

        WidgetProject project;
        XControlDialComponent* target = nullptr;
        std::unique_ptr<XRecordingControlWidget> targetWidget;
        juce::OwnedArray<DraggedDial> draggedDials;
        juce::Array<XGUIComponent*> draggedList;
    };
}

//==============================================================================
TEST (ControlWidgetDrop, WidgetsBoundToTheSameFirstParameterAreBoundToTheTargetAsOneUndoStep)
{
    // The target holds channel 0 and the dials bring 0, 1 and 0, 2. Channel 0 is shared and not
    // added again, so 1 + 1 + 1 = 3 channels remain.
    DropBench bench;
    auto& design = bench.makeTarget ({ 0 });
    bench.drag ({ 0, 1 });
    bench.drag ({ 0, 2 });
    const auto entriesBefore = bench.project.project->getNumUndoEntries();
    bench.takeCalls();

    // Asking for interest also switches the highlight on; the drop has to switch it off again.
    ASSERT_TRUE (design.isInterestedInDragSource (bench.details()));
    EXPECT_TRUE (design.isDropHighlighted());
    design.itemDropped (bench.details());

    EXPECT_EQ (bench.boundChannels(), 3);
    EXPECT_FALSE (design.isDropHighlighted());
    EXPECT_EQ (bench.takeCalls(), (juce::StringArray { "begin", "select", "end", "source deselect", "source deselect" }));

    // The drop leaves two entries, of which the newest is the modification, and a single undo call
    // brings the count from 3 back to 1.
    ASSERT_EQ (bench.project.project->getNumUndoEntries(), entriesBefore + 2);
    EXPECT_EQ (bench.project.project->getNewestUndoEntry()->getAction(), XUndoEntry::modify);

    bench.project.project->XperformUndoAction();
    EXPECT_EQ (bench.boundChannels(), 1) << "one undo takes the whole drop back";
}

TEST (ControlWidgetDrop, DropsThatCannotBindAreRefusedWithoutAHighlight)
{
    struct Case
    {
        const char* name;
        std::function<void (DropBench&)> arrange;
        int dragKind;
    };

    // Only the first parameter decides: { 1, 0 } is refused although it contains the target's
    // channel 0. One dial that does not match, such as { 2 }, spoils the drag for the matching {
    // 0, 3 } too.
    const Case cases[] {
        { "another first parameter", [] (DropBench& b) { b.drag ({ 1, 0 }); }, 7 },
        { "one of two on another first parameter", [] (DropBench& b) { b.drag ({ 0, 3 }); b.drag ({ 2 }); }, 7 },
        { "a drag of another kind", [] (DropBench& b) { b.drag ({ 0, 3 }); }, 8 },
        { "a target that is not controllable",
          [] (DropBench& b) { b.target->XsetNonControllable (true); b.drag ({ 0, 3 }); }, 7 },
    };

    for (const auto& c : cases)
    {
        DropBench bench;
        auto& design = bench.makeTarget ({ 0 });
        c.arrange (bench);
        bench.takeCalls();

        EXPECT_FALSE (design.isInterestedInDragSource (bench.details (c.dragKind))) << c.name;
        EXPECT_FALSE (design.isDropHighlighted()) << c.name;

        // The drop is sent although interest was denied, which shows that itemDropped makes the
        // check itself and changes nothing.
        design.itemDropped (bench.details (c.dragKind));
        EXPECT_EQ (bench.boundChannels(), 1) << c.name;
        EXPECT_TRUE (bench.takeCalls().isEmpty()) << c.name;
    }
}

TEST (ControlWidgetDrop, AnythingButAControlWidgetWithAControlModelSpoilsTheDrag)
{
    DropBench bench;
    auto& design = bench.makeTarget ({});
    bench.drag ({ 0 });

    XSizableComponent plain;
    XGUIControlComponent withoutControl (&plain);
    bench.draggedList.add (&withoutControl);
    EXPECT_FALSE (design.isInterestedInDragSource (bench.details()));

    // Taking the widget without a control out leaves only the dial on channel 0, so the same drag
    // becomes acceptable.
    bench.draggedList.removeLast();
    EXPECT_TRUE (design.isInterestedInDragSource (bench.details())) << "an unbound target takes any parameter";
}

TEST (ControlWidgetDrop, ATargetHolding32ParametersWarnsAndTakesNoMore)
{
    // The first parameters match, so the drop is not refused on that ground. Channel 40 would be
    // the 33rd parameter, so the user is warned instead, and the source is still deselected.
    DropBench bench;
    auto& design = bench.makeTarget ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                       20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31 });
    bench.drag ({ 0, 40 });
    const auto entriesBefore = bench.project.project->getNumUndoEntries();
    bench.takeCalls();

    design.itemDropped (bench.details());

    EXPECT_EQ (bench.boundChannels(), 32);
    ASSERT_EQ (bench.boxes.shown.size(), 1u);
    EXPECT_EQ (bench.boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (bench.boxes.shown[0].message, XUtility::XgetMessageText (358));
    EXPECT_EQ (bench.project.project->getNumUndoEntries(), entriesBefore) << "nothing to undo";
    EXPECT_EQ (bench.takeCalls(), juce::StringArray ("source deselect"));
}

TEST (ControlWidgetDrop, ATargetHolding31ParametersTakesOneMoreWidgetsParameters)
{
    // The limit is checked once for each dragged widget, not for each parameter. With 31 bound,
    // the first dial passes and adds both 40 and 41, giving 33; the second then meets a full
    // target, so 50 is left out and the warning appears.
    DropBench bench;
    auto& design = bench.makeTarget ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                       20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30 });
    bench.drag ({ 0, 40, 41 });
    bench.drag ({ 0, 50 });
    bench.takeCalls();

    design.itemDropped (bench.details());

    EXPECT_EQ (bench.boundChannels(), 33) << "the first widget's two new parameters";
    ASSERT_EQ (bench.boxes.shown.size(), 1u);
    EXPECT_EQ (bench.boxes.shown[0].message, XUtility::XgetMessageText (358));
    EXPECT_EQ (bench.takeCalls(), (juce::StringArray { "source deselect", "source deselect" }));

    // The part that was bound before the warning is still one undo step, from 33 back to 31.
    bench.project.project->XperformUndoAction();
    EXPECT_EQ (bench.boundChannels(), 31);
}

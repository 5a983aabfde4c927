/*
 * Checks the base behaviour of a control widget: what it reads from its model, when it is
 * read-only, and which overlays cover it in design, selected and blocked states. Tests set up the
 * model first and then build the widget, which reads limits, step and value at that point; later
 * model changes need an explicit re-read or a status change. Overlays are checked in three ways:
 * by looking them up by kind, by the colour of snapshot pixels and by asking which component is
 * hit at a point. Gestures are compared as journal lines, and reading the journal empties it.
 */
#include "ControlWidgetTestObjects.h"
#include "../widgets/WidgetTestHelpers.h"

#include "model/XDSP3rdPartyParameterID.h"
#include "text/XTextTables.h"

namespace
{
    using M = juce::ModifierKeys;

    const juce::Colour orange { 0xFFFFA500 };
    const juce::Colour green { 0xFF008000 };

    constexpr int fontSizeRow = 22;

    /** The widget's overlay of a kind, or a failed check. */
    XControlSelectThumb& shownOverlay (XGUIControlComponent& widget, int kind)
    {
        auto* overlay = widget.getShownOverlay (kind);
        EXPECT_NE (overlay, nullptr) << "overlay kind " << kind;
        return *overlay;
    }

    /** A bench whose widget sits on a window, so clicks arrive as a user's do. */
    struct WindowedBench : ControlWidgetBench
    {
        // Call this after makeWidget(), because it dereferences the widget. The canvas becomes a
        // real desktop window, which lets a click find its target through hit testing and the
        // order of the overlays instead of being handed to one component.
        void putOnWindow()
        {
            display.canvas.setBounds (0, 0, 200, 120);
            display.canvas.addAndMakeVisible (*widget);
            display.canvas.addToDesktop (0);
            display.canvas.setVisible (true);
        }

        // Takes the canvas off the desktop while the bench and its widget still exist, as the base
        // class is destroyed after this body.
        ~WindowedBench()
        {
            display.canvas.removeFromDesktop();
        }
    };
}

//==============================================================================
TEST (ControlWidgetBase, CachesTheEffectiveLimitsAndStepOfTheModel)
{
    struct Case
    {
        const char* name;
        int maximum, minimum, step;
        int expectedMaximum, expectedMinimum, expectedStep;
    };

    constexpr int unsetStep = XControlBaseComponent::unsetStep;

    // The definition allows 0 to 100 in steps of 1, and an override may only narrow that. A
    // maximum of 80 is accepted, a minimum of -10 is raised to 0, and a step of 0 is raised to 1.
    // An unset field falls back to the definition.
    const Case cases[] {
        { "the definition alone", XControlBaseComponent::unsetMaximum, XControlBaseComponent::unsetMinimum, unsetStep, 100, 0, 1 },
        { "overrides inside and outside the definition", 80, -10, 5, 80, 0, 5 },
        { "an unset step", 80, -10, unsetStep, 80, 0, 1 },
        { "a step below the definition's", 100, 0, 0, 100, 0, 1 },
    };

    for (const auto& c : cases)
    {
        ControlWidgetBench bench;
        bindWidgetParameter (bench.model, levelParameter);
        bench.model.XsetMaximumValue (c.maximum);
        bench.model.XsetMinimumValue (c.minimum);
        bench.model.XsetStepValue (c.step);
        // The value 42 lies within the limits of every case, so it has to come back unchanged.
        bench.model.XsetValueField (42);

        auto& widget = bench.makeWidget();
        EXPECT_EQ (widget.getEffectiveMaximum(), c.expectedMaximum) << c.name;
        EXPECT_EQ (widget.getEffectiveMinimum(), c.expectedMinimum) << c.name;
        EXPECT_EQ (widget.getStep(), c.expectedStep) << c.name;
        EXPECT_EQ (widget.getConfiguredValue(), 42) << c.name;
    }
}

TEST (ControlWidgetBase, ReadOnlyFollowsNonControllableAndAConnectedThirdPartyBinding)
{
    ControlWidgetBench bench;
    bindWidgetParameter (bench.model, levelParameter);
    auto& widget = bench.makeWidget();
    EXPECT_FALSE (widget.isReadOnly());

    // Changing the model alone doesn't reach the widget, which holds its own copy of the flag
    // until it reads the model again.
    bench.model.XsetNonControllable (true);
    widget.XobtainDataFromModel();
    EXPECT_TRUE (widget.isReadOnly()) << "NON_CONTROLLABLE";

    bench.model.XsetNonControllable (false);
    widget.XcontrolStatusChanged (&bench.model, true);
    EXPECT_FALSE (widget.isReadOnly()) << "re-read on a status change";

    // The model is declared before the widget that points to it, so it is also destroyed after it.
    // This one has a third-party parameter ID instead of the level binding.
    XControlDialComponent thirdParty;
    thirdParty.XobjectInitialize();
    thirdParty.XaddThirdPartyParameterID();
    XGUIControlComponent other (&thirdParty);
    other.XobjectInitialize();
    EXPECT_FALSE (other.isReadOnly());

    // The connection alone makes the binding read-only, even with a null device. Before it the
    // widget is controllable, and after disconnecting and initialising again it is so once more.
    thirdParty.XconnectDevice (nullptr);
    other.XobtainDataFromModel();
    EXPECT_TRUE (other.isReadOnly()) << "a third-party binding connected to a module";

    thirdParty.XdisconnectDevice();
    other.XobjectInitialize();
    EXPECT_FALSE (other.isReadOnly());
}

TEST (ControlWidgetBase, TheLabelHeightIsOneAndAHalfTimesTheFontSize)
{
    ControlWidgetBench bench;
    auto& widget = bench.makeWidget();
    // 15 * 1.5 = 22.5 is cut to 22, and 20 * 1.5 below gives exactly 30.
    EXPECT_EQ (widget.getLabelHeight(), 22) << "F_SIZE 15";

    bench.model.XsetPropertyValue (fontSizeRow, 20);
    // JUCE calls resized() only if the size really changes, so the new size has to differ from the
    // old one for the label height to be worked out again.
    widget.setSize (61, 40);
    EXPECT_EQ (widget.getLabelHeight(), 30);
}

//==============================================================================
TEST (ControlWidgetBase, DesignModeLaysATransparentOverlayThatTurnsGreenWhileADropHovers)
{
    ControlWidgetBench bench;
    bindWidgetParameter (bench.model, levelParameter);
    auto& widget = bench.makeWidget (0);

    auto& design = shownOverlay (widget, XControlSelectThumb::design);
    EXPECT_EQ (widget.getComponentAt (30, 20), &design);
    // The overlay takes the mouse over the whole widget but must stay invisible until a drop
    // hovers.
    EXPECT_EQ (bench.snapshot().getPixelAt (30, 20).getAlpha(), 0);

    XControlDialComponent draggedModel;
    draggedModel.XobjectInitialize();
    bindWidgetParameter (draggedModel, levelParameter);
    XGUIControlComponent dragged (&draggedModel);
    dragged.XobjectInitialize();
    // The payload gets a pointer to this local array, so the array and the dragged widget have to
    // outlive the drag details.
    juce::Array<XGUIComponent*> list { &dragged };
    auto* payload = new XDragAndDropData (7);
    payload->XsetObject (&list);
    // The var holds the payload by reference count and deletes it with the last reference, so the
    // test doesn't delete it.
    const juce::DragAndDropTarget::SourceDetails details (juce::var (payload), &dragged, {});

    // Asking whether the overlay is interested is what turns it green; no drag-enter call is
    // needed. The exit call has to make it transparent again.
    ASSERT_TRUE (design.isInterestedInDragSource (details));
    EXPECT_TRUE (closeColours (bench.snapshot().getPixelAt (30, 20), green.withAlpha (0.7f)));

    design.itemDragExit (details);
    EXPECT_EQ (bench.snapshot().getPixelAt (30, 20).getAlpha(), 0);

    widget.XsetOperatingMode (1, 1);
    EXPECT_EQ (widget.getShownOverlay (XControlSelectThumb::design), nullptr) << "operating mode takes it away";
}

TEST (ControlWidgetBase, ASelectedWidgetIsWashedOrangeAndItsOverlayFollowsTheSelection)
{
    ControlWidgetBench bench;
    auto& widget = bench.makeWidget (0);

    // The selection overlay exists just as long as the selection: selecting creates it and
    // deselecting removes it, along with its orange tint.
    widget.XsetSelected (true);
    shownOverlay (widget, XControlSelectThumb::selection);
    EXPECT_TRUE (closeColours (bench.snapshot().getPixelAt (30, 20), orange.withAlpha (0.3f)));

    widget.XsetSelected (false);
    EXPECT_EQ (widget.getShownOverlay (XControlSelectThumb::selection), nullptr);
    EXPECT_EQ (bench.snapshot().getPixelAt (30, 20).getAlpha(), 0);
}

TEST (ControlWidgetBase, AnOnlineDisabledControlIsVeiledWhiteAndSwallowsEveryClickUntilItCanBeOperated)
{
    WindowedBench bench;
    bindWidgetParameter (bench.model, levelParameter);
    // The disabled flag and online mode are both set before the widget is built, so it comes up
    // with the veil already in place.
    bench.model.setOnlineDisabled (true);
    bench.model.XenterOnlineMode (0xAB, nullptr);
    auto& widget = bench.makeWidget (1);
    bench.putOnWindow();

    auto& veil = shownOverlay (widget, XControlSelectThumb::blocking);
    EXPECT_TRUE (closeColours (bench.snapshot().getPixelAt (30, 20), juce::Colours::white.withAlpha (0.7f)));
    EXPECT_EQ (widget.getComponentAt (30, 20), &veil);

    bench.takeCalls();
    clickThroughWindow (widget, { 30, 20 });
    // Sent straight to the veil, since the window helper is used for single clicks. Neither
    // gesture may leave a line in the journal.
    veil.mouseDoubleClick (bench.mouseEvent (veil, { 30.0f, 20.0f }));
    EXPECT_TRUE (bench.takeCalls().isEmpty()) << "the veil passes nothing on";

    // A status of true means the control can be operated and removes the veil. The same click path
    // then reaches the widget, and a status of false at the end brings the veil back.
    widget.XcontrolStatusChanged (&bench.model, true);
    EXPECT_EQ (widget.getShownOverlay (XControlSelectThumb::blocking), nullptr);
    EXPECT_EQ (bench.snapshot().getPixelAt (30, 20).getAlpha(), 0);

    // Far enough from the first click not to count as a double click.
    clickThroughWindow (widget, { 50, 35 });
    EXPECT_EQ (bench.takeCalls(), (juce::StringArray { "widget down", "operate press", "widget up" }));

    widget.XcontrolStatusChanged (&bench.model, false);
    shownOverlay (widget, XControlSelectThumb::blocking);
}

TEST (ControlWidgetBase, AControlEditedOfflineIsOperableAndGetsNoVeil)
{
    ControlWidgetBench bench;
    WidgetProject project;
    bindWidgetParameter (bench.model, levelParameter);
    // The same flag as in the veil test, but with the model in offline mode, where it has no
    // effect on whether the control can be operated.
    bench.model.setOnlineDisabled (true);
    bench.model.XenterOfflineMode (project.module.get());

    auto& widget = bench.makeWidget (1);
    EXPECT_EQ (widget.getShownOverlay (XControlSelectThumb::blocking), nullptr);
}

TEST (ControlWidgetBase, TheSelectionAndDesignOverlaysPassGesturesOnAsDesignGestures)
{
    for (const int kind : { (int) XControlSelectThumb::design, (int) XControlSelectThumb::selection })
    {
        ControlWidgetBench bench;
        auto& widget = bench.makeWidget (0);

        // A selected widget in design mode has both overlays, and the selection overlay must be
        // the one hit because it lies on top.
        if (kind == XControlSelectThumb::selection)
            widget.XsetSelected (true);

        auto& overlay = shownOverlay (widget, kind);
        EXPECT_EQ (widget.getComponentAt (30, 20), &overlay) << kind;
        bench.takeCalls();

        overlay.mouseDown (bench.mouseEvent (overlay, { 5.0f, 5.0f }));
        overlay.mouseDrag (bench.mouseEvent (overlay, { 9.0f, 5.0f }));
        overlay.mouseUp (bench.mouseEvent (overlay, { 9.0f, 5.0f }));
        overlay.mouseDoubleClick (bench.mouseEvent (overlay, { 5.0f, 5.0f }));

        // The child codes are 1 for press, 3 for drag, 0 for release and 2 for a double click. A
        // press without Ctrl selects and starts a move, and the drag from x = 5 to x = 9 moves by
        // 4. Both overlays must give the same list, so selecting a widget doesn't change how it is
        // dragged.
        EXPECT_EQ (bench.takeCalls(), (juce::StringArray { "widget child 1", "select", "move begin",
                                                           "widget child 3", "move by 4 0 0 0",
                                                           "widget child 0", "move end",
                                                           "widget child 2", "widget child double click" }))
            << "overlay kind " << kind;
    }
}

TEST (ControlWidgetBase, ASelectedOperatingControlTakesALeftPressAndItsWashOnlyOneWithCtrl)
{
    WindowedBench bench;
    WidgetProject project;
    bindWidgetParameter (bench.model, levelParameter);
    bench.model.XenterOfflineMode (project.module.get());
    auto& widget = bench.makeWidget (1);
    bench.putOnWindow();

    // Selected as the menu button selects it in an operating panel.
    widget.XsetSelected (true);
    auto& wash = shownOverlay (widget, XControlSelectThumb::selection);
    bench.takeCalls();

    // The platform has set the keys held when the press arrives.
    const juce::ScopedValueSetter<juce::ModifierKeys> noKeys (juce::ModifierKeys::currentModifiers, juce::ModifierKeys());
    EXPECT_NE (widget.getComponentAt (30, 20), &wash);
    clickThroughWindow (widget, { 30, 20 });
    // The press goes through the wash to the control itself, so the list has the operating lines
    // and no child or move lines.
    EXPECT_EQ (bench.takeCalls(), (juce::StringArray { "widget down", "operate press", "widget up" }));
    EXPECT_TRUE (widget.XisSelected()) << "operating it keeps the selection";

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (widget.getComponentAt (30, 20), &wash) << "Ctrl keeps the design gestures";

    // In design mode the wash takes every press.
    widget.XsetOperatingMode (0, 1);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_TRUE (wash.hitTest (30, 20));
}

TEST (ControlWidgetBase, RebuildingTheChildrenBringsTheOverlaysOverThem)
{
    ControlWidgetBench bench;
    auto& widget = bench.makeWidget (0);
    widget.XsetSelected (true);

    juce::Label child;
    // JUCE adds a new child in front of the existing ones, so the label covers both overlays until
    // the rebuild.
    widget.addAndMakeVisible (child);
    widget.XrebuildControlChildren();

    // The last child is the frontmost. The selection overlay has to end up there with the design
    // overlay right behind it, or the label would catch the presses meant for them.
    const int count = widget.getNumChildComponents();
    EXPECT_EQ (widget.getChildComponent (count - 1), widget.getShownOverlay (XControlSelectThumb::selection));
    EXPECT_EQ (widget.getChildComponent (count - 2), widget.getShownOverlay (XControlSelectThumb::design));
    widget.removeChildComponent (&child);
}

TEST (ControlWidgetBase, OperatingModePaintsTheSelectionWashAndTheMarkerDot)
{
    ControlWidgetBench bench;
    auto& widget = bench.makeWidget (1);
    widget.XsetMarked (true);
    // The marker is set first and the status change follows, before the snapshot looks for the red
    // dot near the top left corner.
    widget.XcontrolStatusChanged (&bench.model, true);

    EXPECT_TRUE (closeColours (bench.snapshot().getPixelAt (6, 6), juce::Colours::red)) << "marker dot";

    // The wash at half orange under the selection overlay's 0.3.
    widget.XsetSelected (true);
    // The widget paints orange at 0.5 and the overlay adds 0.3 over it: 0.5 + 0.3 * (1 - 0.5) =
    // 0.65.
    EXPECT_TRUE (closeColours (bench.snapshot().getPixelAt (30, 20), orange.withAlpha (0.65f)));

    widget.XsetHighlighted (true);
    EXPECT_TRUE (widget.isHighlighted());
    widget.XsetOperatingMode (0, 1);
    // Outside operating mode the call is ignored, so the highlight set before the switch remains.
    widget.XsetHighlighted (false);
    EXPECT_TRUE (widget.isHighlighted()) << "kept outside operating mode";
}

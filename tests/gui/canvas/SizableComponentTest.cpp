/*
 * Checks how a canvas component keeps its bounds in a data model and turns mouse and thumb
 * gestures into requests to a listener. The helpers build a model, wrap it in a component and fake
 * mouse events. Requests are then read back from a string journal filled by a recording listener,
 * and painting is checked by probing pixels of snapshots. With the recorder as listener a request
 * changes nothing, so the move tests call the begin, move and end methods themselves. The thumb
 * resize test instead runs the whole path, from window mouse events through the listener to the
 * model and its undo step.
 */
#include "CanvasTestObjects.h"
#include "XComponentTestObjects.h"
#include "XFakeCanvasEditor.h"
#include "XLogCapture.h"
#include "../widgets/WidgetTestHelpers.h"

#include "containers/XProjectContainer.h"
#include "containers/XSystemComponent.h"
#include "gui/canvas/XGUIStyle.h"
#include "model/XNamedComponent.h"

#include <gtest/gtest.h>

namespace
{
    using XTestNamed = XWholeElement<XNamedComponent>;

    // The JUCE initialiser is a member, so it is running before the constructor body builds the
    // shared resources and is still running when the destructor body releases them. Moving either
    // call into a member declared before it would break that order.
    class GUISizableComponent : public ::testing::Test
    {
    protected:
        GUISizableComponent()              { XGUIStyle::XbuildSharedResources(); }
        ~GUISizableComponent() override    { XGUIStyle::XreleaseSharedResources(); }

        juce::ScopedJuceInitialiser_GUI gui;
        juce::StringArray journal;
    };

    // Position and size are set after initialisation and go straight to the model, without the
    // component's minimum being applied. A width of 4 therefore stays 4 until a component is made
    // over the model. The caller owns the model and must keep it alive for as long as the
    // component is meant to work.
    std::unique_ptr<XTestNamed> makeModel (int x, int y, int width, int height)
    {
        auto model = std::make_unique<XTestNamed>();
        model->XobjectInitialize();
        model->setPosition (x, y);
        model->setSize (width, height);
        return model;
    }

    /** Made as the factory makes it and placed as its owner does. */
    template <typename ComponentType = XTestNamedComponent>
    std::unique_ptr<ComponentType> makeComponent (XComponent* model, XBaseObject* editor = nullptr)
    {
        // The parent is set before initialisation and may be null. A component without an editor
        // works, but shows no thumbs when it is selected.
        auto component = std::make_unique<ComponentType> (model);
        component->XsetParentObject (editor);
        component->XobjectInitialize();
        component->XrefreshFromDataModel();
        return component;
    }

    // Builds an event that can be handed straight to a mouse handler, with no window involved. The
    // component is both the event's target and its originator, so both points are in its own
    // coordinates. The event counts as dragged as soon as the two points differ; press time and
    // event time are the same.
    juce::MouseEvent eventFrom (juce::Component& component, juce::Point<float> pressedAt, juce::Point<float> now,
                                juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        const auto time = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), now, modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, time, pressedAt, time, 1, now != pressedAt };
    }

    // Lists the thumbs in corner order: top left, top right, bottom left, bottom right. Missing
    // thumbs are skipped, so the index in the result equals the corner number just when all four
    // exist.
    juce::Array<juce::Rectangle<int>> thumbBounds (const XGUISizableComponent& component)
    {
        juce::Array<juce::Rectangle<int>> bounds;

        for (int corner = 0; corner < 4; ++corner)
            if (auto* thumb = component.getThumb (corner))
                bounds.add (thumb->getBounds());

        return bounds;
    }

    // Opaque primaries and orange, compared exactly with snapshot pixels. Probe points must
    // therefore lie away from antialiased edges.
    const juce::Colour blue { 0xFF0000FF };
    const juce::Colour orange { 0xFFFFA500 };
    const juce::Colour red { 0xFFFF0000 };
}

//==============================================================================
TEST_F (GUISizableComponent, BoundsLiveInTheModelAndSizesAreRaisedToTheMinima)
{
    // The width of 4 is below the minimum of 10, while the height of 50 is kept.
    auto model = makeModel (30, 40, 4, 50);
    auto component = makeComponent (model.get());

    EXPECT_EQ (component->XgetComponentWidth(), 10);
    EXPECT_EQ (model->getWidth(), 10) << "initialisation writes the raised width back";
    EXPECT_EQ (component->getBounds(), juce::Rectangle<int> (30, 40, 10, 50));

    component->XsetComponentSizeAndPosition (5, 6, 200, 3);
    EXPECT_EQ (juce::Rectangle<int> (model->getX(), model->getY(), model->getWidth(), model->getHeight()),
               juce::Rectangle<int> (5, 6, 200, 10));
    EXPECT_EQ (component->getBounds(), juce::Rectangle<int> (5, 6, 200, 10));

    // Offsets passed to XmoveBy count from the bounds held at XbeginMove, not from the previous
    // step. The width was 200 there, so -197 gives 3, raised to 10, and the next call gives 200 +
    // 4000 = 4200 rather than 4010.
    component->XbeginMove();
    component->XmoveBy (10, 0, -197, 0, true);
    EXPECT_EQ (component->getBounds(), juce::Rectangle<int> (15, 6, 10, 10)) << "width 3 is raised to 10";
    component->XmoveBy (0, 0, 4000, 0, true);
    EXPECT_EQ (model->getWidth(), 4200) << "the maximum is not enforced by a move";
    component->XmoveBy (0, 0, 50, 50, false);
    EXPECT_EQ (model->getWidth(), 4200) << "without apply nothing moves";

    // The model is changed directly here, bypassing the component. Its width of 5 must still come
    // back as 10 from the getter, and after XobtainDataFromModel the model itself must hold 10.
    model->setPosition (70, 80);
    model->setSize (5, 60);
    EXPECT_EQ (component->XgetComponentX(), 70) << "the getters read the model";
    EXPECT_EQ (component->XgetComponentWidth(), 10);
    component->XobtainDataFromModel();
    EXPECT_EQ (model->getWidth(), 10) << "a read that raises the size writes it back";
}

TEST_F (GUISizableComponent, AComponentWhoseModelHasGoneAnswersZeroAndSaysSo)
{
    auto model = makeModel (30, 40, 100, 50);
    auto component = makeComponent (model.get());
    // Destroys the model while the component still refers to it. From here on the getters answer 0
    // and the setters do nothing but log, so the component keeps the bounds it last had.
    model.reset();
    XLogCapture log;

    EXPECT_EQ (component->XgetComponentX(), 0);
    EXPECT_EQ (component->XgetComponentY(), 0);
    EXPECT_EQ (component->XgetComponentWidth(), 0);
    EXPECT_EQ (component->XgetComponentHeight(), 0);
    component->XsetComponentPosition (5, 5);
    component->XsetComponentSize (50, 50);
    component->XsetComponentSizeAndPosition (1, 2, 30, 40);
    component->XupdateSizePositionToDataModel();

    // Each of the eight calls above has its own message. The last one starts with XGUIComponent,
    // unlike the others, so the prefix cannot be factored out of the list.
    for (const char* line : { "XGUISizableComponent->XgetComponentX : Null data model",
                              "XGUISizableComponent->XgetComponentY : Null data model",
                              "XGUISizableComponent->XgetComponentWidth : Null data model",
                              "XGUISizableComponent->XgetComponentHeight : Null data model",
                              "XGUISizableComponent->XsetComponentPosition : Null data model",
                              "XGUISizableComponent->XsetComponentSize : Null data model",
                              "XGUISizableComponent->XsetComponentSizeAndPosition : Null data model",
                              "XGUIComponent->XupdateSizePositionToDataModel : Null data model" })
        EXPECT_TRUE (log.hasMessage (line)) << line;

    EXPECT_EQ (component->getBounds(), juce::Rectangle<int> (30, 40, 100, 50)) << "nothing moved";
}

TEST_F (GUISizableComponent, ColourNamesBecomeColoursWithTheRoleDefaultForUnknownNames)
{
    struct Case
    {
        const char* name;
        juce::Colour component, border;
    };

    // Both transparent names give transparent black, even the white one. An unknown name falls
    // back by role: opaque black for the component and dark slate grey for the border.
    const Case cases[] {
        { "transparent", juce::Colours::transparentBlack, juce::Colours::transparentBlack },
        { "transparentWhite", juce::Colours::transparentBlack, juce::Colours::transparentBlack },
        { "red", red, red },
        { "nocolour", juce::Colour (0xFF000000), juce::Colours::darkslategrey },
    };

    for (const auto& c : cases)
    {
        // The names are set before the component is made, so it picks them up while it initialises
        // and refreshes. A new pair for each case keeps colours from carrying over to the next.
        auto model = makeModel (0, 0, 100, 50);
        ASSERT_TRUE (model->XsetPropertyValue (7, c.name)) << c.name;
        ASSERT_TRUE (model->XsetPropertyValue (8, c.name)) << c.name;
        auto component = makeComponent (model.get());

        EXPECT_EQ (component->getComponentColour(), c.component) << c.name;
        EXPECT_EQ (component->getBorderColour(), c.border) << c.name;
    }
}

//==============================================================================
TEST_F (GUISizableComponent, ThumbActionsBecomeMovesAndResizesByCorner)
{
    struct Case
    {
        int type, action;
        double dx, dy;
        const char* expected;
        const char* logged;
    };

    // Types 0 to 3 are the corners in thumb order; actions 0, 1 and 2 are begin, end and drag. The
    // journal shows x, y, width and height offsets. Dragging the bottom-left thumb by 4.7, 2.2
    // moves x by 4, takes 4 off the width and adds 2 to the height, so the opposite corner stays
    // put. Fractions are cut towards zero: -4.7 becomes -4, not -5.
    const Case cases[] {
        { 2, 2, 4.7, 2.2, "move by 4 0 -4 2", nullptr },
        { 0, 2, 4.7, 2.2, "move by 4 2 -4 -2", nullptr },
        { 1, 2, 4.7, 2.2, "move by 0 2 4 -2", nullptr },
        { 3, 2, -4.7, -2.2, "move by 0 0 -4 -2", nullptr },
        { 3, 0, 0.0, 0.0, "move begin", nullptr },
        { 0, 1, 0.0, 0.0, "move end", nullptr },
        { 7, 2, 4.7, 2.2, nullptr, "XGUISizableComponent->XperformThumbAction : Invalid Thumb type:7" },
        { 0, 5, 0.0, 0.0, nullptr, "XGUISizableComponent->XperformThumbAction : Invalid Thumb action:5" },
    };

    auto model = makeModel (0, 0, 100, 50);
    auto component = makeComponent (model.get());
    XRecordingGUIComponentListener editor ("editor", journal);
    component->XaddGUIComponentListener (&editor);

    for (const auto& c : cases)
    {
        // The journal is emptied and a new log capture is made for each case, so a request or
        // message left from an earlier case cannot satisfy this one.
        journal.clear();
        XLogCapture log;
        component->XperformThumbAction (c.type, c.action, c.dx, c.dy, -1);

        if (c.expected != nullptr)
        {
            EXPECT_EQ (journal, juce::StringArray (juce::String ("editor ") + c.expected)) << c.type << "/" << c.action;
        }
        else
        {
            // An invalid type or action must log its message and also send no request at all.
            EXPECT_TRUE (journal.isEmpty() && log.hasMessage (c.logged)) << c.logged;
        }
    }
}

TEST_F (GUISizableComponent, SelectionShowsFourRedThumbsThatAMoveHidesAndDeselectionDeletes)
{
    // Declared before the component so that it is destroyed after it: the thumbs are children of
    // this editor's canvas, not of the component.
    XFakeCanvasEditor editor;
    auto model = makeModel (30, 40, 100, 50);
    auto component = makeComponent (model.get(), &editor);

    component->XsetSelected (true);
    ASSERT_EQ (editor.canvas.getNumChildComponents(), 4);
    using R = juce::Rectangle<int>;
    // The 8-pixel thumbs lie inside the component's corners, in canvas coordinates. The right-hand
    // ones start at 30 + 100 - 8 = 122 and the lower ones at 40 + 50 - 8 = 82.
    EXPECT_EQ (thumbBounds (*component), (juce::Array<R> { R (30, 40, 8, 8), R (122, 40, 8, 8),
                                                           R (30, 82, 8, 8), R (122, 82, 8, 8) }));
    EXPECT_EQ (component->getThumb (0)->getFill(), juce::FillType (red));
    EXPECT_EQ (component->getThumb (3)->getParentComponent(), &editor.canvas);
    EXPECT_TRUE (component->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor));

    // Clears the flag first, because setting up the model may have set it; otherwise the check
    // after the empty move would prove nothing.
    model->XsetModified (false);
    component->XbeginMove();
    EXPECT_FALSE (component->getThumb (0)->isVisible());
    component->XendMove();
    EXPECT_TRUE (component->getThumb (0)->isVisible());
    EXPECT_FALSE (model->XisModified()) << "a move that changed nothing leaves the model unmodified";

    // The component now stands at 40, 60, so the bottom-right thumb belongs at 40 + 92 = 132 and
    // 60 + 42 = 102.
    component->XbeginMove();
    component->XmoveBy (10, 20, 0, 0, true);
    component->XendMove();
    EXPECT_TRUE (model->XisModified());
    EXPECT_EQ (thumbBounds (*component)[3], juce::Rectangle<int> (132, 102, 8, 8)) << "the thumbs follow";

    component->XsetSelected (false);
    EXPECT_EQ (editor.canvas.getNumChildComponents(), 0);
    EXPECT_EQ (component->getThumb (0), nullptr);
    EXPECT_TRUE (component->getMouseCursor() == juce::MouseCursor());
}

// Selection is a state of its own: it is set even when there is no canvas to put thumbs on.
TEST_F (GUISizableComponent, WithoutAnEditorNoThumbsAreShown)
{
    auto model = makeModel (30, 40, 100, 50);
    auto component = makeComponent (model.get());

    component->XsetSelected (true);

    EXPECT_EQ (component->getThumb (0), nullptr);
    EXPECT_TRUE (component->XisSelected());
}

//==============================================================================
TEST_F (GUISizableComponent, PaintsTheBodyTheFrameOrTheBorderByStateAndClip)
{
    auto model = makeModel (0, 0, 100, 50);
    auto component = makeComponent (model.get());
    // Without a name plate, the probes at the top edge and in the centre see just the frame or
    // border and the fill.
    component->setNamePlacement (XGUINamedComponent::noName);
    component->setFillColour (blue);

    struct Case
    {
        const char* name;
        bool selected, highlighted;
        juce::Colour edge;
    };

    // The first case has both states set and shows that the selection colour wins over the
    // highlight colour.
    const Case cases[] {
        { "selected and highlighted: orange frame, no border", true, true, orange },
        { "highlighted: red frame", false, true, red },
    };

    for (const auto& c : cases)
    {
        component->XsetSelected (c.selected);
        component->XsetHighlighted (c.highlighted);
        const auto image = component->createComponentSnapshot (component->getLocalBounds());

        EXPECT_EQ (image.getPixelAt (50, 1), c.edge) << c.name;
        EXPECT_EQ (image.getPixelAt (50, 25), blue) << c.name;
    }

    // With both states off, the top edge must be neither fill nor selection frame, which leaves
    // the border. The corner pixel is fully transparent, since the rounded body does not reach it.
    component->XsetSelected (false);
    component->XsetHighlighted (false);
    const auto plain = component->createComponentSnapshot (component->getLocalBounds());
    EXPECT_NE (plain.getPixelAt (50, 1), blue) << "the border";
    EXPECT_NE (plain.getPixelAt (50, 1), orange);
    EXPECT_EQ (plain.getPixelAt (0, 0).getAlpha(), 0) << "the body is rounded";

    // The component is selected again, so a frame would be drawn if the clip reached it. Snapshot
    // pixel 0, 0 is component pixel 20, 20, well inside the body, and the whole area must be plain
    // fill.
    component->XsetSelected (true);
    const auto inside = component->createComponentSnapshot ({ 20, 20, 10, 10 });

    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ (inside.getPixelAt (x, y), blue) << "a clip inside gets only the fill, at " << x << ", " << y;
}

TEST_F (GUISizableComponent, ARadialFillRunsFromTheCentreToTheSecondColour)
{
    auto model = makeModel (0, 0, 100, 50);
    auto component = makeComponent (model.get());
    component->setNamePlacement (XGUINamedComponent::noName);
    component->setFillColour (blue);
    component->setRadialFill (true, juce::Colours::white);

    const auto image = component->createComponentSnapshot (component->getLocalBounds());

    // Blue has no red and white has full red, so the red channel tells how far the gradient has
    // run at a pixel.
    EXPECT_LT (image.getPixelAt (50, 25).getRed(), 10) << "the fill at the centre";
    EXPECT_GT (image.getPixelAt (10, 45).getRed(), 150) << "towards white at the bottom corner";
}

TEST_F (GUISizableComponent, TheNamePlateAndATallIconStandWherePlacementAndHeightSay)
{
    auto model = makeModel (0, 0, 100, 80);
    auto component = makeComponent (model.get());
    component->setFillColour (blue);
    const juce::Colour green (0xFF00FF00);
    juce::Image icon (juce::Image::ARGB, 20, 16, true);
    icon.clear (icon.getBounds(), green);

    component->setNamePlacement (XGUINamedComponent::noName);
    auto image = component->createComponentSnapshot (component->getLocalBounds());
    // The same pixel is probed with and without the plate: blue here, black once the plate is
    // placed at the top.
    EXPECT_EQ (image.getPixelAt (5, 10), blue) << "placement 0 draws no plate";

    component->setNamePlacement (XGUINamedComponent::top);
    component->setPicture (icon);
    image = component->createComponentSnapshot (component->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (5, 10), juce::Colour (0xFF000000)) << "the plate in the component colour";
    // The icon covers rows 18 to 33, since 18 + 16 = 34 is the first row showing the fill again.
    // Checking both ends catches a shift of one pixel either way.
    EXPECT_EQ (image.getPixelAt (50, 18), green) << "a 16-pixel icon starts at 18";
    EXPECT_EQ (image.getPixelAt (50, 33), green);
    EXPECT_EQ (image.getPixelAt (50, 34), blue);
    EXPECT_EQ (component->getTextTop(), 2 + 15 + 16 + 3);

    // Row 25 lies within the icon's rows, so blue there means the icon was left out and not merely
    // moved.
    component->XbeginMove();
    image = component->createComponentSnapshot (component->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (50, 25), blue) << "no icon while moving";
}

//==============================================================================
TEST_F (GUISizableComponent, GesturesBecomeRequestsInOrder)
{
    struct Case
    {
        const char* name;
        std::function<void (XGUISizableComponent&)> gesture;
        juce::StringArray expected;
    };

    using M = juce::ModifierKeys;
    const juce::Point<float> press (20.0f, 20.0f);
    const auto ctrlLeft = M (M::leftButtonModifier | M::ctrlModifier);

    // A component drag rounds to the nearest pixel, 4.6 to 5 and -2.4 to -2, whereas thumb drags
    // cut the fraction off. A left press selects before it begins the move, while a right press
    // selects without beginning one. The middle button and a right drag send nothing.
    const Case cases[] {
        { "left press", [&] (auto& c) { c.mouseDown (eventFrom (c, press, press)); }, { "select", "move begin" } },
        { "ctrl left press", [&] (auto& c) { c.mouseDown (eventFrom (c, press, press, ctrlLeft)); }, { "toggle", "move begin" } },
        { "right press", [&] (auto& c) { c.mouseDown (eventFrom (c, press, press, M::rightButtonModifier)); }, { "select" } },
        { "middle press", [&] (auto& c) { c.mouseDown (eventFrom (c, press, press, M::middleButtonModifier)); }, {} },
        { "drag", [&] (auto& c) { c.mouseDrag (eventFrom (c, press, press + juce::Point<float> (4.6f, -2.4f))); },
          { "move by 5 -2 0 0" } },
        { "right drag", [&] (auto& c) { c.mouseDrag (eventFrom (c, press, press + juce::Point<float> (9.0f, 9.0f), M::rightButtonModifier)); },
          {} },
        { "release", [&] (auto& c) { c.mouseUp (eventFrom (c, press, press)); }, { "move end" } },
        { "double click", [&] (auto& c) { c.mouseDoubleClick (eventFrom (c, press, press)); }, { "open" } },
    };

    auto model = makeModel (0, 0, 100, 50);
    auto component = makeComponent (model.get());
    // An empty recorder name leaves the request itself as the text of a journal line. The loop
    // below trims the leading space, so the expected lists can hold bare request names.
    XRecordingGUIComponentListener editor ("", journal);
    component->XaddGUIComponentListener (&editor);

    for (const auto& c : cases)
    {
        journal.clear();
        c.gesture (*component);

        juce::StringArray calls;
        for (const auto& line : journal)
            calls.add (line.trimStart());

        EXPECT_EQ (calls, c.expected) << c.name;
    }
}

TEST_F (GUISizableComponent, TheRubberBandHitsByContainmentOrByACrossingEdge)
{
    struct Case
    {
        const char* name;
        int left, top, right, bottom;
        bool fullyInside, hits;
    };

    // The component covers 100 to 150 both ways. Limits are inclusive: a band of exactly 100 to
    // 150 counts as fully around it, while one ending at 99 misses. A strip that crosses the
    // component from side to side hits only when full containment is not asked for.
    const Case cases[] {
        { "band around it", 90, 90, 200, 200, false, true },
        { "band around it, fully inside asked", 90, 90, 200, 200, true, true },
        { "vertical strip across", 120, 0, 130, 300, false, true },
        { "vertical strip, fully inside asked", 120, 0, 130, 300, true, false },
        { "horizontal strip across", 0, 120, 300, 130, false, true },
        { "band on its edges exactly", 100, 100, 150, 150, true, true },
        { "band beside it", 0, 0, 99, 300, false, false },
        { "strip above it", 120, 0, 130, 99, false, false },
    };

    auto model = makeModel (100, 100, 50, 50);
    auto component = makeComponent (model.get());
    XRecordingGUIComponentListener editor ("editor", journal);
    component->XaddGUIComponentListener (&editor);

    for (const auto& c : cases)
    {
        journal.clear();
        EXPECT_EQ (component->XselectByRectangle (c.left, c.top, c.right, c.bottom, c.fullyInside), c.hits) << c.name;
        // A hit also sends one multiple select request to the listener; a miss must send none.
        EXPECT_EQ (journal, c.hits ? juce::StringArray ("editor multiple select") : juce::StringArray()) << c.name;
    }
}

TEST_F (GUISizableComponent, GroupBoundsWidenWithTheComponent)
{
    auto model = makeModel (100, 60, 50, 40);
    auto component = makeComponent (model.get());
    // The start values are mixed on purpose: 120 and 0 must give way to the component's left edge
    // 100 and right edge 150, while 0 and 500 already lie beyond its top 60 and bottom 100 and
    // must stay. The -100000 values lie below every expected result.
    int minX = 120, minY = 0, maxRight = 0, maxBottom = 500;
    int widthRoom = -100000, heightRoom = -100000, widthShrink = -100000, heightShrink = -100000;

    component->XcollectGroupBounds (&minX, &minY, &maxRight, &maxBottom, &widthRoom, &heightRoom, &widthShrink, &heightShrink);

    // The room to grow is counted up to 3000: 3000 - 50 = 2950 and 3000 - 40 = 2960. The room to
    // shrink is counted down to the minimum of 10 and is negative: 10 - 50 = -40 and 10 - 40 =
    // -30.
    EXPECT_EQ (juce::Array<int> ({ minX, minY, maxRight, maxBottom, widthRoom, heightRoom, widthShrink, heightShrink }),
               juce::Array<int> ({ 100, 0, 150, 500, 2950, 2960, -40, -30 }));
}

//==============================================================================
TEST_F (GUISizableComponent, AThumbResizeIsOneUndoStepThatTheComponentShowsWhenUndone)
{
    auto project = createObjectAs<XProjectContainer> (130001);
    ASSERT_NE (project, nullptr);
    auto created = createObjectAs<XSystemComponent> (70000, project.get());
    ASSERT_NE (created, nullptr);
    // The raw pointer is taken before ownership moves to the project, which must outlive every use
    // of it below.
    auto* model = created.get();
    project->XaddChild (std::move (created));
    model->setPosition (40, 30);
    model->setSize (100, 50);

    XMovingTestEditor listener (journal, project.get());
    XFakeCanvasEditor editor (&listener);
    // The canvas gets its own desktop window, so positions given to its peer are canvas
    // coordinates. The thumb's bounds can then be used as they are, without adding the window's
    // offset of 100, 100.
    editor.canvas.setBounds (100, 100, 400, 300);
    editor.canvas.addToDesktop (0);
    editor.canvas.setVisible (true);
    auto component = makeComponent<XGUINamedComponent> (model, &editor);
    editor.canvas.addAndMakeVisible (*component);
    editor.addCanvasChild (component.get());
    component->XtriggerSelectRequest();
    ASSERT_NE (component->getThumb (XGUIThumb::bottomRight), nullptr);

    // A real press, drag and release on the bottom-right thumb, through the window.
    auto* peer = editor.canvas.getPeer();
    ASSERT_NE (peer, nullptr);
    // Taken once, before the drag. The thumb moves or is hidden while the resize runs, so later
    // positions are worked out from this point.
    const auto start = component->getThumb (XGUIThumb::bottomRight)->getBounds().getCentre().toFloat();
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto time = juce::Time::currentTimeMillis();
    const auto left = juce::ModifierKeys::leftButtonModifier;
    // The first event has no button down and just brings the pointer over the thumb. The
    // timestamps rise by 10 ms, and the last event, again without a button, is the release.
    peer->handleMouseEvent (source, start, juce::ModifierKeys(), 1.0f, 0.0f, time);
    peer->handleMouseEvent (source, start, left, 1.0f, 0.0f, time + 10);
    peer->handleMouseEvent (source, start + juce::Point<float> (20.0f, 10.0f), left, 1.0f, 0.0f, time + 20);
    peer->handleMouseEvent (source, start + juce::Point<float> (40.0f, 20.0f), left, 1.0f, 0.0f, time + 30);
    peer->handleMouseEvent (source, start + juce::Point<float> (40.0f, 20.0f), juce::ModifierKeys(), 1.0f, 0.0f, time + 40);

    // The offsets of the two drag events are totals from the press, not steps to add up: 100 + 40
    // = 140 and 50 + 20 = 70, not 160 and 80.
    EXPECT_EQ (juce::Rectangle<int> (model->getX(), model->getY(), model->getWidth(), model->getHeight()),
               juce::Rectangle<int> (40, 30, 140, 70)) << journal.joinIntoString (", ");
    EXPECT_TRUE (model->XisModified());
    ASSERT_NE (component->getThumb (XGUIThumb::bottomRight), nullptr);
    EXPECT_TRUE (component->getThumb (XGUIThumb::bottomRight)->isVisible());
    // The thumb follows the new corner: 40 + 140 - 8 = 172 and 30 + 70 - 8 = 92.
    EXPECT_EQ (component->getThumb (XGUIThumb::bottomRight)->getBounds(), juce::Rectangle<int> (172, 92, 8, 8));

    // A single undo must take back both drag events together.
    project->XperformUndoAction();

    EXPECT_EQ (juce::Point<int> (model->getWidth(), model->getHeight()), juce::Point<int> (100, 50));
    // The model is back at once, but the component may catch up later through the message loop, so
    // its bounds are waited for rather than read immediately.
    EXPECT_TRUE (pumpUntil ([&] { return component->getBounds() == juce::Rectangle<int> (40, 30, 100, 50); }))
        << component->getBounds().toString();

    // Taken off the canvas while both still exist, because the component is owned by this test and
    // is destroyed before the editor.
    editor.removeCanvasChild (component.get());
}

TEST_F (GUISizableComponent, ARightPressSelectsThenOpensTheMenu)
{
    /** A component with one popup item. */
    struct WithMenu final : public XGUISizableComponent
    {
        using XGUISizableComponent::XGUISizableComponent;

        // The single item gives the right press a menu to open; its ID is not used by the checks.
        bool XbuildPopupMenu (juce::PopupMenu& menu) override
        {
            menu.addItem (40, "Delete");
            return true;
        }
    };

    auto model = makeModel (0, 0, 100, 50);
    auto component = makeComponent<WithMenu> (model.get());
    XRecordingGUIComponentListener editor ("editor", journal);
    component->XaddGUIComponentListener (&editor);
    const juce::Point<float> press (20.0f, 20.0f);

    component->mouseDown (eventFrom (*component, press, press, juce::ModifierKeys::rightButtonModifier));
    // Lets the message loop run so that the menu can come up after the press handler has returned.
    pumpFor (20);

    EXPECT_EQ (journal, juce::StringArray ("editor select"));
    // The call answers true just when a menu was open, so it both proves the menu appeared and
    // closes it.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the menu is open";
    // Gives the dismissed menu time to finish closing before the component and its listener are
    // destroyed.
    pumpFor (50);
}

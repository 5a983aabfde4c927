/*
 * Checks how cables between module pins are routed, drawn, hit, selected, dragged, tagged and
 * deleted, mostly against exact canvas coordinates. A test places modules by the anchor the cable
 * should have, connects two pins and then works on the cable or on its model link. The visible
 * route and the bends stored in the link are read separately, so several tests compare the two.
 * Where the cable has to redraw after an undo or a tag change, the test waits with pumpUntil.
 * Press, drag and release share one stored press point, so a press must come first.
 */
#include "PinTestObjects.h"

#include <vector>

namespace
{
    using P = juce::Point<int>;

    class GUICables : public XPinFixture
    {
    protected:
        /** A module whose output `index` has its cable anchor at the point. */
        XGUIModuleConnectivityComponent* sourceAt (P anchor, int outputs = 1, int index = 0)
        {
            // The module ends 5 pixels left of the anchor, and output 0 sits 45 below its top,
            // with 10 more per index. Anchor (100, 50) with index 0 gives the bounds (35, 5, 60,
            // 60).
            return addModule ({ anchor.x - 65, anchor.y - 45 - 10 * index, 60, 60 }, 0, outputs);
        }

        /** A module whose input `index` has its cable anchor at the point. */
        XGUIModuleConnectivityComponent* destinationAt (P anchor, int inputs = 1, int index = 0)
        {
            // An input's anchor lies on the module's left edge, so x is taken as it is. Anchor
            // (300, 120) with two inputs gives (300, 75, 60, 80), which puts input 1 at (300,
            // 130).
            return addModule ({ anchor.x, anchor.y - 45 - 10 * index, 60, 60 + 10 * inputs }, inputs, 0);
        }

        static std::vector<P> bendsOf (const XGUILink& cable)
        {
            std::vector<P> bends;

            // Only the first count entries of the array belong to the route. Copied into a vector,
            // they compare by number as well as by position.
            for (int i = 0; i < cable.getRoute().count; ++i)
                bends.push_back (cable.getRoute().bends[(size_t) i]);

            return bends;
        }

        static std::vector<P> storedBendsOf (const XGUILink& cable)
        {
            std::vector<P> bends;
            // Here and in linkOf the cable's data model has to be an XLink, because the cast
            // result is dereferenced directly.
            auto* link = dynamic_cast<XLink*> (cable.XgetDataModel());

            for (int i = 0; i < link->getBendCount(); ++i)
                bends.push_back (link->getBendPoint (i));

            return bends;
        }

        static XLink& linkOf (const XGUILink& cable)      { return *dynamic_cast<XLink*> (cable.XgetDataModel()); }

        /** Moves a module's model and lets its cables follow, as the editors do after a move. */
        static void moveTo (XGUIConnectivityComponent& view, P position)
        {
            // The position is the module's top left corner, not an anchor: y 75 puts the anchor of
            // input 0 at 120.
            modelOf (view).setPosition (position.x, position.y);
            view.XrefreshFromDataModel();

            // Only the input pins pass the move on, so this helper suits modules at the
            // destination end of a cable.
            for (int i = 0; i < view.getInputCount(); ++i)
                if (auto* pin = view.XgetInputIO (i))
                    pin->XrefreshLinkEnds();
        }

        /** Mouse events at canvas points, delivered to the cable. */
        void press (XGUILink& cable, P at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            // Kept in the cable's own coordinates, since the drag and release events need the same
            // point again.
            pressedAt = at - cable.getPosition();
            cable.mouseDown (eventAt (cable, pressedAt, pressedAt, mods));
        }

        void dragTo (XGUILink& cable, P to)
        {
            // The cable's position is read anew for each drag, so the target stays a canvas point
            // even if the cable's bounds change during the gesture.
            cable.mouseDrag (eventAt (cable, pressedAt, to - cable.getPosition()));
        }

        void release (XGUILink& cable)
        {
            // The release carries the press point, not the last drag point, so the result of a
            // gesture rests on the drags before it.
            cable.mouseUp (eventAt (cable, pressedAt, pressedAt));
        }

        bool hits (XGUILink& cable, P at)            { return cable.hitTest (at.x - cable.getX(), at.y - cable.getY()); }

        P pressedAt;
    };
}

//==============================================================================
TEST_F (GUICables, RoutesAroundTheComponentsInFreeLanes)
{
    struct Case
    {
        const char* name;
        P source, destination;
        // In these cases 1 is a route without bends, 2 one with two bends and 3 one with four. The
        // link's path style takes the same number.
        int state;
        std::vector<P> bends;
    };

    // The first vertical lane lies 30 right of the source anchor, so 100 gives 130 and 300 gives
    // 330. A destination on the left is entered from 10 before its anchor, at x 30. The source
    // module there spans y 205 to 265, so the run back to the left passes above it at 190 or below
    // it at 270.
    const Case cases[] {
        { "level, left to right", { 100, 50 }, { 300, 50 }, 1, {} },
        { "lower, to the right", { 100, 50 }, { 300, 120 }, 2, { { 130, 50 }, { 130, 120 } } },
        { "left and above", { 300, 250 }, { 40, 50 }, 3, { { 330, 250 }, { 330, 190 }, { 30, 190 }, { 30, 50 } } },
        { "left and below", { 300, 250 }, { 40, 350 }, 3, { { 330, 250 }, { 330, 270 }, { 30, 270 }, { 30, 350 } } },
    };

    for (const auto& c : cases)
    {
        auto* from = sourceAt (c.source);
        auto* to = destinationAt (c.destination);
        auto* cable = connect (*from, 0, *to, 0);
        ASSERT_NE (cable, nullptr) << c.name;

        EXPECT_EQ (cable->getSourceAnchor(), c.source) << c.name;
        EXPECT_EQ (cable->getDestAnchor(), c.destination) << c.name;
        EXPECT_EQ (cable->getRouteState(), c.state) << c.name;
        EXPECT_EQ (bendsOf (*cable), c.bends) << c.name;
        EXPECT_EQ (storedBendsOf (*cable), c.bends) << c.name << ": the route is written into the link";
        EXPECT_EQ (linkOf (*cable).getPathStyle(), c.state) << c.name;
        EXPECT_TRUE (linkOf (*cable).hasCustomPath()) << c.name;

        // Out of the way of the next case's lanes.
        cable->XdeleteDataModelLink();
    }
}

TEST_F (GUICables, ALaneThatACableIntoTheSameComponentUsesIsSkipped)
{
    auto* to = destinationAt ({ 300, 120 }, 2);
    auto* other = sourceAt ({ 100, 240 });
    // This cable goes in first and takes the lane at x 130.
    auto* first = connect (*other, 0, *to, 1);
    ASSERT_EQ (bendsOf (*first), std::vector<P> ({ { 130, 240 }, { 130, 130 } }));

    auto* from = sourceAt ({ 100, 50 });
    // From the same source x the lane at 130 would come first here too, but the cable into input 1
    // runs there, so the route moves 10 further right.
    auto* second = connect (*from, 0, *to, 0);
    EXPECT_EQ (bendsOf (*second), std::vector<P> ({ { 140, 50 }, { 140, 120 } }));
}

TEST_F (GUICables, ALevelledTwoBendCableKeepsItsRouteForWhenTheEndsPartAgain)
{
    auto* from = sourceAt ({ 100, 50 });
    auto* to = destinationAt ({ 300, 50 });
    auto* cable = connect (*from, 0, *to, 0);
    ASSERT_EQ (cable->getRouteState(), 1);

    // Top edge 75 puts the input anchor at y 120, so the straight cable gains two bends in the
    // default lane.
    moveTo (*to, { 300, 75 });
    EXPECT_EQ (cable->getRouteState(), 2);
    EXPECT_EQ (bendsOf (*cable), std::vector<P> ({ { 130, 50 }, { 130, 120 } }));

    // The user moves the vertical run; that route is the one to keep.
    cable->XtriggerSelectRequest();
    cable->XbeginMove();
    // The run goes from x 130 to 200. Being off the default lane, it lets the last check tell a
    // kept route from a newly computed one.
    cable->XmoveBy (70, 0, 0, 0, true);
    cable->XendMove();
    ASSERT_EQ (bendsOf (*cable), std::vector<P> ({ { 200, 50 }, { 200, 120 } }));

    // Both ends are level at y 50 again. The bends leave the route, yet the lane at x 200 has to
    // be remembered.
    moveTo (*to, { 300, 5 });
    EXPECT_EQ (cable->getRouteState(), 1);
    EXPECT_TRUE (bendsOf (*cable).empty());

    // The input anchor is now at y 150: x 200 comes from the remembered route, while the second
    // bend takes the new height.
    moveTo (*to, { 300, 105 });
    EXPECT_EQ (cable->getRouteState(), 2);
    EXPECT_EQ (bendsOf (*cable), std::vector<P> ({ { 200, 50 }, { 200, 150 } }));
    EXPECT_EQ (storedBendsOf (*cable), bendsOf (*cable));
}

//==============================================================================
TEST_F (GUICables, DraggingAStraightPartInsertsBendsAndALevelRouteBecomesStraightAgain)
{
    auto* from = sourceAt ({ 100, 50 });
    auto* to = destinationAt ({ 300, 50 });
    auto* cable = connect (*from, 0, *to, 0);
    ASSERT_EQ (cable->getRouteState(), 1);

    press (*cable, { 150, 50 });
    dragTo (*cable, { 200, 90 });

    // The detour leaves the run at the pressed x 150, passes through the pointer's height 90 and
    // returns at the pointer's x 200.
    EXPECT_EQ (bendsOf (*cable), std::vector<P> ({ { 150, 50 }, { 150, 90 }, { 200, 90 }, { 200, 50 } }));
    EXPECT_EQ (cable->getRouteState(), 3);

    // Only the corner under the pointer, bend 2 at (200, 90), is selected, so it is the one that
    // the next drag pulls.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (cable->getRoute().selected[(size_t) i], i == 2) << i;

    // The move goes on from the new bend.
    dragTo (*cable, { 220, 90 });
    // Bend 3 shares a vertical run with bend 2 and so goes to x 220 with it; bends 0 and 1 stay at
    // 150.
    EXPECT_EQ (bendsOf (*cable), std::vector<P> ({ { 150, 50 }, { 150, 90 }, { 220, 90 }, { 220, 50 } }));
    // At y 50 all four bends lie on the line between the ends, and after the release they are
    // dropped.
    dragTo (*cable, { 220, 50 });
    release (*cable);

    EXPECT_EQ (cable->getRouteState(), 1) << "all bends level: straight";
    EXPECT_TRUE (storedBendsOf (*cable).empty());
    EXPECT_EQ (linkOf (*cable).getPathStyle(), 1);

    // A small drag inserts nothing.
    press (*cable, { 150, 50 });
    // Moving 5 pixels each way is too short to start a detour, whereas the drag above went 50 and
    // 40.
    dragTo (*cable, { 155, 55 });
    release (*cable);
    EXPECT_EQ (cable->getRouteState(), 1);
}

TEST_F (GUICables, AMovedBendIsOneUndoStepThatTheCableRedrawsWhenUndone)
{
    auto* from = sourceAt ({ 100, 50 });
    auto* to = destinationAt ({ 300, 120 });
    auto* cable = connect (*from, 0, *to, 0);
    ASSERT_EQ (bendsOf (*cable), std::vector<P> ({ { 130, 50 }, { 130, 120 } }));
    // With the buffer emptied after connecting, the undo below can only take back the drag. The
    // cleared flag likewise makes the later check depend on the drag alone.
    project->XclearUndoBuffer();
    linkOf (*cable).XsetModified (false);

    // Two pixels below the bend at (130, 50) is near enough to pick that bend alone.
    press (*cable, { 130, 52 });
    EXPECT_TRUE (cable->getRoute().selected[0]);
    EXPECT_FALSE (cable->getRoute().selected[1]);
    // The pointer goes 40 right and 28 down. Both bends gain the 40 because they share the
    // vertical run; the 28 has no effect, as their heights are tied to the anchors at 50 and 120.
    dragTo (*cable, { 170, 80 });
    release (*cable);

    EXPECT_EQ (bendsOf (*cable), std::vector<P> ({ { 170, 50 }, { 170, 120 } })) << "the partner follows, heights stay";
    EXPECT_EQ (storedBendsOf (*cable), bendsOf (*cable));
    EXPECT_TRUE (linkOf (*cable).XisModified());

    project->XperformUndoAction();

    // The cable may follow the restored link only after messages have been handled, so the route
    // is polled instead of being read at once.
    EXPECT_TRUE (pumpUntil ([&] { return bendsOf (*cable) == std::vector<P> ({ { 130, 50 }, { 130, 120 } }); }))
        ;
    EXPECT_EQ (storedBendsOf (*cable), bendsOf (*cable));

    // A move that comes back where it started changes nothing.
    linkOf (*cable).XsetModified (false);
    press (*cable, { 130, 50 });
    // This step shifts the run by 40 before the next drag takes it back, so the flag stays clear
    // only if the end of the gesture is what counts.
    dragTo (*cable, { 170, 50 });
    dragTo (*cable, { 130, 50 });
    release (*cable);
    EXPECT_FALSE (linkOf (*cable).XisModified());
}

//==============================================================================
TEST_F (GUICables, HitsNearTheRunsAndDrawsTheLoopMarkThickRed)
{
    auto* from = sourceAt ({ 100, 50 });
    auto* to = destinationAt ({ 300, 50 });
    auto* straight = connect (*from, 0, *to, 0);

    // The run lies at y 50: 3 pixels to either side still hit, 4 do not.
    EXPECT_TRUE (hits (*straight, { 200, 53 }));
    EXPECT_TRUE (hits (*straight, { 200, 47 }));
    EXPECT_FALSE (hits (*straight, { 200, 54 }));

    auto* lower = destinationAt ({ 300, 200 });
    auto* bent = connect (*sourceAt ({ 100, 150 }), 0, *lower, 0);
    ASSERT_EQ (bendsOf (*bent), std::vector<P> ({ { 130, 150 }, { 130, 200 } }));
    EXPECT_TRUE (hits (*bent, { 133, 175 }));
    EXPECT_FALSE (hits (*bent, { 134, 175 }));

    // The point is 1 right of and 4 below the bend at (130, 150), so a corner reaches further than
    // the 3 pixels beside a run. The hit test has to come first, because getMouseCursor takes no
    // point of its own.
    EXPECT_TRUE (hits (*bent, { 131, 154 }));
    EXPECT_EQ (bent->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor)) << "a corner";

    const auto alpha = [this] (P at) { return snapshot().getPixelAt (at.x, at.y).getAlpha(); };
    // Alpha is forced to full so that a partly covered pixel still compares by its colour;
    // coverage is checked with the other lambda.
    const auto colour = [this] (P at) { return snapshot().getPixelAt (at.x, at.y).withAlpha ((juce::uint8) 255); };

    straight->XsetLoopHighlight (true);
    // Rows 51 and 48 are both red around the run at y 50, which gives the four rows 48 to 51.
    EXPECT_EQ (colour ({ 200, 51 }), juce::Colours::red);
    EXPECT_EQ (colour ({ 200, 48 }), juce::Colours::red);
    EXPECT_EQ (alpha ({ 200, 48 }), 255) << "4 pixels thick";
    EXPECT_EQ (alpha ({ 200, 46 }), 0);

    straight->XsetLoopHighlight (false);
    EXPECT_EQ (colour ({ 200, 50 }), juce::Colours::black);
    EXPECT_EQ (alpha ({ 200, 48 }), 0) << "1 pixel";
    EXPECT_EQ (alpha ({ 200, 51 }), 0);
}

TEST_F (GUICables, ASelectedCableShowsRedThumbsOnItsSelectedBendsOnly)
{
    auto* cable = connect (*sourceAt ({ 100, 50 }), 0, *destinationAt ({ 300, 120 }), 0);

    press (*cable, { 130, 120 });
    release (*cable);
    ASSERT_TRUE (cable->XisSelected());

    ASSERT_NE (cable->getThumb (1), nullptr);
    // The thumb is 8 by 8 and centred on the bend at (130, 120): 130 - 4 is 126 and 120 - 4 is
    // 116.
    EXPECT_EQ (cable->getThumb (1)->getBounds(), juce::Rectangle<int> (126, 116, 8, 8));
    EXPECT_TRUE (cable->getThumb (1)->isVisible());
    // A thumb that is not needed may be absent or just hidden; either is accepted.
    EXPECT_TRUE (cable->getThumb (0) == nullptr || ! cable->getThumb (0)->isVisible());
    EXPECT_EQ (snapshot().getPixelAt (127, 117), juce::Colours::red);
    // This is the same spot beside the bend at (130, 50) as (127, 117) is beside the other one. It
    // lies 3 pixels off both runs, so only a thumb could colour it.
    EXPECT_EQ (snapshot().getPixelAt (127, 47).getAlpha(), 0) << "no thumb on the unselected bend";

    cable->XsetSelected (false);
    EXPECT_EQ (cable->getThumb (1), nullptr);
}

//==============================================================================
TEST_F (GUICables, AWireTagDrawsTwoStubsWithLabelsInsteadOfTheCable)
{
    auto* cable = connect (*sourceAt ({ 100, 50 }), 0, *destinationAt ({ 300, 120 }), 0);
    linkOf (*cable).XsetLinkTag (true, "Mix");
    ASSERT_TRUE (pumpUntil ([&] { return cable->isWireTag(); }));

    auto* sourceLabel = cable->getTagLabel (0);
    auto* destLabel = cable->getTagLabel (1);
    ASSERT_NE (sourceLabel, nullptr);
    ASSERT_NE (destLabel, nullptr);
    // Each label is 50 by 10, centred on its anchor's height and 10 pixels away from it. The
    // source label covers x 110 to 160, and the destination label ends at 290, before the anchor
    // at 300.
    EXPECT_EQ (sourceLabel->getBounds(), juce::Rectangle<int> (110, 45, 50, 10));
    EXPECT_EQ (destLabel->getBounds(), juce::Rectangle<int> (240, 115, 50, 10));
    EXPECT_EQ (sourceLabel->getText(), "Mix");
    EXPECT_EQ (destLabel->getTooltip(), "Mix");
    EXPECT_EQ (sourceLabel->findColour (juce::Label::backgroundColourId), juce::Colour (0xFFB22222));
    EXPECT_EQ (sourceLabel->getParentComponent(), &editor.canvas) << "labels belong to the canvas";

    EXPECT_TRUE (hits (*cable, { 155, 55 }));
    EXPECT_TRUE (hits (*cable, { 245, 116 }));
    // x 165 is 5 past the end of the source label. The next point, (130, 80), lies on the vertical
    // run of the untagged cable and hits again once the tag is removed.
    EXPECT_FALSE (hits (*cable, { 165, 50 }));
    EXPECT_FALSE (hits (*cable, { 130, 80 })) << "the run between the stubs is gone";

    cable->XtriggerSelectRequest();
    EXPECT_EQ (destLabel->findColour (juce::Label::backgroundColourId), juce::Colours::red);
    EXPECT_EQ (cable->getThumb (0), nullptr) << "a tag shows no thumbs";

    // x 105 lies between the anchor at 100 and the label's start at 110, where only the stub is
    // drawn.
    EXPECT_EQ (snapshot().getPixelAt (105, 50).withAlpha ((juce::uint8) 255), juce::Colours::black) << "the source stub";
    EXPECT_EQ (snapshot().getPixelAt (130, 80).getAlpha(), 0);

    linkOf (*cable).XsetLinkTag (false, {});
    ASSERT_TRUE (pumpUntil ([&] { return ! cable->isWireTag(); }));
    EXPECT_EQ (cable->getTagLabel (0), nullptr);
    EXPECT_TRUE (hits (*cable, { 130, 80 }));
}

TEST_F (GUICables, TheTagItemReusesTheSourcesTagOrAsksForAFreeName)
{
    auto* from = sourceAt ({ 100, 50 });
    // first and second leave the same output and other leaves a different one. Reuse, refusal and
    // renaming below all depend on this split.
    auto* first = connect (*from, 0, *destinationAt ({ 300, 50 }), 0);
    auto* second = connect (*from, 0, *destinationAt ({ 300, 200 }), 0);
    auto* other = connect (*sourceAt ({ 100, 300 }), 0, *destinationAt ({ 300, 300 }), 0);

    presenter.textAnswers.push_back (juce::String ("Mix"));
    first->XperformPopupAction (XGUILink::tagItem);
    ASSERT_EQ (presenter.textInputs.size(), 1u);
    EXPECT_EQ (presenter.textInputs[0].title, "Wire Tag Name");
    EXPECT_EQ (presenter.textInputs[0].message, "Enter a unique name for the wire tag");
    EXPECT_EQ (presenter.textInputs[0].text, "");
    EXPECT_EQ (linkOf (*first).getTagName(), "Mix");

    second->XperformPopupAction (XGUILink::tagItem);
    EXPECT_EQ (presenter.textInputs.size(), 1u) << "the source's tag is reused without asking";
    EXPECT_TRUE (linkOf (*second).isTagged());
    EXPECT_EQ (linkOf (*second).getTagName(), "Mix");

    // Mix already belongs to the other source, so typing it again brings up a message and leaves
    // this cable untagged.
    presenter.textAnswers.push_back (juce::String ("Mix"));
    other->XperformPopupAction (XGUILink::tagItem);
    ASSERT_EQ (presenter.shown.size(), 1u);
    EXPECT_EQ (presenter.shown[0].message, "\"Mix\"" + XTextLookup::XgetInstance().XgetMessageText (432));
    EXPECT_TRUE (presenter.shown[0].message.startsWith ("\"Mix\" : this name has already been used by another wire!"));
    EXPECT_FALSE (linkOf (*other).isTagged());

    // No value stands for a cancelled dialog. The empty string further down is a real answer, so
    // it goes through the name check.
    presenter.textAnswers.push_back (std::nullopt);
    other->XperformPopupAction (XGUILink::tagItem);
    EXPECT_EQ (presenter.shown.size(), 1u) << "cancelled: nothing";

    presenter.textAnswers.push_back (juce::String());
    other->XperformPopupAction (XGUILink::tagItem);
    EXPECT_EQ (presenter.shown.size(), 2u) << "an empty name is refused";
    EXPECT_EQ (presenter.shown.back().message, "\"\"" + XTextLookup::XgetInstance().XgetMessageText (432));
    EXPECT_FALSE (linkOf (*other).isTagged());

    presenter.textAnswers.push_back (juce::String ("Bus"));
    other->XperformPopupAction (XGUILink::tagItem);
    EXPECT_EQ (linkOf (*other).getTagName(), "Bus");

    // The tag name row: a used name is refused the same way, a free one renames the source's tags.
    EXPECT_TRUE (other->XsetPropertyValue (XGUILink::tagNameProperty, "Mix"));
    // The setter returned true although the name was refused, so the refusal shows only in the
    // extra message and the unchanged tag name.
    EXPECT_EQ (presenter.shown.size(), 3u);
    EXPECT_EQ (linkOf (*other).getTagName(), "Bus");

    linkOf (*first).XsetModified (false);
    EXPECT_TRUE (first->XsetPropertyValue (XGUILink::tagNameProperty, "Main"));
    EXPECT_EQ (linkOf (*first).getTagName(), "Main");
    // The rename was made through first, but second shares its source and has to carry the same
    // name.
    EXPECT_EQ (linkOf (*second).getTagName(), "Main");
    EXPECT_TRUE (linkOf (*first).XisModified());

    first->XperformPopupAction (XGUILink::untagItem);
    EXPECT_FALSE (linkOf (*first).isTagged());
}

//==============================================================================
TEST_F (GUICables, TheMenuOffersTaggingAndDeleteInDesignModeOnly)
{
    auto* from = sourceAt ({ 100, 50 });
    auto* cable = connect (*from, 0, *destinationAt ({ 300, 50 }), 0);

    // Lists the item ids in menu order, with a separator as 0. The list stays empty when the cable
    // declines the menu, even if items were added to it.
    const auto itemsOf = [&cable]
    {
        juce::PopupMenu menu;
        juce::Array<int> ids;

        if (cable->XbuildPopupMenu (menu))
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                ids.add (it.getItem().itemID);

        return ids;
    };

    EXPECT_EQ (itemsOf(), juce::Array<int> ({ 110, 0, 40 }));

    linkOf (*cable).XsetLinkTag (true, "Mix");
    // Once tagged, the cable offers 111 in place of 110; the delete item stays.
    EXPECT_EQ (itemsOf(), juce::Array<int> ({ 111, 0, 40 }));

    editor.editingMode = 0;
    EXPECT_EQ (itemsOf(), juce::Array<int> ({ 40 }));

    cable->XsetOperatingMode (1, 1);
    EXPECT_TRUE (itemsOf().isEmpty());
    cable->XsetOperatingMode (0, 0);
    EXPECT_TRUE (itemsOf().isEmpty());

    journal.clear();
    // The delete item only sends a request to the editor. The cable still exists afterwards and is
    // pressed again below.
    cable->XperformPopupAction (XGUILink::deleteItem);
    EXPECT_EQ (journal, juce::StringArray ({ "editor delete" }));

    journal.clear();
    press (*cable, { 200, 50 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (journal, juce::StringArray ({ "editor begin", "editor cable select", "editor end" }));
}

TEST_F (GUICables, ADetachedCableIsHeldByNoPinAndADeletedLinkTakesItsCableAlong)
{
    auto* from = sourceAt ({ 100, 50 }, 2);
    auto* to = destinationAt ({ 300, 120 }, 2);
    auto* kept = connect (*from, 0, *to, 0);
    auto* deleted = connect (*from, 0, *to, 1);

    // The canvas and then the pins give the cable up, so nothing there points to it when the test
    // deletes it. Its model link is left alone and is counted further down.
    editor.removeCanvasChild (kept);
    kept->XdetachLinks();
    EXPECT_FALSE (from->XgetOutputIO (0)->getOutputLinks().contains (kept));
    EXPECT_EQ (to->XgetInputIO (0)->getInputLink(), nullptr);
    delete kept;

    press (*deleted, { 130, 130 });
    release (*deleted);
    // A SafePointer becomes null when its component is deleted, so it can still be checked after
    // the cable is gone.
    juce::Component::SafePointer<juce::Component> thumb (deleted->getThumb (1));
    ASSERT_NE (thumb, nullptr);

    journal.clear();
    deleted->XdeleteDataModelLink();

    EXPECT_EQ (thumb, nullptr);
    EXPECT_TRUE (journal.contains ("editor cable removed")) << journal.joinIntoString (", ");
    EXPECT_TRUE (from->XgetOutputIO (0)->getOutputLinks().isEmpty());
    EXPECT_EQ (to->XgetInputIO (1)->getInputLink(), nullptr);
    EXPECT_EQ (modelOf (*from).XgetOutputPoint (0)->getOutputLinks().size(), 1) << "only the link of the detached cable is left";

    // The deletion above freed input 1, so a new cable can end there.
    auto* tagged = connect (*from, 1, *to, 1);
    linkOf (*tagged).XsetLinkTag (true, "Mix");
    ASSERT_TRUE (pumpUntil ([&] { return tagged->getTagLabel (0) != nullptr; }));
    // The labels are children of the canvas, not of the cable, so removing the cable has to take
    // them away explicitly.
    juce::Component::SafePointer<juce::Component> label (tagged->getTagLabel (1));

    tagged->XdeleteDataModelLink();
    EXPECT_EQ (label, nullptr) << "the tag labels go with the cable";
    EXPECT_TRUE (from->XgetOutputIO (1)->getOutputLinks().isEmpty());
}

//==============================================================================
TEST_F (GUICables, PinsShownAfterTheirLinksMakeTheCablesThatTheEditorThenAttaches)
{
    auto* from = sourceAt ({ 100, 50 });
    auto* to = destinationAt ({ 300, 120 });
    connect (*from, 0, *to, 0);

    // A second view of both models, as an editor opening the schematic builds them.
    editor.modelChildren.clear();
    auto* source = show (modelOf (*from));
    auto* destination = show (modelOf (*to));

    auto* cable = source->XgetOutputIO (0)->getOutputLinks().getFirst();
    ASSERT_NE (cable, nullptr);
    EXPECT_EQ (destination->XgetInputIO (0)->getInputLink(), nullptr) << "attached by the editor, not by the pin";

    // Up to here only the output pin holds the cable. Reconnecting gives the input pin that same
    // object instead of a second cable.
    ASSERT_TRUE (source->XreConnectGUIComponentLinks());
    EXPECT_EQ (destination->XgetInputIO (0)->getInputLink(), cable);
    EXPECT_EQ (cable->getSourceOwner(), source);

    source->XrefreshFromDataModel();
    EXPECT_EQ (bendsOf (*cable), std::vector<P> ({ { 130, 50 }, { 130, 120 } })) << "the stored route";
    EXPECT_TRUE (editor.children.contains (cable));
}

TEST_F (GUICables, TheRubberBandSelectsTheBendsInsideOrACableItCrosses)
{
    auto* cable = connect (*sourceAt ({ 100, 50 }), 0, *destinationAt ({ 300, 120 }), 0);

    journal.clear();
    // The numbers are left, top, right and bottom. With true a bend must lie inside: (130, 120)
    // does, (130, 50) does not.
    EXPECT_TRUE (cable->XselectByRectangle (120, 100, 140, 130, true));
    EXPECT_FALSE (cable->getRoute().selected[0]);
    EXPECT_TRUE (cable->getRoute().selected[1]);
    EXPECT_EQ (journal, juce::StringArray ({ "editor cable multiple select" }));

    cable->XsetSelected (false);
    EXPECT_FALSE (cable->XselectByRectangle (105, 40, 120, 60, true)) << "no bend inside";
    EXPECT_FALSE (cable->XselectByRectangle (200, 40, 220, 60, false)) << "crossing no run";
    // With false, touching a run is enough, and then all bends are selected. The first run goes
    // from x 100 to 130 at y 50, so it passes through x 105 to 120.
    EXPECT_TRUE (cable->XselectByRectangle (105, 40, 120, 60, false)) << "crossing the first run";
    EXPECT_TRUE (cable->getRoute().allSelected());

    // Without bends only the ends can lie inside, so a containing band has to cover both (100,
    // 250) and (300, 250).
    auto* straight = connect (*sourceAt ({ 100, 250 }), 0, *destinationAt ({ 300, 250 }), 0);
    EXPECT_FALSE (straight->XselectByRectangle (150, 200, 200, 300, true));
    EXPECT_TRUE (straight->XselectByRectangle (90, 200, 310, 300, true)) << "both ends inside";
    EXPECT_FALSE (straight->XselectByRectangle (150, 260, 200, 300, false)) << "below the run";
}

TEST_F (GUICables, SelectedEndsFollowTheirComponentsDuringAMove)
{
    auto* from = sourceAt ({ 100, 50 });
    auto* to = destinationAt ({ 300, 120 });
    auto* cable = connect (*from, 0, *to, 0);

    to->XgetInputIO (0)->XsetSelected (true);
    cable->XbeginMove();
    // moveTo would refresh the link ends itself and hide whether XfollowSelectedEnds does so. Top
    // edge 105 puts the input anchor at y 150.
    modelOf (*to).setPosition (300, 105);
    to->XrefreshFromDataModel();
    cable->XfollowSelectedEnds();

    EXPECT_EQ (cable->getDestAnchor(), P (300, 150));
    EXPECT_EQ (cable->getSourceAnchor(), P (100, 50)) << "the unselected end stays";
    EXPECT_EQ (bendsOf (*cable), std::vector<P> ({ { 130, 50 }, { 130, 150 } }));
}

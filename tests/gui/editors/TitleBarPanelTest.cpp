/*
 * Checks how title-bar panels are placed, dragged, tiled, maximised and zoomed, and whom they tell
 * about it. The tests call the handlers a title bar or display would call, with no mouse involved,
 * and then compare bounds, visible buttons, log messages and listener calls. Most of them use a
 * host holding a top-level parent with one child. Expected positions follow from the parent's
 * inner area: a 2-pixel edge all round and a 15-pixel plain bar, so 604 x 419 leaves 600 x 400 at
 * (2, 17).
 */
#include "PanelTestHelpers.h"

#include "gui/widgets/XScrollWindow.h"
#include "model/XComponentEditingAttributes.h"

#include <functional>

namespace
{
    /** A panel that counts its layout changes and tells when it goes. */
    class XCountingPanel final : public XBaseTitleBarPanel
    {
    public:
        XCountingPanel (XBaseTitleBarPanel* parent, int kind, bool* destroyed = nullptr)
            : XBaseTitleBarPanel (parent, kind), destroyedFlag (destroyed) {}

        // Sets the flag from the derived destructor, so it turns true only if deleting through a
        // base class reaches this one.
        ~XCountingPanel() override
        {
            if (destroyedFlag != nullptr)
                *destroyedFlag = true;
        }

        void XlayoutChanged() override   { ++layoutChanges; }

        int layoutChanges = 0;
        // Not owned and may be null; when given, it must outlive the panel, which writes to it
        // while being destroyed.
        bool* destroyedFlag;
    };

    /** A top-level panel of the given size in a host, with one child. */
    struct PanelTree
    {
        // The default size leaves a round 600 x 400 for children. The child is given its parent's
        // address, which works because the parent is declared before it; in the same way the child
        // is destroyed first.
        explicit PanelTree (int parentWidth = 604, int parentHeight = 419, int parentKind = XBaseTitleBarPanel::plainTitleBar)
            : parent (nullptr, parentKind), child (&parent, XBaseTitleBarPanel::plainTitleBar)
        {
            host.addAndMakeVisible (parent);
            parent.setBounds (0, 0, parentWidth, parentHeight);
            parent.addAndMakeVisible (child);
        }

        XPanelHost host;
        XCountingPanel parent;
        XCountingPanel child;
    };
}

TEST (TitleBarPanel, PlacesMovesAndTilesAsTheGeometryTableSays)
{
    struct Case
    {
        const char* name;
        // Builds its own panels, performs the action and returns the resulting bounds, so that no
        // state passes from one case to the next.
        std::function<juce::Rectangle<int> (XLogCapture&)> run;
        juce::Rectangle<int> bounds;
        // Null means that the log is not looked at for that case.
        const char* logged;
    };

    const Case cases[] {
        { "a child dragged (-25, 37) from (100, 100)", [] (XLogCapture&)
          {
              PanelTree tree;
              tree.child.XsetPanelBounds (100, 100, 200, 150);
              tree.child.XtitleBarDragStarted();
              // The drag distance counts in whole tens, cut towards zero: -25 becomes -20 and 37
              // becomes 30, so (100, 100) moves to (80, 130).
              tree.child.XtitleBarDragged (-25, 37);
              tree.child.XtitleBarDragEnded();
              return tree.child.getBounds();
          },
          { 80, 130, 200, 150 }, nullptr },
        { "500 wide at (50, 50) in an area 300 wide", [] (XLogCapture&)
          {
              XPanelHost host (304, 800);
              XCountingPanel panel (nullptr, XBaseTitleBarPanel::plainTitleBar);
              host.addAndMakeVisible (panel);
              // The host's 304 pixels leave an area of 300. The width is cut to 300, and the panel
              // is moved left from 50 to 0 so that it fits.
              panel.XsetPanelBounds (50, 50, 500, 200);
              // The normal bounds take the adjusted rectangle, not the one asked for, so a later
              // restore gives the same result.
              EXPECT_EQ (panel.getNormalBounds(), panel.getBounds());
              return panel.getBounds();
          },
          { 0, 50, 300, 200 }, nullptr },
        { "500 wide at (50, 50) in an area 100 wide", [] (XLogCapture&)
          {
              XPanelHost host (104, 800);
              XCountingPanel panel (nullptr, XBaseTitleBarPanel::plainTitleBar);
              host.addAndMakeVisible (panel);
              // In an area of 100 the width is cut no further than 120. The right edge is kept at
              // 100, which puts the left one at 100 - 120 = -20.
              panel.XsetPanelBounds (50, 50, 500, 200);
              EXPECT_EQ (panel.getNormalBounds(), panel.getBounds());
              return panel.getBounds();
          },
          { -20, 50, 120, 200 }, nullptr },
        { "tile 3 of 3 in 600 x 400 under a plain bar", [] (XLogCapture&)
          {
              PanelTree tree;
              tree.child.XsetPanelBounds (10, 20, 200, 100);
              // Three tiles share the 600 pixels at 200 each, so the third starts at 2 + 2 * 200 =
              // 402 and takes the full height of 400.
              tree.child.XtilePanel (3, 3);
              EXPECT_TRUE (tree.child.XisTiled());
              EXPECT_EQ (tree.child.getNormalBounds(), juce::Rectangle<int> (10, 20, 200, 100)) << "the normal bounds wait";
              return tree.child.getBounds();
          },
          { 402, 17, 200, 400 }, nullptr },
        { "tile 4 of 4 under a project bar", [] (XLogCapture&)
          {
              // A project bar is 30 pixels high, hence 434 to leave the same 400 below it. Four
              // tiles form a 2 x 2 grid of 300 x 200, and the last starts at (2 + 300, 32 + 200) =
              // (302, 232).
              PanelTree tree (604, 434, XBaseTitleBarPanel::projectTitleBar);
              tree.child.XsetPanelBounds (10, 40, 200, 100);
              tree.child.XtilePanel (4, 4);
              return tree.child.getBounds();
          },
          { 302, 232, 300, 200 }, nullptr },
        { "tiling a maximised panel", [] (XLogCapture&)
          {
              PanelTree tree;
              tree.child.XsetPanelBounds (10, 20, 200, 100);
              tree.child.XmaximisePanel();
              // The maximised state blocks tiling, so the panel keeps its full 600 x 400 at (2,
              // 17) and the refusal is logged.
              tree.child.XtilePanel (2, 1);
              EXPECT_FALSE (tree.child.XisTiled());
              return tree.child.getBounds();
          },
          { 2, 17, 600, 400 }, "XBaseTitleBarPanel::XtilePanel: Cannot go to tile mode when in maximized state" },
        { "tiling a top-level panel", [] (XLogCapture&)
          {
              PanelTree tree;
              tree.parent.XtilePanel (2, 1);
              EXPECT_FALSE (tree.parent.XisTiled());
              return tree.parent.getBounds();
          },
          { 0, 0, 604, 419 }, "XBaseTitleBarPanel::XtilePanel: Cannot perform tile for top level" },
        { "tile position beyond the count", [] (XLogCapture&)
          {
              PanelTree tree;
              tree.child.XsetPanelBounds (10, 20, 200, 100);
              // The count comes first and the position second, so this asks for tile 3 of 2; it is
              // refused and the bounds stay as they were.
              tree.child.XtilePanel (2, 3);
              EXPECT_FALSE (tree.child.XisTiled());
              return tree.child.getBounds();
          },
          { 10, 20, 200, 100 }, "XBaseTitleBarPanel::XtilePanel: Invalid tile position" },
        { "title button 9", [] (XLogCapture&)
          {
              PanelTree tree;
              tree.child.XsetPanelBounds (10, 20, 200, 100);
              tree.child.XtitleButtonActionHandler (9);
              return tree.child.getBounds();
          },
          { 10, 20, 200, 100 }, "XBaseTitleBarPanel::XtitleButtonActionHandler: Unexpected title bar button ID:9" },
    };

    for (const auto& c : cases)
    {
        // A fresh capture for each case, so that a message logged by an earlier one cannot satisfy
        // this one.
        XLogCapture log (1);
        EXPECT_EQ (c.run (log), c.bounds) << c.name;

        if (c.logged != nullptr)
        {
            EXPECT_TRUE (log.hasMessage (c.logged)) << c.name << ": " << log.getMessages().joinIntoString (" | ");
        }
    }
}

// Far too long drags show the limits on all four sides. Downwards the top stops at 267, where the
// 150-pixel child ends at the bottom of the inner area; to the right it stops at 402, where its
// 200 pixels end at 602.
TEST (TitleBarPanel, ADragKeepsTheChildInsideTheParentAndOnlyAChildDrags)
{
    PanelTree tree;
    tree.child.XsetPanelBounds (100, 100, 200, 150);

    tree.child.XtitleBarDragStarted();
    EXPECT_TRUE (tree.child.XisDragging());
    EXPECT_FALSE (tree.child.getScrollWindow()->isVisible()) << "the content hides while dragging";
    tree.child.XtitleBarDragged (-500, 900);
    EXPECT_EQ (tree.child.getBounds().getPosition(), juce::Point<int> (0, 400 - 150 + 2 + 15));
    tree.child.XtitleBarDragged (900, -500);
    EXPECT_EQ (tree.child.getBounds().getPosition(), juce::Point<int> (600 - 200 + 2, 17));
    tree.child.XtitleBarDragEnded();
    EXPECT_TRUE (tree.child.getScrollWindow()->isVisible());
    EXPECT_FALSE (tree.child.XisDragging());

    // Starting a drag on the parent has no effect, so the following move is ignored as well and no
    // dragging state is left behind.
    tree.parent.XtitleBarDragStarted();
    tree.parent.XtitleBarDragged (50, 50);
    EXPECT_EQ (tree.parent.getBounds().getPosition(), juce::Point<int> (0, 0)) << "a top-level panel does not move";
    EXPECT_FALSE (tree.parent.XisDragging());
}

// Maximising swaps the maximise button for the resume one and hides the resizing border.
// Minimising from there also drops the maximised state, so showing the panel again brings back the
// bounds it had before it was maximised.
TEST (TitleBarPanel, MinimisingAMaximisedPanelBringsItBackNormalWithItsMaximizeButton)
{
    PanelTree tree;
    tree.child.XsetPanelBounds (30, 40, 200, 100);
    tree.child.XtitleButtonActionHandler (XTitleBar::maximiseButton);

    ASSERT_TRUE (tree.child.XisMaximised());
    EXPECT_EQ (tree.child.getBounds(), juce::Rectangle<int> (2, 17, 600, 400));
    EXPECT_FALSE (PanelLook::showsButton (*tree.child.getTitleBar(), PanelLook::maximiseHint));
    EXPECT_TRUE (PanelLook::showsButton (*tree.child.getTitleBar(), PanelLook::resumeHint));
    EXPECT_FALSE (tree.child.getResizableBorder()->isVisible());

    tree.child.XminimisePanel();
    EXPECT_FALSE (tree.child.isVisible());
    EXPECT_FALSE (tree.child.XisShownInHierarchy());
    tree.child.XshowPanel();

    EXPECT_TRUE (tree.child.isVisible());
    EXPECT_FALSE (tree.child.XisMaximised());
    EXPECT_TRUE (tree.child.XisActive()) << "showing activates";
    EXPECT_EQ (tree.child.getBounds(), juce::Rectangle<int> (30, 40, 200, 100));
    EXPECT_TRUE (PanelLook::showsButton (*tree.child.getTitleBar(), PanelLook::maximiseHint));
    EXPECT_FALSE (PanelLook::showsButton (*tree.child.getTitleBar(), PanelLook::resumeHint));
    EXPECT_TRUE (tree.child.getResizableBorder()->isVisible());
}

// A tiled panel has neither a close nor a maximise button, and its bounds come from the parent's
// size. The bounds from before tiling are kept apart and come back unchanged, even though the
// parent was resized meanwhile.
TEST (TitleBarPanel, UntilingBringsBackTheButtonsAndTheNormalBounds)
{
    PanelTree tree;
    tree.child.XsetPanelBounds (30, 40, 200, 100);
    tree.child.XtilePanel (2, 2);

    EXPECT_EQ (tree.child.getBounds(), juce::Rectangle<int> (302, 17, 300, 400));
    EXPECT_FALSE (PanelLook::showsButton (*tree.child.getTitleBar(), PanelLook::closeHint));
    EXPECT_FALSE (PanelLook::showsButton (*tree.child.getTitleBar(), PanelLook::maximiseHint));

    // The smaller parent leaves an inner area of 400 x 200, so each of the two tiles is 200 wide
    // and the second starts at 2 + 200 = 202. The two calls that follow fit the panel in again by
    // hand.
    tree.parent.setSize (404, 219);
    tree.child.xconstrainToParent();
    tree.child.xplaceTile();
    EXPECT_EQ (tree.child.getBounds(), juce::Rectangle<int> (202, 17, 200, 200)) << "a tile follows its parent";

    tree.child.XuntilePanel();
    EXPECT_FALSE (tree.child.XisTiled());
    EXPECT_EQ (tree.child.getBounds(), juce::Rectangle<int> (30, 40, 200, 100));
    EXPECT_TRUE (PanelLook::showsButton (*tree.child.getTitleBar(), PanelLook::closeHint));
    EXPECT_TRUE (PanelLook::showsButton (*tree.child.getTitleBar(), PanelLook::maximiseHint));
}

// Performs the same changes in design mode (0) and online mode (1). Only design mode writes them
// to the record and tells about the layout, while the zoom itself takes effect in both.
TEST (TitleBarPanel, MovesSizesAndZoomReachTheLayoutRecordOnlyInDesignMode)
{
    for (const int mode : { 0, 1 })
    {
        PanelTree tree;
        XContainerEditingAttributes record;
        record.XsetPosition (10, 20);
        record.XsetSize (200, 100);
        tree.child.XsetOnlineMode (mode, 0, nullptr);
        // Placed before the record is attached and at the record's own values, so this first
        // placement neither alters the record nor adds to the count.
        tree.child.XsetPanelBounds (10, 20, 200, 100);
        tree.child.XsetLayoutRecord (&record);

        tree.child.XsetPanelBounds (50, 60, 300, 150);
        tree.child.XtitleBarDragStarted();
        // Moves the panel from (50, 60) to (70, 90), the position expected in the record.
        tree.child.XtitleBarDragged (20, 30);
        tree.child.XtitleBarDragEnded();
        tree.child.setSize (320, 160);
        tree.child.XsetZoom (0.5f);

        if (mode == 0)
        {
            EXPECT_EQ (record.getX(), 70);
            EXPECT_EQ (record.getY(), 90);
            EXPECT_EQ (record.getWidth(), 320) << "a resize is written";
            EXPECT_EQ (record.getHeight(), 160);
            EXPECT_DOUBLE_EQ (record.getScale(), 0.5);
            // The resize in between reaches the record but is not told, which is why four changes
            // give a count of three.
            EXPECT_EQ (tree.child.layoutChanges, 3) << "placing, dragging and zooming each tell once";
        }
        else
        {
            EXPECT_EQ (record.getX(), 10) << "online nothing is written";
            EXPECT_EQ (record.getY(), 20);
            EXPECT_EQ (record.getWidth(), 200);
            EXPECT_EQ (record.getHeight(), 100);
            EXPECT_DOUBLE_EQ (record.getScale(), 1.0);
            EXPECT_EQ (tree.child.layoutChanges, 0);
        }

        EXPECT_DOUBLE_EQ (tree.child.XgetZoomValue(), 0.5) << "mode " << mode;
    }
}

// A zoom of 0.995 differs from the record's 1.0 by only 0.005. That is too little to be written,
// and without a write no layout change is told either.
TEST (TitleBarPanel, ZoomBelowTheRecordsStepLeavesTheRecordAlone)
{
    PanelTree tree;
    XContainerEditingAttributes record;
    tree.child.XsetLayoutRecord (&record);

    tree.child.XsetZoom (0.995f);
    EXPECT_DOUBLE_EQ (record.getScale(), 1.0);
    EXPECT_EQ (tree.child.layoutChanges, 0);
}

TEST (TitleBarPanel, TheTitleIsRedOnlineAndGreyInDesign)
{
    PanelTree tree;
    tree.child.XsetPanelBounds (10, 20, 300, 100);
    // The panel stays active throughout, so the mode is the only thing that changes between the
    // three colour readings.
    tree.child.XsetActive (true);

    EXPECT_EQ (PanelLook::titleColour (tree.child), juce::Colour (0xff606060));

    tree.child.XsetOnlineMode (1, 0x1234, nullptr);
    EXPECT_EQ (PanelLook::titleColour (tree.child), juce::Colour (0xffd06060));
    EXPECT_EQ (tree.child.getDeviceKey(), 0x1234u);

    tree.child.XsetOnlineMode (0, 0, nullptr);
    EXPECT_EQ (PanelLook::titleColour (tree.child), juce::Colour (0xff606060));
}

// Adding a listener twice or adding null has no effect, and each remaining listener gets every
// call once, in the order of the events. A selection change is passed on as "activate" even when
// it carries no selection.
TEST (TitleBarPanel, ButtonsAndDisplayNotificationsGoToEveryPanelListenerOnce)
{
    PanelTree tree;
    XRecordingPanelListener first, second;
    tree.child.XaddPanelListener (&first);
    tree.child.XaddPanelListener (&second);
    tree.child.XaddPanelListener (&second);
    tree.child.XaddPanelListener (nullptr);

    tree.child.XtitleButtonActionHandler (XTitleBar::closeButton);
    tree.child.XtitleButtonActionHandler (XTitleBar::saveButton);
    tree.child.XdisplaySelectionChangedHandler (nullptr);
    tree.child.XdisplayPresetChangedHandler (7);

    const juce::StringArray expected { "close", "save", "activate", "preset 7" };
    EXPECT_EQ (first.calls, expected);
    EXPECT_EQ (second.calls, expected) << "added once";
    EXPECT_EQ (first.last, &tree.child);

    tree.child.XremovePanelListener (&first);
    tree.child.XtitleButtonActionHandler (XTitleBar::closeButton);
    // The removed listener stays at four calls, while the other receives the fifth.
    EXPECT_EQ (first.calls.size(), 4);
    EXPECT_EQ (second.calls.size(), 5);
}

// The step is added to the title bar's current zoom: 0.5 + 0.1 gives 0.6, and adding 5 stops at
// 1.0. A panel without a title bar has nothing to step, so its zoom stays at 1.0.
TEST (TitleBarPanel, AZoomStepFromTheDisplayMovesTheTitleBarsZoom)
{
    PanelTree tree;
    tree.child.XsetZoom (0.5f);
    tree.child.XdisplayZoomRequestHandler (0.1f);
    EXPECT_NEAR (tree.child.XgetZoomValue(), 0.6, 1e-6);

    tree.child.XdisplayZoomRequestHandler (5.0f);
    EXPECT_NEAR (tree.child.XgetZoomValue(), 1.0, 1e-6) << "the bar clamps";

    XCountingPanel bare (nullptr, XBaseTitleBarPanel::noTitleBar);
    bare.XdisplayZoomRequestHandler (0.1f);
    EXPECT_DOUBLE_EQ (bare.XgetZoomValue(), 1.0);
    EXPECT_EQ (bare.XgetTitleBarHeight(), 0);
}

// A panel can be held through any of four base classes. Each of them needs a virtual destructor,
// or deleting through it would skip the derived one and leave the flag false.
TEST (TitleBarPanel, APanelDeletedThroughAnyBaseRunsItsWholeDestructor)
{
    using Deleter = std::function<void (XCountingPanel*)>;
    const std::pair<const char*, Deleter> bases[] {
        { "component", [] (XCountingPanel* p) { delete static_cast<juce::Component*> (p); } },
        { "title-bar listener", [] (XCountingPanel* p) { delete static_cast<XTitleBarListener*> (p); } },
        { "display listener", [] (XCountingPanel* p) { delete static_cast<XSelectableDisplayListener*> (p); } },
        { "change listener", [] (XCountingPanel* p) { delete static_cast<juce::ChangeListener*> (p); } },
    };

    for (const auto& [name, deleter] : bases)
    {
        XBaseTitleBarPanel parent (nullptr);
        bool destroyed = false;
        auto* panel = new XCountingPanel (&parent, XBaseTitleBarPanel::plainTitleBar, &destroyed);
        // Passing a pointer makes the panel a child but does not hand over ownership, so the
        // deleter below is the only one to free it. A JUCE component leaves its parent when
        // destroyed, which the child count then confirms.
        parent.addAndMakeVisible (panel);
        deleter (panel);
        EXPECT_TRUE (destroyed) << name;
        EXPECT_EQ (parent.getNumChildComponents(), 2) << name << ": the scroll window and the title bar stay, the child is gone";
    }
}

/*
 * Drives the property panel, a single shared instance, inside an 800 x 600 parent and checks its
 * width limits, sheet layout, collapsed state and online notice. The fixture places the panel at x
 * 500 with a width of 250, so its right edge is at 750, and records the reason of each resize
 * notice. Tests change the panel through its own calls or a simulated drag. The instance is
 * deleted after each test, so that no state carries over.
 */
#include "gui/editors/XObjectPropertyPanel.h"
#include "model/XComponent.h"

#include <gtest/gtest.h>

namespace
{
    // Keeps the reasons in the order of the calls, so one comparison checks both their number and
    // their values.
    struct RecordingResizes final : public XTopLevelPanelResizeListener
    {
        void XtopLevelPanelResized (int reason) override  { reasons.add (reason); }
        juce::Array<int> reasons;
    };

    /** An object with a name, so that the sheet has a row to lay out. */
    struct NamedObject final : public XComponent
    {
        bool XfillPropertyList (XObjectPropertyTable& table, bool, bool) override
        {
            table.XsetPropertyValue (1, false, "name");
            return true;
        }
    };

    struct PropertyPanel : public ::testing::Test
    {
        // Declared first, so JUCE is up before the components are built and shuts down after they
        // are gone.
        juce::ScopedJuceInitialiser_GUI gui;
        juce::Component parent;
        XObjectPropertyPanel& panel = XObjectPropertyPanel::XgetInstance();
        RecordingResizes listener;

        PropertyPanel()
        {
            parent.setBounds (0, 0, 800, 600);
            parent.addAndMakeVisible (panel);
            panel.setBounds (500, 0, 250, 500);
            panel.XaddResizeListener (&listener);
            // The same listener again, then a null one: the tests expect one reason per change, so
            // neither may add a call.
            panel.XaddResizeListener (&listener);
            panel.XaddResizeListener (nullptr);
            listener.reasons.clear();
        }

        /** Drags the panel's left edge sideways by dx. */
        void dragLeftBorder (int dx)
        {
            juce::ResizableBorderComponent* border = nullptr;

            for (auto* child : panel.getChildren())
                if (auto* found = dynamic_cast<juce::ResizableBorderComponent*> (child))
                    border = found;

            // A fatal assertion leaves only this helper, not the calling test, and needs a
            // function that returns void.
            ASSERT_NE (border, nullptr);
            const juce::Point<float> start (1.0f, 300.0f);
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto now = juce::Time::getCurrentTime();
            // Both events carry the same mouse-down point, so the drag's offset from it is exactly
            // dx.
            const juce::MouseEvent down (source, start, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, border, border, now, start, now, 1, false);
            const juce::MouseEvent drag (source, start.translated ((float) dx, 0.0f), {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                         border, border, now, start, now, 1, true);
            static_cast<juce::Component*> (border)->mouseDown (down);
            static_cast<juce::Component*> (border)->mouseDrag (drag);
            static_cast<juce::Component*> (border)->mouseUp (drag);
        }

        // The body runs before the members are destroyed, so the panel goes while its parent and
        // listener still exist.
        ~PropertyPanel() override
        {
            parent.removeChildComponent (&panel);
            XObjectPropertyPanel::XdeleteInstance();
        }
    };
}

TEST_F (PropertyPanel, LeftBorderKeepsTheWidthBetween100And350)
{
    struct Case { int dx; int width; };

    // The cases share one panel, so each starts from the last width: 250 - 500 is held at 100, 100
    // + 800 is held at 350, and 350 - 50 gives 300 within the limits.
    for (auto c : { Case { 500, 100 }, Case { -800, 350 }, Case { 50, 300 } })
    {
        dragLeftBorder (c.dx);
        EXPECT_EQ (panel.getWidth(), c.width) << c.dx;
        EXPECT_EQ (panel.getRight(), 750) << "the right edge stays";
    }
}

TEST_F (PropertyPanel, NarrowPanelLaysTheSheetOut200Wide)
{
    NamedObject object;
    panel.getSheet().XshowObjectProperties (nullptr, &object, true, true);
    panel.setSize (120, 500);

    EXPECT_EQ (panel.getSheet().getWidth(), 200);
    // The sheet's 200 goes into the formula, not the panel's 120; by integer division 188 / 3 is
    // 62, and 62 + 20 is 82.
    EXPECT_EQ (panel.getSheet().getLabel (1).getWidth(), 82) << "(200 - 12) / 3 + 20";
    EXPECT_EQ (listener.reasons, juce::Array<int> { 1 });
}

TEST_F (PropertyPanel, CollapsingShowsTheStripAndNotifiesOncePerChange)
{
    panel.XsetCollapsed (true);
    // Setting the state it already has must not notify again.
    panel.XsetCollapsed (true);

    EXPECT_TRUE (panel.XisCollapsed());
    EXPECT_TRUE (panel.getExpandButton().isVisible());
    EXPECT_FALSE (panel.getCollapseButton().isVisible());
    EXPECT_TRUE (panel.getRotatedTitle().isVisible());
    EXPECT_TRUE (panel.getCollapsedStrip().isVisible());
    EXPECT_EQ (listener.reasons, juce::Array<int> { 1 });

    panel.XsetCollapsed (false);
    EXPECT_FALSE (panel.getExpandButton().isVisible());
    EXPECT_FALSE (panel.getRotatedTitle().isVisible());
    // The parentheses keep the comma in the list from splitting the macro's arguments.
    EXPECT_EQ (listener.reasons, juce::Array<int> ({ 1, 1 }));
}

TEST_F (PropertyPanel, OnlineNoticeShowsOnlyExpandedAndOnline)
{
    panel.XsetOnlineMode (0);
    EXPECT_EQ (panel.getOnlineNotice().getParentComponent(), nullptr);

    panel.XsetOnlineMode (1);
    EXPECT_EQ (panel.getOnlineNotice().getParentComponent(), &panel);
    EXPECT_TRUE (panel.getOnlineNotice().isVisible());
    // JUCE draws the last child on top, so this position puts the notice over the fields.
    EXPECT_EQ (panel.getIndexOfChildComponent (&panel.getOnlineNotice()), panel.getNumChildComponents() - 1);
    EXPECT_TRUE (panel.getOnlineNotice().findColour (juce::Label::backgroundColourId).isOpaque())
        << "the fields under the notice do not show through its text";

    panel.XsetCollapsed (true);
    EXPECT_FALSE (panel.getOnlineNotice().isVisible());
    panel.XsetCollapsed (false);
    EXPECT_TRUE (panel.getOnlineNotice().isVisible());

    // Going offline must take the notice out of the panel, not merely hide it.
    panel.XsetOnlineMode (0);
    EXPECT_EQ (panel.getOnlineNotice().getParentComponent(), nullptr);
}

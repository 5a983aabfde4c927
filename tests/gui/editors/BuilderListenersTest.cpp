/*
 * Checks how a builder widget keeps and calls its listeners, and when a layout run counts as a
 * change of size. Each listener writes its number into one shared journal, so comparing that with
 * an expected list shows who was called, how often and in what order. The widget subclass lets a
 * test trigger the notifications directly.
 */
#include "gui/editors/XGUIBuilderBaseComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
    /** Notes its name in a shared journal on every notification, and runs an extra action once. */
    class JournalListener final : public XGUIBuilderComponentListener
    {
    public:
        JournalListener (std::vector<int>& journalToUse, int nameToUse) : journal (journalToUse), name (nameToUse) {}

        void XcomponentSizeChanged() override { note(); }
        void XparameterKeyDefinitionChanged() override { note(); }
        void XparameterKeyValueChanged() override { note(); }
        void XfieldKindChanged() override { note(); }

        std::function<void()> onCall;

    private:
        void note()
        {
            // Noted before the action runs, so a listener that removes itself still appears in the
            // journal.
            journal.push_back (name);

            // onCall is emptied before the action is called, so a nested notification cannot run
            // it again.
            if (auto action = std::exchange (onCall, nullptr))
                action();
        }

        std::vector<int>& journal;
        const int name;
    };

    /** A widget whose layout gives the size it is told to, with its notifications reachable. */
    class SizedWidget final : public XGUIBuilderBaseComponent
    {
    public:
        void XupdateLayout() override { xapplySize (wanted.getWidth(), wanted.getHeight()); }

        void sendAll()
        {
            xnotifySizeChanged();
            xnotifyParameterKeyDefinitionChanged();
            xnotifyParameterKeyValueChanged();
            xnotifyFieldKindChanged();
        }

        void sendSize() { xnotifySizeChanged(); }

        juce::Rectangle<int> wanted { 0, 0, 200, 25 };
    };

    class BuilderListenersTest : public ::testing::Test
    {
    protected:
        // Construction follows this order and destruction reverses it: JUCE is up before the
        // widget and outlives it, and the journal exists before the listeners that refer to it.
        juce::ScopedJuceInitialiser_GUI gui;
        SizedWidget widget;
        std::vector<int> journal;
        JournalListener first { journal, 1 }, second { journal, 2 }, third { journal, 3 };
    };
}

TEST_F (BuilderListenersTest, ListenerAddedTwiceIsKeptOnceAndNullIsIgnored)
{
    widget.sendAll();
    EXPECT_TRUE (journal.empty());

    widget.XaddBuilderListener (&first);
    widget.XaddBuilderListener (nullptr);
    widget.XaddBuilderListener (&first);
    widget.sendAll();

    // Four kinds of notification for one registration give four entries; keeping the listener
    // twice would give eight.
    EXPECT_EQ (journal, (std::vector<int> { 1, 1, 1, 1 }));
}

TEST_F (BuilderListenersTest, NotificationsRunFromLastToFirst)
{
    widget.XaddBuilderListener (&first);
    widget.XaddBuilderListener (&second);
    widget.XaddBuilderListener (&third);
    widget.sendSize();

    EXPECT_EQ (journal, (std::vector<int> { 3, 2, 1 }));
}

TEST_F (BuilderListenersTest, RemovalDuringNotificationSkipsAndRepeatsNone)
{
    struct Case { const char* what; int caller; std::vector<int> removed; std::vector<int> expected; };

    const std::vector<Case> cases {
        { "the last removes itself",         3, { 3 },    { 3, 2, 1 } },
        { "the middle removes itself",       2, { 2 },    { 3, 2, 1 } },
        { "the first removes itself",        1, { 1 },    { 3, 2, 1 } },
        { "the last removes one not called", 3, { 1 },    { 3, 2 } },
        { "the middle removes everyone",     2, { 1, 2, 3 }, { 3, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        journal.clear();
        JournalListener* all[] = { &first, &second, &third };

        for (auto* listener : all)
            widget.XaddBuilderListener (listener);

        // Names start at 1, hence name - 1 as index. When 2 removes everyone, 3 has already been
        // noted, 2 notes itself and then empties the list, so 1 is not reached: 3, 2.
        all[c.caller - 1]->onCall = [&] { for (auto name : c.removed) widget.XremoveBuilderListener (all[name - 1]); };
        widget.sendSize();
        EXPECT_EQ (journal, c.expected);

        for (auto* listener : all)
        {
            // An action that did not run would still refer to this round's locals, so it is
            // dropped before the next case.
            listener->onCall = nullptr;
            widget.XremoveBuilderListener (listener);
        }
    }
}

TEST_F (BuilderListenersTest, LayoutThatKeepsTheSizeSendsNoSizeNotice)
{
    widget.setBounds (30, 40, 10, 10);
    // Registered after setBounds, so the journal holds only what the layouts send: one entry for
    // 10 by 10 becoming 200 by 25, none when the size is already 200 by 25.
    widget.XaddBuilderListener (&first);

    widget.XrefreshLayout();
    EXPECT_EQ (journal, (std::vector<int> { 1 }));
    EXPECT_EQ (widget.getBounds(), juce::Rectangle<int> (30, 40, 200, 25)) << "the position is kept";

    widget.XrefreshLayout();
    EXPECT_EQ (journal.size(), 1u);
}

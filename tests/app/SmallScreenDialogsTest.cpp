// The dialogs whose sizes reach past an 800 x 600 screen, each in a dialog
// window fitted to such a screen as XlaunchAsyncModalDialog fits it to the real
// one: the window stays on the screen, the buttons stay in sight, and what the
// dialog shows scrolls above them.

#include "XScopedTextTables.h"

#include "foundation/XTextLookup.h"
#include "gui/dialogs/XConsoleBOMDialog.h"
#include "gui/dialogs/XConsoleGenericControlDialog.h"
#include "gui/dialogs/XDeviceCardConfigDialog.h"
#include "gui/editors/XConsole3rdPartyBuilderDialog.h"
#include "gui/editors/XConsole3rdPartyControlManagerDialog.h"
#include "gui/editors/XConsole3rdPartyDialog.h"
#include "gui/widgets/DialogWindowFitting.h"
#include "gui/widgets/MessageBoxWindows.h"
#include "gui/widgets/XConsoleGoOnlineDialog.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    const juce::Rectangle<int> smallScreen (0, 0, 800, 600);

    // Walks the whole tree below parent depth first and appends to found without clearing it, so
    // callers pass an empty array. The parent itself is not tested, and hidden components are
    // collected too. The pointers are borrowed and last only as long as the tree.
    template <typename Type>
    void collect (juce::Component& parent, juce::Array<Type*>& found)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* typed = dynamic_cast<Type*> (child))
                found.add (typed);

            collect (*child, found);
        }
    }

    /** The visible children of the dialog itself of a type, not those inside its screens. */
    template <typename Type>
    juce::Array<Type*> ownVisible (juce::Component& dialog)
    {
        juce::Array<Type*> found;

        // isVisible reads the component's own flag, which suits a window that is never shown here;
        // isShowing would also ask about the parents and fail for every child.
        for (auto* child : dialog.getChildren())
            if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && typed->isVisible())
                found.add (typed);

        return found;
    }

    // Holds a way to make the dialog rather than the dialog itself, so each one is built in its
    // own turn of the loop and destroyed before the next.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component>()> make;
    };

    template <typename Dialog>
    Case dialogCase (const char* name)
    {
        return { name, [] { return std::make_unique<Dialog>(); } };
    }
}

TEST (SmallScreenDialogs, EveryLargeDialogFitsAnEightHundredBySixHundredScreenWithItsButtonsInSightAndItsScreenScrolling)
{
    // Declared first so that JUCE is running before any component is made and shuts down only
    // after the locals below are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    XScopedTextTables texts;

    const Case cases[] = {
        dialogCase<XDeviceCardConfigDialog> ("Device Option Configuration"),
        dialogCase<XConsole3rdPartyControlManagerDialog> ("Device 3rd Party Control Manager"),
        dialogCase<XConsole3rdPartyDialog> ("3rd Party Control Device Config"),
        dialogCase<XConsoleGenericControlDialog> ("Generic Control"),
        dialogCase<XConsoleBOMDialog> ("Project Bill Of Material"),
        dialogCase<XConsoleGoOnlineDialog> ("Load Design to Device(s)"),
        dialogCase<XConsole3rdPartyBuilderDialog> ("3rd Party Protocol Builder"),
    };

    for (const auto& c : cases)
    {
        auto dialog = c.make();
        const auto asked = dialog->getBounds();
        // Guards the premise of the test: one side beyond the screen is enough, so 700 x 650
        // counts through its height while 800 x 600 fails. A failed ASSERT leaves the whole test,
        // whereas the EXPECT checks below carry on to the next dialog.
        ASSERT_TRUE (asked.getWidth() > smallScreen.getWidth() || asked.getHeight() > smallScreen.getHeight())
            << c.name << " fits at " << asked.toString() << " already";

        juce::DialogWindow window (c.name, juce::Colours::lightgrey, false, true);
        window.setUsingNativeTitleBar (true);
        window.setResizable (true, false);
        // The dialog stays owned by its unique_ptr. Passing true sizes the window to its content,
        // so it starts out too large and fitWithin has something to shrink.
        window.setContentNonOwned (dialog.get(), true);
        DialogWindowFitting::fitWithin (window, smallScreen);

        EXPECT_TRUE (smallScreen.contains (window.getBounds())) << c.name << ": window at " << window.getBounds().toString();

        const auto buttons = ownVisible<juce::TextButton> (*dialog);
        // Without this, a dialog with no visible buttons would pass the loop below unchecked.
        EXPECT_FALSE (buttons.isEmpty()) << c.name;

        for (auto* button : buttons)
            EXPECT_TRUE (dialog->getLocalBounds().contains (button->getBounds()))
                << c.name << ": \"" << button->getButtonText() << "\" at " << button->getBounds().toString()
                << " outside " << dialog->getLocalBounds().toString();

        for (auto* view : ownVisible<juce::Viewport> (*dialog))
        {
            EXPECT_TRUE (dialog->getLocalBounds().contains (view->getBounds())) << c.name;

            // Sharing an edge is allowed: a view that ends at y 500 does not intersect a button
            // that starts there.
            for (auto* button : buttons)
                EXPECT_FALSE (view->getBounds().intersects (button->getBounds())) << c.name << ": the view covers a button";

            // A viewport may hold nothing, in which case there is nothing to scroll. Otherwise
            // each direction is checked by itself, against the space left for content beside the
            // scroll bars.
            if (auto* shown = view->getViewedComponent())
            {
                // What does not fit the smaller view can be scrolled to.
                if (shown->getHeight() > view->getMaximumVisibleHeight())
                    EXPECT_TRUE (view->canScrollVertically()) << c.name;

                if (shown->getWidth() > view->getMaximumVisibleWidth())
                    EXPECT_TRUE (view->canScrollHorizontally()) << c.name;
            }
        }

        // Detaches the dialog while both objects are alive; the window, declared later, is
        // destroyed first.
        window.clearContentComponent();
    }
}

TEST (SmallScreenDialogs, TheFirmwareRecoveryEraseWarningFitsAnEightHundredBySixHundredScreen)
{
    juce::ScopedJuceInitialiser_GUI gui;
    XScopedTextTables texts;

    // The framework lays a message box out for the screen it stands on: here, one of 800 x 600.
    auto box = MessageBoxWindows::createMessageBox (XMessageBoxPresenter::Icon::question, XMessageBoxPresenter::Buttons::okCancel,
                                                    XTextLookup::XgetInstance().XgetMessageText (244));
    juce::Component screen;
    screen.setBounds (smallScreen);
    screen.addAndMakeVisible (*box);
    // The box was created before it had a parent, so it has to be told to lay itself out again
    // inside the small one before its size is measured.
    box->sendLookAndFeelChange();

    EXPECT_LE (box->getWidth(), smallScreen.getWidth());
    // Leaves 600 - 50 = 550 as the greatest height that passes.
    EXPECT_LE (box->getHeight(), smallScreen.getHeight() - 50) << "room for the platform's title bar";

    // The search covers every level of the box, so the count of two also shows that okCancel adds
    // no further button deeper down.
    juce::Array<juce::TextButton*> buttons;
    collect (*box, buttons);
    EXPECT_EQ (buttons.size(), 2);

    for (auto* button : buttons)
        EXPECT_TRUE (box->getLocalBounds().contains (button->getBounds())) << button->getButtonText();

    // Only detaches the box from its parent; the smart pointer still owns it and deletes it
    // afterwards.
    screen.removeChildComponent (box.get());
}

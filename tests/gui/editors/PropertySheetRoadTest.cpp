// The property sheet by hand: a web page open in its editor beside the property
// panel, in a window of this process; its controls are selected and their rows
// edited with the pointer and the keys through the X server, as a user does.

#include "XCommandRun.h"
#include "XComponentTestObjects.h"
#include "XEveryKindWebPage.h"
#include "XMessageLoop.h"
#include "XScopedShippedDefinitions.h"
#include "XTestDisplay.h"

#include "containers/XContainerClasses.h"
#include "containers/XControlPanelWebContainer.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/views/XControlWidgetClasses.h"
#include "gui/views/XGUIControlComponent.h"
#include "gui/widgets/XMouseMoveEventFilter.h"
#include "model/XModelClasses.h"
#include "panels/XControlButtonComponent.h"
#include "panels/XPanelClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>

namespace
{
    constexpr int actionValueChoiceRow = 27, heightRow = 6;
    constexpr const char* windowTitle = "PropertySheetRoad";

    bool registerClassesOnce()
    {
        static const bool registered = []
        {
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterCanvasClasses();
            XregisterPanelClasses();
            XregisterControlWidgetClasses();
            return true;
        }();
        return registered;
    }

    /** Runs xdotool with the arguments while the message loop runs, as the application goes on
        while a hand acts; true when it succeeded. */
    bool xdotool (const juce::StringArray& arguments)
    {
        std::vector<std::string> words { "/usr/bin/xdotool" };

        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());

        constexpr int running = -2;
        std::atomic<int> exitCode { running };
        std::thread hand ([&] { exitCode = XrunCommand (words).exitCode; });
        runUntil ([&] { return exitCode != running; }, 60000);
        hand.join();
        return exitCode == 0;
    }

    /** Moves the pointer to the point of the screen and clicks there. */
    bool clickAt (juce::Point<int> onScreen)
    {
        return xdotool ({ "mousemove", juce::String (onScreen.x), juce::String (onScreen.y), "click", "1" });
    }

    /** The menu a combo box opened: the window on the desktop besides the road's that the
        framework names so (a tooltip may show beside it). */
    juce::Component* findOpenMenu (const juce::Component& besides)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* shown = desktop.getComponent (i); shown != &besides && shown->isShowing() && shown->getName() == "menu")
                return shown;

        return nullptr;
    }

    /** Picks a line of an open menu as a hand does: the button held a moment over it, the way
        the menu tells a click on a line from the release of the press that opened it. */
    bool pickAt (juce::Point<int> onScreen)
    {
        return xdotool ({ "mousemove", juce::String (onScreen.x), juce::String (onScreen.y),
                          "mousedown", "1", "sleep", "0.3", "mouseup", "1" });
    }

    /** Clicks there until the condition holds, as a hand clicks again when the window was not
        ready for the first click; false when it never held. */
    bool clickUntil (juce::Point<int> onScreen, const std::function<bool()>& condition)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
            if (clickAt (onScreen) && runUntil (condition, 4000))
                return true;

        return false;
    }

    /** Clicks the box until its list of that many lines shows; the list, or null. */
    juce::Component* openList (juce::Component& box, const juce::Component& besides, int lines)
    {
        juce::Component* menu = nullptr;
        const auto opened = clickUntil (box.getScreenBounds().getCentre(), [&]
        {
            return (menu = findOpenMenu (besides)) != nullptr && menu->getNumChildComponents() == lines;
        });

        return opened ? menu : nullptr;
    }

    /** The middle of a line of an open menu, counted from the top, on the screen. */
    juce::Point<int> menuLine (juce::Component& menu, int line)
    {
        auto lines = menu.getChildren();
        std::sort (lines.begin(), lines.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        return lines[line]->getScreenBounds().getCentre();
    }

    /** Opens the box's list and picks the line until the condition holds, as
        a hand picks again when the list went without taking the line (on a
        busy machine the list can close before the press reaches it); what each
        lost pick left is told on the error output. False when it never held. */
    bool pickUntil (juce::ComboBox& box, const juce::Component& besides, int lines, int line,
                    const std::function<bool()>& taken)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            auto* menu = openList (box, besides, lines);

            if (menu == nullptr || ! pickAt (menuLine (*menu, line)))
                return false;

            const bool closed = runUntil ([&] { return findOpenMenu (besides) == nullptr; }, 4000);

            if (closed && runUntil (taken, 4000))
                return true;

            std::cerr << "pick " << attempt + 1 << " of line " << line << " lost: the list "
                      << (closed ? "closed" : "stayed open") << ", the box shows \"" << box.getText() << "\"" << std::endl;

            if (! closed)
                xdotool ({ "key", "Escape" });
        }

        return false;
    }

    /**
        A web page holding a push button bound to a trim module's mute (its
        values named "Off" and "On"), sending "On", and a horizontal slider of
        the module's gain, 200 x 40, open in its editor on the left of a
        window whose right column is the property panel, as the main window
        holds them.
    */
    class PropertySheetRoad : public ::testing::Test
    {
    protected:
        PropertySheetRoad()
        {
            XGUIStyle::XbuildSharedResources();
            page->XsetName ("Main");
            page->XsetContainerSize (600, 400);

            button = dynamic_cast<XControlButtonComponent*> (add ({ "ActionButton", 112017, "BUTTON_TYPE=\"1\" VALUE=\"1\"",
                                                                     40, 40, 80, 40, &EveryKindWebPage::mute }, 1));
            slider = dynamic_cast<XControlBaseComponent*> (add ({ "HorizontalSlider", 112000, "DIAL_TYPE=\"3\"",
                                                                   40, 200, 200, 40, &EveryKindWebPage::gain }, 2));

            window.setName (windowTitle);
            window.setBounds (0, 0, 1000, 1000);
            editor = std::make_unique<XControlPanelEditor> (page.get());
            editor->setBounds (0, 0, 600, 1000);
            window.addAndMakeVisible (*editor);
            editor->XinstantiateContainerGUIComponent();

            auto& panel = XObjectPropertyPanel::XgetInstance();
            panel.setBounds (620, 0, 380, 1000);
            window.addAndMakeVisible (panel);
            window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            window.setVisible (true);
        }

        ~PropertySheetRoad() override
        {
            // The editor clears the sheet while the window still shows it.
            editor.reset();
            window.removeFromDesktop();
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
            XMouseMoveEventFilter::XdeleteInstance();
            page.reset();
            XGUIStyle::XreleaseSharedResources();
        }

        XSizableComponent* add (const EveryKindWebPage::Item& item, int module)
        {
            auto made = EveryKindWebPage::makeItem (item, module, *page);
            auto* added = dynamic_cast<XSizableComponent*> (made.get());
            page->XaddChild (std::move (made));
            return added;
        }

        /** The window, once the X server shows it. */
        bool isShown()
        {
            return display.isOpen() && runUntil ([this] { return display.findViewableWindows (windowTitle).size() == 1; });
        }

        XGUIControlComponent* widgetOf (const XBaseObject* model) const
        {
            for (auto* child : editor->getCanvasChildren())
                if (child->XgetDataModel() == model)
                    return dynamic_cast<XGUIControlComponent*> (child);

            return nullptr;
        }

        /** Clicks the control's widget, which the editor selects and shows in the sheet. */
        bool select (const XBaseObject* model, int shownRow)
        {
            auto* widget = widgetOf (model);
            return widget != nullptr
                && clickUntil (widget->getScreenBounds().getCentre(), [&] { return sheet().isRowShown (shownRow) && sheet().isShowing (widget); });
        }

        XObjectPropertyDisplay& sheet()    { return XObjectPropertyPanel::XgetInstance().getSheet(); }

        juce::Component& rowWidget (int row)    { return *sheet().getWidget (row).XgetComponent(); }

        // Before the page, which the factory makes.
        bool classesRegistered = registerClassesOnce();
        XScopedShippedDefinitions definitions;
        XTestDisplay display;
        std::unique_ptr<XControlPanelWebContainer> page { createObjectAs<XControlPanelWebContainer> (130015) };
        XControlButtonComponent* button = nullptr;
        XControlBaseComponent* slider = nullptr;
        juce::Component window;
        std::unique_ptr<XControlPanelEditor> editor;
    };
}

TEST_F (PropertySheetRoad, ThePushButtonsActionValueListOffersNoChoiceThatChangesNothing)
{
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (isShown());
    ASSERT_TRUE (select (button, actionValueChoiceRow));

    auto* combo = dynamic_cast<juce::ComboBox*> (&rowWidget (actionValueChoiceRow));
    ASSERT_NE (combo, nullptr);
    ASSERT_EQ (combo->getText(), juce::String ("On"));
    ASSERT_EQ (button->XgetValueField(), 1);

    // The list opens below the box; its first line is the marker of differing values.
    auto* menu = openList (*combo, window, 3);
    ASSERT_NE (menu, nullptr) << "no list of the marker, \"Off\" and \"On\" opened";
    ASSERT_TRUE (pickAt (menuLine (*menu, 0)));

    // Escape closes a list still open: once it is gone, the click has been taken.
    ASSERT_TRUE (xdotool ({ "key", "Escape" }));
    ASSERT_TRUE (runUntil ([&] { return findOpenMenu (window) == nullptr; })) << "the list stayed open";

    EXPECT_EQ (combo->getText(), juce::String ("On")) << "the sheet shows the value the button sends";
    EXPECT_EQ (button->XgetValueField(), 1);

    // A value of the list is taken.
    EXPECT_TRUE (pickUntil (*combo, window, 3, 1, [&] { return button->XgetValueField() == 0; })) << "\"Off\" was not taken";
    EXPECT_EQ (combo->getText(), juce::String ("Off"));
}

TEST_F (PropertySheetRoad, AHeightTypedBelowTheSlidersSmallestSizeShowsTheHeightItKeeps)
{
    ASSERT_NE (slider, nullptr);
    ASSERT_TRUE (isShown());
    ASSERT_TRUE (select (slider, heightRow));

    auto* box = dynamic_cast<juce::TextEditor*> (&rowWidget (heightRow));
    auto* widget = widgetOf (slider);
    ASSERT_NE (box, nullptr);
    ASSERT_EQ (box->getText(), juce::String ("40"));

    ASSERT_TRUE (clickUntil (box->getScreenBounds().getCentre(), [&]
    {
        return box->hasKeyboardFocus (true) && display.holdsInputFocus (display.findViewableWindows (windowTitle).front());
    })) << "the height box did not take the keyboard";
    ASSERT_TRUE (xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (xdotool ({ "type", "10" }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));

    // Taken once the control's size changed; the slider then follows its model.
    ASSERT_TRUE (runUntil ([&] { return slider->getHeight() != 40; })) << "the typed height was not taken";
    ASSERT_TRUE (runUntil ([&] { return widget->getHeight() == slider->getHeight(); }));

    EXPECT_EQ (slider->getHeight(), 30) << "a short slider keeps room for its knob and value";
    EXPECT_EQ (widget->getHeight(), 30);
    EXPECT_EQ (box->getText(), juce::String ("30")) << "the sheet shows the height the slider keeps";
}

/*
 * Builds system components from two small XML definitions and checks their size limits, icon, pin
 * placement and popup menu. Each test calls show, which replaces the fixture's model and view,
 * sets the channel counts on the model and refreshes the view from it. Menu requests travel from
 * the view to a recording listener, which writes them to the shared journal. A reference returned
 * by show is valid only until the next call, since that call destroys the view.
 */
#include "XComponentTestObjects.h"
#include "XFakeCanvasEditor.h"
#include "XLogCapture.h"
#include "XRecordingGUIComponentListener.h"
#include "XScopedDefinitionLibraries.h"
#include "XScopedTextTables.h"

#include "containers/XSystemComponent.h"
#include "gui/canvas/NamedPicture.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/canvas/XGUISystemComponent.h"
#include "model/XModuleConnectivityComponent.h"

#include <gtest/gtest.h>

namespace
{
    /** An amplifier: an audio input and an audio output per channel, icon
        "Amplifier_Symbol_png"; a player without an icon that exists. */
    constexpr int amplifierType = 70000;
    constexpr int playerType = 70001;

    // The two IDs must stay equal to the constants above, because show creates the components by
    // those numbers. The player has an output but no input, and its image name leads to no
    // picture.
    const juce::String definitions =
        "<DEFINITION ID=\"70000\" NAME=\"Amplifier\" DESC=\"Amplifier\" IMAGE=\"Amplifier_Symbol_png\">"
        "<IO G_1_T_4_IN=\"1\" G_1_T_4_IN_0=\"In\" G_2_T_4_OUT=\"1\" G_2_T_4_OUT_0=\"Out\""
        " IN_1=\"TRUE\" IN_8=\"TRUE\" OUT_1=\"TRUE\" OUT_8=\"TRUE\"/></DEFINITION>"
        "<DEFINITION ID=\"70001\" NAME=\"Player\" DESC=\"Player\" IMAGE=\"No_Such_png\">"
        "<IO G_2_T_4_OUT=\"1\" G_2_T_4_OUT_0=\"Out\" OUT_1=\"TRUE\"/></DEFINITION>";

    /** One menu item as a line: "id text", " (off)" when disabled; "---" for a separator. */
    juce::String describe (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;

        // The iterator starts before the first item, so next has to run before getItem. Joining
        // the lines lets one string comparison cover ids, texts, order and enabled state; an empty
        // menu gives an empty string.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            lines.add (item.isSeparator ? juce::String ("---")
                                        : juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)"));
        }

        return lines.joinIntoString (" | ");
    }

    class GUISystemComponent : public ::testing::Test
    {
    protected:
        GUISystemComponent()            { XGUIStyle::XbuildSharedResources(); }
        ~GUISystemComponent() override
        {
            // Members are destroyed only after this body has run, so the view and the model it
            // shows are dropped by hand, in that order, before the shared resources are released.
            view.reset();
            model.reset();
            XGUIStyle::XreleaseSharedResources();
        }

        /** The component of the type with the channels, at 20, 20, 10 x 10, and its view. */
        XGUISystemComponent& show (int typeID, int channels)
        {
            // The old view refers to the old model, so it has to go before the model is replaced.
            view.reset();
            model = createObjectAs<XSystemComponent> (typeID, nullptr);
            // Inputs and outputs get the same count. All model values are set before the view
            // exists and reach it through the refresh at the end.
            model->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, channels);
            model->XsetPropertyValue (XModuleConnectivityComponent::outputChannelsRow, channels);
            model->XsetName ("Amp");
            model->setPosition (20, 20);
            model->setSize (10, 10);

            auto created = XBaseObject::XcreateObject (XGUISystemComponent::typeID, nullptr,
                                                       static_cast<XBaseObject*> (model.get()));
            view.reset (dynamic_cast<XGUISystemComponent*> (created.release()));
            EXPECT_NE (view, nullptr);
            // Parent, listener and canvas are all in place before the refresh.
            view->XsetParentObject (&editor);
            view->XobjectInitialize();
            view->XaddGUIComponentListener (&listener);
            editor.canvas.addAndMakeVisible (*view);
            view->XrefreshFromDataModel();
            return *view;
        }

        // Declaration order matters here: JUCE starts before everything else and stops last, the
        // journal exists before the listener that writes to it, and the listener before the editor
        // that is given its address.
        juce::ScopedJuceInitialiser_GUI gui;
        XScopedTextTables texts;
        XScopedDefinitionLibraries libraries { "TavrinSystemComponentConf_xml", definitions };
        juce::StringArray journal;
        XRecordingGUIComponentListener listener { "editor", journal };
        XFakeCanvasEditor editor { &listener };
        std::unique_ptr<XSystemComponent> model;
        std::unique_ptr<XGUISystemComponent> view;
    };
}

//==============================================================================
TEST_F (GUISystemComponent, IsAGreyBoxOfAtLeast80By60ThatItsPinsMayEnlargeUpTo300By500)
{
    auto& small = show (playerType, 1);

    EXPECT_EQ (small.getBounds(), juce::Rectangle<int> (20, 20, 80, 60)) << "a 10 x 10 model is raised to the floor";
    // The raised size is written back to the model and not just applied to the view.
    EXPECT_EQ (model->getWidth(), 80);
    EXPECT_EQ (model->getHeight(), 60);

    const auto body = small.createComponentSnapshot (small.getLocalBounds(), true, 1.0f);
    // The point lies near the bottom edge of the 80 x 60 box, in its plain grey.
    EXPECT_EQ (body.getPixelAt (40, 55), juce::Colour (0xFF808080));

    EXPECT_EQ (show (amplifierType, 1).getHeight(), 70) << "one pin below the tall icon: 45 + 10 + 15";

    // Eight channels: 8 pins of pitch 10 below the 24-pixel icon (drawn from
    // y 18, then a 3-pixel gap) need 45 + 8 x 10 + 15 pixels.
    auto& tall = show (amplifierType, 8);
    EXPECT_EQ (tall.getHeight(), 140);
    EXPECT_EQ (tall.getWidth(), 80);

    tall.XsetComponentSize (1000, 1000);
    // The start values are extremes that any real bound or room replaces. The results wanted
    // below, -700, -500, -920 and -860, are all above -10000.
    int minX = 10000, minY = 10000, maxRight = -1, maxBottom = -1, widthRoom = -10000, heightRoom = -10000,
        widthShrink = -10000, heightShrink = -10000;
    tall.XcollectGroupBounds (&minX, &minY, &maxRight, &maxBottom, &widthRoom, &heightRoom, &widthShrink, &heightShrink);
    EXPECT_EQ (widthRoom, 300 - 1000);
    EXPECT_EQ (heightRoom, 500 - 1000);
    EXPECT_EQ (widthShrink, 80 - 1000);
    // The lower limit for the height is 140, which the eight pins need, and not the general floor
    // of 60.
    EXPECT_EQ (heightShrink, 140 - 1000);
}

TEST_F (GUISystemComponent, ShowsTheIconOfItsDefinitionWhenTheResourceExists)
{
    const auto expected = NamedPicture::load ("Amplifier_Symbol_png");
    // An invalid image has width and height 0, so without this check a missing resource would
    // match a component that shows no picture.
    ASSERT_TRUE (expected.isValid());

    auto& amplifier = show (amplifierType, 1);
    EXPECT_EQ (amplifier.getPicture().getWidth(), expected.getWidth());
    EXPECT_EQ (amplifier.getPicture().getHeight(), expected.getHeight());

    EXPECT_FALSE (show (playerType, 1).getPicture().isValid());
}

TEST_F (GUISystemComponent, PinsStartBelowATallIconAndAtTheUsualMarginWithoutOne)
{
    const auto firstPinTop = [] (XGUISystemComponent& component)
    {
        // Child positions are relative to the component, and children that are not pins are
        // skipped. The high start value gives way to the first pin found.
        int top = 10000;

        for (auto* child : component.getChildren())
            if (dynamic_cast<XGUIIO*> (child) != nullptr)
                top = juce::jmin (top, child->getY());

        return top;
    };

    auto& amplifier = show (amplifierType, 2);
    // The icon is drawn from y 18, so one of 24 pixels ends at 42. That is below the 35 where pins
    // start without an icon, so the pins have to move down.
    const int iconBottom = 18 + amplifier.getPicture().getHeight();
    ASSERT_GT (amplifier.getPicture().getHeight(), 15);
    EXPECT_GE (firstPinTop (amplifier), iconBottom);

    auto& player = show (playerType, 2);
    EXPECT_EQ (firstPinTop (player), 35) << "no icon: the plate's margin";
}

TEST_F (GUISystemComponent, OffersCopyDeleteAndTheStackingMovesOnlyInDesignModeWhileEditable)
{
    auto& amplifier = show (amplifierType, 1);

    struct Case { int mode, editable; const char* menu; };

    // The first case is the only one that offers items; changing either the mode or the editable
    // flag alone empties the menu. Building still reports true then.
    const Case cases[] {
        { 0, 1, "41 Copy | 40 Delete | --- | 42 Move to Top | 43 Move to Back" },
        { 1, 1, "" },
        { 0, 0, "" },
    };

    for (const auto& c : cases)
    {
        amplifier.XsetOperatingMode (c.mode, c.editable);
        juce::PopupMenu menu;
        EXPECT_TRUE (amplifier.XbuildPopupMenu (menu));
        EXPECT_EQ (describe (menu), c.menu) << c.mode << " " << c.editable;
    }
}

TEST_F (GUISystemComponent, EachItemBecomesOneRequestToTheListenersAndOtherIdsAreLogged)
{
    auto& amplifier = show (amplifierType, 1);

    struct Case { int itemID; const char* request; };

    for (const auto& c : { Case { 40, "editor delete" }, Case { 41, "editor copy" }, Case { 42, "editor to front" },
                           Case { 43, "editor to back" } })
    {
        // The listener appends to the journal, so entries from show or from the previous item must
        // go first. The comparison then holds only if the item made exactly one request.
        journal.clear();
        amplifier.XperformPopupAction (c.itemID);
        EXPECT_EQ (journal, juce::StringArray (c.request)) << c.itemID;
    }

    journal.clear();
    XLogCapture log;
    // 44 is the first id after the four known ones. It must reach no listener and leave only the
    // log message.
    amplifier.XperformPopupAction (44);
    EXPECT_TRUE (journal.isEmpty());
    EXPECT_TRUE (log.hasMessage ("XGUIComponent->XperformPopupAction : Invalid Popup menu action ID=44"));
}

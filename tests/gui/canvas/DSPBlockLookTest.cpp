/*
 * Shows schematic blocks, pins and cables on a canvas and checks their colours, sizes, labels and
 * the connections their pins accept. Each test adds model objects through the fixture, shows them
 * as views, and then either asks the view for its state or samples pixels from a snapshot of it.
 * Card slots and names changed after showing are followed by a manual XobtainDataFromModel,
 * whereas validity, marks and pin states are read from a fresh snapshot. States are often stacked
 * on one object, so the order of the calls decides which precedence is being tested.
 */
#include "SchematicBlockTestObjects.h"
#include "XPathInterior.h"

#include "gui/canvas/XGUIDSPIO.h"
#include "gui/canvas/XGUIDSPIOModuleComponent.h"
#include "gui/canvas/XGUIDSPLink.h"
#include "gui/canvas/XGUIDSPPhysicalIOCardComponent.h"
#include "gui/widgets/XLookAndFeel.h"
#include "model/XIO.h"
#include "schematic/XDSPIOModuleComponent.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"

using namespace SchematicTestModules;

namespace
{
    class DSPBlockLook : public DSPBlockFixture
    {
    protected:
        // Cards share one position and size, so several in one test lie on top of each other. That
        // does not disturb the checks, because they sample a snapshot of a single view or pin.
        XDSPPhysicalIOCardComponent& addCard (int typeID, int slot, int points = 2)
        {
            auto& card = addModule<XDSPPhysicalIOCardComponent> (typeID, 1, { 300, 20, 120, 80 });
            card.XsetCardSlot (slot, points);
            return card;
        }

        XGUIDSPPhysicalIOCardComponent& showCard (XDSPPhysicalIOCardComponent& card)
        {
            return show<XGUIDSPPhysicalIOCardComponent> (card);
        }

        /** A link from output `out` of one module to input `in` of another. */
        static void link (XConnectivityComponent& from, int out, XConnectivityComponent& to, int in)
        {
            // ASSERT_NE returns from the enclosing function, which is why this helper is void. A
            // failure here leaves the helper but not the test that called it.
            ASSERT_NE (from.XgetOutputPoint (out)->XcreateNewOutputLink (from.XgetComponentID(), out, to.XgetComponentID(), in),
                       nullptr);
        }

        // The sample point is derived from the shape, so the caller has to name the one the pin
        // draws at that moment: the card test passes physicalPinClosed after it has linked the
        // output.
        static juce::Colour pinColour (XGUIIO& pin, XGUIStyle::PinShape shape)
        {
            const auto at = interiorOf (XGUIStyle::getPinShape (shape));
            return snapshotOf (pin).getPixelAt (at.x, at.y);
        }
    };
}

//==============================================================================
TEST_F (DSPBlockLook, TheModuleBodyIsGreyOrTranslucentRedWhenInvalidAndShowsTheMarkInDesignMode)
{
    auto& module = addModule (gain, 1);
    auto& view = show (module);
    EXPECT_EQ (view.getWidth(), 120);
    EXPECT_TRUE (closeColours (snapshotOf (view).getPixelAt (60, 70), juce::Colour (0xFF555555)));

    module.setValid (false);
    // The alpha 0xB3 is 179 of 255, about 70 percent, so the snapshot has to keep transparency for
    // this comparison to hold.
    EXPECT_TRUE (closeColours (snapshotOf (view).getPixelAt (60, 70), juce::Colour (0xB35A0A0A)));
    // The corner is sampled before marking, while the module is already invalid. The red found
    // there afterwards can therefore come from the mark alone and not from the invalid body.
    EXPECT_FALSE (closeColours (snapshotOf (view).getPixelAt (6, 6), juce::Colours::red));

    view.XsetMarked (true);
    EXPECT_TRUE (closeColours (snapshotOf (view).getPixelAt (6, 6), juce::Colours::red));

    // The mark is not cleared first: leaving design mode has to hide it by itself.
    view.XsetOperatingMode (1, 1);
    EXPECT_FALSE (closeColours (snapshotOf (view).getPixelAt (6, 6), juce::Colours::red));
}

TEST_F (DSPBlockLook, BlocksAreAtLeast100By50)
{
    // A size of 40 by 20 is below both minimums, so width and height must each be raised.
    auto& view = show (addModule (gain, 1, { 20, 20, 40, 20 }));
    EXPECT_GE (view.getWidth(), 100);
    EXPECT_GE (view.getHeight(), 50);
}

TEST_F (DSPBlockLook, ACompactIOModuleSaysWhetherThePhysicalIOIsThere)
{
    struct Case
    {
        const char* name;
        int dspType, activeCount;
        // Both flags false means that neither colour may occur in the text strip, as for the rack
        // module.
        bool green, grey;
    };

    const Case cases[] {
        { "compact with active IO", 0, 2, true, false },
        { "compact without", 0, 0, false, true },
        { "rack", 1, 2, false, false },
    };

    for (const auto& c : cases)
    {
        auto& module = addModule<XDSPIOModuleComponent> (analogInputModule, c.dspType);
        module.setActivePhysicalCount (c.activeCount);
        auto& view = show<XGUIDSPIOModuleComponent> (module);
        const auto image = snapshotOf (view);
        // The search covers a strip 3 pixels in from either side and from 20 to 35 down, so
        // coloured parts elsewhere in the block do not count.
        const juce::Rectangle<int> textBox (3, 20, view.getWidth() - 6, 15);

        // One matching pixel is enough. Comparing the result with the flag tests presence and
        // absence in the same line.
        EXPECT_EQ (countPixels (image, textBox, juce::Colour (0xFF00FF00)) > 0, c.green) << c.name;
        EXPECT_EQ (countPixels (image, textBox, juce::Colour (0xFF808080)) > 0, c.grey) << c.name;
        EXPECT_FALSE (view.XcanCopy() || view.XcanDelete()) << c.name;
        views.removeObject (&view);
    }
}

TEST_F (DSPBlockLook, TheCardLabelShowsTheOwnNameTheKindOrTheSlot)
{
    struct Case
    {
        int slot;
        const char* nameOverride;
        const char* text;
        float height;
    };

    // The card stays a gpioCard throughout, so the slot and the name pick the text, not the type.
    // An own name wins over the slot: slot 5 gives "S5" at height 50, but "Mic" at height 30 once
    // the name is set.
    const Case cases[] {
        { 33, "", "Network Logic", 20.0f },
        { 34, "", "Network Voltage", 20.0f },
        { 31, "", "Dante", 30.0f },
        { 5, "", "S5", 50.0f },
        { 5, "Mic", "Mic", 30.0f },
    };

    auto& card = addCard (gpioCard, 1);
    auto& view = showCard (card);

    for (const auto& c : cases)
    {
        // One card and one view serve the whole table, so text left over from the previous case
        // would show up as a failure.
        card.XsetCardSlot (c.slot, 2);
        card.setNameOverride (c.nameOverride);
        view.XobtainDataFromModel();

        EXPECT_EQ (view.getCardLabel().getText(), c.text);
        EXPECT_EQ (view.getCardLabel().getFont().getHeight(), c.height) << c.text;
    }

    EXPECT_EQ (view.getTooltip(), XUtility::XgetHintText (182));
    EXPECT_FALSE (view.XcanCopy() || view.XcanDelete());
}

TEST_F (DSPBlockLook, TheCardLabelStaysBesideThePinLabelsAndIsLeftOutWhenTooBigForThatRoom)
{
    XLookAndFeel look (juce::StringArray {});
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    auto& card = addCard (networkLogic, 33);
    auto& view = showCard (card);
    // Called directly because JUCE calls resized() when the size changes, and nothing changes it
    // here. The label's place and visibility are worked out anew after the slot change below in
    // the same way.
    view.resized();

    bool inputLabels = false, outputLabels = false;

    // Finds out on which sides pins show text. The conditional expression yields one of the two
    // flags to assign to, and a direction other than input counts as output.
    for (auto* child : view.getChildren())
        if (auto* pin = dynamic_cast<XGUIIO*> (child); pin != nullptr && pin->XgetLabel().isNotEmpty())
            (pin->getModelIO()->getDirection() == XIO::input ? inputLabels : outputLabels) = true;

    // Without this, a card with no pin labels would skip both blocks below and the placement would
    // go unchecked.
    ASSERT_TRUE (inputLabels || outputLabels) << "the card shows pin labels";
    const auto label = view.getCardLabel().getBounds();

    if (outputLabels)
    {
        EXPECT_LE (label.getRight(), view.getWidth() / 2) << "the output labels take the right half";
    }

    if (inputLabels)
    {
        EXPECT_GE (label.getX(), view.getWidth() / 2) << "the input labels take the left half";
    }

    EXPECT_FALSE (view.getCardLabel().isVisible()) << "\"Network Logic\" at 20 pixels has no room there";

    card.XsetCardSlot (5, 2);
    view.XobtainDataFromModel();
    view.resized();
    EXPECT_EQ (view.getCardLabel().getText(), "S5");
    EXPECT_TRUE (view.getCardLabel().isVisible()) << "a slot number fits";

    // Makes JUCE fall back to its own default before the local `look` is destroyed; otherwise
    // later tests would draw through a dangling pointer.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST_F (DSPBlockLook, TheCardColourFollowsTheKindAndWhetherItIsASlotCard)
{
    struct Case
    {
        int typeID, slot;
        juce::uint32 colour;
    };

    // The two analogCard rows separate slot from type: slot 1 gives 0xFF60A060, while slot 32
    // gives 0xFFC0C0FF, the colour networkLogic has in slot 33.
    const Case cases[] {
        { analogCard, 1, 0xFF60A060 },
        { analogBuiltIn, 1, 0xFF8273FF },
        { gpioCard, 1, 0xFFE0A050 },
        { relayCard, 1, 0xFFD06A3E },
        { networkLogic, 33, 0xFFC0C0FF },
        { analogCard, 32, 0xFFC0C0FF },
    };

    for (const auto& c : cases)
    {
        auto& view = showCard (addCard (c.typeID, c.slot));
        EXPECT_EQ (view.getCardColour(), juce::Colour (c.colour)) << c.typeID;
        views.removeObject (&view);
    }

    auto& view = showCard (addCard (analogCard, 1));
    // The loop above asks the getter; this pixel near the bottom right corner confirms that the
    // body is really painted in that colour.
    EXPECT_TRUE (closeColours (snapshotOf (view).getPixelAt (view.getWidth() - 20, view.getHeight() - 4),
                               juce::Colour (0xFF60A060)));
}

//==============================================================================
TEST_F (DSPBlockLook, ALocalPinShowsDropSelectionAndConnection)
{
    auto& from = addModule (gain, 1, { 20, 20, 120, 80 });
    auto& to = addModule (gain, 1, { 300, 20, 120, 80 });
    auto& view = show (to);
    show (from);
    auto* pin = dynamic_cast<XGUIDSPLocalAudioIO*> (view.XgetInputIO (0));
    ASSERT_NE (pin, nullptr);
    EXPECT_EQ (pin->getWidth(), 15);
    EXPECT_EQ (pin->getHeight(), 10);
    const auto shape = XGUIStyle::PinShape::audioInput;

    // A free pin has the pink of a connected one at alpha 0x66, which is 102 of 255 or 40 percent.
    // Opacity is what tells the two states apart.
    EXPECT_TRUE (closeColours (pinColour (*pin, shape), juce::Colour (0x66FFC0CB))) << "free";

    link (from, 0, to, 0);
    EXPECT_TRUE (closeColours (pinColour (*pin, shape), juce::Colour (0xFFFFC0CB))) << "connected";

    // From here the states pile up: the pin is still connected when it is selected, and still
    // selected when the drop highlight comes. Drop therefore wins over selection, and selection
    // over connection.
    pin->XsetSelected (true);
    EXPECT_TRUE (closeColours (pinColour (*pin, shape), juce::Colour (0xFFC6802F))) << "selected";

    pin->XsetDropHighlight (true);
    EXPECT_TRUE (closeColours (pinColour (*pin, shape), juce::Colours::red)) << "drop";
    pin->XsetDropHighlight (false);
}

TEST_F (DSPBlockLook, PhysicalPinsCarryTheirLettersAndTakeOneCableOfTheirOwnTypeAtMost)
{
    auto& cardView = showCard (addCard (analogCard, 1));
    auto* output = dynamic_cast<XGUIDSPPhysicalAudioIO*> (cardView.XgetOutputIO (0));
    auto* second = dynamic_cast<XGUIDSPPhysicalAudioIO*> (cardView.XgetOutputIO (1));
    ASSERT_NE (output, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (output->getLetterCode(), "A");
    EXPECT_EQ (output->getTooltip(), "Physical Audio I/O");

    auto* logicPin = dynamic_cast<DSPPhysicalPin*> (showCard (addCard (gpioCard, 2)).XgetOutputIO (0));
    auto* controlPin = dynamic_cast<DSPPhysicalPin*> (showCard (addCard (voltageCard, 3)).XgetOutputIO (0));
    ASSERT_NE (logicPin, nullptr);
    ASSERT_NE (controlPin, nullptr);
    EXPECT_EQ (logicPin->getLetterCode(), "G");
    EXPECT_EQ (controlPin->getLetterCode(), "GC");

    // The type number is taken from the pin itself, so the test does not depend on its value; type
    // + 1 serves as a different kind.
    const int type = output->getRecord().type;
    EXPECT_TRUE (output->XacceptsConnection ({ type, XIO::input }));
    EXPECT_TRUE (output->XacceptsConnection ({ type, XIO::inOut }));
    EXPECT_FALSE (output->XacceptsConnection ({ type, XIO::output }));
    EXPECT_FALSE (output->XacceptsConnection ({ type + 1, XIO::input }));

    // The built-in card's input mirrors the rule of the output: same type number, but it wants an
    // output as partner and refuses another input.
    auto& builtIn = addCard (analogBuiltIn, 1);
    auto* input = dynamic_cast<DSPPhysicalPin*> (showCard (builtIn).XgetInputIO (0));
    ASSERT_NE (input, nullptr);
    EXPECT_TRUE (input->XacceptsConnection ({ type, XIO::output }));
    EXPECT_FALSE (input->XacceptsConnection ({ type, XIO::input }));

    // Occupies output 0 and the built-in card's input 0 together. Both must then refuse partners
    // they accepted above, while output 1 of the same card stays free.
    link (*dynamic_cast<XConnectivityComponent*> (cardView.XgetDataModel()), 0, builtIn, 0);
    EXPECT_FALSE (output->XacceptsConnection ({ type, XIO::input })) << "a connected output takes no second cable";
    EXPECT_FALSE (input->XacceptsConnection ({ type, XIO::output }));
    EXPECT_TRUE (second->XacceptsConnection ({ type, XIO::input }));

    EXPECT_TRUE (closeColours (pinColour (*output, XGUIStyle::PinShape::physicalPinClosed), juce::Colour (0xFF009000),
                               12));
}

TEST_F (DSPBlockLook, ACableNeverJoinsTwoCards)
{
    auto& cardA = addCard (analogCard, 1);
    auto& cardB = addCard (analogBuiltIn, 1);
    auto& module = addModule (gain, 1);
    auto* pin = dynamic_cast<DSPPhysicalPin*> (showCard (cardA).XgetOutputIO (0));
    ASSERT_NE (pin, nullptr);

    // The answer depends on the kind of owner, not on identity: two different cards count as
    // alike, just as a card and itself do. A card paired with a module passes in either order.
    EXPECT_FALSE (pin->XownersDiffer (&cardA, &cardB));
    EXPECT_FALSE (pin->XownersDiffer (&cardA, &cardA));
    EXPECT_TRUE (pin->XownersDiffer (&cardA, &module));
    EXPECT_TRUE (pin->XownersDiffer (&module, &cardB));
}

TEST_F (DSPBlockLook, ACableIsDarkBlueOrangeWhenSelectedAndRedOnALoopUntilTheMarkEnds)
{
    auto& from = addModule (gain, 1, { 20, 20, 120, 80 });
    auto& to = addModule (gain, 1, { 300, 20, 120, 80 });
    auto& source = show (from);
    show (to);
    link (from, 0, to, 0);
    auto* cable = dynamic_cast<XGUIDSPLocalAudioLink*> (source.XgetOutputIO (0)->getOutputLinks().getLast());
    ASSERT_NE (cable, nullptr);

    // Reads colour and thickness from the cable again on each call, so one comparison covers both
    // after each change.
    auto look = [cable] { return std::make_pair (cable->getStrokeFill().colour, cable->getStrokeType().getStrokeThickness()); };
    const auto plain = std::make_pair (juce::Colour (0xFF00008B), 1.0f);

    EXPECT_EQ (look(), plain);
    cable->XsetSelected (true);
    EXPECT_EQ (look(), std::make_pair (juce::Colour (0xFFFFA500), 4.0f));
    // The cable is still selected here, so red has to win over orange while the 4 pixel width
    // stays.
    cable->XsetLoopHighlight (true);
    EXPECT_EQ (look(), std::make_pair (juce::Colour (0xFFFF0000), 4.0f));
    // Ending the loop mark brings back the plain look at once, not the orange one, although
    // XsetSelected (false) comes only afterwards.
    cable->XsetLoopHighlight (false);
    EXPECT_EQ (look(), plain) << "still selected";
    cable->XsetSelected (false);
    EXPECT_EQ (look(), plain);
}

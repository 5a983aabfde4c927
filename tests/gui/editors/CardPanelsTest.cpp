/*
 * Checks that double-clicking a card in a rack device's design opens a control panel belonging to
 * that card. The fixture adds the device, fits cards into its schematic and then opens the
 * project; each test opens the design and finds cards by walking the schematic's children. One
 * test opens the panel of every card present, the other compares the parameters and channels
 * behind one panel's controls with the points of the card's slot.
 */
#include "ProjectViewFixture.h"

#include "compile/XSchematicContainer.h"
#include "containers/XExpandableControlPanelContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "gui/editors/XControlPanel.h"
#include "gui/editors/XSelectableDisplay.h"
#include "model/XDSPParameterID.h"
#include "panels/XControlBaseComponent.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"

#include <map>
#include <set>

namespace
{
    constexpr int rack2U = 701008;

    /** The rack DSP device's design opened from the system view, with a card of every kind fitted. */
    class CardPanels : public ProjectViewFixture
    {
    protected:
        CardPanels()
        {
            rack = addDevice<XDravikDSPDevice> (rack2U, "Stage Rack", 60, 60);
            schematic = rack != nullptr ? childOf<XSchematicContainer> (*rack) : nullptr;

            // Leaving here keeps fitted true and the project unopened, so a test has to check
            // schematic before it uses the helpers, which dereference it.
            if (schematic == nullptr)
                return;

            // One card a slot; the serial and network cards bring their partners.
            fitted = fitCards ({ { 65526, 1, 8 }, { 65527, 2, 8 }, { 65515, 3, 2 }, { 65513, 4, 2 }, { 65523, 5, 4 },
                                 { 65521, 6, 4 }, { 65507, 7, 1 }, { 65505, 8, 4 } });

            // Once a fit has failed, the && skips the remaining calls, and fitted stays false for
            // the test to report.
            for (const auto& fit : { Fit { 65525, XSchematicContainer::danteSlot, 16 },
                                     Fit { 65511, XSchematicContainer::networkLogicSlot, 8 },
                                     Fit { 65509, XSchematicContainer::networkControlSlot, 8 } })
                fitted = fitted && schematic->XreplaceNetworkCardModuleToSchematic (fit.type, fit.slot, fit.points);

            // Fitted only if the steps above have not already put a card of this type into the
            // schematic.
            if (fitted && cardOfType (65520) == nullptr)
                fitted = schematic->XreplaceCardModuleToSchematic (65520, XSchematicContainer::triggerActionSlot, 16);

            openProject();
        }

        // The braced lists rely on this order: { 65527, 2, 8 } is type 65527 in slot 2 with 8
        // points.
        struct Fit { int type, slot, points; };

        bool fitCards (std::initializer_list<Fit> fits)
        {
            bool all = true;

            // The call stands left of &&, so the remaining cards are still tried after one fails.
            for (const auto& fit : fits)
                all = schematic->XreplaceCardModuleToSchematic (fit.type, fit.slot, fit.points) && all;

            return all;
        }

        template <typename Child>
        static Child* childOf (const XBaseContainer& container)
        {
            // getFirst gives null for an empty array, so a container without such a child yields
            // null.
            return childrenOf<Child> (container).getFirst();
        }

        template <typename Child>
        static juce::Array<Child*> childrenOf (const XBaseContainer& container)
        {
            juce::Array<Child*> children;
            int index = 0;

            // XgetNextChild moves index on by itself and ends the walk with null; children of
            // other types are passed over.
            while (auto* child = container.XgetNextChild (index))
                if (auto* wanted = dynamic_cast<Child*> (child))
                    children.add (wanted);

            return children;
        }

        juce::Array<XDSPPhysicalIOCardComponent*> cards() const   { return childrenOf<XDSPPhysicalIOCardComponent> (*schematic); }

        XDSPPhysicalIOCardComponent* cardOfType (int typeID) const
        {
            for (auto* card : cards())
                if (card->XgetObjectTypeID() == typeID)
                    return card;

            return nullptr;
        }

        XEditorPanel* openDesign()      { return openDesignOf (*rack); }

        XDravikDSPDevice* rack = nullptr;
        XSchematicContainer* schematic = nullptr;
        bool fitted = true;
    };
}

TEST_F (CardPanels, EveryCardOfTheDesignOpensItsPanelNamedAfterIt)
{
    ASSERT_NE (schematic, nullptr);
    ASSERT_TRUE (fitted);
    auto* design = openDesign();
    ASSERT_NE (design, nullptr) << "a double-click on the block opens the device's design";

    std::set<int> kinds;

    // Reads the cards afresh on each call, so a second run also covers cards fitted in between. A
    // failed ASSERT leaves only this lambda, not the whole test.
    const auto openEveryCard = [&]
    {
        for (auto* card : cards())
        {
            const auto id = card->XBaseObject::XgetComponentID();
            SCOPED_TRACE (card->XgetDefinitionName());
            kinds.insert (card->XgetObjectTypeID());

            auto* shown = shownObjectOf<juce::Component> (*design, card);
            ASSERT_NE (shown, nullptr);
            doubleClick (*shown);

            auto* panel = design->getControlPanel ((juce::int16) id);
            ASSERT_NE (panel, nullptr);
            EXPECT_TRUE (panel->isVisible());
            EXPECT_EQ (titleOf (panel), card->XgetName());
            ASSERT_NE (panel->getDisplay(), nullptr);
            EXPECT_NE (dynamic_cast<XExpandableControlPanelContainer*> (panel->getDisplay()->getShownContainer()), nullptr);
            EXPECT_TRUE (boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown.back().message);
        }
    };

    openEveryCard();

    // The output cards of the kinds whose input cards the slots hold.
    ASSERT_TRUE (fitCards ({ { 65514, 3, 2 }, { 65512, 4, 2 }, { 65522, 5, 4 } }));
    openEveryCard();

    // The fixture and this test name 15 types: 8 in numbered slots, 3 network cards, 65520 and 3
    // output cards. The other 4 must come from cards the design holds without being asked for by
    // type. Cards opened twice count once, as kinds is a set.
    EXPECT_EQ (kinds.size(), 19u) << "every kind of card";
}

TEST_F (CardPanels, AnAnalogInputCardsPanelWorksOnItsOwnPointsOfTheHardwareAndSystemModules)
{
    ASSERT_NE (schematic, nullptr);
    auto* design = openDesign();
    ASSERT_NE (design, nullptr);
    auto* card = cardOfType (65527);
    ASSERT_NE (card, nullptr);
    ASSERT_EQ (card->getSlot(), 2);

    doubleClick (*shownObjectOf<juce::Component> (*design, card));
    auto* container = design->getControlPanelContainer ((juce::int16) card->XBaseObject::XgetComponentID());
    ASSERT_NE (container, nullptr);

    const int hardware = schematic->getHardwareModule()->XBaseObject::XgetComponentID();
    const int system = schematic->getSystemModule()->XBaseObject::XgetComponentID();

    // By owner and parameter: the channels its controls work on.
    std::map<std::pair<int, int>, std::set<int>> channels;

    for (auto* control : childrenOf<XControlBaseComponent> (*container))
    {
        // Exactly one identifier per control, so getFirst below is not null for want of an entry
        // and no further parameter goes unrecorded.
        ASSERT_EQ (control->getParameterIDs().size(), 1);
        auto* identifier = control->getParameterIDs().getFirst();
        channels[{ identifier->XgetComponentID(), identifier->XgetParamID() }].insert (identifier->XgetChannelID());
    }

    // Slot 2 of eight-point cards: the card's points are 8 to 15.
    const std::set<int> points { 8, 9, 10, 11, 12, 13, 14, 15 };
    const std::map<std::pair<int, int>, std::set<int>> expected {
        { { hardware, 0 }, points }, { { hardware, 1 }, points },     // mic gain, phantom power
        { { system, 0 }, points }, { { system, 1 }, points },         // input level, signal present
    };

    // Comparing whole maps also fails on a control for an unexpected parameter or for another
    // card's channel, not just on a missing one.
    EXPECT_EQ (channels, expected);
}

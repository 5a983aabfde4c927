/*
 * Checks how an expandable panel multiplies the items it holds. A test adds one item as the
 * pattern, asks the panel to expand, and then reads the resulting children back in child order,
 * filtered by type. Positions, channels and texts are compared by index, so the order in which
 * copies are added is part of what is tested.
 */
#include "containers/XExpandableControlPanelContainer.h"
#include "panels/XDrawingLabelComponent.h"

#include "XPanelsTestObjects.h"

namespace
{
    constexpr int expandablePanelTypeID = 130021;
    constexpr int labelTypeID = 112100;

    std::unique_ptr<XExpandableControlPanelContainer> makePanel()
    {
        return createObjectAs<XExpandableControlPanelContainer> (expandablePanelTypeID);
    }

    // The panel takes ownership, so the raw pointer is fetched before the move; the returned
    // pointer is only borrowed and lives as long as the panel keeps the item.
    template <typename ItemType>
    ItemType* addTo (XExpandableControlPanelContainer& panel, std::unique_ptr<ItemType> item)
    {
        auto* added = item.get();
        item->XsetParentObject (&panel);
        panel.XaddChild (std::move (item));
        return added;
    }

    template <typename ItemType>
    juce::Array<ItemType*> itemsOf (const XExpandableControlPanelContainer& panel)
    {
        juce::Array<ItemType*> found;
        int index = 0;

        // XgetNextChild moves the index on itself and returns null after the last child. A child
        // of another type is passed over and does not end the loop.
        while (auto* child = panel.XgetNextChild (index))
            if (auto* item = dynamic_cast<ItemType*> (child))
                found.add (item);

        return found;
    }
}

TEST (ExpandablePanelControls, EachCopyOfARealControlIsBoundToItsOwnChannel)
{
    ControlBench bench;
    auto panel = makePanel();
    ASSERT_NE (panel, nullptr);

    auto* dial = addTo (*panel, bench.load (" X=\"0\" Y=\"0\" WIDTH=\"40\" HEIGHT=\"30\" PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"",
                                            "<DSP_CONTROL DSP_TYPE=\"1\" MN=\"GAIN___0\" MT=\"3\" C=\"0\" A=\"0\" P=\"1\"/>"));
    ASSERT_EQ (dial->getParameterIDs().size(), 1);

    // No module: DSP type 0, and inputs beyond the module's two are not operable online.
    ASSERT_TRUE (panel->XexpandMultiChannelControlElements (4, 0, 0, 2, nullptr, nullptr, 2, 0, {}));

    const auto controls = itemsOf<XControlBaseComponent> (*panel);
    ASSERT_EQ (controls.size(), 4);

    for (int i = 0; i < 4; ++i)
    {
        // For i = 0 to 3 the channels are 2, 3, 4 and 5, the tops 0, 30, 60 and 90 from the
        // pattern's height of 30, and the last two copies are disabled.
        EXPECT_EQ (controls[i]->XgetChannelID(), 2 + i) << i;
        EXPECT_EQ (controls[i]->getY(), i * 30) << i;
        EXPECT_EQ (controls[i]->isOnlineDisabled(), i >= 2) << i;
        EXPECT_EQ (controls[i]->XgetParameterUpdateMode(), 0) << i;
        EXPECT_EQ (controls[i]->getNumKeys(), 1) << i;
    }

    EXPECT_NE (controls[0]->getParameterIDs()[0], controls[1]->getParameterIDs()[0]) << "each copy owns its binding";
}

TEST (ExpandablePanelControls, AGraphicEqualiserLabelNamesEachBandsFrequency)
{
    auto panel = makePanel();
    ASSERT_NE (panel, nullptr);
    addTo (*panel, loadItem<XDrawingLabelComponent> (labelTypeID,
        " X=\"0\" Y=\"0\" WIDTH=\"30\" HEIGHT=\"20\" PER_FREQUENCY=\"TRUE\" DYNAMIC_LABEL_TEXT=\"#GEQFrequency\""));

    ASSERT_TRUE (panel->XexpandMultiChannelControlElements (0, 0, 10, 0, nullptr, nullptr, 0, 0, {}));

    juce::StringArray texts;

    for (auto* label : itemsOf<XDrawingLabelComponent> (*panel))
        texts.add (label->getLabelText());

    // Comparing whole arrays checks the number of labels and their order too. Frequencies from
    // 1000 on are shortened with a K.
    EXPECT_EQ (texts, juce::StringArray ({ "31.5", "63", "125", "250", "500", "1K", "2K", "4K", "8K", "16K" }));
}

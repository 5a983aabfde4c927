/*
 * Checks how a mini panel compiles its mini controls into a fixed-size image, looking at the
 * result, the bytes, the used size, the message level and the message text. Each test builds a
 * MiniPanel, adds control doubles that record what was asked of them, and calls compile(). The
 * level and the text are in-out values, so tests preset them to see that a level is raised but not
 * lowered and that text is appended.
 */
#include "containers/XControlPanelMiniContainer.h"

#include "XContainerTestObjects.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"

namespace
{
    constexpr int imageSize = XHalvoranMiniPanelConfig::imageSize;

    /** A mini panel with its stand-ins, and the device tables of a compile. */
    struct MiniPanel
    {
        MiniPanel()
        {
            // Keys 1 and 3 share 0xA, so the distinct DSP devices are 0xA and 0xB. Key 4 leads to
            // 0xC in the first table only, so 0xC among the keys given to a control would mean the
            // wrong table was read.
            tables.deviceKeys = { { 1, 0xA }, { 2, 0xB }, { 3, 0xA }, { 4, 0xC } };
            tables.dspDeviceKeys = { { 1, 0xA }, { 2, 0xB }, { 3, 0xA } };
        }

        // One record takes 64 bytes of the image, each set to the fill value, so a test can tell
        // by the bytes which control wrote where.
        XControlDouble* addMiniControl (juce::uint8 fill, int records = 1)
        {
            auto* control = fixture.addChild (*panel, panel.get(), PanelTypes::miniControl);
            control->fill = fill;
            control->recordCount = records;
            return control;
        }

        bool compile()
        {
            return panel->XcompileMiniPanelData (tables, image.get(), level, errorText);
        }

        // Declared before the panel because the panel's initialiser calls it.
        PanelFixture fixture;
        XFakeTextLookup texts;
        std::unique_ptr<XControlPanelMiniContainer> panel { fixture.makePanel<XControlPanelMiniContainer> (PanelTypes::miniPanel) };
        XHalvoranMiniPanelConfig::Ptr image { new XHalvoranMiniPanelConfig() };
        DeviceRemapTables tables;
        int level = 0;
        juce::String errorText { "before\n" };
    };

    // Counts over the whole image and not just its used part, so the unwritten tail is checked as
    // well.
    int countBytes (XHalvoranMiniPanelConfig& image, juce::uint8 value)
    {
        int length = 0;
        const auto* bytes = image.XgetImageBuffer (length);
        juce::ignoreUnused (length);
        return (int) std::count (bytes, bytes + imageSize, value);
    }
}

TEST (ControlPanelMiniContainer, ReportsAMissingImageAsAnInternalError)
{
    for (int levelBefore : { 0, 1, 2 })
    {
        MiniPanel mini;
        mini.image = nullptr;
        mini.level = levelBefore;

        EXPECT_FALSE (mini.compile());
        EXPECT_EQ (mini.level, 2) << levelBefore;
        EXPECT_EQ (mini.errorText, "before\nmessage row 71MINI0001\n") << levelBefore;
    }
}

TEST (ControlPanelMiniContainer, ClearsTheImageWhenThereAreNoControls)
{
    MiniPanel mini;
    mini.fixture.addChild<XPanelDrawingDouble> (*mini.panel, mini.panel.get(), PanelTypes::drawing);

    int length = 0;
    // Dirties the bytes and the used size first, so the zero sizes and the 0xFF bytes below must
    // come from the compile itself.
    std::fill_n (mini.image->XgetImageBuffer (length), 128, (juce::uint8) 0);
    mini.image->XsetDataSize (128);

    EXPECT_TRUE (mini.compile());
    EXPECT_EQ (mini.image->getUsedSize(), 0);
    EXPECT_EQ (mini.image->getWritePosition(), 0);
    EXPECT_EQ (countBytes (*mini.image, 0xFF), imageSize);
    EXPECT_EQ (mini.level, 0);
    EXPECT_EQ (mini.errorText, "before\n");
}

TEST (ControlPanelMiniContainer, WritesTheMiniControlsInChildOrderEachReAddressedFirst)
{
    MiniPanel mini;
    auto* first = mini.addMiniControl (0x11);
    auto* dial = mini.fixture.addChild (*mini.panel, mini.panel.get(), PanelTypes::control);
    auto* second = mini.addMiniControl (0x22, 2);

    EXPECT_TRUE (mini.compile());

    // One record plus two: bytes 0 to 63 hold 0x11, 64 to 191 hold 0x22, and 192 is the first
    // unused byte.
    EXPECT_EQ (mini.image->getUsedSize(), 3 * 64);
    int length = 0;
    const auto* bytes = mini.image->XgetImageBuffer (length);
    EXPECT_EQ (bytes[0], 0x11);
    EXPECT_EQ (bytes[64], 0x22);
    EXPECT_EQ (bytes[191], 0x22);
    EXPECT_EQ (bytes[192], 0xFF);

    for (auto* control : { first, second })
    {
        EXPECT_EQ (control->recordCalls, 1);
        EXPECT_TRUE (control->remappedBeforeRecords);
        EXPECT_EQ (control->remappedDeviceKeys, mini.tables.deviceKeys);
        EXPECT_EQ (control->keysGiven, (juce::Array<juce::uint64> { 0xA, 0xB })) << "each DSP device once";
    }

    EXPECT_EQ (dial->recordCalls, 0) << "not a mini control";
    EXPECT_EQ (dial->remapCount, 0);
}

TEST (ControlPanelMiniContainer, StopsAtAControlThatCannotWriteItself)
{
    MiniPanel mini;
    mini.addMiniControl (0x11)->failRecords = true;
    auto* after = mini.addMiniControl (0x22);
    mini.level = 1;

    EXPECT_FALSE (mini.compile());
    EXPECT_EQ (mini.level, 2);
    EXPECT_EQ (mini.errorText, "before\nmessage row 76\n");
    EXPECT_EQ (after->recordCalls, 0);
}

TEST (ControlPanelMiniContainer, WarnsAboutEachControlLeftOutOfAFullImage)
{
    for (int levelBefore : { 0, 2 })
    {
        MiniPanel mini;
        // Fills the image to its last byte, so the next control finds no room.
        mini.addMiniControl (0x11, imageSize / 64);
        auto* second = mini.addMiniControl (0x22);
        auto* third = mini.addMiniControl (0x33);
        second->XsetComponentID (41);
        mini.level = levelBefore;

        XLogCapture log;
        // A full image is a warning, so the compile still succeeds and the level rises from 0 to
        // 1, while a level of 2 stays.
        EXPECT_TRUE (mini.compile()) << levelBefore;

        EXPECT_EQ (mini.image->getUsedSize(), imageSize) << levelBefore;
        EXPECT_EQ (countBytes (*mini.image, 0x11), imageSize) << levelBefore;
        EXPECT_EQ (mini.level, juce::jmax (levelBefore, 1)) << levelBefore;

        // Neither remapped nor asked for records: the room is checked before a control is touched.
        for (auto* control : { second, third })
        {
            EXPECT_EQ (control->recordCalls, 0) << levelBefore;
            EXPECT_EQ (control->remapCount, 0) << levelBefore;
        }

        EXPECT_TRUE (log.hasMessage ("XControlPanelMiniContainer::XcompileMiniPanelData: "
                                     "Mini panel image full, control left out ID:41")) << levelBefore;
        EXPECT_EQ (log.getMessages().size(), 2) << levelBefore;
    }
}

/*
 * Checks the two steps that turn a device into a control schematic of its own.
 * DeviceControlSchematic::read gathers the key, name, definition, schematic text and IO counts
 * into a Source, and make loads that text and applies the definition's figures to the result. The
 * fixture supplies devices with chosen definition attributes and text, so each step can be refused
 * on its own: read for a device it cannot use, make for text that does not load.
 */
#include "NetworkViewFixture.h"

#include "gui/editors/DeviceControlSchematic.h"
#include "schematic/XDSPIOModuleComponent.h"

namespace
{
    using DeviceControlSchematicTest = NetworkViewFixture;

    // Three pairs of inputs and outputs, which read returns as { 8, 6 }, { 16, 12 } and { 3, 5 }.
    // The space at the end lets further attributes be appended.
    const juce::String counts = "NUM_IN=\"8\" NUM_OUT=\"6\" NUM_NET_IN=\"16\" NUM_NET_OUT=\"12\" NUM_LOG_IN=\"3\" NUM_LOG_OUT=\"5\" ";
    const juce::String limits = "HW_PANEL_NAME=\"Front\" MAX_HW_CHNL=\"4\" MAX_SYS_CHNL=\"2\" MAX_CPU_CHNL=\"1\" "
                                "MAX_HW_MIC_PRE_CHNL=\"3\" MAX_HW_LOGIC_OUT_CHNL=\"2\" ";

    // Gives null also when the component with this ID is of another type; activeCounts turns that
    // into -1.
    XDSPIOModuleComponent* ioModule (const XSchematicContainer& schematic, juce::uint16 componentID)
    {
        return dynamic_cast<XDSPIOModuleComponent*> (schematic.XgetChildByComponentID (componentID));
    }

    /** The active counts the three IO modules show: the input's outputs, the Dante and logic outputs' inputs. */
    std::vector<int> activeCounts (const XSchematicContainer& schematic)
    {
        std::vector<int> result;

        // Each entry pairs a module's component ID with the side to count, true for outputs. The
        // -1 for a missing module keeps it apart from a module with no active channel.
        for (auto [id, outputs] : { std::pair<juce::uint16, bool> { 10, true }, { 11, false }, { 12, false } })
        {
            auto* module = ioModule (schematic, id);
            result.push_back (module == nullptr ? -1
                                                : (outputs ? module->XgetActivePhysicalOutputCount()
                                                           : module->XgetActivePhysicalInputCount()));
        }

        return result;
    }
}

TEST_F (DeviceControlSchematicTest, ReadsTheCompactAndRackFamiliesAndNothingElse)
{
    auto* compact = addCompactDSP (0x51, "Compact", counts, ioSchematic());
    auto* rack = addRackDSP (0x52, "Rack", counts, ioSchematic());
    auto* plain = addPlainDevice (0x53, "Plain", true);
    auto* undefined = addCompactDSP (0x54, "Undefined", counts, ioSchematic());
    // Undefined was the last compact device added, so the proxy at the back is its own; without
    // the definition, read has to refuse it.
    compactProxies.back()->XsetDeviceDefinitionCache (nullptr);

    DeviceControlSchematic::Source source;
    ASSERT_TRUE (DeviceControlSchematic::read (static_cast<XBaseObject*> (compact), source));
    EXPECT_EQ (source.key, 0x51u);
    EXPECT_EQ (source.name, "Compact");
    EXPECT_EQ (source.definition, definitions[0].get());
    // The text is taken by its size in UTF-8 bytes, with no terminator counted in.
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (source.data), (int) source.size), ioSchematic());
    EXPECT_EQ (source.ioCounts, (std::array<std::array<int, 2>, 3> { { { 8, 6 }, { 16, 12 }, { 3, 5 } } }));

    // The same Source is used again, so a key or size that read failed to set would still be the
    // compact device's.
    ASSERT_TRUE (DeviceControlSchematic::read (static_cast<XBaseObject*> (rack), source));
    EXPECT_EQ (source.key, 0x52u);
    EXPECT_EQ (source.size, (size_t) ioSchematic().getNumBytesAsUTF8());

    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (source.ioCounts[i], (std::array<int, 2> { rack->XgetDeviceIOCount (DeviceControlSchematic::ioKinds[i], 0),
                                                              rack->XgetDeviceIOCount (DeviceControlSchematic::ioKinds[i], 1) }))
            << "the rack's counts come from the device";

    EXPECT_FALSE (DeviceControlSchematic::read (static_cast<XBaseObject*> (plain), source));
    EXPECT_FALSE (DeviceControlSchematic::read (static_cast<XBaseObject*> (undefined), source)) << "no definition";
    EXPECT_FALSE (DeviceControlSchematic::read (nullptr, source));
}

TEST_F (DeviceControlSchematicTest, TheCopyTakesTheDefinitionsFiguresAndTheIOCountsOnlyForDSPType0)
{
    for (int dspType : { 0, 1 })
    {
        SCOPED_TRACE (dspType);
        auto* device = addCompactDSP (0x60 + (juce::uint64) dspType, "Device", counts + limits + "DSP_D_TYPE=\""
                                                                       + juce::String (dspType) + "\"", ioSchematic());
        DeviceControlSchematic::Source source;
        ASSERT_TRUE (DeviceControlSchematic::read (static_cast<XBaseObject*> (device), source));
        auto schematic = DeviceControlSchematic::make (source);
        ASSERT_NE (schematic, nullptr);

        EXPECT_EQ (schematic->getHardwarePanelName(), "Front");
        // The limits are the microphone preamp figure 3, then the logic output figure 2; the 4
        // input channels below come from MAX_HW_CHNL.
        EXPECT_EQ (schematic->getHardwareModule()->getChannelLimits(), (std::array<juce::uint16, 2> { 3, 2 }));
        EXPECT_EQ (schematic->getHardwareModule()->getInputChannels(), 4);
        EXPECT_EQ (schematic->getDSPType(), dspType);
        EXPECT_EQ (schematic->getCoreCount(), 1) << "no processor definition";

        const auto loaded = XSchematicFixture::loadSchematic (ioSchematic());
        // Type 0 takes the definition's counts: NUM_IN 8 for module 10, NUM_NET_OUT 12 for module
        // 11 and NUM_LOG_OUT 5 for module 12. For type 1 the text's own counts must survive, so
        // the bare schematic is loaded for comparison.
        const auto expected = dspType == 0 ? std::vector<int> { 8, 12, 5 } : activeCounts (*loaded);
        EXPECT_EQ (activeCounts (*schematic), expected);
    }
}

TEST_F (DeviceControlSchematicTest, NoTextOrTextThatDoesNotLoadMakesNoCopy)
{
    const struct { const char* name; juce::String text; } cases[] = {
        { "never read", {} },
        { "not a schematic", "<PROJECT/>" },
        { "not XML", "SCHEMATIC" },
    };

    juce::uint64 key = 0x70;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* device = addCompactDSP (key++, "Device", counts, c.text);
        DeviceControlSchematic::Source source;
        // Reading succeeds in all three cases, as it does not judge the text; it is make that
        // gives null.
        ASSERT_TRUE (DeviceControlSchematic::read (static_cast<XBaseObject*> (device), source));
        EXPECT_EQ (DeviceControlSchematic::make (source), nullptr);
    }
}

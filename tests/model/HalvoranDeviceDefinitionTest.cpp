/*
 * Loads compact device definitions from short XML attributes and checks what each getter then
 * returns, including defaults, cut-off numbers and unknown texts. Most tests go through load(),
 * which fixes the identifier and name and looks up device models in an XDeviceTestLibraries
 * manager. The last test instead lets a manager load its own libraries, to show that a definition
 * is linked to the models of that same manager. Log messages are compared in full or counted, so a
 * new message during loading can break the boot identifier test.
 */
#include "model/XDefinitionLibraries.h"
#include "model/XDefinitionLibraryManager.h"
#include "XDefinitionTestDocuments.h"
#include "XLogCapture.h"

#include "foundation/XLog.h"

#include <gtest/gtest.h>

namespace
{
    using Definition = XHalvoranDeviceDefinition;

    // Every definition gets the identifier 200001, which the expected log text contains. The
    // caller's attributes are added to the same element, and a refused load gives null.
    std::unique_ptr<Definition> load (const XDefinitionLibraryManager& libraries, const juce::String& attributes,
                                      const juce::String& children = {})
    {
        return loadDeviceDefinition<Definition> (libraries, "ID=\"200001\" NAME=\"Test Compact\"", attributes, children);
    }
}

TEST (HalvoranDeviceDefinition, TheCompileTypeIsOneOfSevenExactTexts)
{
    XDeviceTestLibraries libraries;
    // The texts have to match in full and in letter case, so a lower-case form, a shortened name
    // and a plain digit all give 0. A null text stands for an absent attribute, which also gives
    // 0.
    const std::pair<const char*, int> cases[] = {
        { "HALVORAN_DSP", 1 }, { "HALVORAN_TOUCH", 2 }, { "HALVORAN_MINI", 3 }, { "HALVORAN_PC", 4 },
        { "HALVORAN_SITE_MANAGER", 5 }, { "DRAVIK_CONTROL", 6 }, { "DRAVIK_DSP", 7 },
        { "halvoran_dsp", 0 }, { "HALVORAN_SITE", 0 }, { "5", 0 }, { nullptr, 0 },
    };

    for (const auto& [text, code] : cases)
    {
        // A null text leaves the attribute out altogether, which is not the same input as an empty
        // value.
        const auto definition = load (libraries.manager, text != nullptr ? juce::String ("COMPILE_TYPE=\"") + text + "\""
                                                                         : juce::String());
        ASSERT_NE (definition, nullptr) << (text != nullptr ? text : "absent");
        EXPECT_EQ (definition->XgetCompileType(), code) << (text != nullptr ? text : "absent");
    }
}

TEST (HalvoranDeviceDefinition, ABootIdentifierWithoutDeviceModelLoadsWithAWarning)
{
    XDeviceTestLibraries libraries;

    XLogCapture log (XUtility::XlogDebug);
    // The value is kept although no model has it. The log prints it in decimal: 0x2021 is 2 * 4096
    // + 2 * 16 + 1 = 8225.
    const auto unlinked = load (libraries.manager, "BOOT_ID=\"0x2021\"");
    ASSERT_NE (unlinked, nullptr);
    EXPECT_EQ ((int) unlinked->XgetBootID(), 0x2021);
    EXPECT_EQ (log.getMessages(), juce::StringArray ({
        "XHalvoranDeviceDefinition->XloadXML: cannot locate BootID for device= 200001 ID=8225" }));
    EXPECT_TRUE (log.getLines()[0].contains ("*WARNING*")) << log.getLines()[0];
    EXPECT_EQ (unlinked->XgetDeviceModelDefinition(), nullptr);
    EXPECT_EQ (unlinked->XgetNetworkViewGUIObjectID(), 410000);

    // The same log capture goes on, so the single message counted below is still the earlier
    // warning. The network view object now comes from the found model, 410003 in place of the
    // default 410000.
    const auto linked = load (libraries.manager, "BOOT_ID=\"5021\"");
    ASSERT_NE (linked, nullptr);
    ASSERT_NE (linked->XgetDeviceModelDefinition(), nullptr);
    EXPECT_EQ (linked->XgetDeviceModelDefinition()->XgetID(), 240100);
    EXPECT_EQ (linked->XgetNetworkViewGUIObjectID(), 410003);
    EXPECT_EQ (log.getMessages().size(), 1) << "a found model logs nothing";

    // Without a boot identifier the result is the same default object as for a failed search, but
    // no warning is logged.
    const auto none = load (libraries.manager, {});
    ASSERT_NE (none, nullptr);
    EXPECT_EQ (none->XgetNetworkViewGUIObjectID(), 410000);
    EXPECT_EQ (log.getMessages().size(), 1) << "no boot identifier is not looked up";
}

TEST (HalvoranDeviceDefinition, TheThreeMemoryAttributesFillEntriesZeroTwoAndSix)
{
    XDeviceTestLibraries libraries;
    // Four different values show that none is swapped: MAX_DM goes to entry 0, MAX_PM to entry 2
    // and MAX_EM to entry 6. MAX_MIPS has a getter of its own and stays out of the array.
    const auto definition = load (libraries.manager, "MAX_MIPS=\"1200\" MAX_DM=\"43520\" MAX_PM=\"28000\" MAX_EM=\"4194304\"");
    ASSERT_NE (definition, nullptr);

    EXPECT_EQ (definition->XgetMaxMips(), 1200);
    EXPECT_EQ (definition->XgetMaxMemory(), (std::array<int, 7> { { 43520, 0, 28000, 0, 0, 0, 4194304 } }));

    // Without the attributes all seven entries are 0, while the list of sampling rates is not
    // empty but holds the single entry 0.
    const auto bare = load (libraries.manager, {});
    EXPECT_EQ (bare->XgetMaxMemory(), (std::array<int, 7> {}));
    EXPECT_EQ (bare->XgetSamplingRates(), juce::Array<int> ({ 0 })) << "48 kHz only";
}

TEST (HalvoranDeviceDefinition, EveryOtherFieldReadsItsValueOrItsDefault)
{
    using Field = DefinitionFieldCase<Definition>;
    // These wrap a getter for the shared case type, so numbers and texts fit in one table with
    // their expected values written as text.
    const auto number = [] (auto getter) { return Field::number (getter); };
    const auto text = [] (auto getter) { return Field::text (getter); };

    // The columns are attribute, value, getter, expected result and the default when the attribute
    // is absent. Channel counts are kept in 16 signed bits, so 40000 reads as 40000 - 65536 =
    // -25536 and 70000 as 70000 - 65536 = 4464. An empty PROCESSOR stays empty, since the default
    // is only for a missing attribute, and FWTYPE must match in letter case.
    const Field cases[] =
    {
        { "PROCESSOR", "SHARC_2", text ([] (const Definition& d) { return d.XgetProcessorName(); }), "SHARC_2", "NO_PROCESSOR" },
        { "PROCESSOR", "", text ([] (const Definition& d) { return d.XgetProcessorName(); }), "", "NO_PROCESSOR" },
        { "PHYSICAL_MODEL", "H44", text ([] (const Definition& d) { return d.XgetPhysicalModel(); }), "H44", "" },
        { "CHILD", "Compact_xml", text ([] (const Definition& d) { return d.XgetChild(); }), "Compact_xml", "" },
        { "NUM_IN", "4", number ([] (const Definition& d) { return d.XgetNumInputs(); }), "4", "0" },
        { "NUM_OUT", "40000", number ([] (const Definition& d) { return d.XgetNumOutputs(); }), "-25536", "0" },
        { "NUM_NET_IN", "70000", number ([] (const Definition& d) { return d.XgetNumNetworkInputs(); }), "4464", "0" },
        { "NUM_NET_OUT", "-1", number ([] (const Definition& d) { return d.XgetNumNetworkOutputs(); }), "-1", "0" },
        { "NUM_LOG_IN", "6", number ([] (const Definition& d) { return d.XgetNumLogicInputs(); }), "6", "0" },
        { "NUM_LOG_OUT", "7", number ([] (const Definition& d) { return d.XgetNumLogicOutputs(); }), "7", "0" },
        { "MAX_IO", "64", number ([] (const Definition& d) { return d.XgetMaxIO(); }), "64", "0" },
        { "MAX_NETWORK_IO", "32", number ([] (const Definition& d) { return d.XgetMaxNetworkIO(); }), "32", "0" },
        { "MAX_RESERVED_IO", "3", number ([] (const Definition& d) { return d.XgetMaxReservedIO(); }), "3", "0" },
        { "MAX_LOGIC_IO", "9", number ([] (const Definition& d) { return d.XgetMaxLogicIO(); }), "9", "0" },
        { "HW_MOD_ID", "1", number ([] (const Definition& d) { return d.XgetHardwareModuleID(); }), "1", "0" },
        { "MAX_HW_CHNL", "8", number ([] (const Definition& d) { return d.XgetMaxHardwareChannels(); }), "8", "0" },
        { "HW_MOD_DEF", "100", number ([] (const Definition& d) { return d.XgetHardwareModuleDefinition(); }), "100", "0" },
        { "HW_PANEL_NAME", "HW", text ([] (const Definition& d) { return d.XgetHardwarePanelName(); }), "HW", "" },
        { "SYS_MOD_ID", "2", number ([] (const Definition& d) { return d.XgetSystemModuleID(); }), "2", "0" },
        { "MAX_SYS_CHNL", "10", number ([] (const Definition& d) { return d.XgetMaxSystemChannels(); }), "10", "0" },
        { "SYS_MOD_DEF", "101", number ([] (const Definition& d) { return d.XgetSystemModuleDefinition(); }), "101", "0" },
        { "SYS_PANEL_NAME", "SYS", text ([] (const Definition& d) { return d.XgetSystemPanelName(); }), "SYS", "" },
        { "CPU_MOD_ID", "3", number ([] (const Definition& d) { return d.XgetCPUModuleID(); }), "3", "0" },
        { "MAX_CPU_CHNL", "11", number ([] (const Definition& d) { return d.XgetMaxCPUChannels(); }), "11", "0" },
        { "CPU_MOD_DEF", "102", number ([] (const Definition& d) { return d.XgetCPUModuleDefinition(); }), "102", "0" },
        { "CPU_PANEL_NAME", "CPU", text ([] (const Definition& d) { return d.XgetCPUPanelName(); }), "CPU", "" },
        { "DEVICE_CHILD_DRAG_TYPE", "PANEL", text ([] (const Definition& d) { return d.XgetDeviceChildDragType(); }), "PANEL", "" },
        { "BASE_NAME", "H44", text ([] (const Definition& d) { return d.XgetBaseName(); }), "H44", "" },
        { "FWTYPE", "Halvoran_img", number ([] (const Definition& d) { return d.XgetFirmwareType(); }), "1", "0" },
        { "FWTYPE", "halvoran_img", number ([] (const Definition& d) { return d.XgetFirmwareType(); }), "0", "0" },
        { "CTL_PCOL", "12", number ([] (const Definition& d) { return d.XgetControlProtocol(); }), "12", "9999999" },
        { "DSP_D_TYPE", "1", number ([] (const Definition& d) { return d.XgetDSPDeviceType(); }), "1", "0" },
        { "IMAGE", "compact.png", text ([] (const Definition& d) { return d.XgetImage(); }), "compact.png", "" },
    };

    XDeviceTestLibraries libraries;
    expectFieldsRead (cases, [&libraries] (const juce::String& attribute) { return load (libraries.manager, attribute); });
}

TEST (HalvoranDeviceDefinition, ReadsTheCompactFlagsButNeverTheRackOnlyOptions)
{
    XDeviceTestLibraries libraries;

    // Goes through the flags by number, so a new flag is covered as soon as numFlags includes it.
    // The cast needs the flags to be numbered from 0 without gaps.
    for (int index = 0; index < DeviceDefinitionFields::numFlags; ++index)
    {
        const auto flag = (DeviceFlag) index;
        const juce::String name (DeviceDefinitionFields::getFlagName (flag));
        const auto definition = load (libraries.manager, name + "=\"TRUE\"");
        ASSERT_NE (definition, nullptr) << name;
        // The expected value comes from the same field table that is being tested, so this proves
        // only that loading agrees with the table. The fixed checks after the loop pin down the
        // table itself for five flags.
        EXPECT_EQ (definition->XhasFlag (flag), DeviceDefinitionFields::isCompactFlag (flag)) << name;

        // A value that is not a known truth word reads as false and does not reject the
        // definition.
        const auto misspelt = load (libraries.manager, name + "=\"FLASE\"");
        EXPECT_FALSE (misspelt->XhasFlag (flag)) << name;
    }

    EXPECT_FALSE (DeviceDefinitionFields::isCompactFlag (DeviceFlag::scheduler));
    EXPECT_FALSE (DeviceDefinitionFields::isCompactFlag (DeviceFlag::controller));
    EXPECT_FALSE (DeviceDefinitionFields::isCompactFlag (DeviceFlag::can));
    EXPECT_FALSE (DeviceDefinitionFields::isCompactFlag (DeviceFlag::presetTrigger));
    EXPECT_TRUE (DeviceDefinitionFields::isCompactFlag (DeviceFlag::flash));
}

TEST (HalvoranDeviceDefinition, KeepsTheConnectivityDataOfItsBase)
{
    XDeviceTestLibraries libraries;
    // The 0 and 4 in the attribute names are the first two arguments of the getters. Labels count
    // from 0, so the ending _1 belongs to the second input, "Mic 2".
    const auto definition = load (libraries.manager, "NUM_IN=\"2\"", "<IO G_0_T_4_IN=\"2\" G_0_T_4_IN_1=\"Mic 2\"/>");
    ASSERT_NE (definition, nullptr);

    EXPECT_EQ (definition->XgetIOCount (0, 4, 0), 2);
    EXPECT_EQ (definition->XgetIOLabel (0, 4, 0, 1), "Mic 2");
    // NUM_IN is read from the element itself and the IO counts from its child, so reading one must
    // not replace the other.
    EXPECT_EQ ((int) definition->XgetNumInputs(), 2);
}

TEST (HalvoranDeviceDefinition, TheLibraryLinksThroughItsOwnManager)
{
    // Declared before the manager, which is built on it, so the source is destroyed last.
    XFixtureDocumentSource source;
    source.setDocument ("TavrinHalvoranDeviceComponentConf_xml", makeLibraryDocument (
        "<DEFINITION ID=\"200000\" NAME=\"Halvoran 44\" BOOT_ID=\"0x2021\" COMPILE_TYPE=\"HALVORAN_DSP\"/>"));
    XDefinitionLibraryManager manager (source);
    // The definition names its model only by boot identifier, so the link can be made only if the
    // models are available when the compact device is read.
    manager.XloadDefinitionLibraries();

    auto* compact = dynamic_cast<XHalvoranDeviceDefinition*> (manager.XgetDefinition (200000));
    ASSERT_NE (compact, nullptr);
    ASSERT_NE (compact->XgetDeviceModelDefinition(), nullptr);
    // The boot identifier 0x2021 finds no model in the libraries of the earlier test but finds
    // 240000 here, so the link has to come from this manager's own models.
    EXPECT_EQ (compact->XgetDeviceModelDefinition()->XgetID(), 240000);
    EXPECT_EQ (compact->XgetCompileType(), XHalvoranDeviceDefinition::XcompileHalvoranDSP);
}

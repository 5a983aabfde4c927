#pragma once

#include "containers/XBaseDevice.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "foundation/XChecksums.h"
#include "foundation/XTextLookup.h"
#include "model/XDSPDravikNetlist.h"
#include "model/XDSPDravikPreset.h"
#include "model/XDSPHalvoranNetlist.h"
#include "model/XDSPHalvoranPreset.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "text/XTextTableLookup.h"

#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XScopedTextTables.h"
#include "XSchematicTestFixture.h"
#include "XSettingsSandbox.h"

/**
    The schematics, device and project of the compile tests (header only): a
    compact and a two-core rack schematic of fixture modules, a device that
    gives the IO limits and processor name, and a fixture that compiles into
    fresh data holders.
*/
namespace CompileTestModules
{
    using namespace SchematicTestModules;

    /** Compile definitions:
        - source (31): a signal source, one audio output per channel;
        - pass (32): one audio input and output per channel, P 0 "Gain" per channel (default 4);
        - sink (33): a signal output, one audio input per channel, P 0 "Meter" per module (a meter);
        - trigger CPU (65517): the action-trigger CPU module, P 7 "Enable" and P 8 "Value" per channel. */
    constexpr int sourceType = 31, passType = 32, sinkType = 33, triggerCPUType = 65517;

    inline juce::String compileDefinitions()
    {
        return definitions()
               + "<DEFINITION ID=\"31\" NAME=\"Source\" DESC=\"Source\" IS_SIGNAL_SOURCE=\"TRUE\">"
                 "<IO G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>"
                 "<DEFINITION ID=\"32\" NAME=\"Pass\" DESC=\"Pass\"><IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\"/>"
                 "<DSP_PARAMETER ID=\"0\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"4\" MODTYPE=\"2\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                 "</DEFINITION>"
                 "<DEFINITION ID=\"33\" NAME=\"Sink\" DESC=\"Sink\" IS_SIGNAL_OUTPUT=\"TRUE\">"
                 "<IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/>"
                 "<DSP_PARAMETER ID=\"0\" NAME=\"Meter\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"1\" DUPLICATE_POLICY=\"MODULE\"/>"
                 "</DEFINITION>"
                 "<DEFINITION ID=\"65517\" NAME=\"TrigCpu\" DESC=\"TrigCpu\"><IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/>"
                 "<DSP_PARAMETER ID=\"7\" NAME=\"Enable\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"7\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                 "<DSP_PARAMETER ID=\"8\" NAME=\"Value\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"7\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                 "</DEFINITION>";
    }

    /** Source 12 → pass 10 → sink 11: execution order differs from component-identifier order. */
    inline juce::String chainModules()
    {
        return moduleElement (passType, 10, "Pass 10") + moduleElement (sinkType, 11, "Sink 11")
               + moduleElement (sourceType, 12, "Source 12");
    }

    inline juce::String schematicDocument (int family, int cores, int samplingRate, const juce::String& children,
                                           int cpuType = cpuModule)
    {
        return "<ROOT><SCHEMATIC DSP_TYPE=\"" + juce::String (family) + "\" NUM_DSP_CORE=\"" + juce::String (cores)
               + "\" SAMPLING_RATE=\"" + juce::String (samplingRate)
               + "\" CONTAINER_WIDTH=\"3000\" CONTAINER_HEIGHT=\"2000\">" + children
               + "<CPU_COMP>" + moduleElement (cpuType, 1, "CPU") + "</CPU_COMP>"
               + "<HW_COMP>" + moduleElement (hardwareModule, 2, "HW") + "</HW_COMP>"
               + "<SYS_COMP>" + moduleElement (systemModule, 3, "SYS") + "</SYS_COMP></SCHEMATIC></ROOT>";
    }

    inline juce::String compactDocument (const juce::String& children = chainModules())
    {
        return schematicDocument (0, 1, 0, children);
    }

    inline juce::String rackDocument (const juce::String& children = chainModules(), int cores = 2, int rate = 1)
    {
        return schematicDocument (1, cores, rate, children);
    }
}

/** A DSP device as the compile and the validation read it. */
class XCompileTestDevice final : public XBaseDevice
{
public:
    juce::String XgetProcessorName() const override     { return processor; }
    juce::uint16 XgetMaxAudioIO() const override        { return 8; }
    juce::uint16 XgetMaxNetworkIO() const override      { return 2; }
    juce::uint16 XgetMaxReservedIO() const override     { return 0; }
    juce::uint16 XgetMaxLogicIO() const override        { return 4; }
    juce::uint16 XgetMaxControlPoints() const override  { return 1; }
    juce::uint16 XgetMaxTriggerIO() const override      { return 1; }

    juce::String processor { "SHARC" };
};


/** What one compile produced. */
struct XCompileOutput
{
    XDSPTavrinNetlist::Ptr netlist;
    XDSPTavrinPreset::Ptr presets;
    XDSPTavrin3rdPartyControlConfig::Ptr config;
    bool accepted = false;
    int code = 0;
    juce::String error;

    juce::MemoryBlock netlistBytes() const
    {
        return { netlist->getBufferData(), netlist->getBufferSize() };
    }

    /** The filled part of every enabled preset with its hash, the configuration block and its hash. */
    juce::String presetAndConfigDigest() const
    {
        juce::MemoryOutputStream all;

        for (int index = 0; index < presets->getPresetCount(); ++index)
        {
            if (! presets->XhasPreset ((juce::uint16) index))
                continue;

            int size = 0;
            const auto slot = (juce::uint16) index;
            all << index << ":" << presets->getDataCount (slot) << ":";

            // Hashing completes the preset's header first, so it comes before the bytes.
            if (presets->XgetFilledPresetBuffer (slot, size) != nullptr && size > 0)
                all << presets->XgenerateHash (slot);

            if (const auto* data = presets->XgetFilledPresetBuffer (slot, size); data != nullptr && size > 0)
                all << XUtility::XgetMD5HexString (data, (size_t) size);
        }

        all << XUtility::XgetMD5HexString (config->getBuffer(), (size_t) config->getBufferSize()) << config->XgenerateHash();
        return all.toString();
    }
};

/** A schematic read from a document, given the device's resources and placed
    in a project with named presets, and compiled into fresh holders. */
struct XCompileFixture
{
    static constexpr juce::uint64 deviceKey = 0x0102030405060708ull;

    XCompileFixture (const juce::String& document, const juce::String& definitionLibrary = CompileTestModules::compileDefinitions())
        : libraries ("TavrinDSPComponentConf_xml", definitionLibrary)
    {
        project = createObjectAs<XProjectContainer> (projectTypeID);

        if (project != nullptr)
            for (auto [slot, name] : { std::pair<int, const char*> { 0, "Zero" }, { 5, "Five" } })
                project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) slot, name, true);

        schematic = load (document);
    }

    ~XCompileFixture()
    {
        schematic.reset();
    }

    /** A schematic of the document, prepared as a device prepares it, inside the project. */
    std::unique_ptr<XSchematicContainer> load (const juce::String& document)
    {
        auto loaded = XSchematicFixture::loadSchematic (document);

        if (loaded == nullptr)
            return {};

        prepare (*loaded);
        return loaded;
    }

    void prepare (XSchematicContainer& target)
    {
        target.XsetDSPTypeAndCoreCount (target.getDSPType(), target.getCoreCount());

        for (juce::uint16 identifier = 10; identifier < 20; ++identifier)
            if (auto* module = dynamic_cast<XDSPCompilableComponent*> (target.XgetChildByComponentID (identifier)))
                if (module->getInputChannels() < 1)
                    module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);

        target.XsetDSPResourceLimits (100000, { 100000, 100, 0, 0, 0, 0, 0 }, 1, 1, {});
        target.XsetParentObject (project.get());
    }

    XDSPCompilableComponent* module (juce::uint16 componentID) const
    {
        return dynamic_cast<XDSPCompilableComponent*> (schematic->XgetChildByComponentID (componentID));
    }

    static void connect (XSchematicContainer& target, juce::uint16 from, juce::uint16 to)
    {
        auto* source = dynamic_cast<XDSPCompilableComponent*> (target.XgetChildByComponentID (from));
        ASSERT_NE (source, nullptr);
        ASSERT_NE (source->XgetOutputPoint (0), nullptr);
        ASSERT_NE (source->XgetOutputPoint (0)->XcreateNewOutputLink (from, 0, to, 0), nullptr);
    }

    /** Links source 12 → pass 10 → sink 11. */
    static void connectChain (XSchematicContainer& target)
    {
        connect (target, 12, 10);
        connect (target, 10, 11);
    }

    /** Fresh holders of the schematic's family. A compact holder has every
        preset slot enabled, so that a write to a slot the project does not
        name would show; a rack preset takes a megabyte, and a rack holder
        has only the slots enabled that the project names. */
    XCompileOutput compile (XSchematicContainer& target)
    {
        XCompileOutput output;
        const bool rack = target.getDSPType() == 1;

        if (rack)
        {
            output.netlist = new XDSPDravikNetlist();
            output.presets = new XDSPDravikPreset();
            output.config = new XDSPDravik3rdPartyControlConfig();
        }
        else
        {
            output.netlist = new XDSPHalvoranNetlist();
            output.presets = new XDSPHalvoranPreset();
            output.config = new XDSPHalvoran3rdPartyControlConfig();
        }

        output.netlist->XinitializeNetlistHeader (deviceKey, (juce::uint32) juce::jmax (1, target.getCoreCount()));
        output.presets->XinitializePresets (deviceKey);
        output.config->XsetDeviceID (deviceKey);

        for (int index = 0; index < output.presets->getPresetCount(); ++index)
            if (! rack || namesPreset (index))
                output.presets->XenablePreset ((juce::uint16) index, "P" + juce::String (index), true);

        output.accepted = target.XcompileSchematic (&device, output.netlist.get(), output.presets.get(),
                                                    output.config.get(), output.code, output.error);
        return output;
    }

    XCompileOutput compile()    { return compile (*schematic); }

    bool namesPreset (int slot) const
    {
        const auto* preset = project != nullptr ? project->XgetPresetContainer()->XgetProjectPreset ((juce::uint16) slot) : nullptr;
        return preset != nullptr && preset->XgetName().isNotEmpty();
    }

    static constexpr int projectTypeID = 130001;

    XSettingsSandbox sandbox;
    XScopedDefinitionLibraries libraries;
    XFakeTextLookup texts;
    XFakeMessageBoxPresenter boxes;
    XCompileTestDevice device;
    std::unique_ptr<XProjectContainer> project;
    std::unique_ptr<XSchematicContainer> schematic;
};

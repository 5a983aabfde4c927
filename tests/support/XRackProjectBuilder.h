#pragma once

#include "compile/XSchematicContainer.h"
#include "containers/DravikDSPUnit.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "schematic/XDSPCompilableComponent.h"

#include "XFakeDiscoveredDevice.h"
#include "XForwardingDiscoveredDevice.h"

#include <memory>
#include <vector>

/**
    A project as a user builds one, from the shipped definitions: rack DSP
    devices (the 2U model, two cores) with their default designs, each with a
    chain of processing modules (equaliser, filter, compressor, delay in turn)
    in which every module's output feeds the next module's input, and project
    presets in which every module stores its values. The devices are mapped
    to rack DSP units of their own, so that they compile.

    Header only: the program links the devices library, has registered the
    model, container, schematic, compile, panel and device classes and has
    loaded the shipped definitions (XScopedShippedDefinitions or the
    manager). Message thread.
*/
class XRackProjectBuilder
{
public:
    static constexpr int rackDSPTypeID = 701008;
    static constexpr int projectTypeID = 130001;

    /** A rack DSP unit that answers nothing, accepts every load and keeps the
        netlist, the presets, the design and the third-party control data it
        was last loaded with. */
    class Unit final : public XForwardingDiscoveredDevice,
                       public DravikDSPUnit
    {
    public:
        explicit Unit (juce::uint64 key) : XForwardingDiscoveredDevice (key, 0) {}

        bool XrecallDravikPreset (int, PresetRecall::Answer::Ptr) override      { return true; }

        bool XloadCompiledDSPData (bool, XDSPDravikNetlist::Ptr netlist, XDSPDravikPreset::Ptr presets, XDSPTavrinSchematic::Ptr design,
                                   XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData, bool, const juce::String&,
                                   const juce::String&) override
        {
            loadedNetlist = netlist;
            loadedPresets = presets;
            loadedDesign = design;
            loadedThirdPartyData = thirdPartyData;
            return true;
        }

        bool hasReportedDesign() const override                                  { return false; }
        int XgetDravikSamplingRate() const override                              { return 0; }
        juce::String XgetDravikNetlistHash() const override                      { return {}; }
        juce::String XgetDravikSchematicHash() const override                    { return {}; }
        juce::String XgetDravikControlDeviceHash() const override                { return {}; }
        juce::String XgetDravikPresetHash (int) const override                   { return {}; }
        bool XisDravikSchedulerOn() const override                               { return false; }
        bool XisDravikControllerOn() const override                              { return false; }
        juce::String XgetDravikSchedulerHash() const override                    { return {}; }
        juce::String XgetDravikControllerHash() const override                   { return {}; }

        XDSPDravikNetlist::Ptr loadedNetlist;
        XDSPDravikPreset::Ptr loadedPresets;
        XDSPTavrinSchematic::Ptr loadedDesign;
        XDSPTavrin3rdPartyControlConfig::Ptr loadedThirdPartyData;
    };

    XRackProjectBuilder (int devices, int modulesPerDevice, int presets)
    {
        project = makeProject();

        if (project == nullptr)
            return;

        for (int p = 0; p < presets; ++p)
            project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) p, "Preset " + juce::String (p + 1), false);

        for (int d = 0; d < devices; ++d)
            addDevice ("Rack " + juce::String (d + 1), modulesPerDevice, presets);
    }

    /** The devices of the project, in child order. */
    juce::Array<XDravikDSPDevice*> getDevices() const
    {
        juce::Array<XDravikDSPDevice*> devices;
        int index = 0;

        if (project != nullptr)
            while (auto* child = project->XgetNextChild (index))
                if (auto* device = dynamic_cast<XDravikDSPDevice*> (child))
                    devices.add (device);

        return devices;
    }

    /** Maps every device to a unit of its own (registered in the registry
        given, which must outlive the units' use) and compiles it; false at the
        first device that does not compile, with its message. */
    bool compileAll (XFakeDiscoveredDeviceRegistry& registry, juce::String& message)
    {
        DeviceRemapTables tables;

        for (auto* device : getDevices())
        {
            const auto key = 0x0a0b0c000000ull + device->XgetComponentID();

            if (device->getMappedPhysicalDevice() == nullptr)
            {
                units.push_back (std::make_unique<Unit> (key));
                registry.add (*units.back());
                device->XmapPhysicalDevice (key);
            }

            tables.dspDeviceKeys[device->XgetComponentID()] = key;
        }

        for (auto* device : getDevices())
        {
            bool mapped = false;
            juce::String mappedName;
            juce::uint8 online = 0;
            int sync = 0, code = 0;

            if (! device->XcompileDevice (tables, mapped, mappedName, online, sync, message, code) || ! mapped)
                return false;
        }

        return true;
    }

    /** Pushes every compiled device to its unit (Dante left out); false at
        the first device whose push fails, with its message. */
    bool pushAll (juce::String& message)
    {
        for (auto* device : getDevices())
        {
            juce::Array<DiscoveredDevice*> pushed;

            if (! device->XpushProjectToPhysicalDevice (pushed, true, true, message))
                return false;
        }

        return true;
    }

    /** The unit the device is mapped to; null before its first compile. */
    const Unit* getUnit (const XDravikDSPDevice& device) const
    {
        for (const auto& unit : units)
            if (unit->XgetDeviceKey() == device.getMappedDeviceKey())
                return unit.get();

        return nullptr;
    }

    static std::unique_ptr<XProjectContainer> makeProject()
    {
        auto created = XBaseObject::XcreateObject (projectTypeID);

        if (dynamic_cast<XProjectContainer*> (created.get()) == nullptr)
            return {};

        return std::unique_ptr<XProjectContainer> (static_cast<XProjectContainer*> (created.release()));
    }

private:
    // Made before the project, so that they go after it: its devices are mapped to them.
    std::vector<std::unique_ptr<Unit>> units;

public:
    std::unique_ptr<XProjectContainer> project;

private:
    void addDevice (const juce::String& name, int modules, int presets)
    {
        auto created = XBaseObject::XcreateObject (rackDSPTypeID, project.get(), nullptr);
        auto* device = dynamic_cast<XDravikDSPDevice*> (created.get());

        if (device == nullptr)
            return;

        device->XsetName (name);
        device->XreConstructIOPointsFromDefinition();
        project->XaddChild (std::move (created));
        auto* schematic = dynamic_cast<XSchematicContainer*> (device->XcreateDefaultChild());

        if (schematic == nullptr)
            return;

        static constexpr int kinds[] = { 1, 6, 14, 1001 };   // equaliser, filter, compressor, delay
        juce::uint16 previous = 0;

        for (int m = 0; m < modules; ++m)
        {
            auto made = XBaseObject::XcreateObject (kinds[m % 4], schematic, nullptr);
            auto* module = dynamic_cast<XDSPCompilableComponent*> (made.get());

            if (module == nullptr)
                return;

            module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);
            module->setPosition (200 + 150 * (m % 10), 300 + 120 * (m / 10));
            schematic->XaddChild (std::move (made));

            const auto id = module->XgetComponentID();

            if (previous != 0)
                if (auto* source = dynamic_cast<XConnectivityComponent*> (schematic->XgetChildByComponentID (previous)))
                    if (auto* point = source->XgetOutputPoint (0))
                        point->XcreateNewOutputLink (previous, 0, id, 0);

            for (int p = 0; p < presets; ++p)
                module->XsetCurrentValueToPreset (p);

            previous = id;
        }
    }
};

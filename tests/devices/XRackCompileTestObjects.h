/*
 * Builds a project with one rack DSP device through the object factory, then lets a test compile
 * it, push it and look at what the unit received. The constructor of the compile fixture does the
 * whole setup, and the compile must come before the push, as the protocol helper does it. The
 * protocol fixture wraps that fixture: it puts its libraries and a fake control schematic creator
 * in place first, so that the project is made with them. Both fixtures can end up half built,
 * which shows as a null device or control schematic pointer.
 */
#pragma once

#include "XDeviceCompileResult.h"
#include "XDeviceTestObjects.h"
#include "XDSPDeviceTestObjects.h"
#include "XFakeControlSchematic.h"
#include "XFakeTextLookup.h"
#include "XScopedClassRegistration.h"
#include "XScopedDefinitionLibraries.h"
#include "XSettingsSandbox.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "foundation/XSystemSettings.h"

/** A rack DSP device in a project, mapped to a fake unit, ready to compile and push. */
namespace RackCompileTestObjects
{
    namespace M = SchematicTestModules;
    using DSPTestModules::mixer;

    /* These numbers appear again as text in the definitions below, and the factory finds a type by
       them, so change both together. */
    constexpr int rackDSP = 701001;
    constexpr int rackControl = 700165;
    constexpr int projectTypeID = 130001;
    constexpr juce::uint64 unitKey = 0x0000000a0b0c0d0eull;

    const juce::String rackDocument =
        "<DEFINITION ID=\"701001\" NAME=\"Rack DSP\" DESC=\"Rack DSP\" MANUFACTURER=\"Tavrin\" DSP_D_TYPE=\"1\""
        " SCHEDULER=\"TRUE\" CONTROLLER=\"TRUE\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"3\""
        " SLOT_TYPE=\"CARD_A CARD_B\" MASTER_IO_CARD=\"MASTER_D\"/>"
        "<DEFINITION ID=\"700165\" NAME=\"Control\" DESC=\"Rack Control\"/>"
        + juce::String (DeviceTestDefinitions::rackDevices);

    /** A project with presets 0 "Zero" and 5 "Five" (5 muting), holding a rack
        DSP device mapped to a rack DSP unit (or the physical device given),
        whose schematic has two mixers and the resources to compile them. */
    struct CompileFixture : XSchematicFixture
    {
        /* An early return leaves the device pointer null, and the other methods use that pointer
           unchecked, so a test has to check it first. With inProject false the device is made
           without a parent. */
        explicit CompileFixture (DiscoveredDevice* physicalDevice = nullptr, bool inProject = true)
        {
            project = createObjectAs<XProjectContainer> (projectTypeID);

            if (project == nullptr)
                return;

            project->XgetPresetContainer()->XaddProjectPresetData (0, "Zero", true);
            /* The jump from 0 to 5 keeps a preset's number apart from its position: the second
               preset is number 5, not 1. */
            project->XgetPresetContainer()->XaddProjectPresetData (5, "Five", false);

            auto created = XBaseObject::XcreateObject (rackDSP, inProject ? project.get() : nullptr,
                                                       physicalDevice != nullptr ? physicalDevice : &unit);
            device = dynamic_cast<XDravikDSPDevice*> (created.get());

            if (device == nullptr)
                return;

            device->XsetName ("Rack");
            auto schematic = loadSchematic (M::rackSchematic (M::moduleElement (mixer, 10, "Mix A")
                                                              + M::moduleElement (mixer, 11, "Mix B")));
            /* The limits are set while the schematic is still held here, because the next line
               gives it away to the device. */
            schematic->XsetDSPResourceLimits (100000, { 100000, 100, 0, 0, 0, 0, 0 }, 1, 1, {});
            device->XaddChild (std::move (schematic));

            if (inProject)
            {
                /* Ownership moves but the object stays where it is, so the raw device pointer set
                   above remains valid. */
                project->XaddChild (std::move (created));
            }
            else
            {
                outside = std::move (created);
            }
        }

        /* The device was handed a pointer to the unit, so it goes while the unit, the definitions
           and the settings sandbox still exist. */
        ~CompileFixture()
        {
            outside.reset();
            project.reset();
        }

        using Result = XDeviceCompileResult;

        Result compile()
        {
            DeviceRemapTables tables;
            /* The entry uses the fixture's own key even when the constructor was given another
               physical device. */
            tables.dspDeviceKeys[device->XgetComponentID()] = unitKey;
            return Result::of (*device, tables);
        }

        bool push (bool fullLoad, juce::String& message, bool skipDante = true)
        {
            /* The list of pushed devices is dropped; a test sees the answer, the message and what
               the unit recorded. */
            juce::Array<DiscoveredDevice*> pushed;
            return device->XpushProjectToPhysicalDevice (pushed, fullLoad, skipDante, message);
        }

        /* The key goes into the name in decimal: 0x0a0b0c0d0e is 43135012110, so "x.bin" becomes
           "43135012110temp_x.bin". */
        juce::File workFile (const juce::String& name) const
        {
            return juce::File (XSystemSettings::XgetSystemSettings().applicationDataFolder)
                       .getChildFile (juce::String ((juce::int64) unitKey) + "temp_" + name);
        }

        XSchematicContainer* schematic() const   { return device->getFirstSchematic(); }

        XSettingsSandbox sandbox;
        XFakeTextLookup texts;
        DeviceFixture devices { rackDocument };
        XFakeDravikDSPDevice unit { unitKey };
        std::unique_ptr<XProjectContainer> project;
        std::unique_ptr<XBaseObject> outside;
        XDravikDSPDevice* device = nullptr;
    };

    const juce::String protocolLibrary =
        "<DEFINITION ID=\"2000100\" NAME=\"Amp Protocol\" DESC=\"Amp\" TRANSPORT=\"1\" REMOTE_PORT=\"4001\"/>"
        "<DEFINITION ID=\"2000101\" NAME=\"Unused Protocol\" DESC=\"Unused\" TRANSPORT=\"1\" REMOTE_PORT=\"4002\"/>";

    /** The compile fixture with a generic-protocol library and the project's
        control schematic made as a fake whose blocks use the listed protocols. */
    struct ProtocolFixture
    {
        /* The result is null both when there is no project and when its control schematic is not
           the fake. */
        ProtocolFixture()
        {
            controlSchematic = dynamic_cast<XFakeControlSchematic*> (compile.project != nullptr
                                                                         ? compile.project->getControlSchematic()
                                                                         : nullptr);
        }

        /* Compiles, pushes with a full load and returns the protocol text of the last recorded
           command. A failed step is reported but does not stop the method. */
        juce::String pushedProtocols()
        {
            juce::String message;
            EXPECT_TRUE (compile.compile().answer);
            EXPECT_TRUE (compile.push (true, message)) << message;

            /* The marker tells "nothing was loaded" from "loaded without protocols", which gives
               an empty string, and keeps back() off an empty list. */
            if (compile.unit.commands.empty())
                return "<no load>";

            size_t size = 0;
            /* The text is read by its size, so it needs no terminating zero. */
            const auto* data = compile.unit.commands.back().netlist->XgetProtocolBuffer (size);
            return data != nullptr ? juce::String::fromUTF8 ((const char*) data, (int) size) : juce::String();
        }

        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinIOBoardConf_xml", DeviceTestDefinitions::boards },
            { "TavrinDravikDeviceComponentConf_xml", rackDocument },
            { "TavrinDSPComponentConf_xml", M::definitions() },
            { "TavrinGenericProtocolConf_xml", protocolLibrary } } };
        XScopedClassRegistration controlSchematics { "XControlSchematicContainer",
                                                     [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
                                                     {
                                                         return std::make_unique<XFakeControlSchematic>();
                                                     } };
        /* Declared after the libraries and the registration because members are built in order:
           the project made in here must already find the fake's creator. */
        CompileFixture compile;
        XFakeControlSchematic* controlSchematic = nullptr;
    };
}

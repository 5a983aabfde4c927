#pragma once

#include "compile/XSchematicContainer.h"
#include "schematic/XDSPCompilableComponent.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"

#include "../schematic/XDSPModuleTestObjects.h"

/**
    Schematics for the tests of the compile library (header only): the DSP
    module fixture definitions, system modules with one per-channel parameter
    each, the card definitions the card-module tests fit, and schematics made
    through the factory or read from an element.
*/
namespace SchematicTestModules
{
    /** System modules: CPU, system and hardware block; P 0 "Level" per channel. */
    constexpr int cpuModule = 65529, systemModule = 65530, hardwareModule = 65531;

    /** Output cards besides those of the module fixture: analog out and serial out. */
    constexpr int analogOutCard = 65526, serialOutCard = 65506;

    inline juce::String systemDefinition (int id, const char* name)
    {
        return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" DESC=\"" + name + "\">"
               "<IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/>"
               "<DSP_PARAMETER ID=\"0\" NAME=\"Level\" VT=\"0\" DEFAULT=\"5\" MODTYPE=\"2\" DUPLICATE_POLICY=\"CHANNEL\"/>"
               "</DEFINITION>";
    }

    inline juce::String definitions()
    {
        return DSPTestModules::definitions() + systemDefinition (cpuModule, "Cpu") + systemDefinition (systemModule, "Sys")
               + systemDefinition (hardwareModule, "Hw") + DSPTestModules::card (analogOutCard, 14, true)
               + DSPTestModules::card (serialOutCard, 15, true);
    }

    /** A module element of the type with the identifier and name. */
    inline juce::String moduleElement (int typeID, int componentID, const juce::String& name, int x = 0, int y = 0)
    {
        return "<COMPONENT DEF_ID=\"" + juce::String (typeID) + "\" COMP_ID=\"" + juce::String (componentID)
               + "\" NAME=\"" + name + "\" X=\"" + juce::String (x) + "\" Y=\"" + juce::String (y)
               + "\" WIDTH=\"100\" HEIGHT=\"60\"/>";
    }

    /** A rack schematic with CPU, hardware and system modules and the children given. */
    inline juce::String rackSchematic (const juce::String& children = {}, const juce::String& attributes = {})
    {
        return "<ROOT><SCHEMATIC DSP_TYPE=\"1\" NUM_DSP_CORE=\"2\" CONTAINER_WIDTH=\"3000\" CONTAINER_HEIGHT=\"2000\" "
               + attributes + ">" + children
               + "<CPU_COMP>" + moduleElement (cpuModule, 1, "CPU") + "</CPU_COMP>"
               + "<HW_COMP>" + moduleElement (hardwareModule, 2, "HW") + "</HW_COMP>"
               + "<SYS_COMP>" + moduleElement (systemModule, 3, "SYS") + "</SYS_COMP></SCHEMATIC></ROOT>";
    }
}

struct XSchematicFixture
{
    XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", SchematicTestModules::definitions() };

    /** A new schematic made through the factory. */
    static std::unique_ptr<XSchematicContainer> makeSchematic()
    {
        return createObjectAs<XSchematicContainer> (XSchematicContainer::typeID);
    }

    /** A schematic read from the document's SCHEMATIC element. */
    static std::unique_ptr<XSchematicContainer> loadSchematic (const juce::String& document)
    {
        auto schematic = makeSchematic();
        EXPECT_NE (schematic, nullptr);

        if (schematic == nullptr)
            return {};

        const auto text = document.toStdString();
        EXPECT_TRUE (schematic->XloadContainerXMLFromDataBuffer (text.data(), text.size())) << document;
        return schematic;
    }

    /** The schematic's element as XsaveXML writes it. */
    static juce::String saved (const XSchematicContainer& schematic, bool withValues = false)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (schematic.XsaveXML (stream, withValues, false, false));
        return stream.toString();
    }
};

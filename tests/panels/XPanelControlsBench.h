#pragma once

#include "model/XObjectPropertyTable.h"

#include "XPanelsTestObjects.h"

#include <utility>
#include <vector>

/**
    The definitions the tests of the concrete controls bind to: the control
    test module with two more parameters (8 "Remap" 0..1000 without decimals,
    9 "Pick" 0..2 with the value texts Low, Mid and High) and the control
    definitions of a dial, meters, LEDs, text boxes and preset buttons.
    Header only.
*/
struct ConcreteControlBench
{
    static juce::String moduleLibrary()
    {
        return controlModuleLibrary.replace (
            "</DEFINITION>",
            "<DSP_PARAMETER ID=\"8\" NAME=\"Remap\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"1000\" D_STEP=\"1\" PRECISION=\"0\" MODTYPE=\"1\"/>"
            "<DSP_PARAMETER ID=\"9\" NAME=\"Pick\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"2\" D_STEP=\"1\" MAP_STR=\"TRUE\""
            " STR_0=\"Low\" STR_1=\"Mid\" STR_2=\"High\" MODTYPE=\"1\"/>"
            "</DEFINITION>");
    }

    static juce::String definitions (const std::vector<std::pair<int, const char*>>& entries)
    {
        juce::String text;

        for (const auto& [id, name] : entries)
            text << "<DEFINITION ID=\"" << id << "\" NAME=\"" << name << "\" DESC=\"" << name << "\"></DEFINITION>";

        return text;
    }

    template <typename ControlType>
    static std::unique_ptr<ControlType> make (int typeID, XBaseObject* parent = nullptr)
    {
        auto control = createObjectAs<ControlType> (typeID, parent);
        EXPECT_NE (control, nullptr) << typeID;
        return control;
    }

    XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
        { "TavrinDSPComponentConf_xml", moduleLibrary() },
        { "TavrinControlComponentConf_xml",
          definitions ({ { 112000, "Dial" }, { 112003, "VerticalMeter" }, { 112006, "Led" }, { 112012, "PresetButton" },
                         { 112015, "PresetUpdateButton" } }) },
        { "TavrinGenericControlComponentConf_xml",
          definitions ({ { 116004, "GenericTextBox" }, { 116005, "CTLTextBox" }, { 116006, "CTLTextEditor" } }) } } };
};

/** The attribute text a control writes: the common attributes, then its own. */
inline juce::String attributesOf (const XBaseObject& control, bool definitionDetails = false)
{
    juce::MemoryOutputStream stream;
    EXPECT_TRUE (control.XsaveXMLAttribute (stream, false, definitionDetails));
    return stream.toString();
}

/** Whether the sheet shows a row after the control filled it. */
inline bool showsRow (XBaseObject& control, int row, bool permission = true)
{
    XObjectPropertyTable table;
    EXPECT_TRUE (control.XfillPropertyList (table, permission, permission));
    return table.XgetEntry (row) != nullptr && table.XgetEntry (row)->XhasValue();
}

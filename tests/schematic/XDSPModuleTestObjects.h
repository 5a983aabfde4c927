#pragma once

#include "model/XDSPModuleDefinition.h"
#include "schematic/XDSP3rdPartyControlList.h"
#include "schematic/XDSPCompilableComponent.h"
#include "schematic/XDSPIOModuleComponent.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"

#include "XComponentTestObjects.h"
#include "XLinkTestObjects.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

/**
    Fixture definitions and a recording schematic for the tests of the DSP
    modules, card modules, DSP IO modules and third-party lists (header only;
    the test program links the schematic library, whose classes the test
    environment registers).
*/
namespace DSPTestModules
{
    /** Multi-frequency, frequencies 4, 8 and 16; one audio input per channel
        (1 or 2), no outputs; P 0 "Band" per aux (so per frequency). */
    constexpr int multiFrequency = 20;
    /** One audio input and output per channel (1 to 4); P 0 "Gain" (VT 0,
        MODTYPE 2, -100 to 100, precision 1, toggle, type 2, string type 3) and
        P 1 "Mute" (VT 1, MODTYPE 1, 0 to 1, increment, type 1), both per
        channel; uses aux. */
    constexpr int mixer = 21;
    /** P 0 "Trim" per channel and kept out of presets (card point values). */
    constexpr int pointValues = 22;
    /** Multi-frequency modules with rows of their own: the coefficient loader
        (frequencies 2 and 5, P 6 the module's data block, binary) and the
        band module (frequencies 10 and 31). */
    constexpr int coefficientLoader = 66;
    constexpr int bandModule = 125;

    /** Card definitions: points as physical points of the card's kind, one per channel. */
    constexpr int relayCard = 65505, serialInCard = 65507, danteOutCard = 65524, danteInCard = 65525;
    constexpr int gpioOutCard = 65522, gpioInCard = 65523, analogInCard = 65527, triggerCard = 65520;

    /** IO modules: Dante output (64, inputs), analog input (3, outputs, a
        source), logic output (74, inputs). */
    constexpr int danteOutputModule = 64, analogInputModule = 3, logicOutputModule = 74;

    inline juce::String card (int id, int kind, bool withInputs)
    {
        const juce::String count (juce::String ("G_1_T_") + juce::String (kind) + (withInputs ? "_IN" : "_OUT"));
        return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"Card" + juce::String (id) + "\" DESC=\"Card\">"
               "<IO " + count + "=\"1\" " + count + "_0=\"P\" IN_1_TO_64=\"TRUE\"/></DEFINITION>";
    }

    inline juce::String definitions()
    {
        return juce::String ("<DEFINITION ID=\"20\" NAME=\"MultiEq\" DESC=\"MultiEq\" IS_MULTI_FREQUENCY=\"TRUE\""
                             " IS_USE_AUX=\"TRUE\">"
                             "<IO G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" IN_1=\"TRUE\" IN_2=\"TRUE\"/>"
                             "<DSP_FREQUENCY FRQ_4=\"TRUE\" FRQ_8=\"TRUE\" FRQ_16=\"TRUE\"/>"
                             "<DSP_PARAMETER ID=\"0\" NAME=\"Band\" VT=\"0\" DEFAULT=\"3\" MODTYPE=\"2\""
                             " DUPLICATE_POLICY=\"AUX\"/></DEFINITION>"
                             "<DEFINITION ID=\"21\" NAME=\"Mixer\" DESC=\"Mixer\" IS_USE_AUX=\"TRUE\">"
                             "<IO G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" G_1_T_0_OUT=\"1\" G_1_T_0_OUT_0=\"Out\""
                             " IN_1=\"TRUE\" IN_2=\"TRUE\" IN_3=\"TRUE\" IN_4=\"TRUE\"/>"
                             "<DSP_PARAMETER ID=\"0\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"-100\" D_MAX=\"100\""
                             " PRECISION=\"1\" MODTYPE=\"2\" DUPLICATE_POLICY=\"CHANNEL\" THIRD_TOGGLE=\"TRUE\""
                             " THIRD_TYPE=\"2\" THIRD_STRING_TYPE=\"3\"/>"
                             "<DSP_PARAMETER ID=\"1\" NAME=\"Mute\" VT=\"1\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"1\""
                             " MODTYPE=\"1\" DUPLICATE_POLICY=\"CHANNEL\" THIRD_INC=\"TRUE\" THIRD_TYPE=\"1\"/>"
                             "</DEFINITION>"
                             "<DEFINITION ID=\"22\" NAME=\"PointValues\" DESC=\"PointValues\">"
                             "<IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\"/>"
                             "<DSP_PARAMETER ID=\"0\" NAME=\"Trim\" VT=\"0\" DEFAULT=\"7\" MODTYPE=\"2\""
                             " DUPLICATE_POLICY=\"CHANNEL\" NO_PRESET=\"TRUE\"/></DEFINITION>"
                             "<DEFINITION ID=\"66\" NAME=\"CoefLoader\" DESC=\"CoefLoader\" IS_MULTI_FREQUENCY=\"TRUE\">"
                             "<IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\"/><DSP_FREQUENCY FRQ_2=\"TRUE\" FRQ_5=\"TRUE\"/>"
                             "<DSP_PARAMETER ID=\"6\" NAME=\"Block\" VT=\"4\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                             "</DEFINITION>"
                             "<DEFINITION ID=\"125\" NAME=\"Bands\" DESC=\"Bands\" IS_MULTI_FREQUENCY=\"TRUE\">"
                             "<IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\"/><DSP_FREQUENCY FRQ_10=\"TRUE\" FRQ_31=\"TRUE\"/>"
                             "</DEFINITION>"
                             "<DEFINITION ID=\"64\" NAME=\"DanteOut\" DESC=\"DanteOut\" IS_SIGNAL_OUTPUT=\"TRUE\">"
                             "<IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>"
                             "<DEFINITION ID=\"3\" NAME=\"AnalogIn\" DESC=\"AnalogIn\" IS_SIGNAL_SOURCE=\"TRUE\">"
                             "<IO G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>"
                             "<DEFINITION ID=\"74\" NAME=\"LogicOut\" DESC=\"LogicOut\" IS_SIGNAL_OUTPUT=\"TRUE\">"
                             "<IO G_1_T_1_IN=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>")
             + card (relayCard, 15, true) + card (serialInCard, 15, false) + card (danteOutCard, 14, true)
             + card (danteInCard, 14, false) + card (gpioOutCard, 15, true) + card (gpioInCard, 15, false)
             + card (analogInCard, 14, false) + card (triggerCard, 15, false);
    }
}

//==============================================================================
/** A schematic that records the labels its modules ask it to set on device points. */
class XRecordingSchematic : public XFakeLinkedContainer
{
public:
    struct Request
    {
        int number;
        int direction;
        int pointType;
        juce::String label;
    };

    bool XsetIOPointLabel (bool, XIO* origin, XIO*, int, const juce::String& label) override
    {
        if (origin != nullptr)
            requests.push_back ({ origin->getNumber(), origin->getDirection(), origin->getPointType(), label });

        return true;
    }

    std::vector<Request> requests;
};

/** The fixture definitions loaded and a recording schematic to make modules in. */
struct XDSPModuleFixture
{
    XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", DSPTestModules::definitions() };
    XRecordingSchematic schematic;

    /** A module of the type made by the factory in the schematic, as ModuleType. */
    template <typename ModuleType>
    ModuleType* make (int typeID)
    {
        auto module = createObjectAs<ModuleType> (typeID, &schematic);
        EXPECT_NE (module, nullptr) << "type " << typeID;
        return module != nullptr ? schematic.add (std::move (module)) : nullptr;
    }

    /** A card in the slot with its points built. */
    XDSPPhysicalIOCardComponent* makeCard (int typeID, int slot, int pointsPerCard)
    {
        auto* card = make<XDSPPhysicalIOCardComponent> (typeID);

        if (card != nullptr)
            card->XsetCardSlot (slot, pointsPerCard);

        return card;
    }

    /** A module with its points built for the channels. */
    template <typename ModuleType>
    ModuleType* makeWithChannels (int typeID, int inputs)
    {
        auto* module = make<ModuleType> (typeID);

        if (module != nullptr)
            module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, inputs);

        return module;
    }
};

#pragma once

#include "gui/canvas/XGUIStyle.h"
#include "gui/views/GraphItemResponse.h"
#include "gui/views/XGUIControlGraphComponent.h"
#include "model/XDSPTavrinParameterID.h"
#include "panels/XControlGraphComponent.h"

#include "ControlWidgetTestObjects.h"

#include <gtest/gtest.h>

/**
    Helpers of the graph widget tests (header only): a graph control bound
    to three test modules, with its items, values and widget made by the test.
*/

/** PEQ____0: 0 "Gain" -40.0..40.0 dB in tenths, 1 "Freq" 20..20000 Hz, 2
    "Width" 0.01..4.00 octaves, 4 "Angle" -180.0..180.0, 5 "Bypass";
    XOV____0: 1 "Freq", 3 "Slope" 0..7, 5 "Bypass", 6 "Type" 0..3;
    FIR____0: 0 "HP On", 1 "LP On", 3 "HP Freq", 4 "LP Freq". One value per
    band (aux index), all of module type 1. */
inline const juce::String graphModuleLibrary =
    "<DEFINITION ID=\"71\" NAME=\"PEQ____0\" DESC=\"Parametric\">"
    "<IO G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" IN_1=\"TRUE\"/>"
    "<DSP_PARAMETER ID=\"0\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"-400\" D_MAX=\"400\" PRECISION=\"1\""
    " UNIT=\"dB\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
    "<DSP_PARAMETER ID=\"1\" NAME=\"Freq\" VT=\"0\" DEFAULT=\"1000\" D_MIN=\"20\" D_MAX=\"20000\" MODTYPE=\"1\""
    " DUPLICATE_POLICY=\"AUX\"/>"
    "<DSP_PARAMETER ID=\"2\" NAME=\"Width\" VT=\"0\" DEFAULT=\"100\" D_MIN=\"1\" D_MAX=\"400\" PRECISION=\"2\""
    " MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
    "<DSP_PARAMETER ID=\"4\" NAME=\"Angle\" VT=\"0\" DEFAULT=\"900\" D_MIN=\"-1800\" D_MAX=\"1800\" PRECISION=\"1\""
    " MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
    "<DSP_PARAMETER ID=\"5\" NAME=\"Bypass\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"1\" MODTYPE=\"1\""
    " DUPLICATE_POLICY=\"AUX\"/>"
    "</DEFINITION>"
    "<DEFINITION ID=\"72\" NAME=\"XOV____0\" DESC=\"Crossover\">"
    "<IO G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" IN_1=\"TRUE\"/>"
    "<DSP_PARAMETER ID=\"1\" NAME=\"Freq\" VT=\"0\" DEFAULT=\"1000\" D_MIN=\"20\" D_MAX=\"20000\" MODTYPE=\"1\""
    " DUPLICATE_POLICY=\"AUX\"/>"
    "<DSP_PARAMETER ID=\"3\" NAME=\"Slope\" VT=\"0\" DEFAULT=\"1\" D_MIN=\"0\" D_MAX=\"7\" MODTYPE=\"1\""
    " DUPLICATE_POLICY=\"AUX\"/>"
    "<DSP_PARAMETER ID=\"5\" NAME=\"Bypass\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"1\" MODTYPE=\"1\""
    " DUPLICATE_POLICY=\"AUX\"/>"
    "<DSP_PARAMETER ID=\"6\" NAME=\"Type\" VT=\"0\" DEFAULT=\"1\" D_MIN=\"0\" D_MAX=\"3\" MODTYPE=\"1\""
    " DUPLICATE_POLICY=\"AUX\"/>"
    "</DEFINITION>"
    "<DEFINITION ID=\"73\" NAME=\"FIR____0\" DESC=\"FIR\">"
    "<IO G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" IN_1=\"TRUE\"/>"
    "<DSP_PARAMETER ID=\"0\" NAME=\"HP On\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"1\" MODTYPE=\"1\""
    " DUPLICATE_POLICY=\"AUX\"/>"
    "<DSP_PARAMETER ID=\"1\" NAME=\"LP On\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"1\" MODTYPE=\"1\""
    " DUPLICATE_POLICY=\"AUX\"/>"
    "<DSP_PARAMETER ID=\"3\" NAME=\"HP Freq\" VT=\"0\" DEFAULT=\"100\" D_MIN=\"20\" D_MAX=\"20000\" MODTYPE=\"1\""
    " DUPLICATE_POLICY=\"AUX\"/>"
    "<DSP_PARAMETER ID=\"4\" NAME=\"LP Freq\" VT=\"0\" DEFAULT=\"20000\" D_MIN=\"20\" D_MAX=\"20000\" MODTYPE=\"1\""
    " DUPLICATE_POLICY=\"AUX\"/>"
    "</DEFINITION>";

/** The items' GRAPH_CONTROL attributes, by kind. */
namespace GraphItems
{
    inline juce::String bands (int kind, int count)
    {
        return "GRAPH_TYPE=\"" + juce::String (kind) + "\" GRAPH_MODULE_ID=\"12\" GRAPH_MODULE_DEF_NAME=\"PEQ____0\""
               " GRAPH_GAIN_PARAM_ID=\"0\" GRAPH_FREQ_PARAM_ID=\"1\" GRAPH_BAND_PARAM_ID=\"2\" GRAPH_ANGLE_PARAM_ID=\"4\""
               " GRAPH_BYPASS_PARAM_ID=\"5\" GRAPH_NUM_BAND=\"" + juce::String (count) + "\"";
    }

    inline juce::String crossover (int kind)
    {
        return "GRAPH_TYPE=\"" + juce::String (kind) + "\" GRAPH_MODULE_ID=\"12\" GRAPH_MODULE_DEF_NAME=\"XOV____0\""
               " GRAPH_FREQ_PARAM_ID=\"1\" GRAPH_SLOPE_PARAM_ID=\"3\" GRAPH_BYPASS_PARAM_ID=\"5\" GRAPH_TYPE_PARAM_ID=\"6\"";
    }

    inline juce::String fir (int kind, int lengthIndex)
    {
        return "GRAPH_TYPE=\"" + juce::String (kind) + "\" GRAPH_MODULE_ID=\"12\" GRAPH_MODULE_DEF_NAME=\"FIR____0\""
               " GRAPH_NUM_BAND=\"" + juce::String (lengthIndex) + "\"";
    }
}

/** Cell kinds of the graph control. */
enum GraphCell { gainCell, frequencyCell, bandwidthCell, slopeCell, angleCell, bypassCell, typeCell,
                 highPassOnCell, lowPassOnCell, highPassFrequencyCell, lowPassFrequencyCell, blockCell };

/** The module key of a band's parameter. */
inline juce::int32 graphCellKey (int parameter, int band)
{
    return (juce::int32) ((1u << 24) | (255u << 16) | ((juce::uint32) band << 8) | (juce::uint32) parameter);
}

//==============================================================================
/**
    A graph control bound to module 12 of device 11 (in the test library),
    with the doubles of the proxies, boxes and dialogs; the test adds items
    and values, then makes the widget on a display.
*/
struct GraphBench
{
    GraphBench()
    {
        XGUIStyle::XbuildSharedResources();
        graph.XobjectInitialize();

        auto id = std::make_unique<XDSPTavrinParameterID>();
        id->XsetModuleName ("PEQ____0");
        id->XsetModType (1);
        id->XsetDeviceID (11);
        std::unique_ptr<XDSPParameterID> held (id.release());
        EXPECT_TRUE (graph.XupdateDSPParameterCache (held));
    }

    ~GraphBench()
    {
        display.canvas.removeFromDesktop();
        widget.reset();
        XGUIStyle::XreleaseSharedResources();
    }

    /** Loads an item as a saved control holds it: its band count (a FIR
        length index for kinds 8 and 9) and its cells follow. */
    void addItem (const juce::String& attributes)
    {
        auto element = juce::parseXML ("<CONTROL><GRAPH_CONTROL " + attributes + "/></CONTROL>");
        ASSERT_NE (element, nullptr);
        ASSERT_TRUE (graph.XloadXML (*element)) << attributes;
    }

    /** A band's value in the cell's units (dB, Hz, octaves, degrees). */
    void set (int item, int kind, int band, double real)
    {
        graph.XsetGraphPointValue (item, kind, band, graph.XconvertRealToParameterValue (real, item, kind));
    }

    /** The item's response at some frequencies. */
    std::vector<GraphResponse::Point> responseAt (int item, const std::vector<double>& frequencies)
    {
        std::vector<double> magnitude, phase;
        GraphItemResponse::compute (graph, item, graph.getBandCount (item), frequencies, magnitude, phase);

        std::vector<GraphResponse::Point> points;

        for (size_t i = 0; i < frequencies.size(); ++i)
            points.push_back ({ magnitude[i], phase[i] });

        return points;
    }

    double magnitudeAt (int item, double f)     { return responseAt (item, { f }).front().magnitude; }

    /** The widget over the control at the size, shown on a window. */
    XGUIControlGraphComponent& makeWidget (int width = 750, int height = 150)
    {
        graph.setPosition (0, 0);
        graph.setSize (width, height);

        widget = std::make_unique<XGUIControlGraphComponent> (&graph);
        widget->XsetParentObject (&display);
        widget->XobjectInitialize();
        widget->XsetOperatingMode (1, 1);
        widget->XrefreshFromDataModel();
        widget->XcontrolStatusChanged (&graph, true);

        display.canvas.setBounds (0, 0, width + 20, height + 20);
        display.canvas.addAndMakeVisible (*widget);
        display.canvas.addToDesktop (0);
        display.canvas.setVisible (true);
        return *widget;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", graphModuleLibrary };
    XFakeMessageBoxPresenter boxes;
    XFakeCanvasDialogLauncher dialogs;
    XFakeDSPProxyManager proxies;
    XTestControlDisplay display;
    XControlGraphComponent graph;
    std::unique_ptr<XGUIControlGraphComponent> widget;
};

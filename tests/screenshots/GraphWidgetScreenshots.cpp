/*
 * Draws one 700 by 650 sheet of three captioned response graphs and registers it as
 * "views_graphs". For each graph, addGraph builds a model, loads its layout from an XML string,
 * writes the band values into it and attaches a widget that shows the model. The models resolve
 * their modules through definitions installed for the sheet's lifetime, so these have to exist
 * before the first graph is built and outlast the last one.
 */
#include "ScreenshotOperatingDisplay.h"
#include "ScreenshotRegistry.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/ControlDisplay.h"
#include "gui/views/XGUIControlGraphComponent.h"
#include "model/XDSPTavrinParameterID.h"
#include "panels/XControlGraphComponent.h"

#include "XScopedDefinitionLibraries.h"

#include <vector>

namespace
{
    /** PEQ____0: gain in tenths of a dB, frequency, width in hundredths of an
        octave; XOV____0: frequency, slope, type; FIR____0: the filter's
        switches and frequencies. */
    const char* const graphModules =
        "<DEFINITION ID=\"71\" NAME=\"PEQ____0\" DESC=\"Parametric\">"
        "<DSP_PARAMETER ID=\"0\" NAME=\"Gain\" VT=\"0\" D_MIN=\"-400\" D_MAX=\"400\" PRECISION=\"1\" UNIT=\"dB\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
        "<DSP_PARAMETER ID=\"1\" NAME=\"Freq\" VT=\"0\" D_MIN=\"20\" D_MAX=\"20000\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
        "<DSP_PARAMETER ID=\"2\" NAME=\"Width\" VT=\"0\" D_MIN=\"1\" D_MAX=\"400\" PRECISION=\"2\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
        "</DEFINITION>"
        "<DEFINITION ID=\"72\" NAME=\"XOV____0\" DESC=\"Crossover\">"
        "<DSP_PARAMETER ID=\"1\" NAME=\"Freq\" VT=\"0\" D_MIN=\"20\" D_MAX=\"20000\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
        "<DSP_PARAMETER ID=\"3\" NAME=\"Slope\" VT=\"0\" D_MIN=\"0\" D_MAX=\"7\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
        "<DSP_PARAMETER ID=\"6\" NAME=\"Type\" VT=\"0\" D_MIN=\"0\" D_MAX=\"3\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
        "</DEFINITION>"
        "<DEFINITION ID=\"73\" NAME=\"FIR____0\" DESC=\"FIR\">"
        "<DSP_PARAMETER ID=\"0\" NAME=\"HP On\" VT=\"0\" D_MIN=\"0\" D_MAX=\"1\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
        "<DSP_PARAMETER ID=\"1\" NAME=\"LP On\" VT=\"0\" D_MIN=\"0\" D_MAX=\"1\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
        "<DSP_PARAMETER ID=\"3\" NAME=\"HP Freq\" VT=\"0\" D_MIN=\"20\" D_MAX=\"20000\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
        "<DSP_PARAMETER ID=\"4\" NAME=\"LP Freq\" VT=\"0\" D_MIN=\"20\" D_MAX=\"20000\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
        "</DEFINITION>";

    /** A value of a band, in the cell's units. */
    struct BandValue
    {
        // item repeats the GRAPH_TYPE number of the graph, not its place in the list: the
        // crossover's two curves are addressed as 5 and 6. For the bells and the crossover, kind
        // equals the parameter ID in the definition; the FIR graph uses its own kinds 7 to 10.
        // band counts from 0.
        int item, kind, band;
        // Kept as a reader would say it, such as 6 for +6 dB or 0.5 for half an octave. addGraph
        // converts it to the parameter's stored scale, where gain counts in tenths, so 6 dB
        // corresponds to 60.
        double real;
    };

    /** Three graphs: parametric bells with their thumbs, a crossover's
        high- and low-pass with the phase, and a designed FIR band-pass. */
    class GraphSheet final : public juce::Component
    {
    public:
        GraphSheet()
        {
            // The shared resources are built before any widget exists and are given back in the
            // destructor, one release for each build.
            XGUIStyle::XbuildSharedResources();
            setSize (700, 650);

            auto& bells = addGraph ("Parametric bells: +6 dB at 1 kHz, -8 dB at 150 Hz, +4 dB at 6 kHz; the 1 kHz band selected", 10,
                      { "GRAPH_TYPE=\"0\" GRAPH_MODULE_DEF_NAME=\"PEQ____0\" GRAPH_GAIN_PARAM_ID=\"0\" GRAPH_FREQ_PARAM_ID=\"1\""
                        " GRAPH_BAND_PARAM_ID=\"2\" GRAPH_NUM_BAND=\"3\"" },
                      { { 0, 0, 0, 6 }, { 0, 1, 0, 1000 }, { 0, 2, 0, 1 }, { 0, 0, 1, -8 }, { 0, 1, 1, 150 }, { 0, 2, 1, 0.5 },
                        { 0, 0, 2, 4 }, { 0, 1, 2, 6000 }, { 0, 2, 2, 2 } });

            // Acts on the thumb of graph 0, band 0, the 1 kHz bell, at the thumb's own centre, so
            // the band gets selected without being moved elsewhere. Without such a thumb the step
            // is skipped and the graph is drawn unselected.
            if (auto* thumb = bells.getThumb (0, 0))
                bells.XgraphThumbAction (0, thumb->getThumbType(), 0, 0, thumb->getBounds().getCentreX(),
                                         thumb->getBounds().getCentreY());

            // Two list entries give two curves in one widget. Neighbouring literals without a
            // comma join into one entry, so the comma after the first GRAPH_TYPE_PARAM_ID is what
            // separates the high-pass from the low-pass.
            addGraph ("Crossover: Butterworth high-pass 80 Hz, Linkwitz-Riley low-pass 3 kHz, 24 dB/octave", 225,
                      { "GRAPH_TYPE=\"5\" GRAPH_MODULE_DEF_NAME=\"XOV____0\" GRAPH_FREQ_PARAM_ID=\"1\" GRAPH_SLOPE_PARAM_ID=\"3\""
                        " GRAPH_TYPE_PARAM_ID=\"6\"",
                        "GRAPH_TYPE=\"6\" GRAPH_MODULE_DEF_NAME=\"XOV____0\" GRAPH_FREQ_PARAM_ID=\"1\" GRAPH_SLOPE_PARAM_ID=\"3\""
                        " GRAPH_TYPE_PARAM_ID=\"6\"" },
                      { { 5, 1, 0, 80 }, { 5, 3, 0, 3 }, { 5, 6, 0, 1 }, { 6, 1, 0, 3000 }, { 6, 3, 0, 3 }, { 6, 6, 0, 2 } });

            addGraph ("FIR, 255 taps: band-pass 200 Hz to 5 kHz", 440,
                      { "GRAPH_TYPE=\"8\" GRAPH_MODULE_DEF_NAME=\"FIR____0\" GRAPH_NUM_BAND=\"2\"" },
                      { { 8, 7, 0, 1 }, { 8, 8, 0, 1 }, { 8, 9, 0, 200 }, { 8, 10, 0, 5000 } });
        }

        // Widgets hold plain pointers to their models, so they go first. Both lists are emptied by
        // hand because members are otherwise destroyed only after this body, when the shared
        // resources would already be released.
        ~GraphSheet() override
        {
            widgets.clear();
            models.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffd8dde2));
            g.setColour (juce::Colours::black);
            g.setFont (13.0f);

            for (const auto& [text, area] : captions)
                g.drawText (text, area, juce::Justification::centredLeft);
        }

    private:
        // Adds one graph with its caption at height y and returns the widget, which stays owned by
        // the sheet. The reference remains good while later graphs are added, since the list
        // stores pointers and growing it doesn't move the widgets.
        XGUIControlGraphComponent& addGraph (const juce::String& caption, int y, const juce::StringArray& items, const std::vector<BandValue>& values)
        {
            auto& model = *models.add (std::make_unique<XControlGraphComponent>());
            model.XobjectInitialize();
            model.XsetPropertyValue (7, "darkslategrey");
            model.XsetPropertyValue (9, "white");

            auto id = std::make_unique<XDSPTavrinParameterID>();
            id->XsetModuleName ("PEQ____0");
            id->XsetModType (1);
            id->XsetDeviceID (11);
            // Ownership moves from the derived type to a named base-class pointer for the call;
            // held deletes whatever the call leaves in it.
            std::unique_ptr<XDSPParameterID> held (id.release());
            model.XupdateDSPParameterCache (held);

            juce::String element ("<CONTROL>");

            for (const auto& item : items)
                element << "<GRAPH_CONTROL GRAPH_MODULE_ID=\"12\" " << item << "/>";

            // parseXML returns null for malformed text, in which case the model keeps no loaded
            // graphs. A quoting slip in an item string therefore shows up as an empty picture, not
            // as an error.
            if (auto xml = juce::parseXML (element + "</CONTROL>"))
                model.XloadXML (*xml);

            // Runs after the XML is loaded, because both the conversion and the setter address a
            // graph that the XML describes.
            for (const auto& v : values)
                model.XsetGraphPointValue (v.item, v.kind, v.band, model.XconvertRealToParameterValue (v.real, v.item, v.kind));

            // The caption takes 16 pixels from y and the graph starts at y + 18. For y = 10 the
            // graph spans 28 to 218, clear of the next caption at 225; the last one, from 440,
            // ends at 648, just inside the sheet's 650.
            model.setPosition (10, y + 18);
            model.setSize (680, 190);

            auto& widget = *widgets.add (std::make_unique<XGUIControlGraphComponent> (&model));
            // The parent is set before the widget is initialized, and the values are pulled from
            // the model only once the widget is a child of the sheet.
            widget.XsetParentObject (&display);
            widget.XobjectInitialize();
            widget.XsetOperatingMode (1, 1);
            addAndMakeVisible (widget);
            widget.XrefreshFromDataModel();
            widget.XcontrolStatusChanged (&model, true);

            captions.push_back ({ caption, juce::Rectangle<int> (12, y, 680, 16) });
            return widget;
        }

        // Declared first so that the definitions are in place before the constructor body builds
        // any model, and are destroyed after all other members.
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", graphModules };
        OperatingDisplay display { *this };
        juce::OwnedArray<XControlGraphComponent> models;
        juce::OwnedArray<XGUIControlGraphComponent> widgets;
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
    };

    const ScreenshotRegistration graphs ("views_graphs", [] { return std::make_unique<GraphSheet>(); });
}

#pragma once

#include "XComponentTestObjects.h"
#include "XFakeCanvasDialogLauncher.h"
#include "XFakeCanvasEditor.h"
#include "XFakeMessageBoxPresenter.h"
#include "XMenuLines.h"
#include "XRecordingGUIComponentListener.h"
#include "XScopedDefinitionLibraries.h"
#include "XScopedTextTables.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "gui/canvas/XGUIDSPModuleComponent.h"
#include "gui/canvas/XGUIStyle.h"
#include "schematic/XDSPModuleComponent.h"
#include "text/XTextTables.h"

#include <gtest/gtest.h>

/**
    Helpers of the tests of the DSP and control-logic blocks (header only;
    the test program links the canvas library and the model libraries below
    it, whose classes the test environment registers).
*/
namespace SchematicTestModules
{
    /** One audio input and output per channel (1 to 4), P 0 "Level" per
        channel; its parameters may be exported to a file. */
    constexpr int gain = 21;
    /** The same without the parameter file. */
    constexpr int meter = 22;
    /** A module type the library does not define. */
    constexpr int undefined = 23;
    /** The coefficient loader: P 6 the module's data block. */
    constexpr int coefficientLoader = 66;
    /** An analog input IO module (outputs, a signal source). */
    constexpr int analogInputModule = 3;
    /** Cards: analog audio in a slot and built in, GPIO, GPIO voltage, relay. */
    constexpr int analogCard = 65527, analogBuiltIn = 65526, gpioCard = 65523, voltageCard = 65521, relayCard = 65505;
    /** The network logic block. */
    constexpr int networkLogic = 65511;

    inline juce::String card (int id, int kind, bool withInputs)
    {
        const juce::String count (juce::String ("G_1_T_") + juce::String (kind) + (withInputs ? "_IN" : "_OUT"));
        return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"Card" + juce::String (id) + "\" DESC=\"Card\">"
               "<IO " + count + "=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>";
    }

    inline juce::String module (int id, const juce::String& name, const juce::String& extra)
    {
        return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" DESC=\"" + name + "\"" + extra + ">"
               "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1=\"TRUE\" IN_2=\"TRUE\" IN_3=\"TRUE\" IN_4=\"TRUE\"/>"
               "<DSP_PARAMETER ID=\"0\" NAME=\"Level\" VT=\"0\" DEFAULT=\"5\" D_MIN=\"0\" D_MAX=\"100\" MODTYPE=\"2\""
               " DUPLICATE_POLICY=\"CHANNEL\"/>"
               "<DSP_PARAMETER ID=\"1\" NAME=\"Mute\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"1\" MODTYPE=\"2\""
               " DUPLICATE_POLICY=\"CHANNEL\"/>"
               "<DSP_PARAMETER ID=\"2\" NAME=\"Trim\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"10\" MODTYPE=\"2\""
               " DUPLICATE_POLICY=\"CHANNEL\"/></DEFINITION>";
    }

    inline juce::String definitions()
    {
        return module (gain, "Gain", " SUPPORT_EXPORT_CONFIG=\"TRUE\"") + module (meter, "Meter", {})
             + "<DEFINITION ID=\"66\" NAME=\"CoefLoader\" DESC=\"CoefLoader\" IS_MULTI_FREQUENCY=\"TRUE\">"
               "<IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\"/><DSP_FREQUENCY FRQ_1=\"TRUE\" FRQ_2=\"TRUE\"/>"
               "<DSP_PARAMETER ID=\"6\" NAME=\"Block\" VT=\"4\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
               "</DEFINITION>"
               "<DEFINITION ID=\"3\" NAME=\"AnalogIn\" DESC=\"AnalogIn\" IS_SIGNAL_SOURCE=\"TRUE\">"
               "<IO G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>"
             + card (analogCard, 14, false) + card (analogBuiltIn, 14, true) + card (gpioCard, 15, false)
             + card (voltageCard, 16, false) + card (relayCard, 15, true) + card (networkLogic, 15, false);
    }
}


inline juce::String guiRow (int row)        { return XUtility::XgetGUIText (row); }
inline juce::String messageRow (int row)    { return XUtility::XgetMessageText (row); }

/** Two colours equal within a little rounding of the blend. */
inline bool closeColours (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

/** How many pixels of the area have the colour. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (closeColours (image.getPixelAt (x, y), colour, 8))
                ++count;

    return count;
}

//==============================================================================
/**
    DSP modules of the fixture library in a project (component children, so
    that links find their ends), each shown by the canvas object the factory
    makes for it, on the canvas of an editor double in design mode with one
    component selected. Message boxes, file choices and dialogs are answered
    by doubles; the editor's calls go to the journal.
*/
class DSPBlockFixture : public ::testing::Test
{
protected:
    DSPBlockFixture()
    {
        XGUIStyle::XbuildSharedResources();
        editor.canvas.setBounds (0, 0, 640, 400);
        editor.numSelected = 1;
    }

    ~DSPBlockFixture() override
    {
        for (auto* view : views)
        {
            view->XhideThumbs();
            editor.removeCanvasChild (view);
        }

        views.clear();
        project.reset();
        XGUIStyle::XreleaseSharedResources();
    }

    /** A module of the type in the project, of the DSP type, with its points
        (one channel) and values. */
    template <typename ModelType = XDSPModuleComponent>
    ModelType& addModule (int typeID, int dspType = 1, juce::Rectangle<int> bounds = { 20, 20, 120, 80 })
    {
        auto created = createObjectAs<ModelType> (typeID, project.get());
        EXPECT_NE (created, nullptr) << "type " << typeID;
        auto* model = created.get();
        project->XaddChild (std::move (created));
        model->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);
        model->XsetDSPType (dspType);
        model->setPosition (bounds.getX(), bounds.getY());
        model->setSize (bounds.getWidth(), bounds.getHeight());
        model->xreGenerateCurrentValueList (true, false, 0);
        project->XclearUndoBuffer();
        return *model;
    }

    /** The canvas object the factory makes for the model, placed as the editors place it. */
    template <typename ViewType = XGUIDSPModuleComponent>
    ViewType& show (XConnectivityComponent& model)
    {
        auto created = model.xcreateGUIComponentFromTypeID<ViewType> (&editor);
        EXPECT_NE (created, nullptr);
        auto* view = created.release();
        views.add (view);
        editor.addCanvasChild (view);
        editor.modelChildren[model.XgetComponentID()] = view;
        view->XrefreshFromDataModel();
        return *view;
    }

    void namePresets (std::initializer_list<int> numbers, const juce::String& prefix = "P")
    {
        for (auto n : numbers)
            EXPECT_TRUE (presets().XaddProjectPresetData ((juce::uint16) n, prefix + juce::String (n), false)) << n;
    }

    XProjectPresetContainer& presets()          { return *project->XgetPresetContainer(); }

    static juce::StringArray menuOf (XGUIComponent& view)
    {
        juce::PopupMenu menu;
        view.XbuildPopupMenu (menu);
        return describeMenu (menu);
    }

    static juce::Image snapshotOf (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XScopedTextTables texts;
    XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", SchematicTestModules::definitions() };
    XFakeMessageBoxPresenter boxes;
    XFakeCanvasDialogLauncher dialogs;
    std::unique_ptr<XProjectContainer> project = createObjectAs<XProjectContainer> (130001);
    juce::StringArray journal;
    XRecordingGUIComponentListener listener { "editor", journal };
    XFakeCanvasEditor editor { &listener };
    juce::OwnedArray<XGUIComponent> views;
};

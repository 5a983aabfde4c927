#pragma once

#include "XMenuLines.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/ControlDisplay.h"
#include "gui/views/XGUIControlComponent.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XUniqueName.h"
#include "panels/XControlDialComponent.h"
#include "schematic/XDSPModuleComponent.h"

#include "XComponentTestObjects.h"
#include "XFakeCanvasDialogLauncher.h"
#include "XFakeDSPProxy.h"
#include "XFakeMessageBoxPresenter.h"
#include "XRecordingGUIComponentListener.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

/**
    Helpers of the control widget tests (header only; the test program links
    the views library).
*/

/** Module GAIN___0 (one channel): 1 "Level" 0..100 in steps of 1, module
    type 3, kept in presets; 2 "Meter" of module type 1; 3 "Fixed" 0..100,
    module type 3, kept in no preset; 4 "Wide" 0..1000; 5 "Gain" -20.0..10.0
    dB in tenths. */
inline const juce::String widgetModuleLibrary =
    "<DEFINITION ID=\"70\" NAME=\"GAIN___0\" DESC=\"Gain\">"
    "<IO G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" IN_1=\"TRUE\"/>"
    "<DSP_PARAMETER ID=\"1\" NAME=\"Level\" VT=\"0\" DEFAULT=\"20\" D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"1\""
    " MODTYPE=\"3\" DUPLICATE_POLICY=\"CHANNEL\"/>"
    "<DSP_PARAMETER ID=\"2\" NAME=\"Meter\" VT=\"0\" D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"1\" MODTYPE=\"1\""
    " DUPLICATE_POLICY=\"CHANNEL\"/>"
    "<DSP_PARAMETER ID=\"3\" NAME=\"Fixed\" VT=\"0\" D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"1\" MODTYPE=\"3\""
    " DUPLICATE_POLICY=\"CHANNEL\" NO_PRESET=\"TRUE\"/>"
    "<DSP_PARAMETER ID=\"4\" NAME=\"Wide\" VT=\"0\" D_MIN=\"0\" D_MAX=\"1000\" D_STEP=\"1\" MODTYPE=\"3\""
    " DUPLICATE_POLICY=\"CHANNEL\"/>"
    "<DSP_PARAMETER ID=\"5\" NAME=\"Gain\" VT=\"0\" D_MIN=\"-200\" D_MAX=\"100\" D_STEP=\"1\" PRECISION=\"1\""
    " UNIT=\"dB\" MODTYPE=\"3\" DUPLICATE_POLICY=\"CHANNEL\"/>"
    "</DEFINITION>";

/** The type identifier of a dial control. */
constexpr int dialTypeID = 112000;

enum WidgetParameter { levelParameter = 1, meterParameter = 2, fixedParameter = 3, wideParameter = 4, gainParameter = 5 };

/** The module key of a parameter of the test module on channel 0. */
inline juce::uint32 widgetParameterKey (int parameter)
{
    const int moduleType = parameter == meterParameter ? 1 : 3;
    return ((juce::uint32) moduleType << 24) | (juce::uint32) parameter;
}

/** Binds the control to a parameter of module 12 (GAIN___0) of device key
    0xAB on a channel, of a DSP type (0 compact, 1 rack). */
inline void bindWidgetParameter (XControlBaseComponent& control, int parameter, int channel = 0, int dspType = 0)
{
    auto id = std::make_unique<XDSPTavrinParameterID>();
    id->XsetModuleName ("GAIN___0");
    id->XsetParamID ((juce::uint8) parameter);
    id->XsetChannelID ((juce::uint8) channel);
    id->XsetModType ((juce::uint8) (parameter == meterParameter ? 1 : 3));
    id->XsetComponentID (12);
    id->XsetDeviceID (0xAB);
    id->XsetDSPType (dspType);
    std::unique_ptr<XDSPParameterID> held (id.release());
    EXPECT_TRUE (control.XupdateDSPParameterCache (held));
}

//==============================================================================
/** The display a widget sits on: the editor the canvas objects see, in an
    operating mode the test sets. */
class XTestControlDisplay final : public XBaseObject,
                                  public XCanvasEditor,
                                  public ControlDisplay
{
public:
    juce::Component& getCanvasComponent() override                  { return canvas; }
    void addCanvasChild (XGUIComponent*) override {}
    void removeCanvasChild (XGUIComponent*) override {}
    XBaseObject* findChildByComponentID (juce::uint16) override     { return nullptr; }
    int getEditingMode() override                                   { return 1; }
    int getNumSelectedComponents() override                         { return 1; }
    void moveToDisplayPosition (XGUIComponent*, int) override {}
    int getDisplayOperatingMode() override                          { return operatingMode; }

    juce::Component canvas;
    int operatingMode = 1;
};

//==============================================================================
/** A project made by the factory with a DSP module of the test module
    (component 12) in it, whose one channel holds current values. */
struct WidgetProject
{
    WidgetProject()
    {
        EXPECT_NE (project, nullptr);
        EXPECT_NE (module, nullptr);

        if (module != nullptr)
        {
            module->XsetComponentID (12);
            module->xreGenerateCurrentValueList (true, false, 0);
        }
    }

    XProjectPresetContainer& presets() const     { return *project->XgetPresetContainer(); }

    void namePreset (int number, const juce::String& name)
    {
        EXPECT_TRUE (presets().XaddProjectPresetData ((juce::uint16) number, name, false)) << number;
    }

    /** Publishes a parameter to third parties under a name. */
    void publish (int parameter, const juce::String& name)
    {
        XUniqueName registry;
        int entries = 0;
        EXPECT_TRUE (module->XaddModule3rdPartyControl ((int) widgetParameterKey (parameter), name, registry, entries));
    }

    std::unique_ptr<XProjectContainer> project = createObjectAs<XProjectContainer> (130001);
    std::unique_ptr<XDSPModuleComponent> module = createObjectAs<XDSPModuleComponent> (70, project.get());
};

//==============================================================================
/** A control widget that notes, in the journal, the gestures that reach its
    own controls ("widget down"), the child events passed to its design
    gestures ("widget child 1") and its thumbs' actions ("widget thumb 7 2 0
    16 0"), and carries each out as the base does. */
class XRecordingControlWidget final : public XGUIControlComponent
{
public:
    XRecordingControlWidget (XComponent* dataModel, juce::StringArray& journalToUse)
        : XGUIControlComponent (dataModel), journal (journalToUse) {}

    void xcontrolMouseDown (const juce::MouseEvent&) override           { journal.add ("widget down"); }
    void xcontrolMouseUp (const juce::MouseEvent&) override             { journal.add ("widget up"); }
    void xcontrolMouseDoubleClick (const juce::MouseEvent&) override    { journal.add ("widget double click"); }
    void xcontrolMouseDrag (const juce::MouseEvent&) override           { journal.add ("widget drag"); }
    void XchildDoubleClickInDesign (const juce::MouseEvent&) override   { journal.add ("widget child double click"); }

    void XhandleChildMouseEvent (int kind, const juce::MouseEvent& event) override
    {
        journal.add ("widget child " + juce::String (kind));
        XGUIControlComponent::XhandleChildMouseEvent (kind, event);
    }

    void XperformThumbAction (int type, int action, double dx, double dy, int tag) override
    {
        journal.add ("widget thumb " + juce::StringArray { juce::String (type), juce::String (action), juce::String (dx),
                                                           juce::String (dy), juce::String (tag) }.joinIntoString (" "));
    }

private:
    juce::StringArray& journal;
};

//==============================================================================
/**
    A control widget over a real dial model on a display: the shared style
    built, the module library loaded, the recording editor registered as the
    widget's listener, and the doubles of the message boxes, the dialogs and
    the DSP proxy manager in place. The model and the widget are made by the
    test (makeWidget) after it has bound and configured the model.
*/
struct ControlWidgetBench
{
    ControlWidgetBench()
    {
        XGUIStyle::XbuildSharedResources();
        model.XobjectInitialize();
        model.setPosition (10, 10);
        model.setSize (60, 40);
    }

    ~ControlWidgetBench()
    {
        widget.reset();
        XGUIStyle::XreleaseSharedResources();
    }

    /** The widget over the model, initialised and placed, in a mode. */
    XRecordingControlWidget& makeWidget (int mode = 1)
    {
        widget = std::make_unique<XRecordingControlWidget> (&model, journal);
        widget->XsetParentObject (&display);
        widget->XobjectInitialize();
        widget->XaddGUIComponentListener (&editor);
        widget->XsetOperatingMode (mode, 1);
        widget->XrefreshFromDataModel();
        return *widget;
    }

    /** The widget drawn into an image of its size. */
    juce::Image snapshot() const
    {
        return widget->createComponentSnapshot (widget->getLocalBounds());
    }

    /** A mouse event on a component, pressed at press and now at now. */
    static juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> now,
                                        juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                                        int clicks = 1, juce::Point<float> press = { 5.0f, 5.0f })
    {
        const auto time = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), now, modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &target, &target, time, press, time, clicks, now != press };
    }

    /** The journal since the last look, the editor's calls without its name. */
    juce::StringArray takeCalls()
    {
        juce::StringArray calls;

        for (const auto& line : journal)
            calls.add (line.startsWith ("editor ") ? line.fromFirstOccurrenceOf ("editor ", false, false) : line);

        journal.clear();
        return calls;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
        { "TavrinDSPComponentConf_xml", widgetModuleLibrary },
        { "TavrinControlComponentConf_xml", "<DEFINITION ID=\"" + juce::String (dialTypeID) + "\" NAME=\"Dial\" DESC=\"Dial\"></DEFINITION>" } } };
    XFakeMessageBoxPresenter boxes;
    XFakeCanvasDialogLauncher dialogs;
    XFakeDSPProxyManager proxies;
    juce::StringArray journal;
    XRecordingGUIComponentListener editor { "editor", journal };
    XTestControlDisplay display;
    XControlDialComponent model;
    std::unique_ptr<XRecordingControlWidget> widget;
};

/** Two colours equal within a little rounding of the blend. */
inline bool closeColours (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}


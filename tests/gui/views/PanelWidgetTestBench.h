#pragma once

#include "ControlWidgetTestObjects.h"

/**
    Helpers of the tests of the text, preset, hardware-panel widgets and the
    drawing elements (header only).
*/

/** Module GAIN___0 (one channel, module type 3): 1 "Level" 0..100, a
    mini-panel dial; 2 "Switch" 0..1, a mini-panel button; 3 "Both" 0..10,
    either; 4 "Plain" 0..100, neither. */
inline const juce::String panelModuleLibrary =
    "<DEFINITION ID=\"70\" NAME=\"GAIN___0\" DESC=\"Gain\">"
    "<IO G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" IN_1=\"TRUE\"/>"
    "<DSP_PARAMETER ID=\"1\" NAME=\"Level\" VT=\"0\" D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"1\" MODTYPE=\"3\""
    " DUPLICATE_POLICY=\"CHANNEL\" MINI_CONTROL_TYPE=\"MINI_CONTROL_DIAL\"/>"
    "<DSP_PARAMETER ID=\"2\" NAME=\"Switch\" VT=\"0\" D_MIN=\"0\" D_MAX=\"1\" D_STEP=\"1\" MODTYPE=\"3\""
    " DUPLICATE_POLICY=\"CHANNEL\" MINI_CONTROL_TYPE=\"MINI_CONTROL_BUTTON\"/>"
    "<DSP_PARAMETER ID=\"3\" NAME=\"Both\" VT=\"0\" D_MIN=\"0\" D_MAX=\"10\" D_STEP=\"1\" MODTYPE=\"3\""
    " DUPLICATE_POLICY=\"CHANNEL\" MINI_CONTROL_TYPE=\"MINI_CONTROL_DIAL_BUTTON\"/>"
    "<DSP_PARAMETER ID=\"4\" NAME=\"Plain\" VT=\"0\" D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"1\" MODTYPE=\"3\""
    " DUPLICATE_POLICY=\"CHANNEL\"/>"
    "</DEFINITION>";

enum PanelParameter { dialKindParameter = 1, buttonKindParameter = 2, eitherKindParameter = 3, plainParameter = 4 };

/** Binds the control to a parameter of module 12 of device key 0xAB, of a
    DSP type (0 compact, 1 rack), on a channel. */
inline void bindPanelParameter (XControlBaseComponent& control, int parameter, int dspType = 0, int channel = 0)
{
    auto id = std::make_unique<XDSPTavrinParameterID>();
    id->XsetModuleName ("GAIN___0");
    id->XsetParamID ((juce::uint8) parameter);
    id->XsetChannelID ((juce::uint8) channel);
    id->XsetModType (3);
    id->XsetComponentID (12);
    id->XsetDeviceID (0xAB);
    id->XsetDSPType (dspType);
    std::unique_ptr<XDSPParameterID> held (id.release());
    EXPECT_TRUE (control.XupdateDSPParameterCache (held));
}

/**
    The surroundings of a panel widget: the message manager, the shared
    style, the module library above, the doubles of the message boxes,
    dialogs and proxies, and the display the widgets sit on. The test makes
    its models and widgets (place).
*/
struct PanelWidgetBench
{
    PanelWidgetBench()  { XGUIStyle::XbuildSharedResources(); }
    ~PanelWidgetBench() { XGUIStyle::XreleaseSharedResources(); }

    /** Initialises the widget on the display in a mode and refreshes it from
        its model (placed and sized by the model). */
    template <typename Widget>
    Widget& place (Widget& widget, int mode = 1)
    {
        widget.XsetParentObject (&display);
        widget.XobjectInitialize();
        widget.XaddGUIComponentListener (&editor);
        widget.XsetOperatingMode (mode, 1);
        widget.XrefreshFromDataModel();
        return widget;
    }

    /** The component drawn into an image of its size. */
    static juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds());
    }

    static juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> at,
                                        juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        return ControlWidgetBench::mouseEvent (target, at, modifiers, 1, at);
    }

    /** The messages of the warning boxes shown so far. */
    juce::StringArray warnings() const
    {
        juce::StringArray messages;

        for (const auto& box : boxes.shown)
            messages.add (box.message);

        return messages;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
        { "TavrinDSPComponentConf_xml", panelModuleLibrary } } };
    XFakeMessageBoxPresenter boxes;
    XFakeCanvasDialogLauncher dialogs;
    XFakeDSPProxyManager proxies;
    juce::StringArray journal;
    XRecordingGUIComponentListener editor { "editor", journal };
    XTestControlDisplay display;
};

/*
 * Builds pictures of control widgets and registers each one as a named factory, so a sheet exists
 * only once its factory is called. Every sheet does its work in its constructor: it builds the
 * shared style resources, fills a data model, lays a widget over it and adds captions for paint()
 * to draw. The dial, meter and menu sheets bind their models to one small XML module, while the
 * button sheet sets its value range by hand. Each destructor deletes the widgets before it
 * releases the style resources, and member order keeps the models alive longer than the widgets.
 */
#include "MenuPanelSheet.h"
#include "ScreenshotOperatingDisplay.h"
#include "ScreenshotRegistry.h"
#include "gui/canvas/CanvasDragState.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/ControlDisplay.h"
#include "gui/views/XGUIControlButtonComponent.h"
#include "gui/views/XGUIControlComponent.h"
#include "gui/views/XGUIControlDialComponent.h"
#include "gui/views/XGUIControlLedComponent.h"
#include "gui/views/XGUIControlMeterComponent.h"
#include "gui/widgets/XDragAndDropData.h"
#include "panels/XControlButtonComponent.h"
#include "panels/XControlDialComponent.h"
#include "panels/XControlMeterComponent.h"
#include "foundation/XSystemSettings.h"
#include "model/XDSPTavrinParameterID.h"

#include "XScopedDefinitionLibraries.h"

#include <vector>

namespace
{
    /** A panel page with one control widget in each state its overlays
        show: designed, designed with a drop hovering, selected, and blocked
        (operating mode, the control not available). Each widget holds
        a value label, as a dial does, to show what the overlay covers. */
    class ControlWidgetSheet final : public juce::Component,
                                     public XBaseObject,
                                     public XCanvasEditor,
                                     public ControlDisplay
    {
    public:
        ControlWidgetSheet()
        {
            // Comes before the first widget is made and is paired with the release in the
            // destructor, so each sheet holds the resources for its own lifetime.
            XGUIStyle::XbuildSharedResources();
            setSize (560, 150);

            // The x positions 20, 150, 280 and 410 are 130 apart. paint() recomputes them as 20 +
            // 130 * i, so moving a widget here means changing that formula too.
            addWidget ("Design", 20, 0);
            auto& hovered = addWidget ("Drop", 150, 0);
            addWidget ("Selected", 280, 0).XsetSelected (true);
            // The only widget given mode 1. The other three pass 0 and so are not in operating
            // mode.
            auto& blocked = addWidget ("Blocked", 410, 1);

            // The array is a member because the payload is given its address. It stays valid for
            // as long as the sheet does.
            dragged.add (&blocked);
            // Not deleted by hand: the juce::var made from it below shares ownership by reference
            // count, so the payload is freed with the last var that refers to it.
            auto* payload = new XDragAndDropData (CanvasDragState::componentsDragKind);
            payload->XsetObject (&dragged);
            // The drag pretends to start at the blocked widget, so source and target differ. The
            // empty last argument puts the drop position at 0, 0.
            const juce::DragAndDropTarget::SourceDetails details (juce::var (payload), &blocked, {});

            // The answer is thrown away: the call is made for the effect it has on the overlay's
            // look. If the widget shows no design overlay the pointer is null and the step is
            // skipped.
            if (auto* design = hovered.getShownOverlay (XControlSelectThumb::design))
                design->isInterestedInDragSource (details);
        }

        ~ControlWidgetSheet() override
        {
            // Cleared by hand because members are destroyed only after this body has run, which
            // would be after the style resources were released.
            widgets.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffd8dde2));
            g.setColour (juce::Colours::black);
            g.setFont (13.0f);

            // Captions start at y 120, just below the widgets, which end at 20 + 90 = 110. Caption
            // 2, for example, goes to x 20 + 130 * 2 = 280, under the third widget.
            for (int i = 0; i < captions.size(); ++i)
                g.drawText (captions[i], 20 + 130 * i, 120, 110, 16, juce::Justification::centred);
        }

        // The sheet stands in for the canvas and the display its widgets expect as parent. The
        // answers are constants: the selected count stays 1 whatever XsetSelected does, and the
        // child and move calls do nothing.
        juce::Component& getCanvasComponent() override                  { return *this; }
        void addCanvasChild (XGUIComponent*) override {}
        void removeCanvasChild (XGUIComponent*) override {}
        XBaseObject* findChildByComponentID (juce::uint16) override     { return nullptr; }
        int getEditingMode() override                                   { return 1; }
        int getNumSelectedComponents() override                         { return 1; }
        void moveToDisplayPosition (XGUIComponent*, int) override {}
        int getDisplayOperatingMode() override                          { return 1; }

    private:
        // Makes a model, then a widget that points to it, then a label inside the widget. The
        // returned reference stays good while later widgets are added, because the OwnedArray
        // stores pointers and growing it does not move the objects.
        XGUIControlComponent& addWidget (const juce::String& caption, int x, int mode)
        {
            auto& model = *models.add (std::make_unique<XControlDialComponent>());
            model.XobjectInitialize();
            model.setPosition (x, 20);
            model.setSize (110, 90);

            auto& widget = *widgets.add (std::make_unique<XGUIControlComponent> (&model));
            // The parent is set before XobjectInitialize, so the widget already knows its sheet
            // while it initialises.
            widget.XsetParentObject (this);
            widget.XobjectInitialize();
            widget.XsetOperatingMode (mode, 1);
            addAndMakeVisible (widget);
            // No bounds are set on the widget in this method. Position and size are given to the
            // model only, so they must be set there before this refresh.
            widget.XrefreshFromDataModel();

            // The labels array owns the label; addAndMakeVisible by reference does not take
            // ownership.
            auto& label = *labels.add (std::make_unique<juce::Label> (juce::String(), "-12.5 dB"));
            label.setJustificationType (juce::Justification::centred);
            label.setColour (juce::Label::textColourId, juce::Colours::black);
            label.setColour (juce::Label::backgroundColourId, juce::Colours::lightsteelblue);
            // Relative to the widget: in 110 by 90 this leaves 10 at each side and 30 above and
            // below, which centres the label.
            label.setBounds (10, 30, 90, 30);
            widget.addAndMakeVisible (label);
            // Runs after the label has been added, so that the rebuild finds it among the
            // children.
            widget.XrebuildControlChildren();

            // Added once for each widget and in the same order, since paint() finds the place of a
            // caption from its index alone.
            captions.add (caption);
            return widget;
        }

        // The widgets go before their models; the labels after the widgets.
        juce::OwnedArray<juce::Label> labels;
        juce::OwnedArray<XControlDialComponent> models;
        juce::OwnedArray<XGUIControlComponent> widgets;
        // Plain pointers to widgets owned above; this array deletes nothing.
        juce::Array<XGUIComponent*> dragged;
        juce::StringArray captions;
    };

    // Constructed during static initialisation, when it only records the name and the lambda. No
    // component is made until the lambda is called.
    const ScreenshotRegistration controlWidgets ("views_control_widget_overlays",
                                                 [] { return std::make_unique<ControlWidgetSheet>(); });

    /** Places a widget over its model on the sheet in operating mode, with
        the control available. */
    template <typename Widget>
    Widget& placeWidget (juce::Component& sheet, OperatingDisplay& display, juce::OwnedArray<Widget>& widgets,
                         XControlBaseComponent& model)
    {
        // The type of widget follows from the array the caller passes, so one function serves
        // dials, buttons, meters and LEDs. The array owns the result, and the model and display
        // must outlive it.
        auto& widget = *widgets.add (std::make_unique<Widget> (&model));
        widget.XsetParentObject (&display);
        widget.XobjectInitialize();
        widget.XsetOperatingMode (1, 1);
        sheet.addAndMakeVisible (widget);
        widget.XrefreshFromDataModel();
        // Reports the control as available, after the refresh. ControlWidgetSheet leaves this call
        // out, and there the widget in mode 1 is the blocked one.
        widget.XcontrolStatusChanged (&model, true);
        return widget;
    }

    /** Module GAIN___0 of the pictures: 1 "Level" 0..100 %, 3 "Mode" Low, Mid, High. */
    const char* const pictureModule =
        "<DEFINITION ID=\"70\" NAME=\"GAIN___0\" DESC=\"Gain\">"
        "<DSP_PARAMETER ID=\"1\" NAME=\"Level\" VT=\"0\" D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"1\" UNIT=\"%\" MODTYPE=\"3\"/>"
        "<DSP_PARAMETER ID=\"3\" NAME=\"Mode\" VT=\"0\" D_MIN=\"0\" D_MAX=\"2\" D_STEP=\"1\" MAP_STR=\"TRUE\""
        " STR_0=\"Low\" STR_1=\"Mid\" STR_2=\"High\" MODTYPE=\"3\"/>"
        "</DEFINITION>";

    // Gives a control the id of one parameter of GAIN___0. The parameter must be 1 or 3, the ids
    // that pictureModule defines, and the sheet's definition library must already be loaded.
    // Everything but the parameter number is the same for each bound control.
    void bindToPictureModule (XControlBaseComponent& control, int parameter)
    {
        auto id = std::make_unique<XDSPTavrinParameterID>();
        id->XsetModuleName ("GAIN___0");
        id->XsetParamID ((juce::uint8) parameter);
        // Matches MODTYPE="3" on both parameters in pictureModule.
        id->XsetModType (3);
        id->XsetComponentID (12);
        id->XsetDeviceID (0xAB);
        // The id is built through its derived type, then moved to a pointer of the base type that
        // the cache call accepts. If the call leaves anything in held, it is freed on return.
        std::unique_ptr<XDSPParameterID> held (id.release());
        control.XupdateDSPParameterCache (held);
    }

    /** The twelve dial types, each captioned with its type: the level at 40 %,
        the option box on the mode, the radio button sending 40 %. */
    class DialTypeSheet final : public juce::Component
    {
    public:
        DialTypeSheet()
        {
            XGUIStyle::XbuildSharedResources();
            setSize (620, 380);

            struct Place { int type, x, y, w, h; };

            // Three rows, starting at y 10, 170 and 260. The types are grouped by shape rather
            // than by number: tall ones first, then wide ones.
            for (const auto& p : { Place { 1, 20, 10, 70, 130 }, Place { 2, 110, 10, 70, 130 }, Place { 9, 200, 10, 70, 130 },
                                   Place { 11, 290, 10, 70, 130 }, Place { 4, 380, 10, 70, 130 }, Place { 8, 470, 10, 90, 40 },
                                   Place { 3, 20, 170, 160, 60 }, Place { 10, 200, 170, 160, 60 }, Place { 5, 380, 170, 120, 50 },
                                   Place { 6, 20, 260, 150, 90 }, Place { 7, 200, 260, 120, 30 }, Place { 12, 380, 260, 100, 40 } })
            {
                auto& model = *models.add (std::make_unique<XControlDialComponent>());
                model.XobjectInitialize();
                // The type number goes into property 86 for dials; the button sheet uses 88 and
                // the meter sheet 87.
                model.XsetPropertyValue (86, p.type);
                model.XsetPropertyValue (7, "lightsteelblue");
                model.XsetPropertyValue (9, "black");
                model.setPosition (p.x, p.y);
                model.setSize (p.w, p.h);
                // Type 7 is the option box, so it gets the "Mode" parameter with its three named
                // values. The others get "Level".
                bindToPictureModule (model, p.type == 7 ? 3 : 1);
                model.XsetValueField (40);
                // Each value has to fit its parameter: 40 lies in the 0..100 of "Level", but
                // "Mode" runs only from 0 to 2, so type 7 gets 1, which is "Mid".
                model.XupdateNetworkDSPValue (p.type == 7 ? 1 : 40);
                // The model is complete before placeWidget, whose refresh then reads the values
                // set here.
                model.XrefreshValueCache();

                placeWidget (*this, display, widgets, model);
                // The caption sits 2 below its dial. For type 8 that is y 10 + 40 + 2 = 52, as
                // wide as the dial itself.
                captions.push_back ({ "Type " + juce::String (p.type), juce::Rectangle<int> (p.x, p.y + p.h + 2, p.w, 14) });
            }
        }

        ~DialTypeSheet() override
        {
            // The widgets must go while the style resources, the models and the display still
            // exist.
            widgets.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffd8dde2));
            g.setColour (juce::Colours::black);
            g.setFont (12.0f);

            for (const auto& [text, area] : captions)
                g.drawText (text, area, juce::Justification::centred);
        }

    private:
        // Declared first, so the definitions are loaded before the constructor body binds any
        // model and are dropped only after the models are gone.
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", pictureModule };
        // Parent object of the widgets, so it is declared before them and outlives them.
        OperatingDisplay display { *this };
        juce::OwnedArray<XControlDialComponent> models;
        juce::OwnedArray<XGUIControlDialComponent> widgets;
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
    };

    /** The thirteen button types, on (top row) and off (bottom row); the
        image types show the stop and ready images. */
    class ButtonTypeSheet final : public juce::Component
    {
    public:
        ButtonTypeSheet()
        {
            XGUIStyle::XbuildSharedResources();
            // Thirteen columns of 90 plus a margin give 1190 by 180.
            setSize (13 * 90 + 20, 2 * 70 + 40);

            // Builds 26 buttons. The row decides only the vertical place and the value sent at the
            // end; all else depends on the type.
            for (int row = 0; row < 2; ++row)
            {
                for (int type = 1; type <= 13; ++type)
                {
                    auto& model = *models.add (std::make_unique<XControlButtonComponent>());
                    model.XobjectInitialize();
                    model.XsetPropertyValue (88, type);
                    model.XsetPropertyValue (7, "steelblue");
                    model.XsetPropertyValue (82, "dimgrey");
                    model.XsetPropertyValue (79, "Off");
                    model.XsetPropertyValue (78, "On");
                    // Type 13 in the lower row lands at x 20 + 12 * 90 = 1100 and y 10 + 70 = 80,
                    // and ends at 1180, inside the width of 1190.
                    model.setPosition (20 + (type - 1) * 90, 10 + row * 70);
                    model.setSize (80, 40);
                    // These buttons are not bound to pictureModule, so the range 0..1 is set
                    // directly on the model. That is also why this sheet needs no definition
                    // library.
                    model.XsetMinimumValue (0);
                    model.XsetMaximumValue (1);
                    model.XsetStepValue (1);
                    model.getOffImage().name = "Stop.png";
                    model.getOnImage().name = "Ready.png";

                    // Push buttons send 1: off, they are veiled.
                    if (XControlButtonComponent::getFamily (type) == XControlButtonComponent::actionFamily)
                        model.XsetValueField (1);

                    // The maximum turns the top row on and the minimum turns the bottom row off.
                    model.XupdateNetworkDSPValue (row == 0 ? 1 : 0);

                    placeWidget (*this, display, widgets, model);
                }
            }
        }

        ~ButtonTypeSheet() override
        {
            widgets.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffd8dde2));
            g.setColour (juce::Colours::black);
            g.setFont (12.0f);

            // One caption for each column serves both rows; y 155 is below the lower row, which
            // ends at 120.
            for (int type = 1; type <= 13; ++type)
                g.drawText ("Type " + juce::String (type), 20 + (type - 1) * 90, 155, 80, 14, juce::Justification::centred);
        }

    private:
        OperatingDisplay display { *this };
        juce::OwnedArray<XControlButtonComponent> models;
        juce::OwnedArray<XGUIControlButtonComponent> widgets;
    };

    /** The menu a right click opens on an operated slider bound to one parameter of a module: the
        third-party name items and the native control string. */
    class WidgetMenuSheet final : public MenuPanelSheet
    {
    public:
        WidgetMenuSheet() : MenuPanelSheet (260, 560)
        {
            XGUIStyle::XbuildSharedResources();
            // No type is set here, so the dial keeps the one it has after initialising.
            model.XobjectInitialize();
            model.setSize (60, 120);
            bindToPictureModule (model, 1);
            // The menu is built by a placed, available widget, so one is put on the sheet for a
            // moment even though it is not part of the picture.
            auto& widget = placeWidget (*this, display, widgets, model);

            // Turns the setting on until the constructor ends, then restores the old value, so
            // other sheets see the settings unchanged. The menu has to be built while this object
            // lives.
            const juce::ScopedValueSetter<bool> nativeStrings (XSystemSettings::XgetSystemSettings().nativeControlStringEnabled, true);
            juce::PopupMenu menu;
            widget.XbuildPopupMenu (menu);
            addMenu ("A right click on an operated slider", menu);
            // Only takes the widget off the sheet, so that the menu alone is drawn. The widgets
            // array still owns it.
            removeChildComponent (&widget);
        }

        ~WidgetMenuSheet() override
        {
            widgets.clear();
            XGUIStyle::XreleaseSharedResources();
        }

    private:
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", pictureModule };
        OperatingDisplay display { *this };
        // Held by value and declared before widgets, so it outlives the widget that points to it.
        XControlDialComponent model;
        juce::OwnedArray<XGUIControlDialComponent> widgets;
    };

    const ScreenshotRegistration widgetMenu ("views_control_widget_menu", [] { return std::make_unique<WidgetMenuSheet>(); });

    const ScreenshotRegistration dialTypes ("views_dial_types", [] { return std::make_unique<DialTypeSheet>(); });
    const ScreenshotRegistration buttonTypes ("views_button_types", [] { return std::make_unique<ButtonTypeSheet>(); });

    /** The four meter types at 70 % of 0..100, and LEDs below and above
        their threshold. */
    class MeterAndLedSheet final : public juce::Component
    {
    public:
        MeterAndLedSheet()
        {
            XGUIStyle::XbuildSharedResources();
            setSize (540, 230);

            struct Place { int type, x, y, w, h; };

            // Types 1 and 3 get tall areas of 50 by 150, types 2 and 4 wide ones of 180 by 60.
            for (const auto& p : { Place { 1, 20, 10, 50, 150 }, Place { 3, 90, 10, 50, 150 },
                                   Place { 2, 160, 10, 180, 60 }, Place { 4, 160, 100, 180, 60 } })
            {
                auto& model = *meters.add (std::make_unique<XControlMeterComponent>());
                model.XobjectInitialize();
                model.XsetPropertyValue (87, p.type);
                model.XsetPropertyValue (7, "lightsteelblue");
                model.XsetPropertyValue (9, "black");
                model.setPosition (p.x, p.y);
                model.setSize (p.w, p.h);
                bindToPictureModule (model, 1);

                placeWidget (*this, display, meterWidgets, model);
                // The value comes after the widget is placed, the reverse of the dial sheet. On
                // "Level", which runs 0..100, 70 is 70 %.
                model.XsetControlValue (70);
                captions.push_back ({ "Type " + juce::String (p.type), juce::Rectangle<int> (p.x, p.y + p.h + 2, p.w, 14) });
            }

            for (int i = 0; i < 2; ++i)
            {
                auto& model = *leds.add (std::make_unique<XControlLedComponent>());
                model.XobjectInitialize();
                model.XsetPropertyValue (7, "lightsteelblue");
                model.XsetPropertyValue (9, "black");
                // The threshold of 50 lies between the two values set below: 30 leaves the first
                // LED off, 60 lights the second.
                model.XsetPropertyValue (29, 50);
                model.XsetPropertyValue (30, i == 0 ? "red" : "lime");
                model.setPosition (370, 20 + i * 50);
                model.setSize (110, 30);
                bindToPictureModule (model, 1);

                placeWidget (*this, display, ledWidgets, model);
                model.XsetControlValue (i == 0 ? 30 : 60);
                // Each LED ends at 50 + i * 50, so its caption starts 2 lower. It is 130 wide, 20
                // more than the LED, to give the text room.
                captions.push_back ({ i == 0 ? "LED off (30 %)" : "LED on (60 %)",
                                      juce::Rectangle<int> (370, 52 + i * 50, 130, 14) });
            }
        }

        ~MeterAndLedSheet() override
        {
            // Both widget arrays are emptied before the style resources go; the models follow
            // later as members.
            meterWidgets.clear();
            ledWidgets.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffd8dde2));
            g.setColour (juce::Colours::black);
            g.setFont (12.0f);

            for (const auto& [text, area] : captions)
                g.drawText (text, area, juce::Justification::centred);
        }

    private:
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", pictureModule };
        OperatingDisplay display { *this };
        juce::OwnedArray<XControlMeterComponent> meters;
        juce::OwnedArray<XControlLedComponent> leds;
        juce::OwnedArray<XGUIControlMeterComponent> meterWidgets;
        juce::OwnedArray<XGUIControlLedComponent> ledWidgets;
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
    };

    const ScreenshotRegistration meterTypes ("views_meters_and_leds", [] { return std::make_unique<MeterAndLedSheet>(); });
}

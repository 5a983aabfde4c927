/*
 * Draws panel widgets in chosen states on four sheets and registers a factory function for each.
 * Every sheet is a PanelSheet, which owns the models and widgets and also plays the canvas editor
 * and display that the widgets expect around them. A factory creates a model with addModel(), sets
 * its properties, binding and value, and then calls addWidget(), which reads the model and places
 * the caption. Model settings therefore come before addWidget(), while presses, selection and
 * edits are applied to the finished widget. The bound controls share one small module definition
 * that the sheet loads for its lifetime.
 */
#include "ScreenshotRegistry.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/ControlDisplay.h"
#include "gui/views/XGUIControlCANControlComponent.h"
#include "gui/views/XGUIControlCTLTextBoxComponent.h"
#include "gui/views/XGUIControlCTLTextEditorComponent.h"
#include "gui/views/XGUIControlMiniControlComponent.h"
#include "gui/views/XGUIControlPelmaComponent.h"
#include "gui/views/XGUIControlPresetButtonComponent.h"
#include "gui/views/XGUIControlTextBoxComponent.h"
#include "gui/views/XGUIDrawingImageComponent.h"
#include "gui/views/XGUIDrawingLabelComponent.h"
#include "gui/views/XGUIDrawingLineComponent.h"
#include "gui/views/XGUIDrawingPageButtonComponent.h"
#include "gui/views/XGUIDrawingShapeComponents.h"
#include "gui/views/XGUIDrawingWebBrowserComponent.h"
#include "model/XDSPTavrinParameterID.h"
#include "panels/XControlCANControlComponent.h"
#include "panels/XControlMiniControlComponent.h"
#include "panels/XControlPelmaControlComponent.h"
#include "panels/XControlPresetButtonComponent.h"
#include "panels/XControlTextBoxComponent.h"
#include "panels/XDrawingEllipseComponent.h"
#include "panels/XDrawingImageComponent.h"
#include "panels/XDrawingLabelComponent.h"
#include "panels/XDrawingLineComponent.h"
#include "panels/XDrawingPageButtonComponent.h"
#include "panels/XDrawingRectangleComponent.h"
#include "panels/XDrawingWebBrowserComponent.h"

#include "XScopedDefinitionLibraries.h"

#include <vector>

namespace
{
    // Row numbers for XsetPropertyValue(). They have to agree with the rows the models use, and
    // nothing here checks that. The enum is unscoped so that the names convert to int, as the
    // loops over the browser rows rely on.
    enum Row { componentColourRow = 7, borderColourRow = 8, textColourRow = 9, fontSizeRow = 22, labelRow = 33,
               lineThicknessRow = 71, fillAreaRow = 72, lineTypeRow = 89, wallTypeRow = 175, pageNameRow = 21,
               pageLabelRow = 83, menuBarRow = 147, backRow = 148, forwardRow = 149, reloadRow = 150 };

    /** Module GAIN___0 of these pictures: 1 "Level" 0..100, 2 "Mute" 0..1. */
    const char* const panelPictureModule =
        "<DEFINITION ID=\"70\" NAME=\"GAIN___0\" DESC=\"Gain\">"
        "<DSP_PARAMETER ID=\"1\" NAME=\"Level\" VT=\"0\" D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"1\" MODTYPE=\"3\""
        " MINI_CONTROL_TYPE=\"MINI_CONTROL_DIAL\"/>"
        "<DSP_PARAMETER ID=\"2\" NAME=\"Mute\" VT=\"0\" D_MIN=\"0\" D_MAX=\"1\" D_STEP=\"1\" MODTYPE=\"3\""
        " MINI_CONTROL_TYPE=\"MINI_CONTROL_BUTTON\"/>"
        "</DEFINITION>";

    // Points a control at a parameter of GAIN___0: 1 is Level, 2 is Mute. The module name and type
    // 3 match panelPictureModule, so a change there has to be repeated here. Component and device
    // IDs are fixed, which means that controls bound to the same number share one parameter.
    void bind (XControlBaseComponent& control, int parameter, int dspType = 0)
    {
        auto id = std::make_unique<XDSPTavrinParameterID>();
        id->XsetModuleName ("GAIN___0");
        id->XsetParamID ((juce::uint8) parameter);
        id->XsetModType (3);
        id->XsetComponentID (12);
        id->XsetDeviceID (0xAB);
        id->XsetDSPType (dspType);
        // The update call takes a unique_ptr of the base class by reference, so the ID is moved
        // into a named pointer of that type first. Whatever the control leaves in held is deleted
        // when bind() returns.
        std::unique_ptr<XDSPParameterID> held (id.release());
        control.XupdateDSPParameterCache (held);
    }

    /**
        A panel page the pictures place their widgets and elements on, in
        operating or design mode, each with a caption below it. It owns the
        models and the widgets (the widgets go first).
    */
    class PanelSheet : public juce::Component,
                       public XBaseObject,
                       public XCanvasEditor,
                       public ControlDisplay
    {
    public:
        // The definition libraries are a member and are already loaded when this body runs. The
        // shared style resources are built here, before a model or widget can be added, and the
        // destructor releases them again.
        PanelSheet (int width, int height)
        {
            XGUIStyle::XbuildSharedResources();
            setSize (width, height);
        }

        ~PanelSheet() override
        {
            // Each widget was constructed with a pointer to its model, so the widgets must not
            // outlive the models. Both are cleared by hand because the members would otherwise be
            // destroyed after this body, when the style resources are already released.
            widgets.clear();
            models.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        /** A model of a class, initialised and placed, with the sheet's colours. */
        template <typename Model>
        Model& addModel (juce::Rectangle<int> area, const juce::String& colour = "lightsteelblue")
        {
            // The array stores base-class pointers, so the cast only restores the type just
            // created and cannot give null. The returned reference stays valid as more models are
            // added, because the array holds pointers and not the objects themselves.
            auto& model = *dynamic_cast<Model*> (models.add (std::make_unique<Model>()));
            model.XobjectInitialize();
            model.setPosition (area.getX(), area.getY());
            model.setSize (area.getWidth(), area.getHeight());
            // These are starting colours. A caller can override them afterwards, as the borderless
            // label does with its border and the page buttons do with their text.
            model.XsetPropertyValue (componentColourRow, colour);
            model.XsetPropertyValue (borderColourRow, "black");
            model.XsetPropertyValue (textColourRow, "black");
            return model;
        }

        /** The widget of a model in a mode, captioned. */
        template <typename Widget>
        Widget& addWidget (XComponent& model, int mode, const juce::String& caption)
        {
            auto& widget = *dynamic_cast<Widget*> (widgets.add (std::make_unique<Widget> (&model)));
            // The sheet is set as parent before the widget is initialised, so the widget can
            // already reach its canvas and display through it. Mode 1 is operating and 0 is
            // design.
            widget.XsetParentObject (this);
            widget.XobjectInitialize();
            widget.XsetOperatingMode (mode, 1);
            addAndMakeVisible (widget);
            widget.XrefreshFromDataModel();

            // Drawing elements such as labels and lines are not XGUIControlComponent objects, so
            // the cast gives null and they skip this step.
            if (auto* control = dynamic_cast<XGUIControlComponent*> (&widget))
                control->XcontrolStatusChanged (dynamic_cast<XControlBaseComponent*> (&model), true);

            // Uses the widget's bounds, so it has to follow the refresh from the model. A widget
            // at 20, 20 of size 140 x 30 ends at 50, and its caption gets x 0, y 52, width 180 and
            // height 14. The extra 20 on either side leave room for captions wider than the
            // widget.
            captions.push_back ({ caption, widget.getBounds().withY (widget.getBottom() + 2).withHeight (14).expanded (20, 0) });
            return widget;
        }

        // Makes up a single left click at 5, 5 inside the target, with no drag. The callers pass
        // it to mouseDown() and send no mouseUp(), so the widget stays in its pressed state for
        // the picture.
        static juce::MouseEvent pressAt (juce::Component& target)
        {
            const auto time = juce::Time::getCurrentTime();
            const juce::Point<float> at (5.0f, 5.0f);
            return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 1.0f,
                     0.0f, 0.0f, 0.0f, 0.0f, &target, &target, time, at, time, 1, false };
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffd8dde2));
            g.setColour (juce::Colours::black);
            g.setFont (12.0f);

            // JUCE paints child components after their parent, so a widget that reaches into a
            // caption's area covers it. Text too long for its area is shortened with an ellipsis.
            for (const auto& [text, area] : captions)
                g.drawText (text, area, juce::Justification::centredTop, true);
        }

        // The least a widget needs from its surroundings. The sheet is its own canvas, adding and
        // removing canvas children does nothing because addWidget() handles the component itself,
        // and lookups find nothing. The display reports operating mode 1 even for widgets that
        // were put in design mode.
        juce::Component& getCanvasComponent() override                  { return *this; }
        void addCanvasChild (XGUIComponent*) override {}
        void removeCanvasChild (XGUIComponent*) override {}
        XBaseObject* findChildByComponentID (juce::uint16) override     { return nullptr; }
        int getEditingMode() override                                   { return 0; }
        int getNumSelectedComponents() override                         { return 0; }
        void moveToDisplayPosition (XGUIComponent*, int) override {}
        int getDisplayOperatingMode() override                          { return 1; }

    private:
        // Declared ahead of the models and widgets so that it is constructed before them and
        // destroyed after them.
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", panelPictureModule };
        juce::OwnedArray<XComponent> models;
        juce::OwnedArray<juce::Component> widgets;
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
    };

    //==============================================================================
    /** The text boxes, the script editor and the preset widgets. */
    std::unique_ptr<juce::Component> makeTextAndPresetSheet()
    {
        auto sheet = std::make_unique<PanelSheet> (660, 420);

        auto& text = sheet->addModel<XControlTextBoxComponent> ({ 20, 20, 140, 30 }, "white");
        bind (text, 1);
        // The value is stored after the binding and before addWidget(), whose refresh then picks
        // it up from the model.
        text.XupdateNetworkDSPValue (juce::String ("Lobby"));
        sheet->addWidget<XGUIControlTextBoxComponent> (text, 1, "Text box");

        auto& hex = sheet->addModel<XControlCTLTextBoxComponent> ({ 190, 20, 140, 30 }, "white");
        hex.setTextValueType (4);
        hex.setHexConversion (2);
        bind (hex, 1);
        // Sent as a memory block and not as a string, so exactly these three bytes arrive, with no
        // terminator added.
        const juce::uint8 bytes[] = { 0x41, 0x42, 0x0D };
        hex.XupdateNetworkDSPValue (juce::MemoryBlock (bytes, sizeof (bytes)));
        sheet->addWidget<XGUIControlCTLTextBoxComponent> (hex, 1, "Bytes with CR: hex view");

        auto& address = sheet->addModel<XControlCTLTextBoxComponent> ({ 360, 20, 140, 30 }, "white");
        address.setTextValueType (5);
        bind (address, 1);
        address.XupdateNetworkDSPValue (juce::String ("192.168.1.20"));
        sheet->addWidget<XGUIControlCTLTextBoxComponent> (address, 1, "IPv4 address");

        auto& script = sheet->addModel<XControlCTLTextEditorComponent> ({ 20, 80, 420, 220 }, "white");
        bind (script, 1);
        script.XsetDataValueMode (1);
        // Each line break here is a backslash followed by the letter r, two characters, unlike the
        // real carriage return inserted into the document below.
        script.XupdateNetworkDSPValue (juce::String ("-- volume follows the level\\rlocal level = 40\\rprint(level)"));
        auto& editor = sheet->addWidget<XGUIControlCTLTextEditorComponent> (script, 1, "Script editor, online, edited");
        // Inserted at the end of the widget's own document once addWidget() has filled it, and not
        // through the model's value, which gives the edited state named in the caption.
        editor.getDocument().insertText (editor.getDocument().getNumCharacters(), "\r-- changed");

        // Returns the widget by reference so that the caller can go on to press it. The button's
        // own number and the current preset are separate arguments, and the picture depends on
        // whether they are equal.
        const auto presetButton = [&sheet] (juce::Rectangle<int> area, int number, const char* name, int current,
                                            const char* caption) -> auto&
        {
            auto& preset = sheet->addModel<XControlPresetButtonComponent> (area, "steelblue");
            preset.setPresetNumber ((juce::uint16) number);
            preset.setPresetName (name);
            preset.XsetValue (current);
            preset.XsetPropertyValue (textColourRow, "white");
            return sheet->addWidget<XGUIControlPresetButtonComponent> (preset, 1, caption);
        };

        // With 0 as the current value throughout, number 0 is the current preset, while 1 and 2
        // are not.
        presetButton ({ 480, 80, 100, 40 }, 0, "Morning", 0, "Current preset");
        presetButton ({ 480, 150, 100, 40 }, 1, "Evening", 0, "Another preset");
        auto& pressed = presetButton ({ 480, 220, 100, 40 }, 2, "Night", 0, "Pressed");
        pressed.mouseDown (PanelSheet::pressAt (pressed));

        auto& update = sheet->addModel<XControlPresetUpdateComponent> ({ 480, 300, 100, 40 }, "orange");
        sheet->addWidget<XGUIControlPresetUpdateComponent> (update, 1, "Preset update");
        return sheet;
    }

    // Constructed during static initialisation. It receives the function itself, so no sheet is
    // built until that function is called.
    const ScreenshotRegistration textAndPresetWidgets ("views_text_and_preset_widgets", makeTextAndPresetSheet);

    //==============================================================================
    /** CAN and mini-panel controls bound and unbound, and the wall-panel items. */
    std::unique_ptr<juce::Component> makeHardwarePanelSheet()
    {
        auto sheet = std::make_unique<PanelSheet> (700, 300);

        // There is no bind() call for this dial, which is what makes it the unbound case. The
        // widgets on this sheet are all in design mode, 0.
        auto& canDial = sheet->addModel<XControlCANDialComponent> ({ 20, 20, 80, 80 }, "dimgrey");
        sheet->addWidget<XGUIControlCANDialComponent> (canDial, 0, "CAN dial, unbound");

        auto& canButton = sheet->addModel<XControlCANButtonComponent> ({ 140, 20, 80, 80 }, "dimgrey");
        // Bound to Mute, and the one control here that passes a DSP type other than the default 0.
        bind (canButton, 2, 1);
        sheet->addWidget<XGUIControlCANButtonComponent> (canButton, 0, "CAN button, bound");

        auto& miniDial = sheet->addModel<XControlMiniDialComponent> ({ 260, 20, 80, 80 }, "dimgrey");
        bind (miniDial, 1);
        miniDial.XsetControlLabel ("Volume");
        sheet->addWidget<XGUIControlMiniDialComponent> (miniDial, 0, "Mini dial, bound");

        auto& miniButton = sheet->addModel<XControlMiniButtonComponent> ({ 380, 20, 80, 80 }, "dimgrey");
        // The label is set although the button has no binding, so the picture shows a labelled but
        // unbound control.
        miniButton.XsetControlLabel ("Mute");
        sheet->addWidget<XGUIControlMiniButtonComponent> (miniButton, 0, "Mini button, unbound");

        struct Item { int kind; const char* label; };
        int x = 20;

        // Six items of width 100 at steps of 112, which leaves gaps of 12: x runs 20, 132, 244,
        // 356, 468, 580, and the last one ends at 680 on a sheet 700 wide. A seventh would not
        // fit.
        for (const auto& item : { Item { 1, "Power" }, Item { 2, "Recall" }, Item { 3, "Volume" }, Item { 4, "Source" },
                                  Item { 5, "Talk" }, Item { 0, "Item 6" } })
        {
            auto& wall = sheet->addModel<XControlPelmaControlComponent> ({ x, 150, 100, 70 });
            // Kinds 3 and 4 are bound to Level and the others to Mute. That includes kind 0, so
            // the item captioned as unset lacks a kind but not a binding.
            bind (wall, item.kind == 3 || item.kind == 4 ? 1 : 2);
            wall.setItemKind (item.kind);
            wall.XsetControlLabel (item.label);
            sheet->addWidget<XGUIControlPelmaComponent> (wall, 0, item.kind == 0 ? "Wall item, unset" : "Wall item, type "
                                                                                                           + juce::String (item.kind));
            x += 112;
        }

        return sheet;
    }

    const ScreenshotRegistration hardwarePanelWidgets ("views_hardware_panel_widgets", makeHardwarePanelSheet);

    //==============================================================================
    /** Labels, pictures, shapes, page buttons and the web-browser frame. */
    std::unique_ptr<juce::Component> makeDrawingSheet()
    {
        auto sheet = std::make_unique<PanelSheet> (700, 360);

        auto& framed = sheet->addModel<XDrawingLabelComponent> ({ 20, 20, 120, 30 }, "lightyellow");
        framed.XsetPropertyValue (labelRow, "Main hall");
        framed.XsetPropertyValue (fontSizeRow, 16);
        sheet->addWidget<XGUIDrawingLabelComponent> (framed, 1, "Label, framed");

        auto& plain = sheet->addModel<XDrawingLabelComponent> ({ 170, 20, 120, 30 }, "transparentBlack");
        // Replaces the black border that addModel() set. The fill was already made transparent
        // through the colour argument.
        plain.XsetPropertyValue (borderColourRow, "transparentBlack");
        plain.XsetPropertyValue (labelRow, "Lobby");
        plain.XsetPropertyValue (fontSizeRow, 16);
        sheet->addWidget<XGUIDrawingLabelComponent> (plain, 1, "Label, no border");

        auto& picture = sheet->addModel<XDrawingImageComponent> ({ 320, 20, 60, 60 });
        sheet->addWidget<XGUIDrawingImageComponent> (picture, 1, "Picture, blank");

        // The fill property is left alone here and switched on for the next rectangle, so the two
        // show outline against filled. The ellipses below form the same pair.
        auto& open = sheet->addModel<XDrawingRectangleComponent> ({ 410, 20, 100, 60 });
        open.XsetPropertyValue (lineThicknessRow, 3);
        sheet->addWidget<XGUIDrawingRectangleComponent> (open, 1, "Rectangle");

        auto& filled = sheet->addModel<XDrawingRectangleComponent> ({ 540, 20, 100, 60 });
        filled.XsetPropertyValue (fillAreaRow, true);
        sheet->addWidget<XGUIDrawingRectangleComponent> (filled, 1, "Rectangle, filled");

        auto& ring = sheet->addModel<XDrawingEllipseComponent> ({ 20, 110, 100, 60 });
        ring.XsetPropertyValue (lineThicknessRow, 3);
        sheet->addWidget<XGUIDrawingEllipseComponent> (ring, 1, "Ellipse");

        auto& disc = sheet->addModel<XDrawingEllipseComponent> ({ 150, 110, 100, 60 });
        disc.XsetPropertyValue (fillAreaRow, true);
        sheet->addWidget<XGUIDrawingEllipseComponent> (disc, 1, "Ellipse, filled");

        auto& page = sheet->addModel<XDrawingPageButtonComponent> ({ 280, 110, 100, 40 }, "steelblue");
        page.XsetPropertyValue (pageNameRow, "Lobby");
        page.XsetPropertyValue (textColourRow, "white");
        sheet->addWidget<XGUIDrawingPageButtonComponent> (page, 1, "Page button");

        // Has a label as well as a page name, whereas the button before it has just the name, so
        // both sources of button text are covered.
        auto& pressedPage = sheet->addModel<XDrawingPageButtonComponent> ({ 410, 110, 100, 40 }, "steelblue");
        pressedPage.XsetPropertyValue (pageNameRow, "Stage");
        pressedPage.XsetPropertyValue (pageLabelRow, "To the stage");
        pressedPage.XsetPropertyValue (textColourRow, "white");
        auto& pressed = sheet->addWidget<XGUIDrawingPageButtonComponent> (pressedPage, 1, "Named, pressed");
        pressed.mouseDown (PanelSheet::pressAt (pressed));

        auto& selected = sheet->addModel<XDrawingRectangleComponent> ({ 540, 110, 100, 40 });
        selected.XsetPropertyValue (fillAreaRow, true);
        // Put in design mode, unlike the rest of this sheet, and selected after addWidget() has
        // finished its refresh.
        sheet->addWidget<XGUIDrawingRectangleComponent> (selected, 0, "Selected in design").XsetSelected (true);

        auto& browser = sheet->addModel<XDrawingWebBrowserComponent> ({ 20, 200, 240, 130 }, "white");

        // Turns on the menu bar and its three buttons. The narrow browser below gets the same four
        // settings at 100 wide instead of 240, to show how they fit, and the last browser sets
        // none of them.
        for (int row : { menuBarRow, backRow, forwardRow, reloadRow })
            browser.XsetPropertyValue (row, true);

        sheet->addWidget<XGUIDrawingWebBrowserComponent> (browser, 1, "Web browser with its buttons");

        auto& narrow = sheet->addModel<XDrawingWebBrowserComponent> ({ 290, 200, 100, 130 }, "white");

        for (int row : { menuBarRow, backRow, forwardRow, reloadRow })
            narrow.XsetPropertyValue (row, true);

        sheet->addWidget<XGUIDrawingWebBrowserComponent> (narrow, 1, "100 wide");

        auto& bare = sheet->addModel<XDrawingWebBrowserComponent> ({ 420, 200, 140, 130 }, "white");
        sheet->addWidget<XGUIDrawingWebBrowserComponent> (bare, 1, "Without menu");
        return sheet;
    }

    const ScreenshotRegistration drawingElements ("views_drawing_elements", makeDrawingSheet);

    /** The sixteen line types, and a thick arrow. */
    std::unique_ptr<juce::Component> makeLineSheet()
    {
        auto sheet = std::make_unique<PanelSheet> (620, 380);

        for (int type = 1; type <= 16; ++type)
        {
            // Lays the types out four to a row. Type 7 gives column 2 and row 1, so its line
            // starts at x 320, y 90. The last row ends at 290 and its captions at 306, just above
            // the thick line at 315.
            const int column = (type - 1) % 4, row = (type - 1) / 4;
            auto& line = sheet->addModel<XDrawingLineComponent> ({ 20 + column * 150, 15 + row * 75, 110, 50 });
            line.XsetPropertyValue (lineTypeRow, type);
            line.XsetPropertyValue (lineThicknessRow, 2);
            sheet->addWidget<XGUIDrawingLineComponent> (line, 1, "Type " + juce::String (type));
        }

        // Repeats type 4 at four times the thickness used in the grid, so that the line's ends can
        // be compared at both sizes.
        auto& thick = sheet->addModel<XDrawingLineComponent> ({ 20, 315, 260, 40 });
        thick.XsetPropertyValue (lineTypeRow, 4);
        thick.XsetPropertyValue (lineThicknessRow, 8);
        sheet->addWidget<XGUIDrawingLineComponent> (thick, 1, "Type 4, thickness 8");
        return sheet;
    }

    const ScreenshotRegistration drawingLines ("views_drawing_lines", makeLineSheet);
}

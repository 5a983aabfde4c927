#include "ScreenshotRegistry.h"
#include "gui/canvas/CanvasDragState.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/ControlDisplay.h"
#include "gui/views/XGUIControlComponent.h"
#include "gui/widgets/XDragAndDropData.h"
#include "panels/XControlDialComponent.h"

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
            XGUIStyle::XbuildSharedResources();
            setSize (560, 150);

            addWidget ("Design", 20, 0);
            auto& hovered = addWidget ("Drop", 150, 0);
            addWidget ("Selected", 280, 0).XsetSelected (true);
            auto& blocked = addWidget ("Blocked", 410, 1);

            dragged.add (&blocked);
            auto* payload = new XDragAndDropData (CanvasDragState::componentsDragKind);
            payload->XsetObject (&dragged);
            const juce::DragAndDropTarget::SourceDetails details (juce::var (payload), &blocked, {});

            if (auto* design = hovered.getShownOverlay (XControlSelectThumb::design))
                design->isInterestedInDragSource (details);
        }

        ~ControlWidgetSheet() override
        {
            widgets.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffd8dde2));
            g.setColour (juce::Colours::black);
            g.setFont (13.0f);

            for (int i = 0; i < captions.size(); ++i)
                g.drawText (captions[i], 20 + 130 * i, 120, 110, 16, juce::Justification::centred);
        }

        juce::Component& getCanvasComponent() override                  { return *this; }
        void addCanvasChild (XGUIComponent*) override {}
        void removeCanvasChild (XGUIComponent*) override {}
        XBaseObject* findChildByComponentID (juce::uint16) override     { return nullptr; }
        int getEditingMode() override                                   { return 1; }
        int getNumSelectedComponents() override                         { return 1; }
        void moveToDisplayPosition (XGUIComponent*, int) override {}
        int getDisplayOperatingMode() override                          { return 1; }

    private:
        XGUIControlComponent& addWidget (const juce::String& caption, int x, int mode)
        {
            auto& model = *models.add (std::make_unique<XControlDialComponent>());
            model.XobjectInitialize();
            model.setPosition (x, 20);
            model.setSize (110, 90);

            auto& widget = *widgets.add (std::make_unique<XGUIControlComponent> (&model));
            widget.XsetParentObject (this);
            widget.XobjectInitialize();
            widget.XsetOperatingMode (mode, 1);
            addAndMakeVisible (widget);
            widget.XrefreshFromDataModel();

            auto& label = *labels.add (std::make_unique<juce::Label> (juce::String(), "-12.5 dB"));
            label.setJustificationType (juce::Justification::centred);
            label.setColour (juce::Label::textColourId, juce::Colours::black);
            label.setColour (juce::Label::backgroundColourId, juce::Colours::lightsteelblue);
            label.setBounds (10, 30, 90, 30);
            widget.addAndMakeVisible (label);
            widget.XrebuildControlChildren();

            captions.add (caption);
            return widget;
        }

        // The widgets go before their models; the labels after the widgets.
        juce::OwnedArray<juce::Label> labels;
        juce::OwnedArray<XControlDialComponent> models;
        juce::OwnedArray<XGUIControlComponent> widgets;
        juce::Array<XGUIComponent*> dragged;
        juce::StringArray captions;
    };

    const ScreenshotRegistration controlWidgets ("views_control_widget_overlays",
                                                 [] { return std::make_unique<ControlWidgetSheet>(); });
}

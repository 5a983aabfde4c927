/*
 * Draws four named components and a rectangle on one canvas and registers the sheet as a
 * screenshot. The sheet is the JUCE parent, the parent object and the canvas editor of its
 * components, so no real editor is needed. Its constructor builds the shared style resources, then
 * a model and a component for each state; the destructor takes the components down before those
 * resources. The editor queries answer with constants that suit the picture.
 */
#include "ScreenshotRegistry.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUINamedComponent.h"
#include "gui/canvas/XGUIRectangle.h"
#include "gui/canvas/XGUIStyle.h"
#include "model/XNamedComponent.h"

namespace
{
    /** A canvas with named components in each display state (unselected,
        selected with its thumbs, highlighted, selected while moving) and a
        rubber band being dragged. It is the editor the components find
        through their parent, so the thumbs land on it. */
    class NamedComponentSheet final : public juce::Component,
                                      public XBaseObject,
                                      public XCanvasEditor
    {
    public:
        NamedComponentSheet()
        {
            // This has to come first, because addComponent() fetches its picture from the shared
            // images.
            XGUIStyle::XbuildSharedResources();
            setSize (640, 230);

            addComponent ("Unselected", 20, false);
            addComponent ("Selected", 170, true);
            addComponent ("Highlighted", 320, false).XsetHighlighted (true);
            addComponent ("Moving", 470, true).XbeginMove();

            band.XsetOutline (juce::Colours::blue, 1.0f);
            addAndMakeVisible (band);
            band.XsetRectangle (150, 150, 200, 60);
        }

        ~NamedComponentSheet() override
        {
            // Member destructors run after this body, so the components are cleared by hand while
            // the shared resources still exist.
            components.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffd8dde2));
            g.setColour (juce::Colours::black);
            g.setFont (12.0f);
            // Children paint after their parent, so the band is drawn over this label.
            g.drawText ("Rubber band", 160, 185, 180, 14, juce::Justification::centredLeft);
        }

        juce::Component& getCanvasComponent() override                     { return *this; }
        void addCanvasChild (XGUIComponent*) override {}
        void removeCanvasChild (XGUIComponent*) override {}
        XBaseObject* findChildByComponentID (juce::uint16) override      { return nullptr; }
        int getEditingMode() override                                      { return 1; }
        // Matches the two components added with selected set to true, "Selected" and "Moving".
        int getNumSelectedComponents() override                            { return 2; }
        void moveToDisplayPosition (XGUIComponent*, int) override {}

    private:
        // Returns a reference so that the caller can add a further state. It stays good as more
        // are added, since the array holds pointers and growing it does not move the components.
        XGUINamedComponent& addComponent (const juce::String& name, int x, bool selected)
        {
            auto& model = *models.add (std::make_unique<XNamedComponent>());
            model.XobjectInitialize();
            model.XsetName (name);
            model.XsetPropertyValue (7, "steelblue");
            model.setPosition (x, 20);
            model.setSize (130, 110);

            auto& component = *components.add (std::make_unique<XGUINamedComponent> (&model));
            component.XsetParentObject (this);
            component.XobjectInitialize();
            component.setPicture (XGUIStyle::getImage (XGUIStyle::SharedImage::deviceDante));
            addAndMakeVisible (component);
            // Position and size were set on the model alone, so the component is refreshed from it
            // before its selection is applied.
            component.XrefreshFromDataModel();
            component.XsetSelected (selected);
            return component;
        }

        // The components go before their models.
        juce::OwnedArray<XNamedComponent> models;
        juce::OwnedArray<XGUINamedComponent> components;
        XGUIRectangle band;
    };

    const ScreenshotRegistration namedComponents ("canvas_named_components",
                                                  [] { return std::make_unique<NamedComponentSheet>(); });
}

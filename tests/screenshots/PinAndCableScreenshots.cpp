/*
 * Builds two pictures of the schematic canvas for the screenshot registry: one of modules and a
 * card device with their pins during a drag, and one of cables in various routes and states. A
 * common canvas class registers the object classes, creates models in a container, wraps them in
 * views and joins views by pin index. The two sheets set up their whole scene in the constructor,
 * so a sheet is ready to paint once it is made. The pin sheet also fills the shared drag state and
 * has to empty it again.
 */
#include "ScreenshotCanvas.h"
#include "ScreenshotRegistry.h"
#include "XLinkTestObjects.h"
#include "XScopedClassRegistration.h"
#include "XScopedDefinitionLibraries.h"

#include "gui/canvas/CanvasDragState.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUICardConnectivityComponent.h"
#include "gui/canvas/XGUIConnectivityComponent.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUILink.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XCardConnectivityComponent.h"
#include "model/XModelClasses.h"
#include "model/XSharedConstantTables.h"

#include <map>

namespace
{
    /** A pin with a look for the drop highlight, as the schematic pin kinds
        give one: a yellow frame while a drag offers it as a partner. */
    class LitPin final : public XGUIIO
    {
    public:
        using XGUIIO::XGUIIO;

        // Draws the ordinary pin first, so that the yellow frame lies on top of it.
        void paint (juce::Graphics& g) override
        {
            XGUIIO::paint (g);

            if (XisDropHighlighted())
            {
                g.setColour (juce::Colours::yellow);
                g.drawRect (getLocalBounds(), 2);
            }
        }
    };

    XObjectClassRegistry::XCreator pinCreator()
    {
        return [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            // The context arrives as a void pointer, so it is cast back to XBaseObject before the
            // dynamic_cast can look for the component. A context of another kind gives the pin a
            // null component.
            return std::make_unique<LitPin> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
        };
    }

    /** A card device of a rack definition, with the device point names. */
    class PictureCardDevice final : public XCardConnectivityComponent
    {
    public:
        void XobjectInitialize() override
        {
            XCardConnectivityComponent::XobjectInitialize();
            setIOElementNames (XSharedConstants::XgetDeviceIOElementNames());
        }
    };

    constexpr int limitedRack = 701009;
    constexpr int audioIn4 = 600101;

    // The board's ID equals audioIn4 and its NAME is the text the rack gives as SLOT_TYPE. Two
    // boards of 4 points come to 8, which is the rack's MAX_ANALOG_IN.
    const char* const boards =
        "<DEFINITION ID=\"600101\" NAME=\"AIN4\" DESC=\"Audio In 4\" IOFIX=\"TRUE\" CARD_MODULE_ID=\"65527\" NUM_OF_POINTS=\"4\">"
        "<IO G_3_T_4_IN=\"4\"/></DEFINITION>";

    const char* const racks =
        "<DEFINITION ID=\"701009\" NAME=\"Limited Rack\" DESC=\"Limited Rack\" IOCARD_CONFIGURABLE=\"TRUE\""
        " IOCARD_MAX=\"4\" SLOT_TYPE=\"AIN4\" MAX_ANALOG_IN=\"8\" MAX_ANALOG_OUT=\"8\"/>";

    /**
        A canvas that is its own editor: modules (plain test components in a
        container the links join through), their views, found by component
        identifier, and the cables the pins make on it.
    */
    class CanvasSheet : public ScreenshotCanvas
    {
    public:
        CanvasSheet (int width, int height)
            : ScreenshotCanvas (width, height)
        {
            // A static local is initialised once, so further sheets do not run the registration
            // again.
            static const bool classesRegistered = []
            {
                XregisterModelClasses();
                XregisterCanvasClasses();
                return true;
            }();
            juce::ignoreUnused (classesRegistered);
        }

        // The views are deleted here, not left to the base class: the container with the models is
        // a member of this class and would be gone by the time the base destructor runs.
        ~CanvasSheet() override         { deleteViews(); }

    protected:
        /** A module with plain points, its labels, and its view. */
        XGUIConnectivityComponent& addModule (const juce::String& name, juce::Rectangle<int> bounds,
                                              const juce::StringArray& inputs, const juce::StringArray& outputs)
        {
            // The container keeps the model and the raw pointer serves to fill it. Points, name
            // and bounds are set before show(), so the view is initialised from a finished model.
            auto* model = container.add (createObjectAs<XTestConnectable> (XLinkFixture::componentTypeID, &container));

            for (const auto& label : inputs)
                model->addPoint (XIO::plainPointTypeID, XIO::input)->xsetLabel (label);

            for (const auto& label : outputs)
                model->addPoint (XIO::plainPointTypeID, XIO::output)->xsetLabel (label);

            model->XsetName (name);
            model->XsetPropertyValue (7, "steelblue");
            model->setPosition (bounds.getX(), bounds.getY());
            model->setSize (bounds.getWidth(), bounds.getHeight());
            return show (*views.add (std::make_unique<XGUIModuleConnectivityComponent> (model)), *model);
        }

        // Sets the parent before XobjectInitialize(), so the view can already reach this sheet
        // while it initialises.
        XGUIConnectivityComponent& show (XGUIConnectivityComponent& view, XConnectivityComponent& model)
        {
            view.XsetParentObject (this);
            view.XobjectInitialize();
            return addView (view, model);
        }

        // The registrations are declared before the container. Members are destroyed in reverse
        // order, so the models go while their classes are still registered.
        XScopedClassRegistration points { "XIO", makePlainCreator<XIO>() };
        XScopedClassRegistration links { "XLink", makePlainCreator<XLink>() };
        XScopedClassRegistration modules { "XSystemComponent", makePlainCreator<XTestConnectable>() };
        XScopedClassRegistration pins { "XGUIIO", pinCreator() };
        XFakeLinkedContainer container;
    };

    //==============================================================================
    /** A module with labelled pins, a card device with its slot labels, and a
        drag of three outputs hovering over an input, its partners lit. */
    class PinSheet final : public CanvasSheet
    {
    public:
        PinSheet() : CanvasSheet (680, 330)
        {
            addModule ("Mixer", { 20, 20, 170, 90 }, { "Mic 1", "Mic 2", "Line L", "Line R" }, { "Main L", "Main R" });

            auto& source = addModule ("Source", { 260, 20, 120, 90 }, {}, { "Out 1", "Out 2", "Out 3" });
            auto& target = addModule ("Target", { 480, 20, 120, 120 }, { "In 1", "In 2", "In 3", "In 4", "In 5", "In 6" }, {});

            // The three selected outputs are what the simulated drag carries.
            for (int i = 0; i < 3; ++i)
                source.XgetOutputIO (i)->XsetSelected (true);

            // This list is shared by the whole canvas code, so it is emptied before use to keep
            // out pins of an earlier picture. The payload gets the address of the list, so the
            // list has to stay filled while the payload is in use.
            auto& dragged = CanvasDragState::getDraggedPins();
            dragged.clear();
            source.XgetSelectedIOPointInfo (XIO::output);
            auto* payload = new XDragAndDropData (CanvasDragState::pinsDragKind);
            payload->XsetObject (&dragged);
            // Asking the pin directly takes the place of a real mouse drag hovering over "In 2".
            // The answer is ignored, as the picture needs only the highlights the query leaves
            // behind. The payload is reference counted through the juce::var, so nothing deletes
            // it by hand.
            target.XgetInputIO (1)->isInterestedInDragSource ({ juce::var (payload), source.XgetOutputIO (0), {} });

            auto* device = container.add (createObjectAs<PictureCardDevice> (limitedRack, &container));
            // Only slots 0 and 2 of the rack's four get a card, so the picture shows filled and
            // empty slots in turn.
            device->XsetSlotCardByID (0, audioIn4);
            device->XsetSlotCardByID (2, audioIn4);
            device->XsetName ("Rack");
            device->setPosition (20, 160);
            device->setSize (220, 150);
            show (*views.add (std::make_unique<XGUICardConnectivityComponent> (device)), *device);
        }

        // The shared lists hold raw pointers to pins of this sheet. They are emptied here because
        // the base destructor deletes the views next, and the flags are reset first while the list
        // can still be walked.
        ~PinSheet() override
        {
            for (auto* pin : CanvasDragState::getHighlightedPins())
                pin->XsetDropHighlight (false);

            CanvasDragState::getHighlightedPins().clear();
            CanvasDragState::getDraggedPins().clear();
        }

    private:
        // Members are built before the constructor body runs, so the rack and board definitions
        // are in place when the body creates the device by its ID.
        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinIOBoardConf_xml", boards }, { "TavrinDravikDeviceComponentConf_xml", racks } } };
        XScopedClassRegistration devices { "XDravikDSPDevice", makePlainCreator<PictureCardDevice>() };
        XScopedClassRegistration cardPoints { "XSystemAudioIO", makePlainCreator<XIO>() };
        XScopedClassRegistration cardPins { "XGUISystemAudioIO", pinCreator() };
    };

    //==============================================================================
    /** Cables: straight, two, four and six bends, one selected with its
        thumbs, a tagged pair and one marked as lying on a signal loop. */
    class CableSheet final : public CanvasSheet
    {
    public:
        CableSheet() : CanvasSheet (880, 570)
        {
            // Equal anchor heights put both modules, and so their single pins, at the same height,
            // which gives a straight cable. The next one drops from 150 to 220 and needs bends.
            connect (sourceAt ({ 100, 50 }, "Straight"), 0, destinationAt ({ 300, 50 }), 0);
            connect (sourceAt ({ 100, 150 }, "Two bends"), 0, destinationAt ({ 300, 220 }), 0);
            connect (sourceAt ({ 300, 330 }, "Four bends"), 0, destinationAt ({ 100, 440 }), 0);

            // The cable starts with two bends, since its ends differ in height, and each insertion
            // adds two more: 2 + 2 + 2 = 6. The second pair starts at height 100, which the first
            // pair introduced, so the order matters. The path is updated once both are in.
            auto* six = connect (sourceAt ({ 500, 50 }, "Six bends"), 0, destinationAt ({ 800, 160 }), 0);
            six->XinsertBend ({ 650, 160 }, { 650, 100 });
            six->XinsertBend ({ 590, 100 }, { 590, 130 });
            six->XupdatePathPosition();

            // Selected as an editor selects a cable it is asked to.
            auto* selected = connect (sourceAt ({ 500, 230 }, "Selected"), 0, destinationAt ({ 700, 290 }), 0);
            selected->XsetAllBendsSelected (true);
            selected->XsetSelected (true);

            auto* tagged = connect (sourceAt ({ 500, 370 }, "Tagged"), 0, destinationAt ({ 800, 440 }), 0);
            // The tag is set on the model, so the view has to fetch it and then lay out its path
            // again before it shows.
            dynamic_cast<XLink*> (tagged->XgetDataModel())->XsetLinkTag (true, "Mix");
            tagged->XobtainDataFromModel();
            tagged->XupdatePathPosition();

            // The highlight is switched on by hand, as these two modules form no loop.
            connect (sourceAt ({ 100, 530 }, "Loop"), 0, destinationAt ({ 300, 530 }), 0)->XsetLoopHighlight (true);
        }

    private:
        XGUIConnectivityComponent& sourceAt (juce::Point<int> anchor, const juce::String& name)
        {
            // The module ends 5 pixels left of the anchor: for (100, 50) it covers x 15 to 95 and
            // y 5 to 65. destinationAt() uses the same offset of 45 in height, so equal anchors
            // line up.
            return addModule (name, { anchor.x - 85, anchor.y - 45, 80, 60 }, {}, { "" });
        }

        XGUIConnectivityComponent& destinationAt (juce::Point<int> anchor)
        {
            return addModule ("In", { anchor.x, anchor.y - 45, 60, 60 }, { "" }, {});
        }
    };

    // These objects register their factories during static initialisation. The sheet itself is
    // made only when the factory is called.
    const ScreenshotRegistration pinSheet ("canvas_pins", [] { return std::make_unique<PinSheet>(); });
    const ScreenshotRegistration cableSheet ("canvas_cables", [] { return std::make_unique<CableSheet>(); });
}

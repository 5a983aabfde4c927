/*
 * Draws the system view's pins, cables, Dante routing matrix and device blocks on canvases that
 * act as their own editors. SystemSheet supplies the common path: create a model in the fake
 * container, give it points, place it, show a view for it, and then connect two models through
 * their pins. Each derived sheet runs that path in its constructor with its own models and states.
 * Both ends have their views before connect is called, and a link changed afterwards needs its
 * view refreshed by hand.
 */
#include "ScreenshotCanvas.h"
#include "ScreenshotRegistry.h"
#include "XFakeDiscoveredDevice.h"
#include "XLinkTestObjects.h"
#include "XScopedClassRegistration.h"
#include "XScopedDefinitionLibraries.h"

#include "containers/XBaseDevice.h"
#include "containers/XContainerClasses.h"
#include "containers/XDanteConnectionListener.h"
#include "containers/XSystemComponent.h"
#include "containers/XSystemIO.h"
#include "containers/XSystemLink.h"
#include "devices/XDeviceClasses.h"
#include "devices/XGenericDevice.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIConnectivityComponent.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/canvas/XGUISystemDanteConnectionDetailIO.h"
#include "gui/canvas/XGUISystemComponent.h"
#include "gui/canvas/XGUISystemLink.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "gui/views/XSystemViewClasses.h"
#include "model/XModelClasses.h"
#include "model/XModuleConnectivityComponent.h"

#include <map>

namespace
{
    /** A canvas that is its own editor, with system components made of real
        system-view points, their views and the cables the pins make. */
    class SystemSheet : public ScreenshotCanvas
    {
    public:
        SystemSheet (int width, int height)
            : ScreenshotCanvas (width, height)
        {
            static const bool classesRegistered = []
            {
                XregisterModelClasses();
                XregisterContainerClasses();
                XregisterCanvasClasses();
                return true;
            }();
            juce::ignoreUnused (classesRegistered);
        }

        // The views are held by the base class, which is destroyed after this class's members.
        // Without this call they would outlive container and the models in it that they show.
        ~SystemSheet() override         { deleteViews(); }

    protected:
        // Creates a component with inputs points first and outputs points after them, all of one
        // pointType. The container keeps the object, so the reference lasts as long as the sheet's
        // container.
        XTestConnectable& addComponent (const juce::String& name, juce::Rectangle<int> bounds, int pointType,
                                        int inputs, int outputs)
        {
            auto* model = container.add (createObjectAs<XTestConnectable> (XLinkFixture::componentTypeID, &container));

            for (int i = 0; i < inputs; ++i)
                model->addPoint (pointType, XIO::input);

            for (int i = 0; i < outputs; ++i)
                model->addPoint (pointType, XIO::output);

            place (*model, name, bounds);
            return *model;
        }

        // Kept apart from addComponent because DanteMatrixSheet creates its devices itself but
        // gives them their name, look and bounds in the same way.
        static void place (XTestConnectable& model, const juce::String& name, juce::Rectangle<int> bounds)
        {
            model.XsetName (name);
            model.XsetPropertyValue (7, "steelblue");
            model.setPosition (bounds.getX(), bounds.getY());
            model.setSize (bounds.getWidth(), bounds.getHeight());
        }

        template <typename ViewType = XGUIModuleConnectivityComponent>
        XGUIConnectivityComponent& show (XConnectivityComponent& model)
        {
            auto& view = *views.add (std::make_unique<ViewType> (&model));
            // The canvas stands in as the view's parent object, and that has to be set before
            // XobjectInitialize so that the view can find its editor while it sets itself up.
            view.XsetParentObject (this);
            view.XobjectInitialize();
            return addView (view, model);
        }

        XScopedClassRegistration modules { "XSystemComponent", makePlainCreator<XTestConnectable>() };
        XFakeLinkedContainer container;
    };

    //==============================================================================
    /** Every system pin kind in four states: unconnected, connected, selected
        and drop target. */
    class SystemPinSheet final : public SystemSheet
    {
    public:
        SystemPinSheet() : SystemSheet (620, 700)
        {
            const std::pair<const char*, int> kinds[] = {
                { "Audio", XSystemAudioIO::typeID }, { "Logic", XSystemLogicIO::typeID },
                { "Control", XSystemControlIO::typeID }, { "Net audio", XSystemNetworkAudioIO::typeID },
                { "Net logic", XSystemNetworkLogicIO::typeID }, { "Net control", XSystemNetworkControlIO::typeID },
                { "RS232", XSystemRS232IO::typeID }, { "RS485", XSystemRS485IO::typeID },
                { "Pot", XSystemPotIO::typeID }, { "Ethernet", XSystemEthernetIO::typeID },
            };

            // The count must equal the number of entries in kinds. An eleventh would also need a
            // taller sheet: its row would start at y 695, and the sheet is 700 high.
            for (int i = 0; i < 10; ++i)
            {
                // Two columns 300 apart and rows of 135. For example, i = 5 gives x = 320 and y =
                // 20 + 2 * 135 = 290, and its partner stands at x = 520.
                const int x = 20 + (i % 2) * 300, y = 20 + (i / 2) * 135;
                auto& model = addComponent (kinds[i].first, { x, y, 110, 110 }, kinds[i].second, 0, 4);
                auto& partner = addComponent ("", { x + 200, y, 60, 110 }, kinds[i].second, 4, 0);
                auto& view = show (model);
                show (partner);
                // The four outputs carry the four states, counted from 0: pin 0 is left alone, pin
                // 1 gets this cable, pin 2 is selected and pin 3 is the drop target.
                connect (model, 1, partner, 1, view);
                view.XgetOutputIO (2)->XsetSelected (true);
                view.XgetOutputIO (3)->XsetDropHighlight (true);
            }
        }
    };

    //==============================================================================
    /** System cables: labels, a named colour, a network cable, a selected
        one and a label left of its start. */
    class SystemCableSheet final : public SystemSheet
    {
    public:
        SystemCableSheet() : SystemSheet (640, 520)
        {
            cable ("ID only", 20, XSystemAudioIO::typeID, "12", "", "");
            cable ("Type and ID", 90, XSystemAudioIO::typeID, "12", "CAT5", "");
            cable ("Yellow", 160, XSystemAudioIO::typeID, "", "XLR", "yellow");
            cable ("Network", 230, XSystemNetworkAudioIO::typeID, "3", "CAT6", "");
            cable ("Selected", 300, XSystemControlIO::typeID, "7", "", "")->XsetSelected (true);

            // Leaving to the left, then down and across: the label moves left of the start.
            auto* left = cable ("Bent left", 380, XSystemAudioIO::typeID, "9", "", "", 60);
            // The cast is dereferenced without a check. It holds because cable has already cast
            // the same data model to XSystemLink.
            auto& link = *dynamic_cast<XSystemLink*> (left->XgetDataModel());
            const auto start = left->getSourceAnchor(), end = left->getDestAnchor();
            link.XsetPathStyle (2);
            // Both bends share x 120, which is 40 left of the source box at 160. The first takes
            // the height of the start and the second that of the end, so the path runs level,
            // straight down and level again.
            link.setBendPoint (0, { 120, start.y });
            link.setBendPoint (1, { 120, end.y });
            left->XrefreshFromDataModel();
        }

    private:
        XGUISystemLink* cable (const juce::String& name, int y, int pointType, const juce::String& id,
                               const juce::String& type, const juce::String& colour, int drop = 0)
        {
            auto& from = addComponent (name, { 160, y, 110, 60 }, pointType, 0, 1);
            // The drop moves only the target down. The bent cable starts in the row at 380 with a
            // drop of 60, so its target spans 440 to 500 in the 520 high sheet.
            auto& to = addComponent ("", { 470, y + drop, 80, 60 }, pointType, 1, 0);
            auto& fromView = show (from);
            show (to);
            auto* made = dynamic_cast<XGUISystemLink*> (connect (from, 0, to, 0, fromView));
            auto& link = *dynamic_cast<XSystemLink*> (made->XgetDataModel());
            link.XsetPropertyValue (XSystemLink::cableIDRow, id);
            link.XsetPropertyValue (XSystemLink::cableTypeRow, type);
            link.XsetPropertyValue (XSystemLink::cableColourRow, colour);
            // The view was made before the cable rows were written to the link, so it has to read
            // the model again to show its label and colour.
            made->XrefreshFromDataModel();
            return made;
        }
    };

    //==============================================================================
    /** A Dante device as the routing view shows it. */
    class DanteDevice final : public XTestConnectable,
                              public XBaseDevice,
                              public DanteConnectionDetailDevice
    {
    public:
        // Qualified with XBaseObject so that the inherited implementation answers, since an
        // unqualified call would run this override again without end.
        juce::uint16 XgetComponentID() const override      { return XBaseObject::XgetComponentID(); }
        // The listener methods do nothing, so no view hears of route changes from this device.
        // That is why the sheet refreshes its links itself.
        void addConnectionListener (XDanteConnectionListener*) override {}
        void removeConnectionListener (XDanteConnectionListener*) override {}
    };

    class MatrixView final : public XGUIConnectivityComponent
    {
    public:
        // The layout is chosen in the constructor so that it is settled before show calls
        // XobjectInitialize. Inputs and outputs both use the matrix side.
        explicit MatrixView (XComponent* dataModel) : XGUIConnectivityComponent (dataModel)
        {
            setPinSides (ConnectivityPinLayout::matrix, ConnectivityPinLayout::matrix);
            setPinStyle (XGUISystemDanteConnectionDetailIO::matrixStyle);
            setMargins (100, 35);
        }
    };

    /** A Dante routing matrix of two devices: two routes, one of them
        removed, and the devices' channel pins outside the matrix. */
    class DanteMatrixSheet final : public SystemSheet
    {
    public:
        DanteMatrixSheet() : SystemSheet (260, 360)
        {
            // The boxes are 150 high, at y 20 and 190, which leaves 20 between them and ends the
            // second at 340 in a sheet 360 high.
            auto& stage = device ("Stage", { 20, 20, 200, 150 });
            auto& foh = device ("FOH", { 20, 190, 200, 150 });
            auto& stageView = show<MatrixView> (stage);
            show<MatrixView> (foh);

            connect (stage, 0, foh, 1, stageView)->XrefreshFromDataModel();
            auto* removed = connect (stage, 2, foh, 3, stageView);
            // The link is asked to go, yet its view is used again on the next line and stays on
            // the sheet, which is how the removed route comes to be drawn.
            dynamic_cast<XSystemDanteConnectionDetailLink*> (removed->XgetDataModel())->XrequestRemove();
            removed->XrefreshDisplay();
        }

    private:
        DanteDevice& device (const juce::String& name, juce::Rectangle<int> bounds)
        {
            auto* model = container.add (createObjectAs<DanteDevice> (702000, &container));

            // Four points each way allow indices 0 to 3, and the second route uses input 3, the
            // last one. Fewer points would leave it without a pin.
            for (int i = 0; i < 4; ++i)
                model->addPoint (XSystemDanteConnectionDetailIO::typeID, XIO::input);

            for (int i = 0; i < 4; ++i)
                model->addPoint (XSystemDanteConnectionDetailIO::typeID, XIO::output);

            place (*model, name, bounds);
            return *model;
        }

        // As a member it is in place before the constructor body, which needs the class registered
        // to create type 702000 as a DanteDevice.
        XScopedClassRegistration devices { "XDanteConnectionDetailDevice", makePlainCreator<DanteDevice>() };
    };

    //==============================================================================
    /** Device blocks in their mapping states beside a system module: a rack
        not yet mapped, one mapped to a discovered unit, one with both maps,
        mapped and with its control address, one whose control address is
        missing; and an amplifier with its icon. */
    class DeviceBlockSheet final : public SystemSheet
    {
    public:
        DeviceBlockSheet() : SystemSheet (660, 280)
        {
            static const bool registered = []
            {
                XregisterDeviceClasses();
                XregisterSystemViewClasses();
                return true;
            }();
            juce::ignoreUnused (registered);

            foh.name = "FOH-01";
            foh.imageName = "device_dravik_png";
            foh.proxyOnline = 1;
            foh.mac = std::array<juce::uint8, 6> { 0x00, 0x1D, 0xC1, 0x22, 0x33, 0x44 };
            amps.name = "AMP-02";
            amps.imageName = "device_generic_png";
            amps.proxyOnline = 1;
            amps.mac = std::array<juce::uint8, 6> { 0x00, 0x1D, 0xC1, 0x22, 0x33, 0x45 };
            // The units have to be filled in and registered before XmapPhysicalDevice is called
            // with their keys further down.
            registry.add (foh);
            registry.add (amps);

            auto& stage = device (configBox, "Stage rack", 20);
            auto& front = device (configBox, "FOH rack", 180);
            auto& amp = device (bothBox, "Amp control", 340);
            // The mapping state follows from the definition and the calls below. configBox allows
            // only CONF_MAP, and of its two devices only "FOH rack" is mapped. bothBox gets a unit
            // and a control address. controlBox allows only CTL_MAP and is given no address, which
            // is the state this block shows.
            device (controlBox, "Projector", 500);
            front.XmapPhysicalDevice (foh.deviceKey);
            amp.XmapPhysicalDevice (amps.deviceKey);
            amp.XsetMappedIPAddress ("10.0.0.5");

            auto& stageView = show<XDeviceGUIComponent> (stage);
            show<XDeviceGUIComponent> (front);
            show<XDeviceGUIComponent> (amp);
            // This is the projector, whose reference was not kept above. It is found as the last
            // entry, so a further device call placed after it would show the wrong block here.
            show<XDeviceGUIComponent> (*devices.getLast());
            connect (stage, 0, front, 0, stageView);

            auto* amplifier = container.add (createObjectAs<XSystemComponent> (70000, &container));
            // The channel rows are set before the view is made, so it is built with two inputs and
            // two outputs.
            amplifier->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 2);
            amplifier->XsetPropertyValue (XModuleConnectivityComponent::outputChannelsRow, 2);
            amplifier->XsetName ("Amplifier");
            amplifier->setPosition (20, 170);
            amplifier->setSize (10, 10);
            show<XGUISystemComponent> (*amplifier);
        }

    private:
        // An ID means what the sheet's own libraries say: 701007 allows only control mapping here,
        // while in FamilyMenuSheet's definitions the same number allows both kinds.
        static constexpr int bothBox = 701004, configBox = 701006, controlBox = 701007;

        XGenericDevice& device (int deviceTypeID, const juce::String& name, int x)
        {
            auto* made = container.add (createObjectAs<XGenericDevice> (deviceTypeID, &container));
            // The points come from the MASTER_D board named in the device's definition. Without
            // this step connect would find no pin 0 on "Stage rack" or "FOH rack".
            made->XreConstructIOPointsFromDefinition();
            made->XsetName (name);
            made->setPosition (x, 20);
            made->setSize (140, 10);
            devices.add (made);
            return *made;
        }

        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinIOBoardConf_xml",
              "<DEFINITION ID=\"600010\" NAME=\"MASTER_D\" DESC=\"Dante Master\" MASTER=\"TRUE\" IOFIX=\"TRUE\">"
              "<IO G_3_T_2_IN=\"3\" G_3_T_2_OUT=\"3\" G_3_T_3_IN=\"1\" G_3_T_3_OUT=\"1\"/></DEFINITION>" },
            { "TavrinDravikDeviceComponentConf_xml",
              "<DEFINITION ID=\"701004\" NAME=\"Both\" DESC=\"Both\" IMAGE=\"device_generic_png\" MASTER_IO_CARD=\"MASTER_D\""
              " CONF_MAP=\"TRUE\" CTL_MAP=\"TRUE\"/>"
              "<DEFINITION ID=\"701006\" NAME=\"Config\" DESC=\"Config\" IMAGE=\"device_dravik_png\" MASTER_IO_CARD=\"MASTER_D\""
              " CONF_MAP=\"TRUE\"/>"
              "<DEFINITION ID=\"701007\" NAME=\"Control\" DESC=\"Control\" IMAGE=\"device_generic_png\" MASTER_IO_CARD=\"MASTER_D\""
              " CTL_MAP=\"TRUE\"/>" },
            { "TavrinSystemComponentConf_xml",
              "<DEFINITION ID=\"70000\" NAME=\"Amplifier\" DESC=\"Amplifier\" IMAGE=\"Amplifier_Symbol_png\">"
              "<IO G_1_T_4_IN=\"1\" G_1_T_4_IN_0=\"In\" G_2_T_4_OUT=\"1\" G_2_T_4_OUT_0=\"Out\""
              " IN_1=\"TRUE\" IN_2=\"TRUE\" OUT_1=\"TRUE\" OUT_2=\"TRUE\"/></DEFINITION>" } } };
        // Registers the same class name as modules in SystemSheet, but creates the real
        // XSystemComponent, which the amplifier needs. As a member of the derived class it is set
        // up after the one in the base and destroyed before it.
        XScopedClassRegistration realModules { "XSystemComponent", makePlainCreator<XSystemComponent>() };
        XFakeDiscoveredDeviceRegistry registry;
        XFakeDiscoveredDevice foh { 0x44 }, amps { 0x45 };
        // Holds plain pointers in order of creation. The devices themselves belong to container.
        juce::Array<XGenericDevice*> devices;
    };

    // The tests use these names as test names too, so each has to be unique and made of letters,
    // digits and underscores only.
    const ScreenshotRegistration pinSheet ("canvas_system_pins", [] { return std::make_unique<SystemPinSheet>(); });
    const ScreenshotRegistration cableSheet ("canvas_system_cables", [] { return std::make_unique<SystemCableSheet>(); });
    const ScreenshotRegistration matrixSheet ("canvas_dante_matrix", [] { return std::make_unique<DanteMatrixSheet>(); });
    const ScreenshotRegistration deviceSheet ("views_system_device_blocks", [] { return std::make_unique<DeviceBlockSheet>(); });
}

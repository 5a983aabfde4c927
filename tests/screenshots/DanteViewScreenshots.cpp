/*
 * Draws the Dante views from scripted devices, without hardware, and registers each picture under
 * a name. A base sheet turns a name and three counts into a scripted box, files it in a registry
 * and maps a detail device to it. A view is then created on one of those devices, found by the
 * order in which they were added, so a sheet adds a device before it shows a view of it. Clock and
 * status fields are set on the box between these two steps. The sheet owns boxes, devices and
 * views, and its views go first when it is taken down.
 */
#include "ScreenshotRegistry.h"
#include "XFakeDiscoveredDevice.h"
#include "XScopedDefinitionLibraries.h"

#include "containers/XContainerClasses.h"
#include "devices/XDanteConnectionDetailDevice.h"
#include "devices/XDeviceClasses.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/XDVDanteDetailGUIComponent.h"
#include "gui/views/XDVDanteIOLabelGUIComponent.h"
#include "gui/views/XDVDanteOverviewGUIComponent.h"
#include "gui/views/XSystemViewClasses.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XModelClasses.h"

namespace
{
    /** Dante connection-detail devices mapped to scripted Dante boxes, and
        the Dante-view components showing them on a grey sheet. */
    class DanteViewSheet : public juce::Component
    {
    public:
        DanteViewSheet()
        {
            // The static's initialiser runs once in the process, however many sheets are built, so
            // the classes are registered a single time and before the first object is created by
            // number.
            static const bool registered = []
            {
                XregisterModelClasses();
                XregisterContainerClasses();
                XregisterDeviceClasses();
                XregisterCanvasClasses();
                XregisterSystemViewClasses();
                return true;
            }();
            juce::ignoreUnused (registered);

            XGUIStyle::XbuildSharedResources();
        }

        ~DanteViewSheet() override
        {
            // Members are destroyed only after this body has run, so views and devices are cleared
            // by hand here; otherwise they would still exist when the shared style resources are
            // released. The views were created on the devices and so go before them.
            views.clear();
            devices.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        void paint (juce::Graphics& g) override  { g.fillAll (juce::Colour (0xffd8dde2)); }

    protected:
        /** A detail device with that many channels, mapped to a new box. */
        XFakeDiscoveredDevice& addDevice (const juce::String& name, int receive, int transmit, int interfaces)
        {
            // The key is 0x70 plus the number of boxes so far: the first box gets 0x70, the second
            // 0x71, so keys stay distinct within a sheet. The array holds pointers, so the
            // reference remains good when more boxes are added.
            auto& box = *boxes.add (new XFakeDiscoveredDevice ((juce::uint64) (0x70 + boxes.size())));
            box.proxy = true;
            box.proxyOnline = 1;
            box.family = DiscoveredDevice::Family::dante;
            box.danteName = name;
            box.danteInputs = receive;
            box.danteOutputs = transmit;
            box.danteInterfaces = interfaces;
            juce::StringArray receiveNames, transmitNames, transmitLabels;

            // The names go up to 128 whatever the channel counts are, which covers the largest
            // device here with 64. Only index 1 has a label, so "Out 2" is the one transmit
            // channel called "Vocal".
            for (int i = 0; i < 128; ++i)
            {
                receiveNames.add ("In " + juce::String (i + 1));
                transmitNames.add ("Out " + juce::String (i + 1));
                transmitLabels.add (i == 1 ? "Vocal" : "");
            }

            box.receiveNames = receiveNames;
            box.transmitNames = transmitNames;
            box.transmitLabels = transmitLabels;
            registry.add (box);

            auto created = XBaseObject::XcreateObject (702000, nullptr);
            auto* device = dynamic_cast<XDanteConnectionDetailDevice*> (created.get());

            // The object is released from its owner only after the cast has succeeded; an object
            // of another type is still freed by the unique pointer and never enters the list.
            if (device != nullptr)
            {
                devices.add (static_cast<XDanteConnectionDetailDevice*> (created.release()));
                device->XmapPhysicalDevice (box.XgetDeviceKey());
                device->XsetCustomMasterCardConfig (-1, receive, transmit);
            }

            // The caller gets the box to change its clock fields after mapping. Such changes
            // belong before show, whose last step refreshes the view from the data model.
            return box;
        }

        // Gives null for an index that no device has, because OwnedArray checks the range.
        XDanteConnectionDetailDevice* deviceOf (int index) const  { return devices[index]; }

        template <typename ViewType>
        ViewType& show (int deviceIndex, juce::Rectangle<int> bounds)
        {
            // The type number picks the view class, and the device at this index, counted from 0,
            // is handed to the new view. The views array then owns it, so the reference returned
            // is good for as long as the sheet lives.
            auto created = XBaseObject::XcreateObject (ViewType::typeID, nullptr, static_cast<XBaseObject*> (devices[deviceIndex]));
            auto* view = dynamic_cast<ViewType*> (created.release());
            views.add (view);
            view->XobjectInitialize();
            view->XsetComponentSizeAndPosition (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
            addAndMakeVisible (view);
            view->XrefreshFromDataModel();
            return *view;
        }

    private:
        // Declared first, so the definitions are in place before a device is created and outlast
        // the other members.
        XScopedDefinitionLibraries libraries { "TavrinIOBoardConf_xml",
            "<DEFINITION ID=\"600000\" NAME=\"CUSTOM_MASTER\" DESC=\"Custom Master Board\" MASTER=\"TRUE\"/>" };
        XFakeDiscoveredDeviceRegistry registry;
        juce::OwnedArray<XFakeDiscoveredDevice> boxes;
        juce::OwnedArray<XDanteConnectionDetailDevice> devices;
        // The views go before the devices.
        juce::OwnedArray<XDanteConnectionDetailDeviceGUIComponent> views;
    };

    //==============================================================================
    /** Overview tiles: synchronised with a secondary link down; a preferred
        master that is not synchronised, marked and selected; and a tile
        showing where a dragged tile would go. */
    class OverviewSheet final : public DanteViewSheet
    {
    public:
        OverviewSheet()
        {
            // Three tiles of 250 with gaps of 20 start at 10, 280 and 550; the last one ends at
            // 800 and leaves 20 at the right.
            setSize (820, 150);

            auto& stage = addDevice ("Stage-Box-01", 16, 16, 2);
            stage.clockStates[0] = 6;
            stage.clockStateNames[0] = "Locked";
            stage.clockStateNames[1] = "Unknown";
            show<XDVDanteOverviewGUIComponent> (0, { 10, 10, 250, 130 });

            auto& foh = addDevice ("FOH-Console", 64, 64, 1);
            foh.clockStatusName = "Unlocked";
            foh.clockStateNames[0] = "Listening";
            foh.preferredMaster = true;
            auto& fohTile = show<XDVDanteOverviewGUIComponent> (1, { 280, 10, 250, 130 });
            fohTile.XsetMarkedState (true);
            fohTile.XsetSelected (true);

            auto& amp = addDevice ("Amp Rack with a rather long device name", 8, 0, 2);
            amp.clockStatus = 3;
            amp.clockStatusName = "Locked";
            auto& ampTile = show<XDVDanteOverviewGUIComponent> (2, { 550, 10, 250, 130 });
            auto data = juce::ReferenceCountedObjectPtr<XDragAndDropData> (new XDragAndDropData (XDVDanteOverviewGUIComponent::tileDragKind));
            // The first tile of the drag pair is the dragged object, and below it is also the drag
            // source, at 20, 100 in the target tile's own coordinates. No real drag runs here: the
            // answer is dropped and the call is made for the state it leaves on the tile.
            data->XsetObject (&fohTile);
            ampTile.isInterestedInDragSource ({ juce::var (data.get()), &fohTile, { 20, 100 } });
        }
    };

    /** An overview tile where no Dante monitoring server runs: the link,
        address and clock are unavailable and say why. */
    class OverviewWithoutMonitoringSheet final : public DanteViewSheet
    {
    public:
        OverviewWithoutMonitoringSheet()
        {
            setSize (270, 150);
            auto& amp = addDevice ("Amp-1", 2, 4, 0);
            // Set before show, so the view's first refresh already finds the text.
            amp.monitoringUnavailableText = "Dante monitoring unavailable: no local control-and-monitoring server";
            show<XDVDanteOverviewGUIComponent> (0, { 10, 10, 250, 130 });
        }
    };

    /** The routing matrix of two devices: their transmit headers across the
        top, their receive headers down the left, and their matrix blocks on
        the diagonal, each with its own square covered. */
    class MatrixSheet final : public DanteViewSheet
    {
    public:
        MatrixSheet()
        {
            addDevice ("Stage-Box-01", 4, 6, 1);
            addDevice ("FOH-Console", 3, 4, 1);

            constexpr int pitch = XDVDanteIOLabelGUIComponent::rowHeight;
            const int headerSize = 150, margin = 10;
            // Widths follow the transmit counts and heights the receive counts, so the factors 6,
            // 4, 4 and 3 must change together with the addDevice calls above. With a pitch of 20,
            // for example, the first block would be 6 * 20 + 2 * 10 = 140 wide and 100 high.
            const int stageWidth = 6 * pitch + 2 * margin, fohWidth = 4 * pitch + 2 * margin;
            const int stageHeight = 4 * pitch + 2 * margin, fohHeight = 3 * pitch + 2 * margin;
            const int left = 10 + headerSize, top = 10 + headerSize;

            show<XDVDanteHorTransmitterGUIComponent> (0, { left, 10, stageWidth, headerSize });
            show<XDVDanteHorTransmitterGUIComponent> (1, { left + stageWidth, 10, fohWidth, headerSize });
            show<XDVDanteVerReceiverGUIComponent> (0, { 10, top, headerSize, stageHeight });
            show<XDVDanteVerReceiverGUIComponent> (1, { 10, top + stageHeight, headerSize, fohHeight });
            show<XDVDanteDetailGUIComponent> (0, { left, top, stageWidth, stageHeight });
            // The second block starts where the first one ends in both directions, which puts it
            // under its own transmit header and beside its own receive header.
            show<XDVDanteDetailGUIComponent> (1, { left + stageWidth, top + stageHeight, fohWidth, fohHeight });

            setSize (left + stageWidth + fohWidth + 10, top + stageHeight + fohHeight + 10);
        }
    };

    // The lambda delays the work: setting up this object at start-up builds no sheet, which would
    // need JUCE to be running.
    const ScreenshotRegistration overview ("views_dante_overview", [] { return std::make_unique<OverviewSheet>(); });
    const ScreenshotRegistration matrix ("views_dante_matrix", [] { return std::make_unique<MatrixSheet>(); });
    const ScreenshotRegistration withoutMonitoring ("views_dante_overview_without_monitoring",
                                                    [] { return std::make_unique<OverviewWithoutMonitoringSheet>(); });
}

/*
 * Draws two sheets for the device blocks of the system view: the blocks themselves, and the popup
 * menus they build. Both sheets install small XML definition libraries as members, which are in
 * place before the constructor body creates devices by type ID. The block sheet keeps its project
 * and blocks for as long as it is painted. The menu sheet needs its project, discovered devices
 * and blocks only while the constructor collects the menus, so those are locals. Shared style
 * resources are built before the first block in both.
 */
#include "MenuPanelSheet.h"
#include "ScreenshotRegistry.h"
#include "XComponentTestObjects.h"
#include "XFakeDiscoveredDevice.h"
#include "XScopedDefinitionLibraries.h"

#include "compile/XCompileClasses.h"
#include "containers/XContainerClasses.h"
#include "containers/XProjectContainer.h"
#include "devices/XDeviceClasses.h"
#include "devices/XDravikControlDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "devices/XHalvoranDSPDevice.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUIStyle.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XGenericDevice.h"
#include "gui/views/XDVDanteOverviewGUIComponent.h"
#include "gui/views/XDanteDeviceGUIComponent.h"
#include "gui/views/XDravikControlDeviceGUIComponent.h"
#include "gui/views/XDravikDSPDeviceGUIComponent.h"
#include "gui/views/XHalvoranFamilyBlocks.h"
#include "gui/views/XSystemViewClasses.h"
#include "identity/XDravikDeviceID.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XModelClasses.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "schematic/XSchematicClasses.h"

namespace
{
    /** A rack DSP block with all five option buttons, one with only the CAN
        bus controller button, and a marked compact DSP block. */
    class FamilyBlockSheet final : public juce::Component
    {
    public:
        FamilyBlockSheet()
        {
            // The static local runs the registrations on the first construction only.
            // FamilyMenuSheet has a flag of its own and calls the same functions, so they must
            // tolerate a second round in one process.
            static const bool registered = []
            {
                XregisterModelClasses();
                XregisterContainerClasses();
                XregisterSchematicClasses();
                XregisterCompileClasses();
                XregisterDeviceClasses();
                XregisterCanvasClasses();
                XregisterSystemViewClasses();
                return true;
            }();
            juce::ignoreUnused (registered);

            XGUIStyle::XbuildSharedResources();
            setSize (520, 260);
            project = createObjectAs<XProjectContainer> (130001);

            // The models are 140 wide, so x positions 20, 190 and 360 leave gaps of 30, and the
            // last one ends at 500 in the 520 wide sheet.
            auto* full = add<XDravikDSPDevice> (rackDSP, "Main rack", 20);
            auto* panel = add<XDravikControlDevice> (rackControl, "Lobby", 1000);
            full->setWebOption (true);
            full->setProjectRole (XBaseDevice::schedulerRole, true);
            full->setProjectRole (XBaseDevice::controllerRole, true);
            // The control device gets no block of its own on this sheet. It is in the project only
            // so that the rack has something associated with it.
            full->XaddControlDevice (panel);
            show<XDravikDSPDeviceGUIComponent> (*full);

            auto* plain = add<XDravikDSPDevice> (rackDSP, "Spare rack", 190);
            // The definition allows both roles, so they are switched off explicitly. CAN comes
            // from the definition alone and therefore stays on for this block.
            plain->setProjectRole (XBaseDevice::schedulerRole, false);
            plain->setProjectRole (XBaseDevice::controllerRole, false);
            show<XDravikDSPDeviceGUIComponent> (*plain);

            auto* compact = add<XHalvoranDSPDevice> (compactDSP, "Compact", 360);
            show<XHalvoranDSPDeviceGUIComponent> (*compact).XsetMarked (true);
        }

        ~FamilyBlockSheet() override
        {
            // Members are destroyed after this body, so without the explicit clear the blocks
            // would outlive the shared style resources released on the next line.
            blocks.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        void paint (juce::Graphics& g) override  { g.fillAll (juce::Colour (0xffd8dde2)); }

    private:
        static constexpr int rackDSP = 701001, rackControl = 700165, compactDSP = 700001;

        template <typename DeviceType>
        DeviceType* add (int typeID, const juce::String& name, int x)
        {
            auto created = XBaseObject::XcreateObject (typeID, project.get());
            auto* device = dynamic_cast<DeviceType*> (created.get());

            // When the type ID yields another class, created still owns the object and deletes it
            // on return, and the project is left unchanged. The constructor uses the results
            // without a check, so each ID must match its DeviceType.
            if (device == nullptr)
                return nullptr;

            device->XsetName (name);
            device->setPosition (x, 20);
            device->setSize (140, 10);
            project->XaddChild (std::move (created));
            return device;
        }

        template <typename BlockType>
        BlockType& show (XComponent& model)
        {
            auto* block = new BlockType (&model);
            // The array owns the block, while addAndMakeVisible only makes it a child. The
            // returned reference is therefore good until blocks is cleared in the destructor.
            blocks.add (block);
            block->XobjectInitialize();
            addAndMakeVisible (block);
            block->XrefreshFromDataModel();
            return *block;
        }

        // Declared first, so the definitions are there before any device is created and go only
        // after the blocks and the project. The IDs in the XML must equal the constants above:
        // 701001, 700165 and 700001.
        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinDravikDeviceComponentConf_xml",
              "<DEFINITION ID=\"701001\" NAME=\"Rack DSP\" DESC=\"Rack DSP\" IMAGE=\"device_dravik_png\" DSP_D_TYPE=\"1\""
              " CAN=\"TRUE\" SCHEDULER=\"TRUE\" CONTROLLER=\"TRUE\"/>"
              "<DEFINITION ID=\"700165\" NAME=\"Lumora\" DESC=\"Lumora\"/>" },
            { "TavrinHalvoranDeviceComponentConf_xml",
              "<DEFINITION ID=\"700001\" NAME=\"Compact DSP\" DESC=\"Compact DSP\" IMAGE=\"device_generic_png\""
              " DSP_D_TYPE=\"0\"/>" } } };
        std::unique_ptr<XProjectContainer> project;
        // The blocks go before the devices.
        juce::OwnedArray<XDeviceGUIComponent> blocks;
    };

    const ScreenshotRegistration familySheet ("views_system_family_blocks", [] { return std::make_unique<FamilyBlockSheet>(); });

    //==============================================================================
    /** The family blocks' menus in a project with presets, discovered devices
        of their models (one rack processor whose cards do not fit the design)
        and a touch panel associated with the rack processor. */
    class FamilyMenuSheet final : public MenuPanelSheet
    {
    public:
        FamilyMenuSheet() : MenuPanelSheet (260, 1200)
        {
            static const bool registered = []
            {
                XregisterModelClasses();
                XregisterContainerClasses();
                XregisterSchematicClasses();
                XregisterCompileClasses();
                XregisterDeviceClasses();
                XregisterCanvasClasses();
                XregisterSystemViewClasses();
                return true;
            }();
            juce::ignoreUnused (registered);

            XGUIStyle::XbuildSharedResources();
            auto project = createObjectAs<XProjectContainer> (130001);

            // The first element spells out its pair type because the list's element type is
            // deduced from it. The second can then be plain braces.
            for (auto [slot, name] : { std::pair<int, const char*> (0, "Morning"), { 1, "Evening" } })
                project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) slot, name, true);

            XFakeDiscoveredDeviceRegistry registry;
            auto fitting = rackProcessor (0x31, "Main rack unit", 0);
            // Both units carry the same model and differ in key, name and Dante card: 0 for the
            // first, 601010 for the second. That number is the ID of the DANTE_D board in the
            // libraries below.
            auto otherCards = rackProcessor (0x32, "Spare rack unit", 601010);
            registry.add (*fitting.device);
            registry.add (*otherCards.device);

            XFakeDiscoveredDevice panelUnit (0x41), danteUnit (0x42);
            // The model "LX-10" is one of the two listed in SERIES_MODEL of definition 700165,
            // which is what ties this unit to the "Lobby" control device.
            describe (panelUnit, "Lobby panel", "LX-10", DiscoveredDevice::Family::compactOrRack);
            describe (danteUnit, "Stage box", "Dante", DiscoveredDevice::Family::dante);
            // Three in and three out repeat the figures in the IO element of MASTER_D, the board
            // that the Dante box's definition names as its master card.
            danteUnit.danteInputs = danteUnit.danteOutputs = 3;
            registry.add (panelUnit);
            registry.add (danteUnit);

            auto* rack = add<XDravikDSPDevice> (*project, rackDSP, "Main rack");
            rack->setWebOption (true);
            auto* panel = add<XDravikControlDevice> (*project, rackControl, "Lobby");
            rack->XaddControlDevice (panel);
            auto* box = add<XGenericDevice> (*project, danteBox, "Stage");
            box->XreConstructIOPointsFromDefinition();
            box->XsetMappedIPAddress ("10.0.0.21");
            // The number is the key danteUnit was constructed with, so the unit has to be in the
            // registry before this call.
            box->XmapPhysicalDevice (0x42);

            XDravikDSPDeviceGUIComponent rackBlock (rack);
            rackBlock.XobjectInitialize();
            addMenu ("Rack DSP block", menuOf (rackBlock));
            // This menu is built from the control devices associated with the rack, so
            // XaddControlDevice has to come before it.
            addMenu ("Rack DSP block: \"Associated Lumora(s)\"", rackBlock.buildAssociatedPanelsMenu());

            XDravikControlDeviceGUIComponent panelBlock (panel);
            panelBlock.XobjectInitialize();
            addMenu ("Rack control block", menuOf (panelBlock));

            XDanteDeviceGUIComponent danteBlock (box);
            danteBlock.XobjectInitialize();
            addMenu ("Dante block", menuOf (danteBlock));

            // The tile gets no data model and no XobjectInitialize call, so its menu code has to
            // work with a null model.
            XDVDanteOverviewGUIComponent tile (nullptr);
            addMenu ("Dante overview tile", menuOf (tile));

            // The project is declared before the registry and the units and so is destroyed after
            // them. Unmapping here keeps the box from still being tied to danteUnit when that unit
            // is gone.
            box->XunmapPhysicalDevice();
            XGUIStyle::XreleaseSharedResources();
        }

    private:
        static constexpr int rackDSP = 701008, rackControl = 700165, danteBox = 701007;

        // The order of the members matters: the device is made from a raw pointer to the proxy,
        // and the proxy holds a raw pointer to the definition. Destruction runs in reverse, so
        // each user goes before what it points to. Returning or moving the struct keeps those
        // pointers valid, because only the unique_ptrs move and not the objects.
        struct RackProcessor
        {
            std::unique_ptr<XDravikDeviceDefinition> definition;
            std::unique_ptr<XDravikDSPDeviceProxy> proxy;
            std::unique_ptr<XDravikDSPPhysicalDevice> device;
        };

        /** A rack processor of the design's model with configurable cards. */
        static RackProcessor rackProcessor (juce::uint64 key, const juce::String& name, int installedDanteCard)
        {
            RackProcessor unit;
            unit.definition = std::make_unique<XDravikDeviceDefinition>();

            if (const auto element = juce::parseXML ("<DEFINITION ID=\"700001\" NAME=\"RX-8\" DESC=\"RX-8\" IOCARD_CONFIGURABLE=\"TRUE\"/>"))
                unit.definition->XloadXML (element.get());

            auto identity = std::make_unique<XDravikDeviceID>();
            identity->XsetID (key);
            identity->XsetName (name);
            // The name has to equal PHYSICAL_MODEL of definition 701008, "RX-8", for the unit to
            // count as the model of the designed rack.
            identity->XsetModelName ("RX-8");
            // Only the low byte of the key goes into the MAC, so keys 0x31 and 0x32 give two
            // different ones, but keys that differ by 256 would share one.
            const juce::uint8 mac[] = { 0x00, 0x1D, 0xC1, 0x22, 0x33, (juce::uint8) key };
            identity->XsetMACAddress (mac);
            identity->XsetDanteCard (installedDanteCard);
            unit.proxy = std::make_unique<XDravikDSPDeviceProxy> (std::move (identity));
            unit.proxy->XsetDeviceDefinitionCache (unit.definition.get());
            unit.proxy->XsetOnlineFlag (true);
            unit.device = std::make_unique<XDravikDSPPhysicalDevice> (unit.proxy.get());
            unit.device->XobjectInitialize();
            return unit;
        }

        static void describe (XFakeDiscoveredDevice& unit, const juce::String& name, const juce::String& model,
                              DiscoveredDevice::Family family)
        {
            unit.proxy = true;
            unit.proxyOnline = 1;
            unit.name = name;
            unit.modelName = model;
            unit.family = family;
            unit.mac = std::array<juce::uint8, 6> { 0x00, 0x1D, 0xC1, 0x22, 0x33, (juce::uint8) unit.XgetDeviceKey() };
        }

        template <typename DeviceType>
        static DeviceType* add (XProjectContainer& project, int typeID, const juce::String& name)
        {
            auto created = XBaseObject::XcreateObject (typeID, &project);
            auto* device = dynamic_cast<DeviceType*> (created.get());

            if (device == nullptr)
                return nullptr;

            device->XsetName (name);
            // Every device gets the same place, since this sheet shows menus and never draws the
            // models.
            device->setPosition (20, 20);
            device->setSize (140, 10);
            project.XaddChild (std::move (created));
            return device;
        }

        static juce::PopupMenu menuOf (XGUIComponent& block)
        {
            juce::PopupMenu menu;
            block.XbuildPopupMenu (menu);
            return menu;
        }

        // As a member it is ready before the constructor body, which creates its devices from
        // these definitions. The IDs are this sheet's own set: the rack is 701008 here and 701001
        // in FamilyBlockSheet.
        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinIOBoardConf_xml",
              "<DEFINITION ID=\"600010\" NAME=\"MASTER_D\" DESC=\"Dante Master\" MASTER=\"TRUE\" IOFIX=\"TRUE\">"
              "<IO G_3_T_2_IN=\"3\" G_3_T_2_OUT=\"3\"/></DEFINITION>"
              "<DEFINITION ID=\"601010\" NAME=\"DANTE_D\" DESC=\"Dante D\" IOFIX=\"TRUE\"/>" },
            { "TavrinDravikDeviceComponentConf_xml",
              "<DEFINITION ID=\"701008\" NAME=\"Rack DSP\" DESC=\"Rack DSP\" DSP_D_TYPE=\"1\" CONF_MAP=\"TRUE\""
              " PHYSICAL_MODEL=\"RX-8\" EXPORT_DSG=\"TRUE\" IMPORT_DSG=\"TRUE\" SCHEDULER=\"TRUE\" CONTROLLER=\"TRUE\"/>"
              "<DEFINITION ID=\"700165\" NAME=\"Lumora\" DESC=\"Lumora\" CONF_MAP=\"TRUE\" SERIES_MODEL=\"LX-10 LX-7\"/>"
              "<DEFINITION ID=\"701007\" NAME=\"Dante Box\" DESC=\"Dante Box\" MASTER_IO_CARD=\"MASTER_D\""
              " CONF_MAP=\"TRUE\" CTL_MAP=\"TRUE\"/>" } } };
    };

    const ScreenshotRegistration familyMenus ("views_system_family_menus", [] { return std::make_unique<FamilyMenuSheet>(); });
}

#include "ScreenshotRegistry.h"
#include "XComponentTestObjects.h"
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
#include "gui/views/XDravikDSPDeviceGUIComponent.h"
#include "gui/views/XHalvoranFamilyBlocks.h"
#include "gui/views/XSystemViewClasses.h"
#include "model/XModelClasses.h"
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

            auto* full = add<XDravikDSPDevice> (rackDSP, "Main rack", 20);
            auto* panel = add<XDravikControlDevice> (rackControl, "Lobby", 1000);
            full->setWebOption (true);
            full->setProjectRole (XBaseDevice::schedulerRole, true);
            full->setProjectRole (XBaseDevice::controllerRole, true);
            full->XaddControlDevice (panel);
            show<XDravikDSPDeviceGUIComponent> (*full);

            auto* plain = add<XDravikDSPDevice> (rackDSP, "Spare rack", 190);
            plain->setProjectRole (XBaseDevice::schedulerRole, false);
            plain->setProjectRole (XBaseDevice::controllerRole, false);
            show<XDravikDSPDeviceGUIComponent> (*plain);

            auto* compact = add<XHalvoranDSPDevice> (compactDSP, "Compact", 360);
            show<XHalvoranDSPDeviceGUIComponent> (*compact).XsetMarked (true);
        }

        ~FamilyBlockSheet() override
        {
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
            blocks.add (block);
            block->XobjectInitialize();
            addAndMakeVisible (block);
            block->XrefreshFromDataModel();
            return *block;
        }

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
}

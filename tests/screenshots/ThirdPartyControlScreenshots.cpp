/*
 * Registers three pictures: a manager dialog listing two devices, the same dialog over a project
 * with no devices, and a configuration dialog for one bound control. Each registration pairs a
 * name with a factory that returns a component owning both the dialog and the data it shows. The
 * picture's constructor adds the dialog and takes over its size. The dialogs are handed plain
 * pointers to the data, so each destructor takes them back before the members go.
 */
#include "ScreenshotRegistry.h"
#include "containers/XProjectContainer.h"
#include "gui/editors/XConsole3rdPartyControlConfigDialog.h"
#include "gui/editors/XConsole3rdPartyControlManagerDialog.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XModelClasses.h"
#include "model/XUniqueName.h"
#include "panels/XControlBaseComponent.h"
#include "panels/XPanelClasses.h"
#include "schematic/XDSPModuleComponent.h"
#include "schematic/XSchematicClasses.h"

#include "XComponentTestObjects.h"
#include "XFake3rdPartyControlDevice.h"
#include "XScopedDefinitionLibraries.h"

namespace
{
    /** The manager beside the project it lists, which lives as long as the picture. */
    class ManagerPicture : public juce::Component
    {
    public:
        ManagerPicture()
        {
            project.XsetName ("Harbour Hall");
            addAndMakeVisible (dialog);
            setSize (dialog.getWidth(), dialog.getHeight());
        }

        // Runs while both members still exist, so the dialog drops its pointer before anything is
        // destroyed.
        ~ManagerPicture() override  { dialog.XclearProject(); }

        XFake3rdPartyControlDevice& addDevice (const juce::String& name, juce::uint16 id)
        {
            auto device = std::make_unique<XFake3rdPartyControlDevice>();
            device->XsetName (name);
            // The reference is taken before the move empties the pointer; the device itself stays
            // where it is on the heap, so callers can go on adding entries through it.
            auto& added = *device;
            project.XaddChild (std::move (device));
            added.XsetComponentID (id);
            return added;
        }

        // Declared before the dialog, and so destroyed after it.
        XProjectContainer project;
        XConsole3rdPartyControlManagerDialog dialog;
    };

    const ScreenshotRegistration manager ("editors_3rdparty_control_manager", []
    {
        auto picture = std::make_unique<ManagerPicture>();
        auto& rack = picture->addDevice ("Stage Rack", 7);
        rack.addEntry ("Input EQ", 3, 0x01000102, "StageGain1");
        // Shares its first two arguments with the entry above; the third is higher by 0x10000, aux
        // is 1 and the label differs.
        rack.addEntry ("Input EQ", 3, 0x01010102, "StageGain2").aux = 1;
        rack.addEntry ("Main Mixer", 4, 0x02000002, "MasterLevel").channel = 255;
        auto& lobby = picture->addDevice ("Lobby Unit", 8);
        lobby.addEntry ("Zone Gain", 3, 0x01000105, "LobbyMute").thirdPartyType = 1;
        // Set once all entries are in, so the picture does not depend on the dialog noticing later
        // additions.
        picture->dialog.XsetProjectContainer (&picture->project);
        return picture;
    });

    const ScreenshotRegistration emptyManager ("editors_3rdparty_control_manager_empty", []
    {
        auto picture = std::make_unique<ManagerPicture>();
        picture->dialog.XsetProjectContainer (&picture->project);
        return picture;
    });

    /** The configuration dialog for a dial bound to a published gain, with
        the module and its library, which live as long as the picture. */
    class ConfigPicture : public juce::Component
    {
    public:
        ConfigPicture()
        {
            // A static initialiser runs once per process, so a second picture does not register
            // the classes again.
            static const bool classesRegistered = []
            {
                XregisterModelClasses();
                XregisterSchematicClasses();
                XregisterPanelClasses();
                return true;
            }();
            juce::ignoreUnused (classesRegistered);

            // 71 is the definition ID in the library text below; that member is already built when
            // this body runs.
            module = createObjectAs<XDSPModuleComponent> (71);
            module->xreGenerateCurrentValueList (true, false, 0);

            auto id = std::make_unique<XDSPTavrinParameterID>();
            // Module name, parameter ID 1 and module type 3 repeat the values in the definition
            // below and have to change together with it.
            id->XsetModuleName ("EQ_____0");
            id->XsetParamID (1);
            id->XsetModType (3);
            id->XsetDSPType (1);
            // The cache call needs a named pointer of the base type, so ownership moves over from
            // the derived one.
            std::unique_ptr<XDSPParameterID> held (id.release());
            control.XobjectInitialize();
            control.XupdateDSPParameterCache (held);
            control.XenterOfflineMode (module.get());
            control.XsetMaximumValue (60);

            int count = 0;
            // The first argument is 0x03000001; its 3 and 1 equal the module type and parameter ID
            // set above.
            module->XaddModule3rdPartyControl ((3 << 24) | 1, "StageGain1", registry, count);

            dialog.XsetControlComponent (&control);
            addAndMakeVisible (dialog);
            setSize (dialog.getWidth(), dialog.getHeight());
        }

        ~ConfigPicture() override
        {
            // The dialog lets go of the control first, then the control disconnects while its
            // module is still alive.
            dialog.XsetControlComponent (nullptr);
            control.XdisconnectDevice();
        }

    private:
        class Dial final : public XControlBaseComponent {};

        // Stays the first member: members are destroyed in reverse, so the definitions outlast the
        // module made from them.
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml",
            "<DEFINITION ID=\"71\" NAME=\"EQ_____0\" DESC=\"Eq\">"
            "<DSP_PARAMETER ID=\"1\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"-15\" D_MIN=\"-200\" D_MAX=\"100\" D_STEP=\"1\""
            " PRECISION=\"1\" UNIT=\"dB\" MODTYPE=\"3\" THIRD_TYPE=\"3\" THIRD_TOGGLE=\"TRUE\" DUPLICATE_POLICY=\"CHANNEL\"/>"
            "</DEFINITION>" };
        std::unique_ptr<XDSPModuleComponent> module;
        XUniqueName registry;
        Dial control;
        XConsole3rdPartyControlConfigDialog dialog;
    };

    const ScreenshotRegistration config ("editors_3rdparty_control_config", []
    {
        return std::make_unique<ConfigPicture>();
    });
}

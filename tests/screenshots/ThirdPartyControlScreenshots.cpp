#include "ScreenshotRegistry.h"
#include "containers/XProjectContainer.h"
#include "gui/editors/XConsole3rdPartyControlManagerDialog.h"

#include "XFake3rdPartyControlDevice.h"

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

        ~ManagerPicture() override  { dialog.XclearProject(); }

        XFake3rdPartyControlDevice& addDevice (const juce::String& name, juce::uint16 id)
        {
            auto device = std::make_unique<XFake3rdPartyControlDevice>();
            device->XsetName (name);
            auto& added = *device;
            project.XaddChild (std::move (device));
            added.XsetComponentID (id);
            return added;
        }

        XProjectContainer project;
        XConsole3rdPartyControlManagerDialog dialog;
    };

    const ScreenshotRegistration manager ("editors_3rdparty_control_manager", []
    {
        auto picture = std::make_unique<ManagerPicture>();
        auto& rack = picture->addDevice ("Stage Rack", 7);
        rack.addEntry ("Input EQ", 3, 0x01000102, "StageGain1");
        rack.addEntry ("Input EQ", 3, 0x01010102, "StageGain2").aux = 1;
        rack.addEntry ("Main Mixer", 4, 0x02000002, "MasterLevel").channel = 255;
        auto& lobby = picture->addDevice ("Lobby Unit", 8);
        lobby.addEntry ("Zone Gain", 3, 0x01000105, "LobbyMute").thirdPartyType = 1;
        picture->dialog.XsetProjectContainer (&picture->project);
        return picture;
    });

    const ScreenshotRegistration emptyManager ("editors_3rdparty_control_manager_empty", []
    {
        auto picture = std::make_unique<ManagerPicture>();
        picture->dialog.XsetProjectContainer (&picture->project);
        return picture;
    });
}

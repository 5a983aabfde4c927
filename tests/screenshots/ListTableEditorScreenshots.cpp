/*
 * Builds two pictures of list editors, one for control elements and one for the project schedule,
 * and registers each under a name. A shared base component sets up a project holding a fake DSP
 * device. Each derived picture then fills one list through its own add method and passes the
 * matching editor to show, which sizes the picture to fit it. The editors are given pointers to
 * lists they do not own, so the destructors release the editor before the data behind it.
 */
#include "ScreenshotRegistry.h"
#include "XComponentTestObjects.h"
#include "XFakeParameterDirectoryDevice.h"
#include "XScopedClassRegistration.h"

#include "containers/XContainerClasses.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectScheduleComponent.h"
#include "containers/XProjectScheduleContainer.h"
#include "containers/XProjectThirdPartyControlComponent.h"
#include "containers/XProjectThirdPartyControlContainer.h"
#include "gui/editors/XSM3rdPartyControlEditor.h"
#include "gui/editors/XSchedulerEditor.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"

namespace
{
    // Used both as the component ID of the fake device and as the device ID in each control's
    // parameter identity. The two must agree for a control to refer to this device.
    constexpr juce::uint16 rackID = 7;

    /** A project with one compact DSP device whose modules and parameters have
        names and ranges, beside the editor of one of its lists. */
    class ListPicture : public juce::Component
    {
    public:
        ListPicture()
        {
            // A function-local static runs its lambda once per process, so building a second
            // picture does not repeat the registrations.
            static const bool registered = []
            {
                XregisterModelClasses();
                XregisterContainerClasses();
                XregisterPanelClasses();
                return true;
            }();
            juce::ignoreUnused (registered);

            // Lasts until the constructor returns, so it is in force for the XcreateObject call
            // below. The cast after that call relies on getting the fake device type.
            const XScopedClassRegistration compactDevices { "XHalvoranDSPDevice",
                                                            makePlainCreator<XFakeParameterDirectoryDevice>() };
            auto created = XBaseObject::XcreateObject (700000, &project);
            // This raw pointer serves to fill in the device before created is moved into the
            // project at the end.
            auto* device = dynamic_cast<XFakeParameterDirectoryDevice*> (created.get());
            device->XsetName ("Stage Rack");
            device->XsetComponentID (rackID);
            device->addModule (3, "Input EQ");
            device->addModule (4, "Main Mixer");
            device->addModule (5, "Zone Router");
            // Each parameter pairs a value range with a whole-number range. Gain runs from -80 to
            // 10 against 0 to 900, which is 900 steps over 90 dB, or 0.1 dB a step. Level uses the
            // same step but keeps the sign: -60 to 0 against -600 to 0.
            device->addParameter (3, 2, { "Gain", -80.0, 10.0, 0, 900, "dB" });
            device->addParameter (3, 6, { "Frequency", 20.0, 20000.0, 200, 200000, "Hz" });
            device->addParameter (4, 1, { "Level", -60.0, 0.0, -600, 0, "dB" });
            device->addParameter (4, 3, { "Mute", 0.0, 1.0, 0, 1, "" });
            device->addParameter (5, 1, { "Source", 1.0, 16.0, 1, 16, "" });
            project.XaddChild (std::move (created));
        }

        /** Shows the editor at its own size. */
        void show (std::unique_ptr<XBaseEditor> listEditor)
        {
            editor = std::move (listEditor);
            addAndMakeVisible (*editor);
            setSize (editor->getWidth(), editor->getHeight());
        }

        ~ListPicture() override
        {
            // The editor must go while the project is still alive, because its list may belong to
            // the project.
            editor.reset();
        }

        XProjectContainer project;
        std::unique_ptr<XBaseEditor> editor;
    };

    /** The 3rd party control elements of a site manager, with their editor. */
    class ControlListPicture final : public ListPicture
    {
    public:
        ControlListPicture()
        {
            // The module and parameter numbers refer to the directory built by the base
            // constructor: 3, 2 is Gain and 5, 1 is Source. The first two rows share one parameter
            // and differ in the input channel.
            add ("StageGain_L", 3, 2, 0, 0);
            add ("StageGain_R", 3, 2, 1, 0);
            add ("LowShelf", 3, 6, 0, 1);
            add ("MasterLevel", 4, 1, 255, 0);
            add ("MasterMute", 4, 3, 255, 0);
            add ("LobbySource", 5, 1, 2, 3);

            show (std::make_unique<XSM3rdPartyControlEditor> (list.get()));
            // Rows count from zero, so this selects the third one.
            dynamic_cast<XSM3rdPartyControlEditor&> (*editor).getTable().getTable().selectRow (2);
        }

        ~ControlListPicture() override
        {
            // The list is a member of this class and is destroyed before ~ListPicture runs.
            // Leaving the reset to the base would let the editor outlive its list.
            editor.reset();
        }

    private:
        void add (const juce::String& name, juce::uint16 module, juce::uint8 parameter, juce::uint8 inputChannel,
                  juce::uint8 band)
        {
            // For StageGain_R this yields device 7, module 3 named MODULE_3, channel 1, aux 0 and
            // parameter 2.
            XDSPTavrinParameterID identity;
            identity.XsetDevicePermID (rackID);
            identity.XsetComponentID (module);
            identity.XsetModuleName ("MODULE_" + juce::String (module));
            identity.XsetModType (3);
            identity.XsetChannelID (inputChannel);
            identity.XsetAuxID (band);
            identity.XsetParamID (parameter);

            auto entry = createObjectAs<XProjectThirdPartyControlComponent> (78105, list.get());
            entry->XsetName (name);
            entry->XsetParameterID (identity);
            list->XaddChild (std::move (entry));
        }

        // The base constructor has finished when this initialiser runs, so the project is already
        // filled. The picture itself owns the list.
        std::unique_ptr<XProjectThirdPartyControlContainer> list {
            createObjectAs<XProjectThirdPartyControlContainer> (130016, &project) };
    };

    /** The project schedule, with its editor. */
    class SchedulePicture final : public ListPicture
    {
    public:
        SchedulePicture()
        {
            auto& presets = *project.XgetPresetContainer();
            // The schedule entries below refer to these presets by number: Gala passes 1, which is
            // Concert.
            presets.XaddProjectPresetData (0, "Morning", false);
            presets.XaddProjectPresetData (1, "Concert", false);
            presets.XaddProjectPresetData (2, "Night", true);

            const auto at = [] (int year, int month, int dayOfMonth, int hour, int minute)
            {
                // juce::Time counts months from zero, so March is passed as 3 and becomes 2. The
                // fields are read as local time.
                return juce::Time (year, month - 1, dayOfMonth, hour, minute).toMilliseconds();
            };

            add ("Opening", 0, at (2027, 3, 1, 7, 30), XProjectScheduleComponent::daily);
            add ("Gala", 1, at (2027, 5, 14, 19, 0), XProjectScheduleComponent::oneTime);
            add ("Weekend", 1, at (2027, 3, 6, 10, 0), XProjectScheduleComponent::weekly);
            add ("Lights_Out", 2, at (2027, 3, 1, 23, 15), XProjectScheduleComponent::daily);

            // The schedule container comes from the project, so the reset in ~ListPicture is
            // enough and this class needs no destructor of its own.
            auto scheduleEditor = std::make_unique<XSchedulerEditor> (project.getScheduleContainer());
            show (std::move (scheduleEditor));
        }

    private:
        void add (const juce::String& name, juce::uint16 preset, juce::int64 start, int type)
        {
            auto& schedule = *project.getScheduleContainer();
            auto entry = createObjectAs<XProjectScheduleComponent> (78103, &schedule);
            entry->XsetName (name);
            entry->XsetPresetID (preset);
            entry->XsetStartDateTime (start);
            entry->XsetScheduleType (type);
            schedule.XaddChild (std::move (entry));
        }
    };

    const ScreenshotRegistration controlList ("editors_3rdparty_control_elements", []
    {
        return std::make_unique<ControlListPicture>();
    });

    const ScreenshotRegistration schedule ("editors_scheduler", []
    {
        return std::make_unique<SchedulePicture>();
    });
}

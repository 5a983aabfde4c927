/*
 * Builds pictures of the project dialogs: preset manager, preset details, new preset, password,
 * project information and drawing export. A template holds a sample project, a document and the
 * dialog under test, and registers the classes they need. The factories follow one order: fill the
 * project, hand it to the dialog, then size the picture to the dialog. The data has to be complete
 * before the hand-over, because the dialog is not told of later additions here.
 */
#include "ScreenshotRegistry.h"
#include "containers/XContainerClasses.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "gui/dialogs/XConsoleDocumentDataDialog.h"
#include "gui/dialogs/XConsoleNewPresetDialog.h"
#include "gui/dialogs/XConsolePresetDetailDialog.h"
#include "gui/dialogs/XConsolePresetManagerDialog.h"
#include "gui/dialogs/XConsoleProjectPasswordDialog.h"
#include "gui/dialogs/XConsoleProjectPrintDialog.h"
#include "model/XModelClasses.h"

#include "XFakeDSPProjectDevice.h"

namespace
{
    /** A dialog beside the project it shows, which lives as long as the picture. */
    template <typename Dialog>
    class ProjectDialogPicture : public juce::Component
    {
    public:
        ProjectDialogPicture()
        {
            // The class is a template, so this static exists once per dialog type. The
            // registration therefore runs again for the first picture of another dialog, and has
            // to bear being repeated.
            static const bool classesRegistered = []
            {
                XregisterModelClasses();
                XregisterContainerClasses();
                return XObjectClassRegistry::XregisterClass ("XDravikDSPDevice", makePlainCreator<XFakeDSPProjectDevice>());
            }();
            juce::ignoreUnused (classesRegistered);

            project = createObjectAs<XProjectContainer> (130001);
            project->XsetName ("Harbour Hall");
            addAndMakeVisible (dialog);
        }

        /** Sizes the picture to the dialog once it is set up. */
        void fitDialog()
        {
            // Call this last: the dialog's size is copied once and later changes to it are not
            // followed.
            setSize (dialog.getWidth(), dialog.getHeight());
        }

        XProjectPresetContainer& presets()  { return *project->XgetPresetContainer(); }

        // Takes a reference before the pointer is moved into the project. The project owns the
        // device from then on, so the reference holds as long as the project keeps it.
        XFakeDSPProjectDevice& addDevice (const juce::String& name)
        {
            auto device = createObjectAs<XFakeDSPProjectDevice> (700700, project.get());
            device->XsetName (name);
            auto& added = *device;
            project->XaddChild (std::move (device));
            return added;
        }

        // The order of these members matters. The dialog is declared last and so destroyed first,
        // while the project and document it points to still exist.
        std::unique_ptr<XProjectContainer> project;
        XDocumentContainer document;
        Dialog dialog;
    };

    const ScreenshotRegistration presetManager ("dialogs_project_presets", []
    {
        auto picture = std::make_unique<ProjectDialogPicture<XConsolePresetManagerDialog>>();
        picture->presets().XaddProjectPresetData (0, "Morning", true);
        picture->presets().XaddProjectPresetData (1, "Evening", false);
        // Number 2 is left out, so the list is shown with a gap in its numbering.
        picture->presets().XaddProjectPresetData (3, "Night service", true);
        picture->dialog.XsetProject (picture->project.get(), &picture->presets());
        picture->fitDialog();
        return picture;
    });

    const ScreenshotRegistration presetDetails ("dialogs_preset_details", []
    {
        auto picture = std::make_unique<ProjectDialogPicture<XConsolePresetDetailDialog>>();
        auto& amp = picture->addDevice ("Stage Rack");
        // The first two equaliser values differ only in their fourth number, the next one also in
        // its third, so the dialog gets several values under one name as well as single ones.
        amp.addValue (0, "Input EQ", 0, 0, "Gain", "-3.0 dB");
        amp.addValue (0, "Input EQ", 0, 1, "Frequency", "1000 Hz");
        amp.addValue (0, "Input EQ", 1, 0, "Gain", "1.5 dB");
        amp.addValue (0, "Main Mixer", 255, -1, "Master Level", "0.0 dB");
        auto& desk = picture->addDevice ("Lobby Unit");
        desk.addValue (0, "Zone Gain", 3, -1, "Mute", "Off");
        // Comes after both devices have their values, so the dialog is filled from the complete
        // project.
        picture->dialog.XsetPreset (picture->project.get(), 0);
        picture->fitDialog();
        return picture;
    });

    const ScreenshotRegistration newPreset ("dialogs_new_preset", []
    {
        auto picture = std::make_unique<ProjectDialogPicture<XConsoleNewPresetDialog>>();
        picture->presets().XaddProjectPresetData (0, "Morning", true);
        // The text counts presets from one while the container counts from zero, so preset 0
        // appears as "(1)".
        picture->dialog.XsetPresetList (&picture->presets(), 200, "Copying from Existing Preset: (1) - Morning");
        picture->fitDialog();
        return picture;
    });

    const ScreenshotRegistration passwordNone ("dialogs_project_password", []
    {
        // The project is left without a password, as the counterpart of the next picture.
        auto picture = std::make_unique<ProjectDialogPicture<XConsoleProjectPasswordDialog>>();
        picture->dialog.XsetProject (picture->project.get());
        picture->fitDialog();
        return picture;
    });

    const ScreenshotRegistration passwordSet ("dialogs_project_password_set", []
    {
        auto picture = std::make_unique<ProjectDialogPicture<XConsoleProjectPasswordDialog>>();
        // The project is given the key made from the text, not the text itself, and before the
        // dialog receives the project.
        picture->project->XsetProjectPassword (XProjectContainer::makePasswordKey ("picture"));
        picture->dialog.XsetProject (picture->project.get());
        picture->fitDialog();
        return picture;
    });

    const ScreenshotRegistration information ("dialogs_project_information", []
    {
        auto picture = std::make_unique<ProjectDialogPicture<XConsoleDocumentDataDialog>>();
        auto& project = *picture->project;
        project.XsetCompanyName ("Harbourline Audio Ltd");
        // The line breaks here and in the note show how the dialog lays out text of several lines.
        project.XsetCompanyAddress ("Quay 1\nDock Road 7\n1010 Harbour City");
        project.XsetAuthor ("Ann Example");
        project.XsetDescription ("Main hall and lobby");
        project.XsetNote ("Second stage added in phase 2.\nCheck the lobby zone levels after install.");
        picture->document.XsetDocumentTitle ("Main Hall DSP");
        picture->document.XsetDocumentNumber ("HH-002");
        picture->document.XsetDocumentDate ("2026-12-13");
        picture->dialog.XsetDocument (&project, &picture->document);
        picture->fitDialog();
        return picture;
    });

    /** A device's DSP schematic for the drawing list: a document with the schematic's kind bit. */
    class SchematicPicture : public XDocumentContainer
    {
    public:
        // Tests a single bit, so other bits in the mask do not matter: a mask of 6 matches, a mask
        // of 5 does not.
        bool XisContainerKindInMask (int kindMask) const override  { return (kindMask & 2) != 0; }
    };

    const ScreenshotRegistration drawingExport ("dialogs_project_drawing_export", []
    {
        auto picture = std::make_unique<ProjectDialogPicture<XConsoleProjectPrintDialog>>();

        for (const auto* name : { "Stage Rack", "Lobby Unit" })
        {
            auto& device = picture->addDevice (name);
            auto schematic = std::make_unique<SchematicPicture>();
            // The parent is set while the pointer is still held here, as the next line gives the
            // schematic to the device.
            schematic->XsetParentObject (&device);
            device.XaddChild (std::move (schematic));
        }

        picture->dialog.XsetProject (picture->project.get());
        // The toggles are reached only after XsetProject(), and the third has to exist for this
        // index. It is switched off without notifying, so its listeners do not run.
        picture->dialog.getScreen().getDrawingToggles()[2]->setToggleState (false, juce::dontSendNotification);
        auto& format = picture->dialog.getScreen().getFormatChoice();
        // Here the notification is wanted, and synchronously, so that whatever the dialog changes
        // for the DXF format is done before the picture is sized.
        format.setSelectedId (XConsoleProjectPrintScreen::dxfFormat, juce::sendNotificationSync);
        picture->fitDialog();
        return picture;
    });
}

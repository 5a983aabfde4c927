/*
 * Draws the bill of material, card configuration, card warning and USB upgrade dialogs from sample
 * data made in memory, and registers each picture under a name. The pictures share one pattern:
 * build the model or the proxy, hand it to the dialog, take over the dialog's size, and detach the
 * dialog in the destructor while the data still exists. The card pictures also put their own
 * documents into the one shared definition manager while they live, and a rack can only be made
 * after that. Two pictures are registered a second time, with the dialog fitted to a small screen.
 */
#include "ScreenshotRegistry.h"
#include "../support/XScriptedUSBProxy.h"
#include "compile/XCompileClasses.h"
#include "compile/XSchematicContainer.h"
#include "containers/XContainerClasses.h"
#include "containers/XProjectContainer.h"
#include "containers/XSystemComponent.h"
#include "devices/XDeviceClasses.h"
#include "devices/XDravikDSPDevice.h"
#include "gui/dialogs/XConsoleBOMDialog.h"
#include "gui/dialogs/XConsoleDeviceUSBUpgradeDialog.h"
#include "gui/dialogs/XDeviceCardConfigDialog.h"
#include "gui/dialogs/XDeviceCardConfigWarningDialog.h"
#include "gui/widgets/DialogWindowFitting.h"
#include "identity/XDravikDeviceID.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "schematic/XSchematicClasses.h"

namespace
{
    //==============================================================================
    /** A project component that files the entries of a small installation. */
    class SampleBOMComponent final : public XSystemComponent
    {
    public:
        // Appends one entry for each sample line to the caller's list, which owns the entries, and
        // sets the flag to report that something was added. The remaining arguments are left
        // untouched.
        void XfillBOMList (std::unique_ptr<XBOMItem>&, bool, bool& added, juce::OwnedArray<XBOMItem>& list, bool,
                           int&, int&) override
        {
            struct Line { int item; const char* name; const char* model; const char* input; int cable; };
            // Item 2 appears twice because it has two wired inputs, one line per cable. Cable
            // number 0 marks a line without a wire.
            const Line lines[] {
                { 1, "Main Hall DSP", "Dravik 2U", "", 0 },
                { 2, "Stage Box", "Halvoran 88", "Mic 1", 1 },
                { 2, "Stage Box", "Halvoran 88", "Mic 2", 2 },
                { 3, "Amplifier Left", "PA-400", "Input A", 3 },
                { 4, "Wall Panel Lobby", "Pelma 4", "", 0 }
            };

            for (const auto& line : lines)
            {
                auto* entry = list.add (new XBOMItem());
                entry->itemNumber = line.item;
                entry->cableNumber = line.cable;
                entry->name.set (line.name);
                entry->manufacturer.set ("Tavrin");
                entry->model.set (line.model);
                entry->inputConnection.set (line.input);

                // Lines with cable 0 keep the wire fields a new entry starts with. The amplifier
                // line has cable 3 and so gets the ID "C-3".
                if (line.cable > 0)
                {
                    entry->wireType.set ("CAT6");
                    entry->cableID.set ("C-" + juce::String (line.cable));
                    entry->cableLength.set ("25 m");
                    entry->cableDescription.set ("Floor duct");
                }
            }

            added = true;
        }
    };

    struct BOMPicture : public juce::Component
    {
        BOMPicture()
        {
            project.XsetName ("Harbour Hall");
            // The project takes ownership of the component. It is added before the dialog is given
            // the project, so the dialog is handed a project that already has its content.
            project.XaddChild (std::make_unique<SampleBOMComponent>());
            dialog.XsetProject (&project);
            addAndMakeVisible (dialog);
            setSize (dialog.getWidth(), dialog.getHeight());
        }

        // Runs before the members are destroyed, so the dialog lets go of the project while both
        // still exist.
        ~BOMPicture() override { dialog.XclearProject(); }

        void resized() override { dialog.setBounds (getLocalBounds()); }

        XProjectContainer project;
        XConsoleBOMDialog dialog;
    };

    const ScreenshotRegistration billOfMaterial ("dialogs_bill_of_material", []
    {
        return std::make_unique<BOMPicture>();
    });

    //==============================================================================
    /** Cards and rack models for the card pictures, loaded while a picture lives. */
    class SampleDefinitions final : private XDefinitionDocumentSource
    {
    public:
        SampleDefinitions()
        {
            // Registration happens once in the process, while the libraries below are loaded anew
            // for each instance. It has to come first, since the racks are created by type number.
            static const bool registered = []
            {
                XregisterModelClasses();
                XregisterContainerClasses();
                XregisterSchematicClasses();
                XregisterCompileClasses();
                XregisterPanelClasses();
                XregisterDeviceClasses();
                return true;
            }();

            juce::ignoreUnused (registered);
            auto& manager = XDefinitionLibraryManager::XgetInstance();
            // The manager is shared by the whole process and refers to this object from here on,
            // until the destructor puts the embedded documents back. The source has to be in place
            // before the libraries are loaded.
            manager.XsetDocumentSource (*this);
            manager.XloadDefinitionLibraries();
        }

        ~SampleDefinitions() override
        {
            auto& manager = XDefinitionLibraryManager::XgetInstance();
            // The sample libraries are released first, then the source is switched back, so the
            // manager is not left referring to an object that is being destroyed.
            manager.XreleaseDefinitionLibraries();
            manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());
        }

        static constexpr int rackModel = 701009;

        static const XDravikDeviceDefinition* getRackDefinition()
        {
            // The cast gives null when the manager's answer is not a rack device definition. The
            // sample libraries must be loaded at the time of the call.
            return dynamic_cast<const XDravikDeviceDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (rackModel));
        }

    private:
        bool XgetDocumentText (const juce::String& resourceName, juce::String& text) const override
        {
            juce::String library;

            if (resourceName == "TavrinIOBoardConf_xml")
                library = "<DEFINITION ID=\"600100\" NAME=\"ANALOG_IN_4\" DESC=\"4 Ch Mic/Line Input\" IOFIX=\"TRUE\"><IO G_3_T_4_IN=\"4\"/></DEFINITION>"
                          "<DEFINITION ID=\"600101\" NAME=\"ANALOG_OUT_4\" DESC=\"4 Ch Line Output\" IOFIX=\"TRUE\"><IO G_3_T_4_OUT=\"4\"/></DEFINITION>"
                          "<DEFINITION ID=\"600102\" NAME=\"AES_IN_4\" DESC=\"4 Ch AES3 Input\" IOFIX=\"TRUE\" AFFELIATES=\"600100\"><IO G_3_T_4_IN=\"4\"/></DEFINITION>"
                          "<DEFINITION ID=\"600103\" NAME=\"GPIO_IN_8\" DESC=\"8 Ch Logic Input\" IOFIX=\"TRUE\"><IO G_3_T_5_IN=\"8\"/></DEFINITION>"
                          "<DEFINITION ID=\"601000\" NAME=\"DANTE_64\" DESC=\"Dante 64 x 64\" IOFIX=\"TRUE\"><IO G_3_T_2_IN=\"64\" G_3_T_2_OUT=\"64\"/></DEFINITION>";
            else if (resourceName == "TavrinDravikDeviceComponentConf_xml")
                library = "<DEFINITION ID=\"701009\" NAME=\"DRAVIK_2U\" DESC=\"Dravik DSP, 2U\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"8\""
                          " SLOT_TYPE=\"ANALOG_IN_4 ANALOG_OUT_4 AES_IN_4 GPIO_IN_8\" DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"DANTE_64\""
                          " SCHEDULER=\"TRUE\" CONTROLLER=\"TRUE\"/>";

            // A document with any other name gets the same frame around an empty library and is
            // still reported as found, so the sample source answers every request itself.
            text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n"
                   "<TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>\n<LIBRARY>\n" + library + "\n</LIBRARY>\n</TAVRIN>\n";
            return true;
        }
    };

    /** A project rack DSP device of the sample model with some cards chosen. */
    std::unique_ptr<XBaseObject> makeSampleRack()
    {
        // Needs a live SampleDefinitions, because the model number is defined only in its
        // documents. If the result is not a rack device, it is returned without cards.
        auto created = XBaseObject::XcreateObject (SampleDefinitions::rackModel);

        if (auto* rack = dynamic_cast<XDravikDSPDevice*> (created.get()))
        {
            rack->XaddChild (XBaseObject::XcreateObject (XSchematicContainer::typeID, rack));
            rack->XsetSamplingRate (0);
            rack->XsetSlotCard (0, "4 Ch Mic/Line Input");
            rack->XsetSlotCard (1, "4 Ch Mic/Line Input");
            rack->XsetSlotCard (2, "4 Ch Line Output");
            // Slot 3 is skipped and slots 5 to 7 stay unset, so the rack of 8 slots shows both
            // chosen and empty ones.
            rack->XsetSlotCard (4, "8 Ch Logic Input");
            rack->XsetDanteOptionCard ("Dante 64 x 64");
            // Comes after the last card is chosen, so that the points are rebuilt for the complete
            // set of cards.
            rack->XreConstructIOPointsFromDefinition();
        }

        return created;
    }

    struct CardPicture : public juce::Component
    {
        CardPicture()
        {
            // The definitions member is already constructed when this body runs, so the sample
            // model can be created here.
            device = makeSampleRack();
            dialog.XsetDevice (dynamic_cast<XCardConnectivityComponent*> (device.get()));
            addAndMakeVisible (dialog);
            setSize (dialog.getWidth(), dialog.getHeight());
        }

        // Detaches the dialog before the device member is destroyed.
        ~CardPicture() override { dialog.XsetDevice (nullptr); }

        void resized() override { dialog.setBounds (getLocalBounds()); }

        // The order of these members matters: the definitions are loaded before the device exists
        // and are released only after the dialog and the device are gone.
        SampleDefinitions definitions;
        std::unique_ptr<XBaseObject> device;
        XDeviceCardConfigDialog dialog;
    };

    const ScreenshotRegistration cardConfiguration ("dialogs_card_configuration", []
    {
        return std::make_unique<CardPicture>();
    });

    /** A picture at the size its dialog gets in a window on an 800 x 600 screen. */
    template <typename Picture>
    std::unique_ptr<Picture> onASmallScreen()
    {
        auto picture = std::make_unique<Picture>();
        juce::DialogWindow window ("", juce::Colours::lightgrey, false, true);
        window.setUsingNativeTitleBar (true);
        // The window borrows the dialog without owning it and first takes its size from it. Adding
        // it here also removes it from the picture, since a JUCE component has one parent at a
        // time.
        window.setContentNonOwned (&picture->dialog, true);
        DialogWindowFitting::fitWithin (window, { 0, 0, 800, 600 });
        // Copied by value before the dialog leaves the window, because this is the size the small
        // screen allowed.
        const auto fitted = picture->dialog.getBounds();
        window.clearContentComponent();
        // Puts the dialog back into the picture, which owns it as a member; the window is a local
        // and ends with this function.
        picture->addAndMakeVisible (picture->dialog);
        // The picture takes the fitted size, and its resized method passes that on to the dialog.
        // A dialog fitted to 700 x 500 would give a picture of 700 x 500.
        picture->setSize (fitted.getWidth(), fitted.getHeight());
        return picture;
    }

    const ScreenshotRegistration smallCardConfiguration ("dialogs_card_configuration_at_800_by_600", []
    {
        return onASmallScreen<CardPicture>();
    });

    const ScreenshotRegistration smallBillOfMaterial ("dialogs_bill_of_material_at_800_by_600", []
    {
        return onASmallScreen<BOMPicture>();
    });

    struct CardWarningPicture : public juce::Component
    {
        CardWarningPicture()
        {
            design = makeSampleRack();

            // Fitted: an AES input where the design has a mic input (it stands in), a logic
            // input where the design has a mic input, nothing where it has a line output.
            auto identity = std::make_unique<XDravikDeviceID>();
            identity->XsetCardValue (0, 600102);
            identity->XsetCardValue (1, 600103);
            // Slot 4 and the Dante card below are the same as in the design, so the picture also
            // holds cases without a difference.
            identity->XsetCardValue (4, 600103);
            identity->XsetDanteCard (601000);
            // The identity moves into the proxy, so the card values have to be set on it before
            // this line.
            proxy = std::make_unique<XDravikDSPDeviceProxy> (std::move (identity));
            proxy->XsetDeviceDefinitionCache (SampleDefinitions::getRackDefinition());
            // The physical device is given a plain pointer to the proxy, which therefore must
            // outlive it; the member order below sees to that.
            physical = std::make_unique<XDravikDSPPhysicalDevice> (proxy.get());

            dialog.XsetDevices (dynamic_cast<XCardConnectivityComponent*> (design.get()), physical.get());
            addAndMakeVisible (dialog);
            setSize (dialog.getWidth(), dialog.getHeight());
        }

        // Both devices are detached while they still exist, as the members are destroyed only
        // afterwards.
        ~CardWarningPicture() override { dialog.XsetDevices (nullptr, nullptr); }

        void resized() override { dialog.setBounds (getLocalBounds()); }

        // Declared first and so destroyed last: the proxy has been handed a definition that comes
        // from these libraries.
        SampleDefinitions definitions;
        std::unique_ptr<XBaseObject> design;
        std::unique_ptr<XDravikDSPDeviceProxy> proxy;
        std::unique_ptr<XDravikDSPPhysicalDevice> physical;
        XDeviceCardConfigWarningDialog dialog;
    };

    const ScreenshotRegistration cardWarning ("dialogs_card_configuration_warning", []
    {
        return std::make_unique<CardWarningPicture>();
    });

    //==============================================================================
    struct USBPicture : public juce::Component
    {
        USBPicture()
        {
            physical = std::make_unique<XHalvoranPhysicalDevice> (&proxy);
            // Block 12 of 40 is 12 / 40 = 0.3, so the text and the progress value agree; change
            // them together. The report is made before the dialog is given the device.
            proxy.report ("Writing block 12 of 40", 0.3, XProxyAction::upgradeProgress);
            dialog.XsetDevice (physical.get(), 2);
            addAndMakeVisible (dialog);
            setSize (dialog.getWidth(), dialog.getHeight());

            // The bar moves towards the progress on its own timer.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
        }

        // Detaches the dialog with the same second argument as in the constructor, before the
        // device and the proxy are destroyed.
        ~USBPicture() override { dialog.XsetDevice (nullptr, 2); }

        void resized() override { dialog.setBounds (getLocalBounds()); }

        // Declared before the physical device, which holds its address, so the proxy is destroyed
        // after it.
        XScriptedUSBProxy proxy;
        std::unique_ptr<XHalvoranPhysicalDevice> physical;
        XConsoleDeviceUSBUpgradeDialog dialog;
    };

    const ScreenshotRegistration usbRecovery ("dialogs_usb_firmware_recovery", []
    {
        return std::make_unique<USBPicture>();
    });
}

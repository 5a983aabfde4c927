/*
 * Shows three control dialogs, each filled with sample data and registered as its own screenshot.
 * Two of them work on a protocol definition that a temporary document source feeds to the shared
 * definition library manager; the third shows command strings supplied by a test proxy. Each
 * picture sets up its data, hands it to the dialog and then takes on the dialog's size. Member
 * order matters throughout: what a dialog points to is declared before the dialog and so outlives
 * it.
 */
#include "ScreenshotRegistry.h"
#include "../support/XCommandStringProxy.h"
#include "gui/dialogs/XConsoleDeviceIPMappingDialog.h"
#include "gui/dialogs/XConsoleGenericControlDialog.h"
#include "gui/dialogs/XConsoleNativeControlStringDialog.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XGenericProtocolDefinition.h"
#include "panels/XControlBaseComponent.h"
#include "protocol/XGenericFieldTypes.h"

namespace
{
    /** Two control protocols of other makers' devices, loaded while a picture lives. */
    class SampleProtocols final : private XDefinitionDocumentSource
    {
    public:
        static constexpr int amplifier = 2000100;

        // Makes this object the source of the shared manager and then loads from it. The manager
        // is a singleton, so the change is seen by the whole program until the destructor puts the
        // embedded documents back.
        SampleProtocols()
        {
            auto& manager = XDefinitionLibraryManager::XgetInstance();
            manager.XsetDocumentSource (*this);
            manager.XloadDefinitionLibraries();
        }

        ~SampleProtocols() override
        {
            auto& manager = XDefinitionLibraryManager::XgetInstance();
            // The sample definitions are released first, and the manager is then pointed away from
            // this object before it goes.
            manager.XreleaseDefinitionLibraries();
            manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());
        }

        // Gives null when the definition is not loaded or is of another type, so callers test the
        // result. The pointer belongs to the manager and must not be kept past the life of a
        // SampleProtocols.
        static const XGenericProtocolDefinition* getAmplifier()
        {
            return dynamic_cast<const XGenericProtocolDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (amplifier));
        }

    private:
        bool XgetDocumentText (const juce::String& resourceName, juce::String& text) const override
        {
            // Stays empty for the other resource names, which then get a well-formed document with
            // an empty library rather than a failed load.
            juce::String library;

            if (resourceName == "TavrinGenericProtocolConf_xml")
                library = "<DEFINITION ID=\"2000100\" NAME=\"PA_AMP\" DESC=\"PA-400 Power Amplifier\">"
                          "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"1\" NAME=\"Address\" DEFAULT=\"0a ff 00\"/>"
                          "<KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"2\"/>"
                          "<KEY_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"11\" NAME=\"Mute\" DEFAULT=\"0\"/>"
                          "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"6\" NAME=\"Unit\" DEFAULT=\"1\"/>"
                          "<DEVICE_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"12\" NAME=\"Zone\" DEFAULT=\"Lobby\"/>"
                          "<DEVICE_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"10\" NAME=\"Trim\" DEFAULT=\"-3.5\"/>"
                          "<MSG ID=\"1\" NAME=\"SET\" DESC=\"Set Gain\" IN_OUT=\"0\"></MSG>"
                          "<MSG ID=\"2\" NAME=\"GET\" DESC=\"Get Gain\" IN_OUT=\"0\"></MSG>"
                          "<MSG ID=\"3\" NAME=\"ACK\" DESC=\"Acknowledge\" IN_OUT=\"1\"></MSG>"
                          "<MSG ID=\"4\" NAME=\"GAIN\" DESC=\"Gain Report\" IN_OUT=\"1\"></MSG>"
                          "</DEFINITION>"
                          "<DEFINITION ID=\"2000101\" NAME=\"MATRIX\" DESC=\"Matrix Mixer 8x8\"></DEFINITION>";

            text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n"
                   "<TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>\n<LIBRARY>\n" + library + "\n</LIBRARY>\n</TAVRIN>\n";
            return true;
        }
    };

    // Adds nothing to the base; it gives the pictures a plain control to hold as a member.
    class SampleControl final : public XControlBaseComponent {};

    //==============================================================================
    struct GenericControlPicture : public juce::Component
    {
        GenericControlPicture()
        {
            control.XobjectInitialize();
            control.XsetSourceKind (XControlBaseComponent::generic);
            // Has to come before getGenericView(), whose result is dereferenced straight away
            // below.
            control.XaddGenericParameterID();

            auto& id = *control.getGenericView();
            // The setters report through this flag whether they changed something; the picture has
            // no use for the answer.
            bool changed = false;
            id.setIP ("192.168.10.40");
            id.XsetProtocolID (SampleProtocols::amplifier, changed);
            // The four message IDs refer to the sample amplifier: SET (1) is answered by ACK (3),
            // and GET (2) by GAIN (4). In the definition 1 and 2 carry IN_OUT 0, while 3 and 4
            // carry IN_OUT 1.
            id.XsetWriteMsgID (1, changed);
            id.XsetWriteReplyID (3, changed);
            id.XsetReadMsgID (2, changed);
            id.XsetReadReplyID (4, changed);
            id.XsetMinValue (-80, changed);
            id.XsetMaxValue (10, changed);
            id.XsetDecimals (1, changed);

            // Runs after the protocol ID is set and is skipped if the sample definition did not
            // load; the dialog is shown either way.
            if (auto* protocol = SampleProtocols::getAmplifier())
                XinitializeParameterID (protocol->XgetProtocolDescription(), id);

            dialog.XsetControl (&control, &id);
            addAndMakeVisible (dialog);
            setSize (dialog.getWidth(), dialog.getHeight());
        }

        void resized() override { dialog.setBounds (getLocalBounds()); }

        // Declared first so that the definitions are loaded before the constructor body looks them
        // up, and released after the dialog and the control are gone.
        SampleProtocols protocols;
        SampleControl control;
        XConsoleGenericControlDialog dialog;
    };

    const ScreenshotRegistration genericControl ("dialogs_generic_control", []
    {
        return std::make_unique<GenericControlPicture>();
    });

    //==============================================================================
    struct NativeControlStringPicture : public juce::Component
    {
        NativeControlStringPicture()
        {
            control.XobjectInitialize();
            // Held as the base type because XupdateDSPParameterCache() takes a base pointer by
            // reference; the cast reaches the one setter that belongs to the derived class.
            std::unique_ptr<XDSPParameterID> id = std::make_unique<XDSPTavrinParameterID>();
            static_cast<XDSPTavrinParameterID&> (*id).XsetModType (3);
            control.XupdateDSPParameterCache (id);
            // The sample proxy writes its whole command as the prefix: no value after it.
            control.XsetDeviceValue (juce::var());

            {
                // The manager lives just for this block, so the remapping finds the sample proxy
                // and nothing later in the picture does so through it.
                XSingleProxyManager manager (proxy);
                control.xremapAllDSPProxy();
            }

            dialog.XsetControl (&control);
            addAndMakeVisible (dialog);
            setSize (dialog.getWidth(), dialog.getHeight());
        }

        ~NativeControlStringPicture() override
        {
            // Taken apart in reverse: the dialog lets go of the control, then the control lets go
            // of its proxies, while the proxy member is still alive.
            dialog.XsetControl (nullptr);
            control.XreleaseAllDSPProxy();
        }

        void resized() override { dialog.setBounds (getLocalBounds()); }

        // Declared before the control, so it is destroyed after it.
        XCommandStringProxy proxy { "fe 10 00 03 07 02 01 00 00 00 f4 ff ff ff c2 ef",
                                    "fe 11 00 03 07 02 01 00 00 00 5d ef " };
        SampleControl control;
        XConsoleNativeControlStringDialog dialog;
    };

    const ScreenshotRegistration nativeControlString ("dialogs_native_control_string", []
    {
        return std::make_unique<NativeControlStringPicture>();
    });

    //==============================================================================
    struct DeviceControlIPPicture : public juce::Component
    {
        DeviceControlIPPicture()
        {
            const auto* protocol = SampleProtocols::getAmplifier();
            // Points into the definition itself, so it is good for as long as the protocols member
            // keeps the library loaded. It is null when the amplifier was not found.
            const auto* descriptors = protocol != nullptr ? &protocol->XgetProtocolDescription().getDeviceParameters() : nullptr;

            if (protocol != nullptr)
                protocol->XinitializeDeviceParamBuffer (values);

            dialog.XsetDeviceList ("192.168.10.41", &values, descriptors);
            const int rows = descriptors != nullptr ? descriptors->size() : 0;
            // The height grows by 25 for each device parameter: three rows give 25 * 3 + 180 =
            // 255. With no rows the dialog is 130 high.
            dialog.setSize (640, rows > 0 ? 25 * rows + 180 : 130);
            addAndMakeVisible (dialog);
            setSize (dialog.getWidth(), dialog.getHeight());
        }

        // The dialog was given raw pointers to the values and the descriptors, so it is emptied
        // before the members are destroyed.
        ~DeviceControlIPPicture() override { dialog.XsetDeviceList ({}, nullptr, nullptr); }

        void resized() override { dialog.setBounds (getLocalBounds()); }

        SampleProtocols protocols;
        XGenericFieldBuffer values;
        XConsoleDeviceIPMappingDialog dialog;
    };

    const ScreenshotRegistration deviceControlIP ("dialogs_device_control_ip", []
    {
        return std::make_unique<DeviceControlIPPicture>();
    });
}

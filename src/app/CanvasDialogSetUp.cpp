/*
 * Fills each canvas dialog from a request and turns its closing into what the opener hears. create
 * picks the set-up for a dialog; its prepare casts the subjects to the kinds it needs and returns
 * null, before touching the dialog, when they do not fit. After the window has closed, answer and
 * then results read the outcome back from the dialog. The set-ups keep no state between these
 * calls: it lives in the dialogs, which are reached through their classes' instance getters.
 */
#include "app/CanvasDialogSetUp.h"

#include "containers/XBaseDevice.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XDanteConnectionDetailDevice.h"
#include "gui/dialogs/XConsoleDeviceIPMappingDialog.h"
#include "gui/dialogs/XConsoleDeviceUSBUpgradeDialog.h"
#include "gui/dialogs/XConsoleGenericControlDialog.h"
#include "gui/dialogs/XConsoleNativeControlStringDialog.h"
#include "gui/dialogs/XConsoleNewPresetDialog.h"
#include "gui/dialogs/XDanteDeviceSetupDialog.h"
#include "gui/dialogs/XDeviceCardConfigWarningDialog.h"
#include "gui/dialogs/XDeviceForceDanteSetupDialog.h"
#include "gui/dialogs/XDeviceSetupDialog.h"
#include "gui/dialogs/XDeviceWithDanteSetupDialog.h"
#include "gui/dialogs/XIP232DeviceSetupDialog.h"
#include "gui/editors/XConsole3rdPartyControlConfigDialog.h"
#include "gui/editors/XConsole3rdPartyDialog.h"
#include "model/XCardConnectivityComponent.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "panels/XControlBaseComponent.h"
#include "protocol/XGenericProtocolDescription.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    using Request = XCanvasDialogLauncher::Request;
    using Dialog = XCanvasDialogLauncher::Dialog;

    /** The request's subject at the index when it is a T, else null. */
    template <typename T>
    T* subject (const Request& request, int index)
    {
        // The cast gives null for a null subject as well as for one of another kind, so the one
        // test in each prepare covers both.
        return dynamic_cast<T*> (request.subjects[index]);
    }

    bool shouldRefreshScreen (const Request& request)
    {
        // Off unless the request sets it. Only the set-ups that call XupdateCurrentScreen
        // themselves ask for it.
        return request.values.getWithDefault ("refreshScreen", false);
    }

    // Needs only a control as its first subject; which parameter the control carries is not looked
    // at here.
    class ThirdPartyControlConfigSetUp final : public CanvasDialogSetUp
    {
    public:
        juce::Component* prepare (const Request& request) override
        {
            auto* control = subject<XControlBaseComponent> (request, 0);

            if (control == nullptr)
                return nullptr;

            auto* dialog = XConsole3rdPartyControlConfigDialog::XgetInstance();
            dialog->XsetControlComponent (control);
            return dialog;
        }
    };

    // Needs a control whose first parameter is a third-party one, since the dialog is given both
    // the control and that parameter.
    class ThirdPartyParameterSetUp final : public CanvasDialogSetUp
    {
    public:
        juce::Component* prepare (const Request& request) override
        {
            auto* control = subject<XControlBaseComponent> (request, 0);
            auto* parameter = control != nullptr ? dynamic_cast<XDSP3rdPartyParameterID*> (control->XgetFirstParameterID())
                                                 : nullptr;

            // One test covers three cases: no control, a control without a first parameter, and a
            // first parameter of another kind.
            if (parameter == nullptr)
                return nullptr;

            auto* dialog = XConsole3rdPartyDialog::XgetInstance();
            // Reading and writing are allowed separately, and a request that leaves either value
            // out gets false for it.
            dialog->XsetControlParameter (control, parameter, request.values.getWithDefault ("allowRead", false),
                                          request.values.getWithDefault ("allowWrite", false));
            return dialog;
        }

        bool escapeCloses() const override  { return false; }
    };

    // Works like the third-party parameter set-up but asks for a generic parameter, so a control
    // whose first parameter is of another kind is refused.
    class GenericControlSetUp final : public CanvasDialogSetUp
    {
    public:
        juce::Component* prepare (const Request& request) override
        {
            auto* control = subject<XControlBaseComponent> (request, 0);
            auto* identity = control != nullptr ? dynamic_cast<XDSPGenericParameterID*> (control->XgetFirstParameterID())
                                                : nullptr;

            if (identity == nullptr)
                return nullptr;

            auto* dialog = XConsoleGenericControlDialog::XgetInstance();
            dialog->XsetControl (control, identity);
            return dialog;
        }

        bool escapeCloses() const override  { return false; }

        // The close button ends the window with 0 too, though nothing was taken over.
        int answer (int) override
        {
            // The window's result is ignored in favour of the dialog's own record.
            // XgetExistingInstance may give null once the dialog is gone, which counts as not
            // accepted and answers 1.
            auto* dialog = XConsoleGenericControlDialog::XgetExistingInstance();
            return dialog != nullptr && dialog->XwasAccepted() ? 0 : 1;
        }
    };

    // Takes a control whatever its first parameter is, unlike the two parameter set-ups above.
    class NativeControlStringSetUp final : public CanvasDialogSetUp
    {
    public:
        juce::Component* prepare (const Request& request) override
        {
            auto* control = subject<XControlBaseComponent> (request, 0);

            if (control == nullptr)
                return nullptr;

            auto* dialog = XConsoleNativeControlStringDialog::XgetInstance();
            dialog->XsetControl (control);
            return dialog;
        }

        bool escapeCloses() const override  { return false; }
    };

    // The one set-up here that hands values back: the address goes in under "ipAddress" with the
    // request and comes out under the same name in results.
    class DeviceIPMappingSetUp final : public CanvasDialogSetUp
    {
    public:
        juce::Component* prepare (const Request& request) override
        {
            auto* device = subject<XBaseDevice> (request, 0);

            if (device == nullptr)
                return nullptr;

            // A device may have no protocol definition; the dialog then gets null in place of the
            // parameter list. Otherwise it gets the address of the definition's list, not a copy.
            const auto* definition = device->XgetControlProtocolDefinition();

            auto* dialog = XConsoleDeviceIPMappingDialog::XgetInstance();
            dialog->XsetDeviceList (request.values["ipAddress"].toString(), device->XgetGenericProtocol(),
                                    definition != nullptr ? &definition->getDeviceParameters() : nullptr);

            // Both values are needed: a request with only a width leaves the dialog's size as it
            // is.
            if (request.values.contains ("width") && request.values.contains ("height"))
                dialog->setSize (request.values["width"], request.values["height"]);

            return dialog;
        }

        // Escape and the close button end the window with 0 too, though nothing was taken over.
        int answer (int) override
        {
            auto* dialog = XConsoleDeviceIPMappingDialog::XgetExistingInstance();
            // As with the generic control, a dialog that no longer exists counts as not accepted,
            // so 0 is answered only after a confirmed mapping.
            return dialog != nullptr && dialog->XwasAccepted() ? 0 : 1;
        }

        // Reads the address whether or not the dialog was accepted, so an opener has to go by the
        // answer before using it. Without a dialog the set is empty and has no "ipAddress" at all.
        juce::NamedValueSet results() override
        {
            juce::NamedValueSet values;

            if (auto* dialog = XConsoleDeviceIPMappingDialog::XgetExistingInstance())
                values.set ("ipAddress", dialog->XgetControlIPText());

            return values;
        }
    };

    // Answers with a preset number instead of a window result, so an opener must treat 0 as a
    // preset and only -1 as none.
    class NewPresetSetUp final : public CanvasDialogSetUp
    {
    public:
        juce::Component* prepare (const Request& request) override
        {
            auto* presets = subject<XProjectPresetContainer> (request, 0);

            if (presets == nullptr)
                return nullptr;

            auto* dialog = XConsoleNewPresetDialog::XgetInstance();
            // A request without "slotCount" passes 0, and one without "prompt" passes an empty
            // text.
            dialog->XsetPresetList (presets, request.values.getWithDefault ("slotCount", 0),
                                    request.values["prompt"].toString());
            return dialog;
        }

        // Escape and the close button end the window with 0, which is a preset number: openers hear -1 then.
        int answer (int) override
        {
            auto* dialog = XConsoleNewPresetDialog::XgetExistingInstance();
            // The window's result is not used: if the dialog made preset 3, the opener hears 3
            // whatever value the window ended with.
            return dialog != nullptr ? dialog->XgetCreatedPreset() : -1;
        }
    };

    /** The set-up dialogs of a compact or rack device without a Dante interface of its own. */
    template <typename SetupDialog>
    class DeviceSetupSetUp final : public CanvasDialogSetUp
    {
    public:
        // SetupDialog needs XgetInstance, setPhysicalDevice and XupdateCurrentScreen, and has to
        // be a juce::Component; a dialog class that lacks one of these does not compile here.
        juce::Component* prepare (const Request& request) override
        {
            auto* device = subject<XPhysicalDevice> (request, 0);

            if (device == nullptr)
                return nullptr;

            auto* dialog = SetupDialog::XgetInstance();
            dialog->setPhysicalDevice (device);

            // Comes after setPhysicalDevice, so that the refresh runs with the requested device in
            // place and not the one from an earlier launch.
            if (shouldRefreshScreen (request))
                dialog->XupdateCurrentScreen();

            return dialog;
        }
    };

    // Kept apart from DeviceSetupSetUp because its dialog takes the device through another method
    // and needs no separate refresh; a "refreshScreen" value in the request has no effect here.
    class DeviceWithDanteSetupSetUp final : public CanvasDialogSetUp
    {
    public:
        juce::Component* prepare (const Request& request) override
        {
            auto* device = subject<XPhysicalDevice> (request, 0);

            if (device == nullptr)
                return nullptr;

            // It attaches its current screen as it takes the device.
            auto* dialog = XDeviceWithDanteSetupDialog::XgetInstance();
            dialog->XsetPhysicalDevice (device);
            return dialog;
        }
    };

    // A discovered Dante device, or the device model of the Dante view.
    class DanteDeviceSetupSetUp final : public CanvasDialogSetUp
    {
    public:
        juce::Component* prepare (const Request& request) override
        {
            auto* model = subject<XDanteConnectionDetailDevice> (request, 0);
            // Both casts look at the same subject, index 0, so one of them being null is normal;
            // the request is refused only when both are.
            auto* device = subject<XPhysicalDevice> (request, 0);

            if (model == nullptr && device == nullptr)
                return nullptr;

            auto* dialog = XDanteDeviceSetupDialog::XgetInstance();

            // The device model is tried first, so an object that is of both kinds is handed over
            // as the model.
            if (model != nullptr)
                dialog->XsetDanteDeviceObject (model);
            else
                dialog->XsetDanteDevice (device);

            return dialog;
        }
    };

    // Takes the same steps as DeviceSetupSetUp, including the optional refresh after the device is
    // set, so a change to that order belongs in both.
    class IP232DeviceSetupSetUp final : public CanvasDialogSetUp
    {
    public:
        juce::Component* prepare (const Request& request) override
        {
            auto* bridge = subject<XPhysicalDevice> (request, 0);

            if (bridge == nullptr)
                return nullptr;

            auto* dialog = XIP232DeviceSetupDialog::XgetInstance();
            dialog->setPhysicalDevice (bridge);

            if (shouldRefreshScreen (request))
                dialog->XupdateCurrentScreen();

            return dialog;
        }
    };

    // The design device, then the discovered device it was mapped to.
    class CardConfigWarningSetUp final : public CanvasDialogSetUp
    {
    public:
        juce::Component* prepare (const Request& request) override
        {
            // The order of the subjects matters: the design component is read from index 0 and the
            // discovered device from index 1, each cast to its own kind.
            auto* design = subject<XCardConnectivityComponent> (request, 0);
            auto* physical = subject<XPhysicalDevice> (request, 1);

            // Both are needed, as XsetDevices takes the pair; a request with only one of them is
            // refused.
            if (design == nullptr || physical == nullptr)
                return nullptr;

            auto* dialog = XDeviceCardConfigWarningDialog::XgetInstance();
            dialog->XsetDevices (design, physical);
            return dialog;
        }
    };

    // The opener hears the same answer after a finished transfer as after a cancelled one, so it
    // cannot tell from the answer what happened.
    class DeviceUSBUpgradeSetUp final : public CanvasDialogSetUp
    {
    public:
        juce::Component* prepare (const Request& request) override
        {
            auto* device = subject<XPhysicalDevice> (request, 0);

            if (device == nullptr)
                return nullptr;

            // The network view recovers compact-family firmware only.
            auto* dialog = XConsoleDeviceUSBUpgradeDialog::XgetInstance();
            dialog->XsetDevice (device, compactRecoveryMode);
            return dialog;
        }

        // Escape would close it past the question that guards a running transfer.
        bool isResizable() const override   { return false; }
        bool escapeCloses() const override  { return false; }

        // However it closed, the opener has the device report itself anew.
        int answer (int) override           { return closedAnswer; }

    private:
        static constexpr int compactRecoveryMode = 0;
        // Negative, so it cannot be mistaken for the 0 a window may end with.
        static constexpr int closedAnswer = -1;
    };
}

// Makes a new set-up on each call and passes ownership to the caller. The launcher calls it once
// for each dialog and reuses that set-up for later launches.
std::unique_ptr<CanvasDialogSetUp> CanvasDialogSetUp::create (Dialog dialog)
{
    // Without a default case, a compiler that checks switches over enums can warn when a new
    // Dialog value has no case here.
    switch (dialog)
    {
        case Dialog::thirdPartyControlConfig:   return std::make_unique<ThirdPartyControlConfigSetUp>();
        case Dialog::thirdPartyParameter:       return std::make_unique<ThirdPartyParameterSetUp>();
        case Dialog::genericControl:            return std::make_unique<GenericControlSetUp>();
        case Dialog::deviceIPMapping:           return std::make_unique<DeviceIPMappingSetUp>();
        case Dialog::newPreset:                 return std::make_unique<NewPresetSetUp>();
        // This dialog and the forced Dante one below share a template, as their set-up differs
        // only in the dialog class.
        case Dialog::deviceSetup:               return std::make_unique<DeviceSetupSetUp<XDeviceSetupDialog>>();
        case Dialog::deviceWithDanteSetup:      return std::make_unique<DeviceWithDanteSetupSetUp>();
        case Dialog::deviceForceDanteSetup:     return std::make_unique<DeviceSetupSetUp<XDeviceForceDanteSetupDialog>>();
        case Dialog::danteDeviceSetup:          return std::make_unique<DanteDeviceSetupSetUp>();
        case Dialog::ip232DeviceSetup:          return std::make_unique<IP232DeviceSetupSetUp>();
        case Dialog::deviceCardConfigWarning:   return std::make_unique<CardConfigWarningSetUp>();
        case Dialog::deviceUSBUpgrade:          return std::make_unique<DeviceUSBUpgradeSetUp>();
        case Dialog::nativeControlString:       return std::make_unique<NativeControlStringSetUp>();
    }

    // Reached only for a value without a case. The launcher dereferences its set-ups without a
    // null test, so a dialog in its list must have a case above.
    return {};
}

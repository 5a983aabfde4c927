#pragma once

#include <juce_core/juce_core.h>

#include <utility>

class XBaseObject;

/**
    Opens the dialogs of the upper libraries that canvas objects and views
    ask for: the third-party, generic and native control dialogs, the device
    set-up, mapping, preset and firmware dialogs.

    A caller registers its XModalDialogResultListener, then asks for the
    dialog with a result id; the dialog shows asynchronously and its result
    (result id and value) comes back through that registry. What a dialog
    leaves besides its value (an entered address, say) is read in the result
    callback with getDialogResults.

    The application registers the one implementation at start-up; without
    one, launchDialog answers false and no dialog opens. Message thread only.
*/
class XCanvasDialogLauncher
{
public:
    enum class Dialog
    {
        thirdPartyControlConfig,
        thirdPartyParameter,
        genericControl,
        deviceIPMapping,
        newPreset,
        deviceSetup,
        deviceWithDanteSetup,
        deviceForceDanteSetup,
        danteDeviceSetup,
        ip232DeviceSetup,
        deviceCardConfigWarning,
        deviceUSBUpgrade,
        nativeControlString
    };

    /** What a dialog is set up with before it shows. */
    struct Request
    {
        Request (Dialog dialogToShow, juce::String titleToShow, int resultIDToGive)
            : dialog (dialogToShow), title (std::move (titleToShow)), resultID (resultIDToGive) {}

        Dialog dialog;
        juce::String title;
        int resultID;

        /** The objects the dialog works on (a control model, a device, a
            physical device), in the order the dialog expects; not owned. */
        juce::Array<XBaseObject*> subjects;

        /** Set-up values by name (flags, texts, counts). */
        juce::NamedValueSet values;
    };

    virtual ~XCanvasDialogLauncher() = default;

    /** Sets the dialog up and shows it; false when it could not be shown. */
    virtual bool launchDialog (const Request& request) = 0;

    /** The values the dialog left when it closed last, by name. */
    virtual juce::NamedValueSet getDialogResults (Dialog dialog) = 0;

    //==============================================================================
    /** The registered launcher, or null. */
    static XCanvasDialogLauncher* getInstance() noexcept;

    /** Registers a launcher (null for none) and returns the one registered before. */
    static XCanvasDialogLauncher* setInstance (XCanvasDialogLauncher* launcher) noexcept;

    /** Launches through the registered launcher; false without one. */
    static bool launch (const Request& request);
};

/*
 * Carries out operations picked on a device tile: it asks through a box or a file chooser, then
 * passes the request on and reports by the bool that comes back. For the device commands, true
 * means only that the work was queued, not that it has finished. Question and message texts are
 * fetched by row number.
 */
#include "gui/views/CompactTileActions.h"

#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "gui/views/NetworkTileTexts.h"
#include "proxies/XPhysicalDevice.h"

namespace CompactTileActions
{
    using namespace NetworkTileTexts;

    namespace
    {
        constexpr int proceedRow = 36;

        bool confirmFor (int messageRow, const XHalvoranPhysicalDevice& device)
        {
            // The question is joined from the given row, the device name and a shared closing row.
            // Anything but Ok gives false, and the callers then leave the device alone.
            return XshowQuestionOkCancelBox (message (messageRow) + device.XgetDeviceName() + message (proceedRow));
        }

        void logIfRefused (bool queued, const char* operation)
        {
            // A refusal goes to the log only; the user sees no box.
            if (! queued)
                XUtility::XlogMessageString (XUtility::XlogError, juce::String ("CompactTileActions::") + operation
                                                                      + " : Device command not queued");
        }

        juce::File homeFolder()
        {
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        }
    }

    void logItem (const juce::String& owner, int itemID)
    {
        XUtility::XlogMessageString (XUtility::XlogDebug, owner + "->XperformPopupAction ID pressed : " + juce::String (itemID));
    }

    bool confirmFirmwareUpgrade()
    {
        return XshowQuestionOkCancelBox (message (207));
    }

    void setFlashing (XHalvoranPhysicalDevice& device, bool on)
    {
        logIfRefused (device.XsetPanelFlash (on), "setFlashing");
    }

    void setMuted (XHalvoranPhysicalDevice& device, bool mute)
    {
        // Row 32 asks about muting, row 33 about unmuting.
        if (confirmFor (mute ? 32 : 33, device))
            logIfRefused (device.XsetDeviceMute (mute), "setMuted");
    }

    void clearUserData (XHalvoranPhysicalDevice& device)
    {
        if (confirmFor (73, device))
            logIfRefused (device.XclearDeviceUserData(), "clearUserData");
    }

    void remoteReset (XHalvoranPhysicalDevice& device)
    {
        if (confirmFor (31, device))
            logIfRefused (device.XremoteResetDevice(), "remoteReset");
    }

    juce::File chooseFirmwareFile (const juce::String& pattern)
    {
        return chooseFileToOpen (message (215), homeFolder(), pattern);
    }

    void loadFirmware (XHalvoranPhysicalDevice& device, int type, const juce::String& pattern,
                       const juce::String& owner, const juce::String& operation)
    {
        const auto file = chooseFirmwareFile (pattern);

        // An empty File means that nothing was chosen, which ends quietly, unlike the missing file
        // below.
        if (file == juce::File())
            return;

        // existsAsFile is also false for a folder, so a folder is logged and not loaded.
        if (! file.existsAsFile())
        {
            XUtility::XlogMessageString (XUtility::XlogDebug, owner + "->" + operation + " Cannot locate firmware file: "
                                                                  + file.getFullPathName());
            return;
        }

        juce::String errorText;

        // The device fills errorText for the failure box. On success only type 3 shows a message;
        // other types finish silently.
        if (! device.XloadDeviceFirmware (type, file.getFullPathName(), errorText))
            XshowWarningOkCancelBox (errorText);
        else if (type == 3)
            XshowInformationBox (message (209));
    }

    void exportDesign (const std::function<bool (const juce::String& file)>& exportTo)
    {
        const auto file = chooseFileToSave (message (135), homeFolder(), "*.sxml");

        if (file == juce::File())
            return;

        // Runs before either box appears, as its result picks the message. exportTo must hold a
        // callable, because calling an empty std::function throws.
        if (exportTo (file.getFullPathName()))
            XshowInformationBox (message (137));
        else
            XshowWarningOkCancelBox (message (136));
    }
}

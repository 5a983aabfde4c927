/*
 * Leads the user through a chain of dialogs that ends in loading a firmware image into a device
 * over a serial port. start() asks its questions in place, picks the image and finds the matching
 * models from its trailer; the model and port prompts are asynchronous and come back through
 * handleResult(). What one step learns waits in members for the next: firmware path, mode, model
 * list, chosen model and the ports shown. The port step builds a temporary proxy and device for
 * the load, which stay until the next port step or the destructor removes them.
 */
#include "app/UsbFirmwareRecovery.h"

#include "foundation/XFirmwareImage.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XConsoleDeviceUSBUpgradeDialog.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XAsyncUserSelectionDialog.h"
#include "gui/widgets/XModalDialogResultListener.h"
#include "identity/XHalvoranDeviceID.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHardwareDefinitions.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    constexpr int chooseFileRow = 215;          // also the recovery's question
    constexpr int eraseWarningRow = 244;
    constexpr int normalImageFirstRow = 221;
    constexpr int diagnosticImageRow = 355;
    constexpr int modelPromptRow = 258;
    constexpr int portPromptRow = 245;
    constexpr int modelTitleRow = 682;
    constexpr int portTitleRow = 679;
    constexpr int upgradeTitleRow = 681;

    const char* const imagePattern = "*.img";
    const char* const resultOrigin = "Console->XmodalDialogResultCallback";

    // Definitions of a model may carry one of these suffixes instead of the plain name.
    const char* const modelNameSuffixes[] = { "", "-N", "-ND" };

    juce::String message (int row)  { return XTextLookup::XgetInstance().XgetMessageText (row); }
    juce::String gui (int row)      { return XTextLookup::XgetInstance().XgetGUIText (row); }

    void logDebug (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogDebug, text);
    }

    juce::String runOrigin (int mode)
    {
        return mode == UsbFirmwareRecovery::diagnosticMode ? "Console->XusbFirmwareDiagnostic"
                                                            : "Console->XusbFirmwareRecovery";
    }

    const XDravikDeviceDefinition* findDeviceDefinition (const juce::String& model)
    {
        auto& libraries = XDefinitionLibraryManager::XgetInstance();

        // The plain name is tried first, then the suffixed ones in table order: "M", "M-N",
        // "M-ND". A missing definition or one of another class gives null in the cast, and the
        // search goes on.
        for (const auto* suffix : modelNameSuffixes)
            if (auto* definition = dynamic_cast<const XDravikDeviceDefinition*> (libraries.XgetDefinition (model + suffix)))
                return definition;

        return nullptr;
    }
}

//==============================================================================
UsbFirmwareRecovery::UsbFirmwareRecovery (XModalDialogResultListener& resultReceiver, SerialDeviceTree tree)
    : receiver (resultReceiver), serialTree (std::move (tree))
{
}

UsbFirmwareRecovery::~UsbFirmwareRecovery()
{
    // Asks for the abort first, because deleting the proxy below waits for its running commands.
    if (temporaryProxy != nullptr)
        temporaryProxy->requestUsbAbort();

    deleteTemporaryDevice();
}

void UsbFirmwareRecovery::startRecovery()    { start (recoveryMode); }
void UsbFirmwareRecovery::startDiagnostic()  { start (diagnosticMode); }

// Returns false for a result that belongs to neither prompt, so the caller can tell it was not
// consumed here.
bool UsbFirmwareRecovery::handleResult (int resultId, int result)
{
    if (resultId == modelChosenResult)
        modelChosen (result);
    else if (resultId == portChosenResult)
        portChosen (result);
    else
        return false;

    return true;
}

//==============================================================================
void UsbFirmwareRecovery::start (Mode runMode)
{
    // The temporary device is replaced by the port step; not while it still loads.
    const auto origin = runOrigin (runMode);

    if (refuseWhileTransferRuns (origin))
        return;

    if (! confirmWarning (runMode))
        return;

    const auto image = chooseImage();
    juce::MemoryBlock imageText;

    // An empty file stands for a cancelled choice as well as for one that does not exist; both end
    // the run without a message.
    if (image == juce::File() || ! readImageText (image, imageText, origin))
        return;

    // In recovery the file just chosen is also the one to load. In a diagnostic run it only
    // supplies the models, and chooseDiagnosticImage() sets the path and mode from a second file.
    if (runMode == recoveryMode)
    {
        firmwarePath = image.getFullPathName();
        mode = recoveryMode;
    }

    if (! readModels (imageText, image, origin))
        return;

    if (runMode == diagnosticMode && ! chooseDiagnosticImage())
        return;

    askForModel();
}

bool UsbFirmwareRecovery::confirmWarning (Mode runMode) const
{
    // The second question appears only if the first was accepted; cancelling either one ends the
    // run before a file is chosen.
    return XshowQuestionOkCancelBox (message (eraseWarningRow))
        && XshowQuestionOkCancelBox (message (runMode == diagnosticMode ? normalImageFirstRow : chooseFileRow));
}

juce::File UsbFirmwareRecovery::chooseImage() const
{
    const auto chosen = chooseFileToOpen (message (chooseFileRow),
                                          juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                          imagePattern);

    if (chosen == juce::File() || ! chosen.existsAsFile())
        return {};

    return chosen;
}

bool UsbFirmwareRecovery::readImageText (const juce::File& image, juce::MemoryBlock& text, const juce::String& origin)
{
    const auto size = image.getSize();

    // Only the trailer is wanted: an image is never longer than this.
    if (size <= 0 || size > (juce::int64) XUtility::XmaxFirmwareImageTextLength)
    {
        logDebug (origin + " Invalid firmware file size: " + image.getFullPathName());
        return false;
    }

    // The loaded length is compared with the size measured above, so a short read, or a file that
    // changed in between, is refused.
    if (! image.loadFileAsData (text) || text.getSize() != (size_t) size)
    {
        logDebug (origin + " Cannot read firmware file: " + image.getFullPathName());
        return false;
    }

    return true;
}

bool UsbFirmwareRecovery::readModels (const juce::MemoryBlock& text, const juce::File& image, const juce::String& origin)
{
    // The line count and line length are outputs the trailer reader requires; only the two code
    // bytes are used afterwards.
    int numLines = 0, lineLength = 0;
    juce::uint8 high = 0, low = 0;

    if (! XUtility::XreadFirmwareImageTrailer (static_cast<const char*> (text.getData()), text.getSize(),
                                               numLines, lineLength, high, low))
    {
        logDebug (origin + " Invalid firmware image trailer: " + image.getFullPathName());
        return false;
    }

    // Joins the bytes with the high one first: 0x12 and 0x34 give 18 * 256 + 52 = 4660, which is
    // 0x1234. The result fits 16 bits, so the cast below loses nothing.
    deviceCode = high * 256 + low;
    const auto* model = XDefinitionLibraryManager::XgetInstance().XgetDeviceModelByBootID ((juce::uint16) deviceCode);
    // An unknown code becomes an empty list, so it fails the same check as a model without names.
    modelList = model != nullptr ? model->XgetModelNameList() : juce::StringArray();

    if (modelList.isEmpty())
    {
        logDebug (origin + " No device model for code : 0x" + juce::String::toHexString (deviceCode));
        return false;
    }

    return true;
}

bool UsbFirmwareRecovery::chooseDiagnosticImage()
{
    if (! XshowQuestionOkCancelBox (message (diagnosticImageRow)))
        return false;

    const auto image = chooseImage();

    if (image == juce::File())
        return false;

    // Path and mode change only once the second image is chosen; a cancel above leaves both as
    // they were.
    firmwarePath = image.getFullPathName();
    mode = diagnosticMode;
    return true;
}

void UsbFirmwareRecovery::askForModel()
{
    launchPrompt (message (modelPromptRow), modelList, modelTitleRow, modelChosenResult);
}

//==============================================================================
void UsbFirmwareRecovery::modelChosen (int result)
{
    // The prompts share one dialog, so the selection is read before launchPrompt() gives that
    // dialog the port choices.
    const int selection = XAsyncUserSelectionDialog::XgetInstance()->XgetSelection();

    // The range check also covers an answer without a selection: with three names only 0, 1 and 2
    // pass, while -1 and 3 end the chain.
    if (result != XAsyncUserSelectionDialog::resultOk || ! juce::isPositiveAndBelow (selection, modelList.size()))
        return;

    chosenModel = modelList[selection];
    // Keeps the list exactly as shown, since choosePort() later receives just an index into it.
    portsShown = XSerialPortList (serialTree).getAllKeys();
    launchPrompt (message (portPromptRow), portsShown, portTitleRow, portChosenResult);
}

void UsbFirmwareRecovery::portChosen (int result)
{
    juce::String port;

    if (! choosePort (result, port))
        return;

    // The file was checked when it was chosen, but it may have been moved or deleted while the
    // prompts were open.
    if (firmwarePath.isEmpty() || ! juce::File (firmwarePath).existsAsFile())
    {
        logDebug (juce::String (resultOrigin) + " Cannot locate firmware file: " + firmwarePath);
        return;
    }

    // start() made this check too, but the prompts are asynchronous and a load may have begun
    // since then.
    if (refuseWhileTransferRuns (resultOrigin))
        return;

    // The old pair must go first: createTemporaryDevice() overwrites the proxy pointer, and the
    // old device was built on that proxy.
    deleteTemporaryDevice();

    if (! createTemporaryDevice())
        return;

    juce::String errorText;

    // On failure the temporary pair is kept; the next port step or the destructor removes it.
    if (! temporaryDevice->XloadDeviceUSBFirmware (mode, port, firmwarePath, errorText))
    {
        XshowWarningOkCancelBox (errorText);
        return;
    }

    // Not registered for this result: the dialog ends the chain.
    auto* dialog = XConsoleDeviceUSBUpgradeDialog::XgetInstance();
    // The dialog receives a plain pointer while ownership stays here; deleteTemporaryDevice()
    // takes it back before the device is freed.
    dialog->XsetDevice (temporaryDevice.get(), mode);
    XlaunchAsyncModalDialog (dialog, gui (upgradeTitleRow), false, false, upgradeDialogResult);
}

bool UsbFirmwareRecovery::choosePort (int result, juce::String& port) const
{
    const int selection = XAsyncUserSelectionDialog::XgetInstance()->XgetSelection();

    if (result != XAsyncUserSelectionDialog::resultOk || ! juce::isPositiveAndBelow (selection, portsShown.size()))
        return false;

    // The answer indexes the list the user saw; a port unplugged since then is not replaced by another.
    port = portsShown[selection];

    // Looks the name up in a freshly built list, because the one shown may be out of date by now.
    if (! XSerialPortList (serialTree).containsKey (port))
    {
        logDebug (juce::String (resultOrigin) + " Serial port no longer present: " + port);
        return false;
    }

    return true;
}

//==============================================================================
bool UsbFirmwareRecovery::refuseWhileTransferRuns (const juce::String& origin) const
{
    // A queued load counts as running before its worker marks the transfer.
    if (temporaryProxy == nullptr
        || (! temporaryProxy->isUsbLoadInProgress() && temporaryProxy->getNumRunningCommands() == 0))
        return false;

    XUtility::XlogMessageString (XUtility::XlogWarning, origin + ": USB firmware load still running. Abort!");
    return true;
}

void UsbFirmwareRecovery::deleteTemporaryDevice()
{
    // Looks only for an existing dialog, and clears its device only if it is ours. This has to
    // happen before the reset below, or the dialog would keep a pointer to a deleted device.
    if (auto* dialog = XConsoleDeviceUSBUpgradeDialog::XgetExistingInstance())
        if (temporaryDevice != nullptr && dialog->XgetDevice() == temporaryDevice.get())
            dialog->XsetDevice (nullptr, mode);

    if (temporaryProxy != nullptr)
        temporaryProxy->retire();

    // The device goes before the proxy, whose plain pointer it was given when it was made.
    temporaryDevice.reset();
    temporaryProxy.reset();  // waits for the proxy's running commands
}

bool UsbFirmwareRecovery::createTemporaryDevice()
{
    const auto* definition = findDeviceDefinition (chosenModel);

    // Checked before anything is built, so a model without a definition leaves both pointers empty
    // after the deletion in portChosen().
    if (definition == nullptr)
    {
        logDebug (juce::String (resultOrigin) + " Cannot obtain device definition for model : " + chosenModel);
        return false;
    }

    temporaryProxy = std::make_unique<XHalvoranDeviceProxy> (std::make_unique<XHalvoranDeviceID>());
    temporaryProxy->XobjectInitialize();
    temporaryProxy->XsetDeviceDefinitionCache (definition);
    temporaryProxy->setSerialDeviceTree (serialTree);
    // The proxy is initialised and given its definition and serial tree before the device is built
    // on it; the device gets a plain pointer, and this class owns both.
    temporaryDevice = std::make_unique<XHalvoranPhysicalDevice> (temporaryProxy.get());
    return true;
}

void UsbFirmwareRecovery::launchPrompt (const juce::String& prompt, const juce::StringArray& choices,
                                        int titleRow, int resultId)
{
    auto* selection = XAsyncUserSelectionDialog::XgetInstance();
    // Choices are set before the launch because the same dialog serves both prompts and would
    // otherwise still hold those of the previous one.
    selection->XsetChoices (prompt, choices);
    // The receiver is registered before the launch so that it can get the answer; the chain
    // continues only when that result is passed to handleResult().
    XModalDialogResultListener::XaddListener (&receiver);
    XlaunchAsyncModalDialog (selection, gui (titleRow), false, true, resultId);
}

#pragma once

#include "transport/XSerialPortList.h"

#include <juce_core/juce_core.h>

#include <memory>

class XHalvoranDeviceProxy;
class XHalvoranPhysicalDevice;
class XModalDialogResultListener;

/**
    Reloads the firmware of a compact-family device through its USB port, which
    the computer sees as a serial port: a warning, the image file (for a
    diagnostic image first the device's normal image, which names the models),
    the device model, the serial port, then the USB firmware-upgrade dialog that
    follows the transfer.

    The steps are chained by two prompts launched with result identifiers
    modelChosenResult and portChosenResult; the receiver given at construction
    (the Console) is registered right before each launch and hands those
    results back to handleResult. The state of a run stays until the next one:
    a cancelled or failed step simply ends the chain, only the device's own
    refusal to load is shown to the user, and missing files and models are
    logged for debugging.

    The device is worked on by a temporary proxy and physical device owned here;
    they live from the port step until the next run replaces them or this object
    goes. A run is refused while their transfer is still going.

    Message thread only: the boxes and prompts are shown there.
*/
class UsbFirmwareRecovery
{
public:
    /** The image kinds, also the upgrade dialog's modes. */
    enum Mode : int
    {
        recoveryMode = 0,
        diagnosticMode = 1
    };

    static constexpr int modelChosenResult = 11;
    static constexpr int portChosenResult = 12;
    static constexpr int upgradeDialogResult = 2;

    /** Serial ports are looked for in the given tree (the machine's by default). */
    explicit UsbFirmwareRecovery (XModalDialogResultListener& resultReceiver, SerialDeviceTree tree = {});

    /** Stops a transfer that still runs, lets the upgrade dialog go of the
        temporary device and waits for the device's commands to end. */
    ~UsbFirmwareRecovery();

    /** Starts a run with a normal firmware image. */
    void startRecovery();

    /** Starts a run with a diagnostic image, after the device's normal image. */
    void startDiagnostic();

    /** Acts on a result of this chain's prompts; false, doing nothing, for any
        other identifier. */
    bool handleResult (int resultId, int result);

    //==============================================================================
    int getMode() const noexcept                           { return mode; }
    const juce::String& getFirmwarePath() const noexcept   { return firmwarePath; }
    int getDeviceCode() const noexcept                     { return deviceCode; }
    const juce::StringArray& getModelList() const noexcept { return modelList; }
    const juce::String& getChosenModel() const noexcept    { return chosenModel; }
    XHalvoranPhysicalDevice* getTemporaryDevice() const noexcept { return temporaryDevice.get(); }
    XHalvoranDeviceProxy* getTemporaryProxy() const noexcept     { return temporaryProxy.get(); }

private:
    void start (Mode runMode);
    bool confirmWarning (Mode runMode) const;
    juce::File chooseImage() const;
    static bool readImageText (const juce::File& image, juce::MemoryBlock& text, const juce::String& origin);
    bool readModels (const juce::MemoryBlock& text, const juce::File& image, const juce::String& origin);
    bool chooseDiagnosticImage();
    void askForModel();
    void modelChosen (int result);
    void portChosen (int result);
    bool choosePort (int result, juce::String& port) const;
    bool refuseWhileTransferRuns (const juce::String& origin) const;
    void deleteTemporaryDevice();
    bool createTemporaryDevice();
    void launchPrompt (const juce::String& prompt, const juce::StringArray& choices, int titleRow, int resultId);

    XModalDialogResultListener& receiver;
    const SerialDeviceTree serialTree;

    int mode = recoveryMode;
    juce::String firmwarePath;
    int deviceCode = 0;
    juce::StringArray modelList;
    juce::String chosenModel;
    juce::StringArray portsShown;  // the port prompt's list, which its answer indexes

    std::unique_ptr<XHalvoranDeviceProxy> temporaryProxy;
    std::unique_ptr<XHalvoranPhysicalDevice> temporaryDevice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbFirmwareRecovery)
};

// Firmware of the compact device proxy over the network and as an Android archive.

#include "proxies/XHalvoranDeviceProxy.h"

#include "foundation/XFirmwareImage.h"
#include "foundation/XLog.h"
#include "foundation/XZipHelpers.h"
#include "model/XTavrinFirmware.h"
#include "identity/XHalvoranDeviceID.h"
#include "services/XHalvoranService.h"

#include <vector>

namespace
{
    // Used for both sending and reading back a compact image; zip archives go through their own
    // pair of service calls with the larger size below.
    constexpr juce::uint16 imageSegmentSize = 512;
    constexpr juce::uint16 archiveSegmentSize = 4096;
    // The Android archive is handed to the service under this fixed name, whatever name the
    // firmware object may carry.
    constexpr const char* androidArchiveName = "AndroidApp.zip";

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    /** Files carry no signature: an image must at least be whole, as it was
        made, and an archive a readable archive, before a device runs it. */
    bool isImageWhole (const XTavrinFirmware& firmware)
    {
        const auto* bytes = static_cast<const char*> (firmware.getData().getData());
        const auto size = firmware.getData().getSize();

        // Every kind but the compact image is judged as a zip archive, so a new kind that is not a
        // zip needs its own branch here.
        if (firmware.getKind() != XTavrinFirmware::kindHalvoranImage)
            return XUtility::XisValidZipData (bytes, size);

        int numLines = 0, lineLength = 0;
        juce::uint8 first = 0, second = 0;

        // The order matters: the trailer read fills in the line count and line length that the
        // line check then uses. A trailer that can't be read ends the test before those zeros are
        // used.
        return XUtility::XreadFirmwareImageTrailer (bytes, size, numLines, lineLength, first, second)
            && XUtility::areFirmwareImageLinesIntact (bytes, size, numLines, lineLength);
    }

    /** Clears the proxy's loading flag however the load ends. */
    template <typename ClearFunction>
    struct ScopedExit
    {
        ~ScopedExit() { clear(); }
        ClearFunction clear;
    };

    // Deduces the lambda's type for the caller. The braces build the object directly in the
    // caller's variable, so no temporary copy runs the clear function early.
    template <typename ClearFunction>
    ScopedExit<ClearFunction> onExit (ClearFunction clear) { return { clear }; }
}

void XHalvoranDeviceProxy::setUpgrading (bool upgrading)
{
    // Fetches the identity itself because the loaders hold it only as a pointer to const. Without
    // a compact identity nothing is marked.
    if (auto* device = getCompactIdentity())
        device->XsetUpgrading (upgrading);
}

//==============================================================================
bool XHalvoranDeviceProxy::xloadDeviceFirmware (const XTavrinFirmware* firmware)
{
    const juce::String origin ("XHalvoranDeviceProxy::xloadDeviceFirmware: ");

    if (firmware == nullptr)
    {
        logError (origin + "Null firmware data passed in!");
        return false;
    }

    // A firmware of another kind is refused without a log line, unlike the refusals around it.
    if (firmware->getKind() != XTavrinFirmware::kindHalvoranImage && firmware->getKind() != XTavrinFirmware::kindHalvoranArchive)
        return false;

    const auto* device = getCompactIdentity();

    if (device == nullptr)
    {
        logError (origin + "Invalid Device ID object");
        return false;
    }

    if (firmware->getSize() == 0)
    {
        logError (origin + "Invalid buffer size!");
        return false;
    }

    // Checked before anything is sent, so a damaged file costs no transfer and the device is left
    // untouched.
    if (! isImageWhole (*firmware))
    {
        logError (origin + "Invalid firmware image!");
        return false;
    }

    return loadFirmwareImage (*device, *firmware);
}

// Expects the caller to have checked kind, size and wholeness. It sends, reads back and compares,
// then asks the device to run the image, and marks the identity as upgrading only when all of that
// succeeded.
bool XHalvoranDeviceProxy::loadFirmwareImage (const XHalvoranDeviceID& device, const XTavrinFirmware& firmware)
{
    const juce::String origin ("XHalvoranDeviceProxy::xloadDeviceFirmware: ");
    // Sized for the whole firmware, since the read-back is compared byte for byte. It is allocated
    // before the loading flag is raised, so a failed allocation leaves that flag alone.
    std::vector<juce::uint8> readBack (firmware.getSize());

    setStepTotal (2);
    setLoading (true);
    // Must stay a named variable: an unnamed result would be destroyed at the end of this
    // statement and clear the flag before the transfer began.
    const auto clearLoading = onExit ([this] { setLoading (false); });

    if (const auto sent = sendAndReadBack (device, firmware, readBack.data()); sent.failed())
    {
        logError (origin + sent.getErrorMessage());
        return false;
    }

    // Reached only after the comparison matched. If the request fails, the identity is not marked
    // as upgrading.
    if (! XHalvoranService::getInstance().XsendDeviceFirmwareUpgradeRunRequest (&device))
    {
        logError (origin + "error sending upgrade run command!");
        return false;
    }

    setUpgrading (true);
    XsendProxyActionCode (XProxyAction::firmwareLoadChanged);
    return true;
}

// Fills readBack, which must hold getSize() bytes, and stops at the first difference. If byte 700
// was sent as 18 and came back as 19, the error names position 700, value 18 and device value 19.
juce::Result XHalvoranDeviceProxy::sendAndReadBack (const XHalvoranDeviceID& device, const XTavrinFirmware& firmware,
                                                    juce::uint8* readBack)
{
    auto& service = XHalvoranService::getInstance();
    const auto* image = static_cast<const juce::uint8*> (firmware.getData().getData());
    const auto size = firmware.getSize();
    bool moved = false;

    // The && skips the read-back when sending fails, so one error text stands for either failure.
    if (firmware.getKind() == XTavrinFirmware::kindHalvoranImage)
        moved = service.XloadFirmwareToDevice (&device, image, size, imageSegmentSize)
             && service.XreadFirmwareFromDevice (&device, readBack, size, imageSegmentSize);
    else
        moved = service.XloadZipFirmwareToDevice (&device, image, size, archiveSegmentSize)
             && service.XreadZipFirmwareFromDevice (&device, readBack, size, archiveSegmentSize);

    if (! moved)
        return juce::Result::fail ("error loading device firmware!");

    // The device must hold exactly what was sent before it is asked to run it.
    for (juce::uint32 i = 0; i < size; ++i)
        if (readBack[i] != image[i])
            return juce::Result::fail ("Validation error at positoin :" + juce::String (i) + " value:"
                                       + juce::String ((int) image[i]) + " device value:" + juce::String ((int) readBack[i]));

    return juce::Result::ok();
}

//==============================================================================
bool XHalvoranDeviceProxy::xloadAndroidDeviceFirmware (const XTavrinFirmware* firmware)
{
    const juce::String origin ("XHalvoranDeviceProxy::xloadAndroidDeviceFirmware: ");

    if (firmware == nullptr)
    {
        logError (origin + "Null firmware data passed in!");
        return false;
    }

    if (firmware->getKind() != XTavrinFirmware::kindAndroidArchive)
        return false;

    const auto* device = getCompactIdentity();

    if (device == nullptr)
    {
        logError (origin + "Invalid Device ID object");
        return false;
    }

    // Both limits are allowed: 14 and 40000000 bytes pass, 13 and 40000001 are refused. An empty
    // archive is caught here too.
    if (firmware->getSize() < minimumAndroidArchiveSize || firmware->getSize() > maximumAndroidArchiveSize)
    {
        logError (origin + "Invalid buffer size!");
        return false;
    }

    if (! isImageWhole (*firmware))
    {
        logError (origin + "Invalid firmware image!");
        return false;
    }

    if (! XHalvoranService::getInstance().XloadAndroidFirmwareToDevice (
            device, androidArchiveName, static_cast<const juce::uint8*> (firmware->getData().getData()), firmware->getSize()))
    {
        logError (origin + "error loading Android device firmware!");
        return false;
    }

    // Set as soon as the transfer succeeds; this path does no read-back and sends no separate run
    // request.
    setUpgrading (true);
    return true;
}

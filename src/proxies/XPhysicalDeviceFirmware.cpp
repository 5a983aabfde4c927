// The three firmware loads of the compact- and rack-family physical devices:
// check the file against the device's model, keep the image, queue it on the proxy.

#include "proxies/XPhysicalDevice.h"

#include "foundation/XTextLookup.h"
#include "model/XDravikFirmware.h"
#include "model/XDravikRecoveryFirmware.h"
#include "proxies/XDravikDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XRackPanelProxies.h"

namespace
{
    // Row numbers that go to the text lookup as they are, so each value must stay equal to the row
    // that holds its text.
    enum MessageRow
    {
        offlineRow = 210,
        wrongTypeRow = 213,
        loadFailedRow = 214,
        bootIDRow = 301,
        notSupportedRow = 327
    };

    // Looks the text up at each call, so a message is fetched only when a load has failed.
    juce::String messageText (MessageRow row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    /** The model identifier USB recovery images of the compact family carry until they are retagged. */
    constexpr juce::uint16 recoveryImageID = 0x4040;

    /** The image type the boot-identifier check expects in a compact image's tag. */
    constexpr juce::uint8 plainImageType = 0;

    /** No kind the touch-screen panel loads carries a boot identifier. */
    constexpr int noBootIDCheck = -1;

    /** Which firmware loads a device takes, by its proxy. */
    enum class FirmwareFamily { none, compact, rack, lumora };

    // A proxy that passes more than one cast gets the first family that matches, which is why the
    // two narrower tests stand before the one for XHalvoranDeviceProxy. A null proxy fails every
    // cast and yields none, so callers need no null test of their own.
    FirmwareFamily firmwareFamilyOf (const XDeviceProxy* proxy)
    {
        if (dynamic_cast<const XLumoraDeviceProxy*> (proxy) != nullptr)
            return FirmwareFamily::lumora;

        if (dynamic_cast<const XDravikDeviceProxy*> (proxy) != nullptr)
            return FirmwareFamily::rack;

        // The rack control panel speaks the compact protocol and loads compact images.
        if (dynamic_cast<const XHalvoranDeviceProxy*> (proxy) != nullptr)
            return FirmwareFamily::compact;

        return FirmwareFamily::none;
    }
}

//==============================================================================
bool XHalvoranPhysicalDevice::releaseFirmwareImage()
{
    // Gives up the member's reference to the image. The result is always false, so a failed step
    // can drop the image and report the failure in one return statement.
    firmwareImage = nullptr;
    return false;
}

// The family decides the image class and the one kind whose boot identifier is compared with the
// device. A proxy of no family gives false and leaves errorText and the kept image as they were.
bool XHalvoranPhysicalDevice::XloadDeviceFirmware (int kind, const juce::String& file, juce::String& errorText)
{
    switch (firmwareFamilyOf (getDeviceProxy()))
    {
        case FirmwareFamily::compact:
            return loadNetworkFirmware (new XTavrinFirmware(), kind, XTavrinFirmware::kindHalvoranImage, file, errorText);

        case FirmwareFamily::rack:
            return loadNetworkFirmware (new XDravikFirmware(), kind, XTavrinFirmware::kindDravikFile, file, errorText);

        case FirmwareFamily::lumora:
            // The touch-screen panel only takes its application archive.
            if (kind != XTavrinFirmware::kindAndroidArchive)
            {
                // For a refused kind the device's state still counts: offline, errorText says so
                // and an earlier image stays; online, the earlier image is dropped and errorText
                // is not touched.
                if (isOnlineForFirmware (errorText))
                    releaseFirmwareImage();

                return false;
            }

            return loadNetworkFirmware (new XTavrinFirmware(), kind, noBootIDCheck, file, errorText);

        case FirmwareFamily::none:
            break;
    }

    return false;
}

// The family proxy is used without a null test. The loads here come through the family switch
// first, and that has already turned away a null proxy.
bool XHalvoranPhysicalDevice::isOnlineForFirmware (juce::String& errorText) const
{
    if (getFamilyProxy()->XgetOnlineFlag())
        return true;

    errorText = messageText (offlineRow);
    return false;
}

// The steps run from cheap to final: online, file readable, identifier right, queued. Being
// offline leaves an earlier image in place; any later failure drops the new one.
bool XHalvoranPhysicalDevice::loadNetworkFirmware (XTavrinFirmware::Ptr image, int kind, int kindCheckedForBootID,
                                                   const juce::String& file, juce::String& errorText)
{
    if (! isOnlineForFirmware (errorText))
        return false;

    auto* proxy = getFamilyProxy();
    // The member takes its reference before the file is loaded. The queue call below gets a plain
    // pointer, and this reference is the one that outlasts the function.
    firmwareImage = image;

    if (! image->XloadFirmwareFile (kind, file, errorText))
        return releaseFirmwareImage();

    // An image file of the model's own kind must carry the model's boot identifier.
    if (kind == kindCheckedForBootID)
    {
        const auto bootID = proxy->XgetDeviceBootID();

        // An identifier of 0 is refused outright, so an image is never compared with a device that
        // has no identifier to offer.
        if (bootID == 0 || ! image->XverifyFirmwareType (bootID, plainImageType, errorText))
            return releaseFirmwareImage();
    }

    // The right-hand side runs only when the queue refuses the image, so true means queued and
    // false means nothing is kept.
    return proxy->XqueueFirmwareLoad (image.get(), errorText) || releaseFirmwareImage();
}

//==============================================================================
bool XHalvoranPhysicalDevice::XloadDeviceRecoveryFirmware (int kind, const juce::String& file, juce::String& errorText)
{
    switch (firmwareFamilyOf (getDeviceProxy()))
    {
        case FirmwareFamily::compact:
            errorText = messageText (notSupportedRow);
            return false;

        case FirmwareFamily::rack:
        case FirmwareFamily::lumora:
            return loadRackRecoveryFirmware (kind, file, errorText);

        case FirmwareFamily::none:
            break;
    }

    return false;
}

// The file is matched to the device before an image is made, so a wrong kind or a foreign file
// leaves the image of an earlier load untouched.
bool XHalvoranPhysicalDevice::loadRackRecoveryFirmware (int kind, const juce::String& file, juce::String& errorText)
{
    if (! isOnlineForFirmware (errorText))
        return false;

    auto* proxy = getFamilyProxy();
    const auto bootID = proxy->XgetDeviceBootID();

    // The test for 0 comes before the comparison: without it a file whose identifier reads as 0
    // would match a device that has none.
    if (kind != XTavrinFirmware::kindDravikFile || bootID == 0 || XgetFirmwareFileBootID (file) != bootID)
    {
        errorText = messageText (bootIDRow);
        return false;
    }

    // The local pointer keeps the derived type, whose recovery methods are called below, while the
    // member shares ownership of the same object.
    XDravikRecoveryFirmware::Ptr image (new XDravikRecoveryFirmware (XDravikRecoveryFirmware::fourPartKind));
    firmwareImage = image.get();

    // The network buffer is prepared only after the file has loaded; a failure of either step
    // gives the same message.
    if (! image->XloadRecoveryFirmwareFile (file) || ! image->XprepareNetworkRecoveryBuffer())
    {
        errorText = messageText (loadFailedRow);
        return releaseFirmwareImage();
    }

    return proxy->XqueueFirmwareLoad (image.get(), errorText) || releaseFirmwareImage();
}

//==============================================================================
bool XHalvoranPhysicalDevice::XloadDeviceUSBFirmware (int kind, const juce::String& description, const juce::String& file,
                                                      juce::String& errorText)
{
    switch (firmwareFamilyOf (getDeviceProxy()))
    {
        case FirmwareFamily::compact: return loadCompactUSBFirmware (kind, description, file, errorText);
        case FirmwareFamily::rack:
        case FirmwareFamily::lumora:  return loadRackUSBFirmware (kind, description, file, errorText);
        case FirmwareFamily::none:    break;
    }

    return false;
}

// Both kinds load the file as kindHalvoranImage; the kind argument only chooses which identifier
// the image must carry.
bool XHalvoranPhysicalDevice::loadCompactUSBFirmware (int kind, const juce::String& description, const juce::String& file,
                                                      juce::String& errorText)
{
    // Kind 0 is an application image for this model, kind 1 a recovery image for any.
    if (kind != 0 && kind != XTavrinFirmware::kindHalvoranImage)
        return false;

    auto* proxy = getFamilyProxy();
    const auto bootID = proxy->XgetDeviceBootID();
    firmwareImage = new XTavrinFirmware();

    // The new image has already replaced the earlier one here, so even a missing boot identifier,
    // tested before the file is read, ends with no image kept.
    if (bootID == 0 || ! firmwareImage->XloadFirmwareFile (XTavrinFirmware::kindHalvoranImage, file, errorText))
        return releaseFirmwareImage();

    firmwareImage->XsetDescription (description);

    if (kind == 0)
    {
        if (! firmwareImage->XverifyFirmwareType (bootID, plainImageType, errorText))
            return releaseFirmwareImage();
    }
    else
    {
        // The tag must be checked before it is replaced. With a device identifier of 0x1234, the
        // file has to arrive tagged 0x4040 and is queued tagged 0x1234; checked afterwards, it
        // would no longer match.
        if (! firmwareImage->XverifyFirmwareType (recoveryImageID, plainImageType, errorText))
            return releaseFirmwareImage();

        firmwareImage->XreplaceFirmwareTypeCode (bootID);
    }

    return proxy->XqueueUSBFirmwareLoad (firmwareImage.get(), errorText) || releaseFirmwareImage();
}

bool XHalvoranPhysicalDevice::loadRackUSBFirmware (int kind, const juce::String& description, const juce::String& file,
                                                   juce::String& errorText)
{
    auto* proxy = getFamilyProxy();
    const auto bootID = proxy->XgetDeviceBootID();

    // The kind goes into the image object itself, so it shapes the loading of the file as well as
    // the identifier test below.
    XDravikRecoveryFirmware::Ptr image (new XDravikRecoveryFirmware (kind));
    firmwareImage = image.get();

    if (bootID == 0 || ! image->XloadRecoveryFirmwareFile (file))
    {
        errorText = messageText (loadFailedRow);
        return releaseFirmwareImage();
    }

    // Main and IO board images (kinds 4 and 5) carry no identifier of the model.
    if (kind != 4 && kind != 5)
    {
        // The image holds its type code as two bytes, so the identifier is split to match: 0x1234
        // gives 0x12 and 0x34.
        const auto expectedHigh = (juce::uint8) (bootID >> 8);
        const auto expectedLow = (juce::uint8) (bootID & 0xff);

        if (image->XgetTypeCodeHigh() != expectedHigh || image->XgetTypeCodeLow() != expectedLow)
        {
            // The text ends with the expected and the found code, for example 1234->1256.
            errorText = messageText (wrongTypeRow) + juce::String::toHexString ((int) bootID) + "->"
                        + juce::String::formatted ("%2x%2x", (unsigned int) image->XgetTypeCodeHigh(),
                                                   (unsigned int) image->XgetTypeCodeLow());
            return releaseFirmwareImage();
        }
    }

    image->XsetDescription (description);
    return proxy->XqueueUSBFirmwareLoad (image.get(), errorText) || releaseFirmwareImage();
}

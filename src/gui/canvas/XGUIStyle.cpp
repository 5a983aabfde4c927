/*
 * Builds, holds and hands out one process-wide set of drawing resources. A build fills a single
 * static struct in order: pin shapes, colours, decoded images, their bounds and last the stop
 * cursor, which needs its image already in place. The getters index straight into that struct by
 * enum value, without a range check. Release assigns a default-constructed struct over it, so the
 * getters go back to empty values.
 */
#include "gui/canvas/XGUIStyle.h"

#include "foundation/XEmbeddedResources.h"

#include <array>
#include <memory>

namespace
{
    // Indexed by SharedImage, so the order must follow that enum: entry 3, "RS232_png", belongs to
    // SharedImage::rs232. Swapping two names swaps the pictures without a compile error, and a
    // name too few leaves a null pointer at the end.
    constexpr std::array<const char*, XGUIStyle::numSharedImages> resourceNames {
        "NetworkPortOn_png", "NetworkPortOff_png", "NetworkInterface_png",
        "RS232_png", "RS485_png", "Pot_png",
        "PleaseWait_png", "MuteIcon_png",
        "Warning_png", "Stop_png", "Ready_png", "ModifiedIcon_png", "device_dante_png",
        "ReadyIcon_png",
        "ClockOkIcon_png", "ClockWarningIcon_png", "WarningIcon_png", "ErrorIcon_png",
        "LockIcon_png", "UnlockIcon_png",
        "DanteIcon_png",
        "Tile_png", "TransparentTileBlack_png",
        "StopCursor_png"
    };

    /** What the build writes; default-constructed, it is the empty style. */
    struct SharedResources
    {
        std::array<juce::Path, XGUIStyle::numPinShapes> shapes;
        XGUIStyle::Colours colours;
        std::array<juce::Image, XGUIStyle::numSharedImages> images;
        std::array<juce::Rectangle<int>, XGUIStyle::numSharedImages> imageBounds;
        std::unique_ptr<juce::MouseCursor> stopCursor;
    };

    // The struct is constructed on the first call, so a getter used before any build finds empty
    // entries rather than uninitialised memory.
    SharedResources& resources()
    {
        static SharedResources shared;
        return shared;
    }

    XGUIStyle::Colours makeColours()
    {
        namespace C = juce::Colours;
        const juce::Colour localPin { 0xFF2020A0 }, networkPin { 0xFF202020 };

        XGUIStyle::Colours colours;
        colours.defaultComponent = juce::Colour (0xFF000000);
        colours.defaultText = juce::Colour (0xFFFFFFFF);
        colours.defaultBorder = C::darkslategrey;
        colours.defaultSecondFill = juce::Colour (0xFF000000);
        colours.defaultFill = C::transparentBlack;
        colours.pinDropTarget = C::red;
        colours.pinSelection = juce::Colour (0xFFC6802F);
        colours.connectedLocalPin = localPin;
        // withAlpha replaces the alpha and keeps the RGB: 0.4 of 255 is 102 (0x66), so 0xFF2020A0
        // becomes 0x662020A0.
        colours.unconnectedLocalPin = localPin.withAlpha (0.4f);
        colours.connectedNetworkPin = networkPin;
        colours.unconnectedNetworkPin = networkPin.withAlpha (0.4f);
        colours.connectedSerialPin = C::pink;
        colours.unconnectedSerialPin = C::pink.withAlpha (0.4f);
        colours.systemCable = localPin;
        colours.networkCable = networkPin;
        colours.selectedCable = C::orange;
        colours.cableLabelBackground = C::yellow;   // as the drawing's cable label
        colours.danteCrosspointActive = C::lime;
        colours.danteCrosspointRemoved = C::red.withAlpha (0.4f);
        colours.systemModuleFill = juce::Colour (0xFF808080);
        colours.networkTile = juce::Colour (0xFF57578E);
        return colours;
    }

    juce::Image decode (const XGUIStyle::ResourceLookup& lookup, const char* name)
    {
        // Starts at 0 so that a lookup which returns data without setting the size counts as a
        // missing image.
        std::int32_t size = 0;
        const auto* data = lookup (name, size);

        if (data == nullptr || size <= 0)
            return {};

        // The cache identifies an image by its memory address, so a lookup must not reuse one
        // buffer for several names. Bytes that cannot be decoded give a null image.
        return juce::ImageCache::getFromMemory (data, size);
    }
}

void XGUIStyle::XbuildSharedResources()
{
    XbuildSharedResources ([] (const char* name, std::int32_t& size) { return XEmbeddedResources::XgetNamedResource (name, size); });
}

void XGUIStyle::XbuildSharedResources (const ResourceLookup& lookup)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& shared = resources();

    // The cast relies on PinShape running from 0 without gaps, with smallTriangle last.
    for (int i = 0; i < numPinShapes; ++i)
        shared.shapes[(size_t) i] = makePinShape ((PinShape) i);

    shared.colours = makeColours();

    for (size_t i = 0; i < resourceNames.size(); ++i)
        shared.images[i] = decode (lookup, resourceNames[i]);

    // A null image has empty bounds, which is how a missing resource reports width and height 0.
    for (size_t i = 0; i < resourceNames.size(); ++i)
        shared.imageBounds[i] = shared.images[i].getBounds();

    // The framework cannot make a cursor of a null image; without its image
    // the stop cursor is the normal one.
    const auto& cursorImage = getImage (SharedImage::stopCursor);
    // The hotspot is the image's centre, by integer division: a 33 x 33 image gets (16, 16).
    shared.stopCursor = cursorImage.isValid()
                          ? std::make_unique<juce::MouseCursor> (cursorImage, cursorImage.getWidth() / 2, cursorImage.getHeight() / 2)
                          : std::make_unique<juce::MouseCursor> (juce::MouseCursor::NormalCursor);
}

void XGUIStyle::XreleaseSharedResources()
{
    JUCE_ASSERT_MESSAGE_THREAD
    resources() = SharedResources();
}

//==============================================================================
const juce::Path& XGUIStyle::getPinShape (PinShape shape)         { return resources().shapes[(size_t) shape]; }
const juce::Image& XGUIStyle::getImage (SharedImage image)        { return resources().images[(size_t) image]; }
int XGUIStyle::getImageWidth (SharedImage image)                  { return resources().imageBounds[(size_t) image].getWidth(); }
int XGUIStyle::getImageHeight (SharedImage image)                 { return resources().imageBounds[(size_t) image].getHeight(); }
const char* XGUIStyle::getResourceName (SharedImage image)        { return resourceNames[(size_t) image]; }
// The pointer stays owned here; a second build or a release deletes the cursor, so callers must
// not keep it across either.
const juce::MouseCursor* XGUIStyle::getStopCursor()               { return resources().stopCursor.get(); }
const XGUIStyle::Colours& XGUIStyle::getColours()                 { return resources().colours; }

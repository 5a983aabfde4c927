#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

/**
    The shared resources every canvas and view object draws with: the pin
    shapes, the images decoded from embedded resources with their sizes, the
    stop cursor and the style colours.

    Empty until XbuildSharedResources (empty shapes, null images of size 0,
    no cursor, transparent black colours); complete and unchanging after it,
    until XreleaseSharedResources. The start-up builds them before the first
    view exists and the shutdown releases them after the last view is gone.

    A missing embedded image leaves a null image of size 0, which the users
    skip when they draw; without its image the stop cursor is the normal
    cursor. Nothing else can fail. Process-wide; built and read on the
    message thread only.
*/
class XGUIStyle
{
public:
    /** The pin outlines, each in the pin's own box, filled with the pin colour. */
    enum class PinShape
    {
        audioInput, audioOutput, audioInOut,
        logicInput, logicOutput, logicInOut,
        controlInput, controlOutput, controlInOut,
        spareRectangle1, spareRectangle2, spareDiamond,
        numericInput, numericOutput, numericInOut,
        byteStreamInput, byteStreamOutput, byteStreamInOut,
        danteReceive, danteTransmit,
        physicalPin, physicalPinClosed,
        smallTriangle
    };

    static constexpr int numPinShapes = (int) PinShape::smallTriangle + 1;

    /** The shared images, each decoded from the embedded resource of its name. */
    enum class SharedImage
    {
        networkPortOn, networkPortOff, networkInterface,
        rs232, rs485, pot,
        pleaseWait, muteIcon,
        warning, stop, ready, modifiedIcon, deviceDante,
        readyIcon,
        clockOkIcon, clockWarningIcon, warningIcon, errorIcon,
        lockIcon, unlockIcon,
        danteIcon,
        tile, transparentTileBlack,
        stopCursor
    };

    static constexpr int numSharedImages = (int) SharedImage::stopCursor + 1;

    /** The style colours the canvas classes rest on. */
    struct Colours
    {
        juce::Colour defaultComponent, defaultText, defaultBorder, defaultSecondFill, defaultFill;
        juce::Colour pinDropTarget, pinSelection;
        juce::Colour connectedLocalPin, unconnectedLocalPin;
        juce::Colour connectedNetworkPin, unconnectedNetworkPin;
        juce::Colour connectedSerialPin, unconnectedSerialPin;
        juce::Colour systemCable, networkCable, selectedCable, cableLabelBackground;
        juce::Colour danteCrosspointActive, danteCrosspointRemoved;
        juce::Colour systemModuleFill;
        juce::Colour networkTile;
    };

    /** Finds an embedded resource: its bytes and size, or null and size 0. */
    using ResourceLookup = std::function<const char* (const char* name, std::int32_t& size)>;

    //==============================================================================
    /** Builds every entry from the application's embedded resources: shapes,
        colours, images, image sizes, stop cursor. A second build replaces the
        first. */
    static void XbuildSharedResources();

    /** The same, with the images taken from the given lookup. */
    static void XbuildSharedResources (const ResourceLookup& lookup);

    /** Empties the shapes, drops the images and deletes the cursor. */
    static void XreleaseSharedResources();

    //==============================================================================
    static const juce::Path& getPinShape (PinShape shape);

    static const juce::Image& getImage (SharedImage image);
    static int getImageWidth (SharedImage image);
    static int getImageHeight (SharedImage image);

    /** The embedded resource name of an image ("RS232_png"). */
    static const char* getResourceName (SharedImage image);

    /** The stop cursor of the control widgets; null until built. */
    static const juce::MouseCursor* getStopCursor();

    static const Colours& getColours();

private:
    XGUIStyle() = delete;

    static juce::Path makePinShape (PinShape shape);
};

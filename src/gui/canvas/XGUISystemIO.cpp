/*
 * Paints the system view's connector pins in a colour that follows their state. stateColour makes
 * that choice for signal and port pins alike, while fillBody supplies the rounded body of the
 * plain and port pins. SystemSignalPin takes its outline from a shared Look and the model point's
 * direction, and falls back to the plain pin for a direction without an outline. SystemPortPin
 * lays a picture over the body. The concrete kinds differ only in the Look or picture they pass
 * up.
 */
#include "gui/canvas/XGUISystemIO.h"

#include "model/XIO.h"

using Shape = XGUIStyle::PinShape;

namespace
{
    constexpr int kindWidth = 15;
    constexpr int kindHeight = 10;
    constexpr float cornerSize = 2.0f;

    // Order is input, output, in/out, then the network flag. The pins hold references to these
    // objects, so they must outlive every pin; namespace scope provides that. Each network look
    // repeats the shapes of its local kind and differs only in the flag.
    const SystemSignalPin::Look audioLook { Shape::audioInput, Shape::audioOutput, Shape::audioInOut, false };
    const SystemSignalPin::Look logicLook { Shape::logicInput, Shape::logicOutput, Shape::logicInOut, false };
    const SystemSignalPin::Look controlLook { Shape::controlInput, Shape::controlOutput, Shape::controlInOut, false };
    const SystemSignalPin::Look networkAudioLook { Shape::audioInput, Shape::audioOutput, Shape::audioInOut, true };
    const SystemSignalPin::Look networkLogicLook { Shape::logicInput, Shape::logicOutput, Shape::logicInOut, true };
    const SystemSignalPin::Look networkControlLook { Shape::controlInput, Shape::controlOutput, Shape::controlInOut,
                                                     true };
}

XGUISystemIO::XGUISystemIO (XComponent* dataModel)
    : XGUIIO (dataModel)
{
}

void XGUISystemIO::paint (juce::Graphics& g)
{
    fillBody (g, XisSelected() ? juce::Colours::red : juce::Colours::white);
}

juce::Colour XGUISystemIO::stateColour (juce::Colour connected) const
{
    const auto& colours = XGUIStyle::getColours();

    // Drop highlight outranks selection, and both hide the connection state. A selected pin under
    // a dragged cable thus shows the drop colour.
    if (XisDropHighlighted())
        return colours.pinDropTarget;

    if (XisSelected())
        return colours.pinSelection;

    const auto* io = getModelIO();
    // A missing model point counts as unconnected. withAlpha replaces the alpha rather than
    // scaling it, so an opaque colour goes from 255 to 102.
    return io != nullptr && io->isConnected() ? connected : connected.withAlpha (0.4f);
}

void XGUISystemIO::fillBody (juce::Graphics& g, juce::Colour colour) const
{
    g.setColour (colour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), cornerSize);
}

//==============================================================================
SystemSignalPin::SystemSignalPin (XComponent* dataModel, const Look& lookToUse)
    : XGUISystemIO (dataModel), look (lookToUse)
{
    XsetSize (kindWidth, kindHeight);
}

void SystemSignalPin::paint (juce::Graphics& g)
{
    // Looked up on each paint, so a change of the model point's direction shows at the next
    // repaint without anything cached to refresh.
    const auto shape = shapeForDirection();

    if (! shape.has_value())
    {
        XGUISystemIO::paint (g);
        return;
    }

    const auto& colours = XGUIStyle::getColours();
    g.setColour (stateColour (look.network ? colours.connectedNetworkPin : colours.connectedLocalPin));
    g.fillPath (XGUIStyle::getPinShape (*shape));
}

std::optional<XGUIStyle::PinShape> SystemSignalPin::shapeForDirection() const
{
    const auto* io = getModelIO();

    // -1 stands for a missing model point and ends in the default case, as does a direction with
    // no outline.
    switch (io != nullptr ? io->getDirection() : -1)
    {
        case XIO::input:    return look.input;
        case XIO::output:   return look.output;
        case XIO::inOut:    return look.inOut;
        default:            return std::nullopt;
    }
}

// These constructors pass the file's shared looks. A temporary Look would leave the base class
// with a dangling reference.
XGUISystemAudioIO::XGUISystemAudioIO (XComponent* m)                   : SystemSignalPin (m, audioLook) {}
XGUISystemLogicIO::XGUISystemLogicIO (XComponent* m)                   : SystemSignalPin (m, logicLook) {}
XGUISystemControlIO::XGUISystemControlIO (XComponent* m)               : SystemSignalPin (m, controlLook) {}
XGUISystemNetworkAudioIO::XGUISystemNetworkAudioIO (XComponent* m)     : SystemSignalPin (m, networkAudioLook) {}
XGUISystemNetworkLogicIO::XGUISystemNetworkLogicIO (XComponent* m)     : SystemSignalPin (m, networkLogicLook) {}
XGUISystemNetworkControlIO::XGUISystemNetworkControlIO (XComponent* m) : SystemSignalPin (m, networkControlLook) {}

//==============================================================================
SystemPortPin::SystemPortPin (XComponent* dataModel, XGUIStyle::SharedImage pictureToUse)
    : XGUISystemIO (dataModel), picture (pictureToUse)
{
    XsetSize (kindWidth, kindHeight);
}

void SystemPortPin::paint (juce::Graphics& g)
{
    // Must come before the picture: fillBody leaves its colour set on g, and drawImageAt uses that
    // colour's opacity. On an unconnected pin the picture fades to 0.4 together with the body.
    fillBody (g, stateColour (XGUIStyle::getColours().connectedSerialPin));

    const auto& image = XGUIStyle::getImage (picture);

    // Without a valid picture the coloured body alone still shows the pin's state.
    if (image.isValid())
        g.drawImageAt (image, 2, 0);
}

XGUISystemRS232IO::XGUISystemRS232IO (XComponent* m)        : SystemPortPin (m, XGUIStyle::SharedImage::rs232) {}
XGUISystemRS485IO::XGUISystemRS485IO (XComponent* m)        : SystemPortPin (m, XGUIStyle::SharedImage::rs485) {}
XGUISystemPotIO::XGUISystemPotIO (XComponent* m)            : SystemPortPin (m, XGUIStyle::SharedImage::pot) {}
XGUISystemEthernetIO::XGUISystemEthernetIO (XComponent* m)  : SystemPortPin (m, XGUIStyle::SharedImage::networkInterface) {}

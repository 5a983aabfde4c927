/*
 * Sets up the three kinds of physical card point, audio, logic and control, as constant
 * descriptions handed to one shared point class. The constructors add no behaviour, so the kinds
 * differ only in data: point type, element names, link family and pin shape.
 */
#include "schematic/XDSPPhysicalIO.h"

#include "model/XObjectXMLNames.h"
#include "schematic/XLinkKinds.h"

namespace Elements = XObjectXMLNames::Elements;
using Pin = IOKindDescription::Pin;

namespace
{
    // Fill colours shared by all three kinds; only the pin shape tells them apart on screen.
    constexpr juce::uint32 cardConnected = 0x2020A0;
    constexpr juce::uint32 cardUnconnected = 0x0C0C40;

    // The element names go input, output, in/out, and the link element must belong to the same
    // family as the link type after it.
    const IOKindDescription physicalAudio { "XDSPPhysicalAudioIO", 14, Elements::paIn, Elements::paOut,
                                            Elements::paInOut, Elements::laLink, XLocalAudioLink::typeID,
                                            Pin::rectangle, cardConnected, cardUnconnected };
    const IOKindDescription physicalLogic { "XDSPPhysicalLogicIO", 15, Elements::plIn, Elements::plOut,
                                            Elements::plInOut, Elements::llLink, XLocalLogicLink::typeID, Pin::arrow,
                                            cardConnected, cardUnconnected };
    const IOKindDescription physicalControl { "XDSPPhysicalControlIO", 16, Elements::pcIn, Elements::pcOut,
                                              Elements::pcInOut, Elements::lcLink, XLocalControlLink::typeID,
                                              Pin::control, cardConnected, cardUnconnected };
}

//==============================================================================
XDSPPhysicalAudioIO::XDSPPhysicalAudioIO()      : XDSPPhysicalIO (physicalAudio) {}
XDSPPhysicalLogicIO::XDSPPhysicalLogicIO()      : XDSPPhysicalIO (physicalLogic) {}
XDSPPhysicalControlIO::XDSPPhysicalControlIO()  : XDSPPhysicalIO (physicalControl) {}

#include "schematic/XDSPPhysicalIO.h"

#include "foundation/XXmlText.h"
#include "model/XObjectXMLNames.h"
#include "schematic/XLinkKinds.h"

namespace Elements = XObjectXMLNames::Elements;
namespace Framing = XObjectXMLNames::Framing;
using Pin = IOKindDescription::Pin;

namespace
{
    const IOKindDescription physicalAudio { "XDSPPhysicalAudioIO", 14, Elements::paIn, Elements::paOut,
                                            Elements::paInOut, Elements::laLink, XLocalAudioLink::typeID,
                                            Pin::rectangle };
    const IOKindDescription physicalLogic { "XDSPPhysicalLogicIO", 15, Elements::plIn, Elements::plOut,
                                            Elements::plInOut, Elements::llLink, XLocalLogicLink::typeID, Pin::arrow };
    const IOKindDescription physicalControl { "XDSPPhysicalControlIO", 16, Elements::pcIn, Elements::pcOut,
                                              Elements::pcInOut, Elements::lcLink, XLocalControlLink::typeID,
                                              Pin::control };

    constexpr juce::uint32 connectedPinColour = 0x2020A0;
    constexpr juce::uint32 unconnectedPinColour = 0x0C0C40;
}

//==============================================================================
XDSPPhysicalIO::XDSPPhysicalIO (const IOKindDescription& kindDescription)
    : kind (kindDescription)
{
}

void XDSPPhysicalIO::XobjectInitialize()
{
    XIO::XobjectInitialize();
    setPointType (kind.pointType);
}

const char* XDSPPhysicalIO::getElementName() const noexcept
{
    switch (getDirection())
    {
        case input:   return kind.inputElement;
        case output:  return kind.outputElement;
        default:      return kind.inOutElement;
    }
}

int XDSPPhysicalIO::XgetLinkObjectID() const
{
    return kind.linkTypeID;
}

bool XDSPPhysicalIO::XloadXML (const juce::XmlElement& element)
{
    if (! XIO::XloadXML (element))
        return false;

    if (getDirection() == input)
        return true;

    const auto attach = [this] (std::unique_ptr<XLink>& link) { return attachLoadedLink (link); };

    for (auto* child : element.getChildWithTagNameIterator (kind.linkElement))
        if (! IOKindSupport::loadLinkElement (*this, *child, kind.className, attach))
            return false;

    return true;
}

bool XDSPPhysicalIO::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    const juce::String name (getElementName());

    return XUtility::XwriteStringToStream (Framing::elementStart + name, stream)
        && XIO::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::XwriteStringToStream (Framing::endTagStartTight + name + Framing::endTagEnd, stream);
}

bool XDSPPhysicalIO::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                           int& handleCounter, juce::uint32 colour)
{
    if (! XIO::XexportDXFWithColour (dxf, origin, extent, handleCounter, colour))
        return false;

    return IOKindSupport::drawPin (dxf, origin, handleCounter, kind.pin, getDirection(),
                                   isConnected() ? connectedPinColour : unconnectedPinColour);
}

//==============================================================================
XDSPPhysicalAudioIO::XDSPPhysicalAudioIO()      : XDSPPhysicalIO (physicalAudio) {}
XDSPPhysicalLogicIO::XDSPPhysicalLogicIO()      : XDSPPhysicalIO (physicalLogic) {}
XDSPPhysicalControlIO::XDSPPhysicalControlIO()  : XDSPPhysicalIO (physicalControl) {}

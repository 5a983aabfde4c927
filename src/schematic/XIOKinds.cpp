#include "schematic/XIOKinds.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XObjectXMLNames.h"
#include "model/XTypeIdentifiers.h"
#include "schematic/XCompilableLink.h"
#include "schematic/XLinkKinds.h"

namespace Elements = XObjectXMLNames::Elements;
namespace Framing = XObjectXMLNames::Framing;
using Pin = IOKindDescription::Pin;

namespace
{
    const IOKindDescription localAudio { "XLocalAudioIO", 0, Elements::laIn, Elements::laOut, Elements::laInOut,
                                         Elements::laLink, XLocalAudioLink::typeID, Pin::rectangle };
    const IOKindDescription localLogic { "XLocalLogicIO", 1, Elements::llIn, Elements::llOut, Elements::llInOut,
                                         Elements::llLink, XLocalLogicLink::typeID, Pin::arrow };
    const IOKindDescription localControl { "XLocalControlIO", 6, Elements::lcIn, Elements::lcOut, Elements::lcInOut,
                                           Elements::lcLink, XLocalControlLink::typeID, Pin::control };
    const IOKindDescription controllerLogic { "XCtlLogicIO", 17, Elements::clIn, Elements::clOut, Elements::clInOut,
                                              Elements::clLink, XCtlLogicLink::typeID, Pin::arrow };
    const IOKindDescription controllerNumeric { "XCtlNumericIO", 18, Elements::cnIn, Elements::cnOut, Elements::cnInOut,
                                                Elements::cnLink, XCtlNumericLink::typeID, Pin::arrow };
    const IOKindDescription controllerByteStream { "XCtlByteStreamIO", 19, Elements::cbIn, Elements::cbOut,
                                                   Elements::cbInOut, Elements::cbLink, XCtlByteStreamLink::typeID,
                                                   Pin::arrow };

    constexpr juce::uint32 connectedPinColour = 0xFFB8C4;
    constexpr juce::uint32 unconnectedPinColour = 0x93777B;

    constexpr int pinWidth = 13;
    constexpr int pinHeight = 6;
    constexpr int controlBlockWidth = 9;
    constexpr int controlArrowWidth = 4;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

//==============================================================================
bool IOKindSupport::loadLinkElement (XIO& point, const juce::XmlElement& child, const juce::String& className,
                                     const AttachLoadedLink& attach)
{
    const auto linkTypeID = XBaseObject::XreadDefinitionID (child);

    if (linkTypeID == XTypeIdentifiers::XnoTypeID)
        return true;

    // The file names the class: anything but a compilable link has no place here.
    if (XBaseObject::XgetObjectFamily (linkTypeID) != XObjectFamily::link)
    {
        logError (className + "::XloadXML: Not a link object type: " + juce::String (linkTypeID));
        return false;
    }

    auto created = XBaseObject::XcreateObject (linkTypeID, &point);

    if (created == nullptr)
        return false;

    std::unique_ptr<XLink> link (dynamic_cast<XCompilableLink*> (created.get()));

    if (link == nullptr)
    {
        logError (className + "::XloadXML: Not a link object type: " + juce::String (linkTypeID));
        return false;
    }

    created.release();

    if (! link->XloadXML (child))
        return false;

    if (! attach (link))
    {
        logError (className + "::XloadXML: Error Adding OLD Link.");
        return false;
    }

    return true;
}

bool IOKindSupport::drawPin (juce::OutputStream& dxf, juce::Point<int> origin, int& handleCounter,
                             IOKindDescription::Pin pin, int direction, juce::uint32 fill)
{
    const int x = origin.x;
    const int y = origin.y;

    const auto block = [&] (int left, int width)
    {
        return XUtility::XwriteDXFRectangleHatch (dxf, handleCounter, left, y, width, pinHeight, 0, fill);
    };

    const auto arrow = [&] (int left, int width, bool pointingLeft)
    {
        return XUtility::XwriteDXFPolygonHatch (dxf, handleCounter, width, pinHeight, pointingLeft, fill, left, y);
    };

    switch (pin)
    {
        case Pin::rectangle:
            return block (x, pinWidth);

        case Pin::arrow:
            if (direction == XIO::input)
                return arrow (x, pinWidth, false);

            if (direction == XIO::output)
                return arrow (x, pinWidth, true);

            return true;

        case Pin::control:
            if (direction == XIO::input)
                return block (x, controlBlockWidth) && arrow (x + controlBlockWidth, controlArrowWidth, false);

            if (direction == XIO::output)
                return arrow (x, controlArrowWidth, true) && block (x + controlArrowWidth, controlBlockWidth);

            return true;
    }

    return true;
}

//==============================================================================
CompilableIOKind::CompilableIOKind (const IOKindDescription& kindDescription)
    : kind (kindDescription)
{
}

void CompilableIOKind::XobjectInitialize()
{
    XCompilableIO::XobjectInitialize();
    setPointType (kind.pointType);
}

const char* CompilableIOKind::getElementName() const noexcept
{
    switch (getDirection())
    {
        case input:   return kind.inputElement;
        case output:  return kind.outputElement;
        default:      return kind.inOutElement;
    }
}

int CompilableIOKind::XgetLinkObjectID() const
{
    return kind.linkTypeID;
}

bool CompilableIOKind::XloadXML (const juce::XmlElement& element)
{
    if (! XCompilableIO::XloadXML (element))
        return false;

    if (getDirection() == input)
        return true;

    const auto attach = [this] (std::unique_ptr<XLink>& link) { return attachLoadedLink (link); };

    for (auto* child : element.getChildWithTagNameIterator (kind.linkElement))
        if (! IOKindSupport::loadLinkElement (*this, *child, kind.className, attach))
            return false;

    return true;
}

bool CompilableIOKind::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    const juce::String name (getElementName());

    return XUtility::XwriteStringToStream (Framing::elementStart + name, stream)
        && XCompilableIO::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::XwriteStringToStream (Framing::endTagStartTight + name + Framing::endTagEnd, stream);
}

bool CompilableIOKind::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                             int& handleCounter, juce::uint32 colour)
{
    if (! XCompilableIO::XexportDXFWithColour (dxf, origin, extent, handleCounter, colour))
        return false;

    return IOKindSupport::drawPin (dxf, origin, handleCounter, kind.pin, getDirection(),
                                   isConnected() ? connectedPinColour : unconnectedPinColour);
}

//==============================================================================
XLocalAudioIO::XLocalAudioIO()        : CompilableIOKind (localAudio) {}
XLocalLogicIO::XLocalLogicIO()        : CompilableIOKind (localLogic) {}
XLocalControlIO::XLocalControlIO()    : CompilableIOKind (localControl) {}
XCtlLogicIO::XCtlLogicIO()            : CompilableIOKind (controllerLogic) {}
XCtlNumericIO::XCtlNumericIO()        : CompilableIOKind (controllerNumeric) {}
XCtlByteStreamIO::XCtlByteStreamIO()  : CompilableIOKind (controllerByteStream) {}

/*
 * Gives points their kind-specific loading, saving and drawing, driven by one constant description
 * per kind. A point class passes its description to IOKindPoint, which consults it for the point
 * type, the element names, the link element and the pin. On load the base reads the element first,
 * then each link element goes through loadLinkElement, which builds the link and hands it back to
 * the point through a callback. On export the base draws first and drawPin adds the filled shape.
 */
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
    constexpr juce::uint32 moduleConnected = 0xFFB8C4;
    constexpr juce::uint32 moduleUnconnected = 0x93777B;

    // The fields are filled by position and the four element names share one type, so two swapped
    // names would still compile and be saved under the wrong tag. Points keep a reference to these
    // constants, not a copy, so a description must outlive every point built on it.
    const IOKindDescription localAudio { "XLocalAudioIO", 0, Elements::laIn, Elements::laOut, Elements::laInOut,
                                         Elements::laLink, XLocalAudioLink::typeID, Pin::rectangle,
                                         moduleConnected, moduleUnconnected };
    const IOKindDescription localLogic { "XLocalLogicIO", 1, Elements::llIn, Elements::llOut, Elements::llInOut,
                                         Elements::llLink, XLocalLogicLink::typeID, Pin::arrow,
                                         moduleConnected, moduleUnconnected };
    const IOKindDescription localControl { "XLocalControlIO", 6, Elements::lcIn, Elements::lcOut, Elements::lcInOut,
                                           Elements::lcLink, XLocalControlLink::typeID, Pin::control,
                                           moduleConnected, moduleUnconnected };
    // The link identifier cannot be worked out from the point type: types 0, 1 and 6 pair with
    // links 290000, 290001 and 290006, but 17, 18 and 19 pair with 290014, 290015 and 290016.
    const IOKindDescription controllerLogic { "XCtlLogicIO", 17, Elements::clIn, Elements::clOut, Elements::clInOut,
                                              Elements::clLink, XCtlLogicLink::typeID, Pin::arrow,
                                              moduleConnected, moduleUnconnected };
    const IOKindDescription controllerNumeric { "XCtlNumericIO", 18, Elements::cnIn, Elements::cnOut, Elements::cnInOut,
                                                Elements::cnLink, XCtlNumericLink::typeID, Pin::arrow,
                                                moduleConnected, moduleUnconnected };
    const IOKindDescription controllerByteStream { "XCtlByteStreamIO", 19, Elements::cbIn, Elements::cbOut,
                                                   Elements::cbInOut, Elements::cbLink, XCtlByteStreamLink::typeID,
                                                   Pin::arrow, moduleConnected, moduleUnconnected };

    constexpr int pinWidth = 13;
    constexpr int pinHeight = 6;
    // The two parts of a control pin add up to the full pin width, 9 + 4 = 13; change one and the
    // other must follow, or control pins no longer match the other shapes.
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

    // True lets the loop in XloadXML go on with the next link element; a false from this function
    // ends the load of the whole point.
    if (linkTypeID == XTypeIdentifiers::XnoTypeID)
        return true;

    // The file names the class: anything but a compilable link has no place here.
    if (XBaseObject::XgetObjectFamily (linkTypeID) != XObjectFamily::link)
    {
        logError (className + "::XloadXML: Not a link object type: " + juce::String (linkTypeID));
        return false;
    }

    // Reached only for identifiers of the link family, so no object of another family is built
    // here. A null result, like a failed XloadXML below, returns false without a log line from
    // this function.
    auto created = XBaseObject::XcreateObject (linkTypeID, &point);

    if (created == nullptr)
        return false;

    // The family check lets through links that are not compilable. For those the cast gives null,
    // and created still owns the object and deletes it on return.
    std::unique_ptr<XLink> link (dynamic_cast<XCompilableLink*> (created.get()));

    if (link == nullptr)
    {
        logError (className + "::XloadXML: Not a link object type: " + juce::String (linkTypeID));
        return false;
    }

    // Until this release both smart pointers hold the same object, so no return may come between a
    // successful cast and this line, or the link would be deleted twice.
    created.release();

    if (! link->XloadXML (child))
        return false;

    // The callback gets the pointer by reference. When it refuses, link still owns the object,
    // which is deleted on return.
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

            // An in/out point gets no arrow, and drawing nothing counts as success so that the
            // export goes on.
            return true;

        case Pin::control:
            // With the origin at x = 100 the block spans 100 to 109 and the arrow 109 to 113. If
            // the block cannot be written, the arrow is not tried.
            if (direction == XIO::input)
                return block (x, controlBlockWidth) && arrow (x + controlBlockWidth, controlArrowWidth, false);

            // The mirror image: at x = 100 the arrow spans 100 to 104 and the block 104 to 113.
            if (direction == XIO::output)
                return arrow (x, controlArrowWidth, true) && block (x + controlArrowWidth, controlBlockWidth);

            return true;
    }

    return true;
}

//==============================================================================
template <typename PointBase>
void IOKindPoint<PointBase>::XobjectInitialize()
{
    // The base reset goes first so that the kind's point type is the last one set.
    PointBase::XobjectInitialize();
    this->setPointType (kind.pointType);
}

template <typename PointBase>
const char* IOKindPoint<PointBase>::getElementName() const noexcept
{
    switch (this->getDirection())
    {
        case XIO::input:   return kind.inputElement;
        case XIO::output:  return kind.outputElement;
        default:           return kind.inOutElement;
    }
}

template <typename PointBase>
bool IOKindPoint<PointBase>::XloadXML (const juce::XmlElement& element)
{
    if (! PointBase::XloadXML (element))
        return false;

    // Links belong to their source point, so link elements found under an input are passed over
    // without an error.
    if (this->getDirection() == XIO::input)
        return true;

    const auto attach = [this] (std::unique_ptr<XLink>& link) { return this->attachLoadedLink (link); };

    // The first link that fails ends the load. Links attached before it stay on the point, as
    // nothing here takes them off again.
    for (auto* child : element.getChildWithTagNameIterator (kind.linkElement))
        if (! IOKindSupport::loadLinkElement (*this, *child, kind.className, attach))
            return false;

    return true;
}

template <typename PointBase>
bool IOKindPoint<PointBase>::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    // Fetched once, so the start and end tags carry the same name. The base call must sit between
    // the two writes because it fills the element that the first one opens; a failed write stops
    // the chain and leaves the partial element in the stream.
    const auto* name = getElementName();

    return XUtility::writeToStream (stream, Framing::elementStart, name)
        && PointBase::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStartTight, name, Framing::endTagEnd);
}

template <typename PointBase>
bool IOKindPoint<PointBase>::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                                   juce::Point<int> extent, int& handleCounter, juce::uint32 colour)
{
    // The extent and colour go to the base only; the pin's fill depends on the kind and on whether
    // the point is connected.
    if (! PointBase::XexportDXFWithColour (dxf, origin, extent, handleCounter, colour))
        return false;

    return IOKindSupport::drawPin (dxf, origin, handleCounter, kind.pin, this->getDirection(),
                                   this->isConnected() ? kind.connectedFill : kind.unconnectedFill);
}

// The header declares these two instantiations extern and the member bodies exist only here, so a
// further base class needs its own line in both places or it will not link.
template class IOKindPoint<XIO>;
template class IOKindPoint<XCompilableIO>;

//==============================================================================
XLocalAudioIO::XLocalAudioIO()        : CompilableIOKind (localAudio) {}
XLocalLogicIO::XLocalLogicIO()        : CompilableIOKind (localLogic) {}
XLocalControlIO::XLocalControlIO()    : CompilableIOKind (localControl) {}
XCtlLogicIO::XCtlLogicIO()            : CompilableIOKind (controllerLogic) {}
XCtlNumericIO::XCtlNumericIO()        : CompilableIOKind (controllerNumeric) {}
XCtlByteStreamIO::XCtlByteStreamIO()  : CompilableIOKind (controllerByteStream) {}

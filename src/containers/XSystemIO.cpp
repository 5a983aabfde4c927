/*
 * Implements the system-view connectors as one shared base driven by constant descriptions, with
 * small classes that mostly just pick a description. SystemIOKind reads element names, link class,
 * end tag style and symbol from its description when it loads, saves and draws, so a new kind
 * needs a table entry and a constructor rather than new logic. Loading makes each link, reads it
 * and only then attaches it to the point. XSystemIO itself answers where an input's network signal
 * comes from by asking its link. Objects need XobjectInitialize after construction, since that is
 * where the point gets its kind code.
 */
#include "containers/XSystemIO.h"

#include "containers/XSystemLink.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XLink.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Elements = XObjectXMLNames::Elements;
namespace Framing = XObjectXMLNames::Framing;
using Symbol = SystemIOKindDescription::Symbol;

namespace
{
    // Blue shades of the analog kinds, greys of network audio.
    constexpr juce::uint32 analogConnected = 0x2020A0;
    constexpr juce::uint32 analogUnconnected = 0x8F8FD1;
    constexpr juce::uint32 networkAudioConnected = 0x202020;
    constexpr juce::uint32 networkAudioUnconnected = 0x787878;

    // Each entry follows the field order of SystemIOKindDescription, and SystemIOKind keeps a
    // reference to it, so the entries must outlive every connector. The colours are used only by
    // the block, arrow and control symbols, which is why the none and image kinds have 0 there.
    // Only the image kinds have a picture name; an image kind without one would pass null to the
    // picture lookup.
    const SystemIOKindDescription networkAudio { "XSystemNetworkAudioIO", 2, Elements::naIn, Elements::naOut,
                                                 Elements::naInOut, Elements::naLink, true, Symbol::block,
                                                 networkAudioConnected, networkAudioUnconnected, nullptr };
    const SystemIOKindDescription networkLogic { "XSystemNetworkLogicIO", 3, Elements::nlIn, Elements::nlOut,
                                                 Elements::nlInOut, Elements::nlLink, true, Symbol::none, 0, 0, nullptr };
    const SystemIOKindDescription audio { "XSystemAudioIO", 4, Elements::saIn, Elements::saOut, Elements::saInOut,
                                          Elements::saLink, false, Symbol::block, analogConnected, analogUnconnected,
                                          nullptr };
    const SystemIOKindDescription logic { "XSystemLogicIO", 5, Elements::slIn, Elements::slOut, Elements::slInOut,
                                          Elements::slLink, false, Symbol::arrow, analogConnected, analogUnconnected,
                                          nullptr };
    const SystemIOKindDescription networkControl { "XSystemNetworkControlIO", 7, Elements::ncIn, Elements::ncOut,
                                                   Elements::ncInOut, Elements::ncLink, true, Symbol::none, 0, 0,
                                                   nullptr };
    const SystemIOKindDescription control { "XSystemControlIO", 8, Elements::scIn, Elements::scOut, Elements::scInOut,
                                            Elements::scLink, false, Symbol::control, analogConnected,
                                            analogUnconnected, nullptr };
    const SystemIOKindDescription ethernet { "XSystemEthernetIO", 9, Elements::seIn, Elements::seOut, Elements::seInOut,
                                             Elements::seLink, false, Symbol::image, 0, 0, "NetworkInterface_png" };
    const SystemIOKindDescription rs232 { "XSystemRS232IO", 10, Elements::s232In, Elements::s232Out,
                                          Elements::s232InOut, Elements::s232Link, false, Symbol::image, 0, 0,
                                          "RS232_png" };
    const SystemIOKindDescription rs485 { "XSystemRS485IO", 11, Elements::s485In, Elements::s485Out,
                                          Elements::s485InOut, Elements::s485Link, false, Symbol::image, 0, 0,
                                          "RS485_png" };
    const SystemIOKindDescription pot { "XSystemPotIO", 12, Elements::spotIn, Elements::spotOut, Elements::spotInOut,
                                        Elements::spotLink, false, Symbol::image, 0, 0, "Pot_png" };
    const SystemIOKindDescription danteDetail { "XSystemDanteConnectionDetailIO", 13, Elements::ddIn, Elements::ddOut,
                                                Elements::ddInOut, Elements::ddLink, false, Symbol::none, 0, 0,
                                                nullptr };

    // The kind code is added to this, so changing a pointType in the table also changes the link
    // class that loading accepts, and stored links of that kind would be refused.
    constexpr int firstLinkClassID = 290000;

    constexpr int symbolWidth = 13;
    constexpr int symbolHeight = 6;
    // Block and arrow widths must add up to symbolWidth (9 + 4 = 13) for the control symbol to be
    // as wide as the others.
    constexpr int controlBlockWidth = 9;
    constexpr int controlArrowWidth = 4;

    void logError (const juce::String& text)
    {
        // Takes texts put together at run time; fixed texts in this code go straight to
        // XlogMessage.
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

//==============================================================================
XSystemIO::XSystemIO() = default;

namespace
{
    /** The point's input link as a cable of that kind, when the point is an input. */
    template <typename LinkKind>
    const LinkKind* findInputLinkOfKind (const XIO& point)
    {
        // An input without a link gives null as well, because dynamic_cast of a null pointer is
        // null. Callers need only this one test for a wrong direction, no link or a link of
        // another kind.
        return point.getDirection() == XIO::input ? dynamic_cast<const LinkKind*> (point.getInputLink()) : nullptr;
    }
}

void XSystemIO::XgetNetworkAudioLabel (juce::String& deviceName, juce::String& channelName) const
{
    // The names are passed on exactly as the link gives them. Otherwise both texts are cleared, so
    // a caller that reuses its strings never sees those of an earlier point.
    if (auto* link = findInputLinkOfKind<XSystemNetworkAudioLink> (*this))
    {
        link->XgetSourceDanteChannel (deviceName, channelName);
        return;
    }

    deviceName = {};
    channelName = {};
}

void XSystemIO::XgetNetworkLogicSource (juce::uint64& deviceKey, int& channel) const
{
    // Both results are zeroed before the link is looked up, so they are defined even when there is
    // no matching link to fill them in.
    deviceKey = 0;
    channel = 0;

    if (auto* link = findInputLinkOfKind<XSystemNetworkLogicLink> (*this))
        link->XgetSourceDeviceChannel (deviceKey, channel);
}

void XSystemIO::XgetNetworkControlSource (juce::uint64& deviceKey, int& channel) const
{
    // Same pattern as for network logic, but only a network control cable counts; a logic cable on
    // this input leaves 0 and 0.
    deviceKey = 0;
    channel = 0;

    if (auto* link = findInputLinkOfKind<XSystemNetworkControlLink> (*this))
        link->XgetSourceDeviceChannel (deviceKey, channel);
}

int XSystemIO::XgetLinkObjectID() const
{
    return linkTypeID;
}

//==============================================================================
SystemIOKind::SystemIOKind (const SystemIOKindDescription& kindDescription)
    : kind (kindDescription)
{
}

// The inherited reset comes first so that the kind code set after it stays. The constructor does
// not set the code, so a point that was never initialised lacks it.
void SystemIOKind::XobjectInitialize()
{
    XSystemIO::XobjectInitialize();
    setPointType (kind.pointType);
}

int SystemIOKind::XgetLinkObjectID() const
{
    // Uses the description's code, not the point's current type, so the answer is fixed for the
    // object's lifetime. An analog audio point has code 4 and gives 290004.
    return firstLinkClassID + kind.pointType;
}

const char* SystemIOKind::getElementName() const noexcept
{
    switch (getDirection())
    {
        case input:   return kind.inputElement;
        case output:  return kind.outputElement;
        default:      return kind.inOutElement;
    }
}

const char* SystemIOKind::getRefusedLinkMessage() const noexcept
{
    // Starts with the colons because the caller puts the class name in front, giving for example
    // "XSystemAudioIO::XloadXML: Error Adding OLD Link."
    return "::XloadXML: Error Adding OLD Link.";
}

bool SystemIOKind::XloadXML (const juce::XmlElement& element)
{
    // The base part must load before the direction test below, which would otherwise look at the
    // direction the point had before loading.
    if (! XSystemIO::XloadXML (element))
        return false;

    // Links are stored at the point they leave: an input keeps none.
    if (! isOutput() && ! isInOut())
        return true;

    // Only children with this kind's link tag are visited; others are passed over without an
    // error. The first link that fails ends the load, and this loop does not detach the links
    // attached before it.
    for (auto* child : element.getChildWithTagNameIterator (kind.linkElement))
        if (! loadLinkElement (*child))
            return false;

    return true;
}

bool SystemIOKind::loadLinkElement (const juce::XmlElement& child)
{
    const auto linkClassID = XBaseObject::XreadDefinitionID (child);

    // A link element with no type identifier is skipped and counts as success, so it does not fail
    // the whole point. A wrong identifier does, in the check below.
    if (linkClassID == XTypeIdentifiers::XnoTypeID)
        return true;

    const juce::String className (kind.className);

    // A cable of this kind is of this kind's link class, whatever else the file names.
    if (linkClassID != XgetLinkObjectID())
    {
        logError (className + "::XloadXML: Wrong link object type " + juce::String (linkClassID)
                  + " for point #" + juce::String (getNumber()));
        return false;
    }

    auto created = XBaseObject::XcreateObject (linkClassID, this);
    // For a moment both pointers hold the same object. If the cast gives null, created still owns
    // the object and deletes it on return; if it succeeds, created must let go before any later
    // return, or the link would be deleted twice.
    std::unique_ptr<XLink> link (dynamic_cast<XLink*> (created.get()));

    if (link == nullptr)
        return false;

    created.release();

    // The link is read before it is attached, so one that cannot be read never reaches the point
    // and is deleted here on return.
    if (! link->XloadXML (child))
        return false;

    // The owning pointer is handed over by reference, so a link that is still held here after a
    // refusal is deleted when this method returns.
    if (! attachLoadedLink (link))
    {
        logError (className + getRefusedLinkMessage());
        return false;
    }

    return true;
}

bool SystemIOKind::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    const juce::String name (getElementName());
    const juce::String endTag (kind.endTagOnNewLine ? Framing::endTagStart : Framing::endTagStartTight);

    // The start and end tags share one name, taken from the current direction. The parts are
    // chained with &&, so a failed write stops the rest and leaves the element incomplete in the
    // stream.
    return XUtility::XwriteStringToStream (Framing::elementStart + name, stream)
        && XSystemIO::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::XwriteStringToStream (endTag + name + Framing::endTagEnd, stream);
}

bool SystemIOKind::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                         int& handleCounter, juce::uint32)
{
    // The label is drawn in the default colour whatever the caller passes, as the colour parameter
    // is unnamed and unused. If the label fails, no symbol is drawn.
    if (! XSystemIO::XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour))
        return false;

    return drawSymbol (dxf, origin, handleCounter);
}

bool SystemIOKind::drawSymbol (juce::OutputStream& dxf, juce::Point<int> origin, int& handleCounter) const
{
    // The colour is chosen at export time from whether the point is connected. The image symbol
    // ignores it and looks the same in both states.
    const auto fill = isConnected() ? kind.connectedColour : kind.unconnectedColour;
    const int x = origin.x;
    const int y = origin.y;

    // Both helpers share y, the height, the fill and the handle counter, so the parts of a symbol
    // differ only in left edge, width and pointing side. The counter goes by reference through
    // every writer because handles in a DXF file must be unique.
    const auto block = [&] (int left, int width)
    {
        return XUtility::XwriteDXFRectangleHatch (dxf, handleCounter, left, y, width, symbolHeight, 0, fill);
    };

    const auto arrow = [&] (int left, int width, bool pointingLeft)
    {
        return XUtility::XwriteDXFPolygonHatch (dxf, handleCounter, width, symbolHeight, pointingLeft, fill, left, y);
    };

    switch (kind.symbol)
    {
        case Symbol::none:
            return true;

        case Symbol::block:
            return block (x, symbolWidth);

        case Symbol::arrow:
            if (getDirection() == input)
                return arrow (x, symbolWidth, false);

            if (getDirection() == output)
                return arrow (x, symbolWidth, true);

            // A point that is neither input nor output gets no arrow, and that counts as success,
            // so the export goes on.
            return true;

        case Symbol::control:
            // With x at 100, an input has its block from 100 to 109 and its arrow from 109 to 113.
            // An output is the mirror image, with the arrow from 100 to 104 and the block from 104
            // to 113.
            if (getDirection() == input)
                return block (x, controlBlockWidth) && arrow (x + controlBlockWidth, controlArrowWidth, false);

            if (getDirection() == output)
                return arrow (x, controlArrowWidth, true) && block (x + controlArrowWidth, controlBlockWidth);

            return true;

        case Symbol::image:
        {
            // The lookup takes the handle counter too, since a picture not yet defined has to be
            // added. It must come before the image is written, which refers to that definition.
            auto& picture = XUtility::XfindOrAddDXFImageDef (kind.imageName, handleCounter);
            return XUtility::XwriteDXFImage (dxf, handleCounter, symbolWidth, picture, x, y);
        }
    }

    return true;
}

//==============================================================================
XSystemNetworkAudioIO::XSystemNetworkAudioIO() : SystemIOKind (networkAudio) {}

void XSystemNetworkAudioIO::XobjectInitialize()
{
    SystemIOKind::XobjectInitialize();
    danteIndex = 0;
}

bool XSystemNetworkAudioIO::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! SystemIOKind::XloadXMLAttribute (element))
        return false;

    // Reached only when the inherited attributes load; otherwise the earlier index stays.
    danteIndex = XDefinitionAttributes::XreadInteger (element, Attributes::danteIndex);
    return true;
}

bool XSystemNetworkAudioIO::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    if (! SystemIOKind::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    // Index 0 writes nothing and still succeeds, because the left side of the || is already true.
    // Index 3 makes it false, so the attribute is written and the result of that write is
    // returned.
    return danteIndex == 0 || XObjectXML::XwriteAttribute (stream, Attributes::danteIndex, danteIndex);
}

XSystemNetworkLogicIO::XSystemNetworkLogicIO()        : SystemIOKind (networkLogic) {}
XSystemAudioIO::XSystemAudioIO()                      : SystemIOKind (audio) {}
XSystemLogicIO::XSystemLogicIO()                      : SystemIOKind (logic) {}
XSystemNetworkControlIO::XSystemNetworkControlIO()    : SystemIOKind (networkControl) {}
XSystemControlIO::XSystemControlIO()                  : SystemIOKind (control) {}
XSystemEthernetIO::XSystemEthernetIO()                : SystemIOKind (ethernet) {}
XSystemRS232IO::XSystemRS232IO()                      : SystemIOKind (rs232) {}
XSystemRS485IO::XSystemRS485IO()                      : SystemIOKind (rs485) {}
XSystemPotIO::XSystemPotIO()                          : SystemIOKind (pot) {}

//==============================================================================
XSystemDanteConnectionDetailIO::XSystemDanteConnectionDetailIO() : SystemIOKind (danteDetail) {}

void XSystemDanteConnectionDetailIO::XobjectInitialize()
{
    // The fields are assigned directly rather than through their setters, so resetting them posts
    // no change messages from here.
    channelIndex = 0;
    highlighted = false;
    crosspointPosition = -1;
    SystemIOKind::XobjectInitialize();
    // Set after the kind's reset, so nothing in that reset can make the point editable again.
    setNonEditable (true);
}

void XSystemDanteConnectionDetailIO::XobjectClone (XBaseObject&, bool) const
{
    // The method returns nothing, so the log line is the only sign that the target was left
    // untouched.
    XUtility::XlogMessage (XUtility::XlogError, "XSystemDanteConnectionDetailIO::XobjectClone: Does NOT support "
                                                "object clone for Dante Connection Detail IO!");
}

const char* XSystemDanteConnectionDetailIO::getRefusedLinkMessage() const noexcept
{
    // Differs from the inherited message only in leaving out "OLD"; the load logic that uses it is
    // the same.
    return "::XloadXML: Error Adding Link.";
}

void XSystemDanteConnectionDetailIO::XclearConnectionText()
{
    getListeners().call ([] (XIOListener& l) { l.connectionTextCleared(); });
}

void XSystemDanteConnectionDetailIO::XaddConnectionText (const juce::String& text)
{
    // The text is captured by reference, which holds because listeners are called before this
    // returns. A listener that needs it later must keep its own copy.
    getListeners().call ([&text] (XIOListener& l) { l.connectionTextAdded (text); });
}

void XSystemDanteConnectionDetailIO::setHighlighted (bool shouldBeHighlighted)
{
    // Setting the same value again posts nothing, so repeated calls from the view cause no extra
    // messages.
    if (highlighted == shouldBeHighlighted)
        return;

    highlighted = shouldBeHighlighted;
    XComponent::xsendChangeMessage (this);
}

void XSystemDanteConnectionDetailIO::setCrosspointPosition (int newPosition)
{
    if (crosspointPosition == newPosition)
        return;

    // Stored before the message is posted, so a receiver that asks for the position gets the new
    // one. Going back to -1 counts as a change like any other.
    crosspointPosition = newPosition;
    XComponent::xsendChangeMessage (this);
}

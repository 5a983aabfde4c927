/*
 * Carries a cable's five texts through reset, copy, XML, property sheet, DXF drawing and bill of
 * material. Loading, saving and listing properties run the XLink step first and touch the cable
 * texts only if it succeeds; setting a property tries the cable rows only when XLink turns the row
 * down. SystemLinkKind wraps the shared saving in an element name that the concrete classes pass
 * to its constructor. The network audio, logic and control links also trace the cable back through
 * its source point to the parent device, to tell which device and channel feed it.
 */
#include "containers/XSystemLink.h"

#include "containers/XBaseDevice.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "foundation/XTextChecks.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XIO.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Elements = XObjectXMLNames::Elements;
namespace Framing = XObjectXMLNames::Framing;

namespace
{
    // Colour names that stand for "no colour of its own".
    constexpr const char* defaultColourKeyword = "DEFAULT";
    constexpr const char* transparentColourName = "TransparentBlack";

    constexpr const char* cableIDPrefix = "ID:";

    // The label box: 4.7 units per character plus one, 6 high, 2 units from
    // the start of the path, text 5 high.
    constexpr double labelUnitsPerCharacter = 4.7;
    constexpr int labelHeight = 6;
    constexpr int labelGap = 2;
    constexpr float labelTextHeight = 5.0f;
    constexpr int labelTextCentred = 5;
    constexpr juce::uint32 labelBoxColour = 0xFFFF00;
}

XSystemLink::XSystemLink() = default;

//==============================================================================
void XSystemLink::XobjectInitialize()
{
    cableID = {};
    cableType = {};
    cableLength = {};
    cableDescription = {};
    cableColour = {};
    XLink::XobjectInitialize();
}

void XSystemLink::XobjectClone (XBaseObject& target, bool complete) const
{
    // The base copy runs before the target's type is checked, so a target of the wrong type has
    // already been through it when the error is logged.
    XLink::XobjectClone (target, complete);

    auto* cable = dynamic_cast<XSystemLink*> (&target);

    if (cable == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSystemLink::XobjectClone: Invalid object type!");
        return;
    }

    cable->cableID = cableID;
    cable->cableType = cableType;
    cable->cableLength = cableLength;
    cable->cableDescription = cableDescription;
    cable->cableColour = cableColour;
}

bool XSystemLink::XloadXMLAttribute (const juce::XmlElement& element)
{
    using XDefinitionAttributes::XreadText;

    // When the link part fails, the five texts keep the values they had before the call.
    if (! XLink::XloadXMLAttribute (element))
        return false;

    cableID = XreadText (element, Attributes::cable);
    cableType = XreadText (element, Attributes::cableType);
    cableLength = XreadText (element, Attributes::cableLength);
    cableDescription = XreadText (element, Attributes::cableDescription);
    cableColour = XreadText (element, Attributes::cableColour);
    return true;
}

bool XSystemLink::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    if (! XLink::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    const auto writeText = [&stream] (const XObjectXMLKey& key, const juce::String& text)
    {
        // An empty text counts as written, so it does not stop the chain below; only a failed
        // write does.
        return text.isEmpty() || XObjectXML::writeEncodedAttribute (stream, key, text);
    };

    // The first failure ends the chain, and the attributes after it are not written.
    return writeText (Attributes::cable, cableID)
        && writeText (Attributes::cableType, cableType)
        && writeText (Attributes::cableLength, cableLength)
        && writeText (Attributes::cableDescription, cableDescription)
        && writeText (Attributes::cableColour, cableColour);
}

bool XSystemLink::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XLink::XfillPropertyList (table, permission1, permission2))
        return false;

    // Only the first permission decides about the cable rows; the second one matters to the base
    // call alone.
    const bool readOnly = ! permission1;
    table.XsetPropertyValue (cableIDRow, readOnly, cableID);
    table.XsetPropertyValue (cableTypeRow, readOnly, cableType);
    table.XsetPropertyValue (cableLengthRow, readOnly, cableLength);
    table.XsetPropertyValue (cableDescriptionRow, readOnly, cableDescription);
    table.XsetPropertyValue (cableColourRow, readOnly, cableColour);
    return true;
}

bool XSystemLink::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // A row that the link accepts never reaches the switch, so the cable rows must not share a
    // number with a row XLink handles.
    if (XLink::XsetPropertyValue (propertyNumber, value))
        return true;

    auto text = value.toString();

    switch (propertyNumber)
    {
        case cableIDRow:           cableID = text; break;
        case cableTypeRow:         cableType = text; break;
        case cableLengthRow:       cableLength = text; break;
        case cableDescriptionRow:  cableDescription = text; break;

        case cableColourRow:
            // The comparison is exact and case-sensitive: "default" would be stored as a colour
            // name. Storing the empty text keeps the attribute out of the saved file and makes the
            // DXF export use defaultCableColour.
            cableColour = (text == defaultColourKeyword || text == transparentColourName) ? juce::String() : text;
            break;

        default:
            // Leaves before XsetModified, so a row nobody knows does not mark the link as changed.
            return false;
    }

    XsetModified (true);
    return true;
}

//==============================================================================
juce::String XSystemLink::getDrawingLabel() const
{
    auto label = cableType;

    // The space goes in only between two parts: type "CAT6" with identifier "12" gives "CAT6
    // ID:12", while the identifier alone gives "ID:12" without a leading blank.
    if (cableID.isNotEmpty())
        label << (label.isNotEmpty() ? " " : "") << cableIDPrefix << cableID;

    return label;
}

bool XSystemLink::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                        int& handleCounter, juce::uint32)
{
    // The caller's colour is ignored, which is why the last parameter has no name; the cable's own
    // colour or the default takes its place.
    const auto colour = cableColour.isNotEmpty() ? (juce::uint32) XUtility::XgetColourFromName (cableColour)
                                                 : defaultCableColour;

    if (! XLink::XexportDXFWithColour (dxf, origin, extent, handleCounter, colour))
        return false;

    const auto label = getDrawingLabel();

    // A cable without type and identifier is complete with its path alone, so this is a success.
    if (label.isEmpty())
        return true;

    // The cast cuts off the fraction: the 10 characters of "CAT6 ID:12" give 10 * 4.7 + 1 = 48,
    // and 9 characters give 43.3, hence 43.
    const int width = (int) (label.length() * labelUnitsPerCharacter + 1);
    const auto pathStart = getStart();
    // DXF's y axis points up, so the path's y is subtracted from the origin instead of added.
    const int y = origin.y - pathStart.y;
    // x is the left edge of the box, so on the left side the width has to come off too. With
    // origin 0, start 100 and width 48, a path to the right puts the box at 102 and a path to the
    // left at 50, where it ends at 98. A vertical path, with equal x values, takes the left side.
    const int x = pathStart.x < getEnd().x ? origin.x + pathStart.x + labelGap
                                           : origin.x + pathStart.x - labelGap - width;

    // The filled box is written before the text that lies on it, both with the same corner and
    // size.
    return XUtility::XwriteDXFRectangleHatch (dxf, handleCounter, x, y, width, labelHeight, 0, labelBoxColour)
        && XUtility::XwriteDXFMText (dxf, handleCounter, label, width, labelHeight, labelTextHeight,
                                     labelTextCentred, XUtility::XdxfNoColour, x, y);
}

void XSystemLink::XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                                juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                                int& equipmentCounter, int& cableCounter)
{
    if (item == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSystemLink::XfillBOMList: null bomData");
        return;
    }

    // The colour is the one cable text that does not go into the entry.
    item->wireType.set (cableType);
    item->cableID.set (cableID);
    item->cableLength.set (cableLength);
    item->cableDescription.set (cableDescription);
    // The entry is filled before this call because the call gets the owning pointer by reference
    // and may leave it empty. The qualified name goes straight to the component's numbering.
    XComponent::XfillBOMList (item, add, added, list, asEquipment, equipmentCounter, cableCounter);
    added = true;
}

//==============================================================================
SystemLinkKind::SystemLinkKind (const char* elementName)
    : element (elementName)
{
}

bool SystemLinkKind::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    // A failure part way can leave a start tag without its end tag in the stream, so after false
    // the output is not usable XML.
    return XUtility::writeToStream (stream, Framing::elementStart, element)
        && XSystemLink::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, element, Framing::endTagEnd);
}

// The base keeps only the pointer to the name, so the name has to outlive the link; the constants
// passed here do.
XSystemNetworkAudioLink::XSystemNetworkAudioLink()        : SystemLinkKind (Elements::naLink) {}
XSystemNetworkLogicLink::XSystemNetworkLogicLink()        : SystemLinkKind (Elements::nlLink) {}
XSystemAudioLink::XSystemAudioLink()                      : SystemLinkKind (Elements::saLink) {}
XSystemLogicLink::XSystemLogicLink()                      : SystemLinkKind (Elements::slLink) {}
XSystemNetworkControlLink::XSystemNetworkControlLink()    : SystemLinkKind (Elements::ncLink) {}
XSystemControlLink::XSystemControlLink()                  : SystemLinkKind (Elements::scLink) {}
XSystemEthernetLink::XSystemEthernetLink()                : SystemLinkKind (Elements::seLink) {}
XSystemRS232Link::XSystemRS232Link()                      : SystemLinkKind (Elements::s232Link) {}
XSystemRS485Link::XSystemRS485Link()                      : SystemLinkKind (Elements::s485Link) {}
XSystemPotLink::XSystemPotLink()                          : SystemLinkKind (Elements::spotLink) {}

//==============================================================================
XSystemDanteConnectionDetailLink::XSystemDanteConnectionDetailLink() : SystemLinkKind (Elements::ddLink) {}

void XSystemDanteConnectionDetailLink::XobjectInitialize()
{
    removeRequested = false;
    SystemLinkKind::XobjectInitialize();
    // Comes after the base reset so that the link ends up non-editable whatever the reset does.
    setNonEditable (true);
}

void XSystemDanteConnectionDetailLink::XobjectClone (XBaseObject&, bool) const
{
    XUtility::XlogMessage (XUtility::XlogError, "XSystemDanteConnectionDetailLink::XobjectClone: Does NOT support "
                                                "object clone for Dante Connection Detail Link!");
}

void XSystemDanteConnectionDetailLink::XrequestRemove()
{
    // Set before the message goes out, so that a listener finds the request when it asks
    // XisRemoveRequested. The link does not remove itself.
    removeRequested = true;
    XComponent::xsendChangeMessage (this);
}

//==============================================================================
namespace
{
    // Compared with getPointType. The type IDs of the matching link classes end in the same
    // digits: 290002, 290003 and 290007.
    constexpr int networkAudioKind = 2;
    constexpr int networkLogicKind = 3;
    constexpr int networkControlKind = 7;

    /** The source point when it is of the kind, else null. */
    XIO* findSourcePointOfKind (const XLink& link, int kind)
    {
        auto* source = link.XgetSourceIO();
        return source != nullptr && source->getPointType() == kind ? source : nullptr;
    }

    void getSourceDeviceChannel (const XLink& link, int kind, juce::uint64& deviceKey, int& channel)
    {
        // Cleared first, so that each way out below leaves zeros instead of the caller's old
        // values.
        deviceKey = 0;
        channel = 0;

        if (auto* source = findSourcePointOfKind (link, kind))
        {
            // The cast gives null for a missing parent as well as for one that is no device.
            if (auto* device = dynamic_cast<XBaseDevice*> (source->XgetParentObject()))
            {
                deviceKey = device->getMappedDeviceKey();
                channel = source->getTypeIndex();
            }
        }
    }
}

void XSystemNetworkAudioLink::XgetSourceDanteChannel (juce::String& deviceName, juce::String& channelName) const
{
    deviceName = {};
    channelName = {};

    auto* source = findSourcePointOfKind (*this, networkAudioKind);

    if (source == nullptr)
        return;

    // Set before the device is looked up, so a channel name with an empty device name is a
    // possible result: the point exists, but no discovered device is mapped.
    channelName = source->getLabel().isNotEmpty() ? source->getLabel() : source->getBaseLabel();

    if (auto* device = dynamic_cast<XBaseDevice*> (source->XgetParentObject()))
        if (auto* physicalDevice = device->getMappedPhysicalDevice())
            deviceName = physicalDevice->XgetDanteDeviceName();
}

void XSystemNetworkLogicLink::XgetSourceDeviceChannel (juce::uint64& deviceKey, int& channel) const
{
    getSourceDeviceChannel (*this, networkLogicKind, deviceKey, channel);
}

void XSystemNetworkControlLink::XgetSourceDeviceChannel (juce::uint64& deviceKey, int& channel) const
{
    getSourceDeviceChannel (*this, networkControlKind, deviceKey, channel);
}

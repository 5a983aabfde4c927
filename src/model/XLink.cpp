/*
 * Keeps one connection in two forms: component identifiers with point numbers, which can be saved,
 * and pointers to the two components, which exist only after joining. XreConnectLinks turns the
 * first form into the second through the owner container, so the mode and the ends must be set
 * before it runs. Points are never remembered; they are looked up by number from the component
 * pointers whenever labels, tags or directions are asked for. A link without its components still
 * answers, with null, false or true as fits the question. Detaching clears the pointers but keeps
 * the identifiers, so the link can be joined again.
 */
#include "model/XLink.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XXmlText.h"
#include "model/LinkedComponentContainer.h"
#include "model/XBoundedAttributes.h"
#include "model/XConnectivityComponent.h"
#include "model/XDefinitionAttributes.h"
#include "model/XIO.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    // For messages put together at run time, such as those ending in an identifier; fixed texts go
    // straight to XlogMessage.
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    void logWarning (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogWarning, text);
    }

    // Loading and saving both build their bend names here, so the two cannot drift apart. Index 2
    // with the X suffix gives P2X.
    juce::String bendKey (int index, const char* axis)
    {
        return XObjectXML::XgetNumberedName (Attributes::bendPointPrefix, index, axis);
    }

    // No result exceeds maxBendPoints, which is what lets loops up to bendCount index the bend
    // array unchecked. An unknown style, even one read from a damaged document, falls back to 0
    // bends: a straight line from start to end.
    int bendCountOfStyle (int style) noexcept
    {
        switch (style)
        {
            case 2:  return 2;
            case 3:  return 4;
            case 4:  return 6;
            default: return 0;
        }
    }
}

XLink::XLink() = default;

XLink::~XLink() = default;

//==============================================================================
void XLink::XobjectInitialize()
{
    mode = 0;
    sourceID = 0;
    destinationID = 0;
    sourceIndex = 0;
    destinationIndex = 0;
    start = {};
    end = {};
    // A bend at (0, 0) counts as absent: saving skips it and loading does not take it as a custom
    // path.
    bends.fill ({});
    pathStyle = 0;
    bendCount = 0;
    customPath = false;
    tagged = false;
    tagName = {};
    // Only the pointers are dropped here; neither component is told. A joined link has to be
    // detached through XremoveAllLinks first.
    sourceComponent = nullptr;
    destinationComponent = nullptr;

    XComponent::XobjectInitialize();
}

void XLink::XobjectClone (XBaseObject& target, bool complete) const
{
    XComponent::XobjectClone (target, complete);

    // The component part has already been copied when this test fails, so a wrong target is left
    // partly changed.
    auto* link = dynamic_cast<XLink*> (&target);

    if (link == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XLink::XobjectClone: Invalid object type!");
        return;
    }

    // The identifiers are copied but the target's component pointers stay as they were. The copy
    // reaches its own components only when XreConnectLinks looks the identifiers up in the copy's
    // container.
    link->sourceID = sourceID;
    link->destinationID = destinationID;
    link->sourceIndex = sourceIndex;
    link->destinationIndex = destinationIndex;
    link->mode = mode;
    link->start = start;
    link->end = end;
    link->bends = bends;
    link->pathStyle = pathStyle;
    link->bendCount = bendCount;
    link->customPath = customPath;
}

bool XLink::XloadXML (const juce::XmlElement& element)
{
    return XloadXMLAttribute (element);
}

bool XLink::XloadXMLAttribute (const juce::XmlElement& element)
{
    using XDefinitionAttributes::XreadInteger;

    if (! XComponent::XloadXMLAttribute (element))
        return false;

    mode = XreadInteger (element, Attributes::b);

    // Identifier 0 means no component, and XreConnectLinks then skips that end. If either read
    // fails, the load stops with the mode already replaced and the indexes, path and tag still
    // holding their earlier values.
    if (! XBoundedAttributes::readField (element, Attributes::sourceId, juce::uint16 (0), sourceID, "XLink::XloadXMLAttribute")
        || ! XBoundedAttributes::readField (element, Attributes::destinationId, juce::uint16 (0), destinationID,
                                            "XLink::XloadXMLAttribute"))
        return false;

    // Saving leaves out zeros, so these reads rely on a missing attribute giving 0.
    sourceIndex = XreadInteger (element, Attributes::sourceIndex);
    destinationIndex = XreadInteger (element, Attributes::destinationIndex);
    start = { XreadInteger (element, Attributes::startX), XreadInteger (element, Attributes::startY) };
    end = { XreadInteger (element, Attributes::endX), XreadInteger (element, Attributes::endY) };
    tagged = XDefinitionAttributes::XreadFlag (element, Attributes::tag);
    tagName = XDefinitionAttributes::XreadText (element, Attributes::tagName);
    // The bend count is not saved; the setter derives it from the style. T of 3, for example,
    // gives 4 bends.
    XsetPathStyle (XreadInteger (element, Attributes::t));

    // All six bends are read, whatever the bend count, because saving writes those beyond it too.
    // The loop only raises the custom-path flag: when every coordinate is 0, the flag keeps the
    // value it had before.
    for (int i = 0; i < maxBendPoints; ++i)
    {
        const auto x = XreadInteger (element, bendKey (i, Attributes::bendPointXSuffix));
        const auto y = XreadInteger (element, bendKey (i, Attributes::bendPointYSuffix));
        bends[(size_t) i] = { x, y };

        if (x != 0 || y != 0)
            customPath = true;
    }

    return true;
}

bool XLink::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    if (! XComponent::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    // A zero counts as success with nothing written, so the chain below moves on to the next
    // attribute. Mode 0 with source identifier 5 writes no B and goes on to SRCID.
    const auto writeNumber = [&stream] (const XObjectXMLKey& key, int value)
    {
        return value == 0 || XwriteAttribute (stream, key, value);
    };

    // The order of the terms is the order of the attributes in the output, and the first failed
    // write stops the rest.
    const bool written = writeNumber (Attributes::b, mode)
                      && writeNumber (Attributes::sourceId, sourceID)
                      && writeNumber (Attributes::destinationId, destinationID)
                      && writeNumber (Attributes::sourceIndex, sourceIndex)
                      && writeNumber (Attributes::destinationIndex, destinationIndex)
                      && writeNumber (Attributes::startX, start.x)
                      && writeNumber (Attributes::startY, start.y)
                      && writeNumber (Attributes::endX, end.x)
                      && writeNumber (Attributes::endY, end.y)
                      && writeNumber (Attributes::t, pathStyle)
                      && (! tagged || XwriteAttribute (stream, Attributes::tag, XObjectXMLNames::Values::trueText))
                      && (tagName.isEmpty()
                          || XObjectXML::writeEncodedAttribute (stream, Attributes::tagName, tagName));

    if (! written)
        return false;

    // The two coordinates are tested separately. A bend at (40, 0) writes only its X attribute,
    // and its y comes back as 0 on loading.
    for (int i = 0; i < maxBendPoints; ++i)
    {
        const auto bend = bends[(size_t) i];

        if (bend.x != 0 && ! XObjectXML::XwriteNamedAttribute (stream, bendKey (i, Attributes::bendPointXSuffix),
                                                               juce::String (bend.x)))
            return false;

        if (bend.y != 0 && ! XObjectXML::XwriteNamedAttribute (stream, bendKey (i, Attributes::bendPointYSuffix),
                                                               juce::String (bend.y)))
            return false;
    }

    return true;
}

bool XLink::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    // One missing permission is enough to lock the label rows, as is a link that is not editable.
    const bool readOnly = ! permission1 || ! permission2 || ! XisEditable();

    if (auto* source = XgetSourceIO())
        table.XsetPropertyValue (sourceLabelRow, readOnly, source->XgetDisplayLabel());

    if (auto* destination = XgetDestinationIO())
    {
        table.XsetPropertyValue (destinationLabelRow, readOnly, destination->XgetDisplayLabel());
        // This row shows no stored value; it only takes a text, which XsetPropertyValue passes to
        // relabelDownstream.
        table.XsetPropertyValue (propagatedLabelRow, readOnly, juce::String());
    }

    // Read-only whatever the permissions are; XsetPropertyValue has no case for this row.
    if (tagged)
        table.XsetPropertyValue (tagNameRow, true, tagName);

    return true;
}

bool XLink::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // Relabelling can open a warning box and broadcast a change, hence the message thread. The
    // component is asked first, and a row it accepts never reaches the switch.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (XComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case sourceLabelRow:       return relabelPoint (XgetSourceIO(), value.toString());
        case destinationLabelRow:  return relabelPoint (XgetDestinationIO(), value.toString());
        case propagatedLabelRow:   return relabelDownstream (value.toString());
        default:                   return false;
    }
}

// The order is validate, set, sync, broadcast, so a refused label leaves the point untouched. The
// point passes itself as both origin and originating point, since the change starts there.
bool XLink::relabelPoint (XIO* point, const juce::String& newLabel)
{
    if (point == nullptr)
        return false;

    juce::String errorText;

    if (! point->XvalidateIOPointLabel (false, point, point, newLabel, errorText))
    {
        XshowOkCancelWarningBox (errorText);
        return false;
    }

    point->XsetIOPointLabel (false, point, point, 0, newLabel);
    point->XsyncIOPointLabel (false, point, point, newLabel);
    point->XbroadcastChange();
    XsetModified (true);
    return true;
}

bool XLink::relabelDownstream (const juce::String& newLabel)
{
    auto* source = XgetSourceIO();
    auto* destination = XgetDestinationIO();

    // With one end missing, nothing is changed at the other and no warning is shown.
    if (source == nullptr || destination == nullptr)
        return false;

    // Both ends must accept before either changes.
    juce::String errorText;

    // If the source refuses, the destination is not asked, so the box shows the source's reason.
    // The source is asked with propagate false and the destination with true: only the destination
    // passes the label further on.
    if (! source->XvalidateIOPointLabel (false, source, source, newLabel, errorText)
        || ! destination->XvalidateIOPointLabel (true, destination, destination, newLabel, errorText))
    {
        XshowOkCancelWarningBox (errorText);
        return false;
    }

    source->XsetIOPointLabel (false, source, source, 0, newLabel);
    destination->XsetIOPointLabel (true, destination, destination, 0, newLabel);
    XsetModified (true);
    return true;
}

bool XLink::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int>,
                                  int& handleCounter, juce::uint32 colour)
{
    // Link coordinates grow downwards and DXF coordinates upwards, so y is subtracted. With origin
    // (100, 500), the point (20, 30) is drawn at (120, 470).
    const auto toDrawing = [origin] (juce::Point<int> point)
    {
        return juce::Point<int> (origin.x + point.x, origin.y - point.y);
    };

    juce::Array<juce::Point<int>> path;
    path.add (toDrawing (start));

    // Bends beyond the count may still hold coordinates and must stay out of the drawing. Style 0
    // gives a polyline of 2 points, style 4 one of 8.
    for (int i = 0; i < bendCount; ++i)
        path.add (toDrawing (bends[(size_t) i]));

    path.add (toDrawing (end));
    return XUtility::XwriteDXFPolyline (dxf, handleCounter, path, colour);
}

void XLink::XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                          juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                          int& equipmentCounter, int& cableCounter)
{
    // A null entry returns before anything is touched: added, the list and both counters stay as
    // they are.
    if (item == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XLink::XfillBOMList: null bomData");
        return;
    }

    XComponent::XfillBOMList (item, add, added, list, asEquipment, equipmentCounter, cableCounter);
    // Set after the component's call, so it ends up true whatever that call left in it.
    added = true;
}

//==============================================================================
bool XLink::XvalidateIOPointLabel (bool propagate, XIO*, XIO* originatingPoint, const juce::String& label,
                                   juce::String& errorText)
{
    // The originating point is passed on unchanged, so the points further down can still tell
    // where the label change began. A link with no destination has nobody to object and counts as
    // accepted.
    auto* point = XgetDestinationIO();
    return point == nullptr || point->XvalidateIOPointLabel (propagate, point, originatingPoint, label, errorText);
}

bool XLink::XsetIOPointLabel (bool propagate, XIO*, XIO* originatingPoint, int reserved, const juce::String& label)
{
    auto* point = XgetDestinationIO();

    if (point == nullptr)
        return true;

    // A refusal returns before the broadcast, so listeners hear only of labels that were taken.
    if (! point->XsetIOPointLabel (propagate, point, originatingPoint, reserved, label))
        return false;

    point->XbroadcastChange();
    return true;
}

bool XLink::XsyncIOPointLabel (bool propagate, XIO*, XIO* originatingPoint, const juce::String& label)
{
    auto* point = XgetDestinationIO();
    return point == nullptr || point->XsyncIOPointLabel (propagate, point, originatingPoint, label);
}

XComponent* XLink::XgetOwnerComponent()
{
    // The parent is the source point, not the container, so the question goes one step further up.
    auto* source = getParentComponent();
    return source != nullptr ? source->XgetOwnerComponent() : nullptr;
}

void XLink::XremoveAllLinks()
{
    // The source comes last because its point owns the link; no member is used after that call.
    // Each pointer is cleared before its component is called, so a call coming back into this
    // method finds null and does not disconnect twice.
    detachFromDestination();

    if (auto* source = sourceComponent)
    {
        sourceComponent = nullptr;

        if (isInOutLink())
            source->XdisconnectInOutSourcePoint (sourceIndex, this);
        else
            source->XdisconnectOutputPoint (sourceIndex, this);
    }
}

// The destination identifier and index are kept, so XreConnectLinks can attach the link again
// later. The mode picks the kind of disconnection and must not change while the link is attached.
void XLink::detachFromDestination()
{
    if (auto* destination = destinationComponent)
    {
        destinationComponent = nullptr;

        if (isInOutLink())
            destination->XdisconnectInOutDestPoint (destinationIndex, this);
        else
            destination->XdisconnectInputPoint (destinationIndex, this);
    }
}

bool XLink::XinitializeNewLink (int newMode, juce::uint16 newSourceID, int newSourceIndex,
                                juce::uint16 newDestinationID, int newDestinationIndex)
{
    mode = newMode;
    sourceID = newSourceID;
    sourceIndex = newSourceIndex;
    destinationID = newDestinationID;
    destinationIndex = newDestinationIndex;
    XsetPathStyle (0);

    // A failure does not take back the values stored above, and the source component may already
    // be remembered, because that end is resolved first.
    if (! XreConnectLinks())
    {
        XUtility::XlogMessage (XUtility::XlogError, "XLink::XinitializeNewLink: Error connecting link! Abourt link add");
        return false;
    }

    return true;
}

//==============================================================================
bool XLink::XreConnectLinks()
{
    if (findContainer() == nullptr)
        return true;

    // The source end is only remembered, with no connect call. If its identifier is not found, the
    // earlier pointer stays.
    if (sourceID != 0)
    {
        if (auto* source = findComponent (sourceID))
        {
            // This only warns; the newly found component still replaces the old one.
            if (sourceComponent != nullptr && sourceComponent != source)
                logWarning ("XLink::XreConnectLinks: Reconnecting with a different source object");

            sourceComponent = source;
        }
    }

    if (destinationID == 0)
        return true;

    auto* destination = findComponent (destinationID);

    // It may not be there yet: the link waits for it.
    if (destination == nullptr)
        return true;

    if (destinationComponent != nullptr && destinationComponent != destination)
        logWarning ("XLink::XreConnectLinks: Reconnecting with a different destination object");

    const auto idText = juce::String (destinationID);
    auto* point = destination->XgetInputPoint (destinationIndex);

    if (point == nullptr)
    {
        logError ("XLink::XreConnectLinks: Cannot get point. Error connecting inputs for destination object :" + idText);
        return false;
    }

    // The point's own direction picks the connection here, while detaching goes by the mode. The
    // two have to agree: mode 0 for an input point, any other mode for an in/out point.
    switch (point->getDirection())
    {
        case XIO::input:
            if (! destination->XconnectInputPoint (destinationIndex, this))
            {
                logError ("XLink::XreConnectLinks: Error connecting inputs for destination object :" + idText);
                return false;
            }
            break;

        case XIO::inOut:
            if (! destination->XconnectInOutDestPoint (destinationIndex, this))
            {
                logError ("XLink::XreConnectLinks: Error connecting inout for destination object :" + idText);
                return false;
            }
            break;

        default:
            logError ("XLink::XreConnectLinks: Invlid type. Error connecting inputs for destination object :" + idText);
            return false;
    }

    // Remembered only once the point has accepted the link, so a failed join never leads to
    // disconnecting from a component that did not take it.
    destinationComponent = destination;
    return true;
}

XIO* XLink::XreObtainSourceDestintaionIOObject()
{
    auto* container = findContainer();

    if (container == nullptr || sourceID == 0)
        return nullptr;

    auto* child = container->XgetChildByComponentID (sourceID);

    if (child == nullptr)
    {
        logError ("XLink::XreObtainSourceDestintaionIOObject: Source Component Not found for ID :" + juce::String (sourceID));
        return nullptr;
    }

    auto* source = dynamic_cast<XConnectivityComponent*> (child);

    if (source == nullptr)
        return nullptr;

    // The component is remembered even if it has no point at this index; the parent is then left
    // as it was.
    sourceComponent = source;
    // In/out points are kept in the input list, so an in/out link finds even its source there.
    auto* point = isInOutLink() ? source->XgetInputPoint (sourceIndex) : source->XgetOutputPoint (sourceIndex);

    if (point != nullptr)
        XsetParentObject (point);

    return point;
}

XIO* XLink::XgetSourceIO() const
{
    if (sourceComponent == nullptr)
        return nullptr;

    return isInOutLink() ? sourceComponent->XgetInputPoint (sourceIndex) : sourceComponent->XgetOutputPoint (sourceIndex);
}

// The input list holds plain inputs and in/out points alike, so no choice by mode is needed.
XIO* XLink::XgetDestinationIO() const
{
    return destinationComponent != nullptr ? destinationComponent->XgetInputPoint (destinationIndex) : nullptr;
}

int XLink::XgetSourceDirection() const
{
    auto* point = XgetSourceIO();
    return point != nullptr ? point->getDirection() : XIO::absentDirection;
}

int XLink::XgetDestinationDirection() const
{
    auto* point = XgetDestinationIO();
    return point != nullptr ? point->getDirection() : XIO::absentDirection;
}

bool XLink::XisOutputToInput() const
{
    auto* destination = XgetDestinationIO();
    return XgetSourceDirection() == XIO::output && destination != nullptr && destination->getDirection() == XIO::input;
}

// Compares identifiers, not component pointers, so it also works for links not yet joined. Mode,
// path and tag play no part.
bool XLink::XisSameConnection (const XLink* other) const noexcept
{
    return other != nullptr && other->sourceID == sourceID && other->destinationID == destinationID
        && other->sourceIndex == sourceIndex && other->destinationIndex == destinationIndex;
}

// The source identifier is not compared, so a match is only meaningful among links of the same
// source component.
bool XLink::XmatchesEnd (int otherSourceIndex, juce::uint16 otherDestinationID, int otherDestinationIndex) const noexcept
{
    return sourceIndex == otherSourceIndex && destinationID == otherDestinationID
        && destinationIndex == otherDestinationIndex;
}

void XLink::XcopyPathWithOffset (XLink* target, int dx, int dy) const
{
    if (target == nullptr)
        return;

    const juce::Point<int> offset (dx, dy);
    target->start = start + offset;
    target->end = end + offset;

    // Unused bends are not moved because they are often (0, 0). Moved by (10, 5), such a bend
    // would be saved as a real one and raise the custom-path flag on loading. With style 2, bends
    // 0 and 1 move and 2 to 5 stay.
    for (int i = 0; i < maxBendPoints; ++i)
        target->bends[(size_t) i] = i < bendCount ? bends[(size_t) i] + offset : bends[(size_t) i];

    target->pathStyle = pathStyle;
    target->bendCount = bendCount;
    target->customPath = customPath;
}

bool XLink::XisLoopFree (XConnectivityComponent* startComponent, int flag, juce::int64 walkMark)
{
    // A link that leads nowhere cannot close a loop and ends this branch of the walk. The walk
    // mark is handed on unchanged.
    return destinationComponent == nullptr || destinationComponent->XcheckLoopFree (startComponent, flag, walkMark);
}

//==============================================================================
void XLink::XsetLinkTag (bool shouldBeTagged, const juce::String& name)
{
    tagged = shouldBeTagged;
    // An untagged link always leaves here with an empty name, so saving writes neither TAG nor
    // TAG_N.
    tagName = shouldBeTagged ? name : juce::String();
    xsendChangeMessage (this);
}

bool XLink::XhasLinkTag (juce::String& name) const
{
    // Asks the source point, not this link's own tag fields; isTagged answers for the link alone.
    auto* source = XgetSourceIO();
    return source != nullptr && source->XhasLinkTag (name);
}

bool XLink::XapplyLinkTagName (const juce::String& name)
{
    auto* source = XgetSourceIO();
    return source != nullptr && source->XapplyLinkTagName (name);
}

bool XLink::XisTagNameFree (const juce::String& name)
{
    auto* container = findContainer();
    auto* source = XgetSourceIO();
    // The source point goes along so that the container can leave it out of the search. Otherwise
    // a link's own tag name would count as taken.
    return container != nullptr && source != nullptr && container->XisLinkTagNameFree (name, source);
}

//==============================================================================
void XLink::XgetLinkEnds (juce::uint16& sourceIDOut, int& sourceIndexOut, juce::uint16& destinationIDOut,
                          int& destinationIndexOut) const noexcept
{
    sourceIDOut = sourceID;
    sourceIndexOut = sourceIndex;
    destinationIDOut = destinationID;
    destinationIndexOut = destinationIndex;
}

void XLink::XgetPathValues (int& modeOut, int& pathStyleOut, int& startXOut, int& startYOut, int& endXOut,
                            int& endYOut) const noexcept
{
    modeOut = mode;
    pathStyleOut = pathStyle;
    startXOut = start.x;
    startYOut = start.y;
    endXOut = end.x;
    endYOut = end.y;
}

void XLink::XsetPathStyle (int newStyle) noexcept
{
    pathStyle = newStyle;
    // Style and count must change together, since drawing and copying trust the count. The bend
    // coordinates are kept, so returning to an earlier style finds them again.
    bendCount = bendCountOfStyle (newStyle);
}

void XLink::XsetSourceIndex (int newIndex)
{
    if (newIndex == sourceIndex)
        return;

    // The new number takes effect at the next lookup, but the link is not moved between points,
    // nor is its parent changed.
    sourceIndex = newIndex;
    xsendChangeMessage (this);
}

void XLink::XsetDestinationIndex (int newIndex)
{
    if (newIndex == destinationIndex)
        return;

    // Nothing is reattached here. Detaching passes this number to the component, so it must name
    // the point the link is really attached to.
    destinationIndex = newIndex;
    xsendChangeMessage (this);
}

juce::Point<int> XLink::getBendPoint (int index) const noexcept
{
    // The limit is the array size, not the bend count, so bends the current style does not use can
    // be read and set as well.
    return juce::isPositiveAndBelow (index, maxBendPoints) ? bends[(size_t) index] : juce::Point<int>();
}

void XLink::setBendPoint (int index, juce::Point<int> point) noexcept
{
    if (juce::isPositiveAndBelow (index, maxBendPoints))
        bends[(size_t) index] = point;
}

//==============================================================================
LinkedComponentContainer* XLink::findContainer() const
{
    // Null both for a link with no owner and for an owner of another kind; callers treat the two
    // alike.
    return dynamic_cast<LinkedComponentContainer*> (getOwner());
}

XConnectivityComponent* XLink::findComponent (juce::uint16 childID) const
{
    // Null covers three cases: no container, no child with this identifier, and a child that is
    // not a connectivity component. XreConnectLinks cannot tell them apart and treats a null
    // destination as one that has yet to arrive.
    auto* container = findContainer();
    return container != nullptr ? dynamic_cast<XConnectivityComponent*> (container->XgetChildByComponentID (childID))
                                 : nullptr;
}

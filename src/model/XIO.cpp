/*
 * Implements a connection point of a component and the links attached to it. Leaving links are
 * owned by their source point, in one list for outputs and one for in-out points; arriving links
 * are plain pointers to links owned elsewhere. Saving, cloning, drawing and modified flags
 * therefore follow the leaving lists, while the bill of materials follows the arriving ones. Label
 * changes travel through parents and links in three passes: validate, set, sync. Attaching and
 * detaching leaving links also feeds the undo record of the owner component when that is a link
 * container.
 */
#include "model/XIO.h"

#include "foundation/PrefetchObjects.h"
#include "foundation/XDXFExportState.h"
#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XXmlText.h"
#include "model/LinkedComponentContainer.h"
#include "model/XConnectivityComponent.h"
#include "model/XDefinitionAttributes.h"
#include "model/XLink.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"

#include <array>
#include <set>

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    void logWarning (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogWarning, text);
    }

    // The array index is the point type number, so the order matters: type 2 is "Dante". Some
    // texts occur twice, such as "Audio" for types 0 and 4, so a text cannot be turned back into a
    // type.
    constexpr std::array<const char*, XIO::numPointTypes> pointTypeNames
    {
        "Audio", "Logic", "Dante", "Net Logic", "Audio", "Logic", "Control", "Net Control", "Control", "Network",
        "RS232", "RS485", "POT", "Dante Detail", "H/W Audio", "H/W Logic", "H/W Control", "Controller Logic",
        "Controller Numeric", "Controller Byte Stream"
    };

    // Label text of a point in the drawing.
    constexpr int labelBoxHeight = 6;
    constexpr float labelTextHeight = 5.0f;
    constexpr int labelGapBeforeOutput = 2;
    constexpr int labelOffsetAfterInput = 15;
    // Attachment codes of a DXF MTEXT entity: 4 anchors the text at its middle left, 6 at its
    // middle right.
    constexpr int attachMiddleLeft = 4;
    constexpr int attachMiddleRight = 6;

    //==============================================================================
    // The points one label request has reached. A label travels from outputs
    // along links and through pass-through modules; round a signal loop
    // (feedback blocks, modules feeding each other) it would come back for
    // ever, so each request visits a point once. The outermost call of a kind
    // owns the set; message thread only, like the points.
    class LabelWalk
    {
    public:
        // Each kind has a slot of its own, so points reached by validation still count as
        // unvisited for setting and syncing.
        enum Kind
        {
            validating,
            setting,
            syncing,
            numKinds
        };

        // Joins the walk of this kind already under way, or starts one if the slot is empty. The
        // object must live for the whole visit of the point, since calls made further along find
        // the set through the slot.
        LabelWalk (Kind kind, const XIO* point)
            : visited (activeWalks[(size_t) kind])
        {
            JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

            if (visited == nullptr)
            {
                ownSet = std::make_unique<std::set<const XIO*>>();
                visited = ownSet.get();
            }

            // insert reports false in second when the point was already in the set, which is how a
            // loop is noticed.
            firstVisit = visited->insert (point).second;
        }

        ~LabelWalk()
        {
            // The owner is the outermost object and is destroyed last, so the slot is emptied once
            // the whole walk has unwound. Left filled, it would point to a deleted set and the
            // next request would use it.
            if (ownSet != nullptr)
                visited = nullptr;
        }

        bool isFirstVisit() const noexcept  { return firstVisit; }

    private:
        // Shared by all points; a null slot means that no walk of that kind is running.
        static inline std::array<std::set<const XIO*>*, numKinds> activeWalks {};

        // A reference to the slot itself, not a copy of its pointer, so that assigning to it
        // starts or ends the walk for the nested calls too.
        std::set<const XIO*>*& visited;
        std::unique_ptr<std::set<const XIO*>> ownSet;
        bool firstVisit = false;

        JUCE_DECLARE_NON_COPYABLE (LabelWalk)
    };

    bool isBlank (const juce::String& text)
    {
        return text.trim().isEmpty();
    }
}

//==============================================================================
XIO::XIO() = default;
XIO::~XIO() = default;

//==============================================================================
void XIO::XobjectInitialize()
{
    pointType = 0;
    direction = input;
    number = 0;
    connected = false;
    groupType = 0;
    groupIndex = 0;
    label = {};
    baseLabel = {};
    typeIndex = 0;
    cardSlotNumber = -1;
    selectionOffset = 0;

    // Initialisation follows construction: nothing is attached yet, and
    // whatever might be belongs to someone else.
    outputLinks.clear (false);
    inputLink = nullptr;
    inOutSourceLinks.clear (false);
    inOutDestinationLinks.clear();

    XComponent::XobjectInitialize();
}

// Copies the point's own values, and with complete also the links it owns. Arriving links are not
// duplicated, because their source points own them.
void XIO::XobjectClone (XBaseObject& target, bool complete) const
{
    XComponent::XobjectClone (target, complete);

    // The base part has already been copied when the target turns out to be no point; the log line
    // is then the sole sign of failure.
    auto* point = dynamic_cast<XIO*> (&target);

    if (point == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XIO::XobjectClone: Invalid object type!");
        return;
    }

    point->pointType = pointType;
    point->direction = direction;
    point->number = number;
    point->label = label;
    point->baseLabel = baseLabel;
    point->typeIndex = typeIndex;
    point->groupType = groupType;
    point->groupIndex = groupIndex;
    point->connected = connected;

    if (! complete)
        return;

    const auto duplicate = [this, point] (const juce::OwnedArray<XLink>& from, juce::OwnedArray<XLink>& into)
    {
        for (auto* link : from)
        {
            auto created = XBaseObject::XcreateObject (XgetLinkObjectID(), point);

            // If the object made is not a link, created keeps it and deletes it. Otherwise it is
            // released, so that the list becomes its one owner.
            if (auto* copy = dynamic_cast<XLink*> (created.get()))
            {
                // The copy is filled and listed, but not joined to the components at its ends;
                // releaseDetachedLink allows for such links.
                link->XobjectClone (*copy, true);
                created.release();
                into.add (copy);
            }
        }
    };

    duplicate (outputLinks, point->outputLinks);
    duplicate (inOutSourceLinks, point->inOutSourceLinks);
}

// Reads the attributes first, because the direction decides whether link children are read at all.
// Links attached before a failing child stay attached.
bool XIO::XloadXML (const juce::XmlElement& element)
{
    if (! XloadXMLAttribute (element))
        return false;

    if (! isOutput() && ! isInOut())
        return true;

    for (auto* child : element.getChildWithTagNameIterator (XObjectXMLNames::Elements::linkLegacy))
    {
        auto created = XBaseObject::XcreateObject (XgetLinkObjectID(), this);
        std::unique_ptr<XLink> link (dynamic_cast<XLink*> (created.get()));

        // Two smart pointers hold the same object for a moment; releasing the first prevents a
        // double delete. When the cast fails, created still owns the object and removes it.
        if (link != nullptr)
            created.release();

        if (link == nullptr || ! link->XloadXML (*child))
        {
            logError ("XIO::XloadXML: Error loading OLD Link for point #" + juce::String (number));
            return false;
        }

        if (! attachLoadedLink (link))
        {
            logError ("XIO::XloadXML: Error Adding OLD Link for point #" + juce::String (number));
            return false;
        }
    }

    return true;
}

bool XIO::XloadXMLAttribute (const juce::XmlElement& element)
{
    using XDefinitionAttributes::XreadInteger;
    using XDefinitionAttributes::XreadText;

    if (! XComponent::XloadXMLAttribute (element))
        return false;

    // The kind and the definition gave type and direction; a file only replaces them.
    const auto loadedType = XreadInteger (element, Attributes::pointType, absentPointType);
    const auto loadedDirection = XreadInteger (element, Attributes::io, absentDirection);

    // The absent marker lets a stored value replace the type while a missing attribute leaves it
    // alone. The direction works the same way.
    if (loadedType != absentPointType)
        pointType = loadedType;

    if (loadedDirection != absentDirection)
        direction = loadedDirection;

    // These fields have no such marker: they are overwritten whether or not the attribute is
    // present.
    number = XreadInteger (element, Attributes::number);
    groupType = XreadInteger (element, Attributes::groupType);
    groupIndex = XreadInteger (element, Attributes::groupIndex);
    label = XreadText (element, Attributes::label);
    baseLabel = XreadText (element, Attributes::baseLabel);
    return true;
}

bool XIO::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    // The links load while the point writes its own element.
    PrefetchObjects::prefetchAll (outputLinks);

    // The base class writes first, then the links follow, outputs before in-out links. The first
    // failed write ends the save, so the stream may then hold part of the point. Arriving links
    // are left to the points that own them.
    if (! XComponent::XsaveXML (stream, flag1, flag2, flag3))
        return false;

    for (auto* link : outputLinks)
        if (! link->XsaveXML (stream, flag1, flag2, flag3))
            return false;

    for (auto* link : inOutSourceLinks)
        if (! link->XsaveXML (stream, flag1, flag2, flag3))
            return false;

    return true;
}

bool XIO::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    if (! XComponent::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    const auto writeText = [&stream] (const XObjectXMLKey& key, const juce::String& text)
    {
        // Empty text counts as success without writing anything; writeNumber treats 0 the same
        // way.
        return text.isEmpty() || XObjectXML::writeEncodedAttribute (stream, key, text);
    };

    const auto writeNumber = [&stream] (const XObjectXMLKey& key, int value)
    {
        return value == 0 || XwriteAttribute (stream, key, value);
    };

    // The chain stops at the first failed write, and its order is the attribute order in the file.
    return writeText (Attributes::label, label)
        && writeText (Attributes::baseLabel, baseLabel)
        && writeNumber (Attributes::groupType, groupType)
        && writeNumber (Attributes::groupIndex, groupIndex)
        && writeNumber (Attributes::pointType, pointType)
        && writeNumber (Attributes::io, direction)
        && writeNumber (Attributes::number, number);
}

bool XIO::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    // Both permissions and an editable point are needed before a row accepts input.
    const bool readOnly = ! permission1 || ! permission2 || ! XisEditable();
    table.XsetPropertyValue (labelRow, readOnly, label);

    // The second row of an output starts empty, as it shows no stored value: text entered there
    // goes through applyEditedLabel with propagation on.
    if (isOutput())
        table.XsetPropertyValue (propagatedLabelRow, readOnly, juce::String());

    return true;
}

bool XIO::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (XComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    if (propertyNumber == labelRow)
        return applyEditedLabel (value.toString(), false);

    if (propertyNumber == propagatedLabelRow && isOutput())
        return applyEditedLabel (value.toString(), true);

    return false;
}

// Runs the complete validation before the first label is changed, so a refusal anywhere along the
// way leaves all labels as they were. Setting comes before syncing, so sync receivers can already
// read the new labels. The point passes itself as both origin and originating point.
bool XIO::applyEditedLabel (const juce::String& newLabel, bool propagate)
{
    juce::String errorText;

    if (! XvalidateIOPointLabel (propagate, this, this, newLabel, errorText))
    {
        XshowOkCancelWarningBox (errorText);
        return false;
    }

    XsetIOPointLabel (propagate, this, this, 0, newLabel);
    XsyncIOPointLabel (propagate, this, this, newLabel);
    XbroadcastChange();
    XsetModified (true);
    return true;
}

bool XIO::XexportDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent, int& handleCounter)
{
    if (! XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour))
        return false;

    // The origin given is the pin's position; links are drawn on the page.
    const juce::Point<int> pageOrigin (XUtility::XgetDXFExportState().pageOriginX, XDXFExportState::pageOriginY);

    // Links get the page origin in place of the pin position; passing the pin's would shift them
    // by it.
    for (auto* link : outputLinks)
        if (! link->XexportDXF (dxf, pageOrigin, extent, handleCounter))
            return false;

    for (auto* link : inOutSourceLinks)
        if (! link->XexportDXF (dxf, pageOrigin, extent, handleCounter))
            return false;

    return true;
}

bool XIO::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                int& handleCounter, juce::uint32)
{
    const int width = extent.x;
    // An output's label stands left of the pin, any other on its right. With the pin at x 100 and
    // a width of 40, an output gives 100 - 40 - 2 = 58 and an input 100 + 15 = 115.
    const bool leftOfPin = isOutput();
    const int x = leftOfPin ? origin.x - width - labelGapBeforeOutput : origin.x + labelOffsetAfterInput;

    return XUtility::XwriteDXFMText (dxf, handleCounter, XgetDisplayLabel(), width, labelBoxHeight, labelTextHeight,
                                     leftOfPin ? attachMiddleRight : attachMiddleLeft, (juce::uint32) labelColour,
                                     x, origin.y - 1);
}

void XIO::XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                        juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                        int& equipmentCounter, int& cableCounter)
{
    // In adding mode each cable gets an entry of its own, so an entry handed in by the caller has
    // no place here.
    if (add && item != nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XIO::XfillBOMList: bomData should be null");
        return;
    }

    // Points count from 0 but are shown from 1: number 0 of type 0 gives "Input 1(Audio)".
    const auto connection = "Input " + juce::String (number + 1) + "(" + getPointTypeName (pointType) + ")";

    const auto listCable = [&] (XLink* link)
    {
        if (add)
        {
            // The link takes the entry by reference to the smart pointer and may move it into the
            // list; whatever it leaves behind is deleted when this scope ends.
            auto entry = std::make_unique<XBOMItem>();
            entry->inputConnection.set (connection);
            link->XfillBOMList (entry, add, added, list, asEquipment, equipmentCounter, cableCounter);
            return;
        }

        // Outside adding mode the cables share the caller's item, so the text is set again before
        // each one.
        if (item != nullptr)
            item->inputConnection.set (connection);

        link->XfillBOMList (item, add, added, list, asEquipment, equipmentCounter, cableCounter);
    };

    // Cables are listed at the point where they arrive. Listing the leaving links here as well
    // would count a cable at both of its ends.
    if (inputLink != nullptr)
        listCable (inputLink);

    for (auto* link : inOutDestinationLinks)
        listCable (link);
}

bool XIO::XsetModifiedState (bool flag)
{
    PrefetchObjects::prefetchAll (outputLinks);
    bool changed = storeModifiedFlag (flag);

    // The call stands left of the ||, so it runs even when changed is already true. Swapping the
    // operands would skip the remaining links after the first change.
    for (auto* link : outputLinks)
        changed = link->XsetModifiedState (flag) || changed;

    for (auto* link : inOutSourceLinks)
        changed = link->XsetModifiedState (flag) || changed;

    return changed;
}

//==============================================================================
bool XIO::XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                 const juce::String& newLabel, juce::String& errorText)
{
    LabelWalk walk (LabelWalk::validating, this);

    // A point met again has been dealt with in this walk, so it answers true and the loop ends
    // without counting as a refusal.
    if (! walk.isFirstVisit())
        return true;

    // The parent is asked before the links, and a null origin leaves it out. Links receive this
    // point as their origin, while originatingPoint stays the one where the edit began.
    if (origin != nullptr)
        if (auto* above = getParentComponent())
            if (! above->XvalidateIOPointLabel (propagate, origin, originatingPoint, newLabel, errorText))
                return false;

    if (propagate && isOutput())
        for (auto* link : outputLinks)
            if (! link->XvalidateIOPointLabel (propagate, this, originatingPoint, newLabel, errorText))
                return false;

    return true;
}

bool XIO::XsetIOPointLabel (bool propagate, XIO*, XIO* originatingPoint, int reserved, const juce::String& newLabel)
{
    LabelWalk walk (LabelWalk::setting, this);

    if (! walk.isFirstVisit())
        return true;

    // The label is stored before it travels on, and without propagation the work ends here.
    xsetLabel (newLabel);

    if (! propagate)
        return true;

    // An input hands the label up to its parent component, which can carry it on to other points;
    // an output sends it along its links. A false answer stops the pass, but labels set so far
    // remain.
    if (direction == input)
    {
        auto* above = getParentComponent();
        return above == nullptr || above->XsetIOPointLabel (propagate, this, originatingPoint, reserved, newLabel);
    }

    if (isOutput())
        for (auto* link : outputLinks)
            if (! link->XsetIOPointLabel (propagate, this, originatingPoint, reserved, newLabel))
                return false;

    return true;
}

bool XIO::XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, const juce::String& newLabel)
{
    LabelWalk walk (LabelWalk::syncing, this);

    if (! walk.isFirstVisit())
        return true;

    // Same route as validation: the parent first, then, when propagating, the links. The point's
    // own label is not written in this pass.
    if (origin != nullptr)
        if (auto* above = getParentComponent())
            if (! above->XsyncIOPointLabel (propagate, origin, originatingPoint, newLabel))
                return false;

    if (propagate && isOutput())
        for (auto* link : outputLinks)
            if (! link->XsyncIOPointLabel (propagate, this, originatingPoint, newLabel))
                return false;

    return true;
}

// The owner is looked up through the parent on each call; a point without a parent has none.
XComponent* XIO::XgetOwnerComponent()
{
    auto* above = getParentComponent();
    return above != nullptr ? above->XgetOwnerComponent() : nullptr;
}

void XIO::XsetOwnerComponent (XComponent* newOwner)
{
    XComponent::XsetOwnerComponent (newOwner);

    // Passed on to the links this point owns; arriving links get theirs from their source points.
    for (auto* link : outputLinks)
        link->XsetOwnerComponent (newOwner);

    for (auto* link : inOutSourceLinks)
        link->XsetOwnerComponent (newOwner);
}

// The type handed to XcreateObject whenever this point creates a link, both on loading and on
// cloning.
int XIO::XgetLinkObjectID() const
{
    return plainLinkTypeID;
}

//==============================================================================
bool XIO::XaddOutputLink (XLink* link)
{
    if (! isOutput())
    {
        logError ("XIO::XaddOutputLink: Wrong point type cannot add output to input point: " + juce::String (number));
        return false;
    }

    // A link already listed is accepted without a second entry, because an owning list holding it
    // twice would delete it twice.
    if (outputLinks.contains (link))
    {
        logWarning ("XIO::XaddOutputLink: IO point already has the link added to point: " + juce::String (number));
        return true;
    }

    return attachLeavingLink (outputLinks, link);
}

bool XIO::XaddInOutSourceLink (XLink* link)
{
    if (! isInOut())
    {
        logError ("XIO::XaddInOutSourceLink: Wrong point type cannot add INOUT link to point: " + juce::String (number));
        return false;
    }

    if (inOutSourceLinks.contains (link))
    {
        logWarning ("XIO::XaddInOutSourceLink: IO point already has the link added to point: " + juce::String (number));
        return true;
    }

    return attachLeavingLink (inOutSourceLinks, link);
}

// On success the list owns the link; on false the caller still does. A null link is refused.
bool XIO::attachLeavingLink (juce::OwnedArray<XLink>& list, XLink* link)
{
    if (link == nullptr)
        return false;

    if (auto* container = findLinkContainer())
    {
        container->startUndoGroup();

        // The undo entry is pushed before the link joins the list. Without a link container as
        // owner, the link is added with no undo record.
        if (container->isRecordingUndo())
            container->pushUndoEntry (LinkedComponentContainer::linkAdded, link);
    }

    list.add (link);
    connected = true;
    return true;
}

bool XIO::XaddInputLink (XLink* link)
{
    // Accepts plain inputs and in-out points. The pointer stored does not own the link.
    if (direction != input && ! isInOut())
    {
        logError ("XIO::XaddInputLink: Wrong point type cannot add input link pointer to point: " + juce::String (number));
        return false;
    }

    if (link == nullptr)
        return false;

    // An input holds a single link. Adding the same one again succeeds, while a different one is
    // refused until the first has been removed.
    if (inputLink == nullptr || inputLink == link)
    {
        inputLink = link;
        connected = true;
        return true;
    }

    logError ("XIO::XaddInputLink: Input alrady connected, cannot add link: " + juce::String (number));
    return false;
}

bool XIO::XaddInOutDestLink (XLink* link)
{
    if (! isInOut())
    {
        logError ("XIO::XaddInOutDestLink: Wrong point type cannot add INOUT link to point: " + juce::String (number));
        return false;
    }

    if (link == nullptr)
        return false;

    if (inOutDestinationLinks.contains (link))
    {
        logWarning ("XIO::XaddInOutDestLink: IO point already has the link added to point: " + juce::String (number));
        return true;
    }

    // Stored without ownership: the link belongs to the in-out source list of the point at its
    // other end.
    inOutDestinationLinks.add (link);
    connected = true;
    return true;
}

bool XIO::XremoveOutputLink (XLink* link)
{
    if (! isOutput())
    {
        logError ("XIO::XremoveOutputLink: Wrong point type cannot remote output to input point: " + juce::String (number));
        return false;
    }

    // Success means that the link has left the list but still exists, so the caller has to see to
    // its ownership.
    if (! detachLeavingLink (outputLinks, link))
    {
        logError ("XIO::XremoveOutputLink: Cannot remove output link for point: " + juce::String (number));
        return false;
    }

    return true;
}

bool XIO::XremoveInOutSourceLink (XLink* link)
{
    if (! isInOut())
    {
        logError ("XIO::XremoveInOutSourceLink: Wrong point type cannot remote output to input point: "
                  + juce::String (number));
        return false;
    }

    if (! detachLeavingLink (inOutSourceLinks, link))
    {
        logError ("XIO::XremoveInOutSourceLink: Cannot remove output link for point: " + juce::String (number));
        return false;
    }

    return true;
}

// Answers false for a null or unlisted link, and then neither the undo record nor the connected
// flag is touched.
bool XIO::detachLeavingLink (juce::OwnedArray<XLink>& list, XLink* link)
{
    if (link == nullptr || ! list.contains (link))
        return false;

    // The list lets go of the link: the undo stack takes it while it records,
    // otherwise whoever detached it decides.
    list.removeObject (link, false);
    // Must follow the removal, since it judges by what the lists still hold.
    recomputeConnected();

    if (auto* container = findLinkContainer())
    {
        container->startUndoGroup();

        if (container->isRecordingUndo())
        {
            // The mark tells releaseDetachedLink that the undo record still needs the link, so it
            // must not be deleted there.
            link->XsetHeldByUndo (true);
            container->pushUndoEntry (LinkedComponentContainer::linkRemoved, link);
        }
    }

    return true;
}

bool XIO::XremoveInputLink (XLink* link)
{
    if (direction != input && ! isInOut())
    {
        logError ("XIO::XremoveInputLink: Wrong point type cannot remove input to output point: " + juce::String (number));
        return false;
    }

    // Just the link stored here can be removed; null or another link gives a warning and false,
    // and the current one stays.
    if (link != nullptr && link == inputLink)
    {
        inputLink = nullptr;
        recomputeConnected();
        return true;
    }

    logWarning ("XIO::XremoveInputLink: Cannot remove input link for point : " + juce::String (number));
    return false;
}

bool XIO::XremoveInOutDestLink (XLink* link)
{
    if (! isInOut())
    {
        logError ("XIO::XremoveInOutDestLink: Wrong point type cannot remote output to input point: "
                  + juce::String (number));
        return false;
    }

    if (link == nullptr || ! inOutDestinationLinks.contains (link))
    {
        logError ("XIO::XremoveInOutDestLink: Cannot remove output link for point: " + juce::String (number));
        return false;
    }

    inOutDestinationLinks.removeFirstMatchingValue (link);
    recomputeConnected();
    return true;
}

//==============================================================================
void XIO::XremoveAllLinks()
{
    // The loop runs over a copy because detaching a link takes it out of the list being walked.
    const juce::Array<XLink*> leaving (outputLinks.begin(), outputLinks.size());

    for (auto* link : leaving)
    {
        // The link first leaves the points at its ends, then releaseDetachedLink settles whether
        // it is deleted. In the other order the ends could be left with a pointer to a deleted
        // link.
        link->XremoveAllLinks();
        releaseDetachedLink (link);
    }

    // Cleared without deleting, as the fate of each link was settled in the loop.
    outputLinks.clear (false);

    const juce::Array<XLink*> leavingInOut (inOutSourceLinks.begin(), inOutSourceLinks.size());

    for (auto* link : leavingInOut)
    {
        link->XremoveAllLinks();
        releaseDetachedLink (link);
    }

    inOutSourceLinks.clear (false);

    if (auto* link = inputLink)
    {
        link->XremoveAllLinks();
        releaseDetachedLink (link);
    }

    inputLink = nullptr;

    // Copied after the in-out source links are done. A link that both leaves and reaches this
    // point has been taken out of all lists by then, so it is not released twice.
    const auto arriving = inOutDestinationLinks;

    for (auto* link : arriving)
    {
        link->XremoveAllLinks();
        releaseDetachedLink (link);
    }

    inOutDestinationLinks.clear();
    recomputeConnected();
}

void XIO::releaseDetachedLink (XLink* link)
{
    // A link never joined to its components (a fresh copy) is still listed
    // here: its ends could not detach it.
    outputLinks.removeObject (link, false);
    inOutSourceLinks.removeObject (link, false);
    inOutDestinationLinks.removeAllInstancesOf (link);

    if (inputLink == link)
        inputLink = nullptr;

    // Here the undo record keeps the link alive; deleting it would leave an undo entry pointing at
    // freed memory.
    if (link->XisHeldByUndo())
        return;

    // A link whose ends name components other than the ones it joins (a
    // damaged file) still sits at its source point, which will delete it.
    auto* source = dynamic_cast<XIO*> (link->XgetParentObject());

    if (source != nullptr && source != this && source->ownsLink (link))
        return;

    // Reached when neither the undo record nor another source point holds the link, which makes
    // this point the last one responsible for it.
    delete link;
}

bool XIO::ownsLink (const XLink* link) const noexcept
{
    // Looks at the two owning lists alone; being an arriving link does not count as ownership.
    return outputLinks.contains (link) || inOutSourceLinks.contains (link);
}

bool XIO::attachLoadedLink (std::unique_ptr<XLink>& link)
{
    const bool attached = isOutput()  ? XaddOutputLink (link.get())
                        : isInOut()   ? XaddInOutSourceLink (link.get())
                                      : false;

    // Released only after the list has taken it. On failure the caller's pointer still owns the
    // link and deletes it.
    if (attached)
        link.release();

    return attached;
}

//==============================================================================
juce::String XIO::XgetDisplayLabel() const
{
    return label.isNotEmpty() ? label : baseLabel;
}

// Links store the point numbers of both ends, so a renumbering has to reach them: arriving links
// change their destination index, leaving links their source index. An unchanged number returns
// early and touches no link.
void XIO::XsetPointIndex (int newNumber)
{
    if (newNumber == number)
        return;

    number = newNumber;

    if (inputLink != nullptr)
        inputLink->XsetDestinationIndex (newNumber);

    for (auto* link : inOutDestinationLinks)
        link->XsetDestinationIndex (newNumber);

    for (auto* link : inOutSourceLinks)
        link->XsetSourceIndex (newNumber);

    for (auto* link : outputLinks)
        link->XsetSourceIndex (newNumber);
}

void XIO::xsetLabel (const juce::String& newLabel)
{
    // Text made of spaces is stored as empty, which lets XgetDisplayLabel fall back to the base
    // label. Other text is kept untrimmed.
    label = isBlank (newLabel) ? juce::String() : newLabel;
}

void XIO::XaddListener (XIOListener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void XIO::XremoveListener (XIOListener* listener)
{
    if (listener != nullptr)
        listeners.remove (listener);
}

XLink* XIO::XfindOutputLink (juce::uint16 destinationID, int destinationIndex) const
{
    if (! isOutput())
        return nullptr;

    // Component and point index must both match, since several links may lead to different points
    // of one component. The first match wins.
    for (auto* link : outputLinks)
        if (link->getDestinationID() == destinationID && link->getDestinationIndex() == destinationIndex)
            return link;

    return nullptr;
}

XLink* XIO::XfindInOutSourceLink (juce::uint16 destinationID, int destinationIndex) const
{
    if (! isInOut())
        return nullptr;

    for (auto* link : inOutSourceLinks)
        if (link->getDestinationID() == destinationID && link->getDestinationIndex() == destinationIndex)
            return link;

    return nullptr;
}

XLink* XIO::XgetOutputLinkToPoint (const XIO* point) const
{
    if (! isOutput() && ! isInOut())
        return nullptr;

    for (auto* link : outputLinks)
        if (point != nullptr && link->XgetDestinationIO() == point)
            return link;

    return nullptr;
}

// One step of a walk that alternates between links and components: an output follows its links,
// any other point hands on to its parent component. The start component, flag and mark are passed
// along unchanged, and the first false ends the walk.
bool XIO::XisLoopFree (XConnectivityComponent* startComponent, int flag, juce::int64 walkMark)
{
    if (isOutput())
    {
        for (auto* link : outputLinks)
            if (! link->XisLoopFree (startComponent, flag, walkMark))
                return false;

        return true;
    }

    auto* above = getParentConnectivity();
    // Without a connectivity parent the path ends here, so no loop can close through this point.
    return above == nullptr || above->XcheckLoopFree (startComponent, flag, walkMark);
}

juce::uint16 XIO::getParentComponentID() const noexcept
{
    auto* above = XgetParentObject();
    // 0 stands for a point without a parent.
    return above != nullptr ? above->XgetComponentID() : (juce::uint16) 0;
}

XConnectivityComponent* XIO::getParentConnectivity() const noexcept
{
    return dynamic_cast<XConnectivityComponent*> (XgetParentObject());
}

juce::String XIO::getPointTypeName (int type)
{
    // A type outside the table gives an empty string, so a number read from a file cannot index
    // past the names.
    return juce::isPositiveAndBelow (type, numPointTypes) ? juce::String (pointTypeNames[(size_t) type])
                                                           : juce::String();
}

//==============================================================================
LinkedComponentContainer* XIO::findLinkContainer()
{
    // Null when there is no owner or it is another kind of component; attaching and detaching then
    // go on without undo.
    return dynamic_cast<LinkedComponentContainer*> (XgetOwnerComponent());
}

void XIO::recomputeConnected() noexcept
{
    // Derived from all four places a link can sit, because after one removal an in-out point may
    // still be connected through another link.
    connected = inputLink != nullptr || ! outputLinks.isEmpty() || ! inOutSourceLinks.isEmpty()
             || ! inOutDestinationLinks.isEmpty();
}

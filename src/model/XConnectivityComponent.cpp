/*
 * Keeps a component's connection points in two owning lists and carries its operations over to
 * them: saving, loading, drawing, links, labels and bill-of-material lines. Beside each list
 * stands a declared count, and walkedCount bounds a walk by both, so whoever changes a list must
 * bring its count into line. Loading either creates points from their elements or fills points
 * built from the definition. PointRebuild renews the lists in steps: place for each wanted point
 * in order, then finish to trim, count and renumber. In/out points live in the input list.
 */
#include "model/XConnectivityComponent.h"

#include "foundation/PrefetchObjects.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XConnectivityObjectDefinition.h"
#include "model/XDefinitionAttributes.h"
#include "model/XIO.h"
#include "model/XLink.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Elements = XObjectXMLNames::Elements;

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // How far the walks over a list go: the declared count, the list and the walk limit.
    int walkedCount (int declaredCount, const juce::OwnedArray<XIO>& points) noexcept
    {
        // The smallest of the three wins, so a declared count cannot lead getUnchecked past the
        // end of the list: 5 declared with 3 points standing walks 3, and a count of 0 or less
        // walks none.
        return juce::jmin (declaredCount, points.size(), XConnectivityComponent::maxWalkedPoints);
    }

    // Point type, number, group type and group index must all agree; direction and labels are not
    // compared, so an input can match an output.
    bool isPairedWith (const XIO& candidate, const XIO& point) noexcept
    {
        return candidate.getPointType() == point.getPointType() && candidate.getNumber() == point.getNumber()
            && candidate.getGroupType() == point.getGroupType() && candidate.getGroupIndex() == point.getGroupIndex();
    }

    // Point classes have the type identifiers 280000 + IO kind code.
    constexpr int firstPointClassID = 280000;

    // Where the drawing puts the points: inputs 2 units inside the left edge,
    // outputs 15 units before the right edge.
    constexpr int inputPinInset = 2;
    constexpr int outputPinInset = 15;

    // One older element of either direction is enough to have the whole component read in the
    // older form; XloadXML does not mix the two.
    bool hasOlderFormPoints (const juce::XmlElement& element)
    {
        return element.getChildByName (Elements::inputPointLegacy) != nullptr
            || element.getChildByName (Elements::outputPointLegacy) != nullptr;
    }
}

XConnectivityComponent::XConnectivityComponent() = default;

// Every owned point goes, however many a file or a caller gave: the lists own them.
XConnectivityComponent::~XConnectivityComponent() = default;

//==============================================================================
void XConnectivityComponent::XobjectInitialize()
{
    // The counts are reset here because deleteAllPoints empties the lists and leaves the counts
    // alone.
    inputCount = 0;
    outputCount = 0;
    inputOffset = 0;
    outputOffset = 0;
    channelOffsetsDone = false;
    deleteAllPoints();
    // While this table is null, loadCurrentForm takes no child element for a point, so it has to
    // be set again after initialising and before loading.
    ioElementNames = nullptr;
    XNamedComponent::XobjectInitialize();
}

// Both lists are unlinked to the end before either is cleared, so points of one list still exist
// while links to them are taken apart. The walk covers the whole lists, beyond the declared counts
// too.
void XConnectivityComponent::deleteAllPoints()
{
    // Links arriving from other components must not keep pointing at a deleted point.
    for (auto* point : inputPoints)
        if (point != nullptr)
            point->XremoveAllLinks();

    for (auto* point : outputPoints)
        if (point != nullptr)
            point->XremoveAllLinks();

    inputPoints.clear (true);
    outputPoints.clear (true);
}

// The base part is copied whatever the target is; a target without points of this kind then ends
// the copy with a log line.
void XConnectivityComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XNamedComponent::XobjectClone (target, complete);

    auto* copy = dynamic_cast<XConnectivityComponent*> (&target);

    if (copy == nullptr)
    {
        logError ("XConnectivityComponent::XobjectClone: Invalid object type!");
        return;
    }

    copy->ioElementNames = ioElementNames;
    copy->inputCount = inputCount;
    copy->outputCount = outputCount;
    copy->channelOffsetsDone = channelOffsetsDone;

    // The copy builds points of its own from what its class has copied, then
    // takes over the settings of ours position by position.
    copy->XreConstructIOPointsFromDefinition();

    const auto clonePoints = [complete] (const juce::OwnedArray<XIO>& from, int count, const juce::OwnedArray<XIO>& into)
    {
        // The source's count and both list sizes bound the walk: with 8 points here and 6 built by
        // the copy, the first 6 take over their settings. A position that is empty on either side
        // is passed over.
        for (int i = 0; i < juce::jmin (count, from.size(), into.size()); ++i)
        {
            auto* source = from.getUnchecked (i);
            auto* destination = into.getUnchecked (i);

            if (source != nullptr && destination != nullptr)
                source->XobjectClone (*destination, complete);
        }
    };

    clonePoints (inputPoints, inputCount, copy->inputPoints);
    clonePoints (outputPoints, outputCount, copy->outputPoints);
}

bool XConnectivityComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using XDefinitionAttributes::XreadInteger;

    if (! XNamedComponent::XloadXMLAttribute (element))
        return false;

    // These two counts hold only until the points arrive: loadCurrentForm starts again from 0 and
    // counts what it keeps. The offsets and the flag stay, and XloadXML reads the flag to decide
    // on a rebuild.
    inputCount = XreadInteger (element, Attributes::numInIO);
    outputCount = XreadInteger (element, Attributes::numOutIO);
    inputOffset = XreadInteger (element, Attributes::inOffset);
    outputOffset = XreadInteger (element, Attributes::outOffset);
    channelOffsetsDone = XDefinitionAttributes::XreadFlag (element, Attributes::channelOffsetDone);
    return true;
}

bool XConnectivityComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    if (! XNamedComponent::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    // A 0 is left out and counts as written, which matches the 0 that loading gives for an absent
    // number. With 4 inputs, no outputs, no offsets and the flag unset, just the input count
    // follows the base's attributes.
    const auto writeNumber = [&stream] (const XObjectXMLKey& key, int value)
    {
        return value == 0 || XwriteAttribute (stream, key, value);
    };

    return writeNumber (Attributes::numInIO, inputCount)
        && writeNumber (Attributes::numOutIO, outputCount)
        && (! channelOffsetsDone
            || XwriteAttribute (stream, Attributes::channelOffsetDone, XObjectXMLNames::Values::trueText))
        && writeNumber (Attributes::inOffset, inputOffset)
        && writeNumber (Attributes::outOffset, outputOffset);
}

// The points follow what the base writes, inputs before outputs. The first refused write ends the
// save, so after a failed input no output is tried.
bool XConnectivityComponent::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    if (! XNamedComponent::XsaveXML (stream, flag1, flag2, flag3))
        return false;

    // A point that cannot be written leaves the file incomplete: the save
    // must not report success.
    const auto saveList = [&] (const juce::OwnedArray<XIO>& points, int count)
    {
        PrefetchObjects::prefetchAll (points);

        for (int i = 0; i < walkedCount (count, points); ++i)
            if (auto* point = points.getUnchecked (i))
                if (! point->XsaveXML (stream, flag1, flag2, flag3))
                    return false;

        return true;
    };

    return saveList (inputPoints, inputCount) && saveList (outputPoints, outputCount);
}

//==============================================================================
bool XConnectivityComponent::XloadXML (const juce::XmlElement& element)
{
    if (! XNamedComponent::XloadXML (element))
        return false;

    // The form is chosen once for the whole element. A failure returns before duplicate links are
    // removed or Dante indexes given, and points loaded up to then stay in their lists.
    if (! (hasOlderFormPoints (element) ? loadOlderForm (element) : loadCurrentForm (element)))
        return false;

    for (int i = 0; i < walkedCount (outputCount, outputPoints); ++i)
        if (auto* point = outputPoints.getUnchecked (i))
            point->XremoveDuplicateOutputLinks();

    numberDantePoints();

    // Comes after the load because a rebuild through PointRebuild keeps a standing point of the
    // right kind and direction, with its links. The flag is saved with the component; once set,
    // the loaded points are taken as they are.
    if (! channelOffsetsDone)
        XreConstructIOPointsFromDefinition();

    return true;
}

bool XConnectivityComponent::loadCurrentForm (const juce::XmlElement& element)
{
    // loadPointElement adds one for each point it keeps, so counting has to start at 0. On top of
    // the counts read from the attributes, 4 declared and 4 loaded points would give 8.
    inputCount = 0;
    outputCount = 0;
    deleteAllPoints();

    int skippedInputs = 0;
    int skippedOutputs = 0;
    bool loaded = true;

    for (auto* child : element.getChildIterator())
    {
        const auto kind = ioElementNames != nullptr ? ioElementNames->XfindElementKind (child->getTagName())
                                                    : XSharedConstants::XIOElementKind::notAnIOPoint;

        // Children that are no points are passed over without an error; with no name table that
        // goes for all of them.
        if (kind == XSharedConstants::XIOElementKind::notAnIOPoint)
            continue;

        const bool isInput = kind == XSharedConstants::XIOElementKind::inputPoint;

        if (! loadPointElement (*child, isInput, isInput ? skippedInputs : skippedOutputs))
        {
            // A bad point ends the loop but not the method, so the skipped points counted so far
            // are still logged below.
            loaded = false;
            break;
        }
    }

    // One line covers the whole load: three input elements beyond the limit give a single message
    // with the number 3. Skipped points do not make the load fail.
    if (skippedInputs > 0)
        logError ("XConnectivityComponent::XloadXML: Only " + juce::String (maxWalkedPoints)
                  + " input points are kept. Skipped:" + juce::String (skippedInputs));

    if (skippedOutputs > 0)
        logError ("XConnectivityComponent::XloadXML: Only " + juce::String (maxWalkedPoints)
                  + " output points are kept. Skipped:" + juce::String (skippedOutputs));

    return loaded;
}

// True means that the caller's loop may go on, not that a point was added: an element without a
// type identifier and one beyond the limit give true as well. False stands for a wrong class, a
// failed creation or a failed load. The point joins the list only after it has loaded, so list and
// count grow together.
bool XConnectivityComponent::loadPointElement (const juce::XmlElement& child, bool isInput, int& skipped)
{
    const auto pointClassID = XBaseObject::XreadDefinitionID (child);

    if (pointClassID == XTypeIdentifiers::XnoTypeID)
        return true;

    // The element's name says which point class it holds; a file naming any
    // other class (a device, a container) has no place here.
    const auto elementKind = XSharedConstants::XgetIOKindOfPointElement (child.getTagName());

    // An element whose name stands for kind code 3 must carry class 280003. A name that stands for
    // no kind gives a code below 0 and is refused before the sum is compared.
    if (elementKind < 0 || pointClassID != firstPointClassID + elementKind)
    {
        logError ("XConnectivityComponent::XloadXML: Wrong IO object type " + juce::String (pointClassID) + " for "
                  + child.getTagName());
        return false;
    }

    auto& list = isInput ? inputPoints : outputPoints;

    // More points than the walks reach could be neither saved nor deleted.
    if (list.size() >= maxWalkedPoints)
    {
        ++skipped;
        return true;
    }

    // For a moment created and point hold the same object. If the cast fails, point is null and
    // created deletes the object on return; if it succeeds, created must let go before anything
    // else can return, or the point would be deleted twice.
    auto created = XBaseObject::XcreateObject (pointClassID, this);
    std::unique_ptr<XIO> point (dynamic_cast<XIO*> (created.get()));

    if (point == nullptr)
        return false;

    created.release();

    if (! point->XloadXML (child))
        return false;

    list.add (point.release());
    ++(isInput ? inputCount : outputCount);
    return true;
}

// Fills points instead of creating them: the definition decides how many there are, and the
// elements of a direction are matched to them by their order. The number of elements must fit
// exactly, since a shift by one would give settings to the wrong point.
bool XConnectivityComponent::loadOlderForm (const juce::XmlElement& element)
{
    XreConstructIOPointsFromDefinition();

    struct OlderList
    {
        const char* elementName;
        const juce::OwnedArray<XIO>& points;
        int count;
        const char* loadError;
        const char* countError;
    };

    // The table must be built after the rebuild above: it refers to the lists but copies the
    // counts by value, so counts taken earlier would be the old ones.
    const OlderList lists[] =
    {
        { Elements::inputPointLegacy, inputPoints, inputCount,
          "XConnectivityComponent::XloadXML: Error loading OLD Input point #",
          "XConnectivityComponent::XloadXML: Number of IO IN points not match with definition " },
        { Elements::outputPointLegacy, outputPoints, outputCount,
          "XConnectivityComponent::XloadXML: Error loading OLD Output point #",
          "XConnectivityComponent::XloadXML: Number of IO OUT points not match with definition " }
    };

    for (const auto& older : lists)
    {
        int position = 0;

        for (auto* child : element.getChildWithTagNameIterator (older.elementName))
        {
            // Past its end the list answers null, which catches surplus elements: with 8 points,
            // the ninth element fails here and is logged as position 8.
            auto* point = older.points[position];

            if (point == nullptr || ! point->XloadXML (*child))
            {
                logError (older.loadError + juce::String (position));
                return false;
            }

            point->XsetPointIndex (position);
            ++position;
        }

        // Catches missing elements: 7 of them for 8 points log "8 vs 7" and fail the load.
        if (position != older.count)
        {
            logError (older.countError + juce::String (older.count) + " vs " + juce::String (position));
            return false;
        }
    }

    return true;
}

// Inputs and outputs are numbered apart, each from 0 in list order, and a point without a Dante
// index uses up no number: if the first, third and fourth points have one, they get 0, 1 and 2.
// Call it after the lists and their counts are settled, since it goes by the counts.
void XConnectivityComponent::numberDantePoints()
{
    const auto numberList = [] (const juce::OwnedArray<XIO>& points, int count)
    {
        int danteIndex = 0;

        for (int i = 0; i < juce::jmin (count, points.size()); ++i)
        {
            auto* point = points.getUnchecked (i);

            if (point == nullptr)
                return;

            if (point->hasDanteIndex())
                point->XsetDanteIndex (danteIndex++);
        }
    };

    numberList (inputPoints, inputCount);
    numberList (outputPoints, outputCount);
}

//==============================================================================
bool XConnectivityComponent::XexportDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                         int& handleCounter)
{
    if (! XNamedComponent::XexportDXF (dxf, origin, extent, handleCounter))
        return false;

    const juce::Point<int> size (getWidth(), getHeight());

    const auto drawList = [&] (const juce::OwnedArray<XIO>& points, int count, int pinX)
    {
        // Y grows upwards in the drawing and downwards on the canvas, so the component's y is
        // subtracted and the pins step downwards from there.
        int pinY = origin.y - getY() - firstPinDrop;

        // The step is part of the loop, so an empty position still takes its slot: position 2 lies
        // two pin spacings below position 0 whether or not there is a point between them. Indexing
        // past the list gives null and draws nothing.
        for (int i = 0; i < juce::jmin (count, maxWalkedPoints); ++i, pinY -= pinSpacing)
            if (auto* point = points[i])
                if (! point->XexportDXF (dxf, { pinX, pinY }, size, handleCounter))
                    return false;

        return true;
    };

    // With the origin at x 0, a component at x 100 that is 80 wide has its inputs at 100 + 2 = 102
    // and its outputs at 100 + 80 - 15 = 165.
    return drawList (inputPoints, inputCount, origin.x + getX() + inputPinInset)
        && drawList (outputPoints, outputCount, origin.x + getX() + getWidth() - outputPinInset);
}

// The colour passed in is left unused: the base is given XdefaultDXFColour, whatever the caller
// asks for.
bool XConnectivityComponent::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                                   juce::Point<int> extent, int& handleCounter, juce::uint32)
{
    return XNamedComponent::XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour);
}

// Numbers the component's own entry first and then asks the input points; outputs are not asked.
// With add set and three connected inputs, the first connection goes into the component's own line
// and the other two follow as separate lines.
void XConnectivityComponent::XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                                           juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                                           int& equipmentCounter, int& cableCounter)
{
    // Without an entry the points are not asked, and added keeps the value the caller gave it.
    if (item == nullptr)
    {
        logError ("XConnectivityComponent::XfillBOMList: null bomData");
        return;
    }

    // Filed into the list or not, this is the component's own entry.
    auto* ownEntry = item.get();
    // The name goes in before the base call, which with add moves the entry into the list and
    // leaves item null. ownEntry stays valid after that, because the owner changes and the object
    // does not.
    ownEntry->name.set (XgetName());
    XComponent::XfillBOMList (item, add, added, list, asEquipment, equipmentCounter, cableCounter);

    bool connectionFound = false;

    for (int i = 0; i < walkedCount (inputCount, inputPoints); ++i)
    {
        auto* point = inputPoints.getUnchecked (i);

        if (point == nullptr)
            continue;

        if (connectionFound)
        {
            // Each further connection is a line of its own.
            std::unique_ptr<XBOMItem> none;
            point->XfillBOMList (none, true, connectionFound, list, false, equipmentCounter, cableCounter);
            continue;
        }

        // The first connection describes the component's own line. With add
        // that entry belongs to the list now: the point is lent it, fills it
        // and leaves it where it is.
        std::unique_ptr<XBOMItem> lent (add ? ownEntry : item.release());
        point->XfillBOMList (lent, false, connectionFound, list, false, equipmentCounter, cableCounter);
        jassert (lent.get() == ownEntry);

        // With add the list is the owner, so lent must let go or it would delete an entry that is
        // still listed. Without add the ownership goes back to item, ready to be lent to the next
        // point or returned to the caller.
        if (add)
            lent.release();
        else
            item = std::move (lent);
    }

    // A component without any input points ends here as well.
    if (! connectionFound)
        ownEntry->inputConnection.set ("None");
}

//==============================================================================
template <typename Visitor>
void XConnectivityComponent::forEachWalkedPoint (Visitor&& visit) const
{
    PrefetchObjects::prefetchAll (inputPoints);
    PrefetchObjects::prefetchAll (outputPoints);

    // Inputs come before outputs, and empty positions are left out. A point that was appended but
    // is not yet covered by setPointCounts is not visited.
    for (int i = 0; i < walkedCount (inputCount, inputPoints); ++i)
        if (auto* point = inputPoints.getUnchecked (i))
            visit (*point);

    for (int i = 0; i < walkedCount (outputCount, outputPoints); ++i)
        if (auto* point = outputPoints.getUnchecked (i))
            visit (*point);
}

bool XConnectivityComponent::XsetModifiedState (bool flag)
{
    bool changed = XNamedComponent::XsetModifiedState (flag);
    // The call stands before the "or" on purpose: with changed in front, the first point that
    // changed would keep the later ones from being told.
    forEachWalkedPoint ([&] (XIO& point) { changed = point.XsetModifiedState (flag) || changed; });
    return changed;
}

void XConnectivityComponent::XremoveAllLinks()
{
    forEachWalkedPoint ([] (XIO& point) { point.XremoveAllLinks(); });
}

// The points get the same owner as the component, not the component itself, so both reach their
// device by the same way.
void XConnectivityComponent::XsetOwnerComponent (XComponent* newOwner)
{
    XNamedComponent::XsetOwnerComponent (newOwner);
    forEachWalkedPoint ([newOwner] (XIO& point) { point.XsetOwnerComponent (newOwner); });
}

//==============================================================================
bool XConnectivityComponent::propagatesLabels() const
{
    // A component without a definition, or with one of another class, does not propagate labels.
    auto* connectivity = dynamic_cast<XConnectivityObjectDefinition*> (XgetDefinition());
    return connectivity != nullptr && connectivity->XsupportsLabelPropagation();
}

// Searches the whole output list and gives the first match, or null. The label methods pass the
// point where the change began as excluded, so that the change is not handed straight back to it.
XIO* XConnectivityComponent::findPairedOutput (XIO* point, XIO* excluded) const
{
    if (point == nullptr)
        return nullptr;

    for (auto* candidate : outputPoints)
        if (candidate != nullptr && candidate != excluded && isPairedWith (*candidate, *point))
            return candidate;

    return nullptr;
}

// True means no objection, which is also the answer when propagation is off or no output pairs
// with the origin. Otherwise the paired output decides, and the originating point travels along so
// that later steps can still leave it out.
bool XConnectivityComponent::XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                                    const juce::String& label, juce::String& errorText)
{
    if (propagate && propagatesLabels())
        if (auto* paired = findPairedOutput (origin, originatingPoint))
            return paired->XvalidateIOPointLabel (true, nullptr, originatingPoint, label, errorText);

    return true;
}

bool XConnectivityComponent::XsetIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, int reserved,
                                               const juce::String& label)
{
    // With nothing to pass on, the request counts as done. The paired output is named as its own
    // origin here, where validating and syncing pass null.
    if (propagate && propagatesLabels())
        if (auto* paired = findPairedOutput (origin, originatingPoint))
            return paired->XsetIOPointLabel (true, paired, originatingPoint, reserved, label);

    return true;
}

bool XConnectivityComponent::XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                                const juce::String& label)
{
    // Syncing asks the base first, and a refusal there ends it before the paired output is told;
    // validating and setting do not call the base.
    if (! XNamedComponent::XsyncIOPointLabel (propagate, origin, originatingPoint, label))
        return false;

    if (propagate && propagatesLabels())
        if (auto* paired = findPairedOutput (origin, originatingPoint))
            return paired->XsyncIOPointLabel (true, nullptr, originatingPoint, label);

    return true;
}

bool XConnectivityComponent::XreConstructIOPointsFromDefinition()
{
    logError ("XConnectivityComponent::XreConstructIOPointsFromDefinition: Function NOT IMPLEMENTED");
    return false;
}

bool XConnectivityComponent::XcheckLoopFree (XConnectivityComponent*, int, juce::int64)
{
    return true;
}

//==============================================================================
XIO* XConnectivityComponent::XgetInputPoint (int index) const noexcept
{
    // An index outside the list gives null, which the connecting and searching methods below rely
    // on. The list decides here, not the declared count.
    return inputPoints[index];
}

XIO* XConnectivityComponent::XgetOutputPoint (int index) const noexcept
{
    return outputPoints[index];
}

// Only a missing point is logged here; when the point itself refuses the link, its false is passed
// on without a message.
bool XConnectivityComponent::XconnectInputPoint (int index, XLink* link)
{
    if (auto* point = XgetInputPoint (index))
        return point->XaddInputLink (link);

    logError ("XConnectivityComponent::XconnectInputPoint: Error conencting Input Point index:" + juce::String (index)
              + " Available Points:" + juce::String (inputPoints.size()));
    return false;
}

bool XConnectivityComponent::XconnectInOutDestPoint (int index, XLink* link)
{
    auto* point = XgetInputPoint (index);

    // In/out points are looked up among the inputs, because PointRebuild files everything that is
    // not a plain output there. A point of another direction is treated like a missing one.
    if (point != nullptr && point->getDirection() == XIO::inOut)
        return point->XaddInOutDestLink (link);

    logError ("XConnectivityComponent::XconnectInOutDestPoint: Error conencting Output Point index:" + juce::String (index));
    return false;
}

bool XConnectivityComponent::XdisconnectInputPoint (int index, XLink* link)
{
    auto* point = XgetInputPoint (index);

    // A missing point and a link the point could not remove end the same way, with a log line and
    // false.
    if (point != nullptr && point->XremoveInputLink (link))
        return true;

    logError ("XConnectivityComponent::XdisconnectInputPoint: Error disconnecting Input Point index:" + juce::String (index));
    return false;
}

bool XConnectivityComponent::XdisconnectOutputPoint (int index, XLink* link)
{
    auto* point = XgetOutputPoint (index);

    if (point != nullptr && point->XremoveOutputLink (link))
        return true;

    logError ("XConnectivityComponent::XdisconnectOutputPoint: Error disconnecting Output Point index:" + juce::String (index));
    return false;
}

bool XConnectivityComponent::XdisconnectInOutSourcePoint (int index, XLink* link)
{
    auto* point = XgetInputPoint (index);

    // The tests run from left to right, so the point is asked to remove the link only once it is
    // known to exist and to be an in/out point.
    if (point != nullptr && point->getDirection() == XIO::inOut && point->XremoveInOutSourceLink (link))
        return true;

    logError ("XConnectivityComponent::XdisconnectInOutSourcePoint: Error disconnecting InOut Source Point index:"
              + juce::String (index));
    return false;
}

bool XConnectivityComponent::XdisconnectInOutDestPoint (int index, XLink* link)
{
    auto* point = XgetInputPoint (index);

    if (point != nullptr && point->getDirection() == XIO::inOut && point->XremoveInOutDestLink (link))
        return true;

    logError ("XConnectivityComponent::XdisconnectInOutDestPoint: Error disconnecting InOut Source Point index:"
              + juce::String (index));
    return false;
}

//==============================================================================
bool XConnectivityComponent::XreConnectComponentLinks()
{
    // A failed point clears the result but does not stop the walk, so one broken link does not
    // keep the other points from being joined. Outputs are done before inputs.
    bool joined = true;

    for (int i = 0; i < juce::jmin (outputCount, outputPoints.size()); ++i)
    {
        auto* point = outputPoints.getUnchecked (i);

        if (point != nullptr && ! point->XreConnectIOLinks())
        {
            logError ("XConnectivityComponent::XreConnectComponentLinks: Error conencting Output Point index:" + juce::String (i));
            joined = false;
        }
    }

    for (int i = 0; i < juce::jmin (inputCount, inputPoints.size()); ++i)
    {
        auto* point = inputPoints.getUnchecked (i);

        if (point != nullptr && ! point->XreConnectIOLinks())
        {
            logError ("XConnectivityComponent::XreConnectComponentLinks: Error conencting Input Point index:" + juce::String (i));
            joined = false;
        }
    }

    return joined;
}

// Called on the pasted component, with the one it was copied from as argument. Points are matched
// by position, and the identifier lists and the shift go on to them unchanged; a point that fails
// is logged and the rest are still tried.
bool XConnectivityComponent::XreConnectComponentLinksFromPastedObjects (XConnectivityComponent* copiedComponent,
                                                                        const juce::Array<juce::uint16>& oldIDs,
                                                                        const juce::Array<juce::uint16>& newIDs,
                                                                        int dx, int dy)
{
    if (copiedComponent == nullptr)
        return false;

    bool recreated = true;

    const auto recreateList = [&] (const juce::OwnedArray<XIO>& copies, int copyCount,
                                   const juce::OwnedArray<XIO>& originals, int originalCount, const char* message)
    {
        // Both counts and both list sizes bound the walk: a copy with 8 points and an original
        // with 6 are matched for positions 0 to 5.
        const int count = juce::jmin (juce::jmin (copyCount, copies.size()), juce::jmin (originalCount, originals.size()));

        for (int i = 0; i < count; ++i)
        {
            auto* copy = copies.getUnchecked (i);
            auto* original = originals.getUnchecked (i);

            // A point that was not connected in the original has no links to recreate, so skipping
            // it is not a failure.
            if (copy == nullptr || original == nullptr || ! original->isConnected())
                continue;

            if (! copy->XreConnectIOLinksFromPastedObjects (original, oldIDs, newIDs, dx, dy))
            {
                logError (message + juce::String (i));
                recreated = false;
            }
        }
    };

    recreateList (outputPoints, outputCount, copiedComponent->outputPoints, copiedComponent->outputCount,
                  "XConnectivityComponent::XreConnectComponentLinksFromPastedObjects: Error conencting Output Point index:");
    recreateList (inputPoints, inputCount, copiedComponent->inputPoints, copiedComponent->inputCount,
                  "XConnectivityComponent::XreConnectComponentLinksFromPastedObjects: Error conencting Input Point index:");
    return recreated;
}

// The outputs are asked one by one, and the first that rejects the name ends the search.
// pointToSkip lets a point test a name without being compared with its own links.
bool XConnectivityComponent::XisTagNameFree (const juce::String& tagName, XIO* pointToSkip) const
{
    for (int i = 0; i < walkedCount (outputCount, outputPoints); ++i)
    {
        auto* point = outputPoints.getUnchecked (i);

        if (point != nullptr && point != pointToSkip && ! point->XcheckLinkTagName (tagName))
            return false;
    }

    return true;
}

XLink* XConnectivityComponent::XfindOutputLink (juce::uint16 sourceComponentID, int index, juce::uint16 destinationID,
                                                int destinationIndex) const
{
    // The identifier must be this component's own, so the same question can be put to several
    // components and the others answer null.
    if (sourceComponentID != XgetComponentID())
        return nullptr;

    auto* point = XgetOutputPoint (index);
    return point != nullptr ? point->XfindOutputLink (destinationID, destinationIndex) : nullptr;
}

XLink* XConnectivityComponent::XfindInOutSourceLink (juce::uint16 sourceComponentID, int index, juce::uint16 destinationID,
                                                     int destinationIndex) const
{
    if (sourceComponentID != XgetComponentID())
        return nullptr;

    // The source end of an in/out link is looked up among the inputs, unlike the output link
    // above.
    auto* point = XgetInputPoint (index);
    return point != nullptr ? point->XfindInOutSourceLink (destinationID, destinationIndex) : nullptr;
}

void XConnectivityComponent::XgetInputLabels (int firstPosition, juce::Array<const juce::String*>& labels) const
{
    fillLabels (inputPoints, inputCount, firstPosition, labels);
}

void XConnectivityComponent::XgetOutputLabels (int firstPosition, juce::Array<const juce::String*>& labels) const
{
    fillLabels (outputPoints, outputCount, firstPosition, labels);
}

// Adds one entry for each position from firstPosition up to the count, so entry n belongs to
// position firstPosition + n: from 2 with a count of 5 come three entries, for 2, 3 and 4. The
// pointers lead to the points' own strings and must not be used after those points are deleted.
void XConnectivityComponent::fillLabels (const juce::OwnedArray<XIO>& points, int count, int firstPosition,
                                         juce::Array<const juce::String*>& labels) const
{
    for (int i = firstPosition; i < count; ++i)
    {
        // The checked index is needed because the count may exceed the list; such a position gets
        // a null entry, like an empty one, and the order stays intact.
        auto* point = points[i];

        if (point == nullptr)
            labels.add (nullptr);
        else
            labels.add (point->getLabel().isNotEmpty() ? &point->getLabel() : &point->getBaseLabel());
    }
}

//==============================================================================
void XConnectivityComponent::setChannelOffsets (int numInputs, int numOutputs) noexcept
{
    inputOffset = numInputs;
    outputOffset = numOutputs;
    // Once saved, this flag keeps XloadXML from rebuilding the points from the definition.
    channelOffsetsDone = true;
}

// Takes ownership but leaves the count alone: until setPointCounts is called, saving and the other
// counted walks do not reach the new point. Null is ignored.
void XConnectivityComponent::appendInputPoint (std::unique_ptr<XIO> point)
{
    if (point != nullptr)
        inputPoints.add (point.release());
}

void XConnectivityComponent::appendOutputPoint (std::unique_ptr<XIO> point)
{
    if (point != nullptr)
        outputPoints.add (point.release());
}

// Changes just the two numbers; no point is created or deleted to match them.
void XConnectivityComponent::setPointCounts (int numInputs, int numOutputs) noexcept
{
    inputCount = numInputs;
    outputCount = numOutputs;
}

// The wanted lists may mix points that already stand here with new ones still owned by created.
// From A, B, C and a wanted C, A, D, with D in created, B is deleted, D changes owner and the list
// becomes C, A, D with indexes 0, 1 and 2. A point may be wanted only once, and a standing one
// only in the list it is in, since the first pass deletes inputs that newInputs does not name.
void XConnectivityComponent::replacePointLists (const juce::Array<XIO*>& newInputs, const juce::Array<XIO*>& newOutputs,
                                                juce::OwnedArray<XIO>& created)
{
    const auto replace = [&created] (juce::OwnedArray<XIO>& list, const juce::Array<XIO*>& wanted)
    {
        // Runs backwards so that a removal does not shift the positions still to be looked at.
        for (int i = list.size(); --i >= 0;)
            if (! wanted.contains (list.getUnchecked (i)))
                list.remove (i, true);

        // Empties the list without deleting, as the points left in it are wanted and are added
        // again below in their new order. The unwanted ones must be gone by now, or nobody would
        // own them.
        list.clear (false);

        for (auto* point : wanted)
        {
            // created gives the point up without deleting it, so that it does not have two owners.
            if (created.contains (point))
                created.removeObject (point, false);

            list.add (point);
        }

        for (int i = 0; i < list.size(); ++i)
            if (auto* point = list.getUnchecked (i))
                point->XsetPointIndex (i);
    };

    replace (inputPoints, newInputs);
    replace (outputPoints, newOutputs);
    // The counts must be set before the numbering, which walks by them.
    setPointCounts (inputPoints.size(), outputPoints.size());
    numberDantePoints();
}

//==============================================================================
XConnectivityComponent::PointRebuild::PointRebuild (XConnectivityComponent& component, const char* operationName)
    : owner (component), operation (operationName)
{
}

// Every direction other than output counts as an input, so in/out points share the limit of the
// input list.
bool XConnectivityComponent::PointRebuild::isFull (int direction) const noexcept
{
    return (direction == XIO::output ? outputsPlaced : inputsPlaced) >= maxWalkedPoints;
}

// Settles the next position of one direction, so the calls must come in the order the points are
// to have. A standing point of the same kind and direction is kept together with its links;
// otherwise a new one takes its place. False is given only when the direction is full.
bool XConnectivityComponent::PointRebuild::place (int kind, int direction, const juce::String& baseLabel,
                                                  int group, int groupIndex)
{
    if (isFull (direction))
    {
        ++leftOut;
        return false;
    }

    const bool isOutput = direction == XIO::output;
    auto& list = isOutput ? owner.outputPoints : owner.inputPoints;
    const int count = isOutput ? owner.outputCount : owner.inputCount;
    // A reference, so that stepping it moves the counter of this direction on for the next call.
    int& position = isOutput ? outputsPlaced : inputsPlaced;

    // A point beyond the declared count is not taken over, even if its kind would fit. The owner's
    // count is still the old one here, as finish sets the new one.
    auto* standing = position < count ? list[position] : nullptr;

    if (standing != nullptr && standing->getPointType() == kind && standing->getDirection() == direction)
    {
        // On a point that is kept, only the base label is renewed.
        standing->XsetBaseLabel (baseLabel);
        ++position;
        return true;
    }

    // The old point is unlinked while it still exists; setting the new one into the list below
    // deletes it.
    if (auto* replaced = list[position])
        replaced->XremoveAllLinks();

    // The class follows from the kind code, so kind 3 asks the factory for 280003. As in
    // loadPointElement, ownership passes to point only if the cast succeeds, and the new point's
    // number is its position, counted from 0.
    auto created = XBaseObject::XcreateObject (firstPointClassID + kind, &owner);
    std::unique_ptr<XIO> point (dynamic_cast<XIO*> (created.get()));

    if (point != nullptr)
    {
        created.release();
        point->setDirection (direction);
        point->XsetBaseLabel (baseLabel);
        point->setNumber (position);
        point->setGroupType (group);
        point->setGroupIndex (groupIndex);
    }
    else
    {
        logError (operation + ": Cannot create IO object type " + juce::String (firstPointClassID + kind));
    }

    // A position the factory gives nothing stays empty, so that the points
    // after it keep their numbers.
    if (position < list.size())
        list.set (position, point.release(), true);
    else
        list.add (point.release());

    // The position is used up even if it stayed empty, which is why the answer is true in that
    // case too.
    ++position;
    return true;
}

// Has to follow the last place call: until then the owner keeps its old counts, and points that
// are no longer wanted still stand behind the placed ones.
void XConnectivityComponent::PointRebuild::finish()
{
    const auto trim = [] (juce::OwnedArray<XIO>& list, int keep)
    {
        // Goes from the end towards keep, unlinking a point before it is deleted: with 8 old
        // outputs and 5 placed, positions 7, 6 and 5 go.
        for (int i = list.size(); --i >= keep;)
        {
            if (auto* point = list.getUnchecked (i))
                point->XremoveAllLinks();

            list.remove (i, true);
        }
    };

    trim (owner.inputPoints, inputsPlaced);
    trim (owner.outputPoints, outputsPlaced);
    // Empty positions are part of these counts, so they match the list sizes after trimming; the
    // numbering that follows depends on them.
    owner.setPointCounts (inputsPlaced, outputsPlaced);
    owner.numberDantePoints();

    // place only counts what it refuses, and the total for both directions is logged once here.
    if (leftOut > 0)
        logError (operation + ": A component takes at most " + juce::String (maxWalkedPoints)
                  + " points of each direction. Left out:" + juce::String (leftOut));
}

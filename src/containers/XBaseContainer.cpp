/*
 * Holds an ordered, owned list of child objects and keeps several registers in step with it:
 * unique names, component identifiers, a map from identifier to child, and display orders.
 * Children enter through XaddChild, whether they come from a file, a clone or a caller, and leave
 * through XremoveChild, so that both ends update the same registers and tell the listeners.
 * Loading runs in a fixed order: child entries first, then editing attributes, then the check for
 * faulty links, and the joining of links last, since a link can name a sibling that stands later
 * in the file.
 */
#include "containers/XBaseContainer.h"

#include "containers/XContainerXMLNames.h"
#include "containers/XDSPBaseDevice.h"
#include "containers/XUndoableContainer.h"
#include "foundation/LogEscaping.h"
#include "foundation/PrefetchObjects.h"
#include "foundation/XLog.h"
#include "model/LoadedLinkCheck.h"
#include "model/XBaseObject.h"
#include "model/XConnectivityComponent.h"
#include "model/XDefinitionAttributes.h"
#include "model/XNamedComponent.h"
#include "model/XObjectXMLWriting.h"

#include <algorithm>
#include <vector>

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // The identifier older files give the system view's Dante blocks.
    int resolveDanteBlockTypeID (int typeID, const juce::XmlElement& element)
    {
        using namespace XContainerXMLNames;

        // Only the two drawing types are looked at more closely; every other type passes
        // unchanged. A drawing whose definition name matches neither Dante block stays the drawing
        // it is.
        if (typeID != drawingImageTypeID && typeID != drawingLineTypeID)
            return typeID;

        const auto definitionName = XDefinitionAttributes::XreadText (element, Attributes::defName);

        if (definitionName == danteTransmitterDefinitionName)
            return danteTransmitterTypeID;

        if (definitionName == danteReceiverDefinitionName)
            return danteReceiverTypeID;

        return typeID;
    }

    juce::String nameOf (const XBaseObject& object)
    {
        auto* named = dynamic_cast<const XNamedComponent*> (&object);
        return named != nullptr ? named->XgetName() : juce::String();
    }
}

XBaseContainer::XBaseContainer() = default;

// Runs in two steps: listeners are told first, then the children are deleted. The reverse order
// would hand listeners a container whose children are already gone.
XBaseContainer::~XBaseContainer()
{
    // Whoever still shows the container lets go of it while its children are whole.
    juce::Array<XContainerListener*> told;
    // One listener may be registered in both lists. The array remembers who has been told, so such
    // a listener hears of the deletion once, from whichever list reaches it first.
    const auto tellDeleted = [this, &told] (XContainerListener& listener)
    {
        if (! told.contains (&listener))
        {
            told.add (&listener);
            listener.XcontainerDeleted (*this);
        }
    };

    containerListeners.call (tellDeleted);
    removalListeners.call (tellDeleted);

    // Children the undo stack holds go as well: nobody else owns them now.
    children.clear (true);
}

//==============================================================================
bool XBaseContainer::XcloneChildren (XBaseContainer* target)
{
    // New children need the target as their parent object, so a target that is null or no
    // XBaseObject is refused before anything is changed.
    auto* targetObject = dynamic_cast<XBaseObject*> (target);

    if (targetObject == nullptr)
        return false;

    // A copy comes whole: nothing of its filling is a step to undo in it.
    auto* undoable = dynamic_cast<XUndoableContainer*> (target);
    // Undo is suspended here only when it is not suspended already. Otherwise the resume further
    // down would end a suspension that the caller started.
    const bool suspendUndo = undoable != nullptr && ! undoable->isUndoSuspended();

    if (suspendUndo)
        undoable->XsuspendUndo();

    for (auto* child : children)
    {
        auto copy = XBaseObject::XcreateObject (child->XgetObjectTypeID(), targetObject, nullptr);

        // A child the factory cannot make is left out of the copy; the cloning goes on with the
        // next one and the result does not show it.
        if (copy == nullptr)
            continue;

        child->XobjectClone (*copy, true);

        auto* childContainer = dynamic_cast<XBaseContainer*> (child);
        auto* copyContainer = dynamic_cast<XBaseContainer*> (copy.get());

        // The copy is filled with its own children before it joins the target, so listeners of the
        // target meet it with its contents in place.
        if (childContainer != nullptr && copyContainer != nullptr)
            childContainer->XcloneChildren (copyContainer);

        // XaddChild may rename the copy or give it an identifier, just as for any other new child.
        target->XaddChild (std::move (copy));
    }

    if (suspendUndo)
        undoable->XresumeUndo();

    // Owners are set and links joined only after the loop, when every sibling a link could lead to
    // has been added.
    target->XupdateChildParentContainer();
    const bool linksJoined = target->XreConnectChildComponentLinks();

    // A copied device's register of third-party control names follows its copied modules.
    if (auto* device = dynamic_cast<XDSPBaseDevice*> (target))
        device->settleThirdPartyControlNames();

    return linksJoined;
}

// Returns false at the first entry that fails. Children added before that point stay in the
// container, so a caller has to treat the container as partly filled after a failure.
bool XBaseContainer::XloadContainerXML (const juce::XmlElement& element)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* self = dynamic_cast<XBaseObject*> (this);

    if (self == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogInfo, "XBaseContainer->XloadContainerXML: Non Base Object passed in. Invalid object!");
        return false;
    }

    // Counts every child element, also those loadChildEntry passes over, so that the progress
    // count ends at the total: with 10 entries, 3 of them skipped, the last call is still (10,
    // 10).
    const auto total = element.getNumChildElements();
    int loaded = 0;

    for (auto* childElement : element.getChildIterator())
    {
        if (! loadChildEntry (*self, *childElement))
            return false;

        childEntryLoaded (++loaded, total);
    }

    // Should the element occur more than once, each one replaces the attributes of the one before.
    for (auto* attributesElement : element.getChildWithTagNameIterator (XObjectXMLNames::Elements::editAttributes))
        if (! loadEditingAttributes (*attributesElement))
            return false;

    // The check is built once all children are present, as it judges links against the whole
    // container. Faulty links are dropped before the joining below, which would otherwise meet
    // them. The count starts again from 0 with each load.
    const LoadedLinkCheck linkCheck (*this);
    linksDroppedAtLoad = 0;

    for (auto* child : children)
        if (auto* connectable = dynamic_cast<XConnectivityComponent*> (child))
            linksDroppedAtLoad += linkCheck.dropFaultyLinks (*connectable, "XBaseContainer->XloadContainerXML: Component ID "
                                                                               + juce::String (connectable->XgetComponentID()));

    if (! XreConnectChildComponentLinks())
    {
        XUtility::XlogMessage (XUtility::XlogInfo, "XBaseContainer->XloadContainerXML: Error re-connecting all links");
        return false;
    }

    return true;
}

// Adds up this container's own count and those of all containers nested below it. With 2 dropped
// here and 1 in a child container, the answer is 3.
int XBaseContainer::countLinksDroppedAtLoad() const
{
    int dropped = linksDroppedAtLoad;

    for (auto* child : children)
        if (auto* container = dynamic_cast<const XBaseContainer*> (child))
            dropped += container->countLinksDroppedAtLoad();

    return dropped;
}

// True means that loading may go on, not that a child was added: elements with a tag this
// container does not know, and entries without a type identifier, are passed over. False ends the
// whole load.
bool XBaseContainer::loadChildEntry (XBaseObject& self, const juce::XmlElement& childElement)
{
    if (! allowedChildElements.contains (childElement.getTagName()))
        return true;

    const auto typeID = resolveDanteBlockTypeID (XBaseObject::XreadDefinitionID (childElement), childElement);

    if (typeID == XTypeIdentifiers::XnoTypeID)
        return true;

    // Asked before the object is created, so a type that does not belong here is never
    // constructed.
    if (! acceptsChildOfType (typeID))
    {
        logError ("XBaseContainer->XloadContainerXML: Object type not allowed in container: " + juce::String (typeID));
        return false;
    }

    // The child belongs to this local pointer until XaddChild takes it. Every early return below
    // therefore destroys it, and no register has heard of it yet.
    auto child = XBaseObject::XcreateObject (typeID, &self, nullptr);

    if (child == nullptr || ! child->XloadXML (childElement))
        return false;

    // Links name their ends by identifier: with two children under one,
    // a link would reach whichever the lookup finds.
    if (const auto id = child->XgetComponentID(); id != 0 && XgetChildByComponentID (id) != nullptr)
    {
        logError ("XBaseContainer->XloadContainerXML: Duplicate component ID " + juce::String (id)
                  + ", held by \"" + XgetChildName (id) + "\" and by \"" + nameOf (*child) + "\". Load refused");
        return false;
    }

    // Loading comes before adding because XaddChild reads the name, identifier and display order
    // that the file gave the child.
    XaddChild (std::move (child));
    return true;
}

// Looks through the entries without creating an object or changing the container, and answers the
// first one that cannot be loaded, or null. It is stricter than loadChildEntry: an entry without a
// type identifier is reported here but passed over there. An unknown family needs its own test
// because acceptsChildOfType lets it through.
const juce::XmlElement* XBaseContainer::findUnloadableChildEntry (const juce::XmlElement& element) const
{
    for (auto* childElement : element.getChildIterator())
    {
        if (! allowedChildElements.contains (childElement->getTagName()))
            continue;

        const auto typeID = resolveDanteBlockTypeID (XBaseObject::XreadDefinitionID (*childElement), *childElement);

        if (typeID == XTypeIdentifiers::XnoTypeID || XBaseObject::XgetObjectFamily (typeID) == XObjectFamily::none
             || ! acceptsChildOfType (typeID))
            return childElement;
    }

    return nullptr;
}

void XBaseContainer::childEntryLoaded (int, int)
{
}

// The old attributes go before the new ones are checked, so after a failure the container has none
// until XgetEditingAttributes makes fresh ones.
bool XBaseContainer::loadEditingAttributes (const juce::XmlElement& element)
{
    auto created = XBaseObject::XcreateObject (XContainerXMLNames::containerEditingAttributesTypeID);
    editingAttributes.reset();

    auto* attributes = dynamic_cast<XComponentEditingAttributes*> (created.get());

    if (attributes == nullptr || ! attributes->XloadXMLAttribute (element))
    {
        XUtility::XlogMessage (XUtility::XlogError, "XBaseContainer->XloadXML: Error loading Editing Attriubte!");
        return false;
    }

    // Ownership moves from the base pointer to the typed one. Without the release both would
    // delete the same object.
    created.release();
    editingAttributes.reset (attributes);
    return true;
}

bool XBaseContainer::acceptsChildOfType (int typeID) const
{
    const auto family = XBaseObject::XgetObjectFamily (typeID);

    // An identifier the table does not know is the factory's to refuse, with its own lines.
    if (family == XObjectFamily::none)
        return true;

    // Both conditions must hold: the family is one that is saved at all, and this container lists
    // it as allowed.
    return XisSavedObjectFamily (family) && allowedChildFamilies.contains (family);
}

// The children are written before the editing attributes, and the first failed write ends the
// saving. Attributes that were neither loaded nor asked for do not exist and leave no element in
// the file.
bool XBaseContainer::XsaveContainerXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    if (! saveChildrenXML (stream, flag1, flag2, flag3))
        return false;

    if (editingAttributes != nullptr)
        return editingAttributes->XsaveXML (stream, flag1, flag2, flag3);

    return true;
}

bool XBaseContainer::saveChildrenXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    // The checked operator[] gives null for the index after the last child, while getUnchecked
    // relies on the loop bound.
    for (int i = 0; i < children.size(); ++i)
    {
        // The next child loads while this one writes itself.
        PrefetchObjects::prefetch (children[i + 1]);

        if (! children.getUnchecked (i)->XsaveXML (stream, flag1, flag2, flag3))
            return false;
    }

    return true;
}

bool XBaseContainer::XloadContainerXMLFromResource (const juce::String& resourceName)
{
    logError ("XBaseContainer->XloadContainerXMLFromResource: Not implemented for resource:" + resourceName);
    return false;
}

bool XBaseContainer::XloadContainerXMLFromDataBuffer (const void*, size_t)
{
    XUtility::XlogMessage (XUtility::XlogError, "XBaseContainer->XloadContainerXMLFromDataBuffer: Not implemented");
    return false;
}

bool XBaseContainer::XcreateObjectEditor (juce::Component*, int&, juce::OwnedArray<XBaseObject>&)
{
    XUtility::XlogMessage (XUtility::XlogError, "XBaseContainer->XcreateObjectEditor: No Editor defined for object!");
    return false;
}

bool XBaseContainer::XcreateObjectControlPanel (juce::Component*, int&, juce::OwnedArray<XBaseObject>&,
                                                juce::StringArray&)
{
    XUtility::XlogMessage (XUtility::XlogError,
                           "XBaseContainer->XcreateObjectControlPanel: No Control Panel defined for object!");
    return false;
}

std::unique_ptr<XBaseObject> XBaseContainer::XcreateObjectEditorForChild (juce::Component*, XBaseObject*)
{
    XUtility::XlogMessage (XUtility::XlogError,
                           "XBaseContainer->XcreateObjectEditorForChild: No Editor defined for object!");
    return {};
}

bool XBaseContainer::XisContainerKindInMask (int) const
{
    return false;
}

// Answers from the map, so with a shared identifier it finds the child that was registered first.
// Null when nothing is registered under the identifier.
XBaseObject* XBaseContainer::XgetChildByComponentID (juce::uint16 componentID) const
{
    const auto found = identifierMap.find (componentID);
    return found != identifierMap.end() ? found->second : nullptr;
}

// A child shares its identifier when findChild stops at a different child first. With identifiers
// 4, 7, 4 the third child finds the first one, and 4 is answered. 0 stands for no identifier, so
// it is ignored as a child's value and returned when nothing is shared.
juce::uint16 XBaseContainer::findSharedComponentID() const
{
    for (auto* child : children)
        if (const auto id = child->XgetComponentID(); id != 0 && findChild (id) != child)
            return id;

    return 0;
}

juce::String XBaseContainer::XgetChildName (juce::uint16 componentID) const
{
    if (auto* named = dynamic_cast<XNamedComponent*> (XgetChildByComponentID (componentID)))
        return named->XgetName();

    return {};
}

void XBaseContainer::XsetContainerSize (int width, int height)
{
    // An unchanged size ends here, so listeners are not called for nothing.
    if (width == containerWidth && height == containerHeight)
        return;

    containerWidth = width;
    containerHeight = height;
    containerListeners.call ([width, height] (XContainerListener& l) { l.XcontainerSizeChanged (width, height); });
}

// Takes ownership of the child and enters it in the registers in turn: name, identifier, map,
// child list, display order. A taken name or identifier never turns the child away; names are
// changed, and a duplicate identifier is logged.
void XBaseContainer::XaddChild (std::unique_ptr<XBaseObject> child)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (child == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XBaseContainer::XaddChild: trying to add null child");
        return;
    }

    auto* object = child.get();

    if (auto* named = dynamic_cast<XNamedComponent*> (object); named != nullptr && uniqueNames != nullptr)
    {
        const auto given = named->XgetName();
        const auto name = xmakeUniqueName (given);

        // A stored name too long for where it goes is shortened, not refused:
        // the child is kept, and the log says what it is called now.
        if (! uniqueNames->XdoesNameFit (given))
            logError ("XBaseContainer::XaddChild: name \"" + XUtility::escapeForLog (given) + "\" is too long; the child is named \""
                      + XUtility::escapeForLog (name) + "\"");

        // The name is made unique before it is entered in the table; checked afterwards, it would
        // collide with itself.
        named->XsetName (name);
        uniqueNames->XaddName (name);
    }

    auto componentID = object->XgetComponentID();

    // 0 means the child has no identifier yet and gets the next one. A child that brings its own
    // keeps it, as links refer to it.
    if (componentID == 0)
    {
        componentID = identifiers.XgetNextID (object);
        object->XsetComponentID (componentID);
    }
    else if (identifiers.XisIDUnavailable (componentID, object))
    {
        logError ("XBaseContainer::XaddChild: duplicate child compID. Cannot add to ID list :" + juce::String (componentID));
    }
    else
    {
        identifiers.XaddID (componentID, object);
    }

    // The first holder keeps the map entry. A second child with identifier 5 still joins the list,
    // but XgetChildByComponentID (5) goes on answering the first.
    if (identifierMap.count (componentID) != 0)
        logError ("XBaseContainer::XaddChild: duplicate child compID :" + juce::String (componentID));
    else
        identifierMap[componentID] = object;

    children.add (child.release());

    // A negative order means not placed yet, and the child goes on top. With a highest order of 4,
    // a child at -1 gets 5, while one that brings 9 keeps it and raises the highest to 9.
    if (object->XgetDisplayOrder() < 0)
        object->XsetDisplayOrder (++highestDisplayOrder);
    else
        highestDisplayOrder = juce::jmax (highestDisplayOrder, object->XgetDisplayOrder());

    // Listeners come last, when the child has its final name, identifier and order and can be
    // found in the container.
    containerListeners.call ([object] (XContainerListener& l) { l.XchildAdded (object); });
}

void XBaseContainer::XremoveChildByComponentID (juce::uint16 componentID)
{
    if (auto* child = XgetChildByComponentID (componentID))
        XremoveChild (child);
}

// Undoes the entries XaddChild made, then deletes the child or leaves it to the undo stack. A null
// child or one of another container is logged and nothing changes.
void XBaseContainer::XremoveChild (XBaseObject* child)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (child == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XBaseContainer::XremoveChild: trying to remove null child");
        return;
    }

    // Deleting what another container owns would free it twice.
    const auto index = children.indexOf (child);

    if (index < 0)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XBaseContainer::XremoveChild: child not in container");
        return;
    }

    // Links go while the child is still in the container and both ends can still be found.
    if (auto* sizable = dynamic_cast<XSizableComponent*> (child))
        sizable->XremoveAllLinks();

    if (uniqueNames != nullptr)
        if (auto* named = dynamic_cast<XNamedComponent*> (child))
            uniqueNames->XremoveName (named->XgetName());

    // A child kept with a duplicate identifier holds neither the identifier
    // nor the map entry: both belong to the child that came first.
    const auto componentID = child->XgetComponentID();

    if (! identifiers.XisIDUnavailable (componentID, child))
        identifiers.XreleaseID (componentID);

    const auto mapped = identifierMap.find (componentID);

    if (mapped != identifierMap.end() && mapped->second == child)
        identifierMap.erase (mapped);

    // From here the local pointer owns the child, which keeps it alive while the listeners are
    // told and deletes it on return.
    std::unique_ptr<XBaseObject> removed (children.removeAndReturn (index));
    XnormalizeDisplayOrder();

    removalListeners.call ([child] (XContainerListener& l) { l.XchildRemoved (child); });

    // An object the undo stack holds must outlive its removal, so it is let go of here instead of
    // being deleted.
    if (removed->XisHeldByUndo())
        removed.release();
}

void XBaseContainer::XremoveAllChildren()
{
    // Works on a copy of the pointers, because XremoveChild shrinks the list that would otherwise
    // be walked.
    const juce::Array<XBaseObject*> current (children.begin(), children.size());

    for (auto* child : current)
        XremoveChild (child);
}

XBaseObject* XBaseContainer::XcreateDefaultChild()
{
    return nullptr;
}

//==============================================================================
bool XBaseContainer::XreConnectChildComponentLinks()
{
    // Goes on after a failure, so that every child whose links cannot be joined gets its own line
    // in the log. One failure is enough for the result to be false.
    bool joined = true;

    for (auto* child : children)
    {
        auto* connectable = dynamic_cast<XConnectivityComponent*> (child);

        if (connectable != nullptr && ! connectable->XreConnectComponentLinks())
        {
            logError ("XBaseContainer::XreConnectChildComponentLinks: Error connecting component ID:"
                      + juce::String (connectable->XgetComponentID()) + " Component Name:" + connectable->XgetName());
            joined = false;
        }
    }

    return joined;
}

void XBaseContainer::XupdateChildParentContainer()
{
    auto* self = dynamic_cast<XComponent*> (this);

    if (self == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XBaseContainer::XupdateChildParentContainer: Invalid parent container object!");
        return;
    }

    // Only children that can carry links are given an owner; the others are left as they are.
    for (auto* child : children)
        if (auto* connectable = dynamic_cast<XConnectivityComponent*> (child))
            connectable->XsetOwnerComponent (self);
}

// The name is free when no child that can carry links uses it. The point to skip is handed on to
// each child, and the first one that objects settles the answer.
bool XBaseContainer::XisLinkTagNameFree (const juce::String& tagName, XIO* pointToSkip)
{
    for (auto* child : children)
        if (auto* connectable = dynamic_cast<XConnectivityComponent*> (child))
            if (! connectable->XisTagNameFree (tagName, pointToSkip))
                return false;

    return true;
}

//==============================================================================
XBaseObject* XBaseContainer::XgetNextChild (int& index) const noexcept
{
    // Start with an index of 0 and call until null comes back. The index moves on only when a
    // child is returned, and adding or removing children in between shifts what it points at.
    if (! juce::isPositiveAndBelow (index, children.size()))
        return nullptr;

    return children.getUnchecked (index++);
}

// Made on first request and kept from then on, which also means they are saved from then on. Null
// only when the factory does not deliver an object of the expected class.
XComponentEditingAttributes* XBaseContainer::XgetEditingAttributes()
{
    if (editingAttributes == nullptr)
    {
        auto created = XBaseObject::XcreateObject (XContainerXMLNames::containerEditingAttributesTypeID);

        if (auto* attributes = dynamic_cast<XComponentEditingAttributes*> (created.get()))
        {
            created.release();
            editingAttributes.reset (attributes);
        }
    }

    return editingAttributes.get();
}

// Closes the gaps in the display orders. Orders 7, 3 and -1 become 1, 0 and 2: the two placed
// children are numbered by rank, and the third gets -1 + 3.
void XBaseContainer::XnormalizeDisplayOrder()
{
    const int count = children.size();

    // Placed children keep their order among themselves and are numbered from
    // 0; a child not placed yet is left behind them.
    std::vector<XBaseObject*> placed;

    for (auto* child : children)
    {
        if (child->XgetDisplayOrder() >= 0)
            placed.push_back (child);
        else
            child->XsetDisplayOrder (child->XgetDisplayOrder() + count);
    }

    // Stable, so children with equal orders stay in child order.
    std::stable_sort (placed.begin(), placed.end(), [] (const XBaseObject* a, const XBaseObject* b)
    {
        return a->XgetDisplayOrder() < b->XgetDisplayOrder();
    });

    for (size_t i = 0; i < placed.size(); ++i)
        placed[i]->XsetDisplayOrder ((int) i);

    // In an empty container this gives -1, so the next child that is added without an order gets
    // 0.
    highestDisplayOrder = count - 1;
}

// Makes room at the given order, then puts the child there. With A, B, C at 0, 1, 2, moving C to 1
// pushes B to 2 and leaves A at 0.
void XBaseContainer::XmoveChildDisplayOrder (XBaseObject* child, int order)
{
    for (auto* other : children)
        if (other != child && other->XgetDisplayOrder() >= order)
            other->XsetDisplayOrder (other->XgetDisplayOrder() + 1);

    if (children.contains (child))
        child->XsetDisplayOrder (order);
}

// Reads the identifiers the children hold now instead of asking the map, and so also serves to
// uncover shared ones.
XBaseObject* XBaseContainer::findChild (juce::uint16 componentID) const noexcept
{
    for (auto* child : children)
        if (child->XgetComponentID() == componentID)
            return child;

    return nullptr;
}

void XBaseContainer::XbringChildToFront (juce::uint16 componentID)
{
    // Takes a new highest order and leaves the other children alone. The gap this leaves behind
    // lasts until the next XnormalizeDisplayOrder.
    if (auto* child = findChild (componentID))
        child->XsetDisplayOrder (++highestDisplayOrder);
}

void XBaseContainer::XsendChildToBack (juce::uint16 componentID)
{
    auto* child = findChild (componentID);

    if (child == nullptr)
        return;

    // Every placed child moves up by one to free order 0. Children with a negative order stay
    // unplaced.
    for (auto* other : children)
        if (other != child && other->XgetDisplayOrder() >= 0)
            other->XsetDisplayOrder (other->XgetDisplayOrder() + 1);

    child->XsetDisplayOrder (0);
}

juce::String XBaseContainer::xmakeUniqueName (const juce::String& proposedName) const
{
    auto name = proposedName;

    // A generated name may be taken as well, so it is tested again until one is free. Without a
    // name table the proposal is returned unchanged.
    if (uniqueNames != nullptr)
        while (! uniqueNames->XisNameFree (name))
            name = uniqueNames->XgenerateUniqueName (name);

    return name;
}

bool XBaseContainer::XdoesNameFit (const juce::String& name) const
{
    return uniqueNames == nullptr || uniqueNames->XdoesNameFit (name);
}

// Each call puts an empty table in place of the old one and does not enter the names of children
// already present, so it belongs before the first XaddChild.
void XBaseContainer::XsetupUniqueTables (bool withNames, bool withKeys)
{
    if (withNames)
        uniqueNames = createUniqueNameTable();

    if (withKeys)
        uniqueKeys = std::make_unique<XUniqueKeyTable>();
}

std::unique_ptr<XUniqueName> XBaseContainer::createUniqueNameTable() const
{
    return std::make_unique<XUniqueName>();
}

// Listener lists call the last registered first; one may unregister itself
// or others while it is told.
void XBaseContainer::XaddContainerListener (XContainerListener* listener)
{
    if (listener != nullptr)
        containerListeners.add (listener);
}

void XBaseContainer::XremoveContainerListener (XContainerListener* listener)
{
    if (listener != nullptr)
        containerListeners.remove (listener);
}

void XBaseContainer::XaddRemovalListener (XContainerListener* listener)
{
    if (listener != nullptr)
        removalListeners.add (listener);
}

void XBaseContainer::XremoveRemovalListener (XContainerListener* listener)
{
    if (listener != nullptr)
        removalListeners.remove (listener);
}

// Begin and end must come in pairs, as listeners get one call for each.
void XBaseContainer::notifyBulkChange (bool starting)
{
    if (starting)
        containerListeners.call ([] (XContainerListener& l) { l.XbulkChangeBegin(); });
    else
        containerListeners.call ([] (XContainerListener& l) { l.XbulkChangeEnd(); });
}

void XBaseContainer::notifyBackgroundChanged (const juce::String& colour, const juce::String& imageName)
{
    containerListeners.call ([&] (XContainerListener& l) { l.XbackgroundChanged (colour, imageName); });
}

//==============================================================================
bool XBaseContainer::XloadContainerSizeXML (const juce::XmlElement& element)
{
    // Sets the fields directly, so unlike XsetContainerSize it tells no listener.
    containerWidth = XDefinitionAttributes::XreadInteger (element, Attributes::containerWidth);
    containerHeight = XDefinitionAttributes::XreadInteger (element, Attributes::containerHeight);
    return true;
}

bool XBaseContainer::XsaveContainerSizeXML (juce::OutputStream& stream) const
{
    return XObjectXML::XwriteAttribute (stream, Attributes::containerWidth, containerWidth)
        && XObjectXML::XwriteAttribute (stream, Attributes::containerHeight, containerHeight);
}

bool XBaseContainer::XexportChildrenDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                         int& handleCounter)
{
    for (auto* child : children)
    {
        auto* childContainer = dynamic_cast<XComponentContainer*> (child);

        // A child container that draws its own children in DXF is passed over here. The handle
        // counter is passed by reference, so it runs on from one child to the next.
        if (childContainer != nullptr && childContainer->drawsChildrenInDXF())
            continue;

        if (! child->XexportDXF (dxf, origin, extent, handleCounter))
            return false;
    }

    return true;
}

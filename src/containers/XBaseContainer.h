#pragma once

#include "containers/XContainerListener.h"
#include "foundation/ReentrantListenerList.h"
#include "model/LinkedComponentContainer.h"
#include "model/XComponentContainer.h"
#include "model/XComponentEditingAttributes.h"
#include "model/XTypeIdentifiers.h"
#include "model/XUnique16BitID.h"
#include "model/XUniqueKeyTable.h"
#include "model/XUniqueName.h"
#include "model/XUniqueTableOwner.h"

#include <memory>
#include <unordered_map>

class XBaseObject;

namespace juce { class Component; }

/**
    Owns child objects: the project, the device schematics, the control
    schematics and panels, the preset, schedule, web-server and 3rd party
    control containers, and every project device.

    It keeps the children in the order they were added, gives each a
    component identifier unique within the container (released identifiers
    are reused first), keeps their display orders compact, keeps their names
    unique when it has a unique-name table, tells its listeners about added
    and removed children and size changes, loads its children from an XML
    element and writes them back, clones them into another container, and
    remembers where its editor window was (the editing attributes, saved as
    "EDIT_ATTR" after the children).

    Loading builds only what the container holds: each container class names
    the child elements it reads and the object families (XObjectFamily) its
    children may belong to. A child whose DEF_ID names a class of another
    family, or of one that is never saved (editors, proxies, canvas objects),
    fails the load.

    It is also where links find the components at their ends
    (LinkedComponentContainer): after loading or cloning its children it joins
    their links, and it tells whether a link name tag is still free. It keeps
    no undo stack: the undoable container records the links its children's
    points gain and lose.

    Saved: CONTAINER_WIDTH and CONTAINER_HEIGHT (through the component chain),
    the children's elements and the EDIT_ATTR element.

    A root class of its own: the concrete containers combine it with the
    component chain (XNamedContainer, the devices). The container owns its
    children, its editing attributes and its tables, and deletes them all with
    itself (children the undo stack holds included); children it removes are
    deleted unless the undo stack holds them. Message thread only; no locks.
    Failures are a false or null result with a log line.
*/
class XBaseContainer : public XComponentContainer,
                       public XUniqueTableOwner,
                       public LinkedComponentContainer
{
public:
    static constexpr int initialContainerWidth = 3000;
    static constexpr int initialContainerHeight = 2000;

    XBaseContainer();
    ~XBaseContainer() override;

    //==============================================================================
    // Container operations: what every container answers, and what the
    // container kinds replace.

    /** Copies every child, with its own children, into the target container
        through the factory and adds the copies there (an undoable target
        records none of it: a copy has nothing to undo); then the target owns
        its connectable children and joins their links, and a DSP device
        target settles its third-party control names
        (XDSPBaseDevice::settleThirdPartyControlNames). False when the target
        is not an object, or when a link cannot be joined. */
    virtual bool XcloneChildren (XBaseContainer* target);

    /** Reads the children from the container's element, in document order:
        only the allowed element names; DEF_ID 70015 and 70016 with the Dante
        IO DEF_NAME become 70019 and 70020; elements without DEF_ID are
        skipped. A child of a family the container does not hold, one the
        factory cannot build and one that fails to load end the load with
        false (children loaded before stay). Then the last EDIT_ATTR element
        becomes the editing attributes, and the children's links are joined:
        a link that cannot be joined fails the load (XlogInfo). */
    bool XloadContainerXML (const juce::XmlElement& element) override;

    /** How many links the children brought from the file that could not
        stand there (LoadedLinkCheck) and were left out by the last load,
        here and in the containers among the children. Not saved. */
    int countLinksDroppedAtLoad() const;

    /** The first child element that XloadContainerXML would read (its name is
        allowed) but could not make a child of: one without DEF_ID, or whose
        DEF_ID names no class the factory builds or a class of a family the
        container does not hold. Null when every such element names one. Lets a
        loader say which entry is at fault before it builds anything. */
    const juce::XmlElement* findUnloadableChildEntry (const juce::XmlElement& element) const;

    /** Every child's element in list order, then the editing attributes. */
    bool XsaveContainerXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** Containers that load from an embedded resource or a buffer replace
        these; here they log "Not implemented" and return false. */
    virtual bool XloadContainerXMLFromResource (const juce::String& resourceName);
    virtual bool XloadContainerXMLFromDataBuffer (const void* data, size_t size);

    /** The editors, panels and child editors a container opens; containers
        that have them replace these. A device's control panels come with one
        page name each. Here they log that none is defined and return false
        or null. */
    virtual bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                      juce::OwnedArray<XBaseObject>& editors);
    virtual bool XcreateObjectControlPanel (juce::Component* parentComponent, int& panelKind,
                                            juce::OwnedArray<XBaseObject>& panels, juce::StringArray& panelNames);
    virtual std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                       XBaseObject* child);

    /** False here: each container kind answers its own bit. */
    bool XisContainerKindInMask (int kindMask) const override;

    /** The child registered under the identifier, or null. */
    XBaseObject* XgetChildByComponentID (juce::uint16 componentID) const override;

    /** An identifier that two children hold (the second of them cannot be
        found under it), or 0 when every child is found under its own. A load
        refuses such files; code that adds children by hand can still do it,
        and a compile must not go on with it. */
    juce::uint16 findSharedComponentID() const;

    /** The name of the child under the identifier, or the empty text when it
        is missing or has no name. */
    virtual juce::String XgetChildName (juce::uint16 componentID) const;

    /** Stores a new extent and tells the container listeners; an unchanged
        extent does nothing. */
    virtual void XsetContainerSize (int width, int height);

    /** Takes the child: makes its name unique (with a unique-name table; a
        name that does not fit is shortened, logged with both names), gives it
        an identifier when it has none (a duplicate one is logged and
        the child kept), appends it, gives it a display order when it has none
        and tells the container listeners. A null child is logged and ignored. */
    virtual void XaddChild (std::unique_ptr<XBaseObject> child);

    /** Removes the child registered under the identifier, if there is one. */
    virtual void XremoveChildByComponentID (juce::uint16 componentID);

    /** Takes the child out: its links, its name and its identifier go (an
        identifier only when this child holds it), the display orders are
        renumbered, the removal listeners are told, and the child is deleted
        unless the undo stack holds it. A null child, or one that is not in
        this container, is logged and left alone. */
    virtual void XremoveChild (XBaseObject* child);

    /** Removes every child, one by one. */
    virtual void XremoveAllChildren();

    //==============================================================================
    /** Joins the links of every connectable child. A child that fails is
        logged with its identifier and name and the rest are still joined;
        false when any failed. */
    bool XreConnectChildComponentLinks();

    /** Makes this container the owner of every connectable child (and so of
        their points and links). Logged and nothing done when the container is
        no component. */
    void XupdateChildParentContainer();

    /** False when an output of a connectable child, other than the point to
        skip, carries a link tagged with the name (the first 256 outputs of
        each child). */
    bool XisLinkTagNameFree (const juce::String& tagName, XIO* pointToSkip) override;

    /** A container without an undo stack records nothing. */
    void startUndoGroup() override                          {}
    bool isRecordingUndo() const override                   { return false; }
    void pushUndoEntry (UndoAction, XBaseObject*) override  {}

    /** Makes the child a new container starts with and adds it; answers the
        child (the container owns it), or null. None here. */
    virtual XBaseObject* XcreateDefaultChild();

    //==============================================================================
    int XgetChildCount() const noexcept                     { return children.size(); }

    /** The child at the index, advancing the index; null past the end. */
    XBaseObject* XgetNextChild (int& index) const noexcept;

    int XgetContainerWidth() const override                 { return containerWidth; }
    int XgetContainerHeight() const override                { return containerHeight; }

    /** The editing attributes, created through the factory when there are
        none yet (null when the factory cannot build them). */
    XComponentEditingAttributes* XgetEditingAttributes();

    /** The editing attributes, or null; never creates them. */
    XComponentEditingAttributes* XgetEditingAttributesObject() const noexcept  { return editingAttributes.get(); }

    /** Renumbers the children's display orders 0 to n-1, keeping their order. */
    void XnormalizeDisplayOrder();

    /** Puts the child at the display order and moves every other child at or
        above it one up. */
    void XmoveChildDisplayOrder (XBaseObject* child, int order);

    /** Gives the child above every other the highest order, or puts it below
        every other; callers renumber afterwards. */
    void XbringChildToFront (juce::uint16 componentID);
    void XsendChildToBack (juce::uint16 componentID);

    /** The proposed name, or, when the container keeps unique names and it is
        in use or does not fit (XUniqueName's fit rule), the first free name
        that the table derives from it. */
    juce::String xmakeUniqueName (const juce::String& proposedName) const;

    /** True when a child may have the name as far as its length goes: always
        without a unique-name table or a fit rule in it. */
    bool XdoesNameFit (const juce::String& name) const;

    /** Creates empty tables for the flags that are set, replacing any before. */
    void XsetupUniqueTables (bool withNames, bool withKeys) override;

    void XaddContainerListener (XContainerListener* listener);
    void XremoveContainerListener (XContainerListener* listener);
    void XaddRemovalListener (XContainerListener* listener);
    void XremoveRemovalListener (XContainerListener* listener);

    //==============================================================================
    /** Reads CONTAINER_WIDTH and CONTAINER_HEIGHT (absent: 0); tells nobody. */
    bool XloadContainerSizeXML (const juce::XmlElement& element) override;

    /** Writes CONTAINER_WIDTH and CONTAINER_HEIGHT. */
    bool XsaveContainerSizeXML (juce::OutputStream& stream) const override;

    /** Draws every child except containers that draw only their children. */
    bool XexportChildrenDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                             int& handleCounter) override;

    bool drawsChildrenInDXF() const override                { return childrenInDXF; }
    XUniqueName* getUniqueNameTable() noexcept override     { return uniqueNames.get(); }
    XUniqueKeyTable* getUniqueKeyTable() noexcept           { return uniqueKeys.get(); }

    /** Whether the editors enlarge the container when they paste into it. */
    bool isEnlargedOnPaste() const noexcept                 { return enlargeOnPaste; }

    /** The tree the component library offers while the container is edited:
        0 none, 1 the system tree (project), 2 DSP (schematic), 3 control
        logic, 4 panel controls, 5 the schedule and wall-panel kind. An editor
        may set 0 to offer nothing. Not saved. */
    int XgetComponentLibraryKind() const noexcept           { return componentLibraryKind; }
    void XsetComponentLibraryKind (int kind) noexcept       { componentLibraryKind = kind; }

protected:
    /** The element names the container loads as children. */
    void setAllowedChildElements (const juce::StringArray& elementNames)   { allowedChildElements = elementNames; }

    /** The object families its children may belong to. */
    void setAllowedChildFamilies (const juce::Array<XObjectFamily>& families)  { allowedChildFamilies = families; }

    void setChildrenInDXF (bool shouldDrawChildren) noexcept              { childrenInDXF = shouldDrawChildren; }
    void setEnlargedOnPaste (bool shouldEnlarge) noexcept                 { enlargeOnPaste = shouldEnlarge; }

    const juce::OwnedArray<XBaseObject>& getChildren() const noexcept     { return children; }

    /** Called by XloadContainerXML after each child element of the element it
        loads, whether the element made a child or was passed over: loaded of
        its total child elements are done. Does nothing here; a container whose
        load a user waits for reports it. */
    virtual void childEntryLoaded (int loaded, int total);

    /** Every child's element, in list order: the first part of XsaveContainerXML. */
    virtual bool saveChildrenXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const;

    /** Tells the container listeners, the last registered first, that many
        children are about to change at once (XbulkChangeBegin), or that they
        have (XbulkChangeEnd). */
    void notifyBulkChange (bool starting);

    /** Tells the container listeners, the last registered first, that the
        background has changed (XbackgroundChanged). */
    void notifyBackgroundChanged (const juce::String& colour, const juce::String& imageName);

    /** The table XsetupUniqueTables makes for the children's names: one that
        tells names apart by themselves here; a container whose children's
        names stand for something else (a file) gives its own rule. */
    virtual std::unique_ptr<XUniqueName> createUniqueNameTable() const;

private:
    bool acceptsChildOfType (int typeID) const;
    bool loadChildEntry (XBaseObject& self, const juce::XmlElement& childElement);
    bool loadEditingAttributes (const juce::XmlElement& element);
    XBaseObject* findChild (juce::uint16 componentID) const noexcept;

    juce::OwnedArray<XBaseObject> children;
    juce::StringArray allowedChildElements;
    juce::Array<XObjectFamily> allowedChildFamilies;
    int highestDisplayOrder = -1;
    int containerWidth = initialContainerWidth;
    int containerHeight = initialContainerHeight;
    ReentrantListenerList<XContainerListener> containerListeners;
    bool childrenInDXF = false;
    bool enlargeOnPaste = false;
    int componentLibraryKind = 0;
    int linksDroppedAtLoad = 0;
    std::unordered_map<juce::uint16, XBaseObject*> identifierMap;
    XUnique16BitID identifiers;
    std::unique_ptr<XUniqueName> uniqueNames;
    std::unique_ptr<XUniqueKeyTable> uniqueKeys;
    ReentrantListenerList<XContainerListener> removalListeners;
    std::unique_ptr<XComponentEditingAttributes> editingAttributes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBaseContainer)
};

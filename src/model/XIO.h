#pragma once

#include "model/XComponent.h"
#include "model/XIOListener.h"

#include <memory>

class LinkedComponentContainer;
class XConnectivityComponent;
class XLink;

/**
    One connection pin of a component: a DSP module, a control-logic block, a
    physical IO card module or a device of the system view. The component
    (an XConnectivityComponent, the point's parent) keeps its inputs and
    in/out points in one list and its outputs in another; the point's number
    is its position there, and links address it by component identifier and
    that number.

    A point holds the links attached to it. An output point owns the links
    that leave it, an in/out point the in/out links that leave it; the input
    link of an input or in/out point and the in/out links arriving at an
    in/out point belong to their own source points and are only referred to.
    The attach primitives (XaddOutputLink and its twins) enforce which link
    may sit where: an input takes one link, an output or in/out point any
    number, and no link is listed twice at one point. A point whose owner
    component records undo (LinkedComponentContainer) records the links that
    leave it as they are attached and detached; a link detached while undo is
    recorded belongs to the undo stack from then on (held by undo).

    Labels: the user's label (shown when set) and the base label that the
    component's definition gives. With the propagate flag a label travels
    downstream: an output hands it along its links to the inputs they end at,
    an input through its component to the paired output of a pass-through
    module. Each walk visits a point once, so a label never runs round a
    signal loop forever.

    Saved as an element that the point kind names (the plain point writes no
    element name): after the component's attributes LBL and BLBL (entity
    encoded), GT, GI, PT, IO and NU, each only when not empty or 0; then the
    element of every link the point owns. The label colour, type index,
    connected flag and listeners are not saved.

    Owned by its component; owns the links that leave it and deletes them with
    itself. Message thread only. Refusals are logged (XlogError, or XlogWarning
    for harmless repeats such as attaching a link a second time) and answered
    with false or null; the point's lists stay as they were.
*/
class XIO : public XComponent
{
public:
    enum Direction
    {
        input = 0,
        output = 1,
        inOut = 2
    };

    /** The type identifier of the plain point and of the link kind it creates. */
    static constexpr int plainPointTypeID = 80000;
    static constexpr int plainLinkTypeID = 90000;

    /** The number of point types (0 to 19). */
    static constexpr int numPointTypes = 20;

    /** The loader's marks for an absent PT or IO attribute. */
    static constexpr int absentPointType = 20;
    static constexpr int absentDirection = 99;

    /** Property rows: the label, and on outputs the label to propagate downstream. */
    static constexpr int labelRow = 73;
    static constexpr int propagatedLabelRow = 74;

    XIO();

    /** Deletes the links that leave the point; links arriving at it must have
        been detached (XremoveAllLinks) before. */
    ~XIO() override;

    //==============================================================================
    // Object and component operations.

    /** An input of type 0, number 0, GT and GI 0, no labels, type index 0, card
        slot -1, not connected; every link holder emptied without deleting anything; then
        the component reset. */
    void XobjectInitialize() override;

    /** The component copy; then point type, direction, number, labels, type
        index, GT, GI and connected. With complete set, every link that leaves
        the point is duplicated into the target (a link of this point's link
        kind, cloned from it, its parent the target), not attached at its
        destination. A target that is no point is logged and left alone. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The attributes; then, on outputs and in/out points, the links of the
        older form (LNK children), each made of the point's link kind and
        attached where it leaves. Their destinations are joined later
        (XreConnectIOLinks). */
    bool XloadXML (const juce::XmlElement& element) override;

    /** The component's attributes, then PT and IO (kept as they were when
        absent), NU, GT and GI (0 when absent), LBL and BLBL (empty). */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    /** The attributes, ">" and the element of every link the point owns; the
        point kind writes the element's name around them. */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The component's rows, then the label (row 73) and, on outputs, an empty
        row 74 for a label to propagate. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The component's rows first. Row 73 gives the point a label, row 74
        (outputs only) gives it to every input downstream as well. A label the
        components refuse is shown in a warning box with their reason and
        nothing changes (false); an accepted one is stored, broadcast and marks
        the point modified (true). */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The point (XexportDXFWithColour without a colour) at the origin, then
        every link that leaves it, drawn in the drawing's page coordinates
        (XDXFExportState): the origin a point is given is its pin position. */
    bool XexportDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                     int& handleCounter) override;

    /** The display label in the label colour: left of the pin on outputs (its
        right edge 2 units before the origin), right of it otherwise (15 units
        after the origin), one unit below; extent.x is the text's width. The
        point kinds draw their pin after it. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** One cable line per link arriving at the point (the input link, then
        each in/out link arriving), with the text "Input " + (number + 1) +
        "(" + point type name + ")". With add set the item must be null and
        each line is a new entry that the link numbers and files in the list;
        without it the given item is filled and numbered for every link in
        turn and stays with the caller. */
    void XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                       juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                       int& equipmentCounter, int& cableCounter) override;

    /** Stores the flag (a change message when set), then passes it to every
        link the point owns; true when the point or any of them changed. */
    bool XsetModifiedState (bool flag) override;

    /** Label slots: the propagate flag first, then the origin (the point a
        request concerns, or null) and the point the request started from.
        Validate: the parent component must accept the label when there is an
        origin, and with propagate an output's links must accept it. Set:
        stores the label; with propagate an input hands it to its component,
        an output to its links. Sync: the parent component when there is an
        origin, then with propagate an output's links. The first false answer
        is the result. */
    bool XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                const juce::String& label, juce::String& errorText) override;
    bool XsetIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, int reserved,
                           const juce::String& label) override;
    bool XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, const juce::String& label) override;

    /** The owner of the parent component (the container of the component), or null. */
    XComponent* XgetOwnerComponent() override;

    /** Detaches every link from both of its ends: those that leave the point,
        the input link and the in/out links arriving. Each is deleted unless
        the undo stack holds it or it still belongs to another point. */
    void XremoveAllLinks() override;

    /** Stores the owner and passes it to every link the point owns. */
    void XsetOwnerComponent (XComponent* newOwner) override;

    /** The type identifier of the link kind this point creates: 90000 here. */
    virtual int XgetLinkObjectID() const;

    /** Whether the point is a network-audio (Dante) point of the system view,
        which its component numbers among the Dante points of its list: false
        here. The model cannot see that class, so it asks through these. */
    virtual bool hasDanteIndex() const noexcept                 { return false; }

    /** Whether the point is one a schematic compile works with (XCompilableIO):
        false here. Compiling asks it of every point and link many times over, and
        a dynamic_cast there took a fifth of the checks before a save. */
    virtual bool isCompilablePoint() const noexcept             { return false; }

    /** The Dante index of a network-audio point; 0 here, and setting does nothing. */
    virtual int XgetDanteIndex() const noexcept                 { return 0; }
    virtual void XsetDanteIndex (int newIndex)                  { juce::ignoreUnused (newIndex); }

    //==============================================================================
    // Attaching and detaching. Each takes one link and answers whether it is
    // (or stays) where it should be.

    /** Outputs only: appends the link, recording it for undo. Already listed: true, nothing changes. */
    virtual bool XaddOutputLink (XLink* link);

    /** Inputs and in/out points: takes the link as the input link unless another one holds it. */
    virtual bool XaddInputLink (XLink* link);

    /** In/out points only: appends a leaving in/out link, recording it for undo. */
    virtual bool XaddInOutSourceLink (XLink* link);

    /** In/out points only: lists an arriving in/out link. */
    virtual bool XaddInOutDestLink (XLink* link);

    /** Outputs only: takes the link out of the list without deleting it. When
        undo is recorded the link goes to the undo stack (held by undo). */
    virtual bool XremoveOutputLink (XLink* link);

    /** Clears the input link when it is this one. */
    virtual bool XremoveInputLink (XLink* link);

    /** In/out points only: as XremoveOutputLink, for a leaving in/out link. */
    virtual bool XremoveInOutSourceLink (XLink* link);

    /** In/out points only: forgets an arriving in/out link. */
    virtual bool XremoveInOutDestLink (XLink* link);

    //==============================================================================
    // Creating, deleting and joining links.

    /** Creates a link of the point's kind from component S, point si (this
        point) to component D, point di: joined at its destination, attached
        here (recorded for undo), the listeners told and the point marked
        modified. Null, with nothing left attached, when this point's
        component is not S, the link cannot be made or either end refuses it. */
    XLink* XcreateNewOutputLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);

    /** The same for an in/out link leaving an in/out point. */
    XLink* XcreateNewInputAndOutputSourceLink (juce::uint16 sourceID, int sourceIndex,
                                               juce::uint16 destinationID, int destinationIndex);

    /** The same, drawn along the template's path moved by (dx, dy). */
    XLink* XcreateNewOutputLinkWithExistingPosition (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                                                     int destinationIndex, const XLink* templateLink, int dx, int dy);
    XLink* XcreateNewInputAndOutputSourceLinkWithExistingPosition (juce::uint16 sourceID, int sourceIndex,
                                                                   juce::uint16 destinationID, int destinationIndex,
                                                                   const XLink* templateLink, int dx, int dy);

    /** Detaches the link from both ends (recorded for undo), tells the
        listeners, marks the point modified and deletes the link unless the
        undo stack holds it. Nothing for an object that is no link. */
    void XdeleteOutputSourceLink (XBaseObject* link);
    void XdeleteInOutSourceLink (XBaseObject* link);

    /** Puts back a link that an undo returns: joined at its destination and
        attached here, the listeners told. The link must leave this point's
        component; null when it cannot be attached (the caller keeps it). */
    XLink* XreConnectRemovedOutputLink (XBaseObject* link);
    XLink* XreConnectRemovedInputAndOutputLink (XBaseObject* link);

    /** True when a link leaving the point has exactly these four ends; false,
        logged, when this point's component is not S. */
    bool XcheckLinkAlreadyExists (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);

    /** Joins every link that leaves the point to its destination; inputs
        answer true. A failure is logged and the rest are still joined. */
    bool XreConnectIOLinks();

    /** Deletes every output link that repeats the four ends of an earlier one,
        before the links are joined; true when there was none. */
    bool XremoveDuplicateOutputLinks();

    /** Deletes a link that leaves this point and was never joined: a link a
        file brought that its container refuses before joining the links.
        Nothing for a link the point does not hold. */
    void dropUnjoinedLink (XLink* link);

    /** On a pasted copy's point: re-creates the links of the copied point
        whose destination was pasted too (old identifier j becomes new
        identifier j), along their paths moved by (dx, dy); links to
        components outside the paste are dropped. */
    bool XreConnectIOLinksFromPastedObjects (XIO* copiedPoint, const juce::Array<juce::uint16>& oldIDs,
                                             const juce::Array<juce::uint16>& newIDs, int dx, int dy);

    //==============================================================================
    // Name tags of an output's links.

    /** The tag name of the first tagged output link; false without one (and on other points). */
    bool XhasLinkTag (juce::String& tagName) const;

    /** Gives the name to every tagged output link. */
    bool XapplyLinkTagName (const juce::String& tagName);

    /** False when a tagged output link carries exactly this name (case matters). */
    bool XcheckLinkTagName (const juce::String& tagName) const;

    //==============================================================================
    /** The label, or the base label when the label is empty. */
    juce::String XgetDisplayLabel() const;

    void XsetBaseLabel (const juce::String& newBaseLabel)  { baseLabel = newBaseLabel; }

    /** Gives the point a new number and renumbers the ends of its links; each
        link whose end changed posts a change message. */
    void XsetPointIndex (int newNumber);

    /** Stores a label; one made only of blanks is stored empty. */
    void xsetLabel (const juce::String& newLabel);

    /** Adds a listener unless it is already registered; removing an unknown one does nothing. */
    void XaddListener (XIOListener* listener);
    void XremoveListener (XIOListener* listener);

    /** The first link leaving the point (outputs, resp. in/out points) that
        ends at the component and point number; null otherwise. */
    XLink* XfindOutputLink (juce::uint16 destinationID, int destinationIndex) const;
    XLink* XfindInOutSourceLink (juce::uint16 destinationID, int destinationIndex) const;

    /** On outputs and in/out points: the first output link that ends at the point; null otherwise. */
    XLink* XgetOutputLinkToPoint (const XIO* point) const;

    /** The point's step of the signal-loop check: an output asks the component
        at the end of each of its links, any other point its own component
        (XConnectivityComponent::XcheckLoopFree); the first false is the answer. */
    bool XisLoopFree (XConnectivityComponent* startComponent, int flag, juce::int64 walkMark);

    //==============================================================================
    int getPointType() const noexcept                     { return pointType; }
    void setPointType (int newType) noexcept              { pointType = newType; }
    int getDirection() const noexcept                     { return direction; }
    void setDirection (int newDirection) noexcept         { direction = newDirection; }
    int getNumber() const noexcept                        { return number; }
    void setNumber (int newNumber) noexcept               { number = newNumber; }
    int getTypeIndex() const noexcept                     { return typeIndex; }
    void setTypeIndex (int newIndex) noexcept             { typeIndex = newIndex; }

    /** The card slot (1 to 24) of the option card a device's point comes
        from; -1 for the master and network cards and for any other point.
        Set by the device's rebuild; not saved. */
    int getCardSlotNumber() const noexcept                { return cardSlotNumber; }
    void setCardSlotNumber (int newSlot) noexcept         { cardSlotNumber = newSlot; }
    /** Where the point stands in a group of selected points that a pin drag
        carries: its number minus that of the first point of the group. Set by
        the drag; not saved, not copied. */
    int getSelectionOffset() const noexcept               { return selectionOffset; }
    void setSelectionOffset (int newOffset) noexcept      { selectionOffset = newOffset; }
    int getGroupType() const noexcept                     { return groupType; }
    void setGroupType (int newGroupType) noexcept         { groupType = newGroupType; }
    int getGroupIndex() const noexcept                    { return groupIndex; }
    void setGroupIndex (int newGroupIndex) noexcept       { groupIndex = newGroupIndex; }
    bool isConnected() const noexcept                     { return connected; }
    const juce::String& getLabel() const noexcept         { return label; }
    const juce::String& getBaseLabel() const noexcept     { return baseLabel; }
    int getLabelColour() const noexcept                   { return labelColour; }
    void setLabelColour (int newColour) noexcept          { labelColour = newColour; }

    /** The component identifier of the parent component; 0 without one. */
    juce::uint16 getParentComponentID() const noexcept;

    /** The parent viewed as a connectivity component, or null. */
    XConnectivityComponent* getParentConnectivity() const noexcept;

    const juce::OwnedArray<XLink>& getOutputLinks() const noexcept         { return outputLinks; }
    const juce::OwnedArray<XLink>& getInOutSourceLinks() const noexcept    { return inOutSourceLinks; }
    XLink* getInputLink() const noexcept                                   { return inputLink; }
    const juce::Array<XLink*>& getInOutDestinationLinks() const noexcept   { return inOutDestinationLinks; }

    /** The name a bill of material gives the point type ("Audio", "Logic",
        ...); empty outside 0 to 19. */
    static juce::String getPointTypeName (int pointType);

protected:
    /** Attaches a link just read from a file where it leaves this point (an
        output or in/out point), taking it over on success. False, with the
        link still the caller's, when the point refuses it or is an input. */
    bool attachLoadedLink (std::unique_ptr<XLink>& link);

    /** The listeners, for the point kinds that tell them more. */
    ReentrantListenerList<XIOListener>& getListeners() noexcept    { return listeners; }

    /** Whether the point is an output, resp. an in/out point. */
    bool isOutput() const noexcept                        { return direction == output; }
    bool isInOut() const noexcept                         { return direction == inOut; }

private:
    struct LinkCreation;

    LinkedComponentContainer* findLinkContainer();
    void recomputeConnected() noexcept;
    bool ownsLink (const XLink* link) const noexcept;
    void releaseDetachedLink (XLink* detachedLink);
    bool detachLeavingLink (juce::OwnedArray<XLink>& list, XLink* link);
    bool attachLeavingLink (juce::OwnedArray<XLink>& list, XLink* link);
    XLink* createLink (const LinkCreation& request);
    void deleteSourceLink (XBaseObject* object, bool inOutLink);
    XLink* reconnectRemovedLink (XBaseObject* object, bool inOutLink);
    bool recreatePastedLinks (const juce::OwnedArray<XLink>& copiedLinks, bool inOutLinks,
                              const juce::Array<juce::uint16>& oldIDs, const juce::Array<juce::uint16>& newIDs,
                              int dx, int dy);
    bool applyEditedLabel (const juce::String& newLabel, bool propagate);

    int pointType = 0;
    int direction = input;
    int number = 0;
    juce::OwnedArray<XLink> outputLinks;
    XLink* inputLink = nullptr;
    juce::OwnedArray<XLink> inOutSourceLinks;
    juce::Array<XLink*> inOutDestinationLinks;
    ReentrantListenerList<XIOListener> listeners;
    juce::String label;
    juce::String baseLabel;
    int typeIndex = 0;
    int cardSlotNumber = -1;
    int selectionOffset = 0;
    int groupType = 0;
    int groupIndex = 0;
    bool connected = false;
    int labelColour = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XIO)
};

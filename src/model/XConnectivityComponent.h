#pragma once

#include "model/XNamedComponent.h"
#include "model/XSharedConstantTables.h"

#include <memory>

class XIO;
class XLink;

/**
    A named component with connection points: DSP modules, control-logic
    blocks, IO card modules, devices and system components. It owns its IO
    points in two ordered lists, inputs (with the in/out points) and outputs;
    a point's position in its list is its number, by which links address it.
    Beside the lists it keeps the point counts: the walks over the points go
    no further than these, and never past the 256th point of a list.

    It does what concerns the points as a whole: saving them inside its
    element and reading them back (one element per point, named by its kind,
    or the older "IN" and "OUT" elements read by position), cloning them into
    a copy, drawing them beside its box, listing the cable at its first
    connected input in the bill of material, attaching and detaching a link at
    a point given by its number, removing every link, joining the links after
    a load or a paste, checking link name tags, passing a label from an input
    to the paired output of a pass-through module (when its definition
    supports propagation), and handing the modified state and the owner down
    to the points. The subclasses decide which points exist: they install the
    element names of their family and rebuild the lists
    (XreConstructIOPointsFromDefinition, through PointRebuild).

    Saved (after the named component's attributes): NUM_IN_IO and NUM_OUT_IO
    when not 0, CH_OFFSET_DONE="TRUE" when set, IN_OFFSET and OUT_OFFSET when
    not 0; then, after ">", the element of every point within the counts.

    Owned by its container; owns its points and deletes all of them with
    itself (links still attached are their points' business: the container
    removes the links first). Message thread only. Failures are logged at
    XlogError and answered with false or null.
*/
class XConnectivityComponent : public XNamedComponent
{
public:
    /** A list holds at most this many points; the walks stop after them. */
    static constexpr int maxWalkedPoints = 256;

    /** Where the drawing puts the points: the first pin this far below the
        component's top, each next one this far below the one before. */
    static constexpr int firstPinDrop = 37;
    static constexpr int pinSpacing = 10;

    XConnectivityComponent();
    ~XConnectivityComponent() override;

    //==============================================================================
    /** Counts, offsets and flag cleared, the lists emptied, no element names;
        then the named component's reset. */
    void XobjectInitialize() override;

    /** The named copy; then the element names, the counts and the offsets
        flag (not the offsets); then the target rebuilds its own points and
        each of this component's points within the counts is cloned into the
        target's point at the same position. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The attributes; then the points, in the current form (each element the
        element names know, built from its DEF_ID, which must name the point
        class of the element's kind; the counts become the numbers read, at
        most 256 per list) or, when there is an "IN" or "OUT" child, the older
        form (rebuilt, then read by position; the numbers must match). Then
        repeated links are dropped, the Dante points numbered and, when the
        offsets flag is clear, the points rebuilt. */
    bool XloadXML (const juce::XmlElement& element) override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    /** The attributes, ">" and the element of every point within the counts,
        inputs first; false, writing nothing more, at the first point that
        cannot be written. */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The box, then the inputs down the left edge (x + 2) and the outputs
        down the right edge (x + width - 15), from 37 below the top, 10 apart;
        each point gets the component's size as its extent. */
    bool XexportDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                     int& handleCounter) override;

    /** The named component's drawing, in black whatever the colour given. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** Names, numbers and (with add) files the component's entry; then the
        first connected input fills that entry with its cable and every later
        input adds entries of its own. With no connected input the entry's
        connection is "None". A null entry logs
        "XConnectivityComponent::XfillBOMList: null bomData". */
    void XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                       juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                       int& equipmentCounter, int& cableCounter) override;

    /** Stores the flag as a component does, then hands it to every point;
        true when the component or any point changed. */
    bool XsetModifiedState (bool flag) override;

    /** Every point's XremoveAllLinks. */
    void XremoveAllLinks() override;

    /** Stores the owner, then hands it to every point (and so to their links). */
    void XsetOwnerComponent (XComponent* newOwner) override;

    /** Label slots of a point of this component (origin), the request having
        started at originatingPoint. When propagate is set, the definition
        supports propagation and origin has a paired output (the first output
        other than originatingPoint with origin's point type, number, GT and
        GI), validate and set go on at the paired output and answer for it;
        otherwise they answer true. Sync asks the parent first (false stops),
        then the paired output in the same way. */
    bool XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                const juce::String& label, juce::String& errorText) override;
    bool XsetIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, int reserved,
                           const juce::String& label) override;
    bool XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, const juce::String& label) override;

    /** Builds or rebuilds both point lists and the counts from what the
        subclass knows (definition, channels, cards). Here it only logs
        "XConnectivityComponent::XreConstructIOPointsFromDefinition: Function
        NOT IMPLEMENTED" and answers false. */
    virtual bool XreConstructIOPointsFromDefinition();

    /** Whether the component is a module a schematic compile works with
        (XCompilableComponent): false here. Asked in place of a dynamic_cast,
        as XIO::isCompilablePoint. */
    virtual bool isCompilableModule() const noexcept   { return false; }

    /** Whether the signal path leaving this component never comes back to the
        start component; true here, compilable modules walk their outputs. */
    virtual bool XcheckLoopFree (XConnectivityComponent* startComponent, int flag, juce::int64 walkMark);

    //==============================================================================
    /** The point at the position of the input (output) list; null outside it. */
    XIO* XgetInputPoint (int index) const noexcept;
    XIO* XgetOutputPoint (int index) const noexcept;

    /** Attach and detach a link at the point of that number; each answers the
        point's answer, and logs when there is no suitable point (or, for the
        detaches, when the point refuses). */
    bool XconnectInputPoint (int index, XLink* link);
    bool XconnectInOutDestPoint (int index, XLink* link);
    bool XdisconnectInputPoint (int index, XLink* link);
    bool XdisconnectOutputPoint (int index, XLink* link);
    bool XdisconnectInOutSourcePoint (int index, XLink* link);
    bool XdisconnectInOutDestPoint (int index, XLink* link);

    /** Joins the links of every output and then every input point; a point
        that fails is logged and the rest are joined. */
    bool XreConnectComponentLinks();

    /** On a pasted copy: re-creates the links of the copied component among
        the pasted components (see XIO::XreConnectIOLinksFromPastedObjects). */
    bool XreConnectComponentLinksFromPastedObjects (XConnectivityComponent* copiedComponent,
                                                    const juce::Array<juce::uint16>& oldIDs,
                                                    const juce::Array<juce::uint16>& newIDs, int dx, int dy);

    /** False when an output (other than the one to skip) carries a link
        tagged with the name. */
    bool XisTagNameFree (const juce::String& tagName, XIO* pointToSkip) const;

    /** The first link leaving output (in/out point) number index of this
        component that ends at the destination; null unless sourceComponentID is
        this component's and the point exists. */
    XLink* XfindOutputLink (juce::uint16 sourceComponentID, int index, juce::uint16 destinationID, int destinationIndex) const;
    XLink* XfindInOutSourceLink (juce::uint16 sourceComponentID, int index, juce::uint16 destinationID,
                                 int destinationIndex) const;

    /** Appends, for every position from the first one below the input (output)
        count, the text to show for the point there (its label, or its base
        label when that is empty), or null where there is no point. The texts
        live as long as their points. */
    void XgetInputLabels (int firstPosition, juce::Array<const juce::String*>& labels) const;
    void XgetOutputLabels (int firstPosition, juce::Array<const juce::String*>& labels) const;

    //==============================================================================
    /** The point counts (NUM_IN_IO and NUM_OUT_IO). */
    int getInputCount() const noexcept                              { return inputCount; }
    int getOutputCount() const noexcept                             { return outputCount; }

    /** The numbers of input and of output points before those repeated per
        channel (IN_OFFSET, OUT_OFFSET), and whether a rebuild has set them
        (CH_OFFSET_DONE). */
    int getInputOffset() const noexcept                             { return inputOffset; }
    int getOutputOffset() const noexcept                            { return outputOffset; }
    bool areChannelOffsetsDone() const noexcept                     { return channelOffsetsDone; }

    const juce::OwnedArray<XIO>& getInputPoints() const noexcept    { return inputPoints; }
    const juce::OwnedArray<XIO>& getOutputPoints() const noexcept   { return outputPoints; }

    /** The element names of the points of the component's family; null until
        the subclass installs them. */
    const XSharedConstants::XIOElementNameTables* getIOElementNames() const noexcept  { return ioElementNames; }

protected:
    //==============================================================================
    /**
        One rebuild of the point lists, in place, position by position, so
        that the points that stay where they were keep their links. The
        subclass places the points it wants in order and then finishes.

        Each list takes at most 256 points: what does not fit is counted as
        left out and named in the log line that finish writes. Log lines start
        with the operation name given.
    */
    class PointRebuild
    {
    public:
        PointRebuild (XConnectivityComponent& component, const char* operationName);

        /** Whether the list that takes points of that direction is full. */
        bool isFull (int direction) const noexcept;

        /** Places a point of the IO kind and direction at the next position of
            its list (inputs and in/out points in the input list, outputs in
            the output list). A point standing there, within the list and the
            count, with that kind and direction stays and only takes the base
            label; any other loses its links and is deleted, and a new point of
            type identifier 280000 + kind is made through the factory with the
            component as parent and given the direction, the base label, the
            position as number, the group and the group index (a position that
            the factory gives no point stays empty, logged). On a full list the
            point is left out; false then. */
        bool place (int kind, int direction, const juce::String& baseLabel, int group, int groupIndex);

        /** Counts points asked for that go to a full list and are not placed. */
        void leaveOut (juce::int64 count) noexcept                   { leftOut += count; }

        int getInputsPlaced() const noexcept                         { return inputsPlaced; }
        int getOutputsPlaced() const noexcept                        { return outputsPlaced; }

        /** Removes the points past the positions placed (links first), from
            the end of each list backwards; the counts become the positions
            placed; the network-audio points of each list are numbered from 0.
            Logs how many points were left out, if any. */
        void finish();

    private:
        XConnectivityComponent& owner;
        juce::String operation;
        int inputsPlaced = 0;
        int outputsPlaced = 0;
        juce::int64 leftOut = 0;

        JUCE_DECLARE_NON_COPYABLE (PointRebuild)
    };

    /** Installs the element names of the component's family (at initialisation). */
    void setIOElementNames (const XSharedConstants::XIOElementNameTables& names) noexcept  { ioElementNames = &names; }

    /** The offsets that a rebuild sets after the fixed points; sets the flag too. */
    void setChannelOffsets (int numInputs, int numOutputs) noexcept;

    /** Append a point the component now owns; its number and counts are the caller's. */
    void appendInputPoint (std::unique_ptr<XIO> point);
    void appendOutputPoint (std::unique_ptr<XIO> point);

    /** Sets the point counts. */
    void setPointCounts (int numInputs, int numOutputs) noexcept;

    /** Puts new point lists in place of the current ones, for a rebuild that
        moves points to other positions. The new lists hold points of the
        current lists (kept, with their links) and new points, which the
        caller hands over in `created`; every current point that the new lists
        do not hold is deleted, so its links must have been removed before.
        The counts become the lengths of the new lists, every point's number
        its position (its links follow, XIO::XsetPointIndex) and the
        network-audio points of each list are numbered from 0. */
    void replacePointLists (const juce::Array<XIO*>& newInputs, const juce::Array<XIO*>& newOutputs,
                            juce::OwnedArray<XIO>& created);

private:
    template <typename Visitor>
    void forEachWalkedPoint (Visitor&& visit) const;

    XIO* findPairedOutput (XIO* point, XIO* excluded) const;
    bool propagatesLabels() const;

    void deleteAllPoints();
    bool loadCurrentForm (const juce::XmlElement& element);
    bool loadPointElement (const juce::XmlElement& child, bool isInput, int& skipped);
    bool loadOlderForm (const juce::XmlElement& element);
    void numberDantePoints();
    void fillLabels (const juce::OwnedArray<XIO>& points, int count, int firstPosition,
                     juce::Array<const juce::String*>& labels) const;

    const XSharedConstants::XIOElementNameTables* ioElementNames = nullptr;
    juce::OwnedArray<XIO> inputPoints;
    juce::OwnedArray<XIO> outputPoints;
    int inputCount = 0;
    int outputCount = 0;
    bool channelOffsetsDone = false;
    int inputOffset = 0;
    int outputOffset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConnectivityComponent)
};

#pragma once

#include "model/XComponent.h"

#include <array>

class XConnectivityComponent;
class XIO;
class LinkedComponentContainer;

/**
    One connection of a schematic, from a source IO point to a destination IO
    point. It names both ends by component identifier and point number, so
    that it survives saving and loading, and remembers the two components
    once it has been joined to them. It also carries its drawn path (start,
    end, up to six bend points and a path style that fixes how many bends are
    used) and an optional name tag shown in place of its line.

    A normal link (mode 0) leaves an output point and arrives at an input
    point; an in/out link (any other mode) leaves an in/out point and arrives
    at an in/out point. The source point owns the link and is its parent; the
    link finds its components through its owner, the container of the
    components (LinkedComponentContainer).

    Saved (after the component's attributes), each only when not 0 or empty:
    B, SRCID, DSTID, SRCIDX, DSTIDX, SX, SY, EX, EY, T, TAG="TRUE", TAG_N
    (entity encoded), then P<i>X and P<i>Y of each bend point i. The link
    kinds write the element's name around them. The remembered components and
    the custom-path flag are not saved (the flag is read back from the bends).

    Owned by its source point, or by the undo stack while it holds it.
    Message thread only. Failures are logged (XlogError; XlogWarning for
    joining again to a different component) and answered with false or null.
*/
class XLink : public XComponent
{
public:
    static constexpr int maxBendPoints = 6;

    /** Property rows: source label, destination label, label to propagate, tag name. */
    static constexpr int sourceLabelRow = 35;
    static constexpr int destinationLabelRow = 36;
    static constexpr int propagatedLabelRow = 37;
    static constexpr int tagNameRow = 195;

    XLink();
    ~XLink() override;

    //==============================================================================
    /** Mode, ends, path and path style 0, no custom path, untagged, no
        remembered components; then the component reset. */
    void XobjectInitialize() override;

    /** The component copy; then both ends, the mode, the path, path style,
        bend count and custom-path flag. The tag and the remembered
        components are not copied. A target that is no link is logged. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The attributes. */
    bool XloadXML (const juce::XmlElement& element) override;

    /** The component's attributes, then the ends (identifiers cut to 16 bits),
        the path (T through XsetPathStyle), TAG (only "TRUE" tags) and TAG_N;
        any bend coordinate other than 0 sets the custom-path flag. */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The component's rows; then the source point's display label (row 35),
        the destination point's (36) with an empty row 37 beside it, each only
        when the point exists, and the tag name (195, read-only) when tagged. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The component's rows first. Row 35 relabels the source point, 36 the
        destination point, 37 both and, from the destination on, every input
        downstream. A label a component refuses is shown in a warning box and
        nothing changes (false). */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The path as a polyline through the start, the bends in use and the end,
        each point (x, y) drawn at (origin x + x, origin y - y). */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** Numbers and files the cable entry that its destination point made, and
        sets added. A null entry logs "XLink::XfillBOMList: null bomData". */
    void XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                       juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                       int& equipmentCounter, int& cableCounter) override;

    /** Label slots, handed to the destination point with the point itself as
        origin; true without a destination point. A label set there is
        broadcast by the point. */
    bool XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                const juce::String& label, juce::String& errorText) override;
    bool XsetIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, int reserved,
                           const juce::String& label) override;
    bool XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, const juce::String& label) override;

    /** The owner of the source point (the container), or null without parent. */
    XComponent* XgetOwnerComponent() override;

    /** Detaches the link from its destination point and then from its source
        point (which records the removal for undo), and forgets both
        components. The link is not deleted. */
    void XremoveAllLinks() override;

    /** Whether the link is one a schematic compile works with (XCompilableLink):
        false here. Asked in place of a dynamic_cast, as XIO::isCompilablePoint. */
    virtual bool isCompilableLink() const noexcept             { return false; }

    /** Stores the mode and the ends (path style 0) and joins the link to its
        components (XreConnectLinks); false, logged, when joining fails. */
    virtual bool XinitializeNewLink (int newMode, juce::uint16 sourceID, int sourceIndex,
                                     juce::uint16 destinationID, int destinationIndex);

    //==============================================================================
    /** Finds both components in the owner container by identifier and attaches
        the link to its destination point. True when joined, and also when the
        link has no owner container, no destination identifier or its
        destination component is missing (it waits for it); false, logged, when
        the destination point is missing or refuses the link. */
    bool XreConnectLinks();

    /** Finds the source component again and makes its point at the source
        index the link's parent; that point, or null (logged when the
        component is missing). */
    XIO* XreObtainSourceDestintaionIOObject();

    /** The source point (input list of the source component for an in/out
        link, output list otherwise) and the destination point (input list);
        null when a component or point is missing. */
    XIO* XgetSourceIO() const;
    XIO* XgetDestinationIO() const;

    /** The direction of the source and destination point, or 99 without one. */
    int XgetSourceDirection() const;
    int XgetDestinationDirection() const;

    /** True when the source point is an output and the destination point an input. */
    bool XisOutputToInput() const;

    /** True when the other link has the same four ends; false for null. */
    bool XisSameConnection (const XLink* other) const noexcept;

    /** True when source index, destination identifier and destination index are these. */
    bool XmatchesEnd (int sourceIndex, juce::uint16 destinationID, int destinationIndex) const noexcept;

    /** Gives the target this link's path moved by (dx, dy): start, end and the
        bends in use move, the other bends are copied as they are; path style,
        bend count and custom-path flag are copied. Nothing for no target. */
    void XcopyPathWithOffset (XLink* target, int dx, int dy) const;

    /** The link's step of the signal-loop check: the destination component's
        XcheckLoopFree, true without one. */
    bool XisLoopFree (XConnectivityComponent* startComponent, int flag, juce::int64 walkMark);

    /** Tags or untags the link (the name kept only when tagged) and posts a change message. */
    void XsetLinkTag (bool shouldBeTagged, const juce::String& name);

    /** Name tags, through the source point; false without one. */
    bool XhasLinkTag (juce::String& name) const;
    bool XapplyLinkTagName (const juce::String& name);

    /** Whether no other output of the owner container carries a link tagged
        with the name; false without container or source point. */
    bool XisTagNameFree (const juce::String& name);

    /** The four ends, and the mode, path style and the two path ends. */
    void XgetLinkEnds (juce::uint16& sourceID, int& sourceIndex, juce::uint16& destinationID, int& destinationIndex) const noexcept;
    void XgetPathValues (int& modeOut, int& pathStyleOut, int& startXOut, int& startYOut, int& endXOut, int& endYOut) const noexcept;

    /** Sets the path style and, with it, the bend count: 2 for style 2, 4 for
        3, 6 for 4 and 0 for any other style. */
    void XsetPathStyle (int newStyle) noexcept;

    /** Change the ends; a change posts a change message. */
    void XsetSourceIndex (int newIndex);
    void XsetDestinationIndex (int newIndex);

    //==============================================================================
    juce::uint16 getSourceID() const noexcept                  { return sourceID; }
    void setSourceID (juce::uint16 newID) noexcept             { sourceID = newID; }
    juce::uint16 getDestinationID() const noexcept             { return destinationID; }
    void setDestinationID (juce::uint16 newID) noexcept        { destinationID = newID; }
    int getSourceIndex() const noexcept                        { return sourceIndex; }
    int getDestinationIndex() const noexcept                   { return destinationIndex; }
    int getMode() const noexcept                               { return mode; }
    void setMode (int newMode) noexcept                        { mode = newMode; }
    bool isInOutLink() const noexcept                          { return mode != 0; }

    juce::Point<int> getStart() const noexcept                 { return start; }
    void setStart (juce::Point<int> newStart) noexcept         { start = newStart; }
    juce::Point<int> getEnd() const noexcept                   { return end; }
    void setEnd (juce::Point<int> newEnd) noexcept             { end = newEnd; }

    /** A bend point; (0, 0) for an index outside 0 to 5, which setting ignores. */
    juce::Point<int> getBendPoint (int index) const noexcept;
    void setBendPoint (int index, juce::Point<int> point) noexcept;

    int getPathStyle() const noexcept                          { return pathStyle; }
    int getBendCount() const noexcept                          { return bendCount; }
    bool hasCustomPath() const noexcept                        { return customPath; }
    void setCustomPath (bool isCustom) noexcept                { customPath = isCustom; }
    bool isTagged() const noexcept                             { return tagged; }
    const juce::String& getTagName() const noexcept            { return tagName; }

    XConnectivityComponent* getSourceComponent() const noexcept        { return sourceComponent; }
    void setSourceComponent (XConnectivityComponent* c) noexcept      { sourceComponent = c; }
    XConnectivityComponent* getDestinationComponent() const noexcept   { return destinationComponent; }
    void setDestinationComponent (XConnectivityComponent* c) noexcept { destinationComponent = c; }

    /** Detaches the link from its destination point only and forgets the
        destination component: what a creation that fails after joining undoes. */
    void detachFromDestination();

private:
    LinkedComponentContainer* findContainer() const;
    XConnectivityComponent* findComponent (juce::uint16 childID) const;
    bool relabelPoint (XIO* point, const juce::String& newLabel);
    bool relabelDownstream (const juce::String& newLabel);

    juce::uint16 sourceID = 0;
    juce::uint16 destinationID = 0;
    int sourceIndex = 0;
    int destinationIndex = 0;
    XConnectivityComponent* sourceComponent = nullptr;
    XConnectivityComponent* destinationComponent = nullptr;
    int mode = 0;
    juce::Point<int> start;
    juce::Point<int> end;
    std::array<juce::Point<int>, maxBendPoints> bends {};
    int pathStyle = 0;
    int bendCount = 0;
    bool customPath = false;
    bool tagged = false;
    juce::String tagName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XLink)
};

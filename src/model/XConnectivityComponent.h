#pragma once

#include "model/XNamedComponent.h"

#include <memory>

class XIO;
class XLink;

/**
    A named component with connection points: DSP modules, control-logic
    blocks, IO card modules, devices and system components. It owns its IO
    points in two ordered lists, inputs (with the in/out points) and outputs;
    a point's position in its list is its number, by which links address it.
    Beside the lists it keeps the declared point counts (NUM_IN_IO,
    NUM_OUT_IO): the walks over the points go no further than these, and
    never past the 256th point of a list.

    It does what concerns the points as a whole: attaching and detaching a
    link at a point given by its number, removing every link, joining the
    links after a load or a paste, checking link name tags, passing a label
    from an input to the paired output of a pass-through module (when its
    definition supports propagation), and handing the modified state and the
    owner down to the points. The subclasses decide which points exist and
    put them in the lists (appendInputPoint, appendOutputPoint).

    Owned by its container; owns its points and deletes them with itself
    (links still attached are their points' business: the container removes
    the links first). Message thread only. Failures are logged at XlogError
    and answered with false or null.
*/
class XConnectivityComponent : public XNamedComponent
{
public:
    /** The walks over a list stop after this many points. */
    static constexpr int maxWalkedPoints = 256;

    XConnectivityComponent();
    ~XConnectivityComponent() override;

    //==============================================================================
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

    //==============================================================================
    /** The declared point counts (NUM_IN_IO and NUM_OUT_IO). */
    int getInputCount() const noexcept                              { return inputCount; }
    int getOutputCount() const noexcept                             { return outputCount; }

    const juce::OwnedArray<XIO>& getInputPoints() const noexcept    { return inputPoints; }
    const juce::OwnedArray<XIO>& getOutputPoints() const noexcept   { return outputPoints; }

protected:
    /** Append a point the component now owns; its number and counts are the caller's. */
    void appendInputPoint (std::unique_ptr<XIO> point);
    void appendOutputPoint (std::unique_ptr<XIO> point);

    /** Sets the declared point counts. */
    void setPointCounts (int numInputs, int numOutputs) noexcept;

private:
    template <typename Visitor>
    void forEachWalkedPoint (Visitor&& visit) const;

    XIO* findPairedOutput (XIO* point, XIO* excluded) const;
    bool propagatesLabels() const;

    juce::OwnedArray<XIO> inputPoints;
    juce::OwnedArray<XIO> outputPoints;
    int inputCount = 0;
    int outputCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConnectivityComponent)
};

#pragma once

#include "gui/canvas/PinConnectionRule.h"
#include "gui/canvas/XGUIComponent.h"
#include "gui/canvas/XGUIIOListener.h"
#include "model/XIOListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XCanvasEditor;
class XGUIConnectivityComponent;
class XGUILink;
class XIO;

/**
    The canvas pin of one model IO point: a small red rectangle on the edge of
    a connectivity component (its owner and parent), where the user draws
    cables.

    Dragging a pin carries it and the other selected pins of its direction
    (payload kind 8); a pin the drag hovers over offers the drop only when
    every dragged pin finds a partner, at the same distance from the target
    as from the first dragged pin, that both connection rules accept, and
    lights the partners. The drop asks the model points for the links (one
    undo step, after the signal-loop check); the model calls the source pin
    back, and that pin makes the cable. A press asks the owner to select the
    pin (toggle with Ctrl); a right press does nothing.

    Cables: an output (in/out) pin owns the cables that leave it; the cable
    arriving at an input, and those arriving at an in/out pin, belong to
    their source pins and are only referred to. The pin tells its cables when
    its selection changes, so that their ends follow a move.

    Everything a pin asks of the user goes through its owner's listener
    (XGUIIOListener); it finds the editor through its owner. Message thread
    only; refusals are logged and leave the lists as they were.
*/
class XGUIIO : public XGUIComponent,
               public XIOListener,
               public juce::Component,
               public juce::DragAndDropTarget,
               public juce::DragAndDropContainer
{
public:
    /** Size 15 x 10 at (0, 0); registers with a model IO point. */
    explicit XGUIIO (XComponent* dataModel);

    /** Deletes the cables the pin owns and unregisters from its model. */
    ~XGUIIO() override;

    //==============================================================================
    /** Hand cursor, lists emptied, direction read; an output (in/out) pin
        makes the cables of its model's links (a null entry where the factory
        gives none, so that positions match the model's list). */
    void XobjectInitialize() override;

    /** Refused and logged. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** Programming errors on a pin: logged. */
    void XtriggerContainerAutoSelectNewComponent (bool shouldSelect) override;
    void XtriggerContainerMultiObjectUndo (bool shouldOpen) override;

    void XtriggerSelectRequest() override;
    void XtriggerToggleSelectRequest() override;
    void XtriggerSelectionChangeBegin() override;
    void XtriggerMultipleSelectRequest() override;
    void XtriggerSelectionChangeEnd() override;
    void XtriggerDeSelectRequest() override;

    /** Puts the owned cables on the editor's canvas and refreshes them. */
    void XrefreshFromDataModel() override;

    /** Takes every cable of the pin off the canvas (not deleted), telling the owner. */
    void XhideThumbs() override;

    void XrefreshDisplay() override;

    /** The owner's editor, cached. */
    XBaseObject* XgetOwningContainer() override;

    /** Passed on to the owned cables. */
    void XsetOperatingMode (int mode, int isEditable) override;

    /** A change tells every cable that the end at this pin is (de)selected. */
    void XsetSelected (bool shouldBeSelected) override;

    /** Asks the owned cables; true when any was hit. */
    bool XselectByRectangle (int left, int top, int right, int bottom, bool fullyInside) override;

    void XobtainDataFromModel() override;

    /** Every cable of the pin leaves its pins and is deleted. */
    void XdetachLinks() override;

    //==============================================================================
    /** Whether this pin takes a cable from (or to) a pin of that record. */
    virtual bool XacceptsConnection (const PinConnectionRule::Pin& other);

    /** True when the two owner components differ. */
    virtual bool XownersDiffer (const XComponent* ownerA, const XComponent* ownerB) const;

    /** Creates the model link between this pin (the target) and a dragged pin. */
    virtual void XhandleDropItem (XGUIIO* dragged);

    //==============================================================================
    // The model point's notices: a cable is made for a new link, and the
    // cable of a deleted link goes.
    void XIONewInputAndOutputSourceLinkCreatedHandler (XLink* link, juce::uint16 sourceID, int sourceIndex,
                                                       juce::uint16 destinationID, int destinationIndex) override;
    void XIONewOutputSourceLinkCreatedHandler (XLink* link, juce::uint16 sourceID, int sourceIndex,
                                               juce::uint16 destinationID, int destinationIndex) override;
    void XIOInputAndOutputSourceLinkDeletedHandler (XLink* link) override;
    void XIOOutputSourceLinkDeletedHandler (XLink* link) override;

    //==============================================================================
    // The cable lists. The add operations answer true when the cable is (or
    // already was) there; an input keeps its first cable.
    bool XaddOutputLink (XGUILink* cable);
    bool XaddInOutSourceLink (XGUILink* cable);
    bool XaddInOutDestLink (XGUILink* cable);
    bool XaddInputLink (XGUILink* cable);
    bool XremoveOutputLink (XGUILink* cable);
    bool XremoveInOutSourceLink (XGUILink* cable);
    bool XremoveInOutDestLink (XGUILink* cable);

    /** Empties the input slot whatever it holds; true. */
    bool XremoveInputLink (XGUILink* cable);

    //==============================================================================
    /** Ask the model point for a new link (identifiers and numbers of both
        ends); null, logged, when it makes none. */
    XLink* XcreateNewOutputLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);
    XLink* XcreateNewInputAndOutputSourceLink (juce::uint16 sourceID, int sourceIndex,
                                               juce::uint16 destinationID, int destinationIndex);

    /** Ask the model point to delete a link; its notice deletes the cable. */
    void XdeleteOutputSourceLink (XLink* link);
    void XdeleteInOutSourceLink (XLink* link);

    /** Re-attaches every owned cable; false when any fails (all are tried). */
    bool XreConnectGUIIOLinks();

    /** After the owner re-read its model: each cable re-reads its end here. */
    void XrefreshLinkEnds();

    /** Every owned cable redraws its path. */
    void XupdateLinkPaths();

    /** Whether a cable of this pin runs vertically at x (lanes) or
        horizontally at y (rows); see XGUIConnectivityComponent's lane search. */
    bool usesLane (int x) const;
    bool usesRow (int y) const;

    /** Follows the signal path from this pin for the loop check: an output
        pin walks each cable's destination component, marking the cable when
        the walk reaches the target; any other pin walks its own component. */
    bool XwalkSignalPath (XGUIConnectivityComponent* target, bool highlight, juce::int64 stamp);

    //==============================================================================
    /** The owner's identifier and this pin's number; 0 and 0 without model. */
    void XgetIOInfo (juce::uint16& ownerID, int& index) const;
    int XgetIOIndex() const;
    int XgetBehaviour();
    juce::String XgetLabel() const;

    /** The pin's position on the canvas: owner's position plus the pin's. */
    void XgetCanvasPosition (int& x, int& y) const;

    void XsetPosition (int x, int y);
    void XsetSize (int width, int height);

    /** Style 1: 12 x 20; style 2: 20 x 12; other styles keep the size. */
    void XsetPinStyle (int style);

    void XaddIOListener (XGUIIOListener* listener);
    void XremoveIOListener (XGUIIOListener* listener);

    void XsetDropHighlight (bool shouldBeHighlighted);
    bool XisDropHighlighted() const noexcept            { return dropHighlight; }

    /** The pin's model point, or null. */
    XIO* getModelIO() const;

    /** The owner component, or null when the parent is none. */
    XGUIConnectivityComponent* getOwner() const;

    /** The rule's record of this pin. */
    PinConnectionRule::Pin getRecord();

    int getPinX() const noexcept                        { return pinX; }
    int getPinY() const noexcept                        { return pinY; }
    int getPinWidth() const noexcept                    { return pinWidth; }
    int getPinHeight() const noexcept                   { return pinHeight; }

    const juce::Array<XGUILink*>& getOutputLinks() const noexcept       { return outputLinks; }
    const juce::Array<XGUILink*>& getInOutSourceLinks() const noexcept  { return inOutSourceLinks; }
    const juce::Array<XGUILink*>& getInOutDestLinks() const noexcept    { return inOutDestLinks; }
    XGUILink* getInputLink() const noexcept                             { return inputLink; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    template <typename Call>
    void callIOListeners (Call&& call);
    void wrapSelectRequest (void (XGUIIOListener::*request) (XGUIComponent*));

    XCanvasEditor* findEditor();
    int currentDirection() const;
    XGUIIO* findPartner (XGUIIO& dragged);
    void clearDropHighlights();
    bool signalLoopFree (XGUIConnectivityComponent& sourceOwner, XGUIConnectivityComponent& targetOwner);
    void connectDraggedPins (const juce::Array<XGUIIO*>& dragged);
    XGUILink* createCable (XLink* link);
    bool addCable (juce::Array<XGUILink*>& list, XGUILink* cable, const char* logText);
    bool removeCable (juce::Array<XGUILink*>& list, XGUILink* cable, const char* logText);
    void deleteCableOf (juce::Array<XGUILink*>& list, XLink* link, const char* logText);
    void createdHandler (XLink* link, bool inOut);
    juce::Array<XGUILink*> getOwnedCables() const;

    int pinWidth = 15;
    int pinHeight = 10;
    int pinX = 0;
    int pinY = 0;
    int pinStyle = 0;
    juce::Array<XGUIIOListener*> ioListeners;
    bool dropHighlight = false;
    int behaviour = 99;
    juce::Array<XGUILink*> outputLinks;
    XGUILink* inputLink = nullptr;
    juce::Array<XGUILink*> inOutSourceLinks;
    juce::Array<XGUILink*> inOutDestLinks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIIO)
};

#pragma once

#include "gui/canvas/XGUIComponent.h"
#include "gui/canvas/XGUIThumb.h"

#include <array>
#include <memory>

class XSizableComponent;

/**
    A canvas object with a rectangle: the base of every device block, module,
    widget and drawing on a canvas. It keeps its bounds in its model (an
    XSizableComponent) while the model is set, paints a rounded body with a
    border and a selection frame, shows four corner thumbs while selected,
    turns mouse gestures into requests to its listeners and carries out the
    moves and resizes the editor hands back.

    Bounds: the position and size flags are set at construction when a model
    is given (a subclass whose view places it clears them). With them the
    getters read the model's X, Y, WIDTH and HEIGHT and the setters write
    them; a model that has gone gives 0 and an error line. Sizes are raised to
    the minima (10 x 10 unless a subclass raises them) wherever they are set
    or read; the maxima (3000) only bound group moves.

    Gestures (listeners are called last registered first): a left press asks
    to select (toggle with Ctrl) and begins a move; a drag moves by the
    distance from the press point; the release ends the move; a right press
    selects and opens the popup menu; a double click asks to open.

    The thumbs are children of the editor's canvas (found through the owning
    container as an XCanvasEditor); the component owns and deletes them.
    Message thread only. A missing model is never fatal: it is logged and
    the component's own copy of its bounds is used or nothing changes.
*/
class XGUISizableComponent : public XGUIComponent,
                             public juce::Component,
                             public juce::SettableTooltipClient
{
public:
    explicit XGUISizableComponent (XComponent* dataModel);
    ~XGUISizableComponent() override;

    //==============================================================================
    /** Enables and shows the component, resets colours, move state and thumbs,
        takes the bounds (raised to the minima, written back when that changed
        them) and colours from a sizable model, then resets the canvas object
        base. */
    void XobjectInitialize() override;

    void XtriggerContainerAutoSelectNewComponent (bool shouldSelect) override;
    void XtriggerContainerMultiObjectUndo (bool shouldOpen) override;
    void XtriggerSelectRequest() override;
    void XtriggerToggleSelectRequest() override;
    void XtriggerSelectionChangeBegin() override;
    void XtriggerMultipleSelectRequest() override;
    void XtriggerSelectionChangeEnd() override;
    void XtriggerDeSelectRequest() override;

    /** XobtainDataFromModel, then the bounds. */
    void XrefreshFromDataModel() override;

    /** Deletes the thumbs. */
    void XhideThumbs() override;

    /** The bounds, the thumbs' places, a repaint. */
    void XrefreshDisplay() override;

    /** The parent object, cached. */
    XBaseObject* XgetOwningContainer() override;

    /** Shows or deletes the thumbs, sets the move cursor while selected and
        repaints, when the state changed. */
    void XsetSelected (bool shouldBeSelected) override;

    /** Each repaints when it changed. */
    void XsetHighlighted (bool shouldBeHighlighted) override;
    void XsetMarked (bool shouldBeMarked) override;

    void XcollectGroupBounds (int* minX, int* minY, int* maxRight, int* maxBottom,
                              int* widthRoom, int* heightRoom, int* widthShrink, int* heightShrink) override;

    /** Hit when the component lies within the band (edges included) or, unless
        fullyInside, when an edge of the band crosses it. A hit asks to be added
        to the selection. */
    bool XselectByRectangle (int left, int top, int right, int bottom, bool fullyInside) override;

    /** Remembers the bounds and hides the thumbs for the move. */
    void XbeginMove() override;

    /** Marks the model modified when the bounds changed, shows and places the
        thumbs again, repaints and writes the bounds to the model. */
    void XendMove() override;

    /** With apply, the bounds at the move's start plus the deltas (minima kept). */
    void XmoveBy (int dx, int dy, int dw, int dh, bool apply) override;

    /** A thumb's action: 0 begins a move, 1 ends it, 2 moves and resizes by
        the corner (thumb types 0 to 3), each delta truncated toward zero.
        Other types and actions are logged and ignored. */
    void XperformThumbAction (int thumbType, int action, double dx, double dy, int tag) override;

    /** Writes the bounds into the model as they are. */
    void XupdateDataModel() override;

    /** The bounds (by the flags, raised to the minima, written back when the
        minima changed the size) and the colours of a sizable model. */
    void XobtainDataFromModel() override;

    /** A mouse event a child widget passes up (0 up, 1 down, 2 double click,
        3 drag); nothing here. */
    virtual void XhandleChildMouseEvent (int kind, const juce::MouseEvent& event);

    //==============================================================================
    int XgetComponentX();
    int XgetComponentY();
    int XgetComponentWidth();
    int XgetComponentHeight();

    void XsetComponentSize (int newWidth, int newHeight);
    void XsetComponentWidth (int newWidth);
    void XsetComponentHeight (int newHeight);
    void XsetComponentPosition (int newX, int newY);
    void XsetComponentSizeAndPosition (int newX, int newY, int newWidth, int newHeight);

    /** Takes all four bounds from the model (size raised to the minima). */
    void XobtainSizePositionFromDataModel();

    /** Writes the bounds, size raised to the minima, into the model. */
    void XupdateSizePositionToDataModel();

    /** Shows the four corner thumbs on the editor's canvas (keeping those that
        exist) or deletes them. Without an editor nothing is shown. */
    void XsetThumbsVisible (bool show);

    /** Moves the thumbs to the corners. */
    void XplaceThumbs();

    //==============================================================================
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** The body (the clip only, unless the clip reaches a corner), then the
        selection frame or else the border. Nothing without a sizable model. */
    void paint (juce::Graphics& g) override;

    //==============================================================================
    juce::Colour getComponentColour() const noexcept       { return componentColour; }
    juce::Colour getBorderColour() const noexcept          { return borderColour; }
    juce::Colour getTextColour() const noexcept            { return textColour; }
    bool isMoving() const noexcept                         { return moving; }

    /** The thumb of a corner (thumb types 0 to 3), or null. */
    XGUIThumb* getThumb (int corner) const;

    static constexpr int thumbSize = 8;

protected:
    /** The model as a sizable component, or null. */
    XSizableComponent* getSizableModel() const;

    /** Where painting has got to: each layer adds what it drew. */
    int textTop = 0;

    juce::Colour getFillColour() const noexcept             { return fillColour; }
    void setFillColour (juce::Colour colour) noexcept       { fillColour = colour; }

    /** A transparent colour draws no border. */
    void setBorderColour (juce::Colour colour) noexcept     { borderColour = colour; }
    void setRadialFill (bool radial, juce::Colour outerColour) noexcept
    {
        radialFill = radial;
        secondFillColour = outerColour;
    }

    /** Clears the position and size flags: for subclasses that their view places. */
    void keepBoundsOutOfModel() noexcept                   { positionInModel = sizeInModel = false; }

    int minimumWidth = 10, maximumWidth = 3000;
    int minimumHeight = 10, maximumHeight = 3000;

private:
    bool hasBoundsInModel() const noexcept                 { return positionInModel || sizeInModel; }
    int atLeastMinimumWidth (int w) const noexcept         { return juce::jmax (w, minimumWidth); }
    int atLeastMinimumHeight (int h) const noexcept        { return juce::jmax (h, minimumHeight); }
    juce::Rectangle<int> getThumbArea (int corner);
    void readColoursFromModel (const XSizableComponent& sizable);
    void logNullModel (const char* operation) const;

    bool positionInModel;
    bool sizeInModel;
    int x = 0, y = 0, width = 0, height = 0;

    bool radialFill = false;
    juce::Colour fillColour, borderColour, secondFillColour;
    bool moving = false;
    juce::Colour componentColour, textColour;
    int moveStartX = 0, moveStartY = 0, moveStartWidth = 0, moveStartHeight = 0;
    std::array<std::unique_ptr<XGUIThumb>, 4> thumbs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUISizableComponent)
};

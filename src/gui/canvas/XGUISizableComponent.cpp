/*
 * Keeps the bounds of a canvas object in step in three places: its own fields, the data model and
 * the component on screen. Mouse and thumb gestures change nothing directly; they are reported to
 * the listeners. A move runs through XbeginMove, which stores the starting bounds, XmoveBy, which
 * applies a total distance to them, and XendMove, which compares and clears them. Four corner
 * thumbs are created on selection and live on the editor's canvas, so they are placed in canvas
 * coordinates.
 */
#include "gui/canvas/XGUISizableComponent.h"

#include "foundation/XLog.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIStyle.h"
#include "model/XSharedConstantTables.h"
#include "model/XSizableComponent.h"

namespace
{
    const juce::Colour selectedFrameColour { 0xFFFFA500 };
    const juce::Colour highlightedFrameColour { 0xFFFF0000 };
    const juce::Colour thumbColour { 0xFFFF0000 };

    /** A colour name of a model file: the transparent names and the empty
        name give transparent black, a name the library does not know the
        fallback. */
    juce::Colour colourFromName (const juce::String& name, juce::Colour fallback)
    {
        using namespace XSharedConstants;

        // An empty name has to be caught here, because the library lookup would answer it with the
        // fallback, an opaque default instead of no colour.
        if (name.isEmpty() || name == XtransparentBlack || name == XtransparentWhite || name == Xtransparent)
            return juce::Colours::transparentBlack;

        return juce::Colours::findColourForName (name, fallback);
    }

    bool isTransparent (juce::Colour colour) noexcept
    {
        // Compares with the two library constants exactly; another colour with zero alpha does not
        // count as transparent here.
        return colour == juce::Colours::transparentBlack || colour == juce::Colours::transparentWhite;
    }
}

// Without a model the position and size live in the fields alone, and the getters then never ask
// for one.
XGUISizableComponent::XGUISizableComponent (XComponent* dataModel)
    : XGUIComponent (dataModel),
      positionInModel (dataModel != nullptr),
      sizeInModel (dataModel != nullptr)
{
}

XGUISizableComponent::~XGUISizableComponent() = default;

//==============================================================================
void XGUISizableComponent::XobjectInitialize()
{
    setEnabled (true);
    setVisible (true);

    const auto& style = XGUIStyle::getColours();
    componentColour = style.defaultComponent;
    borderColour = style.defaultBorder;
    textColour = style.defaultText;
    moveStartX = moveStartY = moveStartWidth = moveStartHeight = 0;
    moving = false;
    // A larger minimum set beforehand survives: 40 stays 40, while 4 becomes 10. This has to come
    // before the sizes are read, as they are held to these minimums.
    minimumWidth = juce::jmax (minimumWidth, 10);
    minimumHeight = juce::jmax (minimumHeight, 10);
    radialFill = false;
    fillColour = style.defaultFill;
    secondFillColour = style.defaultSecondFill;

    if (auto* sizable = getSizableModel())
    {
        x = sizable->getX();
        y = sizable->getY();
        width = atLeastMinimumWidth (sizable->getWidth());
        height = atLeastMinimumHeight (sizable->getHeight());

        // A model size below the minimum is corrected in the model too, so that both sides agree
        // from the start.
        if (width != sizable->getWidth() || height != sizable->getHeight())
            XupdateSizePositionToDataModel();

        readColoursFromModel (*sizable);
    }
    else
    {
        x = y = 0;
        width = minimumWidth;
        height = minimumHeight;
    }

    for (auto& thumb : thumbs)
        thumb.reset();

    XGUIComponent::XobjectInitialize();
}

//==============================================================================
void XGUISizableComponent::XtriggerContainerAutoSelectNewComponent (bool shouldSelect)
{
    // This and the triggers below only pass a request to the listeners. The object's own selection
    // state changes in XsetSelected, not here.
    callListeners ([shouldSelect] (XGUIComponentListener& l) { l.XguiAutoSelectNewComponentRequestHandler (shouldSelect); });
}

void XGUISizableComponent::XtriggerContainerMultiObjectUndo (bool shouldOpen)
{
    callListeners ([shouldOpen] (XGUIComponentListener& l) { l.XguiMultiObjectUndoRequestHandler (shouldOpen); });
}

void XGUISizableComponent::XtriggerSelectRequest()
{
    callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentSelectRequestHandler (this); });
}

void XGUISizableComponent::XtriggerToggleSelectRequest()
{
    callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentToggleSelectRequestHandler (this); });
}

void XGUISizableComponent::XtriggerSelectionChangeBegin()
{
    callListeners ([] (XGUIComponentListener& l) { l.XguiSelectionChangeBeginHandler(); });
}

void XGUISizableComponent::XtriggerMultipleSelectRequest()
{
    callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentMultipleSelectRequestHandler (this); });
}

void XGUISizableComponent::XtriggerSelectionChangeEnd()
{
    callListeners ([] (XGUIComponentListener& l) { l.XguiSelectionChangeEndHandler(); });
}

void XGUISizableComponent::XtriggerDeSelectRequest()
{
    callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentDeSelectRequestHandler (this); });
}

//==============================================================================
void XGUISizableComponent::XrefreshFromDataModel()
{
    // The fields must be filled before they are used as bounds. Thumbs stay where they are;
    // XrefreshDisplay is the call that places them.
    XobtainDataFromModel();
    setBounds (x, y, width, height);
}

void XGUISizableComponent::XhideThumbs()
{
    // Deletes the thumbs, whereas XbeginMove merely makes them invisible.
    XsetThumbsVisible (false);
}

void XGUISizableComponent::XrefreshDisplay()
{
    setBounds (x, y, width, height);
    XplaceThumbs();
    repaint();
}

XBaseObject* XGUISizableComponent::XgetOwningContainer()
{
    if (auto* cached = XGUIComponent::XgetOwningContainer())
        return cached;

    // The parent is looked up on first need. While there is no parent the result stays null, and a
    // later call tries again.
    cacheOwningContainer (XgetParentObject());
    return XGUIComponent::XgetOwningContainer();
}

void XGUISizableComponent::XsetSelected (bool shouldBeSelected)
{
    // Compared before the base call, which takes over the new state; afterwards the two would be
    // equal and the thumbs, the cursor and the frame would never change.
    const bool changed = shouldBeSelected != XisSelected();
    XGUIComponent::XsetSelected (shouldBeSelected);

    if (! changed)
        return;

    XsetThumbsVisible (shouldBeSelected);
    setMouseCursor (shouldBeSelected ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                     : juce::MouseCursor::NormalCursor);
    repaint();
}

void XGUISizableComponent::XsetHighlighted (bool shouldBeHighlighted)
{
    // As in XsetSelected, the old state has to be read before the base call replaces it.
    const bool changed = shouldBeHighlighted != isHighlighted();
    XGUIComponent::XsetHighlighted (shouldBeHighlighted);

    if (changed)
        repaint();
}

void XGUISizableComponent::XsetMarked (bool shouldBeMarked)
{
    const bool changed = shouldBeMarked != isMarked();
    XGUIComponent::XsetMarked (shouldBeMarked);

    if (changed)
        repaint();
}

// Widens running totals that the caller has seeded, so none of the eight pointers may be null. The
// shrink values are zero or negative and the one nearest zero wins: with a minimum of 10, widths
// of 50 and 30 give -40 and -20, and the result -20 is what the narrowest member can still lose.
void XGUISizableComponent::XcollectGroupBounds (int* minX, int* minY, int* maxRight, int* maxBottom,
                                                int* widthRoom, int* heightRoom, int* widthShrink, int* heightShrink)
{
    const int left = XgetComponentX(), top = XgetComponentY();
    const int w = XgetComponentWidth(), h = XgetComponentHeight();

    *minX = juce::jmin (*minX, left);
    *minY = juce::jmin (*minY, top);
    *maxRight = juce::jmax (*maxRight, left + w);
    *maxBottom = juce::jmax (*maxBottom, top + h);
    *widthRoom = juce::jmax (*widthRoom, maximumWidth - w);
    *heightRoom = juce::jmax (*heightRoom, maximumHeight - h);
    *widthShrink = juce::jmax (*widthShrink, minimumWidth - w);
    *heightShrink = juce::jmax (*heightShrink, minimumHeight - h);
}

// Expects left <= right and top <= bottom. Edges are inclusive, so a band that ends exactly on the
// object's border touches it. The result tells whether the band hit, not whether a listener
// selected the object.
bool XGUISizableComponent::XselectByRectangle (int left, int top, int right, int bottom, bool fullyInside)
{
    const int cx = XgetComponentX(), cy = XgetComponentY();
    const int cr = cx + XgetComponentWidth(), cb = cy + XgetComponentHeight();

    const auto within = [] (int value, int low, int high) { return value >= low && value <= high; };

    bool hit = left <= cx && top <= cy && cr <= right && cb <= bottom;

    if (! hit && ! fullyInside)
    {
        const bool verticalSpansOverlap = top <= cb && bottom >= cy;
        const bool horizontalSpansOverlap = left <= cr && right >= cx;

        // A band edge must run through the object's span on one axis while the spans overlap on
        // the other. For an object from 0, 0 to 100, 50, a band from -10 to 200 across and 20 to
        // 30 down has neither side edge inside, but its top edge is, so it hits.
        hit = ((within (left, cx, cr) || within (right, cx, cr)) && verticalSpansOverlap)
           || ((within (top, cy, cb) || within (bottom, cy, cb)) && horizontalSpansOverlap);
    }

    if (hit)
        XtriggerMultipleSelectRequest();

    return hit;
}

//==============================================================================
void XGUISizableComponent::XbeginMove()
{
    // Read through the getters, so a model that holds the bounds supplies the start.
    moveStartX = XgetComponentX();
    moveStartY = XgetComponentY();
    moveStartWidth = XgetComponentWidth();
    moveStartHeight = XgetComponentHeight();

    // Hidden, not deleted: the thumb that started the move still takes its drag.
    for (auto& thumb : thumbs)
        if (thumb != nullptr)
            thumb->setVisible (false);

    moving = true;
}

void XGUISizableComponent::XendMove()
{
    // The comparison must come before the start values are cleared below. A press and release
    // without movement leaves the model unmodified.
    if (auto* sizable = getSizableModel())
        if (XgetComponentX() != moveStartX || XgetComponentY() != moveStartY
            || XgetComponentWidth() != moveStartWidth || XgetComponentHeight() != moveStartHeight)
            sizable->XsetModified (true);

    moving = false;
    moveStartX = moveStartY = moveStartWidth = moveStartHeight = 0;
    // The moving flag is already off, so the repaint that follows shows the object in its resting
    // look. Thumbs hidden by XbeginMove are reused, not created again.
    XsetThumbsVisible (true);
    XplaceThumbs();
    repaint();
    XupdateDataModel();
}

void XGUISizableComponent::XmoveBy (int dx, int dy, int dw, int dh, bool apply)
{
    // The distances count from the start of the move, not from the last call: from x = 100, calls
    // with 5 and then 8 end at 108, not 113. XbeginMove must have run first.
    if (apply)
        XsetComponentSizeAndPosition (moveStartX + dx, moveStartY + dy, moveStartWidth + dw, moveStartHeight + dh);
}

void XGUISizableComponent::XperformThumbAction (int thumbType, int action, double dx, double dy, int)
{
    const auto tell = [this] (int mx, int my, int mw, int mh)
    {
        callListeners ([=] (XGUIComponentListener& l) { l.XguiMoveByHandler (mx, my, mw, mh); });
    };

    switch (action)
    {
        case XGUIThumb::start:
            callListeners ([] (XGUIComponentListener& l) { l.XguiMoveBeginHandler(); });
            return;

        case XGUIThumb::end:
            callListeners ([] (XGUIComponentListener& l) { l.XguiMoveEndHandler(); });
            return;

        case XGUIThumb::moveBy:
        {
            // Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2.
            const int ix = (int) dx, iy = (int) dy;

            switch (thumbType)
            {
                // Where a corner moves an edge at the left or top, position and size change by
                // opposite amounts so that the far edge stays put: x = 100 and width 50 dragged by
                // 10 give 110 and 40, with the right edge still at 150.
                case XGUIThumb::topLeft:       tell (ix, iy, -ix, -iy); return;
                case XGUIThumb::topRight:      tell (0, iy, ix, -iy);   return;
                case XGUIThumb::bottomLeft:    tell (ix, 0, -ix, iy);   return;
                case XGUIThumb::bottomRight:   tell (0, 0, ix, iy);     return;
                default:
                    XUtility::XlogMessageString (XUtility::XlogError,
                                                 "XGUISizableComponent->XperformThumbAction : Invalid Thumb type:"
                                                     + juce::String (thumbType));
                    return;
            }
        }

        default:
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XGUISizableComponent->XperformThumbAction : Invalid Thumb action:"
                                             + juce::String (action));
            return;
    }
}

// Writes the fields as they are and passes over a missing model silently;
// XupdateSizePositionToDataModel applies the minimums and logs.
void XGUISizableComponent::XupdateDataModel()
{
    if (auto* sizable = getSizableModel())
    {
        sizable->setPosition (x, y);
        sizable->setSize (width, height);
    }
}

void XGUISizableComponent::XobtainDataFromModel()
{
    auto* sizable = getSizableModel();

    if (sizable == nullptr)
        return;

    // Size and position are taken separately, each only when the model holds it; otherwise the
    // object's own value stays.
    if (sizeInModel)
    {
        width = sizable->getWidth();
        height = sizable->getHeight();
    }

    if (positionInModel)
    {
        x = sizable->getX();
        y = sizable->getY();
    }

    width = atLeastMinimumWidth (width);
    height = atLeastMinimumHeight (height);
    readColoursFromModel (*sizable);

    // Raising a size to the minimum would leave the model with the smaller one, so the corrected
    // size goes back.
    if (sizeInModel && (width != sizable->getWidth() || height != sizable->getHeight()))
        XupdateSizePositionToDataModel();
}

void XGUISizableComponent::XhandleChildMouseEvent (int, const juce::MouseEvent&) {}

//==============================================================================
int XGUISizableComponent::XgetComponentX()
{
    // An object that keeps its own position answers from the field; otherwise the model is asked
    // each time, and a missing one gives 0 and a log line.
    if (! positionInModel)
        return x;

    if (auto* sizable = getSizableModel())
        return sizable->getX();

    logNullModel ("XgetComponentX");
    return 0;
}

int XGUISizableComponent::XgetComponentY()
{
    if (! positionInModel)
        return y;

    if (auto* sizable = getSizableModel())
        return sizable->getY();

    logNullModel ("XgetComponentY");
    return 0;
}

int XGUISizableComponent::XgetComponentWidth()
{
    if (! sizeInModel)
        return width;

    // The minimum is applied to the answer without touching the model: a stored width of 4 with a
    // minimum of 10 reads as 10.
    if (auto* sizable = getSizableModel())
        return atLeastMinimumWidth (sizable->getWidth());

    logNullModel ("XgetComponentWidth");
    return 0;
}

int XGUISizableComponent::XgetComponentHeight()
{
    if (! sizeInModel)
        return height;

    if (auto* sizable = getSizableModel())
        return atLeastMinimumHeight (sizable->getHeight());

    logNullModel ("XgetComponentHeight");
    return 0;
}

void XGUISizableComponent::XsetComponentSize (int newWidth, int newHeight)
{
    // The fields take the new size even when the model turns out to be missing; the component on
    // screen then keeps its old bounds.
    width = atLeastMinimumWidth (newWidth);
    height = atLeastMinimumHeight (newHeight);

    if (! hasBoundsInModel())
    {
        setBounds (x, y, width, height);
        return;
    }

    auto* sizable = getSizableModel();

    if (sizable == nullptr)
    {
        logNullModel ("XsetComponentSize");
        return;
    }

    sizable->setSize (width, height);
    // The position comes from the model instead of the fields, so a resize cannot put the object
    // back at an outdated place.
    setBounds (sizable->getX(), sizable->getY(), width, height);
}

void XGUISizableComponent::XsetComponentWidth (int newWidth)
{
    // The other dimension comes from its getter, so it keeps its present value while both go
    // through one setter.
    XsetComponentSize (atLeastMinimumWidth (newWidth), XgetComponentHeight());
}

void XGUISizableComponent::XsetComponentHeight (int newHeight)
{
    XsetComponentSize (XgetComponentWidth(), atLeastMinimumHeight (newHeight));
}

void XGUISizableComponent::XsetComponentPosition (int newX, int newY)
{
    x = newX;
    y = newY;

    if (hasBoundsInModel())
    {
        auto* sizable = getSizableModel();

        if (sizable == nullptr)
        {
            logNullModel ("XsetComponentPosition");
            return;
        }

        sizable->setPosition (x, y);
        // The size is read again from the model, because setBounds below needs all four values and
        // the fields may lag behind.
        width = atLeastMinimumWidth (sizable->getWidth());
        height = atLeastMinimumHeight (sizable->getHeight());
    }
    else
    {
        width = atLeastMinimumWidth (width);
        height = atLeastMinimumHeight (height);
    }

    setBounds (x, y, width, height);

    // An object that is not selected normally has no thumbs to take along.
    if (XisSelected())
        XplaceThumbs();
}

void XGUISizableComponent::XsetComponentSizeAndPosition (int newX, int newY, int newWidth, int newHeight)
{
    x = newX;
    y = newY;
    width = atLeastMinimumWidth (newWidth);
    height = atLeastMinimumHeight (newHeight);

    if (hasBoundsInModel())
    {
        auto* sizable = getSizableModel();

        if (sizable == nullptr)
        {
            logNullModel ("XsetComponentSizeAndPosition");
            return;
        }

        sizable->setPosition (x, y);
        sizable->setSize (width, height);
    }

    // Thumbs are not placed here: during a move they are hidden, and XendMove places them once at
    // the end.
    setBounds (x, y, width, height);
}

void XGUISizableComponent::XobtainSizePositionFromDataModel()
{
    auto* sizable = getSizableModel();

    if (sizable == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XGUIComponent->XobtainSizePositionFromDataModel : Null data model");
        return;
    }

    // Takes position and size alike, whichever of them the object normally keeps itself. Unlike
    // XobtainDataFromModel it leaves the colours alone and does not write a raised size back.
    x = sizable->getX();
    y = sizable->getY();
    width = atLeastMinimumWidth (sizable->getWidth());
    height = atLeastMinimumHeight (sizable->getHeight());
    setBounds (x, y, width, height);
}

void XGUISizableComponent::XupdateSizePositionToDataModel()
{
    auto* sizable = getSizableModel();

    if (sizable == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XGUIComponent->XupdateSizePositionToDataModel : Null data model");
        return;
    }

    sizable->setPosition (x, y);
    sizable->setSize (atLeastMinimumWidth (width), atLeastMinimumHeight (height));
}

//==============================================================================
void XGUISizableComponent::XsetThumbsVisible (bool show)
{
    if (! show)
    {
        // Deleting a thumb takes it off the canvas.
        for (auto& thumb : thumbs)
            thumb.reset();

        return;
    }

    // The thumbs need the editor's canvas as their parent, so an object outside an editor gets
    // none.
    auto* editor = dynamic_cast<XCanvasEditor*> (XgetOwningContainer());

    if (editor == nullptr)
        return;

    // The index doubles as the thumb type: getThumbArea compares it with the corner names, so the
    // array must follow their numbering.
    for (int corner = 0; corner < (int) thumbs.size(); ++corner)
    {
        auto& thumb = thumbs[(size_t) corner];

        // A thumb kept from before the move may be the one handling this gesture.
        if (thumb == nullptr)
            thumb = std::make_unique<XGUIThumb> (corner, thumbColour, thumbSize, thumbSize, this);

        const auto area = getThumbArea (corner);
        // Placed before it is shown, so that it does not appear at an old position first. Adding
        // it again also makes a thumb visible that a move had hidden.
        thumb->XsetThumbPosition (area.getX(), area.getY());
        editor->getCanvasComponent().addAndMakeVisible (*thumb);
    }
}

void XGUISizableComponent::XplaceThumbs()
{
    for (int corner = 0; corner < (int) thumbs.size(); ++corner)
    {
        if (auto& thumb = thumbs[(size_t) corner])
        {
            const auto area = getThumbArea (corner);
            thumb->XsetThumbPosition (area.getX(), area.getY());
        }
    }
}

XGUIThumb* XGUISizableComponent::getThumb (int corner) const
{
    return juce::isPositiveAndBelow (corner, (int) thumbs.size()) ? thumbs[(size_t) corner].get() : nullptr;
}

juce::Rectangle<int> XGUISizableComponent::getThumbArea (int corner)
{
    const int left = XgetComponentX(), top = XgetComponentY();
    // Thumbs sit inside the corners: for left 100, width 50 and a thumb size of 6, the right-hand
    // ones start at 144 and end on the object's edge at 150.
    const int right = left + XgetComponentWidth() - thumbSize, bottom = top + XgetComponentHeight() - thumbSize;
    const bool isRight = corner == XGUIThumb::topRight || corner == XGUIThumb::bottomRight;
    const bool isBottom = corner == XGUIThumb::bottomLeft || corner == XGUIThumb::bottomRight;

    return { isRight ? right : left, isBottom ? bottom : top, thumbSize, thumbSize };
}

//==============================================================================
void XGUISizableComponent::mouseDown (const juce::MouseEvent& event)
{
    // The right button selects the object before the menu opens, and returns without starting a
    // move.
    if (event.mods.isRightButtonDown())
    {
        callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentSelectRequestHandler (this); });
        showPopupMenu (juce::PopupMenu::Options().withMousePosition());
        return;
    }

    if (! event.mods.isLeftButtonDown())
        return;

    if (event.mods.isCtrlDown())
        callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentToggleSelectRequestHandler (this); });
    else
        callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentSelectRequestHandler (this); });

    // Sent after the selection request, so that the listeners have dealt with the selection before
    // the move starts.
    callListeners ([] (XGUIComponentListener& l) { l.XguiMoveBeginHandler(); });
}

void XGUISizableComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    // The whole distance since the press, which is the form XmoveBy works with; a skipped drag
    // event therefore costs nothing.
    const auto offset = event.position - event.mouseDownPosition;
    const int dx = juce::roundToInt (offset.x), dy = juce::roundToInt (offset.y);
    callListeners ([dx, dy] (XGUIComponentListener& l) { l.XguiMoveByHandler (dx, dy, 0, 0); });
}

void XGUISizableComponent::mouseUp (const juce::MouseEvent& event)
{
    // The library still reports the released button in this event. The end is sent after a plain
    // click too, matching the begin sent by mouseDown.
    if (event.mods.isLeftButtonDown())
        callListeners ([] (XGUIComponentListener& l) { l.XguiMoveEndHandler(); });
}

void XGUISizableComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentOpenRequestHandler (this); });
}

//==============================================================================
void XGUISizableComponent::paint (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    // Reset before the early return, because derived classes advance it while drawing below the
    // body and would otherwise continue from the last paint.
    textTop = 0;

    if (getSizableModel() == nullptr)
        return;

    int w = width, h = height;

    if (hasBoundsInModel())
    {
        w = XgetComponentWidth();
        h = XgetComponentHeight();
    }

    // True when the area to redraw reaches within 5 pixels of a side edge and of the top or
    // bottom. For 100 by 60, a clip from 40, 20 to 60, 30 is outside the zone, and so is a
    // full-width strip from 20 to 50; one reaching below 55 at the side is inside.
    const bool inCornerZone = (clip.getX() < 5 || clip.getRight() > w - 5)
                           && (clip.getY() < 5 || clip.getBottom() > h - 5);
    const juce::Rectangle<float> body (0.0f, 0.0f, (float) w, (float) h);

    if (! isTransparent (fillColour))
    {
        if (radialFill)
            g.setGradientFill (juce::ColourGradient (fillColour, (float) (w / 2), (float) (h / 2),
                                                     secondFillColour, 0.0f, (float) h, true));
        else
            g.setColour (fillColour);

        // Rounding matters where a corner is redrawn; elsewhere filling just the clip gives the
        // same pixels for less work.
        if (inCornerZone)
            g.fillRoundedRectangle (body, 5.0f);
        else
            g.fillRect (clip);
    }

    if (inCornerZone && (XisSelected() || isHighlighted()))
    {
        // Selection takes precedence over the highlight, and the frame replaces the border.
        g.setColour (XisSelected() ? selectedFrameColour : highlightedFrameColour);
        g.drawRoundedRectangle (body, 5.0f, 5.0f);
        return;
    }

    if (isTransparent (borderColour))
        return;

    const bool clipStrictlyInside = clip.getX() > 0 && clip.getY() > 0 && clip.getRight() < w && clip.getBottom() < h;

    // Such a clip lies away from the edges, so there is no border to redraw.
    if (! inCornerZone && clipStrictlyInside)
        return;

    g.setColour (borderColour);
    // Drawn 1 pixel in, so that the full width of the line falls inside the component.
    g.drawRoundedRectangle (body.reduced (1.0f), 3.0f, 1.0f);
}

//==============================================================================
XSizableComponent* XGUISizableComponent::getSizableModel() const
{
    // Null both when there is no model and when the model is of another kind; callers treat the
    // two alike.
    return dynamic_cast<XSizableComponent*> (XgetDataModel());
}

void XGUISizableComponent::readColoursFromModel (const XSizableComponent& sizable)
{
    const auto& style = XGUIStyle::getColours();
    // An unknown name falls back to the style's default, while an empty one becomes transparent.
    // The two fill colours are not read from the model and keep what they were given.
    componentColour = colourFromName (sizable.getComponentColour(), style.defaultComponent);
    borderColour = colourFromName (sizable.getBorderColour(), style.defaultBorder);
    textColour = colourFromName (sizable.getTextColour(), style.defaultText);
}

void XGUISizableComponent::logNullModel (const char* operation) const
{
    XUtility::XlogMessageString (XUtility::XlogError,
                                 juce::String ("XGUISizableComponent->") + operation + " : Null data model");
}

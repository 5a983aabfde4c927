/*
 * Draws the movable parts and buttons of dial and slider widgets and reports their use to the
 * owner. The kind chooses cursor, hit area and picture, while the owner supplies size, position,
 * fraction and colours. In mouseDown the menu click is handled first, then Ctrl, and both go to
 * the owner's own gestures; a plain left press starts a thumb drag. Its distances pass through the
 * drag helper and return in XfilteredMouseEvent, to be divided by the drag scale and sent to
 * XperformThumbAction. The release ends the drag before it is reported.
 */
#include "gui/views/XControlSliderThumb.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XLog.h"
#include "gui/canvas/XGUIDragableComponent.h"
#include "gui/canvas/XGUIStyle.h"

namespace
{
    enum ThumbAction { pressAction = 0, releaseAction = 1, dragAction = 2 };
    // Kinds of event passed to XhandleChildMouseEvent, a separate numbering from ThumbAction: a
    // press is 1 here but 0 there.
    enum ChildMouseEvent { childUp = 0, childDown = 1, childDrag = 3 };

    const juce::Colour darkGrey { 0xFF555555 };
    const juce::Colour darkSlateGrey { 0xFF2F4F4F };
    const juce::Colour pointerGreen { 0xFF008000 };

    /** The text-dial bar moves eight times more finely than the others. */
    constexpr int textDialScaleFactor = 8;
}

XControlSliderThumb::XControlSliderThumb (int kindToUse, XGUISizableComponent* ownerToUse, bool isReadOnly)
    : kind (kindToUse), owner (ownerToUse), readOnly (isReadOnly)
{
    // Reverses two defaults of JUCE drawables, which ignore clicks and paint outside their bounds
    // unclipped.
    setInterceptsMouseClicks (true, false);
    setPaintingIsUnclipped (false);

    if (! isValidKind())
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlSliderThumb->XControlSliderThumb: Invalid thumb type!");
        return;
    }

    updateCursor();
}

bool XControlSliderThumb::isValidKind() const noexcept
{
    // The valid kinds form two separate ranges; a number between them is rejected. A new kind has
    // to lie inside one of them to be painted or pressed.
    return (kind >= verticalKnob && kind <= scaleTen) || (kind >= customVerticalKnob && kind <= customRotaryDial);
}

void XControlSliderThumb::updateCursor()
{
    using C = juce::MouseCursor;

    if (readOnly)
    {
        auto* stop = XGUIStyle::getStopCursor();
        // The stop cursor may be null, in which case the normal one is shown.
        setMouseCursor (stop != nullptr ? *stop : C (C::NormalCursor));
        return;
    }

    switch (kind)
    {
        case horizontalKnob:
        case compactDial:
        case customHorizontalKnob:   setMouseCursor (C::LeftRightResizeCursor); break;
        case upButton:
        case downButton:
        case scaleOne:
        case scaleFive:
        case scaleTen:               setMouseCursor (C::PointingHandCursor); break;
        default:                     setMouseCursor (C::UpDownResizeCursor); break;
    }
}

//==============================================================================
void XControlSliderThumb::setColours (juce::Colour knob, juce::Colour rail)
{
    knobColour = knob;
    railColour = rail;
    repaint();
}

void XControlSliderThumb::setThumbSize (int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;

    // The arrow path is in local coordinates and depends on the size, so it is rebuilt here but
    // not when the thumb moves.
    if (kind == upButton || kind == downButton)
        rebuildArrow();

    updateBounds();
}

void XControlSliderThumb::setThumbPosition (int newX, int newY)
{
    x = newX;
    y = newY;
    updateBounds();
}

void XControlSliderThumb::updateBounds()
{
    const juce::Parallelogram<float> wanted (juce::Rectangle<int> (x, y, width, height).toFloat());

    // The rectangle is replaced only when it differs, so repeated layouts with the same values do
    // no work.
    if (getRectangle() != wanted)
        setRectangle (wanted);
}

void XControlSliderThumb::setFraction (float newFraction)
{
    // Stored without a limit: the painting code expects 0 to 1.
    fraction = newFraction;
    repaint();
}

void XControlSliderThumb::setScaleSelected (bool isSelected)
{
    scaleSelected = isSelected;
    repaint();
}

void XControlSliderThumb::XsetNonControllable (bool isReadOnly)
{
    // The flag is stored before the kind is checked, so it changes even for an invalid kind, whose
    // cursor is left alone.
    readOnly = isReadOnly;

    if (! isValidKind())
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlSliderThumb->XsetNonControllable: Invalid thumb type!");
        return;
    }

    updateCursor();
}

void XControlSliderThumb::rebuildArrow()
{
    arrow.clear();

    // The old arrow is already cleared, so an empty button paints none.
    if (width <= 0 || height <= 0)
        return;

    // In a square in the middle of the button, 5 pixels in (less on a small
    // one): a narrow or a flat button still shows a whole arrow.
    const auto side = (float) juce::jmin (width, height);
    // A 40 by 24 button has side 24 and an inset of min(5, 6) = 5, which leaves a box 14 wide from
    // (13, 5). With side 12 the inset is 3 and the box 6 wide.
    const auto box = juce::Rectangle<float> (side, side).withCentre ({ (float) width / 2.0f, (float) height / 2.0f })
                                                         .reduced (juce::jmin (5.0f, side / 4.0f));

    if (kind == upButton)
        arrow.addTriangle (box.getX(), box.getBottom(), box.getCentreX(), box.getY(), box.getRight(), box.getBottom());
    else
        arrow.addTriangle (box.getX(), box.getY(), box.getCentreX(), box.getBottom(), box.getRight(), box.getY());
}

//==============================================================================
bool XControlSliderThumb::hitTest (int px, int py)
{
    if (kind != rotaryDial && kind != customRotaryDial)
        return true;

    // The corners around a dial's disc are no hit, so clicks there pass to what lies beneath.
    const auto radius = (float) getWidth() / 2.0f;
    return juce::Point<float> ((float) px, (float) py)
               .getDistanceFrom ({ (float) getWidth() / 2.0f, (float) getHeight() / 2.0f }) <= radius;
}

void XControlSliderThumb::paint (juce::Graphics& g)
{
    if (! isValidKind())
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlSliderThumb->paint: Invalid thumb type!");
        return;
    }

    const auto area = getLocalBounds().toFloat();

    switch (kind)
    {
        case verticalKnob:      paintKnob (g, false); break;
        case horizontalKnob:    paintKnob (g, true); break;
        case rotaryDial:        paintRotary (g, darkGrey, true); break;
        case customRotaryDial:  paintRotary (g, railColour, false); break;

        case textDialBar:
            g.setColour (pointerGreen);
            // The bar is 2 pixels high, so it travels over the height less 2. At height 102 and
            // fraction 0.25 its top is at 0.75 × 100 = 75; fraction 1 puts it at the top edge.
            g.fillRect (0.0f, (1.0f - fraction) * (area.getHeight() - 2.0f), area.getWidth(), 2.0f);
            break;

        case compactDial:
            if (pressed)
            {
                g.setColour (ControlThumbDrag::getPressedColour (dragScale));
                // The pressed colour fills the part up to the fraction: 20 pixels of 80 at 0.25.
                g.fillRect (0.0f, 0.0f, area.getWidth() * fraction, area.getHeight());
            }
            // Returns instead of breaking out, so that paintPressed does not cover the whole dial.
            return;

        case upButton:
        case downButton:
            g.setColour (darkSlateGrey);
            g.fillPath (arrow);
            break;

        case scaleOne:
        case scaleFive:
        case scaleTen:
            paintScaleButton (g);
            break;

        // The valid kinds left over are the custom ones other than the rotary dial; they use the
        // colours from setColours.
        default:
            g.setColour (knobColour);
            g.fillRoundedRectangle (area, 6.0f);
            g.setColour (railColour);
            g.drawRoundedRectangle (area.reduced (1.0f), 6.0f, 1.0f);
            break;
    }

    // Drawn last, over the picture of the kind.
    if (pressed)
        paintPressed (g);
}

void XControlSliderThumb::paintKnob (juce::Graphics& g, bool horizontal) const
{
    const float w = (float) getWidth(), h = (float) getHeight();

    g.setColour (darkGrey);
    g.fillRect (0.0f, 0.0f, 4.0f, h);
    g.fillRect (0.0f, 0.0f, w, 4.0f);
    g.fillRect (w - 1.0f, 0.0f, 1.0f, h);
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);

    g.setGradientFill (juce::ColourGradient (darkSlateGrey, 0.0f, 0.0f, juce::Colours::black, w, h, true));
    // Covers the middle and leaves the edge strips visible; the limits at 0 keep a tiny knob from
    // getting a negative size.
    g.fillRoundedRectangle (2.0f, 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f), 2.0f);

    // The bar starts 7 pixels in and stops 6 short of the far edge, hence the 13: a horizontal
    // knob 33 high gets a bar 20 high.
    g.setColour (juce::Colours::white);

    // The grip bar, where the knob has room for it.
    if (horizontal && h > 13.0f)
        g.fillRect (w / 2.0f - 2.0f, 7.0f, 4.0f, h - 13.0f);
    else if (! horizontal && w > 13.0f)
        g.fillRect (7.0f, h / 2.0f - 2.0f, w - 13.0f, 4.0f);
}

void XControlSliderThumb::paintRotary (juce::Graphics& g, juce::Colour discColour, bool gradientCentre) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The disc is a circle sized from the width alone, never below 17 - 4 = 13. A width of 48
    // gives 44.
    const float side = (float) juce::jmax (getWidth(), 17) - 4.0f;

    g.setColour (discColour);
    g.fillEllipse (2.0f, 2.0f, side, side);

    const juce::Rectangle<float> inner (8.0f, 8.0f, juce::jmax (0.0f, w - 16.0f), juce::jmax (0.0f, h - 16.0f));

    if (gradientCentre)
        g.setGradientFill (juce::ColourGradient (darkSlateGrey, inner.getX(), inner.getY(),
                                                 juce::Colours::black, inner.getRight(), inner.getBottom(), true));
    else
        g.setColour (knobColour);

    g.fillEllipse (inner);

    // The fraction sweeps 270 degrees, starting at -45. At 0.5 the angle is 90 degrees, so the dot
    // sits at the top centre.
    const auto angle = fraction * 1.5f * juce::MathConstants<float>::pi - juce::MathConstants<float>::pi / 4.0f;
    // Half the width less the dot's own 8 pixels, which keeps the dot inside: its left edge goes
    // at most to w - 8.
    const auto radius = (w - 8.0f) / 2.0f;
    g.setColour (pointerGreen);
    g.fillEllipse ((std::cos (angle) + 1.0f) * radius, (1.0f - std::sin (angle)) * radius, 8.0f, 8.0f);
}

void XControlSliderThumb::paintScaleButton (juce::Graphics& g) const
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (scaleSelected ? darkSlateGrey : juce::Colours::black);
    g.fillRoundedRectangle (area, 2.0f);

    const char* text = kind == scaleOne ? "1x" : (kind == scaleFive ? "5x" : "10x");
    // As high as the button lets it, and no wider than the button holds "10x".
    g.setColour (juce::Colours::white);
    // A button 20 wide and 16 high gives min(13, 11) = 11. The lower limit of 1 keeps the font
    // height positive on a very small button.
    g.setFont (juce::jmax (1.0f, juce::jmin ((float) getHeight() - 3.0f, (float) getWidth() * 0.55f)));
    TextFitting::draw (g, text, getLocalBounds(), juce::Justification::centred);
}

void XControlSliderThumb::paintPressed (juce::Graphics& g) const
{
    g.setColour (ControlThumbDrag::getPressedColour (dragScale));

    if (kind == rotaryDial || kind == customRotaryDial)
        g.fillEllipse (getLocalBounds().toFloat());
    else
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
}

//==============================================================================
void XControlSliderThumb::mouseDown (const juce::MouseEvent& event)
{
    if (owner == nullptr || ! isValidKind())
        return;

    // The widget's menu, also over a read-only thumb.
    if (XGUIDragableComponent::isMenuClick (event))
    {
        // Returns at once, without touching the drag state.
        owner->XhandleChildMouseEvent (childDown, event.getEventRelativeTo (owner));
        return;
    }

    // Set before the Ctrl check, so a Ctrl press changes the scale as well; mouseUp resets it. For
    // the text dial a click scale of 1 becomes 8, and 8 becomes 64.
    if (! readOnly)
        dragScale = ControlThumbDrag::getScaleForClicks (event.getNumberOfClicks())
                    * (kind == textDialBar ? textDialScaleFactor : 1);

    if (event.mods.isCtrlDown())
    {
        owner->XhandleChildMouseEvent (childDown, event.getEventRelativeTo (owner));
        return;
    }

    if (readOnly || ! event.mods.isLeftButtonDown())
        return;

    drag.begin();
    // mouseDrag and mouseUp go by this flag: a press handed to the owner does not set it, so it
    // does not begin a thumb drag.
    pressed = true;
    repaint();

    // Last: the owner may rebuild its children, this thumb among them.
    owner->XperformThumbAction (kind, pressAction, 0.0, 0.0, event.mods.isShiftDown() ? shiftPress : plainPress);
}

void XControlSliderThumb::mouseDrag (const juce::MouseEvent& event)
{
    if (owner == nullptr)
        return;

    // Ctrl is looked at on each event, not remembered from the press, and its drags go on even
    // over a read-only thumb.
    if (event.mods.isCtrlDown())
    {
        owner->XhandleChildMouseEvent (childDrag, event.getEventRelativeTo (owner));
        return;
    }

    if (readOnly || ! event.mods.isLeftButtonDown() || ! pressed)
        return;

    // Measured from the press point, so each move carries the whole distance so far.
    const auto offset = event.position - event.mouseDownPosition;
    drag.move (juce::roundToInt (offset.x), juce::roundToInt (offset.y));
}

void XControlSliderThumb::XfilteredMouseEvent (int eventKind, int dx, int dy, int, int)
{
    drag.delivered();

    // The read-only flag is tested again here, as XsetNonControllable can change it after the
    // press.
    if (readOnly || eventKind != ControlThumbDrag::moveAction || owner == nullptr)
        return;

    // The cast to double comes before the division, so small moves keep their fraction: 4 pixels
    // at scale 8 give 0.5.
    owner->XperformThumbAction (kind, dragAction, (double) dx / dragScale, (double) dy / dragScale, 0);
}

void XControlSliderThumb::mouseUp (const juce::MouseEvent& event)
{
    if (owner == nullptr)
        return;

    if (event.mods.isCtrlDown())
    {
        dragScale = 1;
        owner->XhandleChildMouseEvent (childUp, event.getEventRelativeTo (owner));
        return;
    }

    if (readOnly || ! event.mods.isLeftButtonDown() || ! pressed)
        return;

    // drag.end() can lead to this thumb being deleted, so the safe pointer is made first and
    // checked before a member is used.
    const SafePointer<XControlSliderThumb> self (this);
    drag.end();

    if (self == nullptr || owner == nullptr)
        return;

    // The state is reset before the owner is told, because nothing of the thumb should be needed
    // after that call.
    pressed = false;
    dragScale = 1;
    repaint();
    owner->XperformThumbAction (kind, releaseAction, 0.0, 0.0, 0);
}

void XControlSliderThumb::mouseDoubleClick (const juce::MouseEvent&)
{
    // JUCE sends this after the second release, so the owner has already seen that click as a
    // press and release. A handler is optional.
    if (onDoubleClick != nullptr && ! readOnly && owner != nullptr)
        onDoubleClick();
}

/*
 * Gestures become dial values here, and dial values become what the widget shows. A press stores
 * where a drag begins or, on an up or down button, sends a value at once; a drag adds its distance
 * to that start, and valueAt turns the position into a value for sendValue. Typed numbers and
 * chosen options end in sendValue too. The other way, refreshDisplay reads the value back from the
 * model and sets knobs, fractions and text, so the gesture itself never moves a thumb. Both
 * directions measure against track and thumbArea, which the layout must have set first.
 */
#include "gui/views/XGUIControlDialComponent.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "panels/XControlDialComponent.h"

namespace
{
    // A look without a name here takes the default branches below: its value label is refreshed,
    // but no thumb moves and no rail is painted.
    enum DialType
    {
        roundDial = 1, verticalSlider = 2, horizontalSlider = 3, textDial = 4, optionBoxDial = 7, compactDial = 8,
        customVerticalSlider = 9, customHorizontalSlider = 10, customRoundDial = 11, radioButton = 12
    };

    enum ThumbAction { pressAction = 0, releaseAction = 1, dragAction = 2 };
    enum ChildMouseEvent { childUp = 0, childDown = 1 };

    using Kind = XControlSliderThumb::Kind;

    // The test relies on the order of Kind: a new dial thumb must lie between the two ends to
    // reach pressThumb and dragThumb. Kind 17 lies between them but is left to the base class.
    bool isDialThumb (int kind)
    {
        return kind >= Kind::verticalKnob && kind <= Kind::customRotaryDial && kind != 17;
    }

    const juce::Colour radioVeil = juce::Colours::black.withAlpha (0.5f);
    const juce::Colour pressedTint = juce::Colour (0xFFFFC0CB).withAlpha (0.4f);
}

//==============================================================================
void XGUIControlDialComponent::sendValue (int value)
{
    // Nothing is redrawn here; a caller that needs the display to follow at once calls
    // XcontrolValueChanged afterwards.
    if (auto* dial = getDial())
        dial->XupdateNetworkDSPValue (value);
}

// Equal limits send the minimum; nothing divides by their difference.
int XGUIControlDialComponent::valueAt (double e, int r) const
{
    // Doubles keep the difference of two far apart int limits from overflowing. The cast drops the
    // fraction towards zero: limits 0 and 127 with e = 50 and r = 100 give 63.5, sent as 63. r
    // must not be zero, which dragThumb makes sure of.
    const double minimum = getEffectiveMinimum(), maximum = getEffectiveMaximum();

    if (maximum <= minimum)
        return getEffectiveMinimum();

    return (int) (minimum + (maximum - minimum) * e / r);
}

void XGUIControlDialComponent::XperformThumbAction (int thumbType, int action, double dx, double dy, int tag)
{
    auto* dial = getDial();

    if (dial == nullptr)
        return;

    if (! isDialThumb (thumbType))
    {
        XGUIControlComponent::XperformThumbAction (thumbType, action, dx, dy, tag);
        return;
    }

    switch (action)
    {
        case pressAction:
            pressThumb (thumbType);
            // Refreshes even when the press sent nothing, as on a read-only dial.
            XcontrolValueChanged (dial);
            break;

        case releaseAction:
            // A release sends no value of its own; the last drag has already done so. Unlike a
            // press or drag, it is also passed on to the base class.
            dragging = false;
            XGUIControlComponent::XperformThumbAction (thumbType, action, dx, dy, tag);
            XcontrolValueChanged (dial);
            break;

        case dragAction:
            dragThumb (thumbType, dx, dy);
            XcontrolValueChanged (dial);
            break;

        default:
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XGUIControlDialComponent->XperformThumbAction : Invalid Thumb action:" + juce::String (action));
            break;
    }
}

// Needs a dial: getDial() is used unchecked below, since XperformThumbAction has already returned
// when there is none.
void XGUIControlDialComponent::pressThumb (int kind)
{
    if (isReadOnly())
        return;

    // 64 bits hold both the span of two extreme int limits and its product with a pixel count.
    const juce::int64 minimum = getEffectiveMinimum(), maximum = getEffectiveMaximum();
    // jlimit needs its lower bound not above its upper one, hence the jmax. A value outside the
    // limits starts its drag from the nearer end.
    const juce::int64 current = juce::jlimit (minimum, juce::jmax (minimum, maximum), (juce::int64) getDial()->XgetValue());
    const juce::int64 span = maximum - minimum;

    switch (kind)
    {
        case Kind::verticalKnob:
        case Kind::horizontalKnob:
        case Kind::customVerticalKnob:
        case Kind::customHorizontalKnob:
            dragging = true;
            // The thumb's real position is taken because the knob travels with the value, while
            // thumbArea keeps the place the layout gave it.
            dragStartX = mainThumb != nullptr ? mainThumb->getX() : thumbArea.getX();
            dragStartY = mainThumb != nullptr ? mainThumb->getY() : thumbArea.getY();
            break;

        case Kind::rotaryDial:
        case Kind::customRotaryDial:
            dragging = true;
            // A round dial stays in place, so its start is worked out from the value, as a
            // distance below the top. With limits 0 to 100, value 25 and a track 80 high, that is
            // 75 × 80 / 100 = 60, plus the track's inset of 3. dragThumb takes the 3 off again, so
            // a drag of no distance gives 25 back.
            dragStartY = (int) (span > 0 ? (maximum - current) * track.getHeight() / span : 0) + 3;
            break;

        case Kind::textDialBar:
            dragging = true;
            // No inset is added here and dragThumb subtracts none; the two must also agree on the
            // height less 2.
            dragStartY = (int) (span > 0 ? (maximum - current) * (track.getHeight() - 2) / span : 0);
            break;

        case Kind::compactDial:
            dragging = true;
            // Measured from the left, where the minimum is, so dragging right raises the value.
            dragStartX = (int) (span > 0 ? (current - minimum) * track.getWidth() / span : 0);
            break;

        case Kind::upButton:
            // The sum is made in 64 bits before it is capped: 95 with a step of 1, a multiplier of
            // 10 and a maximum of 100 gives 105, sent as 100.
            sendValue ((int) juce::jmin (current + (juce::int64) stepMultiplier * getStep(), juce::jmax (minimum, maximum)));
            break;

        case Kind::downButton:
            sendValue ((int) juce::jmax (current - (juce::int64) stepMultiplier * getStep(), minimum));
            break;

        default:
        {
            // A scale button sends no value; it sets how many steps the next up or down press
            // takes. Kinds other than ten and five set one step.
            stepMultiplier = kind == Kind::scaleTen ? 10 : (kind == Kind::scaleFive ? 5 : 1);

            if (scaleButtons[0] != nullptr && scaleButtons[1] != nullptr && scaleButtons[2] != nullptr)
                for (auto& button : scaleButtons)
                    button->setScaleSelected (button->getKind() == kind);

            break;
        }
    }
}

// dx and dy count from the press, not from the previous drag event, because the stored start stays
// the same throughout the drag.
void XGUIControlDialComponent::dragThumb (int kind, double dx, double dy)
{
    // Without an accepted press there is no valid start, for example when the dial was read-only
    // at that moment.
    if (! dragging || isReadOnly())
        return;

    // p is the distance from the track's top or left edge, and r the length that p can cover.
    double p = 0.0;
    int r = 0;
    bool fromTop = false;

    switch (kind)
    {
        case Kind::verticalKnob:
        case Kind::customVerticalKnob:
            // The knob's own height is not part of its travel: a track of 100 with a knob of 20
            // leaves 80 pixels.
            r = track.getHeight() - thumbArea.getHeight();
            p = dragStartY + dy - 3;
            fromTop = true;
            break;

        case Kind::horizontalKnob:
        case Kind::customHorizontalKnob:
            r = track.getWidth() - thumbArea.getWidth();
            p = dragStartX + dx - 3;
            break;

        case Kind::rotaryDial:
        case Kind::customRotaryDial:
            r = track.getHeight();
            p = dragStartY + dy - 3;
            fromTop = true;
            break;

        case Kind::textDialBar:
            r = track.getHeight() - 2;
            p = dragStartY + dy;
            fromTop = true;
            break;

        case Kind::compactDial:
            r = track.getWidth();
            p = dragStartX + dx;
            break;

        default:
            return;
    }

    // A track of no length has no positions to drag to.
    if (r <= 0)
        return;

    // Clamping first lets the pointer leave the track without passing a limit. Vertical positions
    // are then turned round, as the maximum is at the top: r = 80 and p = 20 give 60 / 80 of the
    // range, or 75 for limits 0 to 100.
    p = juce::jlimit (0.0, (double) r, p);
    sendValue (valueAt (fromTop ? r - p : p, r));
}

//==============================================================================
void XGUIControlDialComponent::xcontrolMouseDown (const juce::MouseEvent&)
{
    if (isReadOnly())
        return;

    pressed = true;
    repaint();
}

void XGUIControlDialComponent::xcontrolMouseUp (const juce::MouseEvent&)
{
    if (isReadOnly())
        return;

    pressed = false;

    // The value sent is the button's own configured one, whatever the dial holds now.
    if (dialType == radioButton)
        sendValue (getConfiguredValue());

    repaint();
}

//==============================================================================
void XGUIControlDialComponent::labelTextChanged (juce::Label* label)
{
    auto* dial = getDial();

    if (dial == nullptr || label != valueLabel.get())
        return;

    announceOperating();
    const auto text = label->getText();

    if (! XUtility::XisNumberText (text))
    {
        // dontSendNotification keeps this correction from coming back as another edit.
        label->setText (dial->XgetDisplayText(), juce::dontSendNotification);
        return;
    }

    // The typed number is in the units shown to the user, so it is converted before being held to
    // the limits, which are in the dial's own units.
    const auto value = juce::jlimit (getEffectiveMinimum(), juce::jmax (getEffectiveMinimum(), getEffectiveMaximum()),
                                     dial->XconvertRealToValue (text.getDoubleValue()));

    if (value != dial->XgetValue())
        sendValue (value);

    XcontrolValueChanged (dial);
}

void XGUIControlDialComponent::editorShown (juce::Label*, juce::TextEditor& editor)
{
    if (auto* dial = getDial())
        editor.applyFontToAllText (juce::Font (juce::jlimit (0.1f, 10000.0f, (float) dial->getFontSize())));

    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, getTextColour());
    editor.setColour (juce::TextEditor::highlightColourId, getTextColour());
    // setColour affects only text entered later; the text already in the editor needs this call.
    editor.applyColourToAllText (getTextColour());
}

void XGUIControlDialComponent::editorHidden (juce::Label*, juce::TextEditor&)
{
    // Makes the next refreshValueLabel write the label even if the value is unchanged. Otherwise a
    // number typed above the maximum, on a dial already at its maximum, would stay on show.
    lastShownValue = nothingShown;
}

void XGUIControlDialComponent::XclickableLabelPressed (const juce::MouseEvent& event)
{
    // A menu click goes through on a read-only dial too. The event is converted from the label's
    // coordinates to the widget's.
    if ((event.mods.isCtrlDown() && ! isReadOnly()) || isMenuClick (event))
        XhandleChildMouseEvent (childDown, event.getEventRelativeTo (this));
}

void XGUIControlDialComponent::XclickableLabelClicked (const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown() && ! isReadOnly())
        XhandleChildMouseEvent (childUp, event.getEventRelativeTo (this));
}

void XGUIControlDialComponent::comboBoxChanged (juce::ComboBox* box)
{
    const int id = box->getSelectedId();

    // Id 0 is the combo box's sign for no selection.
    if (id == tooManyItemsID || id == 0 || isReadOnly())
        return;

    announceOperating();

    const juce::int64 minimum = getEffectiveMinimum();
    // Item ids start at 1 for the minimum, as 0 is reserved: with a minimum of -5, id 1 is -5 and
    // id 6 is 0. showOption uses the reverse sum, so the two must change together.
    auto value = (juce::int64) id + minimum - 1;

    if (value >= minimum)
        value = juce::jmin (value, (juce::int64) getEffectiveMaximum());

    sendValue ((int) value);
    repaint();
}

//==============================================================================
void XGUIControlDialComponent::XcontrolValueChanged (XControlBaseComponent* component)
{
    XGUIControlComponent::XcontrolValueChanged (component);
    refreshDisplay();
}

void XGUIControlDialComponent::refreshDisplay()
{
    auto* dial = getDial();

    if (dial == nullptr)
        return;

    // Raising the maximum to at least the minimum keeps jlimit valid and the span from being
    // negative.
    const int minimum = getEffectiveMinimum(), maximum = juce::jmax (minimum, getEffectiveMaximum());
    const int shown = juce::jlimit (minimum, maximum, dial->XgetValue());
    const juce::int64 span = (juce::int64) maximum - minimum;
    const double fraction = span > 0 ? ((double) shown - minimum) / (double) span : 0.0;

    // Where a knob stands, in whole pixels from the track's start.
    const auto offset = [&] (int room, bool fromMaximum)
    {
        // Multiplying before dividing keeps the precision: room 80 and value 75 of 0 to 100,
        // measured from the maximum, give 80 × 25 / 100 = 20. With equal limits the knob rests at
        // the minimum end, the bottom or the left.
        return span > 0 ? (int) ((juce::int64) room * (fromMaximum ? maximum - (juce::int64) shown : shown - (juce::int64) minimum) / span)
                        : (fromMaximum ? room : 0);
    };

    if (dialType == optionBoxDial)
    {
        // The box is touched only when the value changed or when resized() reset shownPosition.
        if (optionBox != nullptr && (shownPosition == noPosition || shown != shownPosition))
        {
            shownPosition = shown;
            showOption (shown);
        }

        return;
    }

    // The radio button needs no update here because its painting reads the value from the model.
    if (dialType == radioButton)
        return;

    refreshValueLabel (shown);
    // Looks whose thumb does not slide keep this layout position; the sliders replace one
    // coordinate.
    auto knob = thumbArea.getPosition();

    switch (dialType)
    {
        case roundDial:
        case customRoundDial:
            // This fraction runs from the maximum, so it is 0 there and 1 at the minimum, the
            // opposite of the text and compact dials.
            if (mainThumb != nullptr)
                mainThumb->setFraction ((float) (span > 0 ? 1.0 - fraction : 0.0));
            break;

        case verticalSlider:
        case customVerticalSlider:
            knob.setY (offset (track.getHeight() - thumbArea.getHeight(), true) + 3);
            break;

        case horizontalSlider:
        case customHorizontalSlider:
            knob.setX (offset (track.getWidth() - thumbArea.getWidth(), false) + 3);
            break;

        case textDial:
            if (mainThumb != nullptr)
                mainThumb->setFraction ((float) fraction);
            break;

        case compactDial:
            if (compactThumb != nullptr)
                compactThumb->setFraction ((float) fraction);
            break;

        default:
            break;
    }

    if (mainThumb != nullptr && knob != mainThumb->getPosition())
        mainThumb->setThumbPosition (knob.getX(), knob.getY());

    shownPosition = shown;
    repaint();
}

void XGUIControlDialComponent::showOption (int shown)
{
    const auto id = (juce::int64) shown - getEffectiveMinimum() + 1;

    // The id is checked against the int range before the cast, since a wide range can exceed it.
    // The caller has made sure that the option box exists.
    if (id >= 1 && id <= std::numeric_limits<int>::max() && optionBox->indexOfItemId ((int) id) >= 0)
    {
        // Selecting without notification keeps comboBoxChanged from sending the model's own value
        // back to it.
        if (optionBox->getSelectedId() != (int) id)
            optionBox->setSelectedId ((int) id, juce::dontSendNotification);

        return;
    }

    // A value the list does not reach (a wide range, an unbound dial) still shows.
    auto text = getDial()->XgetValueText (shown);
    optionBox->setText (text.isNotEmpty() ? text : juce::String (shown), juce::dontSendNotification);
}

void XGUIControlDialComponent::refreshValueLabel (int shown)
{
    auto* dial = getDial();

    // The comparison uses the scaled value, not the clamped one passed in; nothingShown always
    // forces a write.
    if (valueLabel == nullptr || (dial->XgetScaledValue() == lastShownValue && lastShownValue != nothingShown))
        return;

    juce::String text;

    // The maximum is tested first, so its label wins when both limits are equal.
    if (shown >= getEffectiveMaximum() && maximumLabel.isNotEmpty())
        text = maximumLabel;
    else if (shown <= getEffectiveMinimum() && minimumLabel.isNotEmpty())
        text = minimumLabel;
    else
        text = dial->XgetDisplayText();

    valueLabel->setText (text, juce::dontSendNotification);
    lastShownValue = dial->XgetScaledValue();
}

//==============================================================================
void XGUIControlDialComponent::paint (juce::Graphics& g)
{
    XGUIControlComponent::paint (g);

    const auto rail = railColour;

    switch (dialType)
    {
        case verticalSlider:
        case customVerticalSlider:
            g.setColour (rail);
            // The rail starts half a knob in and is as long as the knob's travel, so the knob's
            // centre meets its ends at the limits. A track of 100 and a knob of 20 give a rail of
            // 80, starting 10 in.
            g.fillRoundedRectangle ((float) track.getCentreX() - 1.5f, (float) track.getY() + thumbArea.getHeight() / 2.0f,
                                    3.0f, (float) (track.getHeight() - thumbArea.getHeight()), 2.0f);
            break;

        case horizontalSlider:
        case customHorizontalSlider:
            g.setColour (rail);
            g.fillRoundedRectangle ((float) track.getX() + thumbArea.getWidth() / 2.0f, (float) track.getCentreY() - 1.5f,
                                    (float) (track.getWidth() - thumbArea.getWidth()), 3.0f, 2.0f);
            break;

        case radioButton:
            paintRadioButton (g);
            break;

        default:
            break;
    }
}

void XGUIControlDialComponent::paintRadioButton (juce::Graphics& g)
{
    auto* dial = getDial();

    if (dial == nullptr)
        return;

    auto area = getLocalBounds().toFloat();

    // Keeps the veil and tint off a visible border.
    if (! getBorderColour().isTransparent())
        area = area.reduced (1.0f);

    // The veil darkens a button whose value is not the current one, so the chosen button is the
    // one left clear.
    if (dial->XgetValue() != getConfiguredValue())
    {
        g.setColour (radioVeil);
        g.fillRoundedRectangle (area, 5.0f);
    }

    if (pressed)
    {
        g.setColour (pressedTint);
        g.fillRoundedRectangle (area, 5.0f);
    }

    g.setColour (getTextColour());
    g.setFont ((float) dial->getFontSize());
    // Drawn last so that the veil and tint do not cover it; the text is that of the value the
    // button sends, not of the current value.
    TextFitting::draw (g, dial->XgetValueText (getConfiguredValue()), area.toNearestInt(), juce::Justification::centred, 10);
}

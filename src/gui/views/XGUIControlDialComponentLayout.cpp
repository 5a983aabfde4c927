#include "gui/views/XGUIControlDialComponent.h"

#include "panels/DialLookSizes.h"

namespace
{
    /** How tall (vertical) or wide (horizontal) a knob is for its width. */
    constexpr double plainKnobRatio = 0.7;
    constexpr double customKnobRatio = 0.4;

    using namespace DialLookSizes;

    /** A value box beside a horizontal slider takes a share of the slider, up to the widest. */
    constexpr int widestSideValue = 64;
    constexpr double sideValueShare = 0.5;

    /** How much taller than a value row an option box gets: its font grows with its height. */
    constexpr int optionBoxPadding = 8;
}

void XGUIControlDialComponent::resized()
{
    XGUIControlComponent::resized();

    const int w = getWidth(), h = getHeight(), l = getLabelHeight();
    labelArea = { 0, h - l, w, l };

    switch (dialType)
    {
        case verticalSlider:          layOutSlider (true, plainKnobRatio, l); break;
        case customVerticalSlider:    layOutSlider (true, customKnobRatio, l); break;
        case horizontalSlider:        layOutSlider (false, plainKnobRatio, l); break;
        case customHorizontalSlider:  layOutSlider (false, customKnobRatio, l); break;

        case roundDial:
        case customRoundDial:
        {
            track = { 3, 3, w - 6, h - l - 3 };
            const int side = juce::jmin (h - l - 3, w - 6);
            thumbArea = { 3, 3, side, side };
            break;
        }

        case textDial:
            track = { w - 13, 3, 10, h - 6 };
            thumbArea = track;
            labelArea = { 3, 3, w - 16, h - 6 };
            break;

        case upDownDial:       layOutUpDown (false); break;
        case upDownWithScale:  layOutUpDown (true); break;

        case optionBoxDial:
            track = { 3, 3, w - 6, h - 6 };
            labelArea = {};

            // A taller box would take a font larger than its text has room for.
            if (optionBox != nullptr)
                optionBox->setBounds (track.withSizeKeepingCentre (track.getWidth(),
                                                                   juce::jmin (track.getHeight(), l + optionBoxPadding)));
            break;

        case compactDial:
            track = { 3, 3, w - 6, h - 6 };
            thumbArea = track;
            labelArea = track;
            break;

        default:
            labelArea = {};
            break;
    }

    if (mainThumb != nullptr || compactThumb != nullptr)
    {
        auto* thumb = mainThumb != nullptr ? mainThumb.get() : compactThumb.get();
        thumb->setThumbSize (thumbArea.getWidth(), thumbArea.getHeight());
        thumb->setThumbPosition (thumbArea.getX(), thumbArea.getY());
    }

    if (valueLabel != nullptr)
        valueLabel->setBounds (labelArea);

    shownPosition = noPosition;
    refreshDisplay();
}

void XGUIControlDialComponent::layOutSlider (bool vertical, double knobRatio, int textHeight)
{
    const int w = getWidth(), h = getHeight();

    if (vertical)
    {
        track = { 3, 3, w - 6, h - textHeight - 3 };
        int knobWidth = (int) ((w - 6) * 0.6);
        const int margin = w - 6 - knobWidth;

        if (margin < 6)
            knobWidth = w - 12;
        else if (margin > 30)
            knobWidth = w - 36;

        int knobHeight = juce::jmax (smallestKnob, (int) (knobWidth * knobRatio));

        if (knobHeight > track.getHeight())
            knobHeight = h - textHeight - 5;

        knobHeight = juce::jmax (1, knobHeight);
        thumbArea = { (w - 6 - knobWidth) / 2 + 3, h - textHeight - knobHeight - 3, knobWidth, knobHeight };
        return;
    }

    int rowHeight = h - textHeight - 3;

    // Too short for a knob above the value: the value goes beside the track, as a web page shows it.
    if (! slidesAboveItsValue (h, textHeight))
    {
        rowHeight = h - 6;
        const int valueWidth = juce::jmax (smallestValueWidth (textHeight),
                                           juce::jmin (widestSideValue, (int) (w * sideValueShare)));
        labelArea = { w - 3 - valueWidth, 3, valueWidth, rowHeight };
        track = { 3, 3, juce::jmax (1, w - 9 - valueWidth), rowHeight };
    }
    else
    {
        track = { 3, 3, w - 6, rowHeight };
    }

    int knobWidth = juce::jmax (smallestKnob, (int) (rowHeight * knobRatio));

    if (knobWidth > track.getWidth())
        knobWidth = juce::jmax (1, track.getWidth() - 2);

    thumbArea = { 3, 6, knobWidth, juce::jmax (1, rowHeight - 6) };
}

void XGUIControlDialComponent::layOutUpDown (bool withScale)
{
    const int w = getWidth(), h = getHeight();

    // Too narrow for the value between the arrows: the arrows above it, one over the other, as a web
    // page shows them.
    if (! withScale && w < sideBySideUpDownWidth (getLabelHeight()) && h >= stackedUpDownHeight (getLabelHeight()))
    {
        const int l = getLabelHeight();
        const int buttonHeight = (h - 6 - l) / 2;
        track = { 3, 3, w - 6, 2 * buttonHeight };
        labelArea = { 0, h - l - 3, w, l };

        for (auto* button : { upButton.get(), downButton.get() })
            if (button != nullptr)
                button->setThumbSize (w - 6, buttonHeight);

        if (upButton != nullptr)
            upButton->setThumbPosition (3, 3);

        if (downButton != nullptr)
            downButton->setThumbPosition (3, 3 + buttonHeight);

        return;
    }

    // Arrow buttons wide enough to show their arrows; the value keeps at least a third.
    const int buttonWidth = juce::jmin (juce::jmax ((int) ((w - 6) * 0.2), smallestArrowButton), (w - 6) / 3);
    const int scaleRow = juce::jmax (smallestScaleRow, (h - 6) - (int) ((h - 6) * 0.7));
    const int buttonHeight = withScale ? juce::jmax (1, h - 6 - scaleRow) : h - 6;

    track = { 3, 3, w - 6, buttonHeight };
    labelArea = { buttonWidth + 3, 3, w - 6 - 2 * buttonWidth, buttonHeight };

    for (auto* button : { upButton.get(), downButton.get() })
        if (button != nullptr)
            button->setThumbSize (buttonWidth, buttonHeight);

    if (upButton != nullptr)
        upButton->setThumbPosition (3, 3);

    if (downButton != nullptr)
        downButton->setThumbPosition (w - 3 - buttonWidth, 3);

    const int third = (w - 6) / 3;

    for (int i = 0; i < (int) scaleButtons.size(); ++i)
    {
        if (scaleButtons[(size_t) i] == nullptr)
            continue;

        scaleButtons[(size_t) i]->setThumbSize (third, h - buttonHeight - 6);
        scaleButtons[(size_t) i]->setThumbPosition (i * (w - 6) / 3 + 3, buttonHeight + 3);
    }
}

#include "gui/views/XGUIControlDialComponent.h"

namespace
{
    enum DialType
    {
        roundDial = 1, verticalSlider = 2, horizontalSlider = 3, textDial = 4, upDownDial = 5, upDownWithScale = 6,
        optionBoxDial = 7, compactDial = 8, customVerticalSlider = 9, customHorizontalSlider = 10,
        customRoundDial = 11
    };

    /** How tall (vertical) or wide (horizontal) a knob is for its width. */
    constexpr double plainKnobRatio = 0.7;
    constexpr double customKnobRatio = 0.4;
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

            if (optionBox != nullptr)
                optionBox->setBounds (track);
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

        int knobHeight = juce::jmax (15, (int) (knobWidth * knobRatio));

        if (knobHeight > track.getHeight())
            knobHeight = h - textHeight - 5;

        thumbArea = { (w - 6 - knobWidth) / 2 + 3, h - textHeight - knobHeight - 3, knobWidth, knobHeight };
        return;
    }

    const int rowHeight = h - textHeight - 3;
    track = { 3, 3, w - 6, rowHeight };
    int knobWidth = juce::jmax (15, (int) (rowHeight * knobRatio));

    if (knobWidth > w - 6)
        knobWidth = w - 8;

    thumbArea = { 3, 6, knobWidth, rowHeight - 6 };
}

void XGUIControlDialComponent::layOutUpDown (bool withScale)
{
    const int w = getWidth(), h = getHeight();
    const int buttonWidth = (int) ((w - 6) * 0.2);
    const int buttonHeight = withScale ? (int) ((h - 6) * 0.7) : h - 6;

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

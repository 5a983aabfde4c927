#pragma once

#include "gui/canvas/XGUILink.h"

/**
    The cable look of DSP and control-logic schematics: dark blue
    (0xFF00008B) 1 pixel wide, orange (0xFFFFA500) 4 pixels while selected,
    red 4 pixels while it lies on a refused signal loop. The end of a loop
    mark gives the plain look back, selected or not.
*/
template <typename CableBase>
class SchematicCable : public CableBase
{
public:
    using CableBase::CableBase;

    /** The cable's reset, then the plain look. */
    void XobjectInitialize() override
    {
        CableBase::XobjectInitialize();
        applyLook (plainColour, 1.0f);
    }

    void XsetSelected (bool shouldBeSelected) override
    {
        const bool changed = shouldBeSelected != this->XisSelected();
        CableBase::XsetSelected (shouldBeSelected);

        if (changed)
        {
            if (shouldBeSelected)
                applyLook (selectedColour, 4.0f);
            else
                applyLook (plainColour, 1.0f);
        }
    }

    void XsetLoopHighlight (bool on) override
    {
        if (on)
            applyLook (0xFFFF0000, 4.0f);
        else
            applyLook (plainColour, 1.0f);
    }

private:
    static constexpr juce::uint32 plainColour = 0xFF00008B;
    static constexpr juce::uint32 selectedColour = 0xFFFFA500;

    void applyLook (juce::uint32 colour, float thickness)
    {
        this->setStrokeFill (juce::FillType (juce::Colour (colour)));
        this->setStrokeThickness (thickness);
        this->repaint();
    }
};

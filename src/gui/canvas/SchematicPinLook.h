#pragma once

#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUIStyle.h"

/**
    How the pins of DSP and control-logic schematics show their state: red
    while a drop is offered, 0xFFC6802F while selected, else the kind's
    connected colour, or its free colour while the model point has no link.
    A pin without a model point is a red box.
*/
namespace SchematicPinLook
{
    /** The outlines of one pin kind, by the model point's direction. */
    struct Shapes
    {
        XGUIStyle::PinShape input, output, inOut;
    };

    juce::Colour stateColour (const XGUIIO& pin, juce::Colour connected, juce::Colour free);

    /** The local pin of both schematics: its kind's outline for the model
        point's direction in pink (0xFFFFC0CB, free 0x66FFC0CB). False, with
        nothing drawn, for a point of another direction. */
    bool paintLocalPin (juce::Graphics& g, const XGUIIO& pin, const Shapes& shapes);

    /** The red box of a pin without a model point. */
    void paintMissingPoint (juce::Graphics& g, const XGUIIO& pin);
}

/** A local pin of a schematic: the outline of its kind, or the plain pin's
    red box for a point of another direction. */
template <typename PinBase>
class SchematicLocalPin : public PinBase
{
public:
    SchematicLocalPin (XComponent* dataModel, const SchematicPinLook::Shapes& shapesToUse)
        : PinBase (dataModel), shapes (shapesToUse) {}

    void paint (juce::Graphics& g) override
    {
        if (this->getModelIO() == nullptr)
            SchematicPinLook::paintMissingPoint (g, *this);
        else if (! SchematicPinLook::paintLocalPin (g, *this, shapes))
            PinBase::paint (g);
    }

private:
    const SchematicPinLook::Shapes& shapes;
};

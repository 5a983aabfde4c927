/*
 * Picks a pin's colour from its state and fills the outline that suits its model point's
 * direction. SchematicLocalPin calls in here from its paint and falls back to the base pin's
 * drawing when paintLocalPin answers false.
 */
#include "gui/canvas/SchematicPinLook.h"

#include "model/XIO.h"

namespace
{
    const juce::Colour dropColour { 0xFFFF0000 };
    const juce::Colour selectedColour { 0xFFC6802F };
    const juce::Colour localConnected { 0xFFFFC0CB };
    const juce::Colour localFree { 0x66FFC0CB };
}

juce::Colour SchematicPinLook::stateColour (const XGUIIO& pin, juce::Colour connected, juce::Colour free)
{
    // The drop state is tested before the selection, so a selected pin under an offered drop shows
    // red.
    if (pin.XisDropHighlighted())
        return dropColour;

    if (pin.XisSelected())
        return selectedColour;

    const auto* io = pin.getModelIO();
    // A pin without a model point counts as free here.
    return io != nullptr && io->isConnected() ? connected : free;
}

bool SchematicPinLook::paintLocalPin (juce::Graphics& g, const XGUIIO& pin, const Shapes& shapes)
{
    const auto* io = pin.getModelIO();

    if (io == nullptr)
        return false;

    XGUIStyle::PinShape shape;

    switch (io->getDirection())
    {
        case XIO::input:    shape = shapes.input; break;
        case XIO::output:   shape = shapes.output; break;
        case XIO::inOut:    shape = shapes.inOut; break;
        // Returns before the colour is set, so the graphics context reaches the caller's fallback
        // drawing unchanged.
        default:            return false;
    }

    g.setColour (stateColour (pin, localConnected, localFree));
    g.fillPath (XGUIStyle::getPinShape (shape));
    return true;
}

void SchematicPinLook::paintMissingPoint (juce::Graphics& g, const XGUIIO& pin)
{
    g.setColour (dropColour);
    g.fillRect (0, 0, pin.getPinWidth(), pin.getPinHeight());
}

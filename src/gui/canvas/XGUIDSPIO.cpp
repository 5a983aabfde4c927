/*
 * Gives the schematic pins of DSP blocks their outlines and sets the rules for wiring physical
 * channels. Local pins differ by the set of shapes handed to their shared base. The physical kinds
 * pass their letters and tooltip to one class, which paints them and judges a dropped cable by its
 * own connection state, by the type and direction of both pins and by their owners.
 */
#include "gui/canvas/XGUIDSPIO.h"
#include "gui/widgets/TextFitting.h"

#include "model/XIO.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"

using Shape = XGUIStyle::PinShape;

namespace
{
    const SchematicPinLook::Shapes audioShapes { Shape::audioInput, Shape::audioOutput, Shape::audioInOut };
    const SchematicPinLook::Shapes logicShapes { Shape::logicInput, Shape::logicOutput, Shape::logicInOut };
    const SchematicPinLook::Shapes controlShapes { Shape::controlInput, Shape::controlOutput, Shape::controlInOut };

    const juce::Colour physicalConnected { 0xFF009000 };
    const juce::Colour physicalFree { 0x66009000 };
    const juce::Colour letterColour { 0xFFD3D3D3 };
    constexpr float edgeWidth = 0.5f;
    constexpr float letterHeight = 10.0f;
}

XGUIDSPLocalAudioIO::XGUIDSPLocalAudioIO (XComponent* m)       : SchematicLocalPin (m, audioShapes) {}
XGUIDSPLocalLogicIO::XGUIDSPLocalLogicIO (XComponent* m)       : SchematicLocalPin (m, logicShapes) {}
XGUIDSPLocalControlIO::XGUIDSPLocalControlIO (XComponent* m)   : SchematicLocalPin (m, controlShapes) {}

//==============================================================================
DSPPhysicalPin::DSPPhysicalPin (XComponent* dataModel, const char* letterCode, const char* tooltipText)
    : XGUIIO (dataModel), letters (letterCode)
{
    setTooltip (tooltipText);
}

void DSPPhysicalPin::paint (juce::Graphics& g)
{
    const auto* io = getModelIO();

    if (io == nullptr)
    {
        SchematicPinLook::paintMissingPoint (g, *this);
        return;
    }

    // An in/out pin does not count as an input here, so it gets the closed outline just as an
    // output does.
    const bool isInput = io->getDirection() == XIO::input;
    const auto& shape = XGUIStyle::getPinShape (isInput ? Shape::physicalPin : Shape::physicalPinClosed);

    g.setColour (SchematicPinLook::stateColour (*this, physicalConnected, physicalFree));
    g.fillPath (shape);
    g.setColour (juce::Colours::black);
    g.strokePath (shape, juce::PathStrokeType (edgeWidth));

    g.setColour (letterColour);
    g.setFont (letterHeight);
    // The text box moves with the outline: 13 wide from x = 0 for an input, 14 wide from x = 1
    // otherwise, which puts the centre at 6.5 or 8.
    TextFitting::draw (g, letters, isInput ? juce::Rectangle<int> (0, 0, 13, 8) : juce::Rectangle<int> (1, 0, 14, 8), juce::Justification::centred);
}

bool DSPPhysicalPin::XacceptsConnection (const PinConnectionRule::Pin& other)
{
    const auto* io = getModelIO();

    if (io == nullptr || io->isConnected())
        return false;

    const auto self = getRecord();

    if (other.type != self.type)
        return false;

    // Reached with equal types, so direction decides. Two inputs or two outputs refuse each other,
    // and a pin that is itself in/out falls to the default and refuses every partner.
    switch (self.direction)
    {
        case XIO::input:    return other.direction == XIO::output || other.direction == XIO::inOut;
        case XIO::output:   return other.direction == XIO::input || other.direction == XIO::inOut;
        default:            return false;
    }
}

// Two distinct cards get the same answer as one shared owner. The casts yield null for a null
// owner, so null against a card differs, while two null owners are equal and do not.
bool DSPPhysicalPin::XownersDiffer (const XComponent* ownerA, const XComponent* ownerB) const
{
    if (ownerA == ownerB)
        return false;

    return dynamic_cast<const XDSPPhysicalIOCardComponent*> (ownerA) == nullptr
        || dynamic_cast<const XDSPPhysicalIOCardComponent*> (ownerB) == nullptr;
}

XGUIDSPPhysicalAudioIO::XGUIDSPPhysicalAudioIO (XComponent* m)     : DSPPhysicalPin (m, "A", "Physical Audio I/O") {}
XGUIDSPPhysicalLogicIO::XGUIDSPPhysicalLogicIO (XComponent* m)     : DSPPhysicalPin (m, "G", "Physical GPIO I/O") {}
XGUIDSPPhysicalControlIO::XGUIDSPPhysicalControlIO (XComponent* m) : DSPPhysicalPin (m, "GC", "Physical GPIO Voltage I/O") {}

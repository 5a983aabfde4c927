/*
 * Adds a status line to an IO module's block: reading the model stores its active physical input
 * and output counts, and painting turns them into one of two texts, where a single active input or
 * output is enough for the active one.
 */
#include "gui/canvas/XGUIDSPIOModuleComponent.h"
#include "gui/widgets/TextFitting.h"

#include "schematic/XDSPIOModuleComponent.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int activeIORow = 441;
    constexpr int noIORow = 240;
    const juce::Colour activeColour { 0xFF00FF00 };
    const juce::Colour noIOColour { 0xFF808080 };
}

void XGUIDSPIOModuleComponent::XobjectInitialize()
{
    activeInputCount = activeOutputCount = 0;
    XGUIDSPModuleComponent::XobjectInitialize();
}

void XGUIDSPIOModuleComponent::XobtainDataFromModel()
{
    // With a model of another class the counts stay as they were, zero after XobjectInitialize().
    if (auto* module = dynamic_cast<XDSPIOModuleComponent*> (XgetDataModel()))
    {
        activeInputCount = module->XgetActivePhysicalInputCount();
        activeOutputCount = module->XgetActivePhysicalOutputCount();
    }

    XGUIDSPModuleComponent::XobtainDataFromModel();
}

void XGUIDSPIOModuleComponent::paint (juce::Graphics& g)
{
    // The base paints first, since its body would cover the text.
    XGUIDSPModuleComponent::paint (g);

    if (isMoving() || getDSPType() != 0)
        return;

    const bool active = activeInputCount > 0 || activeOutputCount > 0;
    g.setFont (11.0f);
    g.setColour (active ? activeColour : noIOColour);
    TextFitting::draw (g, XUtility::XgetGUIText (active ? activeIORow : noIORow), { 3, 20, getWidth() - 6, 15 }, juce::Justification::centred);
}

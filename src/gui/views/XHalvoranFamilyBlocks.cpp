/*
 * Paints the base block and then, in operating mode 0 while marked, a white-ringed red dot over
 * its corner.
 */
#include "gui/views/XHalvoranFamilyBlocks.h"

void XHalvoranDSPDeviceGUIComponent::paint (juce::Graphics& g)
{
    XHalvoranDeviceGUIComponent::paint (g);

    if (XgetOperatingMode() != 0 || ! isMarked())
        return;

    g.setColour (juce::Colour (0xFFFFFFFF));
    g.drawEllipse (2.0f, 2.0f, 8.0f, 8.0f, 1.0f);
    g.setColour (juce::Colour (0xFFFF0000));
    g.fillEllipse (3.0f, 3.0f, 6.0f, 6.0f);
}

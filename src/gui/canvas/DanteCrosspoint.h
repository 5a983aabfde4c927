#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DiscoveredDevice;
class XBaseDevice;
class XIO;
class XSystemDanteConnectionDetailIO;

/**
    What the Dante routing view's pins and crosspoints need of the model: a
    channel point of a Dante connection detail device, its device, and the
    discovered Dante device the route requests go to.
*/
namespace DanteCrosspoint
{
    /** Crosspoints are 12 x 12 squares with corners rounded by 4. */
    juce::Path square (juce::Point<float> topLeft);

    /** The point when it is a Dante channel point. */
    XSystemDanteConnectionDetailIO* channelOf (XIO* point);

    /** The Dante connection detail device that owns the point, or null. */
    XBaseDevice* deviceOf (const XSystemDanteConnectionDetailIO& point);

    /** The mapped Dante-capable device that takes the device's route requests, or null. */
    DiscoveredDevice* danteTargetOf (const XBaseDevice& device);
}

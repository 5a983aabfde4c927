/*
 * Answers the routing view's questions about the model by run-time casts and one getter, so a
 * point or owner of another kind comes back as null.
 */
#include "gui/canvas/DanteCrosspoint.h"

#include "containers/DiscoveredDevice.h"
#include "containers/XBaseDevice.h"
#include "containers/XDanteConnectionListener.h"
#include "containers/XSystemIO.h"

juce::Path DanteCrosspoint::square (juce::Point<float> topLeft)
{
    juce::Path path;
    path.addRoundedRectangle (topLeft.x, topLeft.y, 12.0f, 12.0f, 4.0f);
    return path;
}

XSystemDanteConnectionDetailIO* DanteCrosspoint::channelOf (XIO* point)
{
    return dynamic_cast<XSystemDanteConnectionDetailIO*> (point);
}

XBaseDevice* DanteCrosspoint::deviceOf (const XSystemDanteConnectionDetailIO& point)
{
    auto* device = dynamic_cast<XBaseDevice*> (point.XgetParentObject());
    // This cast only tests the kind; the pointer handed back stays the XBaseDevice. A null from
    // the first cast comes out as null here too.
    return dynamic_cast<DanteConnectionDetailDevice*> (device) != nullptr ? device : nullptr;
}

DiscoveredDevice* DanteCrosspoint::danteTargetOf (const XBaseDevice& device)
{
    return device.getMappedDanteCapableDevice();
}

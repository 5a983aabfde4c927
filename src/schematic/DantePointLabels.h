#pragma once

#include <juce_core/juce_core.h>

class XConnectivityComponent;
class XIO;

/**
    The label rule of the Dante side of a schematic: a Dante channel must
    have a name, and no two audio inputs of one Dante card (or Dante IO
    module) may share one, because the device addresses its channels by
    label. Used by the Dante card and the Dante IO modules for their input
    points; message thread.
*/
namespace DantePointLabels
{
    /** Whether the label may stand on the input point of the module: false,
        with message 224 as the error text, for a label that is empty (or
        only blanks, which a point stores empty); false, with message 225
        followed by the label, when another input point of the module of the
        point's own type already holds it (the card's hardware audio points
        and the IO module's audio points alike). */
    bool isAcceptable (const XConnectivityComponent& module, const XIO& point, const juce::String& label,
                       juce::String& errorText);
}

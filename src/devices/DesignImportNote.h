#pragma once

#include "containers/XBaseContainer.h"

#include <juce_core/juce_core.h>

/**
    What a design import that succeeded still has to tell the user: the
    links of the design file that could not stand where the file put them
    (a forged or dangling end) were left out when it loaded, and the design
    is not quite the one in the file.

    Stateless; message thread, like the devices. The links themselves are
    logged one by one by the load.
*/
namespace DesignImportNote
{
    /** Empty when the loaded design kept every link of its file; otherwise
        message row 439 followed by the number of links left out. */
    juce::String describeDroppedLinks (const XBaseContainer& design);
}

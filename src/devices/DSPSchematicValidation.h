#pragma once

#include <juce_core/juce_core.h>

class XBaseDevice;
class XSchematicContainer;

/**
    The resource check a DSP device runs before a compile: each schematic's
    pre-compile with fresh IO buffer allocators of its DSP family, sized from
    the device's limits. Shared by the rack DSP, compact DSP and console devices.

    Message thread only (the allocators are process-wide while it runs). A
    schematic of no known family is refused (severity 2 and an internal
    error code in the message): without allocators its buffers would never
    be numbered. Otherwise the severity and message are the pre-compile's.
*/
namespace DSPSchematicValidation
{
    /** Every schematic in order; false at the first that fails. The
        operation name leads the log line of a schematic of no known family. */
    bool validateSchematics (XBaseDevice& device, const juce::Array<XSchematicContainer*>& schematics,
                             int& severity, juce::String& message,
                             const char* operationName = "XHalvoranDSPDevice::xpreCompileSchematics");
}

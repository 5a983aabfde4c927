#pragma once

#include <juce_core/juce_core.h>

class XDSPTavrinSchematic;
class XSchematicContainer;

/**
    Takes the design of a compiled DSP schematic into the data a device push
    sends: the schematic file is written to the work file, read back whole
    into the design holder and hashed; the work file is deleted afterwards.

    Message thread. Failures append the device's line to the message (row 70
    when the file cannot be written, "DSP0001" when it is missing, row 68 when
    it cannot be read), set the error code to 2 and answer false; origin names
    the caller in the log line of the missing file.
*/
namespace CompiledDesignCapture
{
    bool capture (XSchematicContainer& schematic, const juce::File& designFile, bool withValues,
                  XDSPTavrinSchematic& design, const juce::String& deviceName, const juce::String& origin,
                  int& errorCode, juce::String& message);
}

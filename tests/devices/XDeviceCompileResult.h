#pragma once

#include "containers/XBaseDevice.h"
#include "model/DeviceRemapTables.h"

/** What a project device's compile answered, and what it set on the way. */
struct XDeviceCompileResult
{
    bool answer = false, mapped = false;
    juce::String mappedName;
    juce::uint8 online = 77;
    int sync = 77, code = 0;
    juce::String message;

    /** Compiles the device with the tables; the message starts as given, so that a test sees what the compile adds. */
    static XDeviceCompileResult of (XBaseDevice& device, const DeviceRemapTables& tables = {},
                                    const juce::String& messageBefore = {})
    {
        XDeviceCompileResult result;
        result.message = messageBefore;
        result.answer = device.XcompileDevice (tables, result.mapped, result.mappedName, result.online, result.sync,
                                               result.message, result.code);
        return result;
    }
};

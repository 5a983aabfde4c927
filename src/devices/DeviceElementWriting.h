#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    How a device class writes its element around the body its base writes: a
    line break, "<" and the name, the body (attributes, ">", documents, points),
    a line break, "</", the name and ">". False at the first failed write.
*/
namespace DeviceElementWriting
{
    bool writeElement (juce::OutputStream& stream, const char* elementName, const std::function<bool()>& writeBody);
}

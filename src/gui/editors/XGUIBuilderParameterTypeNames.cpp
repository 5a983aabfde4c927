#include "gui/editors/XGUIBuilderParameterTypeNames.h"

juce::String XGUIBuilderParameterTypeNames::XgetName (int typeCode)
{
    static const char* const names[X_PARAM_TYPE_MAX] = {
        "Unknown", "Binary Data (Hex)", "Unsigned 8 bit Integer", "Unsigend 16 bit Integer",
        "Unsigned 32 bit Integer", "Unsigned 64 bit Integer", "Signed 8 bit Integer",
        "Signed 16 bit Integer", "Signed 32 bit Integer", "Signed 64 bit Integer",
        "Double 64 bit", "Boolean 8 bit", "String", "Float 32 bit"
    };

    return typeCode >= 0 && typeCode < X_PARAM_TYPE_MAX ? juce::String (names[typeCode]) : juce::String();
}

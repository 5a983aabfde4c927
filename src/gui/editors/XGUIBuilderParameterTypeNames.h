#pragma once

#include <juce_core/juce_core.h>

/** The display names of the parameter data types (PARAM_ID_D_TYPE), indexed
    by the type code; X_PARAM_TYPE_MAX bounds them. */
namespace XGUIBuilderParameterTypeNames
{
    inline constexpr int X_PARAM_TYPE_MAX = 14;

    /** The name of a type code; empty outside 0 to 13. */
    juce::String XgetName (int typeCode);
}

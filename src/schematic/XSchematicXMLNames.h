#pragma once

#include "model/XObjectXMLNames.h"

/**
    The XML names the schematic library adds to the object XML: those of the
    module parameter file (XML type 12), which holds one DSP_PARAMETER element
    naming the module it was written for and the module's current values as a
    PRESET element. Module records inside project and schematic files use the
    object XML names (XObjectXMLNames).

    The names are part of the file format and may not change. Compile-time
    constants; any thread.
*/
namespace XSchematicXMLNames
{
    namespace Elements
    {
        inline constexpr const char* dspParameter = "DSP_PARAMETER";
    }

    namespace Attributes
    {
        inline constexpr XObjectXMLKey dspDefinitionName { "DSP_DEF_NAME", " DSP_DEF_NAME=\"" };
        inline constexpr XObjectXMLKey numInGroup { "NUM_IN_GROUP", " NUM_IN_GROUP=\"" };
        inline constexpr XObjectXMLKey numOutGroup { "NUM_OUT_GROUP", " NUM_OUT_GROUP=\"" };
        inline constexpr XObjectXMLKey numAux { "NUM_AUX", " NUM_AUX=\"" };
    }
}

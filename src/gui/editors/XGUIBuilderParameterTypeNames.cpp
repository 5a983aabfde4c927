/*
 * Checks the code's range before asking GenericFieldEntry, so 14 gives empty text.
 */
#include "gui/editors/XGUIBuilderParameterTypeNames.h"

#include "protocol/GenericFieldEntry.h"

juce::String XGUIBuilderParameterTypeNames::XgetName (int typeCode)
{
    return typeCode >= 0 && typeCode < X_PARAM_TYPE_MAX ? GenericFieldEntry::typeName (typeCode) : juce::String();
}

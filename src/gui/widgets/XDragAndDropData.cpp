/*
 * Wraps a drag's kind for transport in a juce::var; foreign or non-object descriptions come back
 * as null.
 */
#include "gui/widgets/XDragAndDropData.h"

XDragAndDropData::XDragAndDropData (int dragKind)
    : kind (dragKind)
{
}

XDragAndDropData* XDragAndDropData::fromDescription (const juce::var& description)
{
    return dynamic_cast<XDragAndDropData*> (description.getObject());
}

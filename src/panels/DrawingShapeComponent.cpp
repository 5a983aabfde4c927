/*
 * Joins the outline to the drawing component's load, save and property handling. In each of these
 * the base class goes first, and the outline takes part only if the base result allows it.
 */
#include "panels/DrawingShapeComponent.h"

DrawingShapeComponent::DrawingShapeComponent() = default;

//==============================================================================
void DrawingShapeComponent::XobjectInitialize()
{
    outline = {};
    XDrawingComponent::XobjectInitialize();
    addContainerKinds (panelAndSchematicContainerKinds);
}

bool DrawingShapeComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    // When the base load fails, the outline keeps its present values.
    if (! XDrawingComponent::XloadXMLAttribute (element))
        return false;

    outline.load (element);
    return true;
}

bool DrawingShapeComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    return XDrawingComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && outline.save (stream);
}

bool DrawingShapeComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDrawingComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    outline.fillRows (table, areOwnRowsReadOnly (permission1, permission2));
    return true;
}

bool DrawingShapeComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // A row the base accepts never reaches the outline, so outline row numbers must stay distinct
    // from those the base handles.
    if (XDrawingComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    if (! outline.setRow (propertyNumber, value))
        return false;

    // Marks the shape only for its own rows, since the outline is a plain value that cannot report
    // a change itself.
    XsetModified (true);
    return true;
}

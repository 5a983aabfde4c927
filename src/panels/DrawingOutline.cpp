/*
 * Reads, writes and edits the two outline values, each under one XML attribute and one property
 * row. The owner combines these calls with its own and learns from the returned flags whether a
 * write succeeded or a row was taken.
 */
#include "panels/DrawingOutline.h"

#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Values = XObjectXMLNames::Values;

void DrawingOutline::load (const juce::XmlElement& element)
{
    lineThickness = XDefinitionAttributes::XreadInteger (element, Attributes::lineThickness, 1);
    fillArea = XDefinitionAttributes::XreadFlag (element, Attributes::fillArea);
}

bool DrawingOutline::save (juce::OutputStream& stream) const
{
    // An unfilled shape writes no fill attribute and still succeeds; a refused thickness write
    // skips the fill.
    return XObjectXML::XwriteAttribute (stream, Attributes::lineThickness, lineThickness)
        && (! fillArea || XObjectXML::XwriteAttribute (stream, Attributes::fillArea, Values::trueText));
}

void DrawingOutline::fillRows (XObjectPropertyTable& table, bool readOnly) const
{
    table.XsetPropertyValue (lineThicknessRow, readOnly, lineThickness);
    table.XsetPropertyValue (fillAreaRow, readOnly, fillArea);
}

bool DrawingOutline::setRow (int propertyNumber, const juce::var& value)
{
    switch (propertyNumber)
    {
        // True means the row was recognised, even when the value is unchanged.
        case lineThicknessRow: lineThickness = (int) value; return true;
        case fillAreaRow:      fillArea = (bool) value; return true;
        default:               return false;
    }
}

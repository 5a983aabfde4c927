/*
 * Stores and restores the graph settings of a DSP module's editing record around what its base
 * class handles. In both directions the base goes first, and its false ends the call before any
 * graph setting is read or written.
 */
#include "schematic/XDSPComponentEditingAttributes.h"

#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLWriting.h"
#include "schematic/RealNumberText.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    /** A value stays unwritten only while it is exactly its default. */
    bool isDefault (double value, double defaultValue) noexcept
    {
        // Neither below nor above means equal: 40.0 against 40.0 is left out, 40.5 is written. NaN
        // fails both comparisons too and so counts as the default.
        return ! (value < defaultValue) && ! (value > defaultValue);
    }
}

bool XDSPComponentEditingAttributes::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XComponentEditingAttributes::XloadXMLAttribute (element))
        return false;

    graphMaximum = element.getDoubleAttribute (Attributes::graphMax.name, defaultGraphMaximum);
    graphMinimum = element.getDoubleAttribute (Attributes::garphMin.name, defaultGraphMinimum);
    showMagnitude = XDefinitionAttributes::XreadInteger (element, Attributes::graphShowMagnitude);
    showPhase = XDefinitionAttributes::XreadInteger (element, Attributes::graphShowPhase);
    return true;
}

bool XDSPComponentEditingAttributes::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    // The chain fixes the attribute order. Inside each bracket a default value counts as success
    // without a write, so a range of -40.0 to 40.0 with only phase shown adds one attribute.
    return XComponentEditingAttributes::XsaveXMLAttribute (stream, flag2, flag3)
        && (isDefault (graphMaximum, defaultGraphMaximum)
            || XwriteAttribute (stream, Attributes::graphMax, formatRealNumber (graphMaximum)))
        && (isDefault (graphMinimum, defaultGraphMinimum)
            || XwriteAttribute (stream, Attributes::garphMin, formatRealNumber (graphMinimum)))
        && (showMagnitude == 0 || XwriteAttribute (stream, Attributes::graphShowMagnitude, showMagnitude))
        && (showPhase == 0 || XwriteAttribute (stream, Attributes::graphShowPhase, showPhase));
}

/*
 * Turns the position, size and zoom of an editor window into the attributes of one XML element and
 * back. Loading overwrites all five values, so an absent attribute brings its default and not the
 * value held before. The setters answer whether anything was stored, which lets a caller tell a
 * real change from a repeated one.
 */
#include "model/XComponentEditingAttributes.h"

#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;

bool XComponentEditingAttributes::XloadXMLAttribute (const juce::XmlElement& element)
{
    using XDefinitionAttributes::XreadInteger;

    x = XreadInteger (element, Attributes::x);
    y = XreadInteger (element, Attributes::y);
    width = XreadInteger (element, Attributes::width);
    height = XreadInteger (element, Attributes::height);
    scale = element.getDoubleAttribute (Attributes::scale.name, 1.0);
    return true;
}

bool XComponentEditingAttributes::XsaveXML (juce::OutputStream& stream, bool, bool flag2, bool flag3) const
{
    using namespace XObjectXMLNames;

    return XUtility::writeToStream (stream, Framing::elementStart, Elements::editAttributes)
        && XsaveXMLAttribute (stream, flag2, flag3)
        && XUtility::XwriteStringToStream (Framing::startTagEnd, stream)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::editAttributes, Framing::endTagEnd);
}

bool XComponentEditingAttributes::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    if (! XBaseObject::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    // A value that is left out counts as written, so the chain goes on to the next one; the first
    // refused write ends it with false.
    return (x < 1 || XwriteAttribute (stream, Attributes::x, x))
        && (y < 1 || XwriteAttribute (stream, Attributes::y, y))
        && (width <= 0 || XwriteAttribute (stream, Attributes::width, width))
        && (height <= 0 || XwriteAttribute (stream, Attributes::height, height))
        && (scale >= 1.0 || XwriteAttribute (stream, Attributes::scale, juce::String (scale)));
}

bool XComponentEditingAttributes::XsetPosition (int newX, int newY)
{
    if (newX == x && newY == y)
        return false;

    x = newX;
    y = newY;
    return true;
}

bool XComponentEditingAttributes::XsetSize (int newWidth, int newHeight)
{
    if (newWidth == width && newHeight == height)
        return false;

    width = newWidth;
    height = newHeight;
    return true;
}

bool XComponentEditingAttributes::XsetScale (double newScale)
{
    // Changes of less than a hundredth are not kept.
    const auto difference = (float) ((scale - newScale) * 100.0);

    // The difference is taken from the stored scale, so small steps add up: from 1.0, a step to
    // 0.995 gives 0.5 and is dropped, and a later 0.98 gives 2.0 and is stored.
    if (difference > -1.0f && difference < 1.0f)
        return false;

    scale = newScale;
    return true;
}

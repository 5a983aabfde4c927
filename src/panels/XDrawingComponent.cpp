/*
 * Provides what the passive panel items have in common: the element around their saved attributes,
 * the read-only test for their rows, and the position, colour and web-entry helpers for the
 * exports. Loading and saving wrap the inherited versions and stop with false as soon as those
 * fail.
 */
#include "panels/XDrawingComponent.h"

#include "foundation/XTextChecks.h"
#include "foundation/XXmlText.h"
#include "model/XObjectXMLNames.h"

namespace Framing = XObjectXMLNames::Framing;
namespace Elements = XObjectXMLNames::Elements;

XDrawingComponent::XDrawingComponent() = default;

//==============================================================================
void XDrawingComponent::XobjectInitialize()
{
    XDragableComponent::XobjectInitialize();
    addContainerKinds (panelContainerKinds);
}

bool XDrawingComponent::XloadXML (const juce::XmlElement& element)
{
    if (! XDragableComponent::XloadXML (element))
        return false;

    // Drawn at its smallest size wherever it is drawn, also on a page written before its editor opens.
    keepSmallestSize();
    return true;
}

bool XDrawingComponent::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    // The start tag is left open here because the inherited save adds the attributes and closes
    // it.
    if (! XUtility::writeToStream (stream, Framing::elementStart, Elements::component))
        return false;

    if (! XDragableComponent::XsaveXML (stream, flag1, flag2, flag3))
        return false;

    return XUtility::writeToStream (stream, Framing::endTagStart, Elements::component, Framing::endTagEnd);
}

//==============================================================================
bool XDrawingComponent::areOwnRowsReadOnly (bool permission1, bool permission2) const noexcept
{
    return ! permission1 || ! permission2 || ! XisEditable();
}

juce::uint32 XDrawingComponent::getDXFColour (const juce::String& colourName)
{
    // The mask drops the top byte, so 0xFF3366CC becomes 0x003366CC.
    return (juce::uint32) XUtility::XgetColourFromName (colourName) & 0x00FFFFFFu;
}

juce::Point<int> XDrawingComponent::getDXFPosition (juce::Point<int> origin) const noexcept
{
    // With the origin at (100, 500), an item at (20, 30) lands at (120, 470).
    return { origin.x + getX(), origin.y - getY() };
}

bool XDrawingComponent::writeWebEntry (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                       ParameterPageMap& pageMap, int pageIndex, int& objectCounter,
                                       const juce::String& objectType, const juce::String& ownFields,
                                       const juce::String& pageMarkup)
{
    return XDragableComponent::writeWebEntry (pageStream, scriptStream, objectCounter, objectType, [&]
    {
        // The qualified call is essential: a plain virtual call would reach the kind's own
        // override, which calls writeWebEntry again, without end.
        return XDragableComponent::XgenerateWebFiles (pageStream, scriptStream, pageMap, pageIndex, objectCounter);
    }, ownFields, pageMarkup);
}

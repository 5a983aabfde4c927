/*
 * Keeps a label's visible text together with an optional template from which that text can be made
 * for one channel. Loading fills both, the property row edits the visible text alone, and
 * XupdateDynamicLabelText overwrites it from the template. The template stays unchanged by this,
 * so it can be applied again with other indexes. The drawing and web exports read only the visible
 * text, so a template has to be applied before them to have any effect.
 */
#include "panels/XDrawingLabelComponent.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"
#include "model/XWebScriptText.h"

#include <array>

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    constexpr int labelTextRow = 33;
    constexpr juce::uint16 boxCornerRadius = 4;
    // In a DXF MTEXT entity, attachment point 5 is middle centre.
    constexpr int centredAttachment = 5;

    // The third-octave centre frequencies, band 0 to 30.
    constexpr std::array<const char*, 31> frequencyLabels {
        "20", "25", "31.5", "40", "50", "63", "80", "100", "125", "160", "200", "250", "315", "400", "500", "630",
        "800", "1K", "1.25K", "1.6K", "2K", "2.5K", "3.15K", "4K", "5K", "6.3K", "8K", "10K", "12.5K", "16K", "20K"
    };

    // Maps a band of a 10, 15 or 31 band equaliser to its entry in the third-octave table; the
    // smaller layouts pick evenly spaced entries.
    juce::String frequencyLabel (int bandCount, int outputIndex)
    {
        int index = 0;

        switch (bandCount)
        {
            // Every third entry from index 2: band 0 gives "31.5", band 5 gives index 17, "1K",
            // and band 9 gives index 29, "16K".
            case 10: index = outputIndex * 3 + 2; break;
            // Every second entry from index 1: band 0 gives "25" and band 14 gives index 29,
            // "16K".
            case 15: index = outputIndex * 2 + 1; break;
            case 31: index = outputIndex; break;
            // An unknown band count keeps index 0 and so yields "20".
            default: break;
        }

        // A band past the table is not one of its frequencies: the first stands in.
        if (index < 0 || index >= (int) frequencyLabels.size())
            index = 0;

        return frequencyLabels[(size_t) index];
    }

    // Makes the text for one channel, preferring a name from the list over a number.
    juce::String channelText (const juce::String& dynamicText, const char* placeholder, int index,
                              const juce::StringArray* names)
    {
        // A name replaces the whole text, not just the placeholder: "Mic #i" with the name "Lead"
        // becomes "Lead". A null list, an index outside it or an empty name falls through to the
        // numbering.
        if (names != nullptr && juce::isPositiveAndBelow (index, names->size()) && (*names)[index].isNotEmpty())
            return (*names)[index];

        // Indexes count from 0 and the text from 1, so "Mic #i" at index 2 becomes "Mic 3". A
        // second placeholder of the same sort stays as it is.
        return dynamicText.replaceFirstOccurrenceOf (placeholder, juce::String (index + 1));
    }
}

XDrawingLabelComponent::XDrawingLabelComponent() = default;

//==============================================================================
void XDrawingLabelComponent::XobjectInitialize()
{
    XDrawingComponent::XobjectInitialize();
    // The base has already added 0xD9. The value 0x1DB contains all those bits and adds 0x102, so
    // the result is the wider mask.
    addContainerKinds (panelAndSchematicContainerKinds);
    setSize (60, 20);
}

void XDrawingLabelComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XDrawingComponent::XobjectClone (target, complete);

    auto* label = dynamic_cast<XDrawingLabelComponent*> (&target);

    if (label == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDrawingLabelComponent::XobjectClone: Invalid object type!");
        return;
    }

    label->labelText = labelText;
    // The template goes along too, so that each copy can later be filled for its own channel.
    label->dynamicLabelText = dynamicLabelText;
}

bool XDrawingLabelComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using XDefinitionAttributes::XreadText;

    if (! XDrawingComponent::XloadXMLAttribute (element))
        return false;

    labelText = XreadText (element, Attributes::labelText);
    dynamicLabelText = XreadText (element, Attributes::dynamicLabelText);

    // Older files kept the label's text in its name.
    if (labelText.isEmpty())
        labelText = XreadText (element, Attributes::name);

    return true;
}

bool XDrawingLabelComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    if (! XDrawingComponent::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    const auto writeText = [&stream] (const XObjectXMLKey& key, const juce::String& text)
    {
        // An empty text writes no attribute and counts as success, which lets the chain below go
        // on to the next one.
        return text.isEmpty() || XObjectXML::writeEncodedAttribute (stream, key, text);
    };

    return writeText (Attributes::labelText, labelText)
        && writeText (Attributes::dynamicLabelText, dynamicLabelText);
}

bool XDrawingLabelComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDrawingComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    table.XsetPropertyValue (labelTextRow, areOwnRowsReadOnly (permission1, permission2), labelText);
    return true;
}

bool XDrawingLabelComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    if (XDrawingComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    if (propertyNumber != labelTextRow)
        return false;

    // The template is left alone, so applying it later replaces what was typed here.
    labelText = value.toString();
    XsetModified (true);
    return true;
}

//==============================================================================
bool XDrawingLabelComponent::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                                   juce::Point<int> extent, int& handleCounter, juce::uint32 colour)
{
    if (! XDrawingComponent::XexportDXFWithColour (dxf, origin, extent, handleCounter, colour))
        return false;

    const auto position = getDXFPosition (origin);

    // The order runs from back to front: fill, border, then text, so that the fill does not cover
    // the others. The first failed write skips the rest.
    return XUtility::XwriteDXFRectangleHatch (dxf, handleCounter, position.x, position.y, getWidth(), getHeight(),
                                              boxCornerRadius, getDXFColour (getComponentColour()))
        && XUtility::XwriteDXFRoundedRectangle (dxf, handleCounter, position.x, position.y, getWidth(), getHeight(),
                                                boxCornerRadius, getDXFColour (getBorderColour()))
        && XUtility::XwriteDXFMText (dxf, handleCounter, labelText, getWidth(), getHeight(),
                                     (float) (getFontSize() / 2), centredAttachment,
                                     getDXFColour (getTextColour()), position.x, position.y);
}

bool XDrawingLabelComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                                ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    // Escaped once and used for both script fields. The markup below carries only ids and no text,
    // so it needs no escaping of its own.
    const auto text = XWebScriptText::escapeForScriptString (labelText);
    const auto id = juce::String (XgetComponentID());

    return writeWebEntry (pageStream, scriptStream, pageMap, pageIndex, objectCounter, "Label",
                          "objLabel:\"" + text + "\", labelText:\"" + text + "\"",
                          "   <!-- Label -->\n"
                          "   <div class=\"XLabelObject\" id=\"X_" + id + "_Obj\" >\n"
                          "   <div class=\"XLabelName\" id=\"X_" + id + "_Name\"></div>\n   </div>\n");
}

//==============================================================================
void XDrawingLabelComponent::XupdateDynamicLabelText (int bandCount, int inputIndex, int outputIndex,
                                                      const juce::StringArray* inputNames,
                                                      const juce::StringArray* outputNames)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (dynamicLabelText.isEmpty())
        return;

    // Stays false when the template has no known placeholder; then the label keeps its text and no
    // change is broadcast.
    bool applied = false;

    // Each test and replacement starts from the template, not from the previous result. With
    // "#i-#o", indexes 0 and 1 and no names, this step gives "1-#o" and the next one replaces that
    // with "#i-2".
    if (dynamicLabelText.contains ("#i"))
    {
        labelText = channelText (dynamicLabelText, "#i", inputIndex, inputNames);
        applied = true;
    }

    if (dynamicLabelText.contains ("#o"))
    {
        labelText = channelText (dynamicLabelText, "#o", outputIndex, outputNames);
        applied = true;
    }

    if (dynamicLabelText.contains ("#f"))
    {
        // Always a number, as no name list is consulted: "Band #f" at output index 4 gives "Band
        // 5".
        labelText = dynamicLabelText.replaceFirstOccurrenceOf ("#f", juce::String (outputIndex + 1));
        applied = true;
    }

    // This compares the entire template, so extra text around the word prevents a match. The word
    // contains none of the three short placeholders, as their letters are matched in lower case.
    if (dynamicLabelText == "#GEQFrequency")
    {
        labelText = frequencyLabel (bandCount, outputIndex);
        applied = true;
    }

    if (applied)
        XbroadcastChange();
}

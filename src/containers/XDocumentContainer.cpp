/*
 * Keeps a document's page large enough for its children and carries its three texts through XML,
 * the property sheet and the DXF drawing. Size work goes through one cached extent: a full fit
 * measures it afresh, an addition only widens it, and fitToExtent turns it into the container
 * size. Loading, saving and property access let the named component go first and add the
 * document's own data after it. DXF export draws the frame and title block from the page's bottom
 * left corner, then moves the origin to the top edge for the children.
 */
#include "containers/XDocumentContainer.h"

#include "containers/XProjectInformation.h"
#include "foundation/XDXFPrimitives.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"
#include "text/XTextTables.h"

#include <array>
#include <limits>

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    // Filling and setting the property sheet both use these numbers, so a row that is shown is
    // stored back into the same text.
    enum Row
    {
        titleRow = 155,
        numberRow = 156,
        dateRow = 157
    };

    // The rows of the component chain that say nothing about a document; the
    // definition row (2) stays.
    constexpr std::array<int, 10> hiddenBaseRows { 0, 1, 3, 4, 5, 6, 7, 8, 9, 22 };

    constexpr juce::uint32 black = XUtility::XdxfNoColour;

    // The title block in the page's bottom right corner, in drawing units.
    constexpr int blockWidth = 300;
    // The heights given to the text writer add up to this: 30 for the company, 90 for the address
    // and four rows of 20 make 200. A change here needs the 170 in writeTitleBlockValues and the
    // row table changed with it.
    constexpr int blockHeight = 200;
    constexpr int textInset = 5;
    // Labels start at 5 and are 50 wide, so they end at 55 and leave a gap of 5 before the values.
    constexpr int valueInset = 60;

    // One table places the dividing lines, the labels and the values, which keeps the three
    // aligned.
    struct TitleRow
    {
        int guiTextRow;
        // Measured upwards from the bottom edge of the block.
        int height;
    };

    // Title, number, author and date, each above the line at its height.
    constexpr std::array<TitleRow, 4> titleRows {{ { 396, 80 }, { 397, 60 }, { 401, 40 }, { 398, 20 } }};

    constexpr int labelBoxWidth = 50;
    constexpr int rowBoxHeight = 20;
    constexpr float labelTextHeight = 7.0f;
    // Attachment codes of the DXF MTEXT entity: 4 is middle left, 5 is middle centre.
    constexpr int middleLeft = 4;
    constexpr int centre = 5;
}

XDocumentContainer::XDocumentContainer() = default;

XDocumentContainer::~XDocumentContainer() = default;

//==============================================================================
namespace
{
    // Positions and sizes come from files: sums of them are kept within int.
    int sumWithinInt (juce::int64 a, juce::int64 b) noexcept
    {
        // The parameters are 64 bits wide, so int arguments are widened before they are added. For
        // x = 2147483000 and width = 1000 the sum 2147484000 becomes 2147483647, where an int
        // addition would overflow.
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), a + b);
    }
}

void XDocumentContainer::XgetChildExtent (int& right, int& bottom) const
{
    // Starting from 0 means children lying wholly at negative coordinates never make the extent
    // negative.
    right = 0;
    bottom = 0;

    for (auto* child : getChildren())
    {
        // Children without a position and size are passed over.
        if (auto* sizable = dynamic_cast<XSizableComponent*> (child))
        {
            right = juce::jmax (right, sumWithinInt (sizable->getX(), sizable->getWidth()));
            bottom = juce::jmax (bottom, sumWithinInt (sizable->getY(), sizable->getHeight()));
        }
    }
}

void XDocumentContainer::XfitToChildren()
{
    // Measures from nothing instead of widening the cached values, so the extent can also shrink
    // after a move or a removal.
    XgetChildExtent (childRight, childBottom);
    fitToExtent();
}

void XDocumentContainer::fitToExtent()
{
    // With childRight 500 the width is 500 + 300 = 800; with childRight 300 the sum is 600 and the
    // initial minimum of 700 holds.
    XsetContainerSize (juce::jmax (minimumWidth, sumWithinInt (childRight, rightMargin)),
                       juce::jmax (minimumHeight, sumWithinInt (childBottom, bottomMargin)));
}

void XDocumentContainer::XupdateExtent (int visibleWidth, int visibleHeight)
{
    minimumWidth = juce::jmax (minimumWidth, visibleWidth);
    minimumHeight = juce::jmax (minimumHeight, visibleHeight);
    XfitToChildren();
}

//==============================================================================
void XDocumentContainer::XaddChild (std::unique_ptr<XBaseObject> child)
{
    // Taken before the move, which leaves child empty. A null child or one that is not sizable
    // gives null here and leaves the extent alone.
    const auto* sizable = dynamic_cast<const XSizableComponent*> (child.get());
    XUndoableContainer::XaddChild (std::move (child));

    // Walking every child here made building a large schematic quadratic.
    if (sizable != nullptr)
    {
        childRight = juce::jmax (childRight, sumWithinInt (sizable->getX(), sizable->getWidth()));
        childBottom = juce::jmax (childBottom, sumWithinInt (sizable->getY(), sizable->getHeight()));
    }

    fitToExtent();
}

void XDocumentContainer::XremoveChild (XBaseObject* child)
{
    // The child has to be gone before the walk, or it would still count. A walk is needed because
    // a stored maximum cannot tell what the next largest edge is.
    XUndoableContainer::XremoveChild (child);
    XfitToChildren();
}

void XDocumentContainer::XremoveAllChildren()
{
    XUndoableContainer::XremoveAllChildren();
    // Without this the next addition would widen the extent of children that no longer exist. No
    // fit is done here.
    childRight = 0;
    childBottom = 0;
}

//==============================================================================
bool XDocumentContainer::XloadXMLAttribute (const juce::XmlElement& element)
{
    // When the base refuses the element, the three texts keep their former values.
    if (! XNamedComponent::XloadXMLAttribute (element))
        return false;

    documentTitle = XDefinitionAttributes::XreadText (element, Attributes::docTitle);
    documentNumber = XDefinitionAttributes::XreadText (element, Attributes::docNumber);
    documentDate = XDefinitionAttributes::XreadText (element, Attributes::docDate);
    return true;
}

bool XDocumentContainer::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    const auto writeText = [&stream] (const XObjectXMLKey& key, const juce::String& text)
    {
        // An empty text counts as success, so the chain below goes on to the next one. A failed
        // write ends the chain, and what was written before it stays in the stream.
        return text.isEmpty() || XObjectXML::writeEncodedAttribute (stream, key, text);
    };

    return XNamedComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && writeText (Attributes::docTitle, documentTitle)
        && writeText (Attributes::docNumber, documentNumber)
        && writeText (Attributes::docDate, documentDate);
}

bool XDocumentContainer::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    // The base has to fill its rows first, since the loop below blanks some of them again.
    if (! XNamedComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    for (auto row : hiddenBaseRows)
        if (auto* entry = table.XgetEntry (row))
            entry->Xreset();

    // The second argument is the read-only flag, hence the negated permission.
    table.XsetPropertyValue (titleRow, ! permission1, documentTitle);
    table.XsetPropertyValue (numberRow, ! permission1, documentNumber);
    table.XsetPropertyValue (dateRow, ! permission1, documentDate);
    return true;
}

bool XDocumentContainer::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // A number the base accepts never reaches the switch below.
    if (XNamedComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case titleRow:   documentTitle = value.toString(); break;
        case numberRow:  documentNumber = value.toString(); break;
        case dateRow:    documentDate = value.toString(); break;
        default:         return false;
    }

    // Reached only for the three document rows, and also when the new text equals the old one.
    XsetModified (true);
    return true;
}

//==============================================================================
bool XDocumentContainer::XexportDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                     int& handleCounter)
{
    // Runs before the origin is moved, because the frame is placed from the page's bottom edge.
    // The handle counter is passed by reference through every writer, so numbering continues from
    // the frame into the children.
    if (! XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour))
        return false;

    // The drawing's y axis points up: the page's children are placed from its top edge.
    origin.y += XgetContainerHeight();

    if (drawsOnlyChildren())
        return XexportChildrenDXF (dxf, origin, extent, handleCounter);

    return true;
}

bool XDocumentContainer::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                               juce::Point<int> extent, int& handleCounter, juce::uint32)
{
    if (! XNamedComponent::XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour))
        return false;

    const int pageWidth = XgetContainerWidth();
    const int pageHeight = XgetContainerHeight();
    const int left = origin.x;
    const int bottom = origin.y;
    // A page 1000 wide at x = 0 puts the block's left edge at 700.
    const int boxLeft = left + pageWidth - blockWidth;

    // The rectangle is given by its top edge, hence bottom + pageHeight.
    if (! XUtility::XwriteDXFRoundedRectangle (dxf, handleCounter, left, bottom + pageHeight, pageWidth, pageHeight,
                                               0, black))
        return false;

    if (! XUtility::XwriteDXFRoundedRectangle (dxf, handleCounter, boxLeft, bottom + blockHeight, blockWidth,
                                               blockHeight, 0, black))
        return false;

    for (const auto& row : titleRows)
        if (! XUtility::XwriteDXFLine (dxf, handleCounter, boxLeft, bottom + row.height, left + pageWidth,
                                       bottom + row.height, black))
            return false;

    for (const auto& row : titleRows)
        if (! XUtility::XwriteDXFMText (dxf, handleCounter, XUtility::XgetGUIText (row.guiTextRow), labelBoxWidth,
                                        rowBoxHeight, labelTextHeight, middleLeft, black, boxLeft + textInset,
                                        bottom + row.height))
            return false;

    return writeTitleBlockValues (dxf, handleCounter, boxLeft, bottom);
}

bool XDocumentContainer::writeTitleBlockValues (juce::OutputStream& dxf, int& handleCounter, int boxLeft, int bottom)
{
    auto* project = XfindProjectContainer();
    auto* information = dynamic_cast<XProjectInformation*> (project);

    // Also taken when there is no project at all, since casting null gives null. The block then
    // keeps its lines and labels without values, and the export still succeeds.
    if (information == nullptr)
        return true;

    auto company = information->XgetCompanyName();

    if (company.isEmpty())
        if (auto* named = dynamic_cast<XNamedComponent*> (project))
            company = named->XgetName();

    // The order must match titleRows, because the loop below pairs the two by index: the author,
    // third here, goes to height 40.
    const std::array<juce::String, 4> values { documentTitle, documentNumber, information->XgetAuthor(), documentDate };
    const int textLeft = boxLeft + textInset;
    const int textWidth = blockWidth - 2 * textInset;

    if (! XUtility::XwriteDXFMText (dxf, handleCounter, company, textWidth, 30, 10.0f, centre, black, textLeft,
                                    bottom + blockHeight))
        return false;

    if (! XUtility::XwriteDXFMText (dxf, handleCounter, information->XgetCompanyAddress(), textWidth, 90, 8.0f, centre,
                                    black, textLeft, bottom + 170))
        return false;

    for (size_t i = 0; i < values.size(); ++i)
        if (! XUtility::XwriteDXFMText (dxf, handleCounter, values[i], blockWidth - valueInset - textInset,
                                        rowBoxHeight, 8.0f, middleLeft, black, boxLeft + valueInset,
                                        bottom + titleRows[i].height))
            return false;

    return true;
}

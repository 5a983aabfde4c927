/*
 * Paints a tree's group row in the style of its level and passes dropped branches on to listeners.
 * The level indexes the colour and font arrays, so its setter checks the range. A drop is tested
 * twice: by kind while the drag hovers, and again, with its object, on landing.
 */
#include "gui/widgets/XTreeBranchItem.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XLog.h"
#include "gui/widgets/XDragAndDropData.h"
#include "gui/widgets/XLookAndFeel.h"

XTreeBranchItem::XTreeBranchItem() = default;

void XTreeBranchItem::XsetLevel (int newLevel)
{
    if (newLevel < 0 || newLevel >= numLevels)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XTreeBranchItem::XsetLevel : invalid level :" + juce::String (newLevel));
        return;
    }

    level = newLevel;
}

void XTreeBranchItem::XaddListener (XTreeItemListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XTreeBranchItem::XsetTextColour (unsigned int forLevel, juce::Colour colour)
{
    // Being unsigned, a negative argument arrives as a huge number and is refused here too.
    if (forLevel >= (unsigned int) numLevels)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XTreeBranchItem::XsetTextColour : invalid level to set color :" + juce::String (forLevel));
        return;
    }

    levelColours[forLevel] = colour;
}

void XTreeBranchItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.setColour (levelColours[(size_t) level]);
    // At font scale 1, an 18-pixel row gives 16.2 at level 0 and 12.6 at level 3.
    g.setFont ((float) height * levelFontFactors[(size_t) level] * XLookAndFeel::fontSizeScale);
    TextFitting::draw (g, text, { 4, 0, width - 4, height }, juce::Justification::centredLeft);
}

bool XTreeBranchItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    if (! acceptsDrops)
        return false;

    const auto* data = XDragAndDropData::fromDescription (details.description);
    return data != nullptr && data->XgetKind() == XDragAndDropData::treeBranch;
}

void XTreeBranchItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex)
{
    const auto* data = XDragAndDropData::fromDescription (details.description);

    // A null object is refused only here, so listeners can rely on getting one.
    if (! acceptsDrops || data == nullptr || data->XgetKind() != XDragAndDropData::treeBranch || data->XgetObject() == nullptr)
        return;

    auto* object = data->XgetObject();

    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->XtreeItemDropped (insertIndex, object);
}

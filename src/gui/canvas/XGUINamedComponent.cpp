/*
 * Draws the model's icon and name over the body painted by the base class, with textTop as a
 * cursor down the object. The base paint sets it to 0, then paint moves it past the small icon,
 * the plate across the top and the tall icon in turn, so the order of these steps is the layout.
 */
#include "gui/canvas/XGUINamedComponent.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XLog.h"
#include "model/XNamedComponent.h"

namespace
{
    constexpr int smallIconHeight = 15;
    constexpr int plateHeight = 15;
    constexpr int tallIconTop = 18;
}

juce::String XGUINamedComponent::XgetComponentName() const
{
    if (auto* named = dynamic_cast<XNamedComponent*> (XgetDataModel()))
        return named->XgetName();

    XUtility::XlogMessage (XUtility::XlogError, "XGUINamedComponent::XgetComponentName : Null data model");
    return {};
}

void XGUINamedComponent::paint (juce::Graphics& g)
{
    XGUISizableComponent::paint (g);

    auto* named = dynamic_cast<XNamedComponent*> (XgetDataModel());

    if (named == nullptr)
        return;

    const auto& icon = getPicture();
    const bool showsIcon = ! isMoving() && icon.isValid();

    if (showsIcon && icon.getHeight() <= smallIconHeight)
    {
        paintIcon (g, 3);
        // A 12-pixel icon drawn at 3 ends at 15, which is where textTop now puts the plate.
        textTop += icon.getHeight() + 3;
    }
    else
    {
        textTop += 2;
    }

    paintNamePlate (g, named->XgetName(), named->getFontSize());

    if (showsIcon && icon.getHeight() > smallIconHeight)
    {
        paintIcon (g, tallIconTop);
        // With a tall icon the plate across the top covers 2 to 17 and the icon starts at 18; a
        // height of 20 leaves textTop at 40, just below it.
        textTop += icon.getHeight() + 3;
    }
}

// Centred in its own size when it fits, else scaled down to the width.
void XGUINamedComponent::paintIcon (juce::Graphics& g, int iconTop) const
{
    const auto& icon = getPicture();
    const int w = getWidth();

    // An 80 by 20 icon in a width of 42 is drawn 40 wide and 20 * 40 / 80 = 10 high; multiplying
    // first keeps the integer division from losing the ratio.
    if (w > icon.getWidth() + 2)
        g.drawImageAt (icon, (w - icon.getWidth()) / 2, iconTop);
    else
        g.drawImage (icon, 1, iconTop, w - 2, icon.getHeight() * (w - 2) / icon.getWidth(),
                     0, 0, icon.getWidth(), icon.getHeight());
}

void XGUINamedComponent::paintNamePlate (juce::Graphics& g, const juce::String& name, int fontSize)
{
    const int w = getWidth(), h = getHeight();
    juce::Rectangle<int> plate;

    switch (namePlacement)
    {
        case top:         plate = { 3, textTop, w - 6, plateHeight }; break;
        case leftEdge:    plate = { 3, 3, plateHeight, h - 6 };       break;
        // 18 is the plate's 15 pixels plus the same 3-pixel margin as on the left.
        case rightEdge:   plate = { w - 18, 3, plateHeight, h - 6 };  break;
        default:          return;
    }

    g.setColour (getComponentColour());
    g.fillRoundedRectangle (plate.toFloat(), 5.0f);
    g.setColour (getTextColour());
    g.setFont ((float) fontSize);

    if (namePlacement == rightEdge)
        TextFitting::draw (g, name, plate, juce::Justification::centred);
    else
        TextFitting::draw (g, name, plate, juce::Justification::centred, 1);

    if (namePlacement == top)
        textTop += plateHeight;
}

/*
 * Shows a wall-panel item as a small preview and edits its model through drops and the clear
 * command. On an unbound item, the first dropped widget sets the item's kind, value and label
 * before the base class handles the drop itself. A CPU action takes a separate path that binds,
 * fills in the preset number and makes an action item in one undoable edit. clearItem goes the
 * other way and returns the item to the unconfigured state. The item kind in the model is what
 * links these edits to paint, which picks the preview from it.
 */
#include "gui/views/XGUIControlPelmaComponent.h"
#include "gui/widgets/TextFitting.h"

#include "containers/XProjectPreset.h"
#include "gui/views/FirstDroppedControl.h"
#include "gui/views/HardwareControlBinding.h"
#include "model/XParameterDefinition.h"
#include "panels/XControlPelmaControlComponent.h"

namespace
{
    constexpr int operatingModeValue = 1;
    // A dropped dial of this kind makes a list item; other widgets that are not buttons make a
    // slider item.
    constexpr int listDialKind = 7;
    using Item = XControlPelmaControlComponent;

    const juce::Colour sketchColour { 0xFF808080 };
    const juce::Colour darkBorder { 0xFF404040 };
}

const juce::Colour XGUIControlPelmaComponent::configuredColour { 0xFF98FB98 };
const juce::Colour XGUIControlPelmaComponent::unconfiguredColour { 0xFFD3D3D3 };

XControlPelmaControlComponent* XGUIControlPelmaComponent::getItem() const
{
    return dynamic_cast<XControlPelmaControlComponent*> (XgetDataModel());
}

// The toggle's caption is "On" because its sketch puts the caption in the filled half and writes
// "Off" in the other half itself.
juce::String XGUIControlPelmaComponent::getCaption (int itemKind)
{
    switch (itemKind)
    {
        case Item::toggleItem:      return "On";
        case Item::actionItem:      return "Action";
        case Item::sliderItem:      return "Slider";
        case Item::listItem:        return "List";
        case Item::momentaryItem:   return "Momentary";
        default:                    return {};
    }
}

//==============================================================================
bool XGUIControlPelmaComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    if (auto* control = getControlModel(); control != nullptr && XgetOperatingMode() != operatingModeValue)
        HardwareControlBinding::addClearItem (menu, *control);

    // The base call stands first so that it can add its rows in every case. The item count then
    // makes the menu appear even if the clear row is its only entry.
    return XGUIControlComponent::XbuildPopupMenu (menu) || menu.getNumItems() > 0;
}

void XGUIControlPelmaComponent::XperformPopupAction (int itemID)
{
    auto* item = getItem();

    // A clear request for a model of another class also goes to the base, as there is no item here
    // to reset.
    if (itemID != HardwareControlBinding::clearControlItem || item == nullptr)
    {
        XGUIControlComponent::XperformPopupAction (itemID);
        return;
    }

    clearItem (*item);
}

// The range goes back to the definition's, read before the binding (and
// with it the definition) goes.
void XGUIControlPelmaComponent::clearItem (XControlPelmaControlComponent& item)
{
    // Without a definition, the unset constants stand in for the range.
    const auto* definition = item.getDefinition();
    const int maximum = definition != nullptr ? definition->XgetMaximum() : XControlBaseComponent::unsetMaximum;
    const int minimum = definition != nullptr ? definition->XgetMinimum() : XControlBaseComponent::unsetMinimum;
    const int stepValue = definition != nullptr ? definition->XgetStep() : XControlBaseComponent::unsetStep;

    // If the binding cannot be removed, nothing else is touched, so the item keeps its label, kind
    // and range together with its parameter.
    if (! item.XremoveAllParameterIDs())
        return;

    // Controller numbers count from 0 and labels from 1: controller 0 becomes "Item 1".
    item.XsetControlLabel ("Item " + juce::String ((int) item.getControllerNumber() + 1));
    item.setItemKind (Item::noItem);
    item.XsetMaximumValue (maximum);
    item.XsetMinimumValue (minimum);
    item.XsetStepValue (stepValue);
    item.setForceSend (false);
    repaint();
}

//==============================================================================
bool XGUIControlPelmaComponent::XisInterestedInControlDrop (const juce::var& dragDescription)
{
    auto* item = getItem();

    if (item == nullptr)
        return false;

    // Tested before the general rule, in the same order as in XcontrolItemDropped. A bound item
    // refuses CPU actions.
    if (HardwareControlBinding::findCPUAction (dragDescription) != nullptr)
        return ! item->XhasParameterID();

    // The predicate accepts every widget, so unlike the mini controls no parameter kind is
    // excluded here; what remains are the conditions of acceptsControls itself.
    return HardwareControlBinding::acceptsControls (dragDescription, *item, [] (XControlBaseComponent&) { return true; });
}

bool XGUIControlPelmaComponent::XcontrolItemDropped (const juce::var& dragDescription)
{
    auto* item = getItem();

    if (item == nullptr)
        return XGUIControlComponent::XcontrolItemDropped (dragDescription);

    if (auto* preset = HardwareControlBinding::findCPUAction (dragDescription))
    {
        applyUndoableModelEdit ([item, preset]
        {
            // A refused binding leaves the item's kind and value unchanged, so it does not turn
            // into an action item without a parameter.
            if (! HardwareControlBinding::bindCPUAction (*item))
                return;

            item->setForceSend (true);
            item->XsetValueField (preset->XgetPresetID());
            item->setItemKind (Item::actionItem);
        });

        repaint();
        return true;
    }

    // Done before the base handles the drop, while the item still counts as unbound. Further drops
    // on a bound item do not change its kind.
    if (! item->XhasParameterID())
        takeKindOfDroppedControl (*item, dragDescription);

    const bool dropped = XGUIControlComponent::XcontrolItemDropped (dragDescription);
    repaint();
    return dropped;
}

void XGUIControlPelmaComponent::takeKindOfDroppedControl (XControlPelmaControlComponent& item, const juce::var& dragDescription)
{
    const auto first = FirstDroppedControl::of (dragDescription);

    if (first.model == nullptr)
        return;

    // Emptied so that a placeholder such as "Item 3", set by clearItem, does not outlast the drop.
    item.XsetControlLabel ({});

    if (first.isButton)
    {
        item.setItemKind (first.toggles ? Item::toggleItem : Item::actionItem);
        // -1 is stored for a toggle; an action item needs the value it will send, so it takes the
        // source button's.
        item.XsetValueField (first.toggles ? -1 : first.value);
    }
    else
    {
        item.setItemKind (first.dialKind == listDialKind ? Item::listItem : Item::sliderItem);
        item.XsetValueField (-1);

        // Only a generic source passes on its option texts, joined with commas: Low and High
        // become "Low,High".
        if (first.dialKind == listDialKind && first.model->XisGenericControl())
            item.XsetOptionText (first.model->XgetMapStringList().joinIntoString (","));
    }

    // The display names travel with the range overrides; only a generic
    // source hands its range on.
    const int maximum = item.getMaximumOverride(), minimum = item.getMinimumOverride(), stepOverride = item.getStepOverride();
    first.model->XcloneDynamicDisplayNames (item);

    // The overrides were read before the clone because it replaces them. If the item had 0 to 10
    // and the source 0 to 100, a generic source leaves 0 to 100, while for any other source 0 to
    // 10 is put back.
    if (! first.model->XisGenericControl())
    {
        item.XsetMaximumValue (maximum);
        item.XsetMinimumValue (minimum);
        item.XsetStepValue (stepOverride);
    }
}

//==============================================================================
void XGUIControlPelmaComponent::paint (juce::Graphics& g)
{
    XGUIControlComponent::paint (g);

    auto* item = getItem();

    if (item == nullptr)
        return;

    const int w = getWidth(), h = getHeight();
    const int kind = item->getItemKind();
    g.setFont (18.0f);

    // This range test relies on the configured kinds being numbered without a break from
    // toggleItem to momentaryItem. A new kind numbered outside it would be drawn as unconfigured.
    if (kind >= Item::toggleItem && kind <= Item::momentaryItem)
    {
        g.setColour (configuredColour);
        // The opaque fill covers what the base paint drew in the clip area, so everything visible
        // must be drawn after it.
        g.fillRect (g.getClipBounds());
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f, 2.0f, 2.0f);
        TextFitting::draw (g, item->getLabel(), { 5, 0, w - 10, h / 2 }, juce::Justification::centredLeft);
        // The sketch takes the lower half less a margin of 5 pixels. At height 61 the label has
        // rows 0 to 29, and the sketch starts at 30 and is 61 - 30 - 5 = 26 high.
        paintItemSketch (g, kind, juce::Rectangle<int> (5, h / 2, w - 10, h - h / 2 - 5).toFloat());
    }
    else
    {
        g.setColour (unconfiguredColour);
        g.fillRect (g.getClipBounds());
        g.setColour (darkBorder);
        g.drawRoundedRectangle (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f, 2.0f, 2.0f);
        g.setColour (juce::Colours::black);
        TextFitting::draw (g, item->getLabel(), getLocalBounds(), juce::Justification::centred);
    }
}

void XGUIControlPelmaComponent::paintItemSketch (juce::Graphics& g, int kind, juce::Rectangle<float> area)
{
    g.setColour (sketchColour);
    // The text shrinks with low sketches: a height of 20 gives 14, and from about 26 upwards it
    // stays at 18.
    g.setFont (juce::jmin (18.0f, area.getHeight() * 0.7f));

    switch (kind)
    {
        case Item::toggleItem:
        {
            auto off = area.reduced (0.0f, 2.0f);
            // removeFromLeft also cuts the piece from its source, so from here on "off" is only
            // the right half.
            auto on = off.removeFromLeft (off.getWidth() / 2.0f);
            g.fillRoundedRectangle (on, 3.0f);
            g.drawRoundedRectangle (off, 3.0f, 1.5f);
            g.setColour (juce::Colours::white);
            TextFitting::draw (g, getCaption (kind), on, juce::Justification::centred);
            g.setColour (sketchColour);
            TextFitting::draw (g, "Off", off, juce::Justification::centred);
            break;
        }

        case Item::sliderItem:
        {
            // Centring sets the vertical position, and withX then moves the track to the left
            // edge. In an area 100 wide the track takes the first 30 pixels and the caption starts
            // at 35.
            const auto track = area.withSizeKeepingCentre (area.getWidth() * 0.3f, 4.0f).withX (area.getX());
            g.fillRoundedRectangle (track, 2.0f);
            g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (track.getCentre()));
            TextFitting::draw (g, getCaption (kind), area.withTrimmedLeft (area.getWidth() * 0.35f), juce::Justification::centredLeft);
            break;
        }

        case Item::listItem:
        {
            const auto box = area.reduced (0.0f, 2.0f);
            g.drawRoundedRectangle (box, 3.0f, 1.5f);
            TextFitting::draw (g, getCaption (kind), box.withTrimmedLeft (6.0f), juce::Justification::centredLeft);
            juce::Path arrow;
            // The top left corner of a triangle 10 wide and 6 high that points down, centred
            // vertically and ending 6 pixels from the box's right edge.
            const auto corner = juce::Point<float> (box.getRight() - 16.0f, box.getCentreY() - 3.0f);
            arrow.addTriangle (corner, corner.translated (10.0f, 0.0f), corner.translated (5.0f, 6.0f));
            g.fillPath (arrow);
            break;
        }

        // Action and momentary items share this button outline and differ only in their caption.
        default:
        {
            const auto face = area.reduced (0.0f, 2.0f);
            g.drawRoundedRectangle (face, 6.0f, 1.5f);
            TextFitting::draw (g, getCaption (kind), face, juce::Justification::centred);
            break;
        }
    }
}

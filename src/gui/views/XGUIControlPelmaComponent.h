#pragma once

#include "gui/views/XGUIControlComponent.h"

class XControlPelmaControlComponent;

/**
    The placeholder of a wall-panel item (XControlPelmaControlComponent): a
    preview of the configured item (pale green, the label in the upper half,
    a grey sketch of the switch, button, slider or list below), or a grey
    box with the label centred while the item is not configured.

    In design mode "Clear Control" unbinds the item and makes it
    unconfigured again ("Item n", range unset). Any control widgets bound to
    one parameter may be dropped on it, and while it is unbound a CPU action
    (a project preset): the first dropped widget decides the item's kind.
    It operates no value.

    A model of another class leaves the base widget's behaviour. Message
    thread only.
*/
class XGUIControlPelmaComponent final : public XGUIControlComponent
{
public:
    static const juce::Colour configuredColour;
    static const juce::Colour unconfiguredColour;

    explicit XGUIControlPelmaComponent (XComponent* dataModel) : XGUIControlComponent (dataModel) {}

    bool XbuildPopupMenu (juce::PopupMenu& menu) override;

    /** "Clear Control" unbinds and resets the item; other ids go to the base. */
    void XperformPopupAction (int itemID) override;

    bool XisInterestedInControlDrop (const juce::var& dragDescription) override;
    bool XcontrolItemDropped (const juce::var& dragDescription) override;

    void paint (juce::Graphics& g) override;

    /** The caption of an item kind in the preview (none for other kinds). */
    static juce::String getCaption (int itemKind);

private:
    XControlPelmaControlComponent* getItem() const;
    void clearItem (XControlPelmaControlComponent& item);
    void takeKindOfDroppedControl (XControlPelmaControlComponent& item, const juce::var& dragDescription);
    void paintItemSketch (juce::Graphics& g, int itemKind, juce::Rectangle<float> area);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIControlPelmaComponent)
};

#pragma once

#include <juce_core/juce_core.h>

namespace juce { class Component; }

/**
    What a title-bar panel reports to whoever holds it: the Console for a
    top-level panel, the parent editor panel for a child. The panel passes
    itself as the component.

    Listeners are not owned by the panel, are called from the last added to
    the first, and must leave the panel before they die. Message thread only.
*/
class XPanelListener
{
public:
    virtual ~XPanelListener() = default;

    /** The panel's Save button was pressed. */
    virtual void XpanelSaveRequestHandler (juce::Component* panel) = 0;

    /** The panel's Close button was pressed; the listener decides what closing means. */
    virtual void XpanelCloseHandler (juce::Component* panel) = 0;

    /** The panel asks to be made the active one. */
    virtual void XpanelActivateRequestHandler (juce::Component* panel) = 0;

    /** Preset values were copied into, or removed from, this preset in a display. */
    virtual void XpanelPresetChangedHandler (juce::uint16 presetIndex) = 0;
};

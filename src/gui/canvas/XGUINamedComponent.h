#pragma once

#include "gui/canvas/XGUISizableComponent.h"

/**
    A sizable canvas object that draws its model's icon and name below the
    body: a small icon (at most 15 pixels high) at the top, then the name
    plate, then a taller icon below the plate. Icons are left out while the
    object moves. The base of the connectivity components.

    The name placement says where the plate goes: 0 none, 1 across the top
    (the default), 2 along the left edge, 3 along the right edge.

    Message thread only.
*/
class XGUINamedComponent : public XGUISizableComponent
{
public:
    enum NamePlacement { noName = 0, top = 1, leftEdge = 2, rightEdge = 3 };

    explicit XGUINamedComponent (XComponent* dataModel) : XGUISizableComponent (dataModel) {}

    /** The model's name; without a named model an error line and an empty text. */
    juce::String XgetComponentName() const;

    /** The sizable paint, the icons and the name plate. */
    void paint (juce::Graphics& g) override;

    int getNamePlacement() const noexcept                  { return namePlacement; }

protected:
    void setNamePlacement (int placement) noexcept         { namePlacement = placement; }

private:
    void paintIcon (juce::Graphics& g, int top) const;
    void paintNamePlate (juce::Graphics& g, const juce::String& name, int fontSize);

    int namePlacement = top;
};

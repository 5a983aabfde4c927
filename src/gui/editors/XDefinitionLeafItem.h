#pragma once

#include "gui/widgets/XTreeLeafItem.h"

class XObjectDefinition;

/**
    A library entry standing for a definition: dragged with the drag kind of
    its library and the definition as object, its tooltip the hint "Drag and
    drop component into design area to add component". The definition is not
    owned (the definition libraries keep it for the whole run).
*/
class XDefinitionLeafItem final : public XTreeLeafItem
{
public:
    static constexpr int hintRow = 9;

    XDefinitionLeafItem (int kindOfDrag, XObjectDefinition& definitionToShow, const juce::String& leafText);

    XObjectDefinition& XgetDefinition() const noexcept  { return definition; }

    /** DISPLAY_ORDER of a draggable definition; 0 for other definitions. */
    unsigned int XgetDisplayOrder() const noexcept;

private:
    XObjectDefinition& definition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDefinitionLeafItem)
};

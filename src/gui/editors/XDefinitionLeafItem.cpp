#include "gui/editors/XDefinitionLeafItem.h"

#include "gui/editors/XTreeColours.h"
#include "model/XObjectDefinition.h"

XDefinitionLeafItem::XDefinitionLeafItem (int dragKind, XObjectDefinition& definitionToShow, const juce::String& text)
    : XTreeLeafItem (dragKind, hintRow), definition (definitionToShow)
{
    XsetText (text);
    XsetObject (&definition);
    XsetTextColour (XTreeColours::leafText);
}

unsigned int XDefinitionLeafItem::XgetDisplayOrder() const noexcept
{
    if (auto* dragable = dynamic_cast<const XDragableDefinition*> (&definition))
        return (unsigned int) dragable->XgetDisplayOrder();

    return 0;
}

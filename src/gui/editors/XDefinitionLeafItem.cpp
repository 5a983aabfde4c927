/*
 * Ties a tree leaf to one definition, setting its text, object and colour once, at construction.
 */
#include "gui/editors/XDefinitionLeafItem.h"

#include "gui/editors/XTreeColours.h"
#include "model/XObjectDefinition.h"

XDefinitionLeafItem::XDefinitionLeafItem (int kindOfDrag, XObjectDefinition& definitionToShow, const juce::String& leafText)
    : XTreeLeafItem (kindOfDrag, hintRow), definition (definitionToShow)
{
    XsetText (leafText);
    XsetObject (&definition);
    XsetTextColour (XTreeColours::leafText);
}

unsigned int XDefinitionLeafItem::XgetDisplayOrder() const noexcept
{
    // Tested at run time, because the stored reference has the general type.
    if (auto* dragable = dynamic_cast<const XDragableDefinition*> (&definition))
        return (unsigned int) dragable->XgetDisplayOrder();

    return 0;
}

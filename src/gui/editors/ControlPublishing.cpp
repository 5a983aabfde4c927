/*
 * Asks a compilable module for its own flag and judges any other component by its definition,
 * where a missing or different definition counts as unpublishable.
 */
#include "gui/editors/ControlPublishing.h"

#include "model/XConnectivityObjectDefinition.h"
#include "schematic/XCompilableComponent.h"

bool ControlPublishing::isUnpublishable (const XComponent& component)
{
    if (auto* compilable = dynamic_cast<const XCompilableComponent*> (&component))
        return compilable->XisControlDefinitionFlagSet();

    auto* definition = dynamic_cast<const XControlDefinition*> (component.XgetDefinition());
    return definition == nullptr || definition->XisDravikOnly();
}

/*
 * Registers a creator under the schematic's class name; the creator ignores the parent and data it
 * is given.
 */
#include "compile/XCompileClasses.h"

#include "compile/XSchematicContainer.h"
#include "model/XObjectClassRegistry.h"

void XregisterCompileClasses()
{
    XObjectClassRegistry::XregisterClass ("XSchematicContainer", [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XSchematicContainer>();
    });
}

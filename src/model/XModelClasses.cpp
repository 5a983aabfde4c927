/*
 * Registers one creator per class name with XObjectClassRegistry, so that an object can later be
 * built from its class name, or in the case of a device IO card from the name and a definition
 * passed as context.
 */
#include "model/XModelClasses.h"

#include "model/XComponentEditingAttributes.h"
#include "model/XDeviceIOCard.h"
#include "model/XIO.h"
#include "model/XLink.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    // ObjectType must derive from XBaseObject and have a default constructor, because both creator
    // arguments are ignored.
    template <typename ObjectType>
    XObjectClassRegistry::XCreator makeCreator()
    {
        return [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject> { return std::make_unique<ObjectType>(); };
    }
}

void XregisterModelClasses()
{
    XObjectClassRegistry::XregisterClass ("XComponentEditingAttributes", makeCreator<XComponentEditingAttributes>());
    XObjectClassRegistry::XregisterClass ("XContainerEditingAttributes", makeCreator<XContainerEditingAttributes>());
    XObjectClassRegistry::XregisterClass ("XIO", makeCreator<XIO>());
    XObjectClassRegistry::XregisterClass ("XLink", makeCreator<XLink>());
    // Needs a creator of its own because the card takes its definition at construction, read out
    // of context.
    XObjectClassRegistry::XregisterClass ("XDeviceIOCard", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XDeviceIOCard> (XDeviceIOCard::getDefinitionFromContext (context));
    });
}

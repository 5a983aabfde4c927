/*
 * Registers the creator that wraps the context in a unique_ptr, so each new proxy takes over its
 * XDeviceID.
 */
#include "dante/XDanteClasses.h"

#include "dante/XDanteDeviceProxy.h"
#include "model/XObjectClassRegistry.h"

void XregisterDanteClasses()
{
    XObjectClassRegistry::XregisterClass ("XDanteDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XDanteDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });
}

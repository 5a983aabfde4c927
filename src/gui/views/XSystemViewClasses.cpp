#include "gui/views/XSystemViewClasses.h"

#include "gui/views/XDeviceGUIComponent.h"
#include "model/XObjectClassRegistry.h"

void XregisterSystemViewClasses()
{
    XObjectClassRegistry::XregisterClass ("XDeviceGUIComponent", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XDeviceGUIComponent> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
    });
}

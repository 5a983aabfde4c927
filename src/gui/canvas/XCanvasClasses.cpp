#include "gui/canvas/XCanvasClasses.h"

#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUILink.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    template <typename CanvasClass>
    void registerCanvasClass (const char* className)
    {
        XObjectClassRegistry::XregisterClass (className, [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            return std::make_unique<CanvasClass> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
        });
    }
}

void XregisterCanvasClasses()
{
    registerCanvasClass<XGUIIO> ("XGUIIO");
    registerCanvasClass<XGUILink> ("XGUILink");
}

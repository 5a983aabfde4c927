/*
 * Fills the object factory with one creator per canvas class, so that a pin, cable or module can
 * be built from its class name at run time. One template supplies the creators; they differ only
 * in the class they build.
 */
#include "gui/canvas/XCanvasClasses.h"

#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUILink.h"
#include "gui/canvas/XGUISystemComponent.h"
#include "gui/canvas/XGUISystemDanteConnectionDetailIO.h"
#include "gui/canvas/XGUISystemDanteConnectionDetailLink.h"
#include "gui/canvas/XGUISystemIO.h"
#include "gui/canvas/XGUISystemLink.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    // CanvasClass needs a constructor that takes an XComponent pointer, and must derive from
    // XBaseObject, the type the factory returns.
    template <typename CanvasClass>
    void registerCanvasClass (const char* className)
    {
        XObjectClassRegistry::XregisterClass (className, [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            // The context comes as void*, so the caller must have passed it as an XBaseObject*; a
            // pointer to another type, even a derived one, may not convert back to the right
            // address. The dynamic_cast then steps down to XComponent, and a null context or an
            // object of another kind gives the canvas object a null model.
            return std::make_unique<CanvasClass> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
        });
    }
}

void XregisterCanvasClasses()
{
    // The text is the lookup key, and the compiler does not check it against the class beside it.
    registerCanvasClass<XGUIIO> ("XGUIIO");
    registerCanvasClass<XGUILink> ("XGUILink");
    registerCanvasClass<XGUISystemIO> ("XGUISystemIO");
    registerCanvasClass<XGUISystemAudioIO> ("XGUISystemAudioIO");
    registerCanvasClass<XGUISystemLogicIO> ("XGUISystemLogicIO");
    registerCanvasClass<XGUISystemControlIO> ("XGUISystemControlIO");
    registerCanvasClass<XGUISystemNetworkAudioIO> ("XGUISystemNetworkAudioIO");
    registerCanvasClass<XGUISystemNetworkLogicIO> ("XGUISystemNetworkLogicIO");
    registerCanvasClass<XGUISystemNetworkControlIO> ("XGUISystemNetworkControlIO");
    registerCanvasClass<XGUISystemRS232IO> ("XGUISystemRS232IO");
    registerCanvasClass<XGUISystemRS485IO> ("XGUISystemRS485IO");
    registerCanvasClass<XGUISystemPotIO> ("XGUISystemPotIO");
    registerCanvasClass<XGUISystemEthernetIO> ("XGUISystemEthernetIO");
    registerCanvasClass<XGUISystemLink> ("XGUISystemLink");
    registerCanvasClass<XGUISystemNetworkLink> ("XGUISystemNetworkLink");
    registerCanvasClass<XGUISystemDanteConnectionDetailIO> ("XGUISystemDanteConnectionDetailIO");
    registerCanvasClass<XGUISystemDanteConnectionDetailLink> ("XGUISystemDanteConnectionDetailLink");
    registerCanvasClass<XGUISystemComponent> ("XGUISystemComponent");
}

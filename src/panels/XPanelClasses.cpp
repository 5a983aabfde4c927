/*
 * Enters the control and drawing classes of the panels in the object class registry, each under
 * its class name as text. A template supplies the creator function for each class, so the registry
 * can build an object from a name without knowing the type. The entries from here exist once
 * XregisterPanelClasses has run, so that call has to come before the first object of these classes
 * is created by name.
 */
#include "panels/XPanelClasses.h"

#include "model/XObjectClassRegistry.h"
#include "panels/XControlButtonComponent.h"
#include "panels/XControlCANControlComponent.h"
#include "panels/XControlDialComponent.h"
#include "panels/XControlGraphComponent.h"
#include "panels/XControlMeterComponent.h"
#include "panels/XControlMiniControlComponent.h"
#include "panels/XControlPelmaControlComponent.h"
#include "panels/XControlPresetButtonComponent.h"
#include "panels/XControlTextBoxComponent.h"
#include "panels/XDrawingEllipseComponent.h"
#include "panels/XDrawingImageComponent.h"
#include "panels/XDrawingLabelComponent.h"
#include "panels/XDrawingLineComponent.h"
#include "panels/XDrawingPageButtonComponent.h"
#include "panels/XDrawingRectangleComponent.h"
#include "panels/XDrawingWebBrowserComponent.h"

namespace
{
    // ObjectType must derive from XBaseObject and have a constructor without arguments. It must
    // also be a complete type here, which is why the class headers are included above.
    template <typename ObjectType>
    XObjectClassRegistry::XCreator makeCreator()
    {
        // Both arguments are ignored, so the parent or data a caller passes has no effect on the
        // new object. The caller owns the result through the unique_ptr. Only the constructor has
        // run at that point; XobjectInitialize, which sets default sizes such as 60 x 20 for a
        // line, is not called here.
        return [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject> { return std::make_unique<ObjectType>(); };
    }
}

// The compiler does not compare the text with the template argument: a misspelt name would still
// build, but the class would be registered under the wrong key. A new panel class needs its header
// above and a line here with the same name in both places.
void XregisterPanelClasses()
{
    XObjectClassRegistry::XregisterClass ("XControlGraphComponent", makeCreator<XControlGraphComponent>());
    XObjectClassRegistry::XregisterClass ("XControlButtonComponent", makeCreator<XControlButtonComponent>());
    XObjectClassRegistry::XregisterClass ("XControlDialComponent", makeCreator<XControlDialComponent>());
    XObjectClassRegistry::XregisterClass ("XControlMeterComponent", makeCreator<XControlMeterComponent>());
    XObjectClassRegistry::XregisterClass ("XControlLedComponent", makeCreator<XControlLedComponent>());
    XObjectClassRegistry::XregisterClass ("XControlTextBoxComponent", makeCreator<XControlTextBoxComponent>());
    XObjectClassRegistry::XregisterClass ("XControlCTLTextBoxComponent", makeCreator<XControlCTLTextBoxComponent>());
    XObjectClassRegistry::XregisterClass ("XControlCTLTextEditorComponent", makeCreator<XControlCTLTextEditorComponent>());
    XObjectClassRegistry::XregisterClass ("XControlPresetUpdateComponent", makeCreator<XControlPresetUpdateComponent>());
    XObjectClassRegistry::XregisterClass ("XControlPresetButtonComponent", makeCreator<XControlPresetButtonComponent>());
    XObjectClassRegistry::XregisterClass ("XControlCANButtonComponent", makeCreator<XControlCANButtonComponent>());
    XObjectClassRegistry::XregisterClass ("XControlCANDialComponent", makeCreator<XControlCANDialComponent>());
    XObjectClassRegistry::XregisterClass ("XControlMiniButtonComponent", makeCreator<XControlMiniButtonComponent>());
    XObjectClassRegistry::XregisterClass ("XControlMiniDialComponent", makeCreator<XControlMiniDialComponent>());
    XObjectClassRegistry::XregisterClass ("XControlPelmaControlComponent", makeCreator<XControlPelmaControlComponent>());
    // The drawing classes use the same creator template as the controls before them, so the
    // registry receives both kinds in the same form.
    XObjectClassRegistry::XregisterClass ("XDrawingLabelComponent", makeCreator<XDrawingLabelComponent>());
    XObjectClassRegistry::XregisterClass ("XDrawingRectangleComponent", makeCreator<XDrawingRectangleComponent>());
    XObjectClassRegistry::XregisterClass ("XDrawingLineComponent", makeCreator<XDrawingLineComponent>());
    XObjectClassRegistry::XregisterClass ("XDrawingEllipseComponent", makeCreator<XDrawingEllipseComponent>());
    XObjectClassRegistry::XregisterClass ("XDrawingImageComponent", makeCreator<XDrawingImageComponent>());
    XObjectClassRegistry::XregisterClass ("XDrawingPageButtonComponent", makeCreator<XDrawingPageButtonComponent>());
    XObjectClassRegistry::XregisterClass ("XDrawingWebBrowserComponent", makeCreator<XDrawingWebBrowserComponent>());
}

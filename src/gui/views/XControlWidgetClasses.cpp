/*
 * Ties widget class names to the code that builds those widgets. A template wraps the construction
 * of one widget class in a lambda and hands it to XObjectClassRegistry under a name, and the
 * public function runs that template once per class. Registering builds nothing: a widget comes
 * into being only when its stored lambda is called with a model as the context.
 */
#include "gui/views/XControlWidgetClasses.h"

#include "gui/views/XGUIControlButtonComponent.h"
#include "gui/views/XGUIControlCANControlComponent.h"
#include "gui/views/XGUIControlCTLTextBoxComponent.h"
#include "gui/views/XGUIControlCTLTextEditorComponent.h"
#include "gui/views/XGUIControlDialComponent.h"
#include "gui/views/XGUIControlGraphComponent.h"
#include "gui/views/XGUIControlLedComponent.h"
#include "gui/views/XGUIControlMeterComponent.h"
#include "gui/views/XGUIControlMiniControlComponent.h"
#include "gui/views/XGUIControlPelmaComponent.h"
#include "gui/views/XGUIControlPresetButtonComponent.h"
#include "gui/views/XGUIControlTextBoxComponent.h"
#include "gui/views/XGUIDrawingImageComponent.h"
#include "gui/views/XGUIDrawingLabelComponent.h"
#include "gui/views/XGUIDrawingLineComponent.h"
#include "gui/views/XGUIDrawingPageButtonComponent.h"
#include "gui/views/XGUIDrawingShapeComponents.h"
#include "gui/views/XGUIDrawingWebBrowserComponent.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    // The class is given twice, as the template argument and as text, and the compiler cannot
    // check that the two agree. Change both together, or one class is built under another's name.
    template <typename Widget>
    void registerWidget (const char* className)
    {
        XObjectClassRegistry::XregisterClass (className, [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            // The context must have been an XBaseObject pointer when it became void*, since
            // static_cast can only undo that same conversion. The dynamic_cast then looks for the
            // XComponent, so a null context or an object of another class reaches the widget's
            // constructor as null.
            return std::make_unique<Widget> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
        });
    }
}

void XregisterControlWidgetClasses()
{
    registerWidget<XGUIControlDialComponent> ("XGUIControlDialComponent");
    registerWidget<XGUIControlMeterComponent> ("XGUIControlMeterComponent");
    registerWidget<XGUIControlButtonComponent> ("XGUIControlButtonComponent");
    registerWidget<XGUIDrawingLabelComponent> ("XGUIDrawingLabelComponent");
    registerWidget<XGUIDrawingImageComponent> ("XGUIDrawingImageComponent");
    registerWidget<XGUIControlLedComponent> ("XGUIControlLedComponent");
    registerWidget<XGUIDrawingPageButtonComponent> ("XGUIDrawingPageButtonComponent");
    registerWidget<XGUIControlPresetButtonComponent> ("XGUIControlPresetButtonComponent");
    registerWidget<XGUIControlGraphComponent> ("XGUIControlGraphComponent");
    // No include above bears this name: the class comes in through one of the other headers, so an
    // include that looks unused may still be needed.
    registerWidget<XGUIControlPresetUpdateComponent> ("XGUIControlPresetUpdateComponent");
    registerWidget<XGUIDrawingRectangleComponent> ("XGUIDrawingRectangleComponent");
    registerWidget<XGUIControlMiniButtonComponent> ("XGUIControlMiniButtonComponent");
    registerWidget<XGUIControlMiniDialComponent> ("XGUIControlMiniDialComponent");
    registerWidget<XGUIDrawingLineComponent> ("XGUIDrawingLineComponent");
    registerWidget<XGUIDrawingEllipseComponent> ("XGUIDrawingEllipseComponent");
    registerWidget<XGUIDrawingWebBrowserComponent> ("XGUIDrawingWebBrowserComponent");
    registerWidget<XGUIControlTextBoxComponent> ("XGUIControlTextBoxComponent");
    registerWidget<XGUIControlCTLTextBoxComponent> ("XGUIControlCTLTextBoxComponent");
    registerWidget<XGUIControlPelmaComponent> ("XGUIControlPelmaComponent");
    registerWidget<XGUIControlCANButtonComponent> ("XGUIControlCANButtonComponent");
    registerWidget<XGUIControlCANDialComponent> ("XGUIControlCANDialComponent");
    registerWidget<XGUIControlCTLTextEditorComponent> ("XGUIControlCTLTextEditorComponent");
}

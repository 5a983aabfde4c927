/*
 * Gives each control-logic pin class its set of outlines; the shared base SchematicLocalPin
 * chooses among them by direction and does the drawing.
 */
#include "gui/canvas/XGUICTLIO.h"

using Shape = XGUIStyle::PinShape;

namespace
{
    // SchematicLocalPin keeps a reference to its set, not a copy, so the sets must outlive the
    // pins. At namespace scope they last for the whole run; a temporary passed instead would leave
    // the reference dangling.
    const SchematicPinLook::Shapes logicShapes { Shape::logicInput, Shape::logicOutput, Shape::logicInOut };
    const SchematicPinLook::Shapes numericShapes { Shape::numericInput, Shape::numericOutput, Shape::numericInOut };
    const SchematicPinLook::Shapes byteStreamShapes { Shape::byteStreamInput, Shape::byteStreamOutput,
                                                      Shape::byteStreamInOut };
}

XGUICTLLogicIO::XGUICTLLogicIO (XComponent* m)             : SchematicLocalPin (m, logicShapes) {}
XGUICTLNumericIO::XGUICTLNumericIO (XComponent* m)         : SchematicLocalPin (m, numericShapes) {}
XGUICTLByteStreamIO::XGUICTLByteStreamIO (XComponent* m)   : SchematicLocalPin (m, byteStreamShapes) {}

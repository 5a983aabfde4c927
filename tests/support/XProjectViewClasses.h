#pragma once

#include "compile/XCompileClasses.h"
#include "containers/XContainerClasses.h"
#include "controllogic/XControlLogicClasses.h"
#include "devices/XDeviceClasses.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/views/XSystemViewClasses.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"
#include "schematic/XSchematicClasses.h"

/** Registers, once per process, the classes a project with devices of the
    library and their blocks on the project view are made of. Header only:
    the test program links the system-view library. */
inline bool XregisterProjectViewClassesOnce()
{
    static const bool registered = []
    {
        XregisterModelClasses();
        XregisterContainerClasses();
        XregisterSchematicClasses();
        XregisterCompileClasses();
        XregisterControlLogicClasses();
        XregisterPanelClasses();
        XregisterDeviceClasses();
        XregisterCanvasClasses();
        XregisterSystemViewClasses();
        return true;
    }();
    return registered;
}

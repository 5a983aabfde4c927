#pragma once

#include "compile/XCompileClasses.h"
#include "containers/XContainerClasses.h"
#include "controllogic/XControlLogicClasses.h"
#include "devices/XDeviceClasses.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/views/XNetworkViewClasses.h"
#include "gui/views/XSystemViewClasses.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"
#include "schematic/XSchematicClasses.h"

#include <juce_core/juce_core.h>

/** Registers, once for the whole picture program, the classes that the
    editor and panel pictures build through the object factory: the engine's,
    the canvas and view blocks, and the editors. */
inline void registerEditorScreenshotClassesOnce()
{
    static const bool registered = []
    {
        XregisterModelClasses();
        XregisterContainerClasses();
        XregisterCanvasClasses();
        XregisterSchematicClasses();
        XregisterCompileClasses();
        XregisterControlLogicClasses();
        XregisterPanelClasses();
        XregisterDeviceClasses();
        XregisterSystemViewClasses();
        XregisterNetworkViewClasses();
        XregisterEditorClasses();
        return true;
    }();
    juce::ignoreUnused (registered);
}

#pragma once

/**
    Registers the canvas classes of this library with the object factory
    (XObjectClassRegistry), each under its class name of the type identifier
    table, so that a model object can build the canvas object that shows it:
    the pins (XGUIIO and the system-view kinds), the cables (XGUILink and the
    system-view kinds) and the system-view module.
    The factory hands each the model object it shows. Called once at start-up.
*/
void XregisterCanvasClasses();

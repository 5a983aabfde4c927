#pragma once

/**
    Tells the factory how to build the classes of the panels library, by class
    name: the panel controls (graph, button, dial, meter, LED, the text box and
    the control-logic text box and text editor, the preset update and preset
    buttons, the CAN button and dial, the mini button and dial, the Pelma
    control) and the drawing items (label, rectangle, line, ellipse, image,
    page button, web browser). The type table (XTypeIdentifiers.cpp) names
    the class of each panel and system-view type identifier.

    The application calls it once at start-up, before it creates any object;
    tests call it before they make panel items. Calling it again re-registers
    the same creators. Message thread.
*/
void XregisterPanelClasses();

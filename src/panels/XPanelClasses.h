#pragma once

/**
    Tells the factory how to build the classes of the panels library: the
    drawing items (label, rectangle, line, ellipse, image, page button, web
    browser) for their panel and system-view type identifiers.

    The application calls it once at start-up, before it creates any object;
    tests call it before they make panel items. Calling it again re-registers
    the same creators. Message thread.
*/
void XregisterPanelClasses();

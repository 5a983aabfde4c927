#pragma once

/**
    Tells the factory how to build the control-panel widgets and drawing
    items (501301 to 501322), each with the panel model it shows as its
    context (an XBaseObject). The application calls it once at start-up; the
    control displays then build their canvas objects through the factory.
    Message thread.
*/
void XregisterControlWidgetClasses();

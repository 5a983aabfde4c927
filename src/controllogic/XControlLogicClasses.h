#pragma once

/**
    Tells the factory how to build the control-logic block classes built so
    far (the logic gates, the arithmetic, conditional and constant blocks and
    the byte-stream blocks) and the control schematic container for their
    type identifiers.

    The application calls it once at start-up, before it creates any object;
    tests call it before they make blocks. Calling it again re-registers the
    same creators. Message thread.
*/
void XregisterControlLogicClasses();

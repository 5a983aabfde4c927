#pragma once

/**
    Tells the factory how to build the classes of the compile library that the
    type identifier table names: the DSP schematic (130005).

    The application calls it once at start-up, before it creates any object;
    tests call it before they make schematics. Calling it again re-registers
    the same creators. Message thread.
*/
void XregisterCompileClasses();

#pragma once

/**
    Tells the factory how to build the classes of the model library that the
    type identifier table names: the component and container editing
    attributes (231000, 231001), the plain IO point (80000) and the plain
    link (90000).

    The application calls it once at start-up, before it creates any object;
    tests call it before they make containers. Calling it again re-registers
    the same creators. Message thread.
*/
void XregisterModelClasses();

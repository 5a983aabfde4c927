#pragma once

/**
    Tells the factory how to build the classes of the model library that the
    type identifier table names: the component and container editing
    attributes (231000, 231001), the plain IO point (80000), the plain
    link (90000) and the device IO cards (600000 to 601095, made with their
    IO board definition as context).

    The application calls it once at start-up, before it creates any object;
    tests call it before they make containers. Calling it again re-registers
    the same creators. Message thread.
*/
void XregisterModelClasses();

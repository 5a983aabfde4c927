#pragma once

/**
    Tells the factory how to build the classes of the containers library that
    the type identifier table names: the project with its presets and
    schedule, the control panels (touch, PC, mini, web,
    rack control and wall panels), the site manager's web-server container and
    its 3rd party control list with its entries, the system component, the
    system-view IO points (80002 and the eleven kinds 280002 to 280013) and the
    system-view links (90002 and the eleven kinds 290002 to 290013).

    The application calls it once at start-up, before it creates any object;
    tests call it before they make these objects. Calling it again
    re-registers the same creators. Message thread.
*/
void XregisterContainerClasses();

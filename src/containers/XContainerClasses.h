#pragma once

/**
    Tells the factory how to build the classes of the containers library:
    the control panels (touch, PC, mini, web, rack control and wall panels),
    the site manager's web-server container and its 3rd party control list
    with its entries.

    The application calls it once at start-up, before it creates any object;
    tests call it before they make these containers. Calling it again
    re-registers the same creators. Message thread.
*/
void XregisterContainerClasses();

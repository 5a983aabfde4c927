#pragma once

/**
    Tells the factory how to build the classes of the Dante library: the
    Dante device proxy (300006), whose context is the XDeviceID it takes over.

    The application calls it once at start-up, before it creates any object;
    tests call it before they make Dante proxies. Calling it again
    re-registers the same creator. Message thread.
*/
void XregisterDanteClasses();

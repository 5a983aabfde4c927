#pragma once

/**
    Tells the factory how to build the device classes of the devices library
    that the type identifier table names: the generic device (701004, 701006,
    701007), the third-party device (701005), the rack and compact DSP
    devices, the panel devices (rack control, wall, touch, PC and mini panel
    devices), the site-manager device and the console device (200000 to
    200238). Each takes the factory's
    context as the discovered device (DiscoveredDevice*) to map to, or null.

    The application calls it once at start-up, before it creates any object;
    tests call it before they make these objects. Calling it again
    re-registers the same creators. Message thread.
*/
void XregisterDeviceClasses();

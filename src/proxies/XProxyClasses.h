#pragma once

/**
    Tells the factory how to build the classes of the proxies library: the
    plain device proxy (300000), the compact device proxy (300001), the compact DSP
    device proxy (300002), the mini panel proxy (300003), the touch,
    PC-panel, site-manager and rack control panel proxies (300004, 300005,
    300008, 300009), the Lumora and Pelma panel proxies (300011,
    300012) and the
    serial-bridge proxy (300010), whose context is the XDeviceID each takes
    over, the three DSP parameter proxies (310001 to 310003), which take
    no context, and the physical devices (320000 to 320012), whose context
    is the device proxy each reads (not owned).

    The application calls it once at start-up, before it creates any object;
    tests call it before they make proxies. Calling it again re-registers the
    same creators. Message thread.
*/
void XregisterProxyClasses();

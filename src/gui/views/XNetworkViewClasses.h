#pragma once

/**
    Tells the factory how to build the network-view tiles (410000 to 410011),
    each with the physical device it shows as its context (an XBaseObject).
    The application calls it once at start-up; tests call it before they make
    tiles through the factory. Message thread.
*/
void XregisterNetworkViewClasses();

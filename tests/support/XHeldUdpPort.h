#pragma once

#include <juce_core/juce_core.h>

/**
    A UDP port held as another program would hold it: bound without address
    reuse, so a service that wants the port cannot have it while this lives.
*/
class XHeldUdpPort
{
public:
    enum class Address
    {
        loopback,       // 127.0.0.1 only
        everyAddress    // every local address, as a program listening for broadcasts
    };

    explicit XHeldUdpPort (int port, Address address = Address::loopback);
    ~XHeldUdpPort();

    /** False when the port could not be bound (someone else holds it). */
    bool isHeld() const noexcept { return held; }

private:
    int handle;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (XHeldUdpPort)
};

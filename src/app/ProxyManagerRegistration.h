#pragma once

/**
    The proxy managers' part of the service start-up and shut-down: what the
    shell's listener registration (ServiceLifecycle::Shell) does for them.

    registerWithServices runs once every service runs and before the Dante
    processing starts; unregisterFromServices is the first step of the
    shut-down, before any server stops; deleteManagers runs after the
    services have stopped and before the network timer is shut down.

    Message thread only. Nothing fails: a manager that is already registered
    or not registered is left as it is.
*/
namespace ProxyManagerRegistration
{
    /** Creates the rack, compact and serial-bridge proxy managers and makes
        each the device listener of its family's service; then creates and
        registers the DSP proxy manager, which also becomes the DSP proxy
        manager, parameter value source and device-reference role the other
        layers ask; creates the Dante device proxy manager and makes it a
        network listener of Dante control; last creates the physical-device
        registry, which listens to every proxy manager and reads the
        known-device list. */
    void registerWithServices();

    /** Takes the physical-device registry out of the proxy managers' lists
        (releasing its devices), the managers out of the services' listener lists again, the DSP
        proxy manager out of its roles and the Dante manager out of Dante
        control's network listeners. */
    void unregisterFromServices();

    /** Deletes the DSP proxy manager, then the serial-bridge, compact, rack and
        Dante managers, in this order; the device proxies they own are retired
        on the retirement thread, which the command pool's deletion waits for
        before it deletes them (see ProxyRetirement). Then the
        physical-device registry, without rewriting the known-device list and
        without waiting for the write its unregistering queued (see
        XPhysicalDeviceManager::deleteInstanceLeavingLastWrite). */
    void deleteManagers();
}

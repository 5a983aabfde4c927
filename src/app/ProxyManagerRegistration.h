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
        manager and parameter value source the model side asks. */
    void registerWithServices();

    /** Takes the managers out of the services' listener lists again, and the
        DSP proxy manager out of its roles. */
    void unregisterFromServices();

    /** Deletes the DSP proxy manager, then the serial-bridge, compact and rack
        managers, in this order, with every proxy they own. */
    void deleteManagers();
}

#pragma once

class XDeviceProxy;

/**
    Deletes the device proxies whose commands are still running once those
    commands have ended, on a thread of its own: whoever lets go of a proxy
    last (the message thread when a manager is deleted) never waits for a
    device's answer.

    A proxy without running commands is deleted at once, on the caller's
    thread. One with running commands is retired, stops listening to the
    network timer, and is deleted by the retirement thread after its last
    command. That thread starts when a proxy is handed over and ends when
    none is left.

    Shut-down: waitUntilAllDeleted must run before anything a proxy's
    destructor uses goes (the network timer, the services); the command pool's
    deletion calls it once every command has ended.

    Thread: both functions may be called from any thread except a worker
    running one of the proxy's commands.
*/
namespace ProxyRetirement
{
    /** Deletes the proxy now, or once its running commands have ended. */
    void deleteOnceIdle (XDeviceProxy* proxy);

    /** Waits until every proxy handed over is deleted and the thread has ended. */
    void waitUntilAllDeleted();
}

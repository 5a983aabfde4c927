#pragma once

#include <memory>
#include <vector>

class XDeviceProxy;

/**
    Deletes device proxies on a thread of its own, so that whoever lets go of
    them (the message thread when a manager is deleted) neither waits for a
    device's answer nor spends its time freeing their large buffers.

    deleteOnceIdle is the deleter of the proxy managers' shared pointers: a
    proxy without running commands is deleted at once on the caller's thread;
    one whose commands still run is retired, stops listening to the network
    timer, and is deleted by the retirement thread after its last command.
    letGo hands the retirement thread a set of references to retire and drop:
    a proxy nobody else holds is then deleted there. Retiring wakes the
    workers pausing for the proxies, which is left to that thread too.

    The thread runs from its first use (the proxy managers start it when they
    are made, so that no thread is started while letting go) to the end of
    the process, which waits for what is still queued.

    Shut-down: waitUntilAllDeleted must run before anything a proxy's
    destructor uses goes (the network timer, the services, the framework);
    the command pool's deletion calls it once every command has ended.

    Thread: every function may be called from any thread except a worker
    running a command of a proxy it hands over.
*/
namespace ProxyRetirement
{
    /** Starts the retirement thread unless it runs. */
    void startThread();

    /** Deletes the proxy now, or once its running commands have ended. */
    void deleteOnceIdle (XDeviceProxy* proxy);

    /** On the retirement thread: retires the proxies, stops their
        network-timer ticks and drops the references. Never waits. */
    void letGo (std::vector<std::shared_ptr<XDeviceProxy>> proxies);

    /** Waits until everything handed over is done. */
    void waitUntilAllDeleted();
}

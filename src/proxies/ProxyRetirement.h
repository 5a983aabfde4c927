#pragma once

#include <memory>
#include <vector>

class XDeviceProxy;

/**
    Retires device proxies on a thread of its own, so that whoever lets go of
    them (the message thread when a manager is deleted) never waits for a
    device's answer.

    deleteOnceIdle is the deleter of the proxy managers' shared pointers: a
    proxy without running commands is deleted at once when the caller is the
    message thread; one whose commands still run is retired, stops listening
    to the network timer, and waits on the retirement thread for its last
    command. letGo hands the retirement thread a set of references to retire
    and drop. Retiring wakes the workers pausing for the proxies, which is
    left to that thread too.

    The deletion itself always happens on the message thread: a proxy is an
    action broadcaster, and the framework's messages it posted read their
    reference to it there, which its deletion clears. Another thread hands
    the deletion over through the MessageThreadMailbox.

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

    /** Deletes the proxy now (on the message thread), or once its running
        commands have ended and the message thread takes it. */
    void deleteOnceIdle (XDeviceProxy* proxy);

    /** On the retirement thread: retires the proxies, stops their
        network-timer ticks and drops the references. Never waits. */
    void letGo (std::vector<std::shared_ptr<XDeviceProxy>> proxies);

    /** Waits until everything handed over is retired; on the message thread
        it then deletes the proxies waiting for it. */
    void waitUntilAllDeleted();
}

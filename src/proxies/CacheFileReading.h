#pragma once

#include <functional>
#include <memory>

class XDeviceProxy;

/**
    A device proxy's reading of its cache files, done on the cache reader's
    thread ("Cache Reader") instead of the thread that made the proxy.

    The proxy managers make proxies where the reports of devices are handled:
    on the service threads, which handle every device's heartbeats, and on the
    message thread for the devices of the known-device list. A cache file may
    be slow to read, and would hold up every other device there; so a proxy a
    manager makes hands its reading to the reader, one proxy after the other,
    and is listed meanwhile. The thread is started for the first reading and
    ends once it has had nothing to read for lingerMilliseconds.

    Each proxy holds one: queue hands the reading over, once; the proxy's work
    that uses what it reads waits for it first (waitUntilDone). From queue
    until the reading has run, it counts as one of the proxy's running
    commands (XaddProxyReference), so that the proxy is not deleted before
    then; a proxy retired meanwhile is not read.

    Thread: any. waitUntilDone waits for a file: never call it on the message
    thread, a service thread or the reader's own.
*/
class CacheFileReading
{
public:
    /** How long the reader's thread waits for more before it ends. */
    static constexpr int lingerMilliseconds = 2000;

    CacheFileReading();
    ~CacheFileReading();

    /** Has read run on the reader's thread, unless the proxy is retired by
        then. Call it once, before anything waits. */
    void queue (XDeviceProxy& proxy, std::function<void()> read);

    /** False while a queued reading has not run yet. */
    bool isDone() const;

    /** Returns once a queued reading has run or was left out; at once when
        nothing was queued. */
    void waitUntilDone() const;

private:
    struct State;
    const std::shared_ptr<State> state;

    CacheFileReading (const CacheFileReading&) = delete;
    CacheFileReading& operator= (const CacheFileReading&) = delete;
};

/*
 * Turns discovery replies into serial-bridge proxies that are listed and up to date. Finding or
 * creating the proxy happens under the list lock; refreshing, announcing and setting the states
 * follow after it is released, on a counted or shared pointer of the method's own. The single
 * instance has a separate lock, held just to create, fetch or detach it.
 */
#include "proxies/XIP232DeviceProxyManager.h"

#include "foundation/XLog.h"
#include "identity/XIP232DeviceID.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace
{
    std::mutex instanceLock;
    std::unique_ptr<XIP232DeviceProxyManager> instance;
}

XIP232DeviceProxyManager* XIP232DeviceProxyManager::XgetInstance()
{
    const std::lock_guard<std::mutex> guard (instanceLock);

    if (instance == nullptr)
        instance.reset (new XIP232DeviceProxyManager());

    return instance.get();
}

void XIP232DeviceProxyManager::XdeleteInstance()
{
    // Lives outside the inner block, so the manager is destroyed after instanceLock is released; a
    // destructor that called XgetInstance under this non-recursive mutex would deadlock.
    std::unique_ptr<XIP232DeviceProxyManager> old;

    {
        const std::lock_guard<std::mutex> guard (instanceLock);
        old = std::move (instance);
    }
}

XIP232DeviceProxyManager::XIP232DeviceProxyManager()
    : DeviceProxyManagerBase ({ "XIP232DeviceProxyManager", "IP232", false })
{
}

XIP232DeviceProxyManager::~XIP232DeviceProxyManager() = default;

void XIP232DeviceProxyManager::XDeviceInfoReceived (juce::uint64 key, const XIP232DeviceID* identity, bool online)
{
    if (identity == nullptr || refuseKeyOfNoDevice (key, "XDeviceInfoReceived"))
        return;

    ProxyPointer proxy;
    bool added = false;

    {
        // One hold of the lock covers both search and adding, otherwise two replies with the same
        // new key could each create a proxy.
        const juce::ScopedLock sl (lock);
        proxy = findDeviceProxy (key);

        if (proxy == nullptr)
        {
            auto record = std::make_unique<XIP232DeviceID>();
            record->XcopyFrom (*identity, false);
            proxy = createProxy (proxyTypeID, std::move (record));

            if (proxy == nullptr)
            {
                XUtility::XlogMessage (XUtility::XlogError,
                                       "XIP232DeviceProxyManager::XDeviceInfoReceived: Serial bridge proxy object NOT created!");
                return;
            }

            xaddDeviceProxy (key, {}, proxy, added);
        }
    }

    if (! added)
        proxy->XupdateDeviceID (*identity);

    if (added)
        announce (Announcement::added, key, proxy);

    proxy->XsetDeviceOnlineStatus (online);
    proxy->XsetDeviceLoadState (online ? 1 : 0);
}

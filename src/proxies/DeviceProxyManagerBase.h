#pragma once

#include "foundation/MessageThreadHandOver.h"
#include "proxies/UnconfirmedDevices.h"
#include "proxies/XDeviceProxy.h"
#include "transport/LockedListenerList.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

class XBaseProxy;
class XDravikDeviceDefinition;
class XProxyListener;

/**
    What the device proxy managers of every family share: the table of owned
    proxies by device key, the optional table by name hash, the two listener
    lists, the offline removal and the report road that creates a proxy of the
    class its model names.

    Proxies are held by shared pointers. The tables own them; a service thread
    that has looked a proxy up keeps it alive for as long as it uses it, so a
    removal on the message thread deletes the proxy only after that last use.
    A proxy that loses its table entry without being announced as removed (a
    report of another model whose old proxy could not be removed) stays owned
    until the manager is deleted, as listeners may still know it.

    Owner: each family's manager derives from it; the managers are process-wide
    singletons, deleted on the message thread. Thread: the tables sit behind
    a reader-writer lock that only the table work holds; the listener lists
    and a family's heartbeat bookkeeping have locks of their own. Look-ups by
    key take neither: they read a copy of the key table that each change
    replaces whole, so the message thread never waits for a thread that is
    changing the tables. No lock is held while proxy operations run; listeners
    run under the read side of their list's lock (LockedListenerList::call), so
    that one removed on another thread is not called afterwards. Listeners are
    told on the message thread only, from the last to the first, skipping one
    that leaves during the walk: a report handled on a service thread posts its
    announcement there and never waits for the message thread. Failures are logged with the manager's class name
    and answered false or null.
*/
class DeviceProxyManagerBase
{
public:
    using ProxyPointer = std::shared_ptr<XDeviceProxy>;

    /** What a family's log lines say. */
    struct Texts
    {
        juce::String owner;             // the class name that begins every line
        juce::String familyName;        // in "Cannot find <family> Device Proxy to delete"
        bool keepsNameTable = true;     // the serial-bridge manager has none
    };

    /** Lets go of every proxy it still owns without telling any listener:
        they are retired on the retirement thread and deleted on the message
        thread (see ProxyRetirement), once their commands have ended, so that
        this never waits for a device. */
    virtual ~DeviceProxyManagerBase();

    //==============================================================================
    /** The proxy of the key, or null. Any thread; the pointer is valid until the
        proxy is removed: callers off the message thread use findDeviceProxy. */
    XDeviceProxy* XgetDeviceProxy (juce::uint64 key) const;

    /** The identity record of the key's proxy, or null. */
    XDeviceID* XgetDeviceID (juce::uint64 key) const;

    /** The proxy of the key, kept alive while the result lives; null for none. Any thread. */
    ProxyPointer findDeviceProxy (juce::uint64 key) const;

    /** Every proxy entered under a key, taken under the lock. Any thread. */
    std::vector<ProxyPointer> getProxySnapshot() const;

    /** Enters the proxy under its key (a key negative as a signed number is not
        entered) and, with a name, under the name's hash; added tells whether
        the key had no entry before. A replaced entry is logged. */
    void xaddDeviceProxy (juce::uint64 key, const juce::String& name, ProxyPointer proxy, bool& added);

    /** Takes the key's proxy out of the tables, tells the removed-listeners
        (on the message thread, see announce) and drops it: it is deleted
        after its last use. Logged when there is none. Any thread. */
    virtual void xremoveDeviceProxy (juce::uint64 key);

    /** Removes the key's proxy when it is offline; false, logged, when it is
        online or there is none. Message thread. */
    bool XremoveOfflineProxy (juce::uint64 key);

    //==============================================================================
    /** Null and listeners already listed are ignored. */
    void XaddProxyListener (XProxyListener* listener);
    void XremoveProxyListener (XProxyListener* listener);
    void XaddProxyRemovedListener (XProxyListener* listener);
    void XremoveProxyRemovedListener (XProxyListener* listener);

    //==============================================================================
    /** The proxy entered under the name's hash, or null. */
    ProxyPointer findProxyByName (const juce::String& name) const;

    /** Milliseconds of a monotonic clock: heartbeat and expiry times are
        intervals, which a wall clock set back or forward (a time server's
        correction) would stretch or cut. */
    using MillisecondClock = std::function<juce::int64()>;

    /** Replaces the monotonic clock (tests). */
    void setMillisecondClock (MillisecondClock clock);

    /** Whether a device key can name no device: the all-zero and the
        broadcast MAC, which anyone can put in a report. */
    static bool namesNoDevice (juce::uint64 key) noexcept;

protected:
    explicit DeviceProxyManagerBase (Texts texts);

    /** How a report became a proxy: the proxy that serves it, and whether it
        was made now and entered under a key that had none. */
    struct ReportOutcome
    {
        ProxyPointer proxy;
        bool existing = false;
        bool added = false;
    };

    /** Makes the family's own identity record from a report and the model. */
    using IdentityMaker = std::function<std::unique_ptr<XDeviceID> (const XDeviceID& report,
                                                                    const XDravikDeviceDefinition& definition)>;

    /** The road of the rack and compact reports: an existing proxy that is
        online or of the same model serves it; an offline proxy of another
        model is removed and a new one made;
        a new proxy is made of the class the model's record names, reading
        its cache files on the cache reader's thread; one made for an
        unconfirmed report is marked so (XDeviceProxy::isUnconfirmed) and
        reads none until confirmUnconfirmed. False, with the unknown-model
        line, when the model, its record or its class is missing. Call it on
        a service thread, holding no lock. */
    bool receiveDeviceReport (juce::uint64 key, const XDeviceID& report, const IdentityMaker& makeIdentity,
                              ReportOutcome& outcome, bool unconfirmedReport = false);

    //==============================================================================
    /** Takes the key, reported from the network by the host, as a device
        that waits for its answer (UnconfirmedDevices, under the lock); true
        when it waits now. False, with one line limited by the host, when
        the host or all hosts have as many waiting as allowed. The proxies
        of devices forgotten meanwhile (not heard for their lifetime, or
        displaced) are removed. operation names the caller in the line; ipText
        is the address the report named. No lock held. */
    bool admitUnconfirmed (juce::uint64 key, const juce::String& host, const juce::String& ipText, const char* operation);

    /** The key's device, if it waits, was heard now. */
    void noteUnconfirmedHeard (juce::uint64 key);

    /** Forgets the devices not heard for their lifetime and removes their proxies. No lock held. */
    void removeExpiredUnconfirmed();

    /** Removes the proxies of the keys that are still offline and unconfirmed. No lock held. */
    void removeUnanswered (const std::vector<juce::uint64>& keys);

    /** The device of the proxy answered: it no longer waits, and a proxy
        that was unconfirmed reads its cache files now. True when it was. */
    bool confirmUnconfirmed (juce::uint64 key, XDeviceProxy& proxy);

    /** Makes a proxy of the factory class the type identifier names, handing it
        the identity; null, leaving nothing behind, when the identifier is not a
        device proxy class the factory can build. */
    static ProxyPointer createProxy (int typeID, std::unique_ptr<XDeviceID> identity);

    /** Answers true for a key no device may have: one negative as a signed
        number (logged at XlogError each time), or one that names no device
        (see namesNoDevice; logged once for each such key in the manager's
        life, as anyone can send them over and over). */
    bool refuseKeyOfNoDevice (juce::uint64 key, const char* operation);

    /** Called under lock when the key's proxy leaves the tables. */
    virtual void keyRemoved (juce::uint64 key);

    enum class Announcement { added, updated, removed };

    /** Tells the listeners of the announcement's list, last to first: at once
        on the message thread, else queued and told there in order, a few
        milliseconds' worth per message (the proxy is kept alive until then).
        A posted announcement is dropped when the manager is gone by then, and
        an added or updated one also when the proxy no longer stands under the
        key. Any thread; never waits. */
    void announce (Announcement kind, juce::uint64 key, ProxyPointer proxy);

    /** Holds the proxy until the manager goes. Under the table lock. */
    void keepUntilShutdown (ProxyPointer proxy);

    /** The monotonic clock's milliseconds, or the test's. */
    juce::int64 now() const;

    const Texts texts;

    /** Guards the families' own bookkeeping and the clock; taken before the
        table lock when both are needed. */
    juce::CriticalSection lock;

    /** The devices that have not answered yet. Under the lock. */
    UnconfirmedDevices unconfirmed;

private:
    void tellListeners (Announcement kind, XDeviceProxy& proxy);

    /** On the message thread: tells pending announcements for a few
        milliseconds, and posts itself again while more are left. */
    void drainAnnouncements();
    void postDrain();

    struct PendingAnnouncement
    {
        Announcement kind = Announcement::added;
        juce::uint64 key = 0;
        ProxyPointer proxy;
    };

    static constexpr double drainMillisecondsPerMessage = 5.0;

    using KeyTable = std::unordered_map<juce::uint64, ProxyPointer>;

    /** Under the table lock. */
    ProxyPointer findLocked (juce::uint64 key) const;

    /** Publishes a copy of the key table for the look-ups. Under the table
        lock, held exclusively. */
    void publishKeyTableLocked();

    /** xaddDeviceProxy under the table lock, held exclusively; the lines to
        log once it is released go to logLines. */
    void addLocked (juce::uint64 key, const juce::String& name, ProxyPointer proxy, bool& added,
                    juce::StringArray& logLines);
    void logDuplicates (const juce::StringArray& lines) const;

    mutable std::shared_mutex tableLock;

    KeyTable proxiesByKey;

    // What the look-ups read: a copy of proxiesByKey, replaced whole after
    // each change, so that they take no lock a changing thread holds.
    std::shared_ptr<const KeyTable> publishedKeyTable { std::make_shared<const KeyTable>() };
    std::unordered_map<int, ProxyPointer> proxiesByNameHash;
    std::vector<ProxyPointer> detachedProxies;
    MillisecondClock clock;

    // Whether the all-zero and the broadcast key have been refused with a line yet.
    std::atomic<bool> zeroKeyLogged { false }, broadcastKeyLogged { false };

    LockedListenerList<XProxyListener> proxyListeners, proxyRemovedListeners;

    MessageThreadHandOver<PendingAnnouncement> announcements;

    // Posted announcements hold a weak reference: the manager is deleted on
    // the message thread, where they run, so a live token means a live manager.
    std::shared_ptr<DeviceProxyManagerBase*> aliveToken { std::make_shared<DeviceProxyManagerBase*> (this) };

    JUCE_DECLARE_NON_COPYABLE (DeviceProxyManagerBase)
};

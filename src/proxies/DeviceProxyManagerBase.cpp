/*
 * Holds device proxies in a table by key, and in one by name hash where the owner asks for it, and
 * tells listeners as they come and go. Writers change the tables under tableLock and publish a
 * copy of the key table, which lookups by key read without that lock. A report either finds its
 * proxy or has one made and added; devices that have not answered are counted, limited and expired
 * under the other lock. Where both locks are held, lock is taken before tableLock, and proxies are
 * retired after both are released.
 */
#include "proxies/DeviceProxyManagerBase.h"

#include "foundation/MessageThreadMailbox.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHardwareDefinitions.h"
#include "model/XObjectClassRegistry.h"
#include "model/XTypeIdentifiers.h"
#include "proxies/ProxyRetirement.h"
#include "proxies/XDSPProxyManager.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XProxyListener.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <iterator>

namespace
{
    // The factory identifiers of the device proxy classes; the DSP parameter
    // proxies share the family but take another argument.
    constexpr int firstDeviceProxyTypeID = 300000;
    constexpr int lastDeviceProxyTypeID = 300012;

    // Names come from devices: escaped, so they stay inside their log line.
    juce::String quoted (const juce::String& text)
    {
        return "\"" + XUtility::escapeForLog (text) + "\"";
    }
}

DeviceProxyManagerBase::DeviceProxyManagerBase (Texts textsToUse)
    : texts (std::move (textsToUse))
{
    ProxyRetirement::startThread();
}

DeviceProxyManagerBase::~DeviceProxyManagerBase()
{
    // Messages posted by postDrain hold only a weak reference to this token, so those that run
    // after it is gone do nothing.
    aliveToken.reset();

    std::vector<ProxyPointer> owned;

    {
        const std::unique_lock<std::shared_mutex> tl (tableLock);

        for (auto& entry : proxiesByKey)
            owned.push_back (std::move (entry.second));

        for (auto& entry : proxiesByNameHash)
            owned.push_back (std::move (entry.second));

        // A proxy found in more than one of these collections is in the vector as several
        // references to one object, and goes only with the last of them.
        owned.insert (owned.end(), detachedProxies.begin(), detachedProxies.end());
        proxiesByKey.clear();
        proxiesByNameHash.clear();
        detachedProxies.clear();
        // Publishes the empty table; otherwise the last published copy would go on holding its
        // proxies.
        publishKeyTableLocked();
    }

    // Outside the lock, and off this thread: retiring a proxy waits for its
    // running commands, which may look proxies up.
    ProxyRetirement::letGo (std::move (owned));
}

//==============================================================================
DeviceProxyManagerBase::ProxyPointer DeviceProxyManagerBase::findLocked (juce::uint64 key) const
{
    const auto found = proxiesByKey.find (key);
    return found != proxiesByKey.end() ? found->second : nullptr;
}

DeviceProxyManagerBase::ProxyPointer DeviceProxyManagerBase::findDeviceProxy (juce::uint64 key) const
{
    // The shared pointer keeps this copy of the table alive even if a writer publishes a new one
    // during the search. The proxy returned may therefore have just been removed, but the caller's
    // reference keeps the object alive.
    const auto table = std::atomic_load (&publishedKeyTable);
    const auto found = table->find (key);
    return found != table->end() ? found->second : nullptr;
}

void DeviceProxyManagerBase::publishKeyTableLocked()
{
    // Copies the whole table at each change, which is the price of lookups that need no tableLock.
    // The caller holds tableLock exclusively; without it two writers could publish their copies in
    // the wrong order.
    std::atomic_store (&publishedKeyTable, std::shared_ptr<const KeyTable> (std::make_shared<KeyTable> (proxiesByKey)));
}

// The vector holds a reference to each proxy, so a caller can walk it without a lock while proxies
// are added and removed.
std::vector<DeviceProxyManagerBase::ProxyPointer> DeviceProxyManagerBase::getProxySnapshot() const
{
    const auto table = std::atomic_load (&publishedKeyTable);
    std::vector<ProxyPointer> proxies;
    proxies.reserve (table->size());

    for (const auto& entry : *table)
        proxies.push_back (entry.second);

    return proxies;
}

XDeviceProxy* DeviceProxyManagerBase::XgetDeviceProxy (juce::uint64 key) const
{
    // The reference ends with this statement, so the raw pointer stays valid only while the table
    // or another holder keeps the proxy. Code that may run during a removal should use
    // findDeviceProxy and keep its result.
    return findDeviceProxy (key).get();
}

XDeviceID* DeviceProxyManagerBase::XgetDeviceID (juce::uint64 key) const
{
    const auto proxy = findDeviceProxy (key);
    return proxy != nullptr ? proxy->getDeviceIdentity() : nullptr;
}

DeviceProxyManagerBase::ProxyPointer DeviceProxyManagerBase::findProxyByName (const juce::String& name) const
{
    // Only the key table has a published copy; the name table must be read under tableLock, shared
    // with other readers.
    const std::shared_lock<std::shared_mutex> tl (tableLock);
    const auto found = proxiesByNameHash.find (name.hashCode());
    return found != proxiesByNameHash.end() ? found->second : nullptr;
}

//==============================================================================
void DeviceProxyManagerBase::xaddDeviceProxy (juce::uint64 key, const juce::String& name, ProxyPointer proxy, bool& added)
{
    // The lines are gathered under tableLock and written after it is released, so that logging
    // does not hold up the table.
    juce::StringArray logLines;

    {
        const std::unique_lock<std::shared_mutex> tl (tableLock);
        addLocked (key, name, std::move (proxy), added, logLines);
    }

    logDuplicates (logLines);
}

void DeviceProxyManagerBase::logDuplicates (const juce::StringArray& lines) const
{
    // Anyone can report devices under one name: the lines are limited by kind.
    for (auto& line : lines)
        XUtility::XlogNetworkError (texts.keepsNameTable ? XUtility::XlogError : XUtility::XlogWarning, line,
                                    texts.owner + "::xaddDeviceProxy: duplicate", line);
}

// The caller holds tableLock exclusively. Only a key that had no proxy sets added; adding the same
// proxy again leaves the key table as it is, and a different proxy takes the place of the old one
// with added still false.
void DeviceProxyManagerBase::addLocked (juce::uint64 key, const juce::String& name, ProxyPointer proxy, bool& added,
                                        juce::StringArray& logLines)
{
    added = false;

    if (proxy == nullptr)
        return;

    // A key with its top bit set is negative as a signed number, for example all 64 bits set reads
    // as -1. It stays out of the key table, but the proxy can still be entered by name below.
    if ((juce::int64) key >= 0)
    {
        // An unknown key gets an empty entry here, so a null entry below means that the key is
        // new.
        auto& entry = proxiesByKey[key];

        if (entry == nullptr)
        {
            added = true;
        }
        else if (entry != proxy)
        {
            if (texts.keepsNameTable)
                logLines.add (texts.owner + "::xaddDeviceProxy: try to add in duplicate device ID "
                                  + quoted (juce::String ((juce::int64) key)) + " device Name " + quoted (name));
            else
                logLines.add (texts.owner + "::xaddDeviceProxy: try to add in duplicate device ID \""
                                  + juce::String ((juce::int64) key));

            // Without this reference the replaced proxy could be destroyed while raw pointers from
            // XgetDeviceProxy still refer to it.
            keepUntilShutdown (entry);
        }

        if (entry != proxy)
        {
            entry = proxy;
            publishKeyTableLocked();
        }
    }

    if (! texts.keepsNameTable || name.isEmpty())
        return;

    auto& named = proxiesByNameHash[name.hashCode()];

    if (named != nullptr && named != proxy)
    {
        logLines.add (texts.owner + "::xaddDeviceProxy: try to add in duplicate device Name for ID "
                          + quoted (juce::String ((juce::int64) key)) + " device Name " + quoted (name));
        keepUntilShutdown (named);
    }

    named = proxy;
}

// The order matters: the proxy leaves the tables first, so that new lookups fail, then it is
// retired, then the DSP proxies release it, and only then are the listeners told. The local
// reference keeps the object alive through all of these steps, and a queued announcement holds one
// of its own.
void DeviceProxyManagerBase::xremoveDeviceProxy (juce::uint64 key)
{
    ProxyPointer proxy;

    {
        const juce::ScopedLock sl (lock);

        {
            const std::unique_lock<std::shared_mutex> tl (tableLock);
            proxy = findLocked (key);

            if (proxy != nullptr)
            {
                proxiesByKey.erase (key);
                publishKeyTableLocked();

                // The name it was added under is not known here, so the whole name table is
                // searched for the proxy itself. Erasing gives the next entry, which keeps the
                // loop's iterator valid.
                for (auto it = proxiesByNameHash.begin(); it != proxiesByNameHash.end();)
                    it = it->second == proxy ? proxiesByNameHash.erase (it) : std::next (it);

                // Kept while another took its name; announced as removed now, it is held no longer.
                detachedProxies.erase (std::remove (detachedProxies.begin(), detachedProxies.end(), proxy),
                                       detachedProxies.end());
            }
        }

        if (proxy != nullptr)
        {
            unconfirmed.forget (key);
            keyRemoved (key);
        }
    }

    if (proxy == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, texts.owner + "::xremoveDeviceProxy: Cannot find "
                                                              + texts.familyName + " Device Proxy to delete");
        return;
    }

    proxy->retire();

    // The DSP proxies of the device let go of its identity (and the proxy).
    if (auto* dspManager = XDSPProxyManager::findInstance())
        dspManager->XreleaseDeviceID (key);

    announce (Announcement::removed, key, proxy);

    // The proxy is deleted with the last holder: here, or on the thread that
    // still uses it.
}

bool DeviceProxyManagerBase::XremoveOfflineProxy (juce::uint64 key)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto proxy = findDeviceProxy (key);

    if (proxy == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogWarning, texts.owner + "::XremoveOfflineProxy: Device Not found! Device ID:"
                                                                + juce::String (key));
        return false;
    }

    if (proxy->XgetOnlineFlag())
    {
        XUtility::XlogMessageString (XUtility::XlogWarning, texts.owner + "::XremoveOfflineProxy: Device is ONLINE! Device ID:"
                                                                + juce::String (key));
        return false;
    }

    xremoveDeviceProxy (key);
    return true;
}

// An override runs with lock held but tableLock already released, after the key has left the
// tables. It can therefore use functions that take tableLock, which would deadlock if the caller
// still held it.
void DeviceProxyManagerBase::keyRemoved (juce::uint64)
{
}

void DeviceProxyManagerBase::setMillisecondClock (MillisecondClock newClock)
{
    const juce::ScopedLock sl (lock);
    clock = std::move (newClock);
}

juce::int64 DeviceProxyManagerBase::now() const
{
    const juce::ScopedLock sl (lock);
    // Without a clock of its own the manager uses the high-resolution counter cut to whole
    // milliseconds, so 1500.9 gives 1500. The lock is re-entrant, so callers that already hold it
    // can ask for the time.
    return clock != nullptr ? clock() : (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

// Needs tableLock held exclusively. A proxy replaced under both its key and its name in one
// addLocked comes here twice and is held once.
void DeviceProxyManagerBase::keepUntilShutdown (ProxyPointer proxy)
{
    if (proxy != nullptr && std::find (detachedProxies.begin(), detachedProxies.end(), proxy) == detachedProxies.end())
        detachedProxies.push_back (std::move (proxy));
}

bool DeviceProxyManagerBase::namesNoDevice (juce::uint64 key) noexcept
{
    // All 48 bits of a MAC address set, which is the Ethernet broadcast address.
    constexpr juce::uint64 broadcastKey = 0xFFFFFFFFFFFFULL;
    return key == 0 || key == broadcastKey;
}

// True tells the caller to drop the report. A negative key is logged at every report, while the
// zero and the broadcast key each have a flag that silences the repeats.
bool DeviceProxyManagerBase::refuseKeyOfNoDevice (juce::uint64 key, const char* operation)
{
    if ((juce::int64) key < 0)
    {
        XUtility::XlogMessageString (XUtility::XlogError, texts.owner + "::" + operation + ": Invalid device ID "
                                                              + juce::String ((juce::int64) key) + ", report ignored");
        return true;
    }

    if (! namesNoDevice (key))
        return false;

    auto& logged = key == 0 ? zeroKeyLogged : broadcastKeyLogged;

    // The exchange returns the previous value, so of several threads that report the same key at
    // once only one writes the line. The key is padded to twelve digits: zero appears as
    // 000000000000.
    if (! logged.exchange (true))
        XUtility::XlogMessageString (XUtility::XlogError, texts.owner + "::" + operation + ": Device ID "
                                                              + juce::String::toHexString ((juce::int64) key)
                                                                    .paddedLeft ('0', 12).toUpperCase()
                                                              + " is the " + (key == 0 ? "all-zero" : "broadcast")
                                                              + " MAC, which names no device. Its reports are ignored");

    return true;
}

//==============================================================================
void DeviceProxyManagerBase::XaddProxyListener (XProxyListener* listener)           { proxyListeners.add (listener); }
void DeviceProxyManagerBase::XremoveProxyListener (XProxyListener* listener)        { proxyListeners.remove (listener); }
void DeviceProxyManagerBase::XaddProxyRemovedListener (XProxyListener* listener)    { proxyRemovedListeners.add (listener); }
void DeviceProxyManagerBase::XremoveProxyRemovedListener (XProxyListener* listener) { proxyRemovedListeners.remove (listener); }

// On the message thread, or when there is no message manager, the listeners have been called by
// the time this returns. From another thread the announcement is queued with a reference to the
// proxy, so the object is still there when its turn comes.
void DeviceProxyManagerBase::announce (Announcement kind, juce::uint64 key, ProxyPointer proxy)
{
    if (proxy == nullptr)
        return;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        tellListeners (kind, *proxy);
        return;
    }

    // Never wait for the message thread here: it may be waiting for a lock
    // that the caller's thread holds (a service's listener list at shut-down).
    if (announcements.push ({ kind, key, std::move (proxy) }))
        postDrain();
}

void DeviceProxyManagerBase::postDrain()
{
    MessageThreadMailbox::post ([alive = std::weak_ptr<DeviceProxyManagerBase*> (aliveToken)]
    {
        if (const auto manager = alive.lock())
            (*manager)->drainAnnouncements();
    });
}

void DeviceProxyManagerBase::drainAnnouncements()
{
    // Hundreds of devices may come at once: what is left when the time is up
    // waits for a later message, so that the message thread attends to others
    // in between.
    const bool more = announcements.drain (drainMillisecondsPerMessage, [this] (PendingAnnouncement& pending)
    {
        // A proxy removed or replaced meanwhile is not announced as added any more.
        if (pending.kind == Announcement::removed || findDeviceProxy (pending.key) == pending.proxy)
            tellListeners (pending.kind, *pending.proxy);
    });

    if (more)
        postDrain();
}

// A listener removed during the call, by another one, is not reached.
void DeviceProxyManagerBase::tellListeners (Announcement kind, XDeviceProxy& proxy)
{
    // Added and updated share one list and removals have the other, so a listener that wants all
    // three must register with both.
    const auto& list = kind == Announcement::removed ? proxyRemovedListeners : proxyListeners;

    list.call ([&] (XProxyListener& listener)
    {
        if (kind == Announcement::added)
            listener.XproxyAddedHandler (&proxy);
        else if (kind == Announcement::updated)
            listener.XproxyUpdatedHandler (&proxy);
        else
            listener.XproxyRemovedHandler (&proxy);
    });
}

//==============================================================================
DeviceProxyManagerBase::ProxyPointer DeviceProxyManagerBase::createProxy (int typeID, std::unique_ptr<XDeviceID> identity)
{
    // These checks come before the identity is released to the factory: on an early return the
    // unique_ptr still owns it and deletes it.
    if (typeID < firstDeviceProxyTypeID || typeID > lastDeviceProxyTypeID)
        return {};

    const auto* row = XTypeIdentifiers::XfindTypeIdentifier (typeID);

    if (row == nullptr || row->className == nullptr || ! XObjectClassRegistry::XfindCreator (row->className))
        return {};

    // A device proxy class takes the identity over as the factory's argument.
    auto object = XBaseObject::XcreateObject (typeID, nullptr, identity.release());

    if (dynamic_cast<XDeviceProxy*> (object.get()) == nullptr)
        return {};

    // The deleter is given here, so whichever thread drops the last reference ends the proxy
    // through ProxyRetirement and not by a plain delete.
    return ProxyPointer (static_cast<XDeviceProxy*> (object.release()), ProxyRetirement::deleteOnceIdle);
}

// Finds or makes the proxy of a reported device; true means that outcome.proxy is set. A proxy is
// built without tableLock, so two reports of one key may each build one, and the second look under
// the lock decides which stays. Nothing is announced as added here; outcome.added tells the caller
// whether the key is new.
bool DeviceProxyManagerBase::receiveDeviceReport (juce::uint64 key, const XDeviceID& report,
                                                  const IdentityMaker& makeIdentity, ReportOutcome& outcome,
                                                  bool unconfirmedReport)
{
    // An online proxy serves whatever model the report names; an offline one serves only if the
    // model is the same, and is otherwise replaced.
    const auto serves = [&report] (const ProxyPointer& p)
    {
        return p != nullptr && (p->XgetOnlineFlag() || p->XisSameDeviceModel (report));
    };

    auto existing = findDeviceProxy (key);

    if (serves (existing))
    {
        outcome.proxy = existing;
        outcome.existing = true;
        return true;
    }

    // An offline proxy of another model goes; its listeners hear of it on the message thread.
    if (existing != nullptr)
        xremoveDeviceProxy (key);

    // A missing definition, one of another class and one without a device model all leave the
    // model null, so they end in the same check for a null proxy below.
    auto* definition = dynamic_cast<const XDravikDeviceDefinition*> (
        XDefinitionLibraryManager::XgetInstance().XgetDefinition (report.XgetModelName()));
    const auto* model = definition != nullptr ? definition->XgetDeviceModelDefinition() : nullptr;
    ProxyPointer proxy;

    if (model != nullptr)
        proxy = createProxy (model->XgetProxyTypeID(), makeIdentity (report, *definition));

    // A device of a model not known here reports on every heartbeat: the line is limited by kind.
    if (proxy == nullptr)
    {
        const auto kind = texts.owner + "::XDeviceInfoReceived: Unknown device model proxy object NOT created!";
        XUtility::XlogNetworkError (XUtility::XlogError, report.XgetIPAddressText(), kind,
                                    kind + " Device Name=" + quoted (report.XgetName()) + " device Model "
                                        + quoted (report.XgetModelName()));
        return false;
    }

    // Marked before the proxy enters the tables, so that no other thread can find it there without
    // its mark.
    proxy->setUnconfirmed (unconfirmedReport);

    // Here on a thread that handles every device's reports: no cache file is read on it.
    if (auto* withDefinition = dynamic_cast<XHalvoranDeviceProxy*> (proxy.get()))
    {
        // For an unconfirmed device the reading is put off until confirmUnconfirmed asks for it,
        // so devices that never answer cause no file access here.
        if (unconfirmedReport)
            withDefinition->setDefinitionLeavingCacheFilesUnread (definition);
        else
            withDefinition->setDefinitionReadingCacheFilesLater (definition);
    }

    juce::StringArray logLines;

    {
        const std::unique_lock<std::shared_mutex> tl (tableLock);
        auto current = findLocked (key);

        // Another report of the key may have made its proxy meanwhile; the one
        // made here was never announced and goes again.
        if (serves (current))
        {
            outcome.proxy = current;
            outcome.existing = true;
            return true;
        }

        // If a proxy that does not serve the report has taken the key meanwhile, addLocked
        // replaces it, and outcome.added stays false.
        addLocked (key, report.XgetName(), proxy, outcome.added, logLines);
    }

    logDuplicates (logLines);
    outcome.proxy = proxy;
    return true;
}

//==============================================================================
bool DeviceProxyManagerBase::admitUnconfirmed (juce::uint64 key, const juce::String& host, const juce::String& ipText,
                                               const char* operation)
{
    // Keys are only collected under the lock; their proxies are removed once it is released,
    // because a removal waits for running commands and may call listeners.
    std::vector<juce::uint64> gone;
    UnconfirmedDevices::Outcome outcome;

    {
        const juce::ScopedLock sl (lock);
        const auto time = now();
        // Expired devices are taken out before the new one is admitted, so that they no longer
        // count against it.
        gone = unconfirmed.takeExpired (time);
        outcome = unconfirmed.admit (key, host, time);
    }

    // Admitting one device can push out another, whose proxy then goes the same way as the expired
    // ones.
    if (outcome.displaced.has_value())
        gone.push_back (*outcome.displaced);

    removeUnanswered (gone);

    using Admission = UnconfirmedDevices::Admission;

    if (outcome.admission == Admission::added || outcome.admission == Admission::waiting)
        return true;

    // Anyone can report devices: the line is limited by the host that does.
    const bool hostFull = outcome.admission == Admission::hostFull;
    XUtility::XlogNetworkError (XUtility::XlogError, host, "unconfirmed devices",
                                texts.owner + "::" + operation + ": "
                                    + juce::String (hostFull ? UnconfirmedDevices::maximumPerHost : UnconfirmedDevices::maximumInAll)
                                    + (hostFull ? " devices reported by " + host : juce::String (" devices"))
                                    + " have not answered yet; one more reported at " + ipText + " is not added");
    return false;
}

void DeviceProxyManagerBase::noteUnconfirmedHeard (juce::uint64 key)
{
    const juce::ScopedLock sl (lock);
    unconfirmed.noteHeard (key, now());
}

void DeviceProxyManagerBase::removeExpiredUnconfirmed()
{
    std::vector<juce::uint64> expired;

    {
        const juce::ScopedLock sl (lock);
        expired = unconfirmed.takeExpired (now());
    }

    removeUnanswered (expired);
}

void DeviceProxyManagerBase::removeUnanswered (const std::vector<juce::uint64>& keys)
{
    for (const auto key : keys)
    {
        // The device may have answered meanwhile: its proxy then stays.
        const auto proxy = findDeviceProxy (key);

        // The state is read anew for each key, since the lock was released after the keys were
        // collected. Being online or having lost the mark is each enough to keep the proxy.
        if (proxy != nullptr && ! proxy->XgetOnlineFlag() && proxy->isUnconfirmed())
            xremoveDeviceProxy (key);
    }
}

// The entry is forgotten before the mark is cleared: an expiry pass that starts later no longer
// finds the key, and one that has already taken it still checks the mark in removeUnanswered.
bool DeviceProxyManagerBase::confirmUnconfirmed (juce::uint64 key, XDeviceProxy& proxy)
{
    {
        const juce::ScopedLock sl (lock);
        unconfirmed.forget (key);
    }

    if (! proxy.setUnconfirmed (false))
        return false;

    // Makes up for the reading that receiveDeviceReport left out while the device was unconfirmed.
    if (auto* withDefinition = dynamic_cast<XHalvoranDeviceProxy*> (&proxy))
        withDefinition->readCacheFilesLater();

    return true;
}

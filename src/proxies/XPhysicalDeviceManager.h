#pragma once

#include "containers/DiscoveredDevice.h"
#include "proxies/DeviceListReader.h"
#include "proxies/DeviceListWriter.h"
#include "proxies/XProxyListener.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class XDeviceProxy;
class XPhysicalDevice;

/** How the views learn of physical devices coming, going and changing. */
class XPhysicalDeviceListener
{
public:
    virtual ~XPhysicalDeviceListener() = default;
    virtual void XphysicalDeviceAdded (XPhysicalDevice* device) = 0;
    virtual void XphysicalDeviceRemoved (XPhysicalDevice* device) = 0;
    virtual void XphysicalDeviceUpdated (XPhysicalDevice* device) = 0;
};

/**
    The one registry of physical devices. It listens to every proxy manager,
    makes the physical device of the matching class for each device proxy
    added, pairs Dante proxies with the box that carries their interface,
    and keeps the known devices in "Devices.xml" in the application data
    folder (owner-only), read once at start-up and rewritten after changes:
    the changes of one burst share one write. Only devices that answered go
    into it: one known from reports alone (XDeviceProxy::isUnconfirmed) is
    written once its update says it answered. The list is a file of the data
    folder (XUtility::saveOwnedFile): a link in its place is replaced, never
    written through.

    The list is read on a thread of its own and its devices are brought back
    in short slices of the message thread (DeviceListReader); a damaged list,
    or one larger than the setting MAX_KNOWN_DEVICES allows, is logged and
    kept aside as "Devices.xml.damaged". No write replaces the file before
    the reading is over, and a list that could not be kept aside is not
    rewritten in this run. A list is never written with more devices than
    that setting allows (the next start would refuse it): the user's devices
    go first (those brought back from the list, and those the user named,
    logged in to or placed in the project: noteUsersDevice), then the others
    in the order they came; the newest are left out, which is logged once
    until a write leaves none out again. The message thread hands the
    shared records over when it next runs its loop; a thread of its own reads,
    formats and writes them, so the message thread waits neither for a
    record's lock nor for the disk (XupdateDeviceListXML alone waits for its
    write); at shut-down it need not wait for the last write either
    (deleteInstanceLeavingLastWrite).

    Owner: the application (XgetInstance, XdeleteInstance). Thread: proxy
    handlers, views and the action listener run on the message thread; the
    device map and the waiting maps have their own recursive locks (device
    map before waiting maps). Failures are logged and leave the registry as
    it was.
*/
class XPhysicalDeviceManager final : public XProxyListener,
                                     public juce::ActionListener,
                                     public DiscoveredDeviceRegistry,
                                     private juce::AsyncUpdater
{
public:
    static XPhysicalDeviceManager* XgetInstance();
    static XPhysicalDeviceManager* getInstanceIfExists() noexcept;

    /** Deletes the registry once the last list handed over is written. */
    static void XdeleteInstance();

    /** Deletes the registry at once; its last list is written on the
        writer's thread, and the next registry waits for it before reading
        the list (as does waitForDeletedRegistriesListWrites). */
    static void deleteInstanceLeavingLastWrite();

    XPhysicalDeviceManager();
    ~XPhysicalDeviceManager() override;

    /** Listens to the Dante, compact, rack and serial-bridge proxy managers,
        then starts reading "Devices.xml" (see above); false when there is no
        list to read. Returns at once: the stored devices come back later. */
    bool XregisterProxyListeners();
    /** Leaves the proxy managers and lets go of every physical device (their
        listeners are told); the list is written only when a write was still
        pending, so that it keeps the last state: the proxies go next. While
        the stored list is still being read, the reading stops and the file
        is left as it was. */
    void XunregisterProxyListeners();

    /** True while the stored list is being read or its devices brought back. Message thread. */
    bool isReadingDeviceList() const noexcept;

    void XaddListener (XPhysicalDeviceListener* listener);
    void XaddRemovedListener (XPhysicalDeviceListener* listener);
    void removeListener (XPhysicalDeviceListener* listener);

    void XproxyAddedHandler (XBaseProxy* proxy) override;
    void XproxyRemovedHandler (XBaseProxy* proxy) override;
    void XproxyUpdatedHandler (XBaseProxy* proxy) override;
    void actionListenerCallback (const juce::String& message) override;

    bool XaddDevice (juce::uint64 key, XPhysicalDevice* device);
    DiscoveredDevice* XgetPhysicalDevice (juce::uint64 key) override;
    juce::Array<juce::uint64> XgetPhysicalDeviceKeys() override;
    XPhysicalDevice* findDevice (juce::uint64 key) const;
    int getNumDevices() const;

    /** Writes the list now, waiting for the write (a pending write is then
        dropped). While the stored list is still being read, the write
        follows the reading instead and the answer is true; a list that
        could not be kept aside is not written (false). */
    bool XupdateDeviceListXML();

    /** Waits until every list taken so far is written. */
    void waitForListWrites();

    /** Waits until the last lists of deleted registries are written. */
    static void waitForDeletedRegistriesListWrites();
    bool XisDeviceNameInUse (const juce::String& name, juce::Array<juce::uint64>& keys) const;
    bool XisDeviceNameUnique (const juce::String& name) const;
    bool XremoveOfflineDevice (juce::uint64 key);

    /** The user touched the device (named it, logged in to it, placed it in
        the project): a list too long for the setting keeps it before the
        devices nobody chose, as it keeps those brought back from the list.
        Asks for a write when it is news. Any thread. */
    void noteUsersDevice (juce::uint64 key);

    /** Keys of the plain Dante devices with these input and output counts. */
    bool XgetDanteDevicesByIOCount (int inputs, int outputs, juce::Array<juce::uint64>& keys) const;

    /** "Devices.xml" in the application data folder. */
    static juce::File getDeviceListFile();

    /** The framework's 64-bit text hash the waiting maps use. */
    static juce::uint64 textHash (const juce::String& text) noexcept;

private:
    void requestListWrite();
    void handleAsyncUpdate() override;
    void xremoveDevice (juce::uint64 key);
    void releaseDevices();

    /** The list file and the shared records of the devices, in registry order. */
    DeviceListWriter::List takeList() const;

    /** Keys of the devices the last write left out; shared with the writer's thread. */
    struct UnlistedKeys
    {
        std::mutex lock;
        std::set<juce::uint64> keys;
    };

    /** What the writer has said once and not again until it no longer
        holds: that the list file's place is taken by something that is no
        file (a folder), until a write succeeds again; that devices were left
        out for the setting, until a write leaves none out. Used on the
        writer's thread only. */
    struct WriterNotes
    {
        bool unusableTargetLogged = false;
        bool devicesLeftOutLogged = false;
    };

    /** Writes the list file; a device that never answered (an unconfirmed
        one, a rack without the control port its information read gives) is
        left out and noted as unlisted, and devices beyond the list's bound
        are left out as the class notes say. Logs its failures; a list file
        that is no regular file once, with the reason. */
    static bool saveDeviceList (const DeviceListWriter::List& list, UnlistedKeys& unlisted, WriterNotes& notes);

    /** Whether the device goes into the list. Under the identity's lock. */
    static bool isListed (const XDeviceProxy::GuardedIdentity& identity);
    bool xloadDeviceListXML();
    void bringBack (StoredDeviceList::StoredDevice& device);
    void deviceListRead (DeviceListReader::Outcome outcome);
    XPhysicalDevice* createDevice (XDeviceProxy& proxy, bool& paired);
    static XPhysicalDevice* makeDevice (int typeID, XDeviceProxy& proxy);
    bool xattachPendingDanteProxy (XDeviceProxy& boxProxy, XPhysicalDevice& box);
    void attachDante (XPhysicalDevice& box, XDeviceProxy& dante);
    XPhysicalDevice* xfindDeviceByDanteCardMac (const juce::String& text) const;
    XPhysicalDevice* xfindDeviceByMac (const juce::String& text) const;
    void dropDanteProxy (XDeviceProxy& dante);
    void tellAdded (XPhysicalDevice* device, bool updated);

    /** Devices in bucket order (key mod 101, newest first within a bucket). */
    std::vector<XPhysicalDevice*> devicesInOrder() const;

    juce::CriticalSection registryLock, pendingLock;
    juce::Array<XPhysicalDeviceListener*> addedListeners, removedListeners;

    struct Entry { juce::uint64 key; XPhysicalDevice* device; juce::uint64 addedAs; };
    std::vector<Entry> buckets[101];
    juce::uint64 numAdded = 0;

    // Brought back from the list or touched by the user; under the registry lock.
    std::set<juce::uint64> usersDevices;
    std::map<juce::uint64, XDeviceProxy*> danteWaitingByName, danteWaitingByCardMac;

    // A proxy that replaced another of its key can be announced before the
    // one it replaced is announced gone: it waits here for the key.
    std::map<juce::uint64, XDeviceProxy*> waitingForKey;
    const std::shared_ptr<UnlistedKeys> unlisted = std::make_shared<UnlistedKeys>();
    const std::shared_ptr<WriterNotes> writerNotes = std::make_shared<WriterNotes>();
    std::unique_ptr<DeviceListWriter> listWriter;
    std::unique_ptr<DeviceListReader> listReader;
    bool writeAfterReading = false;
    bool listMayBeWritten = true;

    JUCE_DECLARE_NON_COPYABLE (XPhysicalDeviceManager)
};

/*
 * Keeps an XPhysicalDevice for each proxy it accepts, filed in buckets by device key, and tells
 * listeners as devices come, change and go. The proxy managers report proxies here; a Dante proxy
 * that belongs to a box is attached to it, or waits in a map until the box arrives. Changes ask
 * for a write of the device list: a burst becomes one snapshot, taken on the message thread and
 * written on the writer's thread. At start-up the stored list is read first, its devices return
 * through the proxy managers, and writes wait until the reading has ended.
 */
#include "proxies/XPhysicalDeviceManager.h"


#include "foundation/RegularFileReading.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"
#include "proxies/DanteProxyManagerRole.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XDravikDeviceProxyManager.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxyManager.h"
#include "proxies/XHalvoranMiniDeviceProxy.h"
#include "proxies/XHalvoranPanelProxies.h"
#include "proxies/XIP232DeviceProxy.h"
#include "proxies/XIP232DeviceProxyManager.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XRackPanelProxies.h"
#include "identity/XDanteDeviceID.h"
#include "identity/XDeviceIDAttributes.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "identity/XIP232DeviceID.h"

#include <algorithm>

namespace
{
    // Null until XgetInstance first needs a registry and again after XdeleteInstance, so a later
    // XgetInstance makes a new one.
    XPhysicalDeviceManager* instance = nullptr;

    constexpr const char* fileName = "Devices.xml";
    constexpr const char* listElement = XDeviceIDXml::deviceListElement;
    constexpr int deviceListXmlType = 4;
    constexpr juce::uint64 numBuckets = 101;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Exactly 17 characters with '-' at 2, 5, 8, 11 and 14.
    bool isMacText (const juce::String& text)
    {
        if (text.length() != 17)
            return false;

        // Only the dashes are tested. The other twelve characters may be anything; a name that is
        // no real address simply finds no box.
        for (int i : { 2, 5, 8, 11, 14 })
            if (text[i] != '-')
                return false;

        return true;
    }

    // Upper case throughout, because names and addresses are compared and hashed as text and must
    // agree letter for letter.
    juce::String macText (const std::array<juce::uint8, 6>& mac)
    {
        return XUtility::XmacToString (mac.data()).toUpperCase();
    }

    // Null for a proxy with another kind of identity or none; the handlers below use this to tell
    // Dante proxies from boxes.
    XDanteDeviceID* danteRecordOf (XDeviceProxy& proxy)
    {
        return dynamic_cast<XDanteDeviceID*> (proxy.getDeviceIdentity());
    }

    // A proxy without an identity gets key 0.
    juce::uint64 keyOf (XDeviceProxy& proxy)
    {
        auto* record = proxy.getDeviceIdentity();
        return record != nullptr ? record->XgetID() : 0;
    }

    /** Where one device's element lies in the formatted elements. */
    struct WrittenElement
    {
        // Points into the list being saved, so that list must stay unchanged while these entries
        // are in use. The offsets are bytes in the formatted stream, with end one past the last
        // byte.
        const DeviceListWriter::Device* device;
        size_t start, end;
    };

    /** Leaves out the elements beyond the list's bound: the user's devices
        are kept first, then the others that came first. The count left out. */
    size_t keepWithinBound (std::vector<WrittenElement>& written, int maxDevices)
    {
        // A negative setting counts as 0, which leaves every element out.
        const auto bound = (size_t) juce::jmax (0, maxDevices);

        if (written.size() <= bound)
            return 0;

        // Ranking is done on a separate vector, so the elements that stay keep their order in the
        // file.
        std::vector<const DeviceListWriter::Device*> ranked;

        for (const auto& element : written)
            ranked.push_back (element.device);

        std::sort (ranked.begin(), ranked.end(), [] (const auto* a, const auto* b)
        {
            // False sorts before true, hence the negation. With a bound of 2 and devices added as
            // 1, 2 and 3, of which only 3 is the user's, the order is 3, 1, 2: devices 3 and 1
            // stay and 2 is left out.
            return std::make_pair (! a->usersDevice, a->addedAs) < std::make_pair (! b->usersDevice, b->addedAs);
        });

        const std::set<const DeviceListWriter::Device*> kept (ranked.begin(), ranked.begin() + (std::ptrdiff_t) bound);
        const auto before = written.size();

        written.erase (std::remove_if (written.begin(), written.end(),
                                       [&kept] (const WrittenElement& element) { return kept.count (element.device) == 0; }),
                       written.end());

        return before - written.size();
    }
}

//==============================================================================
XPhysicalDeviceManager* XPhysicalDeviceManager::XgetInstance()
{
    if (instance == nullptr)
        instance = new XPhysicalDeviceManager();

    return instance;
}

// Unlike XgetInstance this never creates a registry, so the result can be null.
XPhysicalDeviceManager* XPhysicalDeviceManager::getInstanceIfExists() noexcept   { return instance; }

void XPhysicalDeviceManager::XdeleteInstance()
{
    delete instance;
    instance = nullptr;
}

void XPhysicalDeviceManager::deleteInstanceLeavingLastWrite()
{
    // The writer is moved out before the registry is deleted. The destructor then finds no writer
    // to wait for, and the last write finishes by itself.
    if (instance != nullptr)
        DeviceListWriter::retire (std::move (instance->listWriter));

    XdeleteInstance();
}

// Covers only readers and writers that were handed to retire. The writer of a living registry is
// waited for with waitForListWrites.
void XPhysicalDeviceManager::waitForDeletedRegistriesListWrites()
{
    DeviceListReader::finishRetired();
    DeviceListWriter::finishRetired();
}

// The writer's callback captures copies of the two pointers and not the registry, because a
// retired writer can still be saving after the registry has gone.
XPhysicalDeviceManager::XPhysicalDeviceManager()
    : listWriter (std::make_unique<DeviceListWriter> ([unlistedKeys = unlisted, notes = writerNotes] (const DeviceListWriter::List& list)
                                                      {
                                                          return saveDeviceList (list, *unlistedKeys, *notes);
                                                      }))
{
    DiscoveredDeviceRegistry::setInstance (this);
}

XPhysicalDeviceManager::~XPhysicalDeviceManager()
{
    // Unregistering took what was pending; the proxies may be gone by now.
    cancelPendingUpdate();

    // Another registry may have taken the role meanwhile, and its entry must not be cleared.
    if (DiscoveredDeviceRegistry::getInstance() == this)
        DiscoveredDeviceRegistry::setInstance (nullptr);

    // A list still being read must not hold up the message thread.
    DeviceListReader::retire (std::move (listReader));
    // Finds nothing left to do when XunregisterProxyListeners has already run.
    releaseDevices();

    // The last list handed over is written before the writer ends (unless
    // XdeleteInstance let the writer finish on its own).
    listWriter.reset();
}

// Deletes every device without telling the removed listeners. The proxies are not owned here, so
// they only lose their listener.
void XPhysicalDeviceManager::releaseDevices()
{
    const juce::ScopedLock sl (registryLock);

    for (auto& bucket : buckets)
    {
        for (auto& entry : bucket)
        {
            // The listener has to come off while the device can still name its proxies; once the
            // device is deleted, a proxy would go on calling a registry that may be gone too.
            if (auto* proxy = entry.device->getDeviceProxy())
                proxy->removeActionListener (this);

            if (auto* dante = entry.device->getDanteProxy())
                dante->removeActionListener (this);

            delete entry.device;
        }

        bucket.clear();
    }

    // pendingLock is taken inside registryLock here. Code that holds pendingLock must therefore
    // not go on to take registryLock, or two threads could block each other.
    const juce::ScopedLock pl (pendingLock);
    danteWaitingByName.clear();
    danteWaitingByCardMac.clear();
    waitingForKey.clear();
}

//==============================================================================
bool XPhysicalDeviceManager::XregisterProxyListeners()
{
    // The listeners go in before the list is loaded, since stored devices reach the registry only
    // through the proxies these managers report. The Dante manager may be absent and is then
    // passed over.
    if (auto* dante = DanteProxyManagerRole::getInstance())
    {
        dante->XaddProxyAddedListener (this);
        dante->XaddProxyRemovedListener (this);
    }

    auto registerWith = [this] (DeviceProxyManagerBase& manager)
    {
        manager.XaddProxyListener (this);
        manager.XaddProxyRemovedListener (this);
    };

    registerWith (*XHalvoranDeviceProxyManager::XgetInstance());
    registerWith (*XDravikDeviceProxyManager::XgetInstance());
    registerWith (*XIP232DeviceProxyManager::XgetInstance());

    // A registry deleted before this one may still be writing the list.
    waitForDeletedRegistriesListWrites();
    // True means that reading has begun, not that any device is back yet.
    return xloadDeviceListXML();
}

// The order matters: first no more reports come in, then the list is settled, and only then are
// the devices deleted.
void XPhysicalDeviceManager::XunregisterProxyListeners()
{
    if (auto* dante = DanteProxyManagerRole::getInstance())
    {
        dante->XremoveProxyAddedListener (this);
        dante->XremoveProxyRemovedListener (this);
    }

    auto unregisterFrom = [this] (DeviceProxyManagerBase& manager)
    {
        manager.XremoveProxyListener (this);
        manager.XremoveProxyRemovedListener (this);
    };

    unregisterFrom (*XHalvoranDeviceProxyManager::XgetInstance());
    unregisterFrom (*XDravikDeviceProxyManager::XgetInstance());
    unregisterFrom (*XIP232DeviceProxyManager::XgetInstance());

    // The list keeps the last state: a write still pending is taken now and
    // written on the writer's thread. A list not read to its end is left as
    // it is: it still holds every device not brought back yet.
    if (isReadingDeviceList())
    {
        // Retiring the reader drops the write that was waiting for its end, so the file keeps its
        // contents.
        DeviceListReader::retire (std::move (listReader));
        cancelPendingUpdate();
        writeAfterReading = false;
    }
    else if (isUpdatePending())
    {
        cancelPendingUpdate();

        // The snapshot has to be taken before releaseDevices empties the buckets it is built from.
        // The writer then works from shared identities and needs neither devices nor proxies.
        if (listMayBeWritten)
            listWriter->write (takeList());
    }

    // The proxy managers delete their proxies next; the devices must not outlive them.
    releaseDevices();
}

// Null and a listener already in the list are ignored, so a listener is called once for each event
// however often it was added.
void XPhysicalDeviceManager::XaddListener (XPhysicalDeviceListener* l)         { if (l != nullptr) addedListeners.addIfNotAlreadyThere (l); }
void XPhysicalDeviceManager::XaddRemovedListener (XPhysicalDeviceListener* l)  { if (l != nullptr) removedListeners.addIfNotAlreadyThere (l); }

// Takes the listener out of both lists; one that was in only one of them, or in neither, does no
// harm.
void XPhysicalDeviceManager::removeListener (XPhysicalDeviceListener* l)
{
    addedListeners.removeFirstMatchingValue (l);
    removedListeners.removeFirstMatchingValue (l);
}

// Walks backwards and checks the index again, because a listener may remove itself or others while
// it is called. If the call at index 2 of three shrinks the list to one entry, index 1 is skipped
// and index 0 is still called.
void XPhysicalDeviceManager::tellAdded (XPhysicalDevice* device, bool updated)
{
    for (int i = addedListeners.size(); --i >= 0;)
    {
        if (i >= addedListeners.size())
            continue;

        if (updated)
            addedListeners.getUnchecked (i)->XphysicalDeviceUpdated (device);
        else
            addedListeners.getUnchecked (i)->XphysicalDeviceAdded (device);
    }
}

//==============================================================================
XPhysicalDevice* XPhysicalDeviceManager::createDevice (XDeviceProxy& proxy, bool& paired)
{
    // Set on every path, so the caller can read it even when no device is made.
    paired = false;
    const juce::String prefix ("XPhysicalDeviceManager::XproxyAddedHandler: ");

    // One row for each proxy class: how to recognise it, which device class to create, whether a
    // definition must be present, and whether a waiting Dante proxy may be attached.
    struct Family
    {
        std::function<bool (XDeviceProxy&)> matches;
        int typeID;
        const char* definitionName;  // null: no definition needed
        bool pairs;
    };

    // The argument is a null pointer used only for its type; the result is a test that tells
    // whether a proxy is of that type.
    auto is = [] (auto* sample) { juce::ignoreUnused (sample); return [] (XDeviceProxy& p) { return dynamic_cast<decltype (sample)> (&p) != nullptr; }; };

    // A PC panel proxy is a kind of touch panel proxy, so it is tested first.
    const Family families[] = {
        { is ((XIP232DeviceProxy*) nullptr),         XIP232PhysicalDevice::typeID, nullptr, false },
        { is ((XHalvoranDSPDeviceProxy*) nullptr),   XHalvoranDSPPhysicalDevice::typeID, "Halvoran DSP", true },
        { is ((XHalvoranMiniDeviceProxy*) nullptr),  XHalvoranMiniPhysicalDevice::typeID, "Halvoran Mini", false },
        { is ((XHalvoranPCDeviceProxy*) nullptr),    XHalvoranPCPhysicalDevice::typeID, "Halvoran PC", false },
        { is ((XHalvoranTouchDeviceProxy*) nullptr), XHalvoranTouchPhysicalDevice::typeID, "Halvoran Touch", false },
        { is ((XHalvoranSMDeviceProxy*) nullptr),    XHalvoranSMPhysicalDevice::typeID, nullptr, false },
        { is ((XDravikDSPDeviceProxy*) nullptr),     XDravikDSPPhysicalDevice::typeID, "Dravik DSP", true },
        { is ((XDravikControlDeviceProxy*) nullptr), XDravikControlPhysicalDevice::typeID, "Dravik Control", false },
        { is ((XLumoraDeviceProxy*) nullptr),        XLumoraPhysicalDevice::typeID, "Lumora", false },
        { is ((XPelmaDeviceProxy*) nullptr),         XPelmaPhysicalDevice::typeID, "Pelma", false },
    };

    // The first row that matches decides, and its outcome is final even when it fails: no later
    // row is tried.
    for (auto& family : families)
    {
        if (! family.matches (proxy))
            continue;

        auto* compact = dynamic_cast<XHalvoranDeviceProxy*> (&proxy);

        // The name doubles as a switch: a row with a name requires a definition and puts the name
        // in the log line, a row without one skips the test.
        if (family.definitionName != nullptr && (compact == nullptr || compact->getDeviceDefinition() == nullptr))
        {
            logError (prefix + family.definitionName + " Device Definition is null. Abort Adding Device!");
            return nullptr;
        }

        auto* device = makeDevice (family.typeID, proxy);

        // The pairing happens before the device is in the registry, so listeners are not told
        // here. The flag lets XproxyAddedHandler send the update after the device has been added.
        if (device != nullptr && family.pairs)
            paired = xattachPendingDanteProxy (proxy, *device);

        return device;
    }

    logError (prefix + "Unexpected Proxy Type \"" + juce::String (proxy.XgetObjectTypeID()) + "\". Abort Adding Device!");
    return nullptr;
}

XPhysicalDevice* XPhysicalDeviceManager::makeDevice (int typeID, XDeviceProxy& proxy)
{
    // The factory hands the proxy to the class's constructor; it logs a class nobody registered.
    auto created = XBaseObject::XcreateObject (typeID, nullptr, &proxy);

    // The created object stays owned until the cast succeeds, so an object of another class is
    // deleted on return. On success the caller owns the device.
    if (auto* device = dynamic_cast<XPhysicalDevice*> (created.get()))
    {
        created.release();
        return device;
    }

    return nullptr;
}

// Listening to the Dante proxy as well makes its changes lead to a list write, just as those of
// the box do.
void XPhysicalDeviceManager::attachDante (XPhysicalDevice& box, XDeviceProxy& dante)
{
    box.XsetDanteProxy (&dante);
    dante.addActionListener (this);
}

// Takes one of three ways: a Dante proxy that belongs to a box is attached or made to wait, any
// other Dante proxy becomes a device of its own, and the rest go through createDevice. A proxy
// that finds its key taken waits for its turn.
void XPhysicalDeviceManager::XproxyAddedHandler (XBaseProxy* baseProxy)
{
    auto* proxy = dynamic_cast<XDeviceProxy*> (baseProxy);

    if (proxy == nullptr)
    {
        logError ("XPhysicalDeviceManager::XproxyAddedHandler: Null Device Proxy object to add. Abort Adding Device!");
        return;
    }

    const auto key = keyOf (*proxy);
    XPhysicalDevice* device = nullptr;
    bool paired = false;

    if (auto* danteRecord = danteRecordOf (*proxy))
    {
        const auto name = danteRecord->XgetName().toUpperCase();
        const auto mac = macText (proxy->XgetDeviceMac());
        XPhysicalDevice* box = nullptr;
        std::map<juce::uint64, XDeviceProxy*>* waiting = nullptr;
        juce::uint64 waitingKey = 0;

        // A module is matched by its own address against the card address its rack reports. Other
        // interfaces are matched by name, when the name is written like the address of their box.
        if (danteRecord->XgetDanteProductType() == "Dravik Module")
        {
            box = xfindDeviceByDanteCardMac (mac);
            waiting = &danteWaitingByCardMac;
            waitingKey = textHash (mac);
        }
        else if (isMacText (name))
        {
            box = xfindDeviceByMac (name);
            waiting = &danteWaitingByName;
            waitingKey = textHash (name);
        }

        // Still null when neither rule applied; such a Dante proxy stands for a device of its own
        // and is handled below.
        if (waiting != nullptr)
        {
            if (box != nullptr)
            {
                attachDante (*box, *proxy);
                tellAdded (box, true);
            }
            else
            {
                const juce::ScopedLock pl (pendingLock);
                // An entry already waiting under the same key stays, as emplace does not replace
                // it. The box collects the proxy later through xattachPendingDanteProxy.
                waiting->emplace (waitingKey, proxy);
            }

            requestListWrite();
            return;
        }

        device = makeDevice (XDantePhysicalDevice::typeID, *proxy);
    }
    else
    {
        device = createDevice (*proxy, paired);
    }

    if (device == nullptr)
        return;

    proxy->addActionListener (this);

    bool added = false;
    {
        // XaddDevice takes the same lock again, which works because a JUCE critical section may be
        // re-entered by the thread that holds it.
        const juce::ScopedLock sl (registryLock);
        added = XaddDevice (key, device);
    }

    if (! added)
    {
        // A refused device never entered a bucket, so it is still owned here and must be deleted
        // here.
        delete device;

        const auto* holder = findDevice (key);

        // The same proxy reported twice needs nothing more. A different proxy with the same key is
        // remembered until the holder goes, and the latest to arrive replaces an earlier one that
        // was waiting.
        if (holder != nullptr && holder->getDeviceProxy() != proxy)
        {
            const juce::ScopedLock pl (pendingLock);
            waitingForKey[key] = proxy;
        }
    }
    else if (paired)
    {
        // XaddDevice has already announced the device, so listeners hear of the addition first and
        // of the attached Dante proxy second.
        tellAdded (device, true);
    }

    requestListWrite();
}

void XPhysicalDeviceManager::XproxyUpdatedHandler (XBaseProxy* baseProxy)
{
    auto* proxy = dynamic_cast<XDeviceProxy*> (baseProxy);
    auto* device = proxy != nullptr ? findDevice (keyOf (*proxy)) : nullptr;

    if (device == nullptr)
    {
        logError ("XPhysicalDeviceManager::XproxyUpdatedHandler: Null Device Proxy object to update. Abort operation!");
        return;
    }

    // The pairing is tried again at each update, since the addresses it relies on may have changed
    // since the box was added.
    if (xattachPendingDanteProxy (*proxy, *device))
        tellAdded (device, true);

    // A device left out of the list for want of an answer may have answered
    // before the registry heard of it; its update is then the only news.
    bool wasUnlisted = false;

    {
        // The set is shared with the writer's thread, so it has a mutex of its own. The mutex is
        // released before a write is requested.
        const std::lock_guard<std::mutex> guard (unlisted->lock);
        wasUnlisted = unlisted->keys.count (device->XgetDeviceKey()) > 0;
    }

    // An ordinary update asks for no write; changes that belong in the list are announced by the
    // action messages.
    if (wasUnlisted)
        requestListWrite();
}

// Removes the device, gives its key to a waiting proxy, and drops every pointer to the proxy
// before its manager deletes it.
void XPhysicalDeviceManager::XproxyRemovedHandler (XBaseProxy* baseProxy)
{
    if (auto* proxy = dynamic_cast<XDeviceProxy*> (baseProxy))
    {
        {
            const juce::ScopedLock sl (registryLock);
            const auto key = keyOf (*proxy);

            // The proxy is compared as well as the key: one that was only waiting shares its key
            // with the holder, whose device must stay.
            if (auto* device = findDevice (key); device != nullptr && device->getDeviceProxy() == proxy)
                xremoveDevice (key);
        }

        XDeviceProxy* successor = nullptr;

        {
            const juce::ScopedLock pl (pendingLock);

            if (const auto waiting = waitingForKey.find (keyOf (*proxy)); waiting != waitingForKey.end())
            {
                // When the proxy that leaves is itself the one waiting, its entry is just erased
                // and nobody succeeds it.
                if (waiting->second != proxy)
                    successor = waiting->second;

                waitingForKey.erase (waiting);
            }
        }

        // A Dante proxy may be attached to a box or waiting: it is about to be deleted.
        if (danteRecordOf (*proxy) != nullptr)
            dropDanteProxy (*proxy);

        proxy->removeActionListener (this);

        // The successor goes through the whole path of a new proxy. This comes after the old
        // device has freed the key, and outside pendingLock because the handler takes
        // registryLock.
        if (successor != nullptr)
            XproxyAddedHandler (successor);
    }

    requestListWrite();
}

void XPhysicalDeviceManager::dropDanteProxy (XDeviceProxy& dante)
{
    {
        const juce::ScopedLock sl (registryLock);

        // Nothing records which box holds the proxy, so every device is asked to let it go.
        for (auto& bucket : buckets)
            for (auto& entry : bucket)
                entry.device->detachDanteProxy (&dante);
    }

    const juce::ScopedLock pl (pendingLock);

    // Both maps are searched by pointer rather than by key, so the entry is found even if the name
    // or address behind its key has changed. Erasing returns the next position, which keeps the
    // walk valid.
    for (auto* waiting : { &danteWaitingByName, &danteWaitingByCardMac })
        for (auto it = waiting->begin(); it != waiting->end();)
            it = it->second == &dante ? waiting->erase (it) : std::next (it);
}

// Other messages are ignored, so a new message about something the list stores has to be added
// here to reach the file.
void XPhysicalDeviceManager::actionListenerCallback (const juce::String& message)
{
    if (message == "i" || message == "a" || message == "d" || message == "k" || message == "j")
        requestListWrite();
}

//==============================================================================
bool XPhysicalDeviceManager::xattachPendingDanteProxy (XDeviceProxy& boxProxy, XPhysicalDevice& box)
{
    // Proxies outside this class have no part in the pairing.
    auto* family = dynamic_cast<XHalvoranDeviceProxy*> (&boxProxy);

    if (family == nullptr)
        return false;

    const juce::ScopedLock pl (pendingLock);

    // Most networks have no Dante interfaces waiting: spare the message thread the texts.
    if (danteWaitingByName.empty() && danteWaitingByCardMac.empty())
        return false;

    std::map<juce::uint64, XDeviceProxy*>* waiting = nullptr;
    juce::uint64 waitingKey = 0;

    // The text has to be built exactly as XproxyAddedHandler built it, in upper case and from the
    // same address, or the hashes differ and the waiting proxy is never found.
    if (dynamic_cast<XDravikDSPDeviceProxy*> (&boxProxy) != nullptr)
    {
        waiting = &danteWaitingByCardMac;
        waitingKey = textHash (XUtility::XmacToString (family->XgetDanteMac1()).toUpperCase());
    }
    else
    {
        waiting = &danteWaitingByName;
        waitingKey = textHash (macText (boxProxy.XgetDeviceMac()));
    }

    auto found = waiting->find (waitingKey);

    if (found == waiting->end())
        return false;

    // The pointer is copied out first, because erasing the entry invalidates the iterator.
    auto* dante = found->second;
    waiting->erase (found);
    attachDante (box, *dante);
    return true;
}

// The buckets are ordered by device key, which says nothing of this address, so all devices are
// searched. The text must be in upper case to match.
XPhysicalDevice* XPhysicalDeviceManager::xfindDeviceByDanteCardMac (const juce::String& text) const
{
    const juce::ScopedLock sl (registryLock);

    for (auto* device : devicesInOrder())
        if (auto* family = dynamic_cast<XHalvoranDeviceProxy*> (device->getDeviceProxy()))
            if (XUtility::XmacToString (family->XgetDanteMac1()).toUpperCase() == text)
                return device;

    return nullptr;
}

// Compares the address of the main proxy of each device, whatever its family; the first match in
// bucket order is returned.
XPhysicalDevice* XPhysicalDeviceManager::xfindDeviceByMac (const juce::String& text) const
{
    const juce::ScopedLock sl (registryLock);

    for (auto* device : devicesInOrder())
        if (auto* proxy = device->getDeviceProxy())
            if (macText (proxy->XgetDeviceMac()) == text)
                return device;

    return nullptr;
}

//==============================================================================
bool XPhysicalDeviceManager::XaddDevice (juce::uint64 key, XPhysicalDevice* device)
{
    // Returns true when the registry has taken ownership of the device. On false nothing has
    // changed and the device still belongs to the caller.
    const juce::ScopedLock sl (registryLock);

    if (auto* existing = findDevice (key))
    {
        // Adding the same object a second time is refused without a log line; only a different
        // device under a used key is reported.
        if (existing != device)
            logError ("XPhysicalDeviceManager::XaddDevice: try to add in duplicate device");

        return false;
    }

    // Key 205 goes to bucket 205 % 101 = 3. New entries go to the front, so the bucket order is
    // not the order of arrival; the running number keeps that order for the list's bound.
    buckets[key % numBuckets].insert (buckets[key % numBuckets].begin(), Entry { key, device, ++numAdded });

    // Listeners are called with registryLock held. They can look devices up on this thread, but
    // must not wait for another thread that needs the registry.
    for (int i = addedListeners.size(); --i >= 0;)
        if (i < addedListeners.size())
            addedListeners.getUnchecked (i)->XphysicalDeviceAdded (device);

    return true;
}

void XPhysicalDeviceManager::xremoveDevice (juce::uint64 key)
{
    const juce::ScopedLock sl (registryLock);
    auto& bucket = buckets[key % numBuckets];

    for (auto it = bucket.begin(); it != bucket.end(); ++it)
    {
        if (it->key != key)
            continue;

        auto* device = it->device;
        // Taken out before the listeners are told, so a lookup from a listener no longer finds the
        // device, while the object itself lives until the last of them has returned.
        bucket.erase (it);

        for (int i = removedListeners.size(); --i >= 0;)
            if (i < removedListeners.size())
                removedListeners.getUnchecked (i)->XphysicalDeviceRemoved (device);

        delete device;
        // Erasing has invalidated the loop's iterator, and a key occurs only once, so the search
        // ends here.
        return;
    }

    logError ("XPhysicalDeviceManager::xremoveDevice: cannot find device to remove");
}

DiscoveredDevice* XPhysicalDeviceManager::XgetPhysicalDevice (juce::uint64 key)
{
    // The lock is released on return, so the pointer holds only until the device is removed. An
    // unknown key gives null.
    return findDevice (key);
}

// The keys come out bucket by bucket, not in the order in which the devices were added.
juce::Array<juce::uint64> XPhysicalDeviceManager::XgetPhysicalDeviceKeys()
{
    const juce::ScopedLock sl (registryLock);
    juce::Array<juce::uint64> keys;

    for (auto& bucket : buckets)
        for (auto& entry : bucket)
            keys.add (entry.key);

    return keys;
}

// Only the key's own bucket is searched, which is why insertion and lookup must use the same
// remainder.
XPhysicalDevice* XPhysicalDeviceManager::findDevice (juce::uint64 key) const
{
    const juce::ScopedLock sl (registryLock);

    for (auto& entry : buckets[key % numBuckets])
        if (entry.key == key)
            return entry.device;

    return nullptr;
}

int XPhysicalDeviceManager::getNumDevices() const
{
    const juce::ScopedLock sl (registryLock);
    size_t count = 0;

    for (auto& bucket : buckets)
        count += bucket.size();

    return (int) count;
}

// The order is that of the buckets, newest first within each. The pointers are not guarded after
// the return, so callers in this class hold registryLock while they use them.
std::vector<XPhysicalDevice*> XPhysicalDeviceManager::devicesInOrder() const
{
    const juce::ScopedLock sl (registryLock);
    std::vector<XPhysicalDevice*> result;

    for (auto& bucket : buckets)
        for (auto& entry : bucket)
            result.push_back (entry.device);

    return result;
}

// Matching keys are appended and the array is not cleared first, so entries the caller already had
// remain. The comparison is exact, including upper and lower case.
bool XPhysicalDeviceManager::XisDeviceNameInUse (const juce::String& name, juce::Array<juce::uint64>& keys) const
{
    const juce::ScopedLock sl (registryLock);
    bool found = false;

    for (auto& bucket : buckets)
        for (auto& entry : bucket)
            if (entry.device->getName() == name)
            {
                keys.add (entry.key);
                found = true;
            }

    return found;
}

bool XPhysicalDeviceManager::XisDeviceNameUnique (const juce::String& name) const
{
    juce::Array<juce::uint64> keys;
    // True means that no device bears the name; a name borne by a single device already gives
    // false.
    return ! XisDeviceNameInUse (name, keys);
}

bool XPhysicalDeviceManager::XgetDanteDevicesByIOCount (int inputs, int outputs, juce::Array<juce::uint64>& keys) const
{
    const juce::ScopedLock sl (registryLock);
    bool found = false;

    for (auto* device : devicesInOrder())
    {
        // Only Dante devices in their own right are counted; an interface attached to a box is
        // part of that box and is passed over.
        if (dynamic_cast<XDantePhysicalDevice*> (device) != nullptr
             && device->getDanteInputCount() == inputs && device->getDanteOutputCount() == outputs)
        {
            keys.add (device->XgetDeviceKey());
            found = true;
        }
    }

    return found;
}

// The key does not tell which manager holds the proxy, so they are asked in turn until one removes
// it. The registry's own entry is left to XproxyRemovedHandler.
bool XPhysicalDeviceManager::XremoveOfflineDevice (juce::uint64 key)
{
    if (XHalvoranDeviceProxyManager::XgetInstance()->XremoveOfflineProxy (key))
        return true;

    if (XDravikDeviceProxyManager::XgetInstance()->XremoveOfflineProxy (key))
        return true;

    if (auto* dante = DanteProxyManagerRole::getInstance())
        if (dante->XremoveOfflineProxy (key))
            return true;

    return XIP232DeviceProxyManager::XgetInstance()->XremoveOfflineProxy (key);
}

//==============================================================================
juce::File XPhysicalDeviceManager::getDeviceListFile()
{
    const auto folder = XSystemSettings::XgetSystemSettings().applicationDataFolder;

    // Without an absolute folder there is no list: the empty file returned here makes loading
    // return false and saving log an error.
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return {};

    return juce::File (folder).getChildFile (fileName);
}

juce::uint64 XPhysicalDeviceManager::textHash (const juce::String& text) noexcept
{
    juce::uint64 hash = 0;

    // Each step multiplies by 101 and adds the character, so "AB" gives 65 * 101 + 66 = 6631. Long
    // texts wrap round at 64 bits, which is defined for unsigned numbers, and an empty text gives
    // 0.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        hash = hash * 101 + (juce::uint64) p.getAndAdvance();

    return hash;
}

// Writes at once and waits for the result. A pending write is cancelled first, because this one
// covers it.
bool XPhysicalDeviceManager::XupdateDeviceListXML()
{
    cancelPendingUpdate();

    if (isReadingDeviceList())
    {
        // During reading the write is only noted, so true here means accepted, not written.
        writeAfterReading = true;
        return true;
    }

    return listMayBeWritten && listWriter->writeAndWait (takeList());
}

bool XPhysicalDeviceManager::isReadingDeviceList() const noexcept
{
    // A finished reader object is kept until the next load or the end, so its presence alone does
    // not mean that reading goes on.
    return listReader != nullptr && ! listReader->isFinished();
}

void XPhysicalDeviceManager::waitForListWrites()
{
    listWriter->waitUntilWritten();
}

void XPhysicalDeviceManager::requestListWrite()
{
    // Devices come in bursts (start-up, a network of hundreds): rewriting the
    // whole list for each one made discovery quadratic. One write follows each
    // burst, on the message thread, once it is free again.
    triggerAsyncUpdate();
}

void XPhysicalDeviceManager::handleAsyncUpdate()
{
    // The file is not replaced before its devices are back, or kept aside.
    if (isReadingDeviceList())
        writeAfterReading = true;
    else if (listMayBeWritten)
        listWriter->write (takeList());
}

DeviceListWriter::List XPhysicalDeviceManager::takeList() const
{
    // Only the records' shared pointers: service threads change the records
    // under their locks, which the writer's thread takes while it formats them.
    DeviceListWriter::List list { getDeviceListFile(), {}, XSystemSettings::XgetSystemSettings().maxKnownDevices };
    // Guards both the buckets and the set of the user's devices. The lock is held only while
    // pointers are gathered; formatting and writing happen later without it.
    const juce::ScopedLock sl (registryLock);

    for (auto& bucket : buckets)
    {
        for (auto& entry : bucket)
        {
            // A device without a proxy has no identity to store and is left out.
            if (auto* proxy = entry.device->getDeviceProxy())
            {
                const auto key = entry.device->XgetDeviceKey();
                list.devices.push_back ({ key, proxy->shareIdentity(), usersDevices.count (key) > 0, entry.addedAs });
            }
        }
    }

    return list;
}

void XPhysicalDeviceManager::noteUsersDevice (juce::uint64 key)
{
    bool news = false;

    {
        const juce::ScopedLock sl (registryLock);
        // The insertion reports whether the key is new, so noting the same device again causes no
        // further write.
        news = usersDevices.insert (key).second;
    }

    // A list already at its bound may have left the device out.
    if (news)
        requestListWrite();
}

// The caller holds the identity's lock, since the record can change on other threads.
bool XPhysicalDeviceManager::isListed (const XDeviceProxy::GuardedIdentity& identity)
{
    // A device known only from reports anyone may have sent never answered.
    if (identity.unconfirmed)
        return false;

    const auto* record = identity.record.get();

    // Racks are tested first and decided here, so one whose control port is 0 cannot be let
    // through by the casts below. A missing record fails every cast and is not listed.
    if (auto* rack = dynamic_cast<const XDravikDeviceID*> (record))
        return rack->XgetControlPort() != 0;

    return dynamic_cast<const XHalvoranDeviceID*> (record) != nullptr
        || dynamic_cast<const XDanteDeviceID*> (record) != nullptr
        || dynamic_cast<const XIP232DeviceID*> (record) != nullptr;
}

// Runs on the writer's thread and uses only the snapshot and the two shared objects, never the
// registry. Elements are first formatted in memory, then cut to the bound, and only then written.
bool XPhysicalDeviceManager::saveDeviceList (const DeviceListWriter::List& list, UnlistedKeys& unlisted,
                                             WriterNotes& notes)
{
    juce::MemoryOutputStream elements;
    std::vector<WrittenElement> written;

    for (auto& device : list.devices)
    {
        // Noted under the record's lock: an update that lists the device
        // afterwards finds the note and asks for another write.
        const juce::ScopedLock il (device.identity->lock);
        const auto* record = device.identity->record.get();
        const bool listed = isListed (*device.identity);

        {
            // This mutex is taken inside the record's lock, so code that holds it must not go on
            // to lock a record.
            const std::lock_guard<std::mutex> guard (unlisted.lock);

            if (listed)
                unlisted.keys.erase (device.key);
            else
                unlisted.keys.insert (device.key);
        }

        if (listed)
        {
            // Formatting under the lock keeps one element consistent, and no record is locked
            // during file access. If the first element takes 300 bytes, its range is 0 to 300 and
            // the next starts at 300.
            const auto start = (size_t) elements.getPosition();
            record->XwriteXMLElement (elements);
            written.push_back ({ &device, start, (size_t) elements.getPosition() });
        }
    }

    // The next start refuses a list of more elements than the setting allows,
    // and with it every password it holds.
    if (const auto leftOut = keepWithinBound (written, list.maxDevices); leftOut == 0)
    {
        // A write that fits resets the note, so a later overflow is logged again.
        notes.devicesLeftOutLogged = false;
    }
    else if (! std::exchange (notes.devicesLeftOutLogged, true))
    {
        // The exchange returns the previous value, so this is logged at the first write over the
        // bound and then not repeated until the list has fitted once.
        logError ("XPhysicalDeviceManager->xupdateDeviceListXML: " + juce::String ((juce::int64) leftOut)
                  + " devices left out of the list, which may hold " + juce::String (list.maxDevices)
                  + " (MAX_KNOWN_DEVICES): the user's devices are kept, then those known longest");
    }

    const auto& target = list.file;

    // The snapshot carries an empty file when no usable data folder was set.
    if (target == juce::File())
    {
        logError ("XPhysicalDeviceManager->xupdateDeviceListXML: Cannot open device list file");
        return false;
    }

    // Every change of a device asks for a write: a folder in the list's place
    // would say the same at each of them. A link there is no obstacle: the
    // save replaces the link itself.
    if (! target.isSymbolicLink() && target.exists() && ! XUtility::isRegularFile (target))
    {
        if (! std::exchange (notes.unusableTargetLogged, true))
            logError ("XPhysicalDeviceManager->xupdateDeviceListXML: Cannot open device list file "
                      + target.getFullPathName() + ": it is not a regular file (a folder?); the list is not written "
                      "while it is there");

        return false;
    }

    // The place is usable again, so the next obstacle gets its own log line.
    notes.unusableTargetLogged = false;

    // Starts as notOpened and becomes none as soon as the callback runs. After a failed save,
    // notOpened thus means that writing never began, and none means that the contents were written
    // but did not take the list's place.
    enum class Failure { notOpened, none, header, footer } failure = Failure::notOpened;

    const bool saved = XUtility::saveOwnedFile (XSystemSettings::XgetSystemSettings().getOwnedFolderFor (target), target,
                                                [&elements, &written, &failure] (juce::OutputStream& out)
    {
        failure = Failure::none;

        if (! XUtility::XwriteXMLFileHeader (out, deviceListXmlType) || ! out.writeText (juce::String ("\n<") + listElement + ">", false, false, nullptr))
        {
            failure = Failure::header;
            return false;
        }

        // Fetched only after the last element was formatted, because the stream may move its
        // buffer while it grows.
        const auto* formatted = static_cast<const char*> (elements.getData());

        // Copies the chosen ranges only; elements left out remain in memory and never reach the
        // file.
        for (const auto& element : written)
            out.write (formatted + element.start, element.end - element.start);

        if (! out.writeText (juce::String ("\n</") + listElement + ">", false, false, nullptr) || ! XUtility::XwriteXMLFileFooter (out))
        {
            failure = Failure::footer;
            return false;
        }

        return true;
    }, true);

    if (saved)
        return true;

    // The temporary file could not be made (a read-only or full folder, a place refused).
    if (failure == Failure::notOpened)
        logError ("XPhysicalDeviceManager->xupdateDeviceListXML: Cannot open device list file");
    else if (failure == Failure::header)
        XUtility::XlogMessage (XUtility::XlogInfo, "XPhysicalDeviceManager::xupdateDeviceListXML: Error writing header");
    else if (failure == Failure::footer)
        XUtility::XlogMessage (XUtility::XlogInfo, "XPhysicalDeviceManager::xupdateDeviceListXML: Error writing footer");
    else
        XUtility::XlogMessage (XUtility::XlogInfo, "XPhysicalDeviceManager::xupdateDeviceListXML: Error copying temp file to device file");

    return false;
}

bool XPhysicalDeviceManager::xloadDeviceListXML()
{
    const auto file = getDeviceListFile();

    // A first start without a list is no error: false is returned, nothing is logged, and later
    // writes are not held back.
    if (file == juce::File() || ! file.exists() || file.isDirectory())
        return false;

    DeviceListReader::retire (std::move (listReader));
    // Both callbacks use this registry, so the reader must be retired before the registry ends;
    // the destructor and XunregisterProxyListeners see to that.
    listReader = std::make_unique<DeviceListReader> (file, XSystemSettings::XgetSystemSettings().maxKnownDevices,
                                                     [this] (StoredDeviceList::StoredDevice& device) { bringBack (device); },
                                                     [this] (DeviceListReader::Outcome outcome) { deviceListRead (outcome); });
    return true;
}

void XPhysicalDeviceManager::bringBack (StoredDeviceList::StoredDevice& device)
{
    using Kind = StoredDeviceList::Kind;
    auto& record = *device.record;

    {
        // A device from the stored list counts as the user's, so it ranks ahead of newly found
        // ones when the list is full. It is noted before its manager hears of it, so a snapshot
        // that includes the device already has the mark.
        const juce::ScopedLock sl (registryLock);
        usersDevices.insert (record.XgetID());
    }

    // The kind vouches for the class of the record, as the casts below are not checked at run
    // time. The device itself appears only when the manager reports its proxy.
    switch (device.kind)
    {
        case Kind::compact:
            XHalvoranDeviceProxyManager::XgetInstance()->XDeviceInfoReceived (record.XgetID(), &record, false);
            break;

        case Kind::rack:
            XDravikDeviceProxyManager::XgetInstance()->XDeviceInfoReceived (record.XgetID(), static_cast<const XDravikDeviceID*> (&record), false);
            break;

        case Kind::dante:
            if (auto* manager = DanteProxyManagerRole::getInstance())
                manager->XaddKnownDevice (record.XgetID(), static_cast<const XDanteDeviceID&> (record));
            break;

        case Kind::serialBridge:
            XIP232DeviceProxyManager::XgetInstance()->XDeviceInfoReceived (record.XgetID(), static_cast<const XIP232DeviceID*> (&record), false);
            break;
    }
}

void XPhysicalDeviceManager::deviceListRead (DeviceListReader::Outcome outcome)
{
    // A damaged list that could not be moved aside is the only copy of what it holds.
    if (outcome == DeviceListReader::Outcome::refusedInPlace)
        listMayBeWritten = false;

    // Serves the writes that were put off during reading with a single request. The flag above is
    // set first, so after a refused list this request ends in handleAsyncUpdate without a write.
    if (std::exchange (writeAfterReading, false))
        requestListWrite();
}

/*
 * Holds the process-wide set of device records and indexes them twice: by name, in the map that
 * owns them, and by ID, in a map that only points at them. Creating, destroying and renumbering a
 * record must keep both maps in step, and temporary IDs go back to the allocator when given up. A
 * record destroyed while a NotificationGuard lives on the same thread is parked in retired until
 * that thread's outermost guard ends. XretryPendingOpens counts its own calls to space out
 * reopening attempts.
 */
#include "dante/XDanteProcessDeviceList.h"

#include "dante/DanteProcessorRoles.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"

namespace
{
    std::unique_ptr<XDanteProcessDeviceList> instance;
}

XDanteProcessDeviceList* XDanteProcessDeviceList::XgetInstance()
{
    if (instance == nullptr)
        instance = std::make_unique<XDanteProcessDeviceList>();

    return instance.get();
}

// Never creates the list: null before the first XgetInstance and again after XdeleteInstance.
XDanteProcessDeviceList* XDanteProcessDeviceList::getInstanceIfExists() noexcept
{
    return instance.get();
}

void XDanteProcessDeviceList::XdeleteInstance()
{
    // Frees the records too, so device pointers handed out earlier become invalid.
    instance.reset();
}

XDanteProcessDeviceList::XDanteProcessDeviceList() = default;
XDanteProcessDeviceList::~XDanteProcessDeviceList() = default;

//==============================================================================
XDanteProcessDevice* XDanteProcessDeviceList::XcreateProcessDevice (const juce::String& name)
{
    // Built before the duplicate check because the allocator is given its address; a refused
    // record is freed on return.
    auto record = std::make_unique<XDanteProcessDevice>();
    const auto id = allocator.XgetNextID (record.get());

    if (byName.count (name) != 0 || byID.count (id) != 0)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteProcessDeviceList->XcreateProcessDevice: Device name " + XUtility::escapeForLog (name)
                                                              + " or Device ID:" + juce::String ((juce::int64) id) + " already exists!");
        // The refused record never held the ID: give it back for the next one.
        if (isTemporaryID (id))
            allocator.XreleaseID (id);

        return nullptr;
    }

    XUtility::XlogMessageString (XUtility::XlogError, "**** Creating Process Device name:" + XUtility::escapeForLog (name) + " ID:" + juce::String ((juce::int64) id));

    record->name = name;
    // The raw pointer is taken before the move below, which leaves record empty.
    record->deviceId = id;
    auto* device = record.get();
    byID[id] = device;
    byName[name] = std::move (record);
    return device;
}

// Call this while deviceId still holds the ID to be given up; the field itself is left unchanged.
void XDanteProcessDeviceList::forgetID (XDanteProcessDevice& device)
{
    // Another record may have been entered under the same ID since: leave its entry.
    const auto entry = byID.find (device.deviceId);

    if (entry != byID.end() && entry->second == &device)
        byID.erase (entry);

    if (isTemporaryID (device.deviceId))
        allocator.XreleaseID (device.deviceId);
}

void XDanteProcessDeviceList::XdestroyProcessDevice (const juce::String& name)
{
    const auto found = byName.find (name);

    if (found == byName.end())
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteProcessDeviceList->XdestroyProcessDevice: Device Name not found :" + XUtility::escapeForLog (name));
        return;
    }

    forgetID (*found->second);

    // Inside a notification about this record the listeners still to be told hold it: free it after.
    if (NotificationGuard::isActive())
        retired.push_back (std::move (found->second));

    // Frees the record, unless it was moved to retired above; then only the empty entry goes.
    byName.erase (found);
}

//==============================================================================
namespace
{
    // Counted per thread so that guards can nest: with depths 1, 2, 1, 0, only the last step frees
    // the retired records.
    thread_local int notificationDepth = 0;
}

XDanteProcessDeviceList::NotificationGuard::NotificationGuard() noexcept
{
    ++notificationDepth;
}

XDanteProcessDeviceList::NotificationGuard::~NotificationGuard()
{
    // Looks the list up without creating it, as it may have been deleted while the guard was
    // alive.
    if (--notificationDepth == 0)
        if (auto* list = getInstanceIfExists())
            list->retired.clear();
}

bool XDanteProcessDeviceList::NotificationGuard::isActive() noexcept
{
    return notificationDepth > 0;
}

void XDanteProcessDeviceList::XchangeProcessDeviceID (const juce::String& name, juce::uint64 newID)
{
    const auto found = byName.find (name);

    if (found == byName.end())
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteProcessDeviceList->XchangeProcessDeviceID: Device Name not found :" + XUtility::escapeForLog (name));
        return;
    }

    auto& device = *found->second;
    forgetID (device);
    device.deviceId = newID;
    // Takes over any entry already under newID; the displaced record can still be found by name.
    byID[newID] = &device;
}

XDanteProcessDevice* XDanteProcessDeviceList::XgetProcessDevice (const juce::String& name) const
{
    const auto found = byName.find (name);
    return found != byName.end() ? found->second.get() : nullptr;
}

XDanteProcessDevice* XDanteProcessDeviceList::getProcessDeviceByID (juce::uint64 deviceId) const
{
    const auto found = byID.find (deviceId);
    return found != byID.end() ? found->second : nullptr;
}

int XDanteProcessDeviceList::getNumProcessDevices() const
{
    return (int) byName.size();
}

// The function must not destroy the record it is given, as that would invalidate the loop's
// position in byName.
void XDanteProcessDeviceList::forEachDevice (const std::function<void (XDanteProcessDevice&)>& function)
{
    for (auto& entry : byName)
        function (*entry.second);
}

//==============================================================================
void XDanteProcessDeviceList::XretryPendingOpens()
{
    auto* routing = DanteRoutingOperations::getInstance();

    for (auto& entry : byName)
    {
        auto& device = *entry.second;

        if (device.routingDevice == nullptr || ! device.openPending || device.opened || device.reopenRetries <= 0)
            continue;

        // Skips until the pass numbered reopenAfterPasses: with a value of 3, ticks 0 and 1 are
        // skipped and tick 2 goes on.
        if (device.reopenTicks++ < reopenAfterPasses - 1)
            continue;

        device.reopenTicks = 0;
        // Records start with 5 retries; at 0 the check above passes them over.
        --device.reopenRetries;

        if (routing != nullptr)
        {
            routing->closeRoutingDevice (&device);
            routing->XopenDevice (&device);
        }
    }
}

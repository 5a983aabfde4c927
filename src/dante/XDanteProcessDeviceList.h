#pragma once

#include "dante/XDanteProcessDevice.h"
#include "model/XUnique64BitID.h"

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

/**
    The process-wide list of Dante process devices, found by their Dante
    device name or by their 64-bit device ID. New records get temporary IDs
    from 2^48 upward; a record re-keyed under the device key of its MAC
    (below 2^48) gives its temporary ID back.

    Records are keyed by their name text (two names never share a record).
    Created by XgetInstance, deleted by XdeleteInstance at the Dante
    environment's teardown. Used on the Dante processing thread (other
    threads hand their work to it). Failures are logged at XlogError and
    change nothing.
*/
class XDanteProcessDeviceList final
{
public:
    static constexpr juce::uint64 firstTemporaryID = 0x0001000000000000ULL;
    static constexpr int reopenAfterPasses = 7;

    static XDanteProcessDeviceList* XgetInstance();
    static XDanteProcessDeviceList* getInstanceIfExists() noexcept;
    static void XdeleteInstance();

    /** A new record for the name, or null when the name or the new ID is taken. */
    XDanteProcessDevice* XcreateProcessDevice (const juce::String& name);
    void XdestroyProcessDevice (const juce::String& name);
    void XchangeProcessDeviceID (const juce::String& name, juce::uint64 newID);
    XDanteProcessDevice* XgetProcessDevice (const juce::String& name) const;
    XDanteProcessDevice* getProcessDeviceByID (juce::uint64 deviceId) const;
    int getNumProcessDevices() const;

    /** Calls the function with every record, in name order; it must not create or destroy records. */
    void forEachDevice (const std::function<void (XDanteProcessDevice&)>& function);

    /** One periodic pass over routing opens that were never answered. */
    void XretryPendingOpens();

    /**
        Held around a notification that passes records to listeners: while
        one lives on a thread, a record destroyed on that thread leaves the
        list at once (its name and ID are free again) but is freed only when
        the outermost guard of the thread ends, so that every listener of the
        notification sees it alive, whatever their order.
    */
    class NotificationGuard
    {
    public:
        NotificationGuard() noexcept;
        ~NotificationGuard();

        static bool isActive() noexcept;

    private:
        JUCE_DECLARE_NON_COPYABLE (NotificationGuard)
    };

    XDanteProcessDeviceList();
    ~XDanteProcessDeviceList();

private:
    static bool isTemporaryID (juce::uint64 id) noexcept { return id >= firstTemporaryID; }
    void forgetID (XDanteProcessDevice& device);

    std::map<juce::String, std::unique_ptr<XDanteProcessDevice>> byName;
    std::vector<std::unique_ptr<XDanteProcessDevice>> retired;     // destroyed inside a notification
    std::unordered_map<juce::uint64, XDanteProcessDevice*> byID;
    XUnique64BitID allocator { firstTemporaryID };

    JUCE_DECLARE_NON_COPYABLE (XDanteProcessDeviceList)
};

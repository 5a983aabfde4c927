#pragma once

#include "proxies/XBaseProxy.h"
#include "proxies/XProxyListener.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "identity/XIP232DeviceID.h"

#include "XMessageLoop.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/** What the proxy manager tests share: report records, a recording listener
    and a stand-in service thread under a running message loop. */
namespace XProxyManagerTest
{
    /** The fixture libraries' device models and the proxy classes their records name. */
    inline const juce::String plainRack { "Plain Rack" };         // 300000, the plain device proxy
    inline const juce::String compactOne { "Compact One" };       // 300001, the compact device proxy
    inline const juce::String bridgeBox { "Bridge Box" };         // 300010, the serial-bridge proxy
    inline const juce::String rackDSP { "Rack DSP" };             // 300007, registered by the tests that use it
    inline const juce::String oddContainer { "Odd Container" };   // 130005, not a device proxy
    inline const juce::String touchPanel { "Touch Panel" };       // 300006: the Dante proxy, not registered here
    inline const juce::String noRecord { "No Record" };           // no device model record
    inline const juce::String unknownModel { "Unheard Of" };      // not in the libraries

    /** Board identifiers the plain rack's model gives card types 1, 3 and 22. */
    constexpr int boardOfType1 = 600001;
    constexpr int boardOfType3 = 600003;
    constexpr int boardOfType22 = 600022;

    /** The library documents of those models. */
    inline std::map<juce::String, juce::String> libraryDocuments()
    {
        return {
            { "TavrinDeviceModelComponentConf_xml",
              "<DEFINITION ID=\"240201\" NAME=\"Plain Model\" BOOT_ID=\"0x6001\" PROXY_ID=\"300000\""
              " IO_BOARD_T_1=\"600001\" IO_BOARD_T_3=\"600003\" IO_BOARD_T_22=\"600022\"/>"
              "<DEFINITION ID=\"240202\" NAME=\"Compact Model\" BOOT_ID=\"0x6002\" PROXY_ID=\"300001\"/>"
              "<DEFINITION ID=\"240203\" NAME=\"Bridge Model\" BOOT_ID=\"0x6003\" PROXY_ID=\"300010\"/>"
              "<DEFINITION ID=\"240204\" NAME=\"Container Model\" BOOT_ID=\"0x6004\" PROXY_ID=\"130005\"/>"
              "<DEFINITION ID=\"240205\" NAME=\"Touch Model\" BOOT_ID=\"0x6005\" PROXY_ID=\"300006\"/>"
              "<DEFINITION ID=\"240206\" NAME=\"Rack DSP Model\" BOOT_ID=\"0x6006\" PROXY_ID=\"300007\"/>" },
            { "TavrinDravikDeviceComponentConf_xml",
              "<DEFINITION ID=\"700700\" NAME=\"Plain Rack\" DESC=\"Plain Rack\" BOOT_ID=\"0x6001\"/>"
              "<DEFINITION ID=\"700701\" NAME=\"Compact One\" DESC=\"Compact One\" BOOT_ID=\"0x6002\"/>"
              "<DEFINITION ID=\"700702\" NAME=\"Bridge Box\" DESC=\"Bridge Box\" BOOT_ID=\"0x6003\"/>"
              "<DEFINITION ID=\"700703\" NAME=\"Odd Container\" DESC=\"Odd Container\" BOOT_ID=\"0x6004\"/>"
              "<DEFINITION ID=\"700704\" NAME=\"Touch Panel\" DESC=\"Touch Panel\" BOOT_ID=\"0x6005\"/>"
              "<DEFINITION ID=\"700705\" NAME=\"Rack DSP\" DESC=\"Rack DSP\" BOOT_ID=\"0x6006\"/>"
              "<DEFINITION ID=\"700706\" NAME=\"No Record\" DESC=\"No Record\"/>" }
        };
    }

    /** The six MAC bytes of a key, most significant first. */
    inline void macOfKey (juce::uint64 key, juce::uint8* mac)
    {
        for (int i = 0; i < 6; ++i)
            mac[i] = (juce::uint8) (key >> (8 * (5 - i)));
    }

    inline void fillReport (XDeviceID& record, juce::uint64 key, const juce::String& name, const juce::String& model)
    {
        juce::uint8 mac[6] {};
        macOfKey (key, mac);
        record.XsetID (key);
        record.XsetMACAddress (mac);
        record.XsetName (name);
        record.XsetModelName (model);
    }

    inline std::unique_ptr<XDravikDeviceID> rackReport (juce::uint64 key, const juce::String& name, const juce::String& model)
    {
        auto record = std::make_unique<XDravikDeviceID>();
        fillReport (*record, key, name, model);
        return record;
    }

    inline std::unique_ptr<XHalvoranDeviceID> compactReport (juce::uint64 key, const juce::String& name,
                                                             const juce::String& model)
    {
        auto record = std::make_unique<XHalvoranDeviceID>();
        fillReport (*record, key, name, model);
        return record;
    }

    /** Records what a manager announces, and whether the announcing thread
        held the message-manager lock. */
    class RecordingListener final : public XProxyListener
    {
    public:
        struct Event
        {
            juce::String kind;
            XBaseProxy* proxy = nullptr;
            bool messageManagerLocked = false;
            bool onMessageThread = false;
        };

        void XproxyAddedHandler (XBaseProxy* proxy) override    { record ("added", proxy); }
        void XproxyRemovedHandler (XBaseProxy* proxy) override  { record ("removed", proxy); }
        void XproxyUpdatedHandler (XBaseProxy* proxy) override  { record ("updated", proxy); }

        std::vector<Event> getEvents() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return events;
        }

        /** The kinds in order, joined by blanks. */
        juce::String getKinds() const
        {
            juce::StringArray kinds;

            for (const auto& event : getEvents())
                kinds.add (event.kind);

            return kinds.joinIntoString (" ");
        }

        void clear()
        {
            const std::lock_guard<std::mutex> guard (lock);
            events.clear();
        }

    private:
        void record (const juce::String& kind, XBaseProxy* proxy)
        {
            auto* manager = juce::MessageManager::getInstanceWithoutCreating();
            Event event { kind, proxy, manager != nullptr && manager->currentThreadHasLockedMessageManager(),
                          manager != nullptr && manager->isThisTheMessageThread() };

            const std::lock_guard<std::mutex> guard (lock);
            events.push_back (event);
        }

        mutable std::mutex lock;
        std::vector<Event> events;
    };

    /** Runs the work on a thread of its own, as a service thread would, while
        this (the message) thread keeps its message loop running. False when
        the work did not end within the time. */
    inline bool runOnServiceThread (const std::function<void()>& work, int timeoutMilliseconds = 20000)
    {
        std::atomic<bool> done { false };
        std::thread thread ([&] { work(); done = true; });
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (! done && juce::Time::getMillisecondCounter() < end)
        {
            dispatchPendingMessages();
            juce::Thread::sleep (1);
        }

        const bool ended = done;

        // A thread still waiting for the message-manager lock gets it here; one
        // that never ends cannot be joined, and the program stops.
        const auto lastChance = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (! done && juce::Time::getMillisecondCounter() < lastChance)
        {
            dispatchPendingMessages();
            juce::Thread::sleep (1);
        }

        if (! done)
        {
            ADD_FAILURE() << "the service thread never ended";
            std::abort();
        }

        thread.join();

        // What the work posted to the message thread arrives before the caller looks.
        dispatchPendingMessages();
        return ended;
    }
}

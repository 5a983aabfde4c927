#pragma once

#include "identity/XIP232DeviceID.h"
#include "proxies/XIP232DeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XQueueRecordingProxy.h"
#include "../widgets/WidgetTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

/**
    A discovered serial bridge for the set-up dialog tests: a bridge physical
    device over a bridge proxy that records the commands queued on it. The
    record starts as a bridge in the target mode: 192.168.1.50/24, gateway
    .1, port 4001, 9600 baud, 8 bits no parity, target 192.168.1.80:5000.
    The device goes before its proxy; reset() destroys it early.
*/
struct XBridgeSetupDevice
{
    explicit XBridgeSetupDevice (const juce::String& name = "Bridge-1")
    {
        auto record = std::make_unique<XIP232DeviceID>();
        const juce::uint8 mac[] { 0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e };
        const juce::uint8 ip[] { 192, 168, 1, 50 }, mask[] { 255, 255, 255, 0 }, gateway[] { 192, 168, 1, 1 };
        const juce::uint8 target[] { 192, 168, 1, 80 };
        record->XsetID (0x232);
        record->XsetName (name);
        record->XsetMACAddress (mac);
        record->XsetIPAddress (ip);
        record->XsetSubnetMask (mask);
        record->XsetGateway (gateway);
        record->XsetDevicePort (4001);
        record->XsetIP232Mode (1);
        record->XsetBaudRate (9600);
        record->XsetIP232Param (3);
        record->XsetTargetIP (target);
        record->XsetTargetPort (5000);
        record->XsetVersionNumber (0x12);
        record->XsetIP232ID (0x77);
        identity = record.get();
        proxy = std::make_unique<XQueueRecordingProxy<XIP232DeviceProxy>> (std::move (record));
        device = std::make_unique<XIP232PhysicalDevice> (proxy.get());
    }

    ~XBridgeSetupDevice()           { device.reset(); }

    void setOnline (bool online)    { proxy->XsetOnlineFlag (online); }

    const std::vector<XQueuedCommand>& queued() const   { return proxy->queued; }

    /** The record carried by queued command i (a test failure when it is not command 22 with one). */
    const XIP232DeviceID* sentRecord (size_t i = 0) const
    {
        if (i >= queued().size())
        {
            ADD_FAILURE() << "no command " << i << " was queued";
            return nullptr;
        }

        const auto& command = queued()[i];
        EXPECT_EQ (command.mode, XBaseProxy::asynchronousMode);
        EXPECT_EQ (command.command, XIP232DeviceProxy::sendConfigurationCommand);
        EXPECT_EQ (command.arguments.size(), 1);
        const auto* record = command.arguments.isEmpty() ? nullptr
                                                         : dynamic_cast<XIP232DeviceID*> (command.arguments[0].getObject());
        EXPECT_NE (record, nullptr);
        return record;
    }

    XIP232DeviceID* identity = nullptr;
    std::unique_ptr<XQueueRecordingProxy<XIP232DeviceProxy>> proxy;
    std::unique_ptr<XIP232PhysicalDevice> device;
};

/** The dotted text of four address bytes in text order. */
inline juce::String dotted (const juce::uint8* bytes)
{
    return juce::String (bytes[0]) + "." + juce::String (bytes[1]) + "." + juce::String (bytes[2]) + "."
           + juce::String (bytes[3]);
}

/** Text tables that name their rows and a presenter that records every box. */
class IP232SetupTest : public ::testing::Test
{
protected:
    std::vector<juce::String> shownMessages() const
    {
        std::vector<juce::String> messages;

        for (const auto& box : boxes.shown)
            messages.push_back (box.message);

        return messages;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XFakeTextLookup texts;
    XFakeMessageBoxPresenter boxes;
};

/** A bridge screen of one kind, 600 wide, and the user's gestures on it. */
template <class ScreenType>
class IP232ScreenTest : public IP232SetupTest
{
protected:
    using Screen = ScreenType;

    IP232ScreenTest() { screen.setSize (600, 10); }

    void attach (XBridgeSetupDevice& bridge, bool online = true)
    {
        bridge.setOnline (online);
        screen.XsetPhysicalDevice (bridge.device.get());
        boxes.shown.clear();
    }

    void click (juce::Button& button)   { screen.buttonClicked (&button); }

    /** The field tells its listeners of Return through the message loop. */
    static void pressReturn (juce::TextEditor& field)
    {
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpFor (20);
    }

    Screen screen;
};

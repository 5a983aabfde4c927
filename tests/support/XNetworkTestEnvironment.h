#pragma once

#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

/**
    For test programs that run network threads: gives the process a message
    manager (the network timer is a juce::Timer; nothing dispatches its ticks,
    so tests call the tick themselves) and, when the program ends, shuts down
    the network timer and the thread clean-up manager as the application does.

    Register it once per test program:
        static auto* const environment = ::testing::AddGlobalTestEnvironment (new XNetworkTestEnvironment());
    Header only: the program links harborline_transport itself.
*/
class XNetworkTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        juce::MessageManager::getInstance();
    }

    void TearDown() override
    {
        XNetworkTimerManager::XshutdownInstance();
        XNetworkThreadCleanupManager::XshutdownInstance();
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
};

#pragma once

#include "app/ProxyManagerRegistration.h"
#include "dante/XDanteBase.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteClasses.h"
#include "dante/XDanteProcessDeviceList.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XXmlFileHeader.h"
#include "identity/XHalvoranDeviceID.h"
#include "model/XDefinitionLibraryManager.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XProxyProcessorPool.h"
#include "services/ServiceLifecycle.h"
#include "transport/compact/XHalvoranMessage.h"

#include "LoopbackServiceSetup.h"

#include <juce_events/juce_events.h>

#include <array>
#include <memory>

namespace juce
{
    // The framework's own step of its dispatch loop (Linux messaging code).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/**
    The application's services, proxy managers and registry on loopback, for
    the benchmarks that meet them with devices: the settings, definitions and
    classes they need in a folder of their own, and their start-up and
    shut-down in the application's order. The benchmark's thread is the
    message thread.
*/
namespace ApplicationOnLoopback
{
    /** The settings, definitions and classes the managers need, in a folder of their own. */
    class Environment
    {
    public:
        Environment()
        {
            auto& settings = XSystemSettings::XgetSystemSettings();
            previousFolder = settings.applicationDataFolder;
            previousAddresses = settings.localAddresses;
            settings.applicationDataFolder = folder.getFullPathName();
            settings.localAddresses.clear();
            settings.offline = false;

            // The definition libraries read the user's protocol file from the folder.
            const auto config = folder.getChildFile ("ConfigXML");
            config.createDirectory();
            juce::MemoryOutputStream text;
            XUtility::XwriteXMLFileHeader (text, XUtility::XXmlType::general);
            XUtility::XwriteXMLFileFooter (text);
            config.getChildFile (XDefinitionLibraryManager::XcustomProtocolFileName).replaceWithData (text.getData(), text.getDataSize());

            loaded = XDefinitionLibraryManager::XgetInstance().XloadDefinitionLibraries();
            XregisterProxyClasses();
            XregisterDanteClasses();
        }

        ~Environment()
        {
            XDefinitionLibraryManager::XgetInstance().XreleaseDefinitionLibraries();
            auto& settings = XSystemSettings::XgetSystemSettings();
            settings.applicationDataFolder = previousFolder;
            settings.localAddresses = previousAddresses;
            folder.deleteRecursively();
        }

        bool isReady() const noexcept  { return loaded && folder.isDirectory(); }

    private:
        const juce::File folder { juce::File::createTempFile ("harborline_bench") };
        const bool created = folder.createDirectory().wasOk();
        juce::String previousFolder;
        juce::StringArray previousAddresses;
        bool loaded = false;
    };

    //==============================================================================
    /** Makes the record the computer's own identity on loopback, as the services announce it. */
    inline void setComputerIdentity (XHalvoranDeviceID& identity, const char* macText)
    {
        std::array<juce::uint8, 6> mac {};
        XUtility::XparseMACAddress (macText, mac.data());
        LoopbackServiceSetup::setOwnIdentity (identity, mac);
    }

    //==============================================================================
    /** The application's start-up and shut-down of the services, the proxy
        managers and the registry, in its order. */
    class Application
    {
    public:
        Application (const ServiceNetworkSettings& settings, XHalvoranDeviceID& identity)
        {
            ServiceLifecycle::createServices();
            lifecycle = std::make_unique<ServiceLifecycle> (shell, settings);
            lifecycle->startServices (&identity);
        }

        ~Application()
        {
            lifecycle->stopServices();
            lifecycle.reset();
            ProxyManagerRegistration::deleteManagers();
            XPhysicalDeviceManager::waitForDeletedRegistriesListWrites();
            XProxyProcessorPool::XdeleteInstance();
            ServiceLifecycle::deleteServices();
            XDanteBase::XdeleteInstance();
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
            XHalvoranMessage::XsetOwnDeviceID (nullptr);

            // The network timer and the clean-up manager stay for the next
            // family: once shut down they never start again in this process.

            // Announcements posted by service threads that were still running.
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        }

        bool isOnline() const noexcept  { return lifecycle->isOnline(); }

    private:
        class Shell final : public ServiceLifecycle::Shell
        {
        public:
            void registerServiceListeners() override    { ProxyManagerRegistration::registerWithServices(); }
            void unregisterServiceListeners() override  { ProxyManagerRegistration::unregisterFromServices(); }
            void danteProcessingStopped() override      {}
        };

        Shell shell;
        std::unique_ptr<ServiceLifecycle> lifecycle;
    };
}

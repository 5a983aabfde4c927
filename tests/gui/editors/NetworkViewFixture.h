#pragma once

#include "compile/XCompileClasses.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/editors/XNetworkViewDisplay.h"
#include "gui/editors/XNetworkViewDisplayListener.h"
#include "gui/views/XNVDeviceGUIComponent.h"
#include "gui/views/XNetworkViewClasses.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "model/XDSPTavrinSchematic.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XDravikDeviceProxyManager.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxyManager.h"
#include "proxies/XIP232DeviceProxyManager.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "proxies/XProxyProcessorPool.h"
#include "services/XHalvoranService.h"
#include "schematic/XSchematicClasses.h"
#include "services/XIP232Service.h"

#include "../../compile/XSchematicTestFixture.h"

#include "XFakeCanvasDialogLauncher.h"
#include "XFakeMessageBoxPresenter.h"
#include "XMessageLoop.h"
#include "XQueueRecordingProxy.h"
#include "XScopedDefinitionLibraries.h"
#include "XScopedTextTables.h"
#include "XScriptedDeviceProxy.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

/**
    The network view's world: GUI, real texts, answered boxes, a settings
    folder, and the real device registry listening to the real proxy managers.
    Devices come into the registry as the discovery road brings them: a proxy
    entered in the compact manager (unless a test wants a removal to fail)
    and its physical device added under its key. DSP devices may come with
    the schematic text their proxy read, drawn from the schematic test modules.
*/
class NetworkViewFixture : public ::testing::Test
{
protected:
    NetworkViewFixture()
    {
        XGUIStyle::XbuildSharedResources();
        XregisterNetworkViewClasses();
        registry = XPhysicalDeviceManager::XgetInstance();
        registry->XregisterProxyListeners();
    }

    ~NetworkViewFixture() override
    {
        display.reset();
        registry->XunregisterProxyListeners();
        XPhysicalDeviceManager::XdeleteInstance();
        XHalvoranDeviceProxyManager::XdeleteInstance();
        XDravikDeviceProxyManager::XdeleteInstance();
        XIP232DeviceProxyManager::XdeleteInstance();
        XProxyProcessorPool::XdeleteInstance();
        dispatchPendingMessages();
        XHalvoranService::deleteInstance();
        XIP232Service::deleteInstance();
        XGUIStyle::XreleaseSharedResources();
    }

    static const juce::String& message (int row)  { return XTextLookup::XgetInstance().XgetMessageText (row); }

    /** A display laid out in a view of the size, listened to by the recorder. */
    XNetworkViewDisplay& makeDisplay (int viewWidth = 700, int viewHeight = 400)
    {
        display = std::make_unique<XNetworkViewDisplay>();
        display->XaddListener (&recorder);
        display->XsetViewSize (viewWidth, viewHeight);
        return *display;
    }

    /** A plain device over a scripted proxy. */
    XPhysicalDevice* addPlainDevice (juce::uint64 key, const juce::String& name, bool online, bool known = true)
    {
        auto identity = std::make_unique<XDeviceID>();
        identity->XsetID (key);
        identity->XsetName (name);
        auto proxy = std::make_shared<XScriptedDeviceProxy> (std::move (identity));
        proxy->XsetOnlineFlag (online);
        return addDevice (key, name, proxy, known, std::make_unique<XPhysicalDevice> (proxy.get()));
    }

    /** A compact DSP device of the definition the attributes give, whose
        proxy found the schematic text in its cache. */
    XHalvoranDSPPhysicalDevice* addCompactDSP (juce::uint64 key, const juce::String& name, const juce::String& attributes,
                                               const juce::String& schematicText = {}, bool online = true)
    {
        definitions.push_back (makeDeviceDefinition (attributes));
        auto identity = std::make_unique<XHalvoranDeviceID>();
        identity->XsetID (key);
        identity->XsetName (name);
        auto proxy = std::make_shared<XQueueRecordingProxy<XHalvoranDSPDeviceProxy>> (std::move (identity));
        cacheSchematic (key, schematicText);
        proxy->XsetDeviceDefinitionCache (definitions.back().get());
        proxy->XsetOnlineFlag (online);
        compactProxies.push_back (proxy);
        return static_cast<XHalvoranDSPPhysicalDevice*> (
            addDevice (key, name, proxy, true, std::make_unique<XHalvoranDSPPhysicalDevice> (proxy.get())));
    }

    /** A rack DSP device of the definition the attributes give, whose proxy read the schematic text. */
    XDravikDSPPhysicalDevice* addRackDSP (juce::uint64 key, const juce::String& name, const juce::String& attributes,
                                          const juce::String& schematicText)
    {
        definitions.push_back (makeDeviceDefinition (attributes));
        auto identity = std::make_unique<XDravikDeviceID>();
        identity->XsetID (key);
        identity->XsetName (name);
        auto proxy = std::make_shared<XQueueRecordingProxy<XDravikDSPDeviceProxy>> (std::move (identity));
        proxy->XsetDeviceDefinitionCache (definitions.back().get());
        proxy->XsetOnlineFlag (true);
        const auto text = schematicText.toStdString();

        if (auto* bytes = proxy->getSchematic().XallocateDataBuffer (text.size()))
            std::memcpy (bytes, text.data(), text.size());

        return static_cast<XDravikDSPPhysicalDevice*> (
            addDevice (key, name, proxy, true, std::make_unique<XDravikDSPPhysicalDevice> (proxy.get())));
    }

    /** A rack schematic with an analog input (kind 4), a Dante output (kind 2) and a logic output (kind 5). */
    static juce::String ioSchematic()
    {
        namespace M = SchematicTestModules;
        return M::rackSchematic (M::moduleElement (DSPTestModules::analogInputModule, 10, "Input")
                                 + M::moduleElement (DSPTestModules::danteOutputModule, 11, "DanteOut", 200)
                                 + M::moduleElement (DSPTestModules::logicOutputModule, 12, "LogicOut", 400));
    }

    /** Records what the display tells its panel. */
    struct Recorder final : public XNetworkViewDisplayListener
    {
        void XnetworkViewSelectionChanged (bool hasSelection) override  { announcements.push_back (hasSelection); }

        void XopenDeviceControlRequest (XBaseObject* device, int x, int y) override
        {
            opened.push_back ({ device, x, y });
        }

        struct Open { XBaseObject* device; int x, y; };
        std::vector<bool> announcements;
        std::vector<Open> opened;
    };

    static bool registerClassesOnce()
    {
        static const bool registered = []
        {
            XregisterSchematicClasses();
            XregisterCompileClasses();
            XregisterEditorClasses();
            return true;
        }();
        return registered;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XSettingsSandbox sandbox;
    bool classesRegistered = registerClassesOnce();
    XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", SchematicTestModules::definitions() };
    XScopedTextTables texts;
    XFakeMessageBoxPresenter boxes;
    XFakeCanvasDialogLauncher dialogs;
    std::vector<std::unique_ptr<XDravikDeviceDefinition>> definitions;
    std::vector<std::shared_ptr<XDeviceProxy>> unknownProxies;
    std::vector<std::shared_ptr<XQueueRecordingProxy<XHalvoranDSPDeviceProxy>>> compactProxies;
    XPhysicalDeviceManager* registry = nullptr;
    Recorder recorder;
    std::unique_ptr<XNetworkViewDisplay> display;

private:
    /** Where a compact DSP proxy finds the schematic it read last. */
    static void cacheSchematic (juce::uint64 key, const juce::String& text)
    {
        if (text.isEmpty())
            return;

        XDSPTavrinSchematic cached;
        cached.XsetHeader (key, {}, 1000);
        const auto bytes = text.toStdString();
        std::memcpy (cached.XallocateDataBuffer (bytes.size()), bytes.data(), bytes.size());
        EXPECT_TRUE (cached.XwriteToCacheFile());
    }

    XPhysicalDevice* addDevice (juce::uint64 key, const juce::String& name, std::shared_ptr<XDeviceProxy> proxy,
                                bool known, std::unique_ptr<XPhysicalDevice> device)
    {
        // A proxy no manager knows cannot be removed: the test keeps it.
        if (known)
        {
            bool added = false;
            XHalvoranDeviceProxyManager::XgetInstance()->xaddDeviceProxy (key, name, proxy, added);
        }
        else
        {
            unknownProxies.push_back (proxy);
        }

        device->XobjectInitialize();
        auto* raw = device.get();
        EXPECT_TRUE (registry->XaddDevice (key, device.release()));
        return raw;
    }
};

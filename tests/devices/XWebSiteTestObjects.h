#pragma once

#include "XComponentTestObjects.h"
#include "XEveryKindWebPage.h"
#include "XFakeTextLookup.h"
#include "XFakeHalvoranSMDevice.h"
#include "XScopedShippedDefinitions.h"
#include "XTemporaryFolder.h"

#include "containers/XControlPanelWebContainer.h"
#include "containers/XProjectContainer.h"
#include "devices/XHalvoranSMDevice.h"
#include "foundation/XTextChecks.h"
#include "model/XDataHolderFiles.h"
#include "panels/XControlBaseComponent.h"

#include <gtest/gtest.h>

#include <map>

namespace WebSiteTestObjects
{
    constexpr int siteManager = 700070;
    constexpr int projectTypeID = 130001;
    constexpr int webPanelTypeID = 130015;
    constexpr juce::uint64 unitKey = 0x0000000a0b0c0d10ull;

    using namespace EveryKindWebPage;

    /**
        A project holding a site manager, with the shipped definitions, mapped
        to a unit that takes the upload; its web server holds the panels the
        test adds. Compiled and pushed, the upload is laid out as the unit
        would store it: the files under "www" and the configuration in "conf"
        beside it.
    */
    struct WebSite
    {
        WebSite()
        {
            project = createObjectAs<XProjectContainer> (projectTypeID);
            auto created = XBaseObject::XcreateObject (siteManager, project.get(), &unit);
            device = dynamic_cast<XHalvoranSMDevice*> (created.get());

            if (device == nullptr)
                return;

            device->XsetName ("Site");
            device->XcreateDefaultChild();
            project->XaddChild (std::move (created));

            auto* webServer = device->XgetWebServerContainer();

            while (webServer->XgetChildCount() > 0)
            {
                int index = 0;
                webServer->XremoveChild (webServer->XgetNextChild (index));
            }
        }

        XControlPanelWebContainer* addPanel (const juce::String& name)
        {
            auto* webServer = device->XgetWebServerContainer();
            auto created = XBaseObject::XcreateObject (webPanelTypeID, dynamic_cast<XBaseObject*> (webServer));
            auto* panel = dynamic_cast<XControlPanelWebContainer*> (created.get());

            if (panel != nullptr)
            {
                panel->XsetName (name);
                webServer->XaddChild (std::move (created));
            }

            return panel;
        }

        void removePanel (XControlPanelWebContainer& panel)
        {
            device->XgetWebServerContainer()->XremoveChild (&panel);
        }

        /** A library item as the panel editor makes it from its definition, at its place. */
        template <typename ItemType>
        ItemType* addLibraryItem (XControlPanelWebContainer& panel, int definitionID, juce::Rectangle<int> bounds)
        {
            auto created = XBaseObject::XcreateObject (definitionID, &panel);
            auto* item = dynamic_cast<ItemType*> (created.get());

            if (item == nullptr)
                return nullptr;

            if (auto* control = dynamic_cast<XControlBaseComponent*> (item))
                control->takeKindFromDefinition();

            item->setPosition (bounds.getX(), bounds.getY());
            item->setSize (bounds.getWidth(), bounds.getHeight());
            panel.XaddChild (std::move (created));
            return item;
        }

        struct Compiled
        {
            bool answer = false;
            int code = 0;
            juce::String message;
        };

        Compiled compile()
        {
            Compiled result;
            bool mapped = false;
            juce::String name;
            juce::uint8 online = 0;
            int sync = 0;
            result.answer = device->XcompileDevice ({}, mapped, name, online, sync, result.message, result.code);
            return result;
        }

        /** Compiles and pushes, then stores the upload below the temporary folder. */
        juce::Result exportSite()
        {
            const auto compiled = compile();

            if (! compiled.answer)
                return juce::Result::fail ("compile: " + compiled.message);

            juce::Array<DiscoveredDevice*> pushed;
            juce::String message;
            unit.uploads.clear();

            if (! device->XpushProjectToPhysicalDevice (pushed, true, true, message) || unit.uploads.size() != 1)
                return juce::Result::fail ("push: " + message);

            const auto& upload = unit.uploads.front();

            // The data pages stand for the unit's own side: the fake server answers for them.
            for (const auto& path : upload.missing)
                if (! path.endsWith (".php") || path.endsWith ("XLogin.php"))
                    return juce::Result::fail ("the unit did not receive " + path);

            for (const auto& [path, bytes] : upload.received)
                if (! stored (path).replaceWithData (bytes.getData(), bytes.getSize()))
                    return juce::Result::fail ("cannot store " + path);

            return juce::Result::ok();
        }

        /** What the unit serves as the compile wrote it, in the unit's site. */
        static juce::File writtenSite()
        {
            return DataHolderFiles::getSiteFolder (unitKey).getChildFile ("web");
        }

        juce::File webRoot() const      { return site.getFolder().getChildFile ("www"); }

        /** Where the unit keeps a file uploaded to the path (its folder made). */
        juce::File stored (const juce::String& devicePath) const
        {
            const auto file = webRoot().getChildFile (devicePath);
            file.getParentDirectory().createDirectory();
            return file;
        }

        XScopedShippedDefinitions definitions;
        XFakeTextLookup texts;
        XFakeHalvoranSMDevice unit { unitKey };
        std::unique_ptr<XProjectContainer> project;
        XHalvoranSMDevice* device = nullptr;
        XTemporaryFolder site;
    };
}

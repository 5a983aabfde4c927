#include "proxies/XHalvoranPanelProxies.h"
#include "containers/XWebPageFileName.h"

#include "foundation/XChecksums.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "model/XDataHolderFiles.h"
#include "model/XDravikDeviceDefinition.h"
#include "identity/XHalvoranDeviceID.h"
#include "services/XHalvoranService.h"
#include "transport/compact/XHalvoranCPUMessages.h"

#include "XLogCapture.h"
#include "XProxyTestSupport.h"
#include "XRecordingCompactDeviceLink.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace
{
    using Requests = std::vector<juce::String>;
    using XProxyTestSupport::ActionRecorder;

    constexpr juce::uint64 key = 0x0000d1d2c3d4e5f6ULL;

    template <typename Proxy>
    std::unique_ptr<Proxy> makeProxy (const std::shared_ptr<XRecordingCompactDeviceLink>& link)
    {
        auto identity = std::make_unique<XHalvoranDeviceID>();
        identity->XsetID (key);
        auto proxy = std::make_unique<Proxy> (std::move (identity));
        proxy->setLink (link);
        return proxy;
    }

    XHalvoranPanelConfig::Ptr panelOf (const juce::String& text, const juce::String& protocol = {})
    {
        XHalvoranPanelConfig::Ptr panel (new XHalvoranPanelConfig());
        panel->XsetDeviceID (key);
        std::memcpy (panel->XallocateDeviceFileBuffer ((size_t) text.length()), text.toRawUTF8(), (size_t) text.length());

        if (protocol.isNotEmpty())
            std::memcpy (panel->XallocateProtocolFileBuffer ((size_t) protocol.length()), protocol.toRawUTF8(),
                         (size_t) protocol.length());

        panel->XgenerateHash();
        return panel;
    }

    // Images at positions 1 and 3; position 2 holds none.
    XHalvoranPanelImageConfig::Ptr imagesAtOneAndThree()
    {
        XHalvoranPanelImageConfig::Ptr images (new XHalvoranPanelImageConfig());
        images->XaddImage (juce::MemoryBlock ("one", 3));
        images->XaddImage (juce::MemoryBlock());
        images->XaddImage (juce::MemoryBlock ("three", 5));
        return images;
    }

    class HalvoranPanelProxies : public ::testing::Test
    {
    protected:
        /** The site folder of the unit the proxies stand for (not made). */
        static juce::File ownSite()     { return DataHolderFiles::getSiteFolder (key); }

        XSettingsSandbox sandbox;
        std::shared_ptr<XRecordingCompactDeviceLink> link = std::make_shared<XRecordingCompactDeviceLink>();
    };
}

//==============================================================================
TEST_F (HalvoranPanelProxies, TouchAndPCPanelsSendTheirFileAndTheImagesByPosition)
{
    struct Case { const char* name; bool pc; const char* file; };

    for (const auto c : { Case { "touch", false, "TouchPanel.xml" }, Case { "PC", true, "PCPanel.xml" } })
    {
        link->clearRequests();
        std::unique_ptr<CompactPanelProxyBase> proxy;
        int stepsAtPanel = -1;
        link->onRequest = [&] (const juce::String& request)
        {
            if (request.startsWith ("loadPanel"))
                stepsAtPanel = proxy->getStepTotal();
        };

        if (c.pc)
            proxy = makeProxy<XHalvoranPCDeviceProxy> (link);
        else
            proxy = makeProxy<XHalvoranTouchDeviceProxy> (link);

        auto panel = panelOf ("<PANEL/>");
        auto images = imagesAtOneAndThree();
        EXPECT_TRUE (proxy->XperformRemoteCommand (17, juce::var (panel.get()), juce::var (images.get()), "Desk")) << c.name;

        EXPECT_EQ (link->getRequests(), (Requests { juce::String ("loadPanel ") + c.file, "loadImage PanelImage_1",
                                                    "loadImage PanelImage_3", "name", "remoteReset" })) << c.name;
        EXPECT_EQ (stepsAtPanel, 4) << c.name << ": three images and the panel file";
        EXPECT_FALSE (proxy->isLoading()) << c.name;
        EXPECT_EQ (proxy->getLoadState(), 1) << c.name;
        link->onRequest = nullptr;
    }
}

TEST_F (HalvoranPanelProxies, AFailedPanelLoadGivesLoadStateTwoAndClearsLoading)
{
    auto proxy = makeProxy<XHalvoranTouchDeviceProxy> (link);
    link->failing = { "loadImage PanelImage_3" };
    auto panel = panelOf ("<PANEL/>");
    auto images = imagesAtOneAndThree();

    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (proxy->XperformRemoteCommand (17, juce::var (panel.get()), juce::var (images.get()), "Desk"));
    EXPECT_TRUE (log.hasMessage ("XHalvoranTouchDeviceProxy->xloadDevicePanelConfig: error loading image to device!"));
    EXPECT_EQ (proxy->getLoadState(), 2);
    EXPECT_FALSE (proxy->isLoading());
}

TEST_F (HalvoranPanelProxies, TheRackControlPanelSendsOnlyItsPanelFile)
{
    auto proxy = makeProxy<XDravikControlDeviceProxy> (link);
    auto panel = panelOf ("<PANEL/>", "<PROTOCOL/>");

    EXPECT_TRUE (proxy->XperformRemoteCommand (19, juce::var (panel.get()), "Rack"));
    EXPECT_EQ (link->getRequests(), (Requests { "loadPanel ControlPanelConfig.xml", "name", "remoteReset" }));
    EXPECT_EQ (link->files["ControlPanelConfig.xml"].size(), (size_t) 8) << "the protocol file stays at home";
    EXPECT_EQ (link->lastName, "Rack");
    EXPECT_EQ (proxy->getLoadState(), 1);
}

TEST_F (HalvoranPanelProxies, WrongObjectsAreRefusedWithoutStateChangeAndOnlineSettlesThePanel)
{
    auto control = makeProxy<XDravikControlDeviceProxy> (link);
    auto touch = makeProxy<XHalvoranTouchDeviceProxy> (link);
    auto manager = makeProxy<XHalvoranSMDeviceProxy> (link);
    auto images = imagesAtOneAndThree();

    for (CompactPanelProxyBase* proxy : { (CompactPanelProxyBase*) control.get(), (CompactPanelProxyBase*) touch.get(),
                                          (CompactPanelProxyBase*) manager.get() })
    {
        ActionRecorder actions (*proxy);
        proxy->XsetDeviceLoadState (2);

        EXPECT_FALSE (proxy->XperformRemoteCommand (19, juce::var (images.get()), "x"));
        EXPECT_FALSE (proxy->XperformRemoteCommand (17, juce::var (images.get()), juce::var (images.get()), "x"));
        EXPECT_FALSE (proxy->XperformRemoteCommand (20, juce::var (images.get()), juce::var (images.get()), "x"));
        EXPECT_EQ (proxy->getLoadState(), 2);

        EXPECT_TRUE (proxy->XperformRemoteCommand (7));
        EXPECT_EQ (proxy->getLoadState(), 2);
        EXPECT_TRUE (proxy->XperformRemoteCommand (6));
        EXPECT_EQ (proxy->getLoadState(), 1);
        EXPECT_EQ (actions.deliveredMessages(), juce::StringArray ({ "b", "b" }));
    }

    EXPECT_TRUE (link->getRequests().empty()) << "no clock check without CHECK_CLOCK, nothing loaded";
}

TEST_F (HalvoranPanelProxies, TheSiteManagerSendsOnlyWhatChangedAndCountsEveryImagePosition)
{
    const auto project = ownSite().getChildFile ("project.conf");
    ASSERT_TRUE (ownSite().createDirectory());
    ASSERT_TRUE (project.replaceWithText ("<PROJECT/>"));

    std::int32_t resourceSize = 0;
    ASSERT_NE (XEmbeddedResources::XgetNamedResource ("BlankImage_png", resourceSize), nullptr);

    auto proxy = makeProxy<XHalvoranSMDeviceProxy> (link);
    XHalvoranWebFileListConfig::Ptr files (new XHalvoranWebFileListConfig());
    files->XaddConfigFile (project.getFullPathName(), "../conf/project.conf");
    files->XaddWebFile ("BlankImage.png", "styles/BlankImage.png");
    auto images = imagesAtOneAndThree();

    EXPECT_TRUE (proxy->XperformRemoteCommand (20, juce::var (files.get()), juce::var (images.get()), "Site"));
    EXPECT_EQ (link->getRequests(),
               (Requests { "smClear", "fileInfo ../conf/project.conf", "loadFile ../conf/project.conf",
                           "fileInfo styles/BlankImage.png", "loadFile styles/BlankImage.png", "fileInfo images/PanelImage_1",
                           "loadFile images/PanelImage_1", "fileInfo images/PanelImage_3",
                           "loadFile images/PanelImage_3", "name", "smReload" }));
    EXPECT_EQ (link->fileHashes["../conf/project.conf"], XUtility::XgetMD5HexString ("<PROJECT/>", 10));
    EXPECT_EQ (proxy->getStepTotal(), 5);
    EXPECT_EQ (proxy->getStepsDone(), 5) << "the empty image position counts too";
    EXPECT_EQ (proxy->getLoadState(), 1);

    link->clearRequests();
    EXPECT_TRUE (proxy->XperformRemoteCommand (20, juce::var (files.get()), juce::var (images.get()), "Site"));
    EXPECT_EQ (link->getRequests(),
               (Requests { "smClear", "fileInfo ../conf/project.conf", "fileInfo styles/BlankImage.png",
                           "fileInfo images/PanelImage_1", "fileInfo images/PanelImage_3", "name", "smReload" }));
}

TEST_F (HalvoranPanelProxies, AFileOfTheListThatCannotBeSentFailsTheLoadByNameBeforeTheUnitIsCleared)
{
    XTemporaryFolder elsewhere;
    const auto secret = elsewhere.getFolder().getChildFile ("id_rsa");
    ASSERT_TRUE (secret.replaceWithText ("private"));

    const auto folder = sandbox.getApplicationFolder();
    const auto settings = folder.getChildFile ("Settings.xml");
    ASSERT_TRUE (settings.replaceWithText ("<SYSTEM_SETTINGS/>"));

    const auto otherSite = DataHolderFiles::getSiteFolder (key + 1).getChildFile ("web");
    const auto otherPasswords = otherSite.getChildFile ("password.conf");
    ASSERT_TRUE (otherSite.createDirectory());
    ASSERT_TRUE (otherPasswords.replaceWithText ("<TAVRIN/>"));

    const auto web = ownSite().getChildFile ("web");
    ASSERT_TRUE (web.createDirectory());
    const auto page = web.getChildFile ("Main.html");
    ASSERT_TRUE (page.replaceWithText ("<html/>"));

    const auto linkIn = [&web] (const char* name, const juce::File& target)
    {
        const auto linked = web.getChildFile (name);
        std::error_code error;
        std::filesystem::create_symlink (target.getFullPathName().toStdString(), linked.getFullPathName().toStdString(),
                                         error);
        // A missing file is refused too: a link that could not be made would prove nothing.
        EXPECT_FALSE (error) << name << ": " << error.message();
        return linked.getFullPathName();
    };

    struct Case { const char* name; juce::String path; };
    const Case cases[] = {
        { "a file outside the application data folder", secret.getFullPathName() },
        { "a link that leads out of it", linkIn ("linked.conf", secret) },
        { "a link in the site to the settings", linkIn ("index.html", settings) },
        { "a link in the site to another unit's passwords", linkIn ("password.conf", otherPasswords) },
        { "a link in the site to another unit's folder", linkIn ("other", otherSite) + "/password.conf" },
        { "a file of the application data folder beside the sites", settings.getFullPathName() },
        { "a file of another unit's site", otherPasswords.getFullPathName() },
        { "a file that is not there", web.getChildFile ("../web/../web/Beta.html").getFullPathName() },
        { "a folder", web.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        link->clearRequests();
        auto proxy = makeProxy<XHalvoranSMDeviceProxy> (link);
        XHalvoranWebFileListConfig::Ptr files (new XHalvoranWebFileListConfig());
        files->XaddConfigFile (page.getFullPathName(), "Main.html");
        files->XaddConfigFile (c.path, "Beta.html");
        XHalvoranPanelImageConfig::Ptr noImages (new XHalvoranPanelImageConfig());

        XLogCapture log (XUtility::XlogError);
        proxy->beginDesignLoad (20);
        EXPECT_FALSE (proxy->XperformRemoteCommand (20, juce::var (files.get()), juce::var (noImages.get()), "Site")) << c.name;
        proxy->commandPerformed (20, false);

        const auto reason = "cannot read " + c.path + " to send as Beta.html";
        EXPECT_TRUE (link->getRequests().empty()) << c.name << ": the unit keeps the site it has";
        EXPECT_TRUE (link->files.empty()) << c.name;
        EXPECT_TRUE (log.hasMessage ("XHalvoranSMDeviceProxy::xloadDeviceSMConfig: " + reason))
            << c.name << ": " << log.getMessages().joinIntoString (" | ");
        EXPECT_EQ (proxy->getDesignLoadOutcome().state, DesignLoadOutcome::State::failed) << c.name;
        EXPECT_EQ (proxy->getDesignLoadOutcome().failure.reason, reason) << c.name;
        EXPECT_EQ (proxy->getLoadState(), 2) << c.name;
        EXPECT_FALSE (proxy->isLoading()) << c.name;
    }
}

TEST_F (HalvoranPanelProxies, AFileWhoseNameTheUnitCannotTakeWholeFailsTheLoadByNameBeforeTheUnitIsCleared)
{
    // The unit's file-name field holds 120 bytes: a page of 121 would arrive cut,
    // without ".html", as a file no link of the site names.
    const auto web = ownSite().getChildFile ("web");
    ASSERT_TRUE (web.createDirectory());
    const auto pageNamed = [&web] (int bytes)
    {
        const auto name = juce::String::repeatedString ("p", bytes - 5) + ".html";
        EXPECT_TRUE (web.getChildFile (name).replaceWithText ("<html/>"));
        return name;
    };

    const auto fits = pageNamed (120), tooLong = pageNamed (121);
    EXPECT_EQ (XHalvoranCPUFileLoadBeginPayload::fileName.width, XWebPageFileName::maxFileNameBytes)
        << "the pages are named for the field the unit has";

    struct Case { const char* name; juce::String page; juce::String resourcePath; bool loads; };
    const Case cases[] = {
        { "a page that fills the field", fits, "styles/BlankImage.png", true },
        { "a page one byte longer", tooLong, "styles/BlankImage.png", false },
        { "a resource one byte longer", fits, "styles/" + juce::String::repeatedString ("r", 114), false },
    };

    for (const auto& c : cases)
    {
        link->clearRequests();
        auto proxy = makeProxy<XHalvoranSMDeviceProxy> (link);
        XHalvoranWebFileListConfig::Ptr files (new XHalvoranWebFileListConfig());
        files->XaddConfigFile (web.getChildFile (c.page).getFullPathName(), c.page);
        files->XaddWebFile ("BlankImage.png", c.resourcePath);
        XHalvoranPanelImageConfig::Ptr noImages (new XHalvoranPanelImageConfig());

        XLogCapture log (XUtility::XlogError);
        proxy->beginDesignLoad (20);
        EXPECT_EQ (proxy->XperformRemoteCommand (20, juce::var (files.get()), juce::var (noImages.get()), "Site"), c.loads)
            << c.name;
        proxy->commandPerformed (20, c.loads);

        if (c.loads)
        {
            EXPECT_TRUE (link->files.count (c.page) == 1) << c.name << ": sent under the name its links use";
            continue;
        }

        const auto refused = c.page == tooLong ? c.page : c.resourcePath;
        const auto source = c.page == tooLong ? web.getChildFile (c.page).getFullPathName() : juce::String ("BlankImage.png");
        const auto reason = "cannot send " + source + " as " + refused + ": the name is longer than the 120 bytes the unit takes";
        EXPECT_TRUE (link->getRequests().empty()) << c.name << ": the unit keeps the site it has";
        EXPECT_TRUE (log.hasMessage ("XHalvoranSMDeviceProxy::xloadDeviceSMConfig: " + reason))
            << c.name << ": " << log.getMessages().joinIntoString (" | ");
        EXPECT_EQ (proxy->getDesignLoadOutcome().state, DesignLoadOutcome::State::failed) << c.name;
        EXPECT_EQ (proxy->getDesignLoadOutcome().failure.reason, reason) << c.name;
        EXPECT_EQ (proxy->getLoadState(), 2) << c.name;
    }
}

TEST_F (HalvoranPanelProxies, AUnitWhoseSiteFolderLeadsToAnotherSiteIsSentNoneOfItsFiles)
{
    const auto otherSite = DataHolderFiles::getSiteFolder (key + 1);
    const auto otherPasswords = otherSite.getChildFile ("web").getChildFile ("password.conf");
    ASSERT_TRUE (otherPasswords.getParentDirectory().createDirectory());
    ASSERT_TRUE (otherPasswords.replaceWithText ("<TAVRIN/>"));

    std::error_code error;
    std::filesystem::create_symlink (otherSite.getFullPathName().toStdString(), ownSite().getFullPathName().toStdString(),
                                     error);
    ASSERT_FALSE (error);

    auto proxy = makeProxy<XHalvoranSMDeviceProxy> (link);
    XHalvoranWebFileListConfig::Ptr files (new XHalvoranWebFileListConfig());
    const auto throughLink = ownSite().getChildFile ("web").getChildFile ("password.conf").getFullPathName();
    files->XaddConfigFile (throughLink, "../conf/password.conf");
    XHalvoranPanelImageConfig::Ptr noImages (new XHalvoranPanelImageConfig());

    EXPECT_FALSE (proxy->XperformRemoteCommand (20, juce::var (files.get()), juce::var (noImages.get()), "Site"));
    EXPECT_TRUE (link->getRequests().empty());
    EXPECT_TRUE (link->files.empty());
}

TEST_F (HalvoranPanelProxies, AWebResourceThatIsNotEmbeddedIsSkippedWithALine)
{
    auto proxy = makeProxy<XHalvoranSMDeviceProxy> (link);
    XHalvoranWebFileListConfig::Ptr files (new XHalvoranWebFileListConfig());
    files->XaddWebFile ("No-such.resource", "styles/none");
    XHalvoranPanelImageConfig::Ptr noImages (new XHalvoranPanelImageConfig());

    XLogCapture log (XUtility::XlogError);
    EXPECT_TRUE (proxy->xloadDeviceSMConfig (files.get(), noImages.get(), "Site"));

    EXPECT_EQ (link->getRequests(), (Requests { "smClear", "name", "smReload" }));
    EXPECT_TRUE (link->files.empty());
    EXPECT_TRUE (log.hasMessage ("XHalvoranSMDeviceProxy::xloadDeviceSMConfig: no embedded resource No_such_resource, skipped"));
    EXPECT_EQ (proxy->getStepsDone(), 1) << "the missing resource takes its step";
}

TEST_F (HalvoranPanelProxies, AFailedSiteManagerStepClearsLoading)
{
    auto proxy = makeProxy<XHalvoranSMDeviceProxy> (link);
    XHalvoranWebFileListConfig::Ptr files (new XHalvoranWebFileListConfig());
    auto images = imagesAtOneAndThree();
    link->failing = { "loadFile images/PanelImage_3" };

    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (proxy->XperformRemoteCommand (20, juce::var (files.get()), juce::var (images.get()), "Site"));
    EXPECT_TRUE (log.hasMessage ("XHalvoranSMDeviceProxy::xloadDeviceSMConfig: error loading image to device!"));
    EXPECT_FALSE (proxy->isLoading());
    EXPECT_EQ (proxy->getLoadState(), 2);
}

TEST_F (HalvoranPanelProxies, TheSiteManagerReadsTheDeviceClockOnlyWhenItsModelAsks)
{
    auto proxy = makeProxy<XHalvoranSMDeviceProxy> (link);
    const auto element = juce::parseXML ("<DEFINITION ID=\"700001\" NAME=\"SM\" DESC=\"Site\" BOOT_ID=\"0x5031\" CHECK_CLOCK=\"TRUE\"/>");
    ASSERT_NE (element, nullptr);
    XDravikDeviceDefinition definition;
    ASSERT_NE (definition.XloadXML (element.get()), 0);
    ASSERT_TRUE (definition.XhasFlag (DeviceFlag::checkClock));
    proxy->XsetDeviceDefinitionCache (&definition);
    proxy->XsetDeviceLoadState (2);

    // The time settings cannot be read here, so the clock flags stay; the check still counts as done.
    link->deviceClock = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S");
    EXPECT_TRUE (proxy->XperformRemoteCommand (6));
    EXPECT_EQ (link->getRequests(), (Requests { "readClock" }));
    EXPECT_EQ (proxy->getLoadState(), 1);

    proxy->XsetDeviceDefinitionCache (nullptr);
    XHalvoranService::deleteInstance();
}

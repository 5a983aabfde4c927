/*
 * Builds the web site and configuration files of a site master unit on disk, then hands them to
 * the unit. The compile makes two empty lists under the unit's key, registers the panels' images,
 * and writes the web pages, the scheduler file and the translator file in that order, stopping at
 * the first failure. The push rebuilds the paths of those files from the same names, adds them to
 * the web file list and gives both lists to the unit before the common push. So a push needs a
 * compile before it, and a file renamed in one half must be renamed in the other.
 */
#include "devices/XHalvoranSMDevice.h"

#include "containers/XContainerXMLNames.h"
#include "containers/XControlPanelWebContainer.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectScheduleComponent.h"
#include "containers/XProjectScheduleContainer.h"
#include "containers/XProjectThirdPartyControlComponent.h"
#include "containers/XProjectThirdPartyControlContainer.h"
#include "containers/XProjectWebServerContainer.h"
#include "containers/XWebPageFileName.h"
#include "devices/DeviceElementWriting.h"
#include "devices/PanelDeviceSupport.h"
#include "devices/SiteFileRecord.h"
#include "foundation/LogEscaping.h"
#include "foundation/OwnedFolders.h"
#include "foundation/XEditions.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "model/XDataHolderFiles.h"
#include "model/XObjectXMLNames.h"
#include "model/XSharedConstantTables.h"
#include "panels/XControlButtonComponent.h"
#include "panels/XDrawingImageComponent.h"
#include "panels/XDrawingPageButtonComponent.h"

namespace Elements = XObjectXMLNames::Elements;

namespace
{
    constexpr int webServerTypeID = 130014;
    constexpr int thirdPartyTypeID = 130016;
    constexpr int scheduleTypeID = 130017;
    constexpr int panelLoadFailedRow = 75;

    // Shared by the code that writes the site and the code that rebuilds its paths for the push,
    // so both use the same folder.
    const char* const webFolderName = "web";
    const char* const configFailure = "\nError generating config file!";
    const char* const xmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";

    void logError (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }

    // Walks the children in order and passes over those of another type without a word. The
    // callback answers true to go on and false to stop. The walk itself returns nothing, so
    // callers keep their result in a captured variable and look at it afterwards.
    template <typename ChildType, typename Function>
    void forEachChild (XBaseContainer& container, Function&& function)
    {
        int index = 0;

        // XgetNextChild moves index on by itself; a null child ends the walk.
        while (auto* child = container.XgetNextChild (index))
            if (auto* typed = dynamic_cast<ChildType*> (child))
                if (! function (*typed))
                    return;
    }

    // Null when the device has no such child; with several, the first in child order is the one
    // used.
    template <typename ContainerType>
    XBaseContainer* firstChildOf (const XBaseContainer& device)
    {
        int index = 0;

        while (auto* child = device.XgetNextChild (index))
            if (auto* container = dynamic_cast<ContainerType*> (child))
                return container;

        return nullptr;
    }

    // Climbs from the parent upwards, so the object itself is not tested. A device outside a
    // project gives null, which makes compileSiteManagerFiles fail.
    XProjectContainer* findProject (const XBaseObject& object)
    {
        for (auto* parent = object.XgetParentObject(); parent != nullptr; parent = parent->XgetParentObject())
            if (auto* project = dynamic_cast<XProjectContainer*> (parent))
                return project;

        return nullptr;
    }

    juce::String escapeXml (const juce::String& text)
    {
        // The ampersand has to be replaced first, or the entities made by the later steps would be
        // escaped again. For example, a<b&c becomes a<b&amp;c and then a&lt;b&amp;c; with the
        // order reversed the first part would end up as a&amp;lt;b.
        return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;")
                   .replace ("\"", "&quot;").replace ("'", "&apos;");
    }

    // The site is the application's own: a link in a file's place is replaced,
    // and a linked folder on the way fails the write (XUtility::saveOwnedFile).
    bool saveText (const juce::File& site, const juce::File& file, const juce::MemoryOutputStream& text,
                   bool ownerOnly = false)
    {
        return XUtility::saveOwnedFile (site, file, [&] (juce::OutputStream& stream)
        {
            return stream.write (text.getData(), text.getDataSize());
        }, ownerOnly);
    }

    // A site that was not written fails the compile, and the Load tells the user where.
    void failSiteWrite (const juce::String& reason, int& errorCode, juce::String& message)
    {
        // Code 2 stands for a failed compile step throughout this device; code 1 is kept for a
        // device without a matching unit.
        errorCode = 2;
        message << "\nError writing the site: " << reason;
    }

    void failSiteFileWrite (const juce::File& file, int& errorCode, juce::String& message)
    {
        failSiteWrite (file.getFullPathName() + " cannot be written", errorCode, message);
    }

    // A folder of the site, or the site itself, made below its owner with no
    // link on the way: through a link the site's files would land elsewhere.
    bool makeSiteFolder (const juce::File& owner, const juce::File& folder, const char* origin, int& errorCode,
                         juce::String& message)
    {
        const auto made = OwnedFolders::makeFolder (owner, folder);

        if (made.failed())
        {
            // The log line gets the escaped text, while the caller's message gets the reason as it
            // is.
            XUtility::XlogMessageString (XUtility::XlogError, juce::String (origin) + ": "
                                                                  + XUtility::escapeForLog (made.getErrorMessage()));
            failSiteWrite (made.getErrorMessage(), errorCode, message);
        }

        return made.wasOk();
    }
}

XHalvoranSMDevice::XHalvoranSMDevice (DiscoveredDevice* physicalDevice)
    : XHalvoranDevice (physicalDevice)
{
    setAllowedChildElements ({ Elements::webServer, Elements::scheduler, Elements::thirdPartyControl });
}

XHalvoranSMDevice::~XHalvoranSMDevice() = default;

bool XHalvoranSMDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return DeviceElementWriting::writeElement (stream, Elements::halvoranSiteMasterDevice, [&]
    {
        return XHalvoranDevice::XsaveXML (stream, flag1, flag2, flag3);
    });
}

XBaseContainer* XHalvoranSMDevice::XgetWebServerContainer() const        { return findWebServerContainer (*this); }
XBaseContainer* XHalvoranSMDevice::XgetScheduleContainer() const         { return firstChildOf<XProjectScheduleContainer> (*this); }
XBaseContainer* XHalvoranSMDevice::XgetThirdPartyControlContainer() const { return firstChildOf<XProjectThirdPartyControlContainer> (*this); }

XBaseContainer* XHalvoranSMDevice::findWebServerContainer (const XBaseContainer& device)
{
    return firstChildOf<XProjectWebServerContainer> (device);
}

XBaseObject* XHalvoranSMDevice::XcreateDefaultChild()
{
    auto* webServer = addDefaultContainers (*this, *this);

    if (webServer == nullptr)
        logError ("XHalvoranSMDevice::XcreateDefaultChild: Error creating child web panel");

    return webServer;
}

// Makes the three containers the compile insists on, all or none: if one cannot be created, the
// unique pointers delete the others and the device stays unchanged. The new objects are created
// with parent as their parent but are added to device, which need not be the same object. The
// answer is the web server container, owned by device.
XBaseObject* XHalvoranSMDevice::addDefaultContainers (XBaseContainer& device, XBaseObject& parent)
{
    auto webServer = XBaseObject::XcreateObject (webServerTypeID, &parent);
    auto thirdParty = XBaseObject::XcreateObject (thirdPartyTypeID, &parent);
    auto schedule = XBaseObject::XcreateObject (scheduleTypeID, &parent);
    auto* webContainer = dynamic_cast<XBaseContainer*> (webServer.get());

    if (webContainer == nullptr || thirdParty == nullptr || schedule == nullptr)
        return nullptr;

    webContainer->XcreateDefaultChild();
    // The plain pointer is taken before the move, which leaves webServer null.
    auto* answer = webServer.get();
    device.XaddChild (std::move (webServer));
    device.XaddChild (std::move (thirdParty));
    device.XaddChild (std::move (schedule));
    return answer;
}

bool XHalvoranSMDevice::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                             juce::OwnedArray<XBaseObject>& editors)
{
    // The web server puts its editors straight into the caller's list, so they come first, however
    // many there are.
    if (auto* webServer = XgetWebServerContainer())
        webServer->XcreateObjectEditor (parentComponent, editorPanelKind, editors);

    for (auto* container : { XgetScheduleContainer(), XgetThirdPartyControlContainer() })
    {
        if (container == nullptr)
            continue;

        // Schedule and third-party control give one editor each at most: the first is released
        // from this temporary list into the caller's, and any others are deleted with the list at
        // the end of the pass.
        juce::OwnedArray<XBaseObject> own;
        container->XcreateObjectEditor (parentComponent, editorPanelKind, own);

        if (! own.isEmpty())
            editors.add (own.removeAndReturn (0));
    }

    // Set last because each container's call above was handed the same variable and may have
    // changed it.
    editorPanelKind = 2;
    return true;
}

//==============================================================================
bool XHalvoranSMDevice::XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                                        juce::uint8& onlineState, int& syncState, juce::String& message,
                                        int& errorCode)
{
    auto* physicalDevice = getMappedPhysicalDevice();

    // The cast also gives null for a null device, so this one test covers no mapping, no device
    // and a unit of another type. None of them fails the compile: the answer is true with mapped
    // false, and the lists of an earlier compile are kept.
    if (getMappedDeviceKey() == 0 || dynamic_cast<HalvoranSMUnit*> (physicalDevice) == nullptr)
    {
        mapped = false;
        errorCode = 1;
        return true;
    }

    mapped = true;
    mappedName = physicalDevice->XgetDeviceName();
    syncState = 0;

    // mapped and mappedName are already set at this point, so a failed compile still tells the
    // caller which unit it was for.
    if (! compileSiteManagerFiles (*this, findProject (*this), tables, getMappedDeviceKey(), webFileList, panelImageList,
                                   errorCode, message))
        return false;

    // Only ever raised; the caller has to set the value for an offline unit beforehand.
    if (physicalDevice->XisDeviceOnline())
        onlineState = 1;

    return true;
}

// Takes everything it needs as arguments, so it works for any device container that holds the
// three child containers. webFiles and panelImages are references to the caller's pointers and are
// replaced before anything is checked. After a failure the caller therefore holds the new lists,
// not those of the earlier compile.
bool XHalvoranSMDevice::compileSiteManagerFiles (const XBaseContainer& device, XProjectContainer* project,
                                                 const DeviceRemapTables& tables, juce::uint64 deviceKey,
                                                 XHalvoranWebFileListConfig::Ptr& webFiles,
                                                 XHalvoranPanelImageConfig::Ptr& panelImages, int& errorCode,
                                                 juce::String& message)
{
    webFiles = new XHalvoranWebFileListConfig();
    webFiles->XsetDeviceID (deviceKey);
    webFiles->XclearBuffers();
    panelImages = new XHalvoranPanelImageConfig();
    panelImages->XsetDeviceID (deviceKey);
    panelImages->XclearImages();

    auto* webServer = findWebServerContainer (device);
    auto* schedule = firstChildOf<XProjectScheduleContainer> (device);
    auto* thirdParty = firstChildOf<XProjectThirdPartyControlContainer> (device);
    const auto site = DataHolderFiles::getSiteFolder (deviceKey);

    // The chain runs left to right and stops at the first false, so its order is the order of
    // work. The containers are checked before they are dereferenced, the site folder exists before
    // files go into it, and images are registered before the pages are written. Files from steps
    // that had already succeeded stay on disk when a later step fails.
    return project != nullptr && webServer != nullptr && schedule != nullptr && thirdParty != nullptr
        && (site == juce::File() // refused by each step with its own line
            || makeSiteFolder (DataHolderFiles::getDataFolder(), site, "XHalvoranSMDevice::compileSiteManagerFiles",
                               errorCode, message))
        && XgenericCompileWebPanelImages (*webServer, *panelImages, errorCode, message)
        && XgenericCompileWebPanels (project, tables, *webServer, site, errorCode, message)
        && XgenericCompileScheduler (*schedule, site, errorCode, message)
        && XgenericCompile3rdPartyControl (tables, *thirdParty, site, errorCode, message);
}

// Goes through each web panel and its direct children, and lets the image-bearing ones register
// with the shared list. The first control that fails ends both walks.
bool XHalvoranSMDevice::XgenericCompileWebPanelImages (XBaseContainer& webServer, XHalvoranPanelImageConfig& panelImages,
                                                       int& errorCode, juce::String& message)
{
    bool ok = true;

    forEachChild<XControlPanelWebContainer> (webServer, [&] (XControlPanelWebContainer& panel)
    {
        if (panel.hasBackgroundImage() && panel.getBackgroundImageName().isNotEmpty())
            panel.registerBackgroundImage (panelImages);

        // Asks for XBaseObject so that no child is filtered out by the walk; the casts below pick
        // the three kinds that carry images, and other controls leave ok true.
        forEachChild<XBaseObject> (panel, [&] (XBaseObject& control)
        {
            if (auto* image = dynamic_cast<XDrawingImageComponent*> (&control))
                ok = image->XassignPanelImageID (panelImages, errorCode, message);
            else if (auto* button = dynamic_cast<XControlButtonComponent*> (&control))
                ok = button->XassignPanelImageID (panelImages, errorCode, message);
            else if (auto* pageButton = dynamic_cast<XDrawingPageButtonComponent*> (&control))
                ok = pageButton->XassignPanelImageID (panelImages, errorCode, message);

            return ok;
        });

        // Hands the inner result to the outer walk; without it the next panel would be visited and
        // could overwrite a failure with true.
        return ok;
    });

    return ok;
}

// Refuses path separators, two dots in a row, quotes, angle brackets, ampersands and control
// characters, since the name ends up in file names, HTML and a script string. For example, "Hall
// 1.2" passes, while "Hall..2" and "Hall/2" do not.
bool XHalvoranSMDevice::isUsablePanelName (const juce::String& name)
{
    if (name.contains ("..") || name.containsAnyOf ("/\\\"'<>&"))
        return false;

    for (auto character : name)
        if (character < 0x20 || character == 0x7f)
            return false;

    return true;
}

bool XHalvoranSMDevice::XgenericCompileWebPanels (XProjectContainer* project, const DeviceRemapTables& tables,
                                                  XBaseContainer& webServer, const juce::File& site, int& errorCode,
                                                  juce::String& message)
{
    // The empty site is tested first, because getChildFile on it would not give a folder inside a
    // site.
    if (site == juce::File()
        || ! makeSiteFolder (site, site.getChildFile (webFolderName), "XHalvoranSMDevice::XgenericCompileWebPanels",
                             errorCode, message))
    {
        logError ("XHalvoranSMDevice::XgenericCompileWebPanels: Cannot create web files. Web Panel NOT saved!");
        return false;
    }

    // The work sits in a separate method so that finish is reached whichever of its many returns
    // is taken, and is told whether the site was written in full.
    SiteFileRecord record (site);
    const bool written = writeWebPanels (project, tables, webServer, site, record, errorCode, message);
    record.finish (written);
    return written;
}

// Works in two passes over the panels. The first re-addresses each panel, writes its page files
// and gathers the home page and the passwords; the second writes the server configuration. These
// three texts are built in memory and saved only after both passes have succeeded, so a failing
// panel leaves the saved home page, password and server files as they were.
bool XHalvoranSMDevice::writeWebPanels (XProjectContainer* project, const DeviceRemapTables& tables,
                                        XBaseContainer& webServer, const juce::File& site, SiteFileRecord& record,
                                        int& errorCode, juce::String& message)
{
    const auto webFolder = site.getChildFile (webFolderName);
    juce::MemoryOutputStream index, passwords, serverConfig;
    const auto& editionKey = XUtility::XgetCurrentEditionKey();

    passwords << "<TAVRIN>\n";
    index << "<!DOCTYPE html>\n<html lang=\"en\">\n"
          << "<head>\n<meta charset=\"utf-8\" name=\"viewport\" content=\"width=device-width; initial-scale=1.0; "
             "maximum-scale=1.0;\">\n"
          << "<title>" << editionKey << " Web Control Home</title>\n"
          << "<link rel=\"stylesheet\" href=\"" << XSharedConstants::XwebStylesFolder << "/"
          << XSharedConstants::webHomeStyleSheet << "\" />\n"
          << "</head>\n<body bgcolor=\"black\">\n"
          << "<div class=\"XHeader\">\n<p>" << editionKey << " Web Control Home</p></div>\n"
          << "<div class=\"XButtonList\" align=\"center\">\n";

    // One map and one counter serve all panels: both are handed to each panel's generateWebFiles,
    // and the map is used again in the second pass.
    XSizableComponent::ParameterPageMap pages;
    int objectListCounter = 0;
    auto written = juce::Result::ok();

    forEachChild<XControlPanelWebContainer> (webServer, [&] (XControlPanelWebContainer& panel)
    {
        const auto name = panel.XgetName();

        // The name goes into the home page's HTML and into file names on the unit.
        if (! isUsablePanelName (name))
        {
            const auto failure = XControlPanelWebContainer::describePage (name)
                               + ": the name holds characters no page file may have";
            XUtility::XlogMessageString (XUtility::XlogError, "XHalvoranSMDevice::XgenericCompileWebPanels: " + failure
                                                                  + ". Web Panel NOT saved!");
            written = juce::Result::fail (failure);
            return false;
        }

        // The name is worked out before generateWebFiles runs, because that call is handed the
        // counter itself and nothing else in this method moves it on.
        const auto objectList = juce::String (XSharedConstants::XwebJavascriptFolder) + "/"
                              + XControlPanelWebContainer::getObjectListFileName (objectListCounter);
        // Re-addressing comes first, so the files are generated from controls that already carry
        // the addresses of the mapped devices. If it fails, no files are generated for this panel.
        written = panel.XremapDSPParameterIDs (tables)
                      ? panel.generateWebFiles (webFolder, pages, objectListCounter)
                      : juce::Result::fail (XControlPanelWebContainer::describePage (name)
                                            + ": its controls cannot be re-addressed");

        if (written.failed())
            return false;

        const auto pageFile = XWebPageFileName::getPageFileName (name);
        record.add (webFolder.getChildFile (pageFile));
        record.add (webFolder.getChildFile (objectList));
        // The name goes in unescaped. That works because isUsablePanelName has already refused the
        // quotes, angle brackets and ampersands that could end the attribute or the script string.
        index << "<div><input class=\"XPageButton\" type=\"button\" value=\"" << name
              << "\" onClick=\"window.location='cgi/XLogin.php?PAGE=" << pageFile << "'\"></div>\n";

        // The unit needs the password itself; it is escaped, never logged.
        if (panel.getPassword().isNotEmpty())
            passwords << "<PAGE>\n  <PAGE_NAME>" << pageFile << "</PAGE_NAME>\n  <PASSWORD>"
                      << escapeXml (panel.getPassword()) << "</PASSWORD>\n</PAGE>\n";

        return true;
    });

    // Reached for an unusable name, a failed re-addressing or a failed page write alike; the
    // Result carries the text that tells them apart.
    if (written.failed())
    {
        errorCode = 2;
        message << "\nError compiling web control page!\n" << written.getErrorMessage();
        return false;
    }

    // Counts children of whatever type, so the notice appears only for a web server container that
    // is quite empty.
    if (webServer.XgetChildCount() == 0)
        index << "<div class=\"XMessage\">\n<p>No control page defined!</p></div>\n"
              << "<div class=\"XMessage\">\n<p>Please use \"" << XSystemSettings::XgetSystemSettings().productName
              << "\" to setup web control page</p></div>\n";

    index << "</div>\n</body>\n</html>\n";
    passwords << "</TAVRIN>";
    serverConfig << xmlDeclaration << "<TAVRIN>\n<DSP_DATA>\n";

    bool configOk = true;

    // A separate pass, because pages has to have gone through the generateWebFiles of all panels
    // before a panel's configuration is written from it.
    forEachChild<XControlPanelWebContainer> (webServer, [&] (XControlPanelWebContainer& panel)
    {
        configOk = panel.XgenerateContainerWebServerConfig (serverConfig, pages);
        return configOk;
    });

    if (! configOk)
    {
        errorCode = 2;
        message << configFailure;
        return false;
    }

    serverConfig << "</DSP_DATA>\n</TAVRIN>";

    // Adds a file to the record only after it was saved, and reports a failure with the full path,
    // so the calls below need only a common log line.
    const auto saveWebFile = [&] (const juce::String& name, const juce::MemoryOutputStream& text, bool ownerOnly)
    {
        const auto file = webFolder.getChildFile (name);

        if (! saveText (site, file, text, ownerOnly))
        {
            failSiteFileWrite (file, errorCode, message);
            return false;
        }

        record.add (file);
        return true;
    };

    // The first failure skips the files after it. Only the password file is saved with ownerOnly
    // set, as it holds the pages' passwords in readable form.
    if (! saveWebFile (XWebPageFileName::getPageFileName (XWebPageFileName::homePageName), index, false)
        || ! saveWebFile ("password.conf", passwords, true)
        || ! saveWebFile ("webserver.conf", serverConfig, false))
    {
        logError ("XHalvoranSMDevice::XgenericCompileWebPanels: Cannot create web files. Web Panel NOT saved!");
        return false;
    }

    // compileSiteManagerFiles has already refused a null project; this covers a call that does not
    // come through it.
    if (project == nullptr)
        return false;

    // This file goes into the site folder itself, not into its web folder, and the push looks for
    // project.conf there.
    if (! project->XgenerateProjectWebConfigFile (site))
    {
        failSiteFileWrite (site.getChildFile (XContainerXMLNames::WebConfig::fileName), errorCode, message);
        return false;
    }

    return true;
}

// Writes one line per schedule entry into memory and saves the text only if each entry succeeded.
// An empty schedule still gives a complete file with an empty list.
bool XHalvoranSMDevice::XgenericCompileScheduler (XBaseContainer& schedule, const juce::File& site, int& errorCode,
                                                  juce::String& message)
{
    juce::MemoryOutputStream text;
    text << xmlDeclaration << "<TAVRIN>\n<SCHEDULE_LIST>\n";
    bool ok = true;

    forEachChild<XProjectScheduleComponent> (schedule, [&] (XProjectScheduleComponent& entry)
    {
        ok = entry.XwriteScheduleConfigLine (text);
        return ok;
    });

    if (! ok)
    {
        errorCode = 2;
        message << configFailure;
        return false;
    }

    text << "</SCHEDULE_LIST>\n</TAVRIN>";

    // An empty site is refused before saveText is called. The message with the path is added only
    // when there is a site, since otherwise there is no path to name.
    if (site == juce::File() || ! saveText (site, site.getChildFile ("scheduler.conf"), text))
    {
        logError ("XHalvoranSMDevice::XgenericCompileScheduler: Cannot create config files. Scheduler NOT saved!");

        if (site != juce::File())
            failSiteFileWrite (site.getChildFile ("scheduler.conf"), errorCode, message);

        return false;
    }

    return true;
}

// Works like the scheduler step, but stricter about its children: one that is not a third-party
// control entry fails the compile instead of being passed over. That is why the loop is written
// out here and does not use forEachChild.
bool XHalvoranSMDevice::XgenericCompile3rdPartyControl (const DeviceRemapTables& tables, XBaseContainer& thirdParty,
                                                        const juce::File& site, int& errorCode, juce::String& message)
{
    juce::MemoryOutputStream text;
    text << xmlDeclaration << "<TAVRIN>\n<TRANSLATOR_TABLE>\n";
    bool ok = true;
    int index = 0;

    while (auto* child = thirdParty.XgetNextChild (index))
    {
        auto* entry = dynamic_cast<XProjectThirdPartyControlComponent*> (child);

        // The order counts: the entry takes its new device ID from the tables before its line is
        // written, so the file holds the ID of the mapped device. The cast is tested first, as the
        // other two calls need the entry.
        if (entry == nullptr || ! entry->XremapDeviceID (tables.deviceKeys) || ! entry->XwriteDSPBindingLine (text))
        {
            ok = false;
            break;
        }
    }

    if (! ok)
    {
        errorCode = 2;
        message << configFailure;
        return false;
    }

    text << "</TRANSLATOR_TABLE>\n</TAVRIN>";

    if (site == juce::File() || ! saveText (site, site.getChildFile ("translator.conf"), text))
    {
        logError ("XHalvoranSMDevice::XgenericCompile3rdPartyControl: Cannot create config files. translation XML NOT saved!");

        if (site != juce::File())
            failSiteFileWrite (site.getChildFile ("translator.conf"), errorCode, message);

        return false;
    }

    return true;
}

//==============================================================================
bool XHalvoranSMDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                                      bool skipDante, juce::String& message)
{
    // Unlike the compile, which answers true for an unmapped device, a push without a unit is a
    // failure with a message.
    if (getMappedDeviceKey() == 0 || getMappedPhysicalDevice() == nullptr)
    {
        message << PanelDeviceSupport::notMappedMessage (XgetName());
        return false;
    }

    auto* webServer = XgetWebServerContainer();

    if (webServer == nullptr)
    {
        message << "Error getting web server config container";
        return false;
    }

    if (! xloadWebFiles (XgetName(), getMappedPhysicalDevice(), *webServer, webFileList.get(), panelImageList.get(),
                         pushedDevices, message))
        return false;

    return XHalvoranDevice::XpushProjectToPhysicalDevice (pushedDevices, fullLoad, skipDante, message);
}

// Completes the list made by the compile with the files to send and gives it to the unit together
// with the image list. It reads no panel content, only the names and the order of the panels.
// These must be unchanged since the compile, or the paths built here would not match the files on
// disk.
bool XHalvoranSMDevice::xloadWebFiles (const juce::String& deviceName, DiscoveredDevice* physicalDevice,
                                       XBaseContainer& webServer, XHalvoranWebFileListConfig* webFiles,
                                       XHalvoranPanelImageConfig* panelImages,
                                       juce::Array<DiscoveredDevice*>& pushedDevices, juce::String& message)
{
    auto* unit = dynamic_cast<HalvoranSMUnit*> (physicalDevice);

    if (unit == nullptr)
    {
        message << PanelDeviceSupport::notMappedMessage (deviceName);
        return false;
    }

    // No list means no compile has been made, so there are no files to send.
    if (webFiles == nullptr)
        return false;

    // The files of the compile that made the list: those of the unit it was made for.
    const auto dataFolder = DataHolderFiles::getSiteFolder (webFiles->getDeviceID()).getFullPathName();
    const auto webFolder = dataFolder + "/" + webFolderName;
    // The second path of each pair is relative: for example, scheduler.conf is listed as
    // ../conf/scheduler.conf, while pages and scripts keep their path below the web folder.
    const auto confPath = [] (const char* name) { return juce::String ("../conf/") + name; };

    // The names have to match those the compile saves under. The project, translator and scheduler
    // files lie in the site folder, the server and password files in its web folder.
    webFiles->XaddConfigFile (dataFolder + "/project.conf", confPath ("project.conf"));
    webFiles->XaddConfigFile (webFolder + "/webserver.conf", confPath ("webserver.conf"));
    webFiles->XaddConfigFile (dataFolder + "/translator.conf", confPath ("translator.conf"));
    webFiles->XaddConfigFile (dataFolder + "/scheduler.conf", confPath ("scheduler.conf"));
    const auto homePageFile = XWebPageFileName::getPageFileName (XWebPageFileName::homePageName);
    webFiles->XaddConfigFile (webFolder + "/" + homePageFile, homePageFile);
    webFiles->XaddConfigFile (webFolder + "/password.conf", confPath ("password.conf"));

    // These are the fixed files that do not depend on the project; they come from a shared table,
    // not from the compiled site.
    for (const auto& asset : XSharedConstants::getWebAssetFiles())
        webFiles->XaddWebFile (asset.name, asset.getSitePath());

    // Numbers the panels from 0 in child order, as the compile's counter also starts at 0: the
    // first panel asks for object list 0, the third for object list 2. The number is the only link
    // between a panel and its script file.
    int panelNumber = 0;

    forEachChild<XControlPanelWebContainer> (webServer, [&] (XControlPanelWebContainer& panel)
    {
        const auto pageFile = XWebPageFileName::getPageFileName (panel.XgetName());
        const auto objectList = XControlPanelWebContainer::getObjectListFileName (panelNumber++);
        webFiles->XaddConfigFile (webFolder + "/" + pageFile, pageFile);
        const auto scriptPath = juce::String (XSharedConstants::XwebJavascriptFolder) + "/" + objectList;
        webFiles->XaddConfigFile (webFolder + "/" + scriptPath, scriptPath);
        return true;
    });

    // Added before the load, so the caller finds the unit among the pushed devices even when the
    // load fails.
    pushedDevices.add (physicalDevice);

    if (! unit->XloadWebFiles (webFiles, panelImages, deviceName))
    {
        message << PanelDeviceSupport::rowMessage (panelLoadFailedRow, deviceName);
        return false;
    }

    return true;
}

#pragma once

#include "containers/HalvoranSMUnit.h"
#include "devices/XHalvoranDevice.h"

class SiteFileRecord;
class XBaseContainer;
class XProjectContainer;

/**
    The project object of a site-manager unit: it hosts the project's web
    control pages, runs its schedules and translates third-party control
    commands. It owns three containers (web server, third-party control,
    schedule); a compile turns them into the files of the site of the unit
    it is mapped to (DataHolderFiles::getSiteFolder: web/index.html,
    web/password.conf, web/webserver.conf, the panel pages and their object
    lists, scheduler.conf, translator.conf, project.conf), and a push hands the
    list of those files and the bundled web resources to the unit. Each unit
    has a site of its own, so no other device's compile touches the files a
    push sends; a compile removes from its site only what an earlier compile
    wrote there and it no longer does (SiteFileRecord). The site is the
    application's own (XUtility::saveOwnedFile): a link in a file's place is
    replaced, never written through, and a linked folder on the way (the
    site's own among them) fails the compile, naming it in the message.

    The generators are static so the console device runs them on its own
    containers. Panel names go into HTML and file names: a name holding
    path, quote, markup or control characters is refused. Page passwords go
    XML-escaped into an owner-only password file and are never logged.

    Saved as "\n<HALVORAN_SITE_MASTER_DEVICE", the compact device's body,
    "\n</HALVORAN_SITE_MASTER_DEVICE>". Owned by its project; message thread
    only. Failures are logged or appended to the message text and answered
    with false.
*/
class XHalvoranSMDevice : public XHalvoranDevice
{
public:
    explicit XHalvoranSMDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XHalvoranSMDevice() override;

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    XBaseContainer* XgetWebServerContainer() const;
    XBaseContainer* XgetScheduleContainer() const;
    XBaseContainer* XgetThirdPartyControlContainer() const;

    /** The three containers (the web server's with its default panel);
        answers the web server container, or null (logged). */
    XBaseObject* XcreateDefaultChild() override;

    /** The web server's editors and the first editor of each other container; arrangement 2. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;
    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component*, XBaseObject*) override { return {}; }

    bool XvalidateDevice (int& severity, juce::String&) override    { severity = 0; return true; }

    /** A site manager: the project's rack DSP devices leave the schedule to it. */
    DeviceKind getDeviceKind() const override                   { return DeviceKind::siteManager; }
    bool hostsOwnSchedule() const override                      { return true; }

    /** Generates the site-manager files. Not mapped to a site-manager unit:
        mapped false, error code 1, true, nothing written. */
    bool XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                         juce::uint8& onlineState, int& syncState, juce::String& message, int& errorCode) override;

    /** Hands the upload list of the last compile to the unit (command 20),
        then the common push. */
    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                       bool skipDante, juce::String& message) override;

    //==============================================================================
    /** The three containers added to the device (the web server's with its
        default panel); the device is given as container and as their parent
        object. Answers the web server container, or null, with nothing
        added, when one cannot be made. Logs nothing. */
    static XBaseObject* addDefaultContainers (XBaseContainer& device, XBaseObject& parent);

    /** The first web server container among the device's children, or null. */
    static XBaseContainer* findWebServerContainer (const XBaseContainer& device);

    /** Fresh upload lists for the unit's key, then the site-manager files of
        the device's three containers, in the unit's site: the pictures are
        renamed for the unit before the pages that show them are written,
        then the schedule and the translator table. False when the project or
        a container is missing or a step fails; the lists are made either way. */
    static bool compileSiteManagerFiles (const XBaseContainer& device, XProjectContainer* project,
                                         const DeviceRemapTables& tables, juce::uint64 deviceKey,
                                         XHalvoranWebFileListConfig::Ptr& webFiles,
                                         XHalvoranPanelImageConfig::Ptr& panelImages, int& errorCode,
                                         juce::String& message);

    static bool XgenericCompileWebPanelImages (XBaseContainer& webServer, XHalvoranPanelImageConfig& panelImages,
                                               int& errorCode, juce::String& message);

    /** The home page, the pages, the password and web-server files into the
        site's "web" folder, and project.conf beside it; then the pages and
        object lists an earlier compile wrote there and this one did not are
        removed; files no compile wrote stay. */
    static bool XgenericCompileWebPanels (XProjectContainer* project, const DeviceRemapTables& tables,
                                          XBaseContainer& webServer, const juce::File& site, int& errorCode,
                                          juce::String& message);
    static bool XgenericCompileScheduler (XBaseContainer& schedule, const juce::File& site, int& errorCode,
                                          juce::String& message);
    static bool XgenericCompile3rdPartyControl (const DeviceRemapTables& tables, XBaseContainer& thirdParty,
                                                const juce::File& site, int& errorCode, juce::String& message);

    /** Fills the upload list (configuration files, bundled resources, panel
        pages) with the files of the site the list was compiled for, and
        hands it to the unit; row 75 when the unit refuses. */
    static bool xloadWebFiles (const juce::String& deviceName, DiscoveredDevice* physicalDevice,
                               XBaseContainer& webServer, XHalvoranWebFileListConfig* webFiles,
                               XHalvoranPanelImageConfig* panelImages, juce::Array<DiscoveredDevice*>& pushedDevices,
                               juce::String& message);

    /** Whether a panel name may name a page: no path, quote, markup or control characters. */
    static bool isUsablePanelName (const juce::String& name);

    XHalvoranWebFileListConfig* getWebFileList() const noexcept     { return webFileList.get(); }
    XHalvoranPanelImageConfig* getPanelImageList() const noexcept   { return panelImageList.get(); }

private:
    /** XgenericCompileWebPanels once the site's web folder is there: every file written goes into the record. */
    static bool writeWebPanels (XProjectContainer* project, const DeviceRemapTables& tables, XBaseContainer& webServer,
                                const juce::File& site, SiteFileRecord& record, int& errorCode, juce::String& message);

    XHalvoranWebFileListConfig::Ptr webFileList;
    XHalvoranPanelImageConfig::Ptr panelImageList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranSMDevice)
};

#pragma once

#include "model/XHalvoranPanelConfig.h"
#include "model/XHalvoranPanelImageConfig.h"
#include "model/XHalvoranWebFileListConfig.h"
#include "proxies/CompactDeviceLink.h"
#include "proxies/XHalvoranDeviceProxy.h"

#include <filesystem>
#include <memory>

/**
    The base of the compact-protocol panel proxies: a panel has nothing to
    read back, so going online (command 6) puts it in step (load state 1)
    and going offline (7) changes nothing. A load command's result sets load
    state 1 or 2.

    Ownership, thread and failures as for XHalvoranDeviceProxy: the loads run
    on the remote command's worker; failures are logged and answered false.
*/
class CompactPanelProxyBase : public XHalvoranDeviceProxy
{
public:
    explicit CompactPanelProxyBase (std::unique_ptr<XDeviceID> identity);
    ~CompactPanelProxyBase() override;

    using XHalvoranDeviceProxy::XperformRemoteCommand;

    /** 6: load state 1; 7: nothing; others go to the compact base. */
    bool XperformRemoteCommand (int command) override;

    /** Replaces the device link (tests record the requests). */
    void setLink (std::shared_ptr<CompactDeviceLink> newLink);

protected:
    /** What command 6 does before the panel counts as in step. */
    virtual void goOnline() {}

    /** Load state 1 after a successful load, 2 after a failed one; the result passes through. */
    bool settleLoad (bool loaded);

    std::shared_ptr<CompactDeviceLink> getLink() const;

private:
    mutable juce::CriticalSection linkLock;
    std::shared_ptr<CompactDeviceLink> link;

    JUCE_DECLARE_NON_COPYABLE (CompactPanelProxyBase)
};

//==============================================================================
/**
    The proxy of a rack control panel, which speaks the compact protocol:
    command 19 loads its panel file (the generic-protocol file is not sent),
    names the panel and restarts it. Factory type identifier 300009.
*/
class XDravikControlDeviceProxy : public CompactPanelProxyBase
{
public:
    explicit XDravikControlDeviceProxy (std::unique_ptr<XDeviceID> identity);

    using CompactPanelProxyBase::XperformRemoteCommand;

    /** 19: panel config, device name. */
    bool XperformRemoteCommand (int command, juce::var a1, juce::var a2) override;

    bool xloadDevicePanelConfig (const XHalvoranPanelConfig* config, const juce::String& name);
};

//==============================================================================
/**
    The proxy of a compact touch panel (type 300004) or PC panel (300005):
    command 17 loads the panel file and the panel images, names the panel and
    restarts it. The service's progress reports advance the steps.
*/
class XHalvoranTouchDeviceProxy : public CompactPanelProxyBase
{
public:
    explicit XHalvoranTouchDeviceProxy (std::unique_ptr<XDeviceID> identity);

    using CompactPanelProxyBase::XperformRemoteCommand;

    /** 17: panel config, image list, device name. */
    bool XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3) override;

    bool xloadDevicePanelConfig (const XHalvoranPanelConfig* panel, const XHalvoranPanelImageConfig* images,
                                 const juce::String& name);

protected:
    /** The PC panel's class name and file name, and its cache-failure text. */
    XHalvoranTouchDeviceProxy (std::unique_ptr<XDeviceID> identity, const char* className, const char* fileName,
                               const char* cacheFailure);

private:
    const char* const className;
    const char* const fileName;
    const char* const cacheFailure;
};

class XHalvoranPCDeviceProxy : public XHalvoranTouchDeviceProxy
{
public:
    explicit XHalvoranPCDeviceProxy (std::unique_ptr<XDeviceID> identity);
};

//==============================================================================
/**
    The proxy of a site manager (type 300008), which serves the project's
    web panels: command 20 clears its configuration, sends the generated
    files, the embedded web resources and the panel images whose size or MD5
    differ from the device's, names it and has it reload. Only regular files
    inside the unit's own site folder (DataHolderFiles::getSiteFolder of its
    key) are sent, also where a link leads: a project from elsewhere cannot
    send a user's private file, nor a link the settings, another unit's
    passwords or another site's pages. A file of the list that cannot be read
    so fails the load, naming the file, before the unit is cleared, and so
    does a file whose name does not fit the unit's 120-byte file-name field
    (never sent under a cut name). Command 6
    checks the device clock when the model asks for it.
*/
class XHalvoranSMDeviceProxy : public CompactPanelProxyBase
{
public:
    explicit XHalvoranSMDeviceProxy (std::unique_ptr<XDeviceID> identity);

    using CompactPanelProxyBase::XperformRemoteCommand;

    /** 20: web file list, image list, device name. */
    bool XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3) override;

    bool xloadDeviceSMConfig (const XHalvoranWebFileListConfig* files, const XHalvoranPanelImageConfig* images,
                              const juce::String& name);

protected:
    void goOnline() override;

private:
    enum class Outcome { sent, skipped, failed };

    bool load (XHalvoranDeviceID& device, const XHalvoranWebFileListConfig& files,
               const XHalvoranPanelImageConfig& images, const juce::String& name);
    Outcome sendIfChanged (XHalvoranDeviceID& device, const juce::String& deviceName, const void* data, size_t size,
                           const char* infoFailure, const char* loadFailure);

    /** Logs and notes, as the load's failure, the file of the list that cannot be read; false. */
    bool failToRead (const XHalvoranWebFileListConfig::Entry& file);

    /** The same for a file whose name on the unit does not fit the unit's
        file-name field: cut, it would be another file than the one the
        pages link to; false. */
    bool failToName (const XHalvoranWebFileListConfig::Entry& file);

    /** Logs the reason and notes it as the load's failure; false. */
    bool failLoad (const juce::String& reason);

    /** The unit's site folder, the folders above it resolved (a link among
        them followed), its own name not; empty when it cannot be found. */
    static std::filesystem::path findOwnSite (const XHalvoranDeviceID& device);

    /** Reads the file when, its links followed, it is a regular file inside the site. */
    static bool readSiteFile (const std::filesystem::path& site, const juce::String& path, juce::MemoryBlock& bytes);
};

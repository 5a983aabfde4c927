/*
 * Sends panel designs to units that work from files: an XML description, numbered images or a set
 * of web files. Each load has its remote command (19, 17 or 20), whose handler casts the
 * arguments, runs the load and passes the result through settleLoad to become the load state. The
 * loads share the link held by CompactPanelProxyBase, and finish with the device name followed by
 * a reset or reload. The web file load does more beforehand: it checks and reads its local files
 * before it clears the unit, then sends only what differs.
 */
#include "proxies/XHalvoranPanelProxies.h"

#include "foundation/LogEscaping.h"
#include "foundation/XChecksums.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XFixedFields.h"
#include "foundation/XLog.h"
#include "foundation/XTextChecks.h"
#include "foundation/XVersionAndClock.h"
#include "model/XDataHolderFiles.h"
#include "model/XDravikDeviceDefinition.h"
#include "identity/XHalvoranDeviceID.h"
#include "transport/compact/XHalvoranCPUMessages.h"

#include <filesystem>
#include <vector>

namespace
{
    constexpr int loadStateInStep = 1;
    // Set by settleLoad when a load answered false.
    constexpr int loadStateFailed = 2;

    // Local flags the clock check sets.
    constexpr juce::uint32 clockOutOfTolerance = 0x2;
    // A bit of its own beside 0x2, so goOnline can set or clear either one without the other.
    constexpr juce::uint32 clockLater = 0x10;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    const juce::uint8* bytesOf (const juce::MemoryBlock& block)
    {
        return static_cast<const juce::uint8*> (block.getData());
    }

    // Positions count from 1, so the image at index 0 is PanelImage_1. The site load puts
    // "images/" in front of the same name.
    juce::String imageName (int position)
    {
        return "PanelImage_" + juce::String (position);
    }
}

//==============================================================================
CompactPanelProxyBase::CompactPanelProxyBase (std::unique_ptr<XDeviceID> identityToOwn)
    : XHalvoranDeviceProxy (std::move (identityToOwn)),
      link (CompactDeviceLink::makeServiceLink())
{
}

// Returning while a load still runs would destroy link and linkLock under it, so the wait is
// repeated without limit and the count logged each time.
CompactPanelProxyBase::~CompactPanelProxyBase()
{
    // The loads run on workers and use this object: let them end first.
    while (! waitForRunningCommands (1000))
        XUtility::XlogMessageString (XUtility::XlogWarning, "CompactPanelProxyBase: waiting for "
                                                                + juce::String (getNumRunningCommands()) + " running command(s)");
}

bool CompactPanelProxyBase::XperformRemoteCommand (int command)
{
    if (command == 6)
    {
        // Called before the state is set, so that flags found on going online, such as the clock
        // flags of XHalvoranSMDeviceProxy, are in place when state 1 appears.
        goOnline();
        XsetDeviceLoadState (loadStateInStep);
        return true;
    }

    if (command == 7)
        return true;

    return XHalvoranDeviceProxy::XperformRemoteCommand (command);
}

// Turns true into state 1 and false into state 2, and hands the result back so a command handler
// can return it directly. Arguments refused by a handler's casts never get here and leave the
// state as it was.
bool CompactPanelProxyBase::settleLoad (bool loaded)
{
    XsetDeviceLoadState (loaded ? loadStateInStep : loadStateFailed);
    return loaded;
}

void CompactPanelProxyBase::setLink (std::shared_ptr<CompactDeviceLink> newLink)
{
    const juce::ScopedLock sl (linkLock);
    link = std::move (newLink);
}

// The caller gets its own shared copy and uses it without the lock; a long transfer therefore does
// not block setLink.
std::shared_ptr<CompactDeviceLink> CompactPanelProxyBase::getLink() const
{
    const juce::ScopedLock sl (linkLock);
    return link;
}

//==============================================================================
XDravikControlDeviceProxy::XDravikControlDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn)
    : CompactPanelProxyBase (std::move (identityToOwn))
{
}

bool XDravikControlDeviceProxy::XperformRemoteCommand (int command, juce::var a1, juce::var a2)
{
    if (command != 19)
        return CompactPanelProxyBase::XperformRemoteCommand (command, a1, a2);

    // A missing object and one of another type both give null here.
    auto* config = dynamic_cast<XHalvoranPanelConfig*> (a1.getObject());

    if (config == nullptr)
        return false;

    return settleLoad (xloadDevicePanelConfig (config, a2.toString()));
}

bool XDravikControlDeviceProxy::xloadDevicePanelConfig (const XHalvoranPanelConfig* config, const juce::String& name)
{
    const juce::String origin ("XDravikControlDeviceProxy::xloadDevicePanelConfig: ");

    if (config == nullptr)
    {
        logError (origin + "Null panel config  passed in!");
        return false;
    }

    auto* device = getCompactIdentity();

    if (device == nullptr)
    {
        logError (origin + "Invalid Device ID object");
        return false;
    }

    auto deviceLink = getLink();
    const auto& file = config->getDeviceFile();

    // The file goes out under a fixed name, whatever the config is called locally.
    if (! deviceLink->loadPCPanelConfig (*device, "ControlPanelConfig.xml", bytesOf (file), (juce::uint32) file.getSize()))
    {
        logError (origin + "error updating device Panel Config!");
        return false;
    }

    // The cache is written only after the device accepted the file, so a refused config does not
    // replace the cached one.
    if (! config->XwriteToCacheFile())
    {
        logError ("XDravikControlDeviceProxy->xloadDevicePanelConfig: error writing panel config to cache file!");
        return false;
    }

    if (! deviceLink->sendNameChange (*device, name))
    {
        logError (origin + "error setting device name!");
        return false;
    }

    // The reset comes last, after the file and the name have been accepted.
    if (! deviceLink->sendRemoteReset (*device))
    {
        logError (origin + "error remote reset device!");
        return false;
    }

    return true;
}

//==============================================================================
XHalvoranTouchDeviceProxy::XHalvoranTouchDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn)
    : XHalvoranTouchDeviceProxy (std::move (identityToOwn), "XHalvoranTouchDeviceProxy", "TouchPanel.xml",
                                 "error writing Panel Schematic to cache file!")
{
}

// Lets the PC proxy reuse the whole load with another log name, file name and cache message. Both
// callers pass string literals.
XHalvoranTouchDeviceProxy::XHalvoranTouchDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn, const char* name,
                                                      const char* file, const char* cacheText)
    : CompactPanelProxyBase (std::move (identityToOwn)),
      className (name),
      fileName (file),
      cacheFailure (cacheText)
{
}

bool XHalvoranTouchDeviceProxy::XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3)
{
    if (command != 17)
        return CompactPanelProxyBase::XperformRemoteCommand (command, a1, a2, a3);

    auto* panel = dynamic_cast<XHalvoranPanelConfig*> (a1.getObject());
    auto* images = dynamic_cast<XHalvoranPanelImageConfig*> (a2.getObject());

    // Stricter than the load itself, which takes null images as a panel without images; through
    // command 17 an image object is required, though it may hold none.
    if (panel == nullptr || images == nullptr)
        return false;

    return settleLoad (xloadDevicePanelConfig (panel, images, a3.toString()));
}

bool XHalvoranTouchDeviceProxy::xloadDevicePanelConfig (const XHalvoranPanelConfig* panel,
                                                        const XHalvoranPanelImageConfig* images, const juce::String& name)
{
    const auto origin = juce::String (className) + "::xloadDevicePanelConfig: ";
    const auto arrowOrigin = juce::String (className) + "->xloadDevicePanelConfig: ";

    if (panel == nullptr)
    {
        logError (origin + "Null panel config  passed in!");
        return false;
    }

    auto* device = getCompactIdentity();

    if (device == nullptr)
    {
        logError (origin + "Invalid Device ID object");
        return false;
    }

    // One step for the panel file and one for each image position: three positions give a total of
    // 4. A null images counts as 0, which also keeps the loop below from using it.
    const int numImages = images != nullptr ? images->getNumImages() : 0;
    setStepTotal (numImages + 1);
    setLoading (true);

    auto deviceLink = getLink();
    const auto& file = panel->getDeviceFile();

    // For failures between setLoading (true) and the setLoading (false) after the images. The name
    // and reset failures come later and only log.
    auto fail = [this] (const juce::String& text)
    {
        logError (text);
        setLoading (false);
        return false;
    };

    if (! deviceLink->loadPCPanelConfig (*device, fileName, bytesOf (file), (juce::uint32) file.getSize()))
        return fail (origin + "error updating device Panel Config!");

    if (! panel->XwriteToCacheFile())
        return fail (arrowOrigin + cacheFailure);

    // k is the number in the name and k - 1 the index. With three positions and the second one
    // empty, PanelImage_1 and PanelImage_3 are sent.
    for (int k = 1; k <= numImages; ++k)
    {
        const auto* image = images->getImage (k - 1);

        // A position without an image keeps its number free.
        if (image == nullptr || image->getSize() == 0)
            continue;

        if (! deviceLink->loadPCImageFile (*device, imageName (k), bytesOf (*image), (juce::uint32) image->getSize()))
            return fail (arrowOrigin + "error loading image to device!");
    }

    setLoading (false);

    if (! deviceLink->sendNameChange (*device, name))
    {
        logError (origin + "error setting device name!");
        return false;
    }

    if (! deviceLink->sendRemoteReset (*device))
    {
        logError (origin + "error remote reset device!");
        return false;
    }

    return true;
}

// Command 17 and the load are inherited; only the strings differ, so the device receives
// PCPanel.xml instead of TouchPanel.xml.
XHalvoranPCDeviceProxy::XHalvoranPCDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn)
    : XHalvoranTouchDeviceProxy (std::move (identityToOwn), "XHalvoranPCDeviceProxy", "PCPanel.xml",
                                 "error writing Schematic to cache file!")
{
}

//==============================================================================
XHalvoranSMDeviceProxy::XHalvoranSMDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn)
    : CompactPanelProxyBase (std::move (identityToOwn))
{
}

bool XHalvoranSMDeviceProxy::XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3)
{
    if (command != 20)
        return CompactPanelProxyBase::XperformRemoteCommand (command, a1, a2, a3);

    auto* files = dynamic_cast<XHalvoranWebFileListConfig*> (a1.getObject());
    auto* images = dynamic_cast<XHalvoranPanelImageConfig*> (a2.getObject());

    if (files == nullptr || images == nullptr)
        return false;

    return settleLoad (xloadDeviceSMConfig (files, images, a3.toString()));
}

bool XHalvoranSMDeviceProxy::xloadDeviceSMConfig (const XHalvoranWebFileListConfig* files,
                                                  const XHalvoranPanelImageConfig* images, const juce::String& name)
{
    if (files == nullptr || images == nullptr)
    {
        logError ("XHalvoranSMDeviceProxy::xloadDeviceSMConfig: Null config  passed in!");
        return false;
    }

    auto* device = getCompactIdentity();

    if (device == nullptr)
    {
        logError ("XHalvoranSMDeviceProxy::xloadDeviceSMConfig: Invalid Device ID object");
        return false;
    }

    const bool loaded = load (*device, *files, *images, name);

    // No view may stay busy after a load, whatever step it ended in.
    setLoading (false);
    return loaded;
}

// Gives the folder that this unit's files must lie in, or an empty path when there is none or its
// parent cannot be resolved. readSiteFile refuses everything for an empty path.
std::filesystem::path XHalvoranSMDeviceProxy::findOwnSite (const XHalvoranDeviceID& device)
{
    namespace fs = std::filesystem;
    const auto site = DataHolderFiles::getSiteFolder (device.XgetID());

    if (site == juce::File())
        return {};

    // The folder of the sites resolved, the unit's own folder not: a site
    // folder that is a link to another place holds nothing this unit may send.
    std::error_code error;
    // canonical needs an existing folder; a missing one sets error instead of throwing.
    const auto sites = fs::canonical (fs::path (site.getParentDirectory().getFullPathName().toStdString()), error);
    return error ? fs::path() : sites / site.getFileName().toStdString();
}

// Reads a file only if its real location is inside the site. site must come from findOwnSite,
// because the comparison needs a resolved parent path.
bool XHalvoranSMDeviceProxy::readSiteFile (const std::filesystem::path& site, const juce::String& path,
                                           juce::MemoryBlock& bytes)
{
    namespace fs = std::filesystem;
    std::error_code error;

    // Needed before the loop: an empty path has no elements, so the comparison would accept any
    // file.
    if (site.empty())
        return false;

    // Resolves links and ".." before the comparison, so it judges where the file really is and not
    // how its path is written.
    const auto canonicalFile = fs::canonical (fs::path (path.toStdString()), error);

    // Directories and other non-regular files are refused, as is a file whose type cannot be read.
    if (error || ! fs::is_regular_file (canonicalFile, error) || error)
        return false;

    // Inside the site: the file's path starts with every element of the site's.
    auto fileElement = canonicalFile.begin();

    for (const auto& element : site)
    {
        if (fileElement == canonicalFile.end() || *fileElement != element)
            return false;

        ++fileElement;
    }

    // Opens the resolved path that was just checked, not the one passed in.
    return juce::File (juce::String (canonicalFile.string())).loadFileAsData (bytes);
}

bool XHalvoranSMDeviceProxy::failToRead (const XHalvoranWebFileListConfig::Entry& file)
{
    return failLoad ("cannot read " + file.source + " to send as " + file.devicePath);
}

bool XHalvoranSMDeviceProxy::failToName (const XHalvoranWebFileListConfig::Entry& file)
{
    return failLoad ("cannot send " + file.source + " as " + file.devicePath + ": the name is longer than the "
                     + juce::String (XHalvoranCPUFileLoadBeginPayload::fileName.width) + " bytes the unit takes");
}

// Only the log line is escaped; the noted failure keeps the plain reason. The constant false lets
// callers log, note and return in one statement.
bool XHalvoranSMDeviceProxy::failLoad (const juce::String& reason)
{
    logError ("XHalvoranSMDeviceProxy::xloadDeviceSMConfig: " + XUtility::escapeForLog (reason));
    noteDesignLoadFailure ({ DesignLoadFailure::Kind::failed, reason });
    return false;
}

// Sends one file unless the unit already holds the same content under that name. The callers stop
// only on failed; skipped and sent both count as done.
XHalvoranSMDeviceProxy::Outcome XHalvoranSMDeviceProxy::sendIfChanged (XHalvoranDeviceID& device,
                                                                       const juce::String& deviceName,
                                                                       const void* data, size_t size,
                                                                       const char* infoFailure, const char* loadFailure)
{
    auto deviceLink = getLink();
    const auto hash = XUtility::XgetMD5HexString (data, size);

    juce::String deviceHash;
    juce::uint32 deviceSize = 0;

    // A failed query ends the load rather than counting as a difference, so nothing is sent to a
    // unit that does not answer it.
    if (! deviceLink->readFileInfo (device, deviceName, deviceHash, deviceSize))
    {
        logError (juce::String ("XHalvoranSMDeviceProxy::xloadDeviceSMConfig: ") + infoFailure);
        return Outcome::failed;
    }

    // Size and hash must both agree; the hash is compared as text, so both sides need the same hex
    // spelling.
    if (deviceSize == (juce::uint32) size && deviceHash == hash)
        return Outcome::skipped;

    if (! deviceLink->loadSiteManagerFile (device, deviceName, hash, static_cast<const juce::uint8*> (data),
                                           (juce::uint32) size))
    {
        logError (juce::String ("XHalvoranSMDeviceProxy::xloadDeviceSMConfig: ") + loadFailure);
        return Outcome::failed;
    }

    return Outcome::sent;
}

bool XHalvoranSMDeviceProxy::load (XHalvoranDeviceID& device, const XHalvoranWebFileListConfig& files,
                                   const XHalvoranPanelImageConfig& images, const juce::String& name)
{
    const auto& localFiles = files.getLocalFiles();
    const auto& resources = files.getWebResources();

    // Checked before the unit is cleared: a site that cannot be sent whole leaves the unit the one it serves.
    for (const auto* list : { &localFiles, &resources })
        for (const auto& file : *list)
            if (! XUtility::XfitsFixedBuffer (file.devicePath, XHalvoranCPUFileLoadBeginPayload::fileName.width))
                return failToName (file);

    const auto site = findOwnSite (device);
    // The local files are all held in memory at once, contents[i] belonging to localFiles[i]. An
    // unreadable file thus ends the load while the unit still has its old site.
    std::vector<juce::MemoryBlock> contents ((size_t) localFiles.size());

    for (int i = 0; i < localFiles.size(); ++i)
        if (! readSiteFile (site, localFiles[i].source, contents[(size_t) i]))
            return failToRead (localFiles[i]);

    // Each loop below reports one step per entry, including skipped ones, so the sum must cover
    // all three lists: 5 local files, 2 resources and 3 image positions make 10.
    setStepTotal (resources.size() + images.getNumImages() + localFiles.size());
    setLoading (true);

    auto deviceLink = getLink();

    // The first call that changes the unit. Checks that can refuse a load belong above it, since a
    // failure from here on leaves the unit cleared or partly filled.
    if (! deviceLink->sendSiteManagerClear (device))
    {
        logError ("XHalvoranSMDeviceProxy::xloadDeviceSMConfig: error sending config clear command!");
        return false;
    }

    for (int i = 0; i < localFiles.size(); ++i)
    {
        const auto& bytes = contents[(size_t) i];

        if (sendIfChanged (device, localFiles[i].devicePath, bytes.getData(), bytes.getSize(),
                           "error reading file info from device!", "error loading files to device!") == Outcome::failed)
            return false;

        XupdateLocalProgress (true, {}, 0.0);
    }

    for (const auto& entry : resources)
    {
        // The converted name is used only for the lookup and the log; the unit stores the data
        // under entry.devicePath.
        const auto lookup = XUtility::XreplaceDashesAndDotsWithUnderscores (entry.source);
        std::int32_t size = 0;
        const char* data = XEmbeddedResources::XgetNamedResource (lookup.toRawUTF8(), size);

        // Unlike an unreadable local file, a missing resource does not fail the load: it is logged
        // and its step still counts. A resource of size 0 with a valid pointer is sent.
        if (data == nullptr || size < 0)
        {
            logError ("XHalvoranSMDeviceProxy::xloadDeviceSMConfig: no embedded resource " + lookup + ", skipped");
        }
        else if (sendIfChanged (device, entry.devicePath, data, (size_t) size, "error reading resources info from device!",
                                "error loading resources to device!") == Outcome::failed)
        {
            return false;
        }

        XupdateLocalProgress (true, {}, 0.0);
    }

    for (int k = 1; k <= images.getNumImages(); ++k)
    {
        const auto* image = images.getImage (k - 1);

        // An empty position sends nothing, but later images keep their numbers and the progress
        // below still advances.
        if (image != nullptr && image->getSize() > 0
            && sendIfChanged (device, "images/" + imageName (k), image->getData(), image->getSize(),
                              "error reading image file info from device!", "error loading image to device!") == Outcome::failed)
            return false;

        XupdateLocalProgress (true, {}, 0.0);
    }

    setLoading (false);

    if (! deviceLink->sendNameChange (device, name))
    {
        logError ("XHalvoranSMDeviceProxy::xloadDeviceSMConfig: error setting device name!");
        return false;
    }

    // Reached only when no file failed and the name was accepted, so the unit is not told to
    // reload after a broken transfer.
    if (! deviceLink->sendSiteManagerReload (device))
    {
        logError ("XHalvoranSMDeviceProxy::xloadDeviceSMConfig: error sending config reload command!");
        return false;
    }

    // Also covers direct calls of xloadDeviceSMConfig, which do not pass through settleLoad;
    // command 20 sets the same state again.
    XsetDeviceLoadState (loadStateInStep);
    return true;
}

// Compares the unit's clock with the local time rules when its definition asks for it, and records
// the result in two local flags. A missing identity or definition means no check.
void XHalvoranSMDeviceProxy::goOnline()
{
    auto* device = getCompactIdentity();
    const auto* definition = getDeviceDefinition();

    if (device == nullptr || definition == nullptr || ! definition->XhasFlag (DeviceFlag::checkClock))
        return;

    juce::String clockText;

    // If either read fails, both flags keep their earlier values, so an unanswered request is not
    // shown as a wrong clock. The time settings are not read when the clock could not be.
    if (! getLink()->readRTClock (*device, clockText) || ! XreadTimeSettings())
        return;

    bool later = false;
    const bool within = XUtility::XisDateTimeWithinTolerance (clockText, later);
    // Both flags are written on every completed check, so a corrected clock clears the old ones.
    // Out of tolerance and later sets 0x2 and 0x10; out of tolerance but not later sets 0x2 and
    // clears 0x10.
    XsetDeviceLocalFlags (clockOutOfTolerance, ! within);
    XsetDeviceLocalFlags (clockLater, later);
}

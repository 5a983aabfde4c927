/*
 * Turns panel devices into the files and configurations their units receive, and makes the panels
 * and editors of those devices. A push runs from the device's save callback through a temporary
 * work file into memory, then into a configuration that is hashed and handed to the unit.
 * Panel-wide work (remapping, protocols, images) goes through one visitor over the device's
 * children, which a false answer stops. The functions keep no state between calls: results go into
 * the caller's arrays, message text and reference-counted pointers. Work file names depend only on
 * key and file name, so two operations with the same pair use the same file.
 */
#include "devices/PanelDeviceSupport.h"

#include "containers/ContainerEditors.h"
#include "containers/XControlPanelContainer.h"
#include "devices/XDravikBaseDevice.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlFileHeader.h"
#include "model/XDefinitionLibraryManager.h"
#include "panels/XControlBaseComponent.h"

namespace
{
    // Row numbers of the message table, so they must stay in step with it. The enum is unscoped so
    // that its values pass as the int that messageText() and rowMessage() take.
    enum MessageRow
    {
        deviceQuoteRow = 12,
        notMappedRow = 15,
        compiledDataMissingRow = 68,
        panelNotLoadedRow = 75,
        howToMapRow = 434
    };

    juce::String messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    // Calls visit for the control panels among the direct children and skips other children. The
    // visitor answers true to go on and false to stop; callers that need to know about a stop
    // carry it out in a captured variable.
    template <typename Visit>
    void forEachControlPanel (const XBaseContainer& device, Visit&& visit)
    {
        int index = 0;

        while (auto* child = device.XgetNextChild (index))
            if (auto* panel = dynamic_cast<XControlPanelContainer*> (child))
                if (! visit (*panel))
                    return;
    }
}

juce::File PanelDeviceSupport::getWorkFile (juce::uint64 deviceKey, const juce::String& fileName)
{
    // The cast makes keys with the top bit set negative: key 5 with "a.xml" gives "5temp_a.xml",
    // while the highest 64-bit key gives "-1temp_a.xml". Code that looks for the file must form
    // the name the same way.
    return juce::File (XSystemSettings::XgetSystemSettings().applicationDataFolder + "/"
                       + juce::String ((juce::int64) deviceKey) + "temp_" + fileName);
}

bool PanelDeviceSupport::saveDeviceFile (const XBaseObject& device, const juce::File& target, int xmlType,
                                         const char* origin)
{
    return saveFramedFile (target, Destination::workFile, xmlType, origin, [&device] (juce::OutputStream& stream)
    {
        return device.XsaveXML (stream, false, false, false);
    });
}

bool PanelDeviceSupport::saveFramedFile (const juce::File& target, Destination destination, int xmlType,
                                         const char* origin, const std::function<bool (juce::OutputStream&)>& writeBody)
{
    const auto logError = [origin] (const char* text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, juce::String (origin) + ": " + text);
    };

    // The two flags tell three failures apart afterwards. Both false means the writer never ran;
    // writeFailed means it ran and has logged its own line; contentWritten with a failed save
    // means the content was complete but did not reach the target.
    bool contentWritten = false;
    bool writeFailed = false;

    const auto writeFile = [&] (juce::OutputStream& stream)
    {
        // The chain ends at the first step that fails, so one failure logs one line and no footer
        // follows a broken body.
        if (! XUtility::XwriteXMLFileHeader (stream, xmlType))
            logError ("Error writing header");
        else if (! writeBody (stream))
            logError ("Error writing panel XML");
        else if (! XUtility::XwriteXMLFileFooter (stream))
            logError ("Error writing footer");
        else
            contentWritten = true;

        writeFailed = ! contentWritten;
        return contentWritten;
    };

    // Both destinations run the same writer, so header, body and footer do not differ between a
    // push and an export.
    const bool saved = destination == Destination::workFile
                           ? XUtility::saveOwnedFile (XSystemSettings::XgetSystemSettings().getOwnedFolderFor (target),
                                                      target, writeFile, true)
                           : XUtility::XsaveFileAtomically (target, writeFile, true);

    if (saved)
        return true;

    // Skipped when the writer already logged its reason, which keeps a failure to a single line.
    if (! writeFailed)
        logError (contentWritten ? "Error copying temp file" : "Error creating temp file");

    return false;
}

bool PanelDeviceSupport::readWholeFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    juce::FileInputStream input (file);

    if (input.failedToOpen())
        return false;

    // readIntoMemoryBlock appends, so old content would otherwise end up in front of the file's
    // bytes. A file that cannot be opened returns earlier and leaves the block as it was.
    bytes.reset();
    const auto length = input.getTotalLength();
    // A negative count would mean "read to the end" to JUCE, hence the length test first. A short
    // read gives false but leaves the bytes read so far in the block; an empty file gives true and
    // an empty block.
    return length >= 0 && input.readIntoMemoryBlock (bytes, length) == (size_t) length;
}

PanelDeviceSupport::DeviceFileResult PanelDeviceSupport::makeDeviceFile (const juce::File& workFile,
                                                                        const std::function<bool (const juce::String&)>& save,
                                                                        juce::MemoryBlock& bytes)
{
    // Removes what an interrupted push may have left, so that old bytes are not read as the new
    // device file.
    if (workFile.existsAsFile())
        workFile.deleteFile();

    auto result = DeviceFileResult::read;

    if (! save (workFile.getFullPathName()))
        result = DeviceFileResult::notSaved;
    else if (! readWholeFile (workFile, bytes))
        result = DeviceFileResult::notRead;

    // Runs on all three results. The input stream is local to readWholeFile() and closed by now,
    // which matters on platforms that refuse to delete an open file.
    workFile.deleteFile();
    return result;
}

bool PanelDeviceSupport::makePushDeviceFile (const juce::File& workFile,
                                             const std::function<bool (const juce::String&)>& save, int notSavedRow,
                                             const juce::String& deviceName, juce::MemoryBlock& bytes,
                                             juce::String& message)
{
    const auto made = makeDeviceFile (workFile, save, bytes);

    if (made == DeviceFileResult::read)
        return true;

    // Appends to the message, so lines from devices handled earlier in the same push stay in
    // place.
    message << rowMessage (made == DeviceFileResult::notSaved ? notSavedRow : (int) compiledDataMissingRow, deviceName);
    return false;
}

void PanelDeviceSupport::setDeviceFile (XHalvoranPanelConfig& configuration, const juce::MemoryBlock& bytes)
{
    // The configuration gets its own copy, so the caller's block may go away afterwards. The hash
    // is made after the copy, with the new bytes in place.
    if (auto* buffer = configuration.XallocateDeviceFileBuffer (bytes.getSize()))
        memcpy (buffer, bytes.getData(), bytes.getSize());

    configuration.XgenerateHash();
}

bool PanelDeviceSupport::loadPanelConfigWithImages (DiscoveredDevice::PanelUnit unit, const juce::String& deviceName,
                                                    DiscoveredDevice* physicalDevice, XHalvoranPanelConfig* configuration,
                                                    XHalvoranPanelImageConfig* images,
                                                    juce::Array<DiscoveredDevice*>& pushedDevices, juce::String& message)
{
    // The null test must stay first, since isPanelUnit() is called on the device. Both early exits
    // come before pushedDevices is touched, so a unit that was never tried is not listed.
    if (physicalDevice == nullptr || ! physicalDevice->isPanelUnit (unit))
    {
        message << notMappedMessage (deviceName);
        return false;
    }

    if (configuration == nullptr || images == nullptr)
    {
        message << rowMessage (compiledDataMissingRow, deviceName);
        return false;
    }

    // Added before the load is tried, so a unit that refuses the load is still in the list.
    pushedDevices.add (physicalDevice);
    // Made again although setDeviceFile() made one, because a caller may have changed the
    // configuration in between.
    configuration->XgenerateHash();

    if (! physicalDevice->XloadPanelConfig (configuration, images, deviceName))
    {
        message << rowMessage (panelNotLoadedRow, deviceName);
        return false;
    }

    return true;
}

bool PanelDeviceSupport::pushPanelConfiguration (DiscoveredDevice::PanelUnit unit, DiscoveredDevice* physicalDevice,
                                                 juce::uint64 deviceKey, const juce::String& deviceName,
                                                 const juce::String& workFileName,
                                                 const std::function<bool (const juce::String&)>& save, int notSavedRow,
                                                 XHalvoranPanelImageConfig::Ptr& images,
                                                 juce::Array<DiscoveredDevice*>& pushedDevices, juce::String& message)
{
    // The counted pointer keeps the configuration alive for this call; loadPanelConfigWithImages()
    // gets only raw pointers and does not take ownership.
    XHalvoranPanelConfig::Ptr configuration = new XHalvoranPanelConfig();
    configuration->XsetDeviceID (deviceKey);

    juce::MemoryBlock bytes;

    if (! makePushDeviceFile (getWorkFile (deviceKey, workFileName), save, notSavedRow, deviceName, bytes, message))
    {
        // The early exit drops the image list too, so the caller holds none after either outcome.
        images = nullptr;
        return false;
    }

    setDeviceFile (*configuration, bytes);

    const bool loaded = loadPanelConfigWithImages (unit, deviceName, physicalDevice, configuration.get(), images.get(),
                                                   pushedDevices, message);

    // A queued transfer holds its own references.
    images = nullptr;
    return loaded;
}

juce::String PanelDeviceSupport::notMappedMessage (const juce::String& deviceName)
{
    // The rows supply the text on both sides of the name, so the order of the four parts makes the
    // sentence.
    return messageText (deviceQuoteRow) + deviceName + messageText (notMappedRow) + messageText (howToMapRow) + "\n";
}

juce::String PanelDeviceSupport::rowMessage (int row, const juce::String& deviceName)
{
    return messageText (row) + deviceName + "\n";
}

bool PanelDeviceSupport::remapPanelControls (const XBaseContainer& device, const DeviceRemapTables& tables)
{
    // Starts as true, so a device without control panels counts as remapped. After a refusal the
    // panels before it keep their new addresses; nothing is rolled back here.
    bool result = true;

    forEachControlPanel (device, [&] (XControlPanelContainer& panel)
    {
        result = panel.XremapDSPParameterIDs (tables);
        return result;
    });

    return result;
}

juce::Array<int> PanelDeviceSupport::collectGenericProtocolIDs (const XBaseContainer& device)
{
    // One list passes through the controls of all panels, so what earlier controls added is there
    // for later ones to see.
    juce::Array<int> protocolIDs;

    forEachControlPanel (device, [&] (XControlPanelContainer& panel)
    {
        int index = 0;

        while (auto* child = panel.XgetNextChild (index))
            if (auto* control = dynamic_cast<XControlBaseComponent*> (child))
                control->XcollectGenericProtocol (protocolIDs);

        return true;
    });

    return protocolIDs;
}

void PanelDeviceSupport::attachGenericProtocols (const XBaseContainer& device, juce::uint64 deviceKey,
                                                 XHalvoranPanelConfig& configuration)
{
    // Comes before the test for an empty list, so a device whose controls no longer use a protocol
    // does not keep the file of an earlier call.
    configuration.XfreeProtocolFileBuffer();

    const auto protocolIDs = collectGenericProtocolIDs (device);

    if (! protocolIDs.isEmpty())
        attachGenericProtocolFile (protocolIDs, getWorkFile (deviceKey, "ControlGenericProtocol.xml"), configuration);
}

void PanelDeviceSupport::attachGenericProtocolFile (const juce::Array<int>& protocolIDs, const juce::File& workFile,
                                                    XHalvoranPanelConfig& configuration)
{
    auto& library = XDefinitionLibraryManager::XgetInstance();

    // The result of the save below is not looked at, so an old file left here could be read back
    // as if it were new.
    if (workFile.existsAsFile())
        workFile.deleteFile();

    // A protocol that cannot be written leaves the unit without it; the push goes on.
    XUtility::saveOwnedFile (XSystemSettings::XgetSystemSettings().getOwnedFolderFor (workFile), workFile,
                             [&] (juce::OutputStream& stream)
    {
        library.XexportGenericProtocolXMLHeader (&stream);

        for (auto protocolID : protocolIDs)
            library.XexportGenericProtocolXML (&stream, protocolID);

        // The footer closes the document after the last protocol. The callback then answers true
        // whatever the single exports did.
        library.XexportGenericProtocolXMLFooter (&stream);
        return true;
    });

    juce::MemoryBlock bytes;

    // An unreadable or empty file allocates no buffer, and a null buffer skips the copy; the
    // function reports none of these cases.
    if (readWholeFile (workFile, bytes) && ! bytes.isEmpty())
        if (auto* buffer = configuration.XallocateProtocolFileBuffer (bytes.getSize()))
            memcpy (buffer, bytes.getData(), bytes.getSize());

    workFile.deleteFile();
}

bool PanelDeviceSupport::collectPanelImages (const XBaseContainer& device, XHalvoranPanelImageConfig& images,
                                             int& errorCode, juce::String& message)
{
    bool result = true;

    forEachControlPanel (device, [&] (XControlPanelContainer& panel)
    {
        // The background is registered before the panel's items, which fixes the order in which
        // the image list sees them.
        panel.registerBackgroundImage (images);
        int index = 0;

        while (auto* child = panel.XgetNextChild (index))
        {
            if (auto* item = dynamic_cast<XDragableComponent*> (child))
            {
                if (! item->XassignPanelImageID (images, errorCode, message))
                {
                    // Two levels have to stop: the return ends this panel and the walk over the
                    // others, while result carries the refusal out of the lambda. Images
                    // registered up to then stay in the list.
                    result = false;
                    return false;
                }
            }
        }

        return true;
    });

    return result;
}

//==============================================================================
namespace
{
    // Compares addresses and looks at direct children only, so an object nested inside a panel
    // does not count.
    bool isChildOf (const XBaseContainer& device, const XBaseObject& object)
    {
        int index = 0;

        while (auto* child = device.XgetNextChild (index))
            if (child == &object)
                return true;

        return false;
    }
}

bool PanelDeviceSupport::saveDeviceFileAt (XDravikBaseDevice& device, const juce::String& targetPath, int xmlType,
                                           const char* origin)
{
    // juce::File expects an absolute path and asserts in debug builds otherwise, so the text is
    // tested first. "panel.xml", for example, becomes an empty File instead of a path in the
    // current folder.
    const auto target = targetPath.isEmpty() || ! juce::File::isAbsolutePath (targetPath) ? juce::File()
                                                                                         : juce::File (targetPath);

    if (! saveDeviceFile (device, target, xmlType, origin))
        return false;

    // Reached only after a successful save, so a failed one leaves the modified mark alone.
    device.XsetModifiedState (false);
    return true;
}

void PanelDeviceSupport::addPanelEditorsInOrder (const XDravikBaseDevice& device, PanelTest isPanel, int editorTypeID,
                                                 juce::Component* parentComponent,
                                                 juce::OwnedArray<XBaseObject>& editors)
{
    // Asks for plain XBaseObject so that children of other classes still fill their place in the
    // order; isPanel sorts them out afterwards. With orders 0, 1 and 3 the list ends at the gap,
    // and the child with order 3 gets no editor.
    for (auto* panel : getPanelsInDisplayOrder<XBaseObject> (device))
        if (isPanel (*panel))
            if (auto editor = ContainerEditors::create (editorTypeID, parentComponent, *panel))
                editors.add (editor.release());
}

bool PanelDeviceSupport::addFirstPanelEditor (const XDravikBaseDevice& device, PanelTest isPanel, int editorTypeID,
                                              juce::Component* parentComponent,
                                              juce::OwnedArray<XBaseObject>& editors,
                                              const char* className, const char* panelNoun)
{
    int index = 0;
    auto* panel = device.XgetNextChild (index);

    // Looks at the first child alone: a panel behind a child of another kind is not searched for.
    if (panel == nullptr || ! isPanel (*panel))
    {
        XUtility::XlogMessageString (XUtility::XlogError, juce::String (className) + "::XcreateObjectEditor: Not able to obtain " + panelNoun + " for device");
        return false;
    }

    auto editor = ContainerEditors::create (editorTypeID, parentComponent, *panel);

    if (editor == nullptr)
        return false;

    // The OwnedArray takes over the editor, so release() must give it up here or it would be
    // deleted twice.
    editors.add (editor.release());
    return true;
}

std::unique_ptr<XBaseObject> PanelDeviceSupport::createChildPanelEditor (const XDravikBaseDevice& device, XBaseObject* child,
                                                                        PanelTest isPanel, int editorTypeID,
                                                                        juce::Component* parentComponent,
                                                                        const char* className)
{
    // The tests run from left to right: null is ruled out before child is dereferenced, and a
    // panel of another device fails at isChildOf().
    if (child != nullptr && isChildOf (device, *child) && isPanel (*child))
        return ContainerEditors::create (editorTypeID, parentComponent, *child);

    XUtility::XlogMessageString (XUtility::XlogError, juce::String (className) + "->XcreateObjectEditorForChild: Child not found!");
    return {};
}

XBaseObject* PanelDeviceSupport::addDefaultPanel (XDravikBaseDevice& device, int panelTypeID, PanelTest isPanel,
                                                  const std::function<bool (XNamedContainer&)>& setUp,
                                                  const char* className, const char* panelNoun)
{
    auto created = XBaseObject::XcreateObject (panelTypeID, &device);
    // Points into the object that created owns. A wrong class gives null here, and the object is
    // then destroyed with created when the function returns.
    auto* panel = created != nullptr && isPanel (*created) ? dynamic_cast<XNamedContainer*> (created.get()) : nullptr;

    // The set-up runs before the panel joins the device, so a refused panel never appears among
    // the children.
    if (panel == nullptr || ! setUp (*panel))
    {
        XUtility::XlogMessageString (XUtility::XlogError, juce::String (className) + "::XcreateDefaultChild: Error creating child " + panelNoun);
        return nullptr;
    }

    // Moving the pointer passes on ownership without moving the object. From here panel does not
    // own anything.
    device.XaddChild (std::move (created));
    return panel;
}

bool PanelDeviceSupport::nameFirstPage (XNamedContainer& panel)
{
    // Answers true because it serves as the setUp of addDefaultPanel(), where false would discard
    // the panel.
    panel.XsetName ("Page 1");
    return true;
}

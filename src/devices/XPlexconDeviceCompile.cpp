/*
 * Validates, compiles and pushes a device by handing its children and data to the steps that fit
 * its kind. XcompileDevice() checks mapping, definition and project, then fills the compiled data
 * members; XpushProjectToPhysicalDevice() reads those members, loads the unit and releases them,
 * so the compile has to come first. For the panel kinds the push does one thing more: it writes
 * the device file, reads it back and puts the bytes into the compiled object before loading.
 * Validation neither uses nor changes the compiled data.
 */
#include "devices/XPlexconDevice.h"

#include "compile/XSchematicContainer.h"
#include "containers/HalvoranDSPUnit.h"
#include "containers/XProjectContainer.h"
#include "devices/PanelDeviceSupport.h"
#include "devices/XDravikControlDevice.h"
#include "devices/XHalvoranDSPDevice.h"
#include "devices/XHalvoranMiniDevice.h"
#include "devices/XHalvoranSMDevice.h"
#include "foundation/XFileSaving.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlFileHeader.h"
#include "model/XHalvoranDeviceDefinition.h"
#include "model/XObjectXMLNames.h"

#include <cstring>

// The compile, validation and push roads of the console device: each kind
// runs the steps of the device class that owns it.

namespace
{
    // Rows of the message text table. Rows 68 and 70 are shown with the device name, row 71 with
    // an internal code.
    enum MessageRow
    {
        compiledDataMissingRow = 68,
        designNotSavedRow = 70,
        internalErrorRow = 71
    };

    // Builds one line: for "COM0001" it is the text of row 71, then COM0001, then a line break.
    // Callers append it, so earlier lines in the message stay.
    juce::String internalError (const char* code)
    {
        return XTextLookup::XgetInstance().XgetMessageText (internalErrorRow) + code + "\n";
    }

    // Climbs from the parent upwards and gives the nearest project, or null when the device is not
    // inside one. The object itself is not tested.
    XProjectContainer* findProject (const XBaseObject& object)
    {
        for (auto* parent = object.XgetParentObject(); parent != nullptr; parent = parent->XgetParentObject())
            if (auto* project = dynamic_cast<XProjectContainer*> (parent))
                return project;

        return nullptr;
    }

    // Both conditions are needed: a unit of another family does not count even when it is online.
    bool isOnlineCompactDevice (const DiscoveredDevice& device)
    {
        return device.getFamily() == DiscoveredDevice::Family::compactOrRack && device.XisDeviceOnline();
    }
}

/** What differs between the device files of the panel kinds. */
struct XPlexconDevice::PanelFile
{
    // Name of the work file that the push writes and reads back.
    const char* fileName;
    const char* element;
    // Goes into the file header; the touch, PC and rack control files share one type and the mini
    // panel has its own.
    int xmlType;
    // Becomes flag2 of the base save; true for touch and rack control, false for mini and PC.
    bool writerMode;
};

//==============================================================================
bool XPlexconDevice::XvalidateDevice (int& severity, juce::String& message)
{
    // Has to come before the kind is used: without a definition the kind is 0, which would pass at
    // the end.
    if (getDeviceDefinition() == nullptr)
    {
        message << internalError ("VAL0001");
        severity = 2;
        return false;
    }

    const auto kind = getKind();

    if (kind == dspKind)
        return XHalvoranDSPDevice::xpreCompileSchematics (*this, getSchematics(), severity, message);

    // The range test relies on the order of Kind, where 2 to 6 are the panel kinds and the site
    // manager. Kinds 0 and 7 also pass but leave the severity as the caller set it.
    if (kind >= touchKind && kind <= rackControlKind)
        severity = 0;

    return true;
}

void XPlexconDevice::XdeviceHook (const DeviceRemapTables& tables)
{
    // The mini panel is left out here; its controls meet the tables in xcompileMiniPanels() during
    // the compile.
    const auto kind = getKind();

    if (kind == touchKind || kind == pcKind || kind == rackControlKind)
        PanelDeviceSupport::remapPanelControls (*this, tables);
}

bool XPlexconDevice::XupdateFromPhysicalDevice (int, int)
{
    auto* physicalDevice = getMappedPhysicalDevice();

    // The order of the tests matters: a cast of a null pointer gives null, so XisDeviceOnline() is
    // not reached without a unit.
    return rereadCurrentValuesFromUnit (getKind() == dspKind && dynamic_cast<HalvoranDSPUnit*> (physicalDevice) != nullptr
                                        && physicalDevice->XisDeviceOnline());
}

//==============================================================================
bool XPlexconDevice::XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                                     juce::uint8& onlineState, int& syncState, juce::String& message, int& errorCode)
{
    auto* physicalDevice = getMappedPhysicalDevice();

    // An unmapped device is not a failure, so the answer is true and error code 1 marks the case.
    // The name, the online and sync states and the message stay as the caller set them.
    if (getMappedDeviceKey() == 0 || physicalDevice == nullptr)
    {
        mapped = false;
        errorCode = 1;
        return true;
    }

    // Set before the checks below, so that a compile that fails still reports which unit the
    // device is mapped to.
    mapped = true;
    mappedName = physicalDevice->XgetDeviceName();

    auto* project = findProject (*this);

    // The compile steps rely on this test: they take the project by reference, and compileDSP()
    // uses the definition without testing it again.
    if (getDeviceDefinition() == nullptr || project == nullptr)
    {
        message << internalError ("COM0001");
        errorCode = 2;
        return false;
    }

    const auto kind = getKind();

    if (kind == dspKind)
        return compileDSP (*physicalDevice, *project, syncState, onlineState, message, errorCode);

    // There is nothing to compile for these kinds. The return comes before the online test, so the
    // online state is not touched.
    if (kind == noKind || kind == rackDSPKind)
        return true;

    if (kind == siteManagerKind)
    {
        if (! compileSiteManager (tables, *project, message, errorCode))
        {
            // This line follows whatever the site manager compile has written, and code 2 replaces
            // its error code. A failed panel compile keeps its own message and code.
            message << internalError ("COM0001");
            errorCode = 2;
            return false;
        }
    }
    else if (! compilePanels (kind, tables, *physicalDevice, *project, mappedName, message, errorCode))
    {
        return false;
    }

    // The state is only raised to 1 and not reset to 0 for an offline unit, so the caller has to
    // give it a starting value. A DSP processor has returned earlier and handles the state in its
    // own compile.
    if (isOnlineCompactDevice (*physicalDevice))
        onlineState = 1;

    return true;
}

bool XPlexconDevice::compileDSP (DiscoveredDevice& physicalDevice, XProjectContainer& project, int& syncState,
                                 juce::uint8& onlineState, juce::String& message, int& errorCode)
{
    auto* unit = dynamic_cast<HalvoranDSPUnit*> (&physicalDevice);

    // Unlike the compact DSP device, a console mapped to another kind of unit
    // is an error, not an unmapped device.
    if (unit == nullptr || ! compiledDSP.prepare (getMappedDeviceKey(), project))
    {
        // Also drops the data of an earlier compile, which a later push could otherwise send
        // although this compile failed. For a wrong unit prepare() is not even called.
        compiledDSP.release();
        errorCode = 2;
        return false;
    }

    const auto schematics = getSchematics();

    // A design added after the load has not had the definition's family yet.
    if (auto* first = schematics.getFirst())
        first->XsetDSPTypeAndCoreCount (getDeviceDefinition()->XgetDSPDeviceType(), 1);

    // The console's presets are not compared: netlist and design decide.
    return XHalvoranDSPDevice::compileForUnit (*this, schematics, XgetName(), physicalDevice, compiledDSP, false,
                                               onlineState, syncState, errorCode, message);
}

bool XPlexconDevice::stillHoldsCompiledDesign()
{
    // The last argument is false as in compileDSP(). The two must agree, or a unit that matched at
    // the compile could be judged differently here.
    return getKind() == dspKind && XHalvoranDSPDevice::unitHolds (compiledDSP, getMappedPhysicalDevice(), false);
}

bool XPlexconDevice::compilePanels (int kind, const DeviceRemapTables& tables, DiscoveredDevice& physicalDevice,
                                    XProjectContainer& project, const juce::String& mappedName, juce::String& message,
                                    int& errorCode)
{
    const auto deviceKey = getMappedDeviceKey();

    if (kind == miniKind)
    {
        // The image and the schematic are made as a pair. The panel compile fills the image; the
        // schematic gets only its header now, and its content when pushPanelFile() has read the
        // device file back.
        miniImage = new XHalvoranMiniPanelConfig();
        miniImage->XsetDeviceID (deviceKey);
        panelSchematic = new XDSPTavrinSchematic();
        panelSchematic->XsetHeader (deviceKey, {}, project.XgetPowerOnPreset());

        if (XHalvoranMiniDevice::xcompileMiniPanels (tables, *this, mappedName, &physicalDevice, miniImage.get(),
                                                     errorCode, message))
            return true;

        // Both go together, since pushPanelFile() demands both and then reports the missing
        // compile.
        miniImage = nullptr;
        panelSchematic = nullptr;
        return false;
    }

    // Holds just the device key at this point; the device file is added by the push.
    panelConfiguration = new XHalvoranPanelConfig();
    panelConfiguration->XsetDeviceID (deviceKey);

    // A rack control panel has no picture list, and its push does not ask for one.
    if (kind != rackControlKind)
    {
        // Made before the condition below, which dereferences the list for a touch panel.
        panelImages = new XHalvoranPanelImageConfig();
        panelImages->XsetDeviceID (deviceKey);
        panelImages->XclearImages();
    }

    // The PC application takes no pictures: its image list stays empty.
    if (PanelDeviceSupport::remapPanelControls (*this, tables)
        && (kind != touchKind || PanelDeviceSupport::collectPanelImages (*this, *panelImages, errorCode, message)))
        return true;

    // Nothing half compiled is kept: a push after this failure stops with row 68 and sends
    // nothing.
    panelConfiguration = nullptr;
    panelImages = nullptr;
    return false;
}

bool XPlexconDevice::compileSiteManager (const DeviceRemapTables& tables, XProjectContainer& project,
                                         juce::String& message, int& errorCode)
{
    // The call gets both members to fill. The picture list is the member the touch and PC panels
    // use too, which works because a device has one kind at a time.
    if (XHalvoranSMDevice::compileSiteManagerFiles (*this, &project, tables, getMappedDeviceKey(), webFiles, panelImages,
                                                    errorCode, message))
        return true;

    webFiles = nullptr;
    panelImages = nullptr;
    return false;
}

//==============================================================================
bool XPlexconDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                                   bool skipDante, juce::String& message)
{
    auto* physicalDevice = getMappedPhysicalDevice();

    if (getMappedDeviceKey() == 0 || physicalDevice == nullptr)
    {
        // The early exits release as well, so data compiled for a former mapping does not wait for
        // a later push.
        releaseCompiledData();
        message << PanelDeviceSupport::notMappedMessage (XgetName());
        return false;
    }

    if (getDeviceDefinition() == nullptr)
    {
        releaseCompiledData();
        message << internalError ("PSH0001");
        return false;
    }

    // Starts as true so that kinds 0 and 7, which load nothing, still go on to the base push.
    bool loaded = true;

    switch (getKind())
    {
        case dspKind:
            // The loader gets plain pointers that this device still owns during the call, so the
            // release has to stay after the switch.
            loaded = XHalvoranDSPDevice::xloadDSPDataToDevice (XgetName(), getSchematics(), physicalDevice,
                                                               compiledDSP.netlist.get(), compiledDSP.presets.get(),
                                                               compiledDSP.design.get(),
                                                               compiledDSP.thirdPartyData.get(), pushedDevices,
                                                               fullLoad, message);
            break;

        case touchKind:
        case miniKind:
        case pcKind:
        case rackControlKind:
            loaded = pushPanelFile (getKind(), *physicalDevice, pushedDevices, message);
            break;

        case siteManagerKind:
            loaded = pushSiteManager (*physicalDevice, pushedDevices, message);
            break;

        default:
            break;
    }

    // A queued load holds its own references: the next push needs a new compile.
    releaseCompiledData();

    // Tested after the release, so a failed load gives up its data too; it also ends the push
    // before the base part.
    if (! loaded)
        return false;

    return XHalvoranBaseDevice::XpushProjectToPhysicalDevice (pushedDevices, fullLoad, skipDante, message);
}

bool XPlexconDevice::pushSiteManager (DiscoveredDevice& physicalDevice, juce::Array<DiscoveredDevice*>& pushedDevices,
                                      juce::String& message)
{
    // compileSiteManager() leaves either both or neither, so a null here means that no successful
    // compile came before.
    if (webFiles == nullptr || panelImages == nullptr)
    {
        message << PanelDeviceSupport::rowMessage (compiledDataMissingRow, XgetName());
        return false;
    }

    // Looked up among the children at each push, because the compile keeps no pointer to it.
    auto* webServer = XHalvoranSMDevice::findWebServerContainer (*this);

    if (webServer == nullptr)
    {
        message << "Error getting web server config container";
        return false;
    }

    // The files of the compile reach the unit as a site manager's do.
    return XHalvoranSMDevice::xloadWebFiles (XgetName(), &physicalDevice, *webServer, webFiles.get(), panelImages.get(),
                                             pushedDevices, message);
}

bool XPlexconDevice::pushPanelFile (int kind, DiscoveredDevice& physicalDevice,
                                    juce::Array<DiscoveredDevice*>& pushedDevices, juce::String& message)
{
    using namespace XObjectXMLNames::Elements;
    namespace Types = XUtility::XXmlType;

    // Picks the file by kind: a touch panel writes PanelDevice.xml in writer mode, a PC panel
    // PCPanelDevice.xml without it, both with the same header type. The last choice serves any
    // kind not named before it, so only the four panel kinds may come in.
    const PanelFile panelFile = kind == touchKind ? PanelFile { "PanelDevice.xml", plexpadTouchDevice, Types::panelDesign, true }
                              : kind == miniKind  ? PanelFile { "PanelSchematic.xml", plexpadMiniDevice, Types::miniPanelDesign, false }
                              : kind == pcKind    ? PanelFile { "PCPanelDevice.xml", plexpadPCDevice, Types::panelDesign, false }
                                                  : PanelFile { "DravikControlDevice.xml", dravikControlDevice, Types::panelDesign, true };
    const auto deviceName = XgetName();
    // Mirrors what compilePanels() leaves: two objects for mini, touch and PC, one for rack
    // control. A change there has to be made here as well, since the code below dereferences these
    // pointers.
    const bool compiled = kind == miniKind ? (miniImage != nullptr && panelSchematic != nullptr)
                        : kind == rackControlKind ? panelConfiguration != nullptr
                                                  : (panelConfiguration != nullptr && panelImages != nullptr);

    if (! compiled)
    {
        message << PanelDeviceSupport::rowMessage (compiledDataMissingRow, deviceName);
        return false;
    }

    juce::MemoryBlock bytes;
    // The callback writes the file to the path it is given, and bytes receives the content read
    // back. The result tells how far this got.
    const auto made = PanelDeviceSupport::makeDeviceFile (PanelDeviceSupport::getWorkFile (getMappedDeviceKey(),
                                                                                           panelFile.fileName),
                                                          [&] (const juce::String& path)
                                                          {
                                                              return savePanelFile (juce::File (path), panelFile);
                                                          },
                                                          bytes);

    // An unwritten file cannot be read back either.
    if (made == PanelDeviceSupport::DeviceFileResult::notSaved)
        message << PanelDeviceSupport::rowMessage (designNotSavedRow, deviceName);

    // A file that could not be saved thus gives two lines, row 70 and then row 68; one that was
    // saved but not read gives row 68 alone.
    if (made != PanelDeviceSupport::DeviceFileResult::read)
    {
        message << PanelDeviceSupport::rowMessage (compiledDataMissingRow, deviceName);
        return false;
    }

    if (kind == miniKind)
    {
        // The buffer is asked for in exactly the size of the file, and the whole file is copied
        // into it.
        if (auto* buffer = panelSchematic->XallocateDataBuffer (bytes.getSize()))
            memcpy (buffer, bytes.getData(), bytes.getSize());

        // Has to follow the copy, so that the hash belongs to the new content.
        panelSchematic->XgenerateHash();
        return XHalvoranMiniDevice::xloadMiniPanelToDevice (deviceName, &physicalDevice, miniImage.get(),
                                                            panelSchematic.get(), pushedDevices, message);
    }

    // Completes the configuration, which has carried only the device key since the compile.
    PanelDeviceSupport::setDeviceFile (*panelConfiguration, bytes);

    // Leaves before the picture list is used, because a rack control panel has none.
    if (kind == rackControlKind)
        return XDravikControlDevice::xloadPanelConfigToDevice (deviceName, &physicalDevice, panelConfiguration.get(),
                                                               pushedDevices, message);

    // Only touch and PC are left here, so a choice between two units is enough.
    const auto unit = kind == touchKind ? DiscoveredDevice::PanelUnit::halvoranTouch
                                        : DiscoveredDevice::PanelUnit::halvoranPC;
    return PanelDeviceSupport::loadPanelConfigWithImages (unit, deviceName, &physicalDevice, panelConfiguration.get(),
                                                          panelImages.get(), pushedDevices, message);
}

bool XPlexconDevice::savePanelFile (const juce::File& target, const PanelFile& panelFile) const
{
    // Panels may carry passwords: the file is its owner's alone. A work file of
    // the folder the application owns: a link in its place is replaced, never
    // written through.
    const auto ownedFolder = XSystemSettings::XgetSystemSettings().getOwnedFolderFor (target);
    return XUtility::saveOwnedFile (ownedFolder, target, [&] (juce::OutputStream& stream)
    {
        // Header, element and footer in this order make the document. The chain stops at the first
        // write that fails, and the false result tells saveOwnedFile() about it.
        return XUtility::XwriteXMLFileHeader (stream, panelFile.xmlType)
            && xwritePanelDeviceElement (stream, panelFile.element, panelFile.writerMode)
            && XUtility::XwriteXMLFileFooter (stream);
    }, true);
}

#pragma once

#include "containers/DiscoveredDevice.h"
#include "model/DeviceRemapTables.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace juce { class Component; }

class XBaseContainer;
class XBaseObject;
class XDravikBaseDevice;
class XNamedContainer;

/**
    What the panel devices (rack control, wall, touch, PC and mini panel
    devices) share: their work files, the writer of their device file, the
    message lines of their compile and push, the re-addressing of their panel
    controls, the generic protocols those controls use and the collection of
    panel images.

    Free functions on the caller's objects; message thread, like the devices.
    Failures are false answers; the writer logs its own lines.
*/
namespace PanelDeviceSupport
{
    /** The application data folder, "/", the key as a signed decimal, "temp_"
        and the name: a work file of one mapped device's push. */
    juce::File getWorkFile (juce::uint64 deviceKey, const juce::String& fileName);

    /** Whose a device file is: a push's work file is the application's own,
        written as a file of the folder the application owns
        (XSystemSettings::getOwnedFolderFor, XUtility::saveOwnedFile: a link
        in its place is replaced, never written through, a linked folder on
        the way fails the save); an export goes where the
        user chose, through the user's links (XUtility::XsaveFileAtomically). */
    enum class Destination
    {
        workFile,
        userChoice
    };

    /** Writes the device file to the target as a push's work file: the common
        header of the XML type, the device's element, the common footer. The
        file is saved atomically and readable by its owner alone, since device
        elements may carry panel passwords. Failures log the class and
        operation given, ": " and "Error creating temp file", "Error writing
        header", "Error writing panel XML", "Error writing footer" or "Error
        copying temp file". */
    bool saveDeviceFile (const XBaseObject& device, const juce::File& target, int xmlType, const char* origin);

    /** saveDeviceFile with another body between header and footer, to either
        destination; a body that fails is logged as "Error writing panel XML". */
    bool saveFramedFile (const juce::File& target, Destination destination, int xmlType, const char* origin,
                         const std::function<bool (juce::OutputStream&)>& writeBody);

    /** The whole file into a block; false when it cannot be opened or read. */
    bool readWholeFile (const juce::File& file, juce::MemoryBlock& bytes);

    enum class DeviceFileResult
    {
        read,
        notSaved,
        notRead
    };

    /** A push's device file: an old work file is deleted, the device's writer
        saves the work file, its bytes are read, and the work file is deleted
        again whatever happened. */
    DeviceFileResult makeDeviceFile (const juce::File& workFile, const std::function<bool (const juce::String&)>& save,
                                     juce::MemoryBlock& bytes);

    /** makeDeviceFile for a push: when it fails, the message gets the row
        given (the writer refused) or row 68 (the file could not be read),
        followed by the device name, and the answer is false. */
    bool makePushDeviceFile (const juce::File& workFile, const std::function<bool (const juce::String&)>& save,
                             int notSavedRow, const juce::String& deviceName, juce::MemoryBlock& bytes,
                             juce::String& message);

    /** The bytes as the configuration's device file, and its hash. */
    void setDeviceFile (XHalvoranPanelConfig& configuration, const juce::MemoryBlock& bytes);

    /** The load step of the touch and PC panel devices: the unit must be of
        the kind (else the not-mapped message), configuration and image list
        must exist (else row 68); the unit joins the pushed devices, the hash
        is made, and a refused load adds row 75. */
    bool loadPanelConfigWithImages (DiscoveredDevice::PanelUnit unit, const juce::String& deviceName,
                                    DiscoveredDevice* physicalDevice, XHalvoranPanelConfig* configuration,
                                    XHalvoranPanelImageConfig* images, juce::Array<DiscoveredDevice*>& pushedDevices,
                                    juce::String& message);

    /** The push of a touch or PC panel: the device file the save writes into
        the work file becomes a fresh panel configuration, which goes with the
        image list to the unit. The image list is released either way (a
        queued transfer holds its own references). False with the message
        makePushDeviceFile or loadPanelConfigWithImages gives. */
    bool pushPanelConfiguration (DiscoveredDevice::PanelUnit unit, DiscoveredDevice* physicalDevice,
                                 juce::uint64 deviceKey, const juce::String& deviceName, const juce::String& workFileName,
                                 const std::function<bool (const juce::String&)>& save, int notSavedRow,
                                 XHalvoranPanelImageConfig::Ptr& images, juce::Array<DiscoveredDevice*>& pushedDevices,
                                 juce::String& message);

    /** Message rows 12 and 15 around the device name, the way to map it
        (message row 434), then a line feed. */
    juce::String notMappedMessage (const juce::String& deviceName);

    /** A message row directly followed by the device name and a line feed. */
    juce::String rowMessage (int row, const juce::String& deviceName);

    /** Re-addresses the controls of every control panel among the children,
        in child order; false at the first panel that refuses. */
    bool remapPanelControls (const XBaseContainer& device, const DeviceRemapTables& tables);

    /** The generic protocols the controls of the control panels among the
        children use, once each, in first-seen order. */
    juce::Array<int> collectGenericProtocolIDs (const XBaseContainer& device);

    /** Writes the generic-protocol file of the protocols to the work file (a
        file of its folder: no link followed), reads it into the
        configuration's protocol buffer and deletes it. What cannot be written
        or read leaves the buffer empty (or partial). */
    void attachGenericProtocolFile (const juce::Array<int>& protocolIDs, const juce::File& workFile,
                                    XHalvoranPanelConfig& configuration);

    /** Empties the configuration's protocol buffer, then attaches the
        generic-protocol file of the protocols the device's panel controls
        use, through the device's "ControlGenericProtocol.xml" work file; no
        file when they use none. */
    void attachGenericProtocols (const XBaseContainer& device, juce::uint64 deviceKey,
                                 XHalvoranPanelConfig& configuration);

    /** Registers the background images of the control panels among the
        children and the pictures of their items with the image list, in
        child order; false at the first item that refuses. */
    bool collectPanelImages (const XBaseContainer& device, XHalvoranPanelImageConfig& images,
                             int& errorCode, juce::String& message);

    /** The panels of the class among the children, in display
        order 0, 1, 2, ... up to the first order no child has. */
    template <typename PanelType>
    juce::Array<PanelType*> getPanelsInDisplayOrder (const XBaseContainer& device);

    //==============================================================================
    /** Tells a device's own panels from its other children. */
    using PanelTest = bool (*) (const XBaseObject&);

    template <typename PanelType>
    bool isPanelOf (const XBaseObject& object)  { return dynamic_cast<const PanelType*> (&object) != nullptr; }

    /** saveDeviceFile to the target path when it is absolute (otherwise where
        saveDeviceFile writes without a target); clears the device's modified
        state on success. */
    bool saveDeviceFileAt (XDravikBaseDevice& device, const juce::String& targetPath, int xmlType, const char* origin);

    /** One editor of the type per panel, in display order. */
    void addPanelEditorsInOrder (const XDravikBaseDevice& device, PanelTest isPanel, int editorTypeID,
                                 juce::Component* parentComponent, juce::OwnedArray<XBaseObject>& editors);

    /** The editor of the type for the device's first child, which must be a
        panel; false, logged as "<className>::XcreateObjectEditor: Not able to
        obtain <panelNoun> for device", when it is none, false when the editor
        cannot be made. */
    bool addFirstPanelEditor (const XDravikBaseDevice& device, PanelTest isPanel, int editorTypeID,
                              juce::Component* parentComponent, juce::OwnedArray<XBaseObject>& editors,
                              const char* className, const char* panelNoun);

    /** The editor of the type for a panel among the device's children; null,
        logged as "<className>->XcreateObjectEditorForChild: Child not found!",
        for anything else. */
    std::unique_ptr<XBaseObject> createChildPanelEditor (const XDravikBaseDevice& device, XBaseObject* child,
                                                         PanelTest isPanel, int editorTypeID,
                                                         juce::Component* parentComponent, const char* className);

    /** Makes a panel of the type, lets the set-up fill it in and adds it to
        the device; null, logged as "<className>::XcreateDefaultChild: Error
        creating child <panelNoun>", when the factory makes no panel or the
        set-up refuses. */
    XBaseObject* addDefaultPanel (XDravikBaseDevice& device, int panelTypeID, PanelTest isPanel,
                                  const std::function<bool (XNamedContainer&)>& setUp,
                                  const char* className, const char* panelNoun);

    /** The set-up of a multi-page device's first panel: "Page 1". */
    bool nameFirstPage (XNamedContainer& panel);
}

//==============================================================================
#include "containers/XBaseContainer.h"

template <typename PanelType>
juce::Array<PanelType*> PanelDeviceSupport::getPanelsInDisplayOrder (const XBaseContainer& device)
{
    juce::Array<PanelType*> panels;

    for (int order = 0;; ++order)
    {
        XBaseObject* found = nullptr;
        int index = 0;

        while (auto* child = device.XgetNextChild (index))
        {
            if (child->XgetDisplayOrder() == order)
            {
                found = child;
                break;
            }
        }

        if (found == nullptr)
            return panels;

        if (auto* panel = dynamic_cast<PanelType*> (found))
            panels.add (panel);
    }
}

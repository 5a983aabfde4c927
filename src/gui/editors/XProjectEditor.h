#pragma once

#include "containers/DeviceCompileResult.h"
#include "gui/editors/XDocumentEditor.h"
#include "proxies/XPhysicalDeviceManager.h"

class XProjectPresetContainer;

/**
    The document editor of a project's system view. It takes devices (drag
    kind 1) and system components (kind 2) dropped from the component
    library, completes them (points from the definition, a device's default
    child) and offers a new card-configurable rack device the "Device Option
    Configuration" dialog (result 2), after which the user is reminded to
    re-connect the cards in the schematic.

    It also carries the project passes the project editor panel runs before
    going online. Each needs the edited container to be the project; without
    it a pass appends "\nCannot locate project! Please retry!" to the
    caller's message and fails (code 2 where the pass has a code).

    Listens to the project's change broadcasts while it lives (the title
    block shows the project's texts), and to the physical-device registry:
    a device heard of only after the project opened is mapped to the project
    devices saved as mapped to it. Message thread only.
*/
class XProjectEditor : public XDocumentEditor,
                       private juce::ChangeListener,
                       private XPhysicalDeviceListener
{
public:
    static constexpr int deviceKind = 1;
    static constexpr int systemComponentKind = 2;
    static constexpr int presetDropKind = 8;

    /** The result identifier of the card configuration dialog. */
    static constexpr int cardConfigResult = 2;

    /** Zoomable; registers with the project it edits. */
    explicit XProjectEditor (XBaseContainer* containerToEdit);
    ~XProjectEditor() override;

    //==============================================================================
    /** Rebuilds a device's or system component's points from its definition
        (a device without children gets its default child), then the canvas
        placement; false, logged, with no object or no container. */
    bool XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>& object) override;

    /** Results 2 and 3 leave the registry and refresh the sheet; 2 also tells
        the user that the device was created. Others: the document editor's. */
    void XmodalDialogResultCallback (int resultId, int modalResult) override;

    //==============================================================================
    // The project passes.

    /** When enabled, reads current values back from the devices; false only
        when that fails or there is no project (no message then). */
    bool XcollectDeviceData (bool enabled, int& level, juce::String& message);

    /** Ends every generic-protocol registration; code 0. */
    bool XclearGenericProtocolProcessing (int& code, juce::String& message);

    /** Checks the mapped devices before a push. */
    bool XcheckDeviceChannelFlags (int& level, juce::String& message);

    /** Writes the control schematic and compiles every device (one pass in
        the project); true only when all of it succeeded, else code 2 (the
        compile's own lines are in the message). */
    bool XcompileProject (juce::Array<DeviceCompileResult>& results, juce::String& message, int& level, int& code);

    /** The project's preset container, or null. */
    XProjectPresetContainer* XgetPresetContainer() const;

    //==============================================================================
    // Drag-and-drop target: kinds 1, 2 and 8 while the structure may change.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override     { repaint(); }

    void XphysicalDeviceAdded (XPhysicalDevice* device) override;
    void XphysicalDeviceRemoved (XPhysicalDevice*) override             {}
    void XphysicalDeviceUpdated (XPhysicalDevice*) override             {}

    /** The edited container when it is the project, else null. */
    XProjectContainer* getEditedProject() const;

    void openCardConfiguration (XBaseObject& device);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XProjectEditor)
};

#pragma once

#include "gui/editors/XDocumentEditor.h"

class XCardConnectivityComponent;
class XDSPModuleComponent;
class XSchematicContainer;

/**
    The document editor of a device's DSP schematic (XSchematicContainer).
    It takes DSP modules (drag kind 4) and system components (kind 2) from
    the component library and guards the schematic's rules when a module is
    dropped or pasted:

    - a fixed-architecture device takes no module and loses none (message 381);
    - a module the device's processor or sampling rate does not run is placed
      all the same, marked unsupported, after a warning naming the device's
      physical model or the rate;
    - a module type may be limited per core and in total: one more than the
      limit is refused (a limit that works out at 0 means no limit);
    - a module whose definition excludes a module type already placed is refused.

    Changing the sampling rate (row 43) first asks whether to drop the option
    cards that cannot run at the new rate, and a card slot (rows 113 to 136)
    that would break the device's analog limits is refused with a warning.

    Before it lays out its children it fits the document to them and to its
    own size, so a schematic loaded without a stored size does not put its
    cards off the sheet. The user sees every refusal in a message box; the
    schematic is left as it was. Message thread only.
*/
class XSchematicEditor : public XDocumentEditor
{
public:
    static constexpr int systemComponentKind = 2;
    static constexpr int moduleKind = 4;
    static constexpr int presetDropKind = 8;

    /** Zoomable; no device texts yet. */
    explicit XSchematicEditor (XBaseContainer* containerToEdit);

    //==============================================================================
    /** Keeps the device's physical model and processor name. A device whose
        definition is marked fixed architecture makes the schematic offer
        nothing from the library (library kind 0); the sheet is refreshed. */
    void XsetDeviceModelTexts (const juce::String& physicalModel, const juce::String& processorName);

    const juce::String& getPhysicalModel() const noexcept   { return physicalModel; }
    const juce::String& getProcessorName() const noexcept   { return processorName; }

    /** Whether the device (by its physical model) has a fixed architecture. */
    bool isFixedArchitecture() const;

    /** The edited container as a schematic, or null. */
    XSchematicContainer* getSchematic() const;

    //==============================================================================
    /** Fits the document to its children and to the editor's size, then lays them out. */
    bool XinstantiateContainerGUIComponent() override;

    /** Checks a DSP module against the schematic's rules (see the class
        note), then the canvas placement of every object; false, with the
        user told, when a rule refuses it; false, logged, with no object or
        no container. */
    bool XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>& object) override;

    /** A fixed-architecture device deletes nothing (message 381). */
    void XguiDeleteSelectionRequestHandler() override;

    /** Rows 43 (sampling rate, 1-based) and 113 to 136 (card slots) are
        checked first; then the document editor's handling. After a rate
        change the modules are validated again and the problems shown. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    //==============================================================================
    // Drag-and-drop target: kinds 2, 4 and 8 while the structure may change.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    XCardConnectivityComponent* getCardOwner() const;
    bool admitsModule (XDSPModuleComponent& module, XSchematicContainer& schematic);
    bool acceptsSamplingRate (int rateIndex);
    bool acceptsCardSlot (int slot, const juce::var& value);

    juce::String physicalModel;
    juce::String processorName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSchematicEditor)
};

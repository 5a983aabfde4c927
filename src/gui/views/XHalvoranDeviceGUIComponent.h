#pragma once

#include "gui/canvas/PresetSlotMenu.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "gui/widgets/XModalDialogResultListener.h"

class XDSPBaseDevice;
class XProjectContainer;

/**
    The system-view block of a compact-family device (and, through the rack
    families, of a rack DSP device). In design mode its popup menu offers,
    for a DSP device:

    - "Copy Device Values to Preset ..." (a device in a project): one item
      per named project preset slot below the device's slot count (70 for
      DSP type 0, else 200), ticked where the device holds values, then
      "Create New Preset ..." while a slot is free; and "Remove from Current
      Preset", enabled while the current preset holds values of the device;
    - for DSP type 0, the removal of all its third-party control entries,
      with their count;
    - the design import from a file or from a physical device of its model,
      and the design export to a file, as the device's definition allows;

    then the "Map Physical Device ..." submenu (the physical devices of its
    model; a rack processor whose installed option cards cannot run the
    design is marked with the card warning, and mapping to it opens the
    card-conflict warning dialog) and the base items.

    The import from a physical device asks which one in the selection
    dialog; an online compact or rack DSP processor writes the design it
    holds into "temp_" + key + "_Schematic.xml" in the application data
    folder, which the device imports and which is deleted afterwards,
    whether the import worked or not. Preset requests go to the listeners; the
    design file services are the device's own. A fixed-architecture device
    takes no design file that lacks the design signature, and since that
    signature is defined nowhere it takes none.

    Made by the factory (GUI type 400001) with the project device as its
    model. Message thread only.
*/
class XHalvoranDeviceGUIComponent : public XDeviceGUIComponent,
                                    public XModalDialogResultListener
{
public:
    static constexpr int typeID = 400001;

    /** Items of its own, beside the base's. */
    enum Item
    {
        removeFromCurrentPresetItem = 50,
        removeThirdPartyControlsItem = 51,
        importDesignFromFileItem = 53,
        importFromPhysicalDeviceItem = 54,
        exportDesignToFileItem = 55,
        firstPresetItem = PresetSlotMenu::firstSlotItem,
        newPresetItem = PresetSlotMenu::newPresetItem
    };

    /** The result ids of the dialogs it launches. */
    enum DialogResult
    {
        newPresetResult = 1,
        physicalDeviceChosenResult = 2,
        designImportedResult = 3
    };

    explicit XHalvoranDeviceGUIComponent (XComponent* dataModel);
    ~XHalvoranDeviceGUIComponent() override;

    /** Nothing in operating mode; otherwise the items above, then the base's. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;

    /** Carries out an item of the last menu built; others go to the base. */
    void XperformPopupAction (int itemID) override;

    /** A new preset takes the device's values; a chosen physical device's
        design is imported; a finished design import is reported. */
    void XmodalDialogResultCallback (int resultID, int value) override;

    /** The DSP device's current values into the preset; false, logged, without one. */
    virtual bool XcopyValueToPreset (int preset);

    /** The DSP device's values out of the preset; false, logged, without one. */
    virtual bool XremovePreset (int preset);

    /** The number of preset slots the device offers: 70 for DSP type 0, else 200. */
    int presetSlotCount() const;

protected:
    /** The model as a DSP device when it says it is one, or null. */
    XDSPBaseDevice* getDSPModel() const;

    /** The project the device belongs to, or null. */
    XProjectContainer* findProject() const;

    /** The family name its log lines carry. */
    virtual juce::String familyName() const  { return "XHalvoranDeviceGUIComponent"; }

    /** A rack processor with configurable cards must carry cards compatible
        with the design's slot cards (when the design's slots are
        configurable) and its Dante card; any other device passes. */
    bool candidateCardsMatch (const DiscoveredDevice& candidate) const override;

private:
    void addPresetItems (juce::PopupMenu& menu, XDSPBaseDevice& dsp);
    void addThirdPartyItem (juce::PopupMenu& menu, XDSPBaseDevice& dsp);
    void addDesignItems (juce::PopupMenu& menu, XBaseDevice& device);
    juce::Array<juce::uint64> devicesOfModel (const XBaseDevice& device) const;

    void openNewPresetDialog();
    void removeFromCurrentPreset();
    void removeThirdPartyControls();
    void importDesignFromFile();
    void chooseDeviceToImportFrom();
    void importDesignFromPhysicalDevice (int candidateIndex);
    /** Opens the device's design, imports the file into it and shows the imported design. */
    void importShowingTheDesign (XDSPBaseDevice& dsp, const juce::File& file, int importedTextRow);
    void performMapping (int itemID);
    void exportDesignToFile();
    int currentPreset() const;

    juce::Array<juce::uint64> importCandidates;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranDeviceGUIComponent)
};

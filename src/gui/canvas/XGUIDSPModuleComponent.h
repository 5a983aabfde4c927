#pragma once

#include "gui/canvas/PresetSlotMenu.h"
#include "gui/canvas/XGUIConnectivityComponent.h"
#include "gui/widgets/XModalDialogResultListener.h"

class XDSPModuleComponent;
class XProjectContainer;

/**
    The block of a DSP module on a device's schematic: a dark grey body
    (dark red, translucent, while the device checks mark the module invalid),
    its pins, and in design mode a red dot while the module is marked.

    Its menu (design mode, a DSP module model) saves the module's values to
    a named project preset or a new one, removes them from the current
    preset, removes the module's third-party entries (compact devices),
    copies, pastes and resets its parameters, exports and imports them as a
    "*.dspxml" parameter file, and offers copy, delete and the stacking
    order. Preset and selection requests go to the listeners (the editor);
    a paste, a reset, an import and a coefficient load are one undo step each.

    A coefficient loader takes its FIR coefficients from a file chosen after
    row 177 of the property sheet, at most the taps its FIR size allows.

    Compact devices (DSP type 0) keep 70 presets, the others 200. Message
    thread only; a model of another class draws as the base and offers no
    DSP items.
*/
class XGUIDSPModuleComponent : public XGUIModuleConnectivityComponent,
                               public XModalDialogResultListener
{
public:
    /** Property row of the FIR coefficient file. */
    static constexpr int loadCoefficientsProperty = 177;

    enum PopupItem
    {
        deleteItem = 40,
        copyItem = 41,
        moveToTopItem = 42,
        moveToBackItem = 43,
        removeFromCurrentPresetItem = 80,
        removeThirdPartyItem = 81,
        copyParametersItem = 82,
        pasteParametersItem = 83,
        resetParametersItem = 84,
        exportParametersItem = 85,
        importParametersItem = 86,
        firstPresetItem = PresetSlotMenu::firstSlotItem,
        lastPresetItem = 399,
        newPresetItem = PresetSlotMenu::newPresetItem
    };

    /** The result identifier of the new-preset dialog. */
    static constexpr int newPresetResult = 1;

    explicit XGUIDSPModuleComponent (XComponent* dataModel);

    /** Leaves the dialog results. */
    ~XGUIDSPModuleComponent() override;

    /** The connectivity initialisation; white labels, black border, grey body. */
    void XobjectInitialize() override;

    /** The model's answer; row 177 then loads FIR coefficients. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    bool XbuildPopupMenu (juce::PopupMenu& menu) override;
    void XperformPopupAction (int itemID) override;

    /** The connectivity refresh, then the model's DSP type. */
    void XobtainDataFromModel() override;

    void paint (juce::Graphics& g) override;

    /** The new preset's slot, when one was made, gets the module's values. */
    void XmodalDialogResultCallback (int resultID, int value) override;

    virtual bool XcanDelete() const     { return true; }
    virtual bool XcanCopy() const       { return true; }

    //==============================================================================
    /** The editor's answer to a preset request: stores the current values
        as preset n; false, logged, for a model that is no DSP module. */
    bool XcopyValueToPreset (juce::uint16 presetIndex);

    /** Deletes the module's values of preset n (below 200; later slots
        change nothing); true, or false, logged, for a model that is no DSP
        module. */
    bool XremovePreset (juce::uint16 presetIndex);

    int getDSPType() const noexcept                     { return dspType; }

protected:
    /** The model as a DSP module, or null. */
    XDSPModuleComponent* getDSPModel() const;

    /** The body keeps the fill a subclass chose. */
    void keepFillColour() noexcept                      { fixedFillColour = true; }

private:
    int presetSlotCount() const noexcept                { return dspType != 0 ? 200 : 70; }
    XProjectContainer* findProject() const;
    bool hasSingleSelection();
    void addPresetItems (juce::PopupMenu& menu, XDSPModuleComponent& module);
    void addThirdPartyItem (juce::PopupMenu& menu, XDSPModuleComponent& module);
    void addParameterItems (juce::PopupMenu& menu, XDSPModuleComponent& module);
    void addDesignItems (juce::PopupMenu& menu);
    void removeFromCurrentPreset();
    void removeThirdPartyEntries (XDSPModuleComponent& module);
    void copyParameters (XDSPModuleComponent& module);
    void pasteParameters (XDSPModuleComponent& module);
    void exportParameters (XDSPModuleComponent& module);
    void importParameters (XDSPModuleComponent& module);
    void openNewPresetDialog();
    void loadFIRCoefficients (XDSPModuleComponent& module);

    int dspType = 0;
    bool fixedFillColour = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIDSPModuleComponent)
};

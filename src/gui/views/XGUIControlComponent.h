#pragma once

#include "gui/canvas/XGUIDragableComponent.h"
#include "gui/views/ControlOverlays.h"
#include "gui/widgets/XModalDialogResultListener.h"
#include "panels/XControlComponentListener.h"

#include <memory>

class XBaseDevice;
class XCompilableComponent;
class XControlBaseComponent;
class XProjectContainer;

/**
    The base of every panel widget that shows a control (dial, button, meter,
    LED, graph, text box, preset, CAN, mini-panel and wall-panel widgets): the
    on-canvas partner of one XControlBaseComponent.

    The widget never talks to a device. A gesture becomes a value the
    subclass computes inside [getEffectiveMinimum, getEffectiveMaximum] and
    hands to the model (XControlBaseComponent::XupdateNetworkDSPValue); the
    model answers with XcontrolValueChanged, on which the base repaints and
    subclasses refresh what they show. A read-only widget takes no action.

    The base keeps from the model its effective limits and step, its
    configured VALUE and whether it is read-only (NON_CONTROLLABLE, or a
    third-party or generic binding connected to a module), and takes the
    model's smallest size as its minimum, so that it draws an item at the
    size a web page shows it; it re-reads them on XobjectInitialize,
    XobtainDataFromModel and every status change.

    Three overlays (XControlSelectThumb) cover the widget when needed: the
    blocking veil while the control cannot be operated (operating mode, the
    model not operable), the design overlay in design mode (where widgets
    are dropped onto it to bind their parameters, as one undo step) and the
    selection wash while selected. XrebuildControlChildren brings them above
    the subclass's children.

    A press that operates the widget, on the widget or on any of its child
    controls (a thumb, an option box, a value label, a button), tells the
    listeners (XguiOperateModePressHandler), and so does each subclass where
    the user enters a value by keys (announceOperating): the display ends a
    selection of other components.

    The popup offers, in operating mode and while the model edits the
    project offline, the module preset items and the third-party control
    name items, and in operating mode, while the native control string
    setting is on, "Display Native Control String ..." (the device commands
    the control sends); in design mode copy, delete and the stacking order. Dialogs
    open through XCanvasDialogLauncher and answer through
    XModalDialogResultListener.

    A model that is not an XControlBaseComponent leaves the widget inert:
    an empty popup, drops refused, no overlay driven by it. Message thread
    only.
*/
class XGUIControlComponent : public XGUIDragableComponent,
                             public XControlComponentListener,
                             public XModalDialogResultListener
{
public:
    /** Registers with a control model. */
    explicit XGUIControlComponent (XComponent* dataModel);

    /** Unregisters from the model and from the dialog results. */
    ~XGUIControlComponent() override;

    //==============================================================================
    /** Caches the model's limits, step, VALUE and read-only state, runs the
        sizable initialisation, then clears the label height and the value
        last shown. */
    void XobjectInitialize() override;

    /** Shows the blocking overlay in operating mode when the model cannot be
        operated, the design overlay in design mode; then re-reads the model
        and takes its bounds. */
    void XrefreshFromDataModel() override;

    /** Nothing when the mode is unchanged; operating mode takes the design
        overlay away, design mode shows it. */
    void XsetOperatingMode (int mode, int isEditable) override;

    /** The sizable selection, then the selection overlay shown or removed. */
    void XsetSelected (bool shouldBeSelected) override;

    /** Taken only in operating mode. */
    void XsetHighlighted (bool shouldBeHighlighted) override;

    /** The widget's popup (see the class comment); false when it is empty. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;
    void XperformPopupAction (int itemID) override;

    /** The cached model values, then the sizable part. */
    void XobtainDataFromModel() override;

    //==============================================================================
    /** Subclasses build their child controls here and call the base at the
        end: it brings the existing overlays to the front (blocking in
        operating mode, design in design mode, selection while selected). */
    virtual void XrebuildControlChildren();

    /** Whether a drag (the description of a juce drag) can be dropped to
        bind: a kind-7 list of control widgets with control models, each
        bound to this model's first parameter (or either unbound), onto a
        model that is not NON_CONTROLLABLE. */
    virtual bool XisInterestedInControlDrop (const juce::var& dragDescription);

    /** Merges the dragged widgets' parameters into this model (duplicates
        skipped) as one undo step, then asks the listeners to select this
        widget alone. Once the model holds 32 parameters a warning shows and
        no more are taken. False, with nothing merged, for a model whose
        kind takes no merged parameters (third party). */
    virtual bool XcontrolItemDropped (const juce::var& dragDescription);

    /** The widgets a kind-7 drag carries, in list order. False when the drag
        is of another kind or carries no list, or when an item is not a
        control widget with a control model. */
    static bool findDraggedControls (const juce::var& dragDescription, juce::Array<XGUIControlComponent*>& controls);

    //==============================================================================
    /** The sizable paint; in operating mode the selection wash and the
        marker dot. Subclasses call it first. */
    void paint (juce::Graphics& g) override;

    /** Sizes the overlays and recomputes the label height from F_SIZE. */
    void resized() override;

    //==============================================================================
    /** Available: the blocking overlay goes; otherwise it is shown. */
    void XcontrolStatusChanged (XControlBaseComponent* component, bool available) override;

    /** Repaints; subclasses refresh what changed. */
    void XcontrolValueChanged (XControlBaseComponent* component) override;

    /** The new-preset dialog's number (0 to 199) goes to the listeners'
        preset copy; a configuration dialog that ended with 0 marks the model
        modified. Unregisters first. */
    void XmodalDialogResultCallback (int resultId, int value) override;

    //==============================================================================
    // What the editors call for their selected widgets.

    /** The model's module preset copy and removal; false, logged, without a
        control model. */
    bool XcopyValueToPreset (int presetIndex);
    bool XremovePreset (int presetIndex);

    void XresetControlValue();

    /** The model's mode changes; then the tooltip shows the binding. */
    void XrebindControl();
    void XenterOfflineControl (XCompilableComponent* module);
    void XenterOnlineControl (juce::uint64 deviceKey, XBaseDevice* device);

    //==============================================================================
    int getEffectiveMaximum() const noexcept        { return effectiveMaximum; }
    int getEffectiveMinimum() const noexcept        { return effectiveMinimum; }
    int getStep() const noexcept                    { return step; }
    int getConfiguredValue() const noexcept         { return configuredValue; }
    bool isReadOnly() const noexcept                { return readOnly; }

    /** The height of a value label: F_SIZE × 1.5, set by resized. */
    int getLabelHeight() const noexcept             { return labelHeight; }

    /** The overlay of a kind (XControlSelectThumb::Kind) when it is on the
        widget; null otherwise. */
    XControlSelectThumb* getShownOverlay (int kind) const;

    /** What the value last shown is before anything was shown. */
    static constexpr double nothingShown = 999999999.0;

protected:
    /** The model as a control, or null. */
    XControlBaseComponent* getControlModel() const;

    /** The value the subclass drew last; nothingShown forces a refresh. */
    double lastShownValue = nothingShown;

private:
    void takeSmallestSizeFromModel();
    void cacheFromModel();

    // The popup, by mode and item.
    void addOperatingItems (juce::PopupMenu& menu, XControlBaseComponent& control);
    void addPresetItems (juce::PopupMenu& menu, XControlBaseComponent& control, XProjectContainer& project);
    void addThirdPartyNameItems (juce::PopupMenu& menu, XControlBaseComponent& control);
    void addNativeControlStringItem (juce::PopupMenu& menu);
    void addDesignItems (juce::PopupMenu& menu);
    bool isOnOperatingDisplay();
    void removeFromCurrentPreset();
    void copyToPreset (int presetIndex);
    void openNewPresetDialog();
    void openThirdPartyNameDialog (int resultID);
    void openNativeControlStringDialog();
    void removeThirdPartyName();

    // Binding by drop.
    bool mergeDraggedParameters (XControlBaseComponent& control, const juce::Array<XGUIControlComponent*>& dragged);

    /** Hears the presses on the widget's child controls, which take them before the widget. */
    struct ChildPressWatch final : public juce::MouseListener
    {
        explicit ChildPressWatch (XGUIControlComponent& widget) : owner (widget) {}
        void mouseDown (const juce::MouseEvent& event) override;
        XGUIControlComponent& owner;
    };

    ChildPressWatch childPressWatch { *this };
    int labelHeight = 0;
    bool readOnly = false;
    int effectiveMaximum = 0;
    int effectiveMinimum = 0;
    int step = 0;
    int configuredValue = 0;
    ControlOverlays overlays { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIControlComponent)
};

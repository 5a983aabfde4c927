#pragma once

#include "gui/editors/PanelAppearance.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/views/ControlDisplay.h"

class XControlPanelContainer;
class XDragableDefinition;
class XProjectPreset;

/**
    The editor of a control panel (touch, PC, web and rack control panels,
    and the pages of a multi-page panel). It places panel controls and
    drawing items dropped from the component library or dragged off another
    panel, paints the panel's picture or colour behind them (PanelAppearance)
    and, while the panel is empty, a hint on how to fill it.

    Editable means design (online mode 0: controls show empty values);
    not editable means live operation (online mode 1: controls bind their
    proxies and show their values). The hosting panel sets active while the
    editor is the visible page; live controls subscribe to their values only
    then (XapplyDSPSubscription).

    A panel whose device does not take the rack family's controls
    (XControlPanelContainer::XownerSupportsDravikControls, "touch capable")
    refuses controls meant for rack devices only and controls bound to rack
    parameters: a library or panel drop tells the user in a warning box, a
    paste refuses them silently.

    Made through the factory for the container's editor type ids; the
    container must outlive it. Message thread only.
*/
class XControlPanelEditor : public XBaseEditor,
                            public ControlDisplay
{
public:
    /** Drag kinds taken: panel controls and drawings of the library (6),
        components dragged off a panel (7), 3rd-party (11) and generic (12)
        controls, project presets as preset buttons (13). */
    enum DragKind { controlKind = 6, componentsKind = 7, thirdPartyKind = 11, genericKind = 12, presetKind = 13 };

    static constexpr int presetButtonTypeID = 112012;

    /** Zoomable; takes the panel's colour and picture. */
    explicit XControlPanelEditor (XBaseContainer* containerToEdit);

    //==============================================================================
    /** The base; a control widget takes the editor's mode; the first child
        takes the empty-panel hint away. */
    XGUIComponent* XaddChild (std::unique_ptr<XGUIComponent> object) override;

    /** The base; the last child gone brings the hint back. */
    void XremoveChild (XGUIComponent* object) override;

    /** Stores the mode and passes it to every canvas component; mode 1 binds
        every control live and shows its value, mode 0 drops the bindings and
        shows empty values. */
    void XsetOnlineMode (int mode) override;

    /** The base; then online mode 0 while editable, 1 otherwise. */
    void XsetEditable (bool shouldBeEditable) override;

    /** Live controls subscribe to their values while active, and unsubscribe
        otherwise. The hosting panel calls it after setActive. */
    void XapplyDSPSubscription();

    void setActive (bool isActive) noexcept                 { active = isActive; }
    bool isActive() const noexcept                          { return active; }

    /** Refuses silently, on a panel that is not touch capable, a rack-only
        item and a control bound to a rack parameter; otherwise places the
        object inside the canvas. False, logged, with no object or container. */
    bool XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>& object) override;

    /** Whether the panel's device takes rack-only items; a container that is
        not a control panel takes everything. */
    bool isTouchCapable() const;

    const PanelAppearance& getAppearance() const noexcept   { return appearance; }

    //==============================================================================
    /** ControlDisplay: the online mode. */
    int getDisplayOperatingMode() override                  { return onlineMode; }

    /** Takes the new colour and picture and repaints. */
    void XbackgroundChanged (const juce::String& colourText, const juce::String& imageText) override;

    /** The picture stretched over the editor, or (in design, without page
        frame) the fill; then the display; then the hint of an empty panel. */
    void paint (juce::Graphics& g) override;

    // Drag-and-drop target: kinds 6, 7, 11, 12 and 13 while the structure may change.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    /** The hint painted on an empty panel. */
    static const char* const emptyPanelHint;

private:
    XControlPanelContainer* getPanel() const;
    /** The part of the editor its parents (the panel's scrolling view) show. */
    juce::Rectangle<int> getShownArea() const;
    bool mayDrop() const;

    std::unique_ptr<XBaseObject> createLibraryObject (int kind, void* item);
    std::unique_ptr<XBaseObject> createControl (int kind, const XDragableDefinition& definition);
    std::unique_ptr<XBaseObject> createPresetButton (const XProjectPreset& preset);
    void placeLibraryObject (std::unique_ptr<XBaseObject> object, juce::Point<int> at);
    void dropComponents (const juce::Array<XGUIComponent*>& dragged, juce::Point<int> at);

    PanelAppearance appearance;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlPanelEditor)
};

#pragma once

#include "gui/canvas/XGUIDragableComponent.h"
#include "gui/views/ControlOverlays.h"

#include <memory>

class XDrawingComponent;

/**
    The base of the passive items on a control panel (labels, pictures,
    rectangles, lines, ellipses, page buttons and the web-browser frame):
    the on-canvas partner of one XDrawingComponent.

    Like a control widget it carries two overlays (XControlSelectThumb): the
    design overlay while the panel is designed and the selection overlay
    while selected, so that the element is selected and moved through them.
    In operating mode a selected element is washed orange.

    Its popup in design mode offers copy, delete and the stacking order,
    unless the element is not editable or its model is NON_EDITABLE.

    A model that is not a drawing leaves only the sizable parts and no popup.
    Message thread only.
*/
class XGUIDrawingComponent : public XGUIDragableComponent
{
public:
    static const juce::Colour selectedWash;

    explicit XGUIDrawingComponent (XComponent* dataModel);
    ~XGUIDrawingComponent() override;

    /** In design mode the design overlay in front; then the model's data
        and bounds. */
    void XrefreshFromDataModel() override;

    /** Nothing when the mode is unchanged; operating mode takes the design
        overlay away, design mode shows it. */
    void XsetOperatingMode (int mode, int isEditable) override;

    /** The sizable selection, then the selection overlay shown or removed. */
    void XsetSelected (bool shouldBeSelected) override;

    bool XbuildPopupMenu (juce::PopupMenu& menu) override;
    void XperformPopupAction (int itemID) override;

    /** The sizable paint, then the operating-mode wash of a selected element. */
    void paint (juce::Graphics& g) override;

    /** The overlays take the element's size. */
    void resized() override;

    /** The overlay of a kind (XControlSelectThumb::Kind) when it is on the
        element; null otherwise. */
    XControlSelectThumb* getShownOverlay (int kind) const;

protected:
    /** The model as a drawing, or null. */
    XDrawingComponent* getDrawingModel() const;

    /** Brings the shown overlays above children added after them. */
    void keepOverlaysInFront();

private:
    ControlOverlays overlays { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIDrawingComponent)
};

/** The base of the elements that have no mouse behaviour of their own. */
class XGUIDrawingInactiveComponent : public XGUIDrawingComponent
{
public:
    explicit XGUIDrawingInactiveComponent (XComponent* dataModel) : XGUIDrawingComponent (dataModel) {}
};

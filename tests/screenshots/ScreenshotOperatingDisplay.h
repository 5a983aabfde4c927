/*
 * Gives widgets in a picture the canvas editor and control display they ask for, without a real
 * panel behind them. Queries get fixed answers, and lookups by identifier find nothing.
 */
#pragma once

#include "gui/canvas/XCanvasEditor.h"
#include "gui/views/ControlDisplay.h"
#include "model/XBaseObject.h"

/** The panel display the widgets of a picture sit on: it operates them. */
class OperatingDisplay : public XBaseObject,
                         public XCanvasEditor,
                         public ControlDisplay
{
public:
    /* Only a reference is kept, so the canvas must outlive this display. */
    explicit OperatingDisplay (juce::Component& canvasToUse) : canvas (canvasToUse) {}

    juce::Component& getCanvasComponent() override                  { return canvas; }
    /* Does nothing, so a widget has to be put on the canvas by other means. */
    void addCanvasChild (XGUIComponent*) override {}
    void removeCanvasChild (XGUIComponent*) override {}
    XBaseObject* findChildByComponentID (juce::uint16) override     { return nullptr; }
    int getEditingMode() override                                   { return 0; }
    int getNumSelectedComponents() override                         { return 0; }
    void moveToDisplayPosition (XGUIComponent*, int) override {}
    int getDisplayOperatingMode() override                          { return 1; }

private:
    juce::Component& canvas;
};

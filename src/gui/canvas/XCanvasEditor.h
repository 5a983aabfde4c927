#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XBaseObject;
class XGUIComponent;

/**
    The editor as the canvas objects see it: what a pin, a cable or a thumb
    needs of the display that shows it. The displays and editors
    (XSelectableDisplay) implement it; a canvas
    object finds it by casting XGUIComponent::XgetOwningContainer and treats a
    failed cast as no editor.

    Message thread only. The editor owns the canvas; the objects added to it
    stay their owners'.
*/
class XCanvasEditor
{
public:
    virtual ~XCanvasEditor() = default;

    /** The component on which objects, thumbs and labels are placed. */
    virtual juce::Component& getCanvasComponent() = 0;

    /** Puts the object on the canvas and registers as its listener. */
    virtual void addCanvasChild (XGUIComponent* object) = 0;

    /** Takes the object off the canvas without deleting it. */
    virtual void removeCanvasChild (XGUIComponent* object) = 0;

    /** The canvas object shown for the edited container's child with that
        component identifier, or null. */
    virtual XBaseObject* findChildByComponentID (juce::uint16 componentID) = 0;

    /** 1 while the editor may change the design (design mode), else 0. */
    virtual int getEditingMode() = 0;

    /** How many components are selected. */
    virtual int getNumSelectedComponents() = 0;

    /** Moves the child to a display position: the children at or after it move
        one up, in the canvas and in the model's display orders alike; then
        the children are numbered again from 0 in that order. */
    virtual void moveToDisplayPosition (XGUIComponent* child, int position) = 0;
};

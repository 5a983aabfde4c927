#pragma once

#include "gui/canvas/XGUISizableComponent.h"

/**
    A sizable canvas object by another name: the base of the draggable
    component and of the objects whose model is an XExpandableComponent. It
    adds nothing. Message thread only.
*/
class XGUIExpandableComponent : public XGUISizableComponent
{
public:
    explicit XGUIExpandableComponent (XComponent* dataModel) : XGUISizableComponent (dataModel) {}
};

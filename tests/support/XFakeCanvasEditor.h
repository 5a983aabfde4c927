#pragma once

#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIComponent.h"

#include <map>

/**
    An editor as canvas objects see it, for tests of canvas objects: a plain
    canvas component, children kept in a list and shown on the canvas (it
    registers as their listener through the given one), the model children a test names by
    component identifier, and an editing mode and selection count the test
    sets. It is an object of the model, so a canvas object can hold it as its
    owning container. Header only: the test program links the canvas library.
*/
class XFakeCanvasEditor final : public XBaseObject,
                                public XCanvasEditor
{
public:
    explicit XFakeCanvasEditor (XGUIComponentListener* listenerToRegister = nullptr)
        : listener (listenerToRegister) {}

    juce::Component& getCanvasComponent() override                  { return canvas; }

    void addCanvasChild (XGUIComponent* object) override
    {
        children.addIfNotAlreadyThere (object);

        if (auto* shown = dynamic_cast<juce::Component*> (object); shown != nullptr && shown->getParentComponent() != &canvas)
            canvas.addAndMakeVisible (shown);

        object->XaddGUIComponentListener (listener);
    }

    void removeCanvasChild (XGUIComponent* object) override
    {
        children.removeFirstMatchingValue (object);

        if (auto* shown = dynamic_cast<juce::Component*> (object); shown != nullptr && shown->getParentComponent() == &canvas)
            canvas.removeChildComponent (shown);

        object->XremoveGUIComponentListener (listener);
    }

    XBaseObject* findChildByComponentID (juce::uint16 objectID) override
    {
        const auto found = modelChildren.find (objectID);
        return found != modelChildren.end() ? found->second : nullptr;
    }

    int getEditingMode() override                                   { return editingMode; }
    int getNumSelectedComponents() override                         { return numSelected; }

    void moveToDisplayPosition (XGUIComponent* child, int position) override
    {
        children.removeFirstMatchingValue (child);
        children.insert (position, child);
    }

    juce::Component canvas;
    juce::Array<XGUIComponent*> children;
    std::map<juce::uint16, XBaseObject*> modelChildren;
    int editingMode = 1;
    int numSelected = 0;

private:
    XGUIComponentListener* listener;
};

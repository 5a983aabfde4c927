#pragma once

#include "gui/widgets/XModalDialogResultListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Notes the results it hears, as (result identifier, result) pairs. */
class RecordingDialogResults : public XModalDialogResultListener
{
public:
    void XmodalDialogResultCallback (int resultId, int modalResult) override
    {
        results.emplace_back (resultId, modalResult);

        if (onResult)
            onResult();
    }

    std::vector<std::pair<int, int>> results;
    std::function<void()> onResult;
};

/** The first child of the component that is a T. */
template <typename T>
T* findChild (juce::Component& parent, const juce::String& buttonText = {})
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<T*> (child))
            if (buttonText.isEmpty() || child->getName() == buttonText
                || (dynamic_cast<juce::Button*> (child) != nullptr && dynamic_cast<juce::Button*> (child)->getButtonText() == buttonText))
                return found;

    return nullptr;
}

/** The colour of one pixel of a component drawn on its own. */
inline juce::Colour pixelOf (juce::Component& component, juce::Point<int> point)
{
    return component.createComponentSnapshot (component.getLocalBounds()).getPixelAt (point.x, point.y);
}

#pragma once

#include "gui/editors/XGUIBuilderComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Runs the message loop for a while, so that posted text-editor messages arrive. */
inline void pumpMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Presses a key in a text editor, as a user would, and lets its messages arrive. */
inline void pressKey (juce::TextEditor& box, int keyCode)
{
    box.keyPressed (juce::KeyPress (keyCode));
    pumpMessages();
}

/** Types a text into a box and commits it with Return. */
inline void typeAndReturn (juce::TextEditor& box, const juce::String& text)
{
    box.setText (text, false);
    pressKey (box, juce::KeyPress::returnKey);
}

/** The colour of the pixel at the point of a component's snapshot. */
inline juce::Colour pixelAt (juce::Component& component, int x, int y)
{
    return component.createComponentSnapshot (component.getLocalBounds()).getPixelAt (x, y);
}

/** Counts the builder notifications it receives. */
struct CountingBuilderListener final : public XGUIBuilderComponentListener
{
    void XcomponentSizeChanged() override          { ++sizes; }
    void XparameterKeyDefinitionChanged() override { ++definitions; }
    void XparameterKeyValueChanged() override      { ++values; }
    void XfieldKindChanged() override              { ++fieldKinds; }

    int sizes = 0, definitions = 0, values = 0, fieldKinds = 0;
};

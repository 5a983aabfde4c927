#pragma once

#include "gui/widgets/XPropertyInputBox.h"

/**
    A property input box for a file: the file name on top, in an editor the
    user cannot type into, and below it "Select...", which asks the user for
    an existing file through the registered message-box presenter, and
    "Clear". It reports the chosen file's full path (a string) when it
    differs from the shown one, and "" on every "Clear".

    The choice starts in the user's home folder and lists the files that
    match the pattern ("*.png" unless the owner sets another).

    Message thread only; "Select..." blocks until the user has chosen.
*/
class XFileSelectionBox final : public XPropertyInputBox,
                                private juce::Button::Listener
{
public:
    XFileSelectionBox();
    ~XFileSelectionBox() override;

    /** Greys the name's background and disables the buttons. */
    void XsetEnabled (bool shouldBeEnabled) override;
    juce::Component* XgetComponent() override;
    void XshowUndetermined() override;

    /** Shows a file name; an undetermined box shows "<-->". */
    void XsetFileName (const juce::String& fileName);

    /** The files the choice lists, as a wildcard pattern ("*.png", "*.png;*.jpg"). */
    void XsetFilePattern (const juce::String& pattern)   { filePattern = pattern; }

private:
    /** Holds the three widgets: the name over the top half, the buttons below. */
    class Container final : public juce::Component
    {
    public:
        Container (juce::Component& name, juce::Component& select, juce::Component& clear);
        void resized() override;

    private:
        juce::Component& name;
        juce::Component& select;
        juce::Component& clear;
    };

    void buttonClicked (juce::Button*) override;
    void chooseFile();
    void showFileName (const juce::String& fileName);

    juce::TextEditor nameEditor;
    juce::TextButton selectButton, clearButton;
    Container container { nameEditor, selectButton, clearButton };
    juce::String fileName;
    juce::String filePattern { "*.png" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XFileSelectionBox)
};

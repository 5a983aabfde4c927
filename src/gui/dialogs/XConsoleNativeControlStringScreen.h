#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XControlBaseComponent;

/**
    Shows the device commands the system sends for a panel control, for the
    user to copy into another control program: the command that writes the
    control's current value (not for a read-only control) and the one that
    reads it, as the control's first DSP proxy builds them. The editors
    cannot be edited. A control without a proxy shows empty commands.

    Message thread only.
*/
class XConsoleNativeControlStringScreen : public juce::Component
{
public:
    /** Where the sections start below the explanation, and their pitch. */
    static constexpr int explanationHeight = 90;
    static constexpr int sectionHeight = 90;

    XConsoleNativeControlStringScreen();
    ~XConsoleNativeControlStringScreen() override;

    /** Fills the screen for the control (null: the explanation only). */
    void XsetControl (XControlBaseComponent* control);

    bool XisShowingWrite() const noexcept                   { return showWrite; }
    bool XisShowingRead() const noexcept                    { return showRead; }
    int XgetWriteTop() const noexcept                       { return writeTop; }
    int XgetReadTop() const noexcept                        { return readTop; }
    juce::TextEditor& getWriteEditor() noexcept             { return writeEditor; }
    juce::TextEditor& getReadEditor() noexcept              { return readEditor; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void showSection (juce::TextEditor& editor, bool shown, const juce::String& text);

    XControlBaseComponent* control = nullptr;
    juce::String writeText, readText;
    bool showWrite = false;
    bool showRead = false;
    juce::TextEditor writeEditor, readEditor;
    int writeTop = 10;
    int readTop = 100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleNativeControlStringScreen)
};

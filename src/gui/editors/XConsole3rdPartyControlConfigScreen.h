#pragma once

#include "foundation/ReentrantListenerList.h"
#include "gui/widgets/XDialogScreenListener.h"
#include "gui/widgets/XTextEditor.h"

#include <array>

class XControlBaseComponent;

/**
    The content of the 3rd party control configuration dialog: the name a
    panel control's bound DSP module parameter is published under for third
    parties, editable, and eight read-only facts about that parameter (data
    type, capability, control and raw range, toggle and increment support).

    A name is checked while it is typed: a forbidden character or more than
    32 characters is told in a warning box and the applied name comes back
    at once. Return with a new name asks the module whether it is free and
    tells the screen's listeners (action 0) when it is. XapplyName then
    creates, changes or removes the name through the control.

    The control is not owned; it must outlive the screen or be taken away
    (XsetControlComponent (nullptr)) first. Listeners are not owned either.
    Message thread only.
*/
class XConsole3rdPartyControlConfigScreen : public juce::Component,
                                            private juce::TextEditor::Listener
{
public:
    /** The facts, in their row order. */
    enum Fact
    {
        dataTypeFact,
        capabilityFact,
        controlMaxFact,
        controlMinFact,
        rawMaxFact,
        rawMinFact,
        toggleFact,
        incrementFact,
        numFacts
    };

    static constexpr int initialWidth = 580;

    XConsole3rdPartyControlConfigScreen();
    ~XConsole3rdPartyControlConfigScreen() override;

    /** Shows the control's name and facts (none: everything empty). */
    void XsetControlComponent (XControlBaseComponent* control);

    /** Applies the edited name to the control: creates, changes or removes
        it. True when it changed, so the dialog may close; false when there was
        nothing to do or the control refused, which a warning box tells. */
    bool XapplyName();

    /** Listeners hear action 0 when Return offered a free new name; null is ignored. */
    void XaddListener (XDialogScreenListener* listener);
    void XremoveListener (XDialogScreenListener* listener);

    const juce::String& XgetAppliedName() const noexcept   { return appliedName; }
    juce::TextEditor& getNameEditor() noexcept              { return nameEditor; }
    juce::TextEditor& getFactEditor (Fact fact) noexcept    { return factEditors[(size_t) fact]; }
    juce::Label& getNameLabel() noexcept                    { return nameLabel; }
    juce::Label& getFactLabel (Fact fact) noexcept          { return factLabels[(size_t) fact]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    /** Shows the message in a warning box, then the applied name again; false. */
    bool refuse (const juce::String& message);

    XControlBaseComponent* control = nullptr;
    juce::String appliedName;
    juce::String editedName;

    juce::Label nameLabel;
    std::array<juce::Label, numFacts> factLabels;
    XTextEditor nameEditor;
    std::array<XTextEditor, numFacts> factEditors;
    ReentrantListenerList<XDialogScreenListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsole3rdPartyControlConfigScreen)
};

#pragma once

#include "gui/editors/ThirdPartyByteGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XControlBaseComponent;
class XDSP3rdPartyParameterID;
class XDSP3rdPartyTestProcessor;

/**
    The editor of one third-party parameter of a panel control: the device's
    address and transport, the value format and range, the framing and check
    sum, and the write, read and expected-result commands, each previewed as a
    grid of bytes while it is typed. A TCP connection test runs on a test
    thread; the command tests open XConsole3rdPartyTestDialog.

    The user edits a copy, owned here; XapplyControlParameter copies it into
    the bound (borrowed) parameter. Refused input is answered with a warning
    box and the record keeps its value. Every handler does nothing while no
    parameter is bound.

    Owned by XConsole3rdPartyDialog. Message thread only; the connection test
    thread writes only the copy's atomic test status. Destroying the screen
    asks a running test to stop and waits for it to end.
*/
class XConsole3rdPartyScreen final : public juce::Component,
                                     private juce::Button::Listener,
                                     private juce::TextEditor::Listener,
                                     private juce::ComboBox::Listener,
                                     private juce::Timer
{
public:
    static constexpr int deviceTop = 10;
    static constexpr int valueTop = 150;
    static constexpr int commandsTop = 265;

    XConsole3rdPartyScreen();
    ~XConsole3rdPartyScreen() override;

    /** Binds a control and its parameter (both borrowed) with what the control
        may do; copies the parameter into the edited copy. */
    void XsetControlParameter (XControlBaseComponent* control, XDSP3rdPartyParameterID* parameter,
                               bool allowRead, bool allowWrite);

    /** Copies the edited copy into the bound parameter and lets the control
        take its range. */
    void XapplyControlParameter();

    XDSP3rdPartyParameterID& getEditedParameter() noexcept  { return *edited; }

    //==============================================================================
    // The controls, for the dialog's tests and pictures.
    juce::TextEditor descriptionEditor, ipEditor, portEditor, maxEditor, minEditor;
    juce::TextEditor writeEditor, readEditor, readResultEditor;
    juce::ComboBox transportBox, valueFormatBox, decimalBox, stringFormatBox, checksumTypeBox;
    juce::ComboBox checksumStartBox, checksumLengthBox, startByteBox, endByteBox;
    juce::ComboBox writeValueStartBox, writeValueLengthBox, resultValueStartBox, resultValueLengthBox;
    juce::ToggleButton keepConnectedToggle, writeToggle, readToggle;
    juce::TextButton connectionTestButton, testWriteButton, testReadButton;
    juce::Label statusLabel;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Caption
    {
        enum Anchor { fromLeft, fromMiddle, fromRight };

        juce::Label label;
        Anchor anchor;
        int x, y, width, height;
    };

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void timerCallback() override;

    Caption& addCaption (const juce::String& text, Caption::Anchor anchor, int x, int y, int width,
                         bool small = false,
                         juce::Justification justification = juce::Justification::centredRight);
    void addEditor (juce::TextEditor& editor);
    void addCombo (juce::ComboBox& box);

    void applyText (juce::TextEditor& editor);
    void applySetterResult (bool accepted, bool changed, int messageRow);
    void applyCommand (juce::TextEditor& editor);
    void startConnectionTest();
    void startCommandTest (int kind);
    void reloadControls();
    void refillPositionChoices();
    void showStatus();
    void endConnectionTest();
    void paintPreview (juce::Graphics& g, const juce::MemoryBlock& bytes, const juce::StringArray& tokens,
                       bool valueMarks, juce::Range<int> valueRange, int hexTop) const;

    XControlBaseComponent* control = nullptr;
    XDSP3rdPartyParameterID* source = nullptr;
    std::unique_ptr<XDSP3rdPartyParameterID> edited;
    bool allowRead = false, allowWrite = false;
    std::unique_ptr<XDSP3rdPartyTestProcessor> connectionTester;

    // Paint values taken at each reload.
    bool hasStart = false, hasEnd = false, hasChecksum = false, hasValue = false;
    bool writingOn = false, readingOn = false;
    juce::Range<int> checksumRange, writeValueRange, resultValueRange;
    juce::MemoryBlock writeMessage, readMessage, resultMessage;
    juce::StringArray writeTokens, readTokens, resultTokens;

    std::vector<std::unique_ptr<Caption>> captions;
    Caption* maxCaption = nullptr;
    Caption* minCaption = nullptr;
    Caption* decimalCaption = nullptr;
    std::vector<Caption*> checksumPositionCaptions, positionCaptions;
    std::vector<Caption*> writePreviewCaptions, readPreviewCaptions, resultPreviewCaptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsole3rdPartyScreen)
};

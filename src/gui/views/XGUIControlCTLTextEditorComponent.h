#pragma once

#include "gui/views/XGUIControlComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

class XControlCTLTextEditorComponent;

/**
    The panel widget of a control-logic script editor
    (XControlCTLTextEditorComponent): a code editor over the model's text
    value, with "Submit", "Load script from file..." and "Save script to
    file..." above it.

    Carriage returns travel as backslash r (XUtility::XencodeCarriageReturns)
    and come back from the model as carriage returns. In offline edit mode
    every change of the text sends the whole script at once; online the
    first change turns "Submit" pink and enabled, and nothing goes out until
    it is pressed. A value that arrives from the model replaces the text and
    drops unsent changes.

    Without LOAD_FILE the buttons are not laid out and the two file buttons
    are hidden. Script files (LuaScriptFile) are chosen through the
    message-box presenter; a file that cannot be loaded or saved is
    reported with a warning, and a failed save leaves the old file.

    A model of another class leaves only the background. Message thread only.
*/
class XGUIControlCTLTextEditorComponent : public XGUIControlComponent,
                                          private juce::Button::Listener,
                                          private juce::CodeDocument::Listener
{
public:
    static const juce::Colour submitIdleColour;
    static const juce::Colour submitPendingColour;

    explicit XGUIControlCTLTextEditorComponent (XComponent* dataModel);
    ~XGUIControlCTLTextEditorComponent() override;

    /** A new code editor on the document, the three buttons prepared, then the base. */
    void XrefreshFromDataModel() override;

    /** The base part; the editor, the text and the buttons from the model. */
    void XobtainDataFromModel() override;

    /** The text from the model; nothing left to submit. */
    void XcontrolValueChanged (XControlBaseComponent* component) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::CodeDocument& getDocument() noexcept              { return document; }
    juce::CodeEditorComponent* getEditor() const noexcept   { return editor.get(); }
    juce::TextButton& getSubmitButton() noexcept            { return submitButton; }
    juce::TextButton& getLoadButton() noexcept              { return loadButton; }
    juce::TextButton& getSaveButton() noexcept              { return saveButton; }
    bool hasUnsentChanges() const noexcept                  { return modified; }

private:
    XControlCTLTextEditorComponent* getScriptModel() const;
    void showModelText();
    void sendScript();
    void setNothingToSubmit();
    void loadScript();
    void saveScript();

    void buttonClicked (juce::Button* button) override;
    void codeDocumentTextInserted (const juce::String& newText, int insertIndex) override;
    void codeDocumentTextDeleted (int startIndex, int endIndex) override;
    void documentChanged();

    juce::CodeDocument document;
    std::unique_ptr<juce::CodeEditorComponent> editor;
    juce::TextButton submitButton, loadButton, saveButton;
    bool buttonsShown = true;
    bool modified = false;
    bool replacingText = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIControlCTLTextEditorComponent)
};

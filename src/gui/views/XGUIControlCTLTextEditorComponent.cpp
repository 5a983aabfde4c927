/*
 * Edits a script in a code editor and sends it to the model as one encoded string. The document
 * outlives the editors made on it and reports each change to documentChanged, which sends at once
 * offline or marks the change as waiting online. Text coming from the model takes the opposite
 * path through showModelText, where replacingText keeps it from being taken for typing. The
 * modified flag and the look of the Submit button are changed together and cleared by sending or
 * by a new model value.
 */
#include "gui/views/XGUIControlCTLTextEditorComponent.h"

#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XXmlText.h"
#include "gui/views/LuaScriptFile.h"
#include "panels/XControlTextBoxComponent.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int submitHintRow = 207;
    constexpr int loadTitleRow = 885;
    constexpr int saveTitleRow = 787;
    constexpr int buttonTop = 2, buttonWidth = 130, buttonHeight = 30;
    const char* const scriptPattern = "*.lua";
}

const juce::Colour XGUIControlCTLTextEditorComponent::submitIdleColour { 0xFFD3D3D3 };
const juce::Colour XGUIControlCTLTextEditorComponent::submitPendingColour { 0xFFFFC0CB };

XGUIControlCTLTextEditorComponent::XGUIControlCTLTextEditorComponent (XComponent* dataModel) : XGUIControlComponent (dataModel)
{
    document.addListener (this);
    addChildComponent (submitButton);
    addChildComponent (loadButton);
    addChildComponent (saveButton);
}

XGUIControlCTLTextEditorComponent::~XGUIControlCTLTextEditorComponent()
{
    document.removeListener (this);
    // The editor refers to the document, so it is destroyed while the document still exists.
    editor.reset();
}

XControlCTLTextEditorComponent* XGUIControlCTLTextEditorComponent::getScriptModel() const
{
    return dynamic_cast<XControlCTLTextEditorComponent*> (XgetDataModel());
}

//==============================================================================
void XGUIControlCTLTextEditorComponent::XrefreshFromDataModel()
{
    // The old editor goes first, so that two editors are not attached to the document at once. The
    // text survives, because it lives in the document. The null tokeniser means no syntax
    // colouring.
    editor.reset();
    editor = std::make_unique<juce::CodeEditorComponent> (document, nullptr);
    editor->setEnabled (! isReadOnly());
    addAndMakeVisible (*editor);

    submitButton.setButtonText ("Submit");
    submitButton.setTooltip (XUtility::XgetHintText (submitHintRow));
    loadButton.setButtonText ("Load script from file...");
    saveButton.setButtonText ("Save script to file...");

    for (auto* button : { &submitButton, &loadButton, &saveButton })
    {
        button->removeListener (this);
        button->addListener (this);
        button->setVisible (true);
    }

    setNothingToSubmit();
    resized();
    XGUIControlComponent::XrefreshFromDataModel();
    // The new editor was added on top of the other children, so the overlays have to be brought in
    // front of it again.
    XrebuildControlChildren();
}

void XGUIControlCTLTextEditorComponent::XobtainDataFromModel()
{
    auto* script = getScriptModel();

    // Taken before the base call, so that a layout made during that call already follows the new
    // setting.
    if (script != nullptr)
        buttonsShown = script->isLoadFile();

    XGUIControlComponent::XobtainDataFromModel();

    if (script == nullptr)
        return;

    if (editor != nullptr)
        editor->setEnabled (! isReadOnly());

    showModelText();
    loadButton.setVisible (buttonsShown && ! isReadOnly());
    saveButton.setVisible (buttonsShown && ! isReadOnly());
    submitButton.setVisible (! isReadOnly());
    setNothingToSubmit();
    resized();
    repaint();
}

void XGUIControlCTLTextEditorComponent::XcontrolValueChanged (XControlBaseComponent* component)
{
    XGUIControlComponent::XcontrolValueChanged (component);

    if (getScriptModel() == nullptr)
        return;

    showModelText();
    setNothingToSubmit();
}

// The text the user is typing comes back as the model's value: it is left
// alone then, so that the caret stays where it is.
void XGUIControlCTLTextEditorComponent::showModelText()
{
    const auto text = XUtility::XdecodeCarriageReturns (getScriptModel()->XgetDeviceValue().toString());

    if (text == document.getAllContent())
        return;

    // The document calls its listeners during the replacement. The flag makes documentChanged
    // ignore those calls; otherwise a value from the model would be sent back offline, or marked
    // as unsent online. It is restored when the method returns.
    const juce::ScopedValueSetter<bool> replacing (replacingText, true);
    document.replaceAllContent (text);
}

// Keeps three things in step: the flag, the enabled state and the colour. documentChanged sets the
// same three the other way.
void XGUIControlCTLTextEditorComponent::setNothingToSubmit()
{
    modified = false;
    submitButton.setEnabled (false);
    submitButton.setColour (juce::TextButton::buttonColourId, submitIdleColour);
}

void XGUIControlCTLTextEditorComponent::sendScript()
{
    if (auto* script = getScriptModel())
        script->XupdateNetworkDSPValue (XUtility::XencodeCarriageReturns (document.getAllContent()));

    setNothingToSubmit();
}

//==============================================================================
void XGUIControlCTLTextEditorComponent::paint (juce::Graphics& g)
{
    setFillColour (getComponentColour());
    XGUIControlComponent::paint (g);
}

void XGUIControlCTLTextEditorComponent::resized()
{
    XGUIControlComponent::resized();

    if (editor != nullptr)
    {
        // At 400 by 300 a read-only editor gets 396 by 295 from the top, and an editable one 396
        // by 261 from y 37, below the button row that ends at 32.
        if (isReadOnly())
            editor->setBounds (2, 2, getWidth() - 4, getHeight() - 5);
        else
            editor->setBounds (2, 37, getWidth() - 4, getHeight() - 39);
    }

    if (buttonsShown)
    {
        submitButton.setBounds (5, buttonTop, buttonWidth, buttonHeight);
        loadButton.setBounds (140, buttonTop, buttonWidth, buttonHeight);
        saveButton.setBounds (275, buttonTop, buttonWidth, buttonHeight);
    }
    else
    {
        // Empty bounds keep Submit out of sight here, since its visibility follows the read-only
        // state alone.
        for (auto* button : { &submitButton, &loadButton, &saveButton })
            button->setBounds ({});
    }
}

//==============================================================================
void XGUIControlCTLTextEditorComponent::codeDocumentTextInserted (const juce::String&, int)  { documentChanged(); }
void XGUIControlCTLTextEditorComponent::codeDocumentTextDeleted (int, int)                  { documentChanged(); }

// Handles insertions and deletions alike. Online, only the first change after a submit touches the
// button; later ones find modified set and need do nothing, because sendScript takes the whole
// document when it runs.
void XGUIControlCTLTextEditorComponent::documentChanged()
{
    auto* script = getScriptModel();

    if (replacingText || script == nullptr)
        return;

    announceOperating();

    if (! script->XisOnlineMode())
    {
        sendScript();
    }
    else if (! modified)
    {
        modified = true;
        submitButton.setEnabled (true);
        submitButton.setColour (juce::TextButton::buttonColourId, submitPendingColour);
    }
}

void XGUIControlCTLTextEditorComponent::buttonClicked (juce::Button* button)
{
    // Pressed by the mouse or, holding the focus, by a key.
    announceOperating();

    if (button == &submitButton)
        sendScript();
    else if (button == &loadButton)
        loadScript();
    else if (button == &saveButton)
        saveScript();
}

void XGUIControlCTLTextEditorComponent::loadScript()
{
    const auto file = chooseFileToOpen (XUtility::XgetGUIText (loadTitleRow), {}, scriptPattern);

    // An empty File means that no file was chosen; a directory cannot be read as a script. Both
    // leave the text alone.
    if (file == juce::File() || file.isDirectory())
        return;

    juce::String script;

    if (const auto loaded = LuaScriptFile::load (file, script); loaded.failed())
        XshowWarningOkCancelBox (loaded.getErrorMessage());
    else
        document.replaceAllContent (script);
}

void XGUIControlCTLTextEditorComponent::saveScript()
{
    const auto file = chooseFileToSave (XUtility::XgetGUIText (saveTitleRow), {}, scriptPattern);

    if (file == juce::File())
        return;

    // Saves the text as it stands in the editor, unsent changes included, and leaves modified as
    // it is.
    if (const auto saved = LuaScriptFile::save (file, document.getAllContent()); saved.failed())
        XshowWarningOkCancelBox (saved.getErrorMessage());
}

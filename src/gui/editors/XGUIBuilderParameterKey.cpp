/*
 * Shows one parameter definition in a row of controls and writes edits back to it. The text boxes
 * share one commit path for Return and loss of focus, while the type choice has its own; both end
 * by loading the definition again, so a refused text gives way to the stored one. Names and
 * accepted defaults are also announced through the base class. The definition is borrowed, and
 * once it is detached the callbacks do nothing.
 */
#include "gui/editors/XGUIBuilderParameterKey.h"

#include "foundation/XMessageBoxPresenter.h"
#include "gui/editors/XGUIBuilderParameterTypeNames.h"
#include "protocol/XGenericFieldTypes.h"

XGUIBuilderParameterKey::XGUIBuilderParameterKey (XGenericParameterKeyDefinition* definitionToEdit, bool isEditable)
    : definition (definitionToEdit), editable (isEditable)
{
    number.setJustificationType (juce::Justification::centred);
    number.setColour (juce::Label::textColourId, juce::Colour (labelTextColour));
    addAndMakeVisible (number);

    for (auto* box : { &nameBox, &defaultBox })
    {
        xsetBackground (*box, builtBoxColour);
        box->addListener (this);
        addAndMakeVisible (*box);
    }

    // Item ids are the type code + 1, because a JUCE combo box reserves 0 for "nothing selected";
    // the last code, 13, becomes item 14. comboBoxChanged takes the 1 off again.
    for (int code = X_BINARY; code < XGUIBuilderParameterTypeNames::X_PARAM_TYPE_MAX; ++code)
        dataType.addItem (XGUIBuilderParameterTypeNames::XgetName (code), code + 1);

    xaddChoice (dataType, this);

    xloadFromRecord();
    xapplyEditState();
    XupdateLayout();
}

XGUIBuilderParameterKey::~XGUIBuilderParameterKey() = default;

void XGUIBuilderParameterKey::XdetachRecord()
{
    definition = nullptr;
    editable = false;
}

// Sets the controls without notifying, so that loading does not come back as an edit.
void XGUIBuilderParameterKey::xloadFromRecord()
{
    if (definition == nullptr)
        return;

    number.setText (juce::String (definition->getId() + 1), juce::dontSendNotification);
    nameBox.setText (definition->getName(), false);
    dataType.setSelectedId (definition->getDataType() + 1, juce::dontSendNotification);
    defaultBox.setText (definition->getDefault(), false);
}

void XGUIBuilderParameterKey::xapplyEditState()
{
    if (definition == nullptr)
        return;

    // The controls open in steps: the type needs a name, and the default needs both a name and a
    // type other than X_INVALID.
    const bool named = definition->getName().isNotEmpty();
    const bool typeEnabled = editable && named;
    const bool defaultEnabled = typeEnabled && definition->getDataType() != X_INVALID;

    nameBox.setEnabled (editable);
    dataType.setEnabled (typeEnabled);
    defaultBox.setEnabled (defaultEnabled);

    xsetBackground (nameBox, editable ? enabledBoxColour : disabledBoxColour);
    xsetBackground (dataType, typeEnabled ? enabledBoxColour : disabledBoxColour);
    xsetBackground (defaultBox, defaultEnabled ? enabledBoxColour : disabledBoxColour);
}

void XGUIBuilderParameterKey::XupdateLayout()
{
    if (definition == nullptr)
        return;

    number.setBounds (0, 0, 40, 20);
    nameBox.setBounds (60, 0, 200, 20);
    dataType.setBounds (280, 0, 140, 20);
    defaultBox.setBounds (440, 0, 200, 20);

    // The owner places the row afterwards.
    if (getWidth() != 660 || getHeight() != 25)
    {
        setBounds (0, 0, 660, 25);
        xnotifySizeChanged();
    }
}

void XGUIBuilderParameterKey::comboBoxChanged (juce::ComboBox* choice)
{
    if (definition == nullptr || ! editable || choice != &dataType)
        return;

    // The new type is stored before the check, because XcheckValueText judges the old default by
    // the definition's current type.
    definition->setDataType (dataType.getSelectedId() - 1);
    juce::String message;

    if (! definition->XcheckValueText (definition->getDefault(), message))
    {
        XshowWarningOkCancelBox (message + "\n\nClearing old default value.");
        definition->XsetDefault ({});
    }

    xloadFromRecord();
}

void XGUIBuilderParameterKey::commitText (juce::TextEditor& box)
{
    if (definition == nullptr || ! editable)
        return;

    const auto text = box.getText();

    // A name is stored and announced even when unchanged. A default goes further only when it
    // differs, so Return followed by loss of focus does not announce it twice.
    if (&box == &nameBox)
    {
        definition->setName (text);
        xnotifyParameterKeyDefinitionChanged();
    }
    else if (&box == &defaultBox && text != definition->getDefault())
    {
        juce::String message;

        if (definition->XcheckValueText (text, message))
        {
            definition->XsetDefault (text);
            xnotifyParameterKeyValueChanged();
        }
        else
        {
            XshowWarningOkCancelBox (message);
        }
    }

    // Reached on each path, whether the text was accepted, refused or unchanged.
    xloadFromRecord();
}

void XGUIBuilderParameterKey::textEditorReturnKeyPressed (juce::TextEditor& box)  { commitText (box); }
void XGUIBuilderParameterKey::textEditorFocusLost (juce::TextEditor& box)         { commitText (box); }
void XGUIBuilderParameterKey::textEditorEscapeKeyPressed (juce::TextEditor&)      { xloadFromRecord(); }

#pragma once

#include "gui/editors/XGUIBuilderBaseComponent.h"
#include "gui/widgets/XTextEditor.h"
#include "protocol/XGenericParameterKeyDefinition.h"

/**
    Edits one key or device parameter definition in a row of 660 by 25:
    number (ID + 1), name, data type and default. A committed name is stored
    as typed and always reported; a default is checked for the data type and
    a refused one answered with the check's message. Changing the type clears
    a default that no longer fits it to the type's neutral text.

    The edit state is applied once, when the widget is built. A widget whose
    definition is detached ignores every callback. Message thread only.
*/
class XGUIBuilderParameterKey : public XGUIBuilderBaseComponent,
                                private juce::TextEditor::Listener,
                                private juce::ComboBox::Listener
{
public:
    XGUIBuilderParameterKey (XGenericParameterKeyDefinition* definition, bool editable);
    ~XGUIBuilderParameterKey() override;

    XGenericParameterKeyDefinition* XgetParameterRecord() const noexcept { return definition; }

    /** Forgets the definition and the editable flag. */
    void XdetachRecord();

    void XupdateLayout() override;

    // The controls; tests drive them through these.
    juce::Label number;
    XTextEditor nameBox;
    juce::ComboBox dataType;
    XTextEditor defaultBox;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    void xloadFromRecord();
    void xapplyEditState();
    void commitText (juce::TextEditor& box);

    XGenericParameterKeyDefinition* definition;
    bool editable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIBuilderParameterKey)
};

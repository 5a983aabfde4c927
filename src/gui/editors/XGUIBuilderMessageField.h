#pragma once

#include "gui/editors/XGUIBuilderBaseComponent.h"
#include "gui/widgets/XTextEditor.h"
#include "protocol/XGenericFieldDescription.h"
#include "protocol/XGenericParameterKeyDefinition.h"

#include <map>

/**
    Edits one FIELD of a message: one row of controls whose content follows
    the message direction, the field's data source and its data type. Every
    accepted choice is written into the field at once; a hard-coded value is
    checked for the field type first and a refused one is answered with the
    check's message, leaving the field as it was.

    The lists it is given belong to the owner and are read whenever the
    choices are filled. A widget whose field is detached ignores every
    callback. Message thread only.
*/
class XGUIBuilderMessageField : public XGUIBuilderBaseComponent,
                                private juce::Button::Listener,
                                private juce::TextEditor::Listener,
                                private juce::ComboBox::Listener
{
public:
    enum Direction { outgoing = 0, incoming = 1 };

    XGUIBuilderMessageField (XGenericFieldDescription* field, int direction,
                             const juce::Array<int>* keyNumbers,
                             const juce::OwnedArray<XGenericParameterKeyDefinition>* keyDefinitions,
                             const juce::Array<int>* deviceNumbers,
                             const juce::OwnedArray<XGenericParameterKeyDefinition>* deviceDefinitions,
                             const juce::Array<int>* tableIds,
                             bool editable);
    ~XGUIBuilderMessageField() override;

    /** Refill the choices from the owner's lists and select the field's reference. */
    void XfillKeyParameterChoices();
    void XfillDeviceParameterChoices();
    void XfillLookupTableChoices();

    void XsetDirection (int newDirection);

    /** Clears CS_REQ and lays out again. */
    void XclearChecksumInclusion();

    /** Written by the message editor when the message has a checksum field; lay out afterwards. */
    void XsetHasChecksumField (bool hasChecksumField) { messageHasChecksum = hasChecksumField; }

    void XsetTitle (const juce::String& text);
    juce::String XgetTitle() const { return title.getText(); }

    /** Moves PARAM_NUM of a key (device) parameter field by the old-to-new map. */
    void XremapKeyParameterNumber (const std::map<int, int>& oldToNew);
    void XremapDeviceParameterNumber (const std::map<int, int>& oldToNew);

    XGenericFieldDescription* XgetFieldRecord() const noexcept { return field; }

    /** Forgets the field, the lists and the editable flag. */
    void XdetachRecord();

    void XupdateLayout() override;

    /** Item ids of the choices: stored value + 1, and these. */
    enum ItemId
    {
        hardcodedSource = 4, valueSource = 3, keySource = 1, deviceKeySource = 2, proxySource = 5,
        udpPortSource = 6, sequenceSource = 7, checksumSource = 8, unknownSource = 100,
        validateUse = 4, generalDataUse = 9,
        variableWidth = 1000, unknownParameter = 1001, noTable = 1001
    };

    // The controls, in order of creation; tests drive them through these.
    juce::Label title;
    juce::ComboBox dataSource, incomingUse, dataType, checksumType, hardcodedType, width;
    juce::Label valueLabel;
    XTextEditor valueBox;
    juce::Label parameterLabel;
    juce::ComboBox keyParameter, deviceParameter;
    juce::Label terminationLabel;
    juce::ComboBox termination;
    juce::Label readLabel;
    juce::ToggleButton readToggle;
    juce::Label writeLabel;
    juce::ToggleButton writeToggle;
    juce::Label endianLabel;
    juce::ToggleButton endianToggle;
    juce::Label tableLabel;
    juce::ComboBox lookupTable;
    juce::Label formatLabel;
    XTextEditor formatBox;
    juce::Label checksumLabel;
    juce::ToggleButton checksumToggle;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    void xloadFromRecord();
    void xapplyEditState();
    void reloadAll();

    void fillFixedChoices();
    void fillParameterChoice (juce::ComboBox& choice, const juce::Array<int>* numbers,
                              const juce::OwnedArray<XGenericParameterKeyDefinition>* definitions, bool selected);
    void chooseSource (int id);
    void chooseIncomingUse (int id);
    void chooseParameter (juce::ComboBox& choice, const juce::Array<int>* numbers);
    void commitText (juce::TextEditor& box);

    bool hasTypedSource() const;
    bool isOnlyHardcoded() const;
    bool showsHardcodedValue() const;
    bool isVariableText() const;

    XGenericFieldDescription* field;
    int direction;
    const juce::Array<int>* keyNumbers;
    const juce::OwnedArray<XGenericParameterKeyDefinition>* keyDefinitions;
    const juce::Array<int>* deviceNumbers;
    const juce::OwnedArray<XGenericParameterKeyDefinition>* deviceDefinitions;
    const juce::Array<int>* tableIds;
    bool editable;
    bool messageHasChecksum = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIBuilderMessageField)
};

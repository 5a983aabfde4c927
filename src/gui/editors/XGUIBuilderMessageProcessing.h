#pragma once

#include "gui/editors/XGUIBuilderBaseComponent.h"
#include "gui/editors/XGUIBuilderMessageField.h"
#include "gui/widgets/XTextEditor.h"
#include "protocol/XGenericParameterKeyDefinition.h"
#include "protocol/XGenericProcessProxy.h"

#include <map>

/**
    Edits one PROCESS_PROXY of an incoming message: which field gives the
    value (with its bit mask and shift), whether a proxy may be created, and
    one row per key parameter definition saying where that key comes from: a
    message field or a hard-coded value. The widget is 760 wide and 65 + 30
    pixels per row high.

    A hard-coded value is checked for the definition's data type and stored
    with the field type that data type maps to; a refused value, mask or shift
    is answered with its message and the record keeps what it had. A row set
    to "Hardcode Value" whose value gives no bytes yet (an empty string key)
    stays on "Hardcode Value" until the value is typed or the rows are rebuilt.

    The key definitions, the field ids and the field editors belong to the
    message editor and are read whenever the rows are built; it calls
    XparameterKeysChanged or XmessageFieldsChanged after changing them. A
    widget without a record ignores every callback. Message thread only.
*/
class XGUIBuilderMessageProcessing : public XGUIBuilderBaseComponent,
                                     private juce::Button::Listener,
                                     private juce::TextEditor::Listener,
                                     private juce::ComboBox::Listener
{
public:
    /** Fits the record's keys to the definitions, then builds and loads the rows. */
    XGUIBuilderMessageProcessing (XGenericProcessProxy* record,
                                  const juce::OwnedArray<XGenericParameterKeyDefinition>* keyDefinitions,
                                  const juce::Array<int>* fieldIds,
                                  const juce::OwnedArray<XGUIBuilderMessageField>* fieldEditors,
                                  bool editable);
    ~XGUIBuilderMessageProcessing() override;

    /** The key definitions changed (count or names): refit the keys and rebuild the rows. */
    void XparameterKeysChanged();

    /** The message's fields changed: references to fields that are gone are dropped, the rows rebuilt. */
    void XmessageFieldsChanged();

    /** The fields were renumbered: value and key references follow the old-to-new map. */
    void XremapFieldIDs (const std::map<int, int>& oldToNew);

    /** The key definitions were renumbered: hard-coded keys follow the old-to-new map. */
    void XremapParameterKeyNumbers (const std::map<int, int>& oldToNew);

    XGenericProcessProxy* XgetProcessRecord() const noexcept { return record; }

    /** Forgets the record, the lists and the editable flag. */
    void XdetachRecord();

    void XupdateLayout() override;
    void paint (juce::Graphics&) override;

    /** Item ids of the row choices; field items are FIELD ID + 1. */
    enum ItemId { unknownItem = 1000, messageFieldSource = 1, hardcodedSource = 2 };

    /** The controls of one key parameter row, in order of creation. */
    struct Row
    {
        juce::Label name;
        juce::ComboBox source, field;
        juce::Label dataType;
        XTextEditor value, width;
    };

    // The controls; tests drive them through these.
    juce::Label valueSourceLabel;
    juce::ComboBox valueSource;
    juce::Label maskLabel;
    XTextEditor maskBox;
    juce::Label shiftLabel;
    XTextEditor shiftBox;
    juce::Label createProxyLabel;
    juce::ToggleButton createProxyToggle;
    juce::Label parametersHeader, sourceHeader, fieldsHeader, typeHeader, valueHeader, widthHeader;
    juce::OwnedArray<Row> rows;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    void xbuildParameterRows();
    void xloadFromRecord();
    void xapplyEditState();
    void rebuildAll();
    void reloadRows();

    void fillFieldChoice (juce::ComboBox& choice) const;
    bool isMessageField (int fieldId) const;
    int keyFieldOf (int row) const;
    bool hasHardcodedKey (int row) const;
    int mappedFieldType (int row) const;
    void chooseRowSource (int row, int id);
    void commitByte (XTextEditor& box, void (XGenericProcessProxy::* setter) (juce::uint8) noexcept);
    void commitRowValue (int row);

    XGenericProcessProxy* record;
    const juce::OwnedArray<XGenericParameterKeyDefinition>* keyDefinitions;
    const juce::Array<int>* fieldIds;
    const juce::OwnedArray<XGUIBuilderMessageField>* fieldEditors;
    bool editable;
    int numRows = 0;

    /** Rows set to "Hardcode Value" that hold no value bytes yet. */
    juce::Array<int> pendingHardcodedRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIBuilderMessageProcessing)
};

/*
 * Shows one process record in its controls and writes each edit straight back to it. Loading runs
 * record to controls: rows are built from the key definitions, filled, then shown or hidden by
 * their source choice, then placed, and that order matters because each step reads what the one
 * before it left. Edits run the other way: a callback checks the input, calls a setter on the
 * record and loads again, so the controls show what the record holds. The record, definitions,
 * field ids and field editors are borrowed pointers, and a null record turns the callbacks into
 * no-ops.
 */
#include "gui/editors/XGUIBuilderMessageProcessing.h"

#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextChecks.h"
#include "gui/editors/XGUIBuilderParameterTypeNames.h"
#include "protocol/XGenericFieldTypes.h"

namespace
{
    // Leaves room above the first row for the value controls at y 10 and the headers at y 40.
    constexpr int firstRowTop = 65;
    constexpr int rowSpacing = 30;
    constexpr int controlHeight = 20;
    constexpr int widgetWidth = 760;

    // The x and width of the row columns, shared by the headers.
    constexpr int nameX = 0,    nameWidth = 100;
    // Each column starts 20 pixels after the one before it ends: names end at 100 and sources
    // start at 120, values end at 650 and widths start at 670.
    constexpr int sourceX = 120, sourceWidth = 100;
    constexpr int fieldX = 240,  fieldWidth = 120;
    constexpr int typeX = 380,   typeWidth = 100;
    constexpr int valueX = 500,  valueWidth = 150;
    constexpr int widthX = 670,  widthWidth = 70;

    const char* const nonHexByteMessage
        = "Value contains non hex data. Proper format shoudl be space separated Hex value \"FF\"";

    // Pads to two digits, so 5 gives "0x05" and 255 gives "0xff". commitByte strips the prefix
    // again, so a shown text can be committed unchanged.
    juce::String byteText (int value)
    {
        return juce::String::formatted ("0x%02x", value);
    }

    /** The value of a hex text of one byte, or -1 when it passes 255. */
    int parseHexByte (const juce::String& hexText)
    {
        // Counting significant digits first keeps a long text from wrapping into range.
        const auto digits = hexText.removeCharacters (" ").trimCharactersAtStart ("0");
        // "00 1f" becomes "1f" and gives 31; "1 00" becomes "100", three digits, and gives -1. A
        // text of zeros alone is trimmed to nothing and reads as 0.
        return digits.length() > 2 ? -1 : digits.getHexValue32();
    }
}

XGUIBuilderMessageProcessing::XGUIBuilderMessageProcessing (XGenericProcessProxy* recordToEdit,
                                                            const juce::OwnedArray<XGenericParameterKeyDefinition>* keyDefinitionList,
                                                            const juce::Array<int>* fieldIdList,
                                                            const juce::OwnedArray<XGUIBuilderMessageField>* fieldEditorList,
                                                            bool isEditable)
    : record (recordToEdit), keyDefinitions (keyDefinitionList), fieldIds (fieldIdList),
      fieldEditors (fieldEditorList), editable (isEditable)
{
    // Fitting comes before the rows are built, because loading reads the record's keys by row
    // index. Without definitions numRows stays 0 and no rows are made.
    if (record != nullptr && keyDefinitions != nullptr)
    {
        record->XfitToKeyDefinitions (*keyDefinitions);
        numRows = keyDefinitions->size();
    }

    xaddLabel (valueSourceLabel, "Data Value Source");
    xaddChoice (valueSource, this);
    xaddLabel (maskLabel, "Value Bit Mask");
    xaddLabel (shiftLabel, "Value Bit Shift");

    // Text boxes need their listener set here; for combo boxes xaddChoice is given this object
    // instead.
    for (auto* box : { &maskBox, &shiftBox })
    {
        xsetBackground (*box, builtBoxColour);
        box->addListener (this);
        addAndMakeVisible (*box);
    }

    xaddLabel (createProxyLabel, "Create Proxy");
    createProxyToggle.addListener (this);
    addAndMakeVisible (createProxyToggle);

    const std::pair<juce::Label*, const char*> headers[] = {
        { &parametersHeader, "UI Parameters" }, { &sourceHeader, "Data Source" }, { &fieldsHeader, "Fields" },
        { &typeHeader, "Data Type" }, { &valueHeader, "Hardcode Value" }, { &widthHeader, "Data Width" }
    };

    for (const auto& header : headers)
    {
        xaddLabel (*header.first, header.second);
        header.first->setJustificationType (juce::Justification::centredLeft);
    }

    // Build, load, edit state, layout: xapplyEditState reads the source choices that
    // xloadFromRecord selects, and the layout takes its height from the number of rows.
    xbuildParameterRows();
    xloadFromRecord();
    xapplyEditState();
    XupdateLayout();
}

XGUIBuilderMessageProcessing::~XGUIBuilderMessageProcessing() = default;

// The controls stay as they are and keep their last values; the null record is what makes later
// callbacks and layouts return early.
void XGUIBuilderMessageProcessing::XdetachRecord()
{
    record = nullptr;
    keyDefinitions = nullptr;
    fieldIds = nullptr;
    fieldEditors = nullptr;
    editable = false;
}

//==============================================================================
void XGUIBuilderMessageProcessing::fillFieldChoice (juce::ComboBox& choice) const
{
    if (fieldEditors == nullptr)
        return;

    // Editors without a field record are left out. Item ids are field id + 1 because a JUCE combo
    // box reserves id 0 for "nothing selected", so field 0 becomes item 1.
    for (auto* editor : *fieldEditors)
        if (auto* field = editor->XgetFieldRecord())
            choice.addItem (editor->XgetTitle(), field->getId() + 1);
}

void XGUIBuilderMessageProcessing::xbuildParameterRows()
{
    // Deletes the old row controls, which leave this component as they are destroyed. This must
    // not run inside a callback from one of those controls.
    rows.clear();

    if (record == nullptr || numRows == 0)
        return;

    // Unlike the row choices, this box outlives a rebuild, so its old items have to go before the
    // fields are added again.
    valueSource.clear (juce::dontSendNotification);
    fillFieldChoice (valueSource);

    for (int i = 0; i < numRows; ++i)
    {
        auto* row = rows.add (new Row());
        xaddLabel (row->name, {});
        row->name.setJustificationType (juce::Justification::centredLeft);

        xaddChoice (row->source, this);
        row->source.addItem ("Unknown", unknownItem);
        row->source.addItem ("Message Field", messageFieldSource);
        row->source.addItem ("Hardcode Value", hardcodedSource);

        xaddChoice (row->field, this);
        row->field.addItem ("Unknown", unknownItem);
        fillFieldChoice (row->field);

        xaddLabel (row->dataType, {});
        row->dataType.setJustificationType (juce::Justification::centredLeft);

        for (auto* box : { &row->value, &row->width })
        {
            xsetBackground (*box, builtBoxColour);
            addAndMakeVisible (*box);
        }

        row->value.addListener (this);
        // The width follows from the value; it is shown, never typed.
        row->width.setReadOnly (true);
    }
}

// A field counts only while it is in the current id list, so a stored id that is no longer listed
// is treated like no field at all.
bool XGUIBuilderMessageProcessing::isMessageField (int fieldId) const
{
    return fieldId >= 0 && fieldIds != nullptr && fieldIds->contains (fieldId);
}

// Needs a record. A row past the end of the stored key fields gives -1, which isMessageField turns
// down.
int XGUIBuilderMessageProcessing::keyFieldOf (int row) const
{
    const auto& keyFields = record->getKeyFields();
    return row < keyFields.size() ? keyFields[row] : -1;
}

// Only the answer is wanted here; the text, type and width that come with it are dropped. Needs a
// record.
bool XGUIBuilderMessageProcessing::hasHardcodedKey (int row) const
{
    juce::String text;
    int type = 0, width = 0;
    return record->XgetHardcodedKey (row, text, type, width);
}

// Nothing here notifies: the selections and texts are set silently, since otherwise a load would
// come back through the callbacks as a user's edit.
void XGUIBuilderMessageProcessing::xloadFromRecord()
{
    if (record == nullptr)
        return;

    // A stored -1 becomes id 0, which leaves the choice empty; field 4 selects item 5.
    valueSource.setSelectedId (record->getValueField() + 1, juce::dontSendNotification);
    maskBox.setText (byteText (record->getValueBitMask()), false);
    shiftBox.setText (byteText (record->getValueBitShift()), false);
    createProxyToggle.setToggleState (record->createsProxyIfNeeded(), juce::dontSendNotification);

    for (int i = 0; i < rows.size(); ++i)
    {
        auto& row = *rows[i];
        const auto* definition = keyDefinitions != nullptr ? (*keyDefinitions)[i] : nullptr;
        const int key = keyFieldOf (i);
        row.name.setText (definition != nullptr ? definition->getName() : juce::String(), juce::dontSendNotification);

        juce::String text;
        int type = 0, width = 0;

        // A listed message field wins over a hard-coded key, and a row with neither shows
        // "Unknown" in the warning colour. The value, width and type are not refreshed for a field
        // row, because xapplyEditState hides them there.
        if (isMessageField (key))
        {
            row.source.setSelectedId (messageFieldSource, juce::dontSendNotification);
            row.field.setSelectedId (key + 1, juce::dontSendNotification);
            xsetBackground (row.source, builtBoxColour);
            xsetBackground (row.field, builtBoxColour);
        }
        else if (record->XgetHardcodedKey (i, text, type, width) || pendingHardcodedRows.contains (i))
        {
            row.source.setSelectedId (hardcodedSource, juce::dontSendNotification);
            row.field.setSelectedId (unknownItem, juce::dontSendNotification);
            xsetBackground (row.source, builtBoxColour);
            xsetBackground (row.field, warningBoxColour);
            row.dataType.setText (XGUIBuilderParameterTypeNames::XgetName (definition != nullptr ? definition->getDataType() : 0),
                                  juce::dontSendNotification);
            row.value.setText (text, false);
            row.width.setText (juce::String (width), false);
        }
        else
        {
            row.source.setSelectedId (unknownItem, juce::dontSendNotification);
            row.field.setSelectedId (unknownItem, juce::dontSendNotification);
            xsetBackground (row.source, warningBoxColour);
            xsetBackground (row.field, warningBoxColour);
        }
    }
}

// Must follow xloadFromRecord whenever a source may have changed, since visibility is decided by
// the source box and not by the record.
void XGUIBuilderMessageProcessing::xapplyEditState()
{
    if (record == nullptr)
        return;

    // The list type is spelled out because the controls are of different classes and the compiler
    // could not deduce a common one.
    for (juce::Component* control : std::initializer_list<juce::Component*> {
             &valueSource, &maskBox, &shiftBox, &createProxyToggle })
        control->setEnabled (editable);

    for (auto* box : { &maskBox, &shiftBox })
        xsetBackground (*box, editable ? enabledBoxColour : disabledBoxColour);

    for (int i = 0; i < rows.size(); ++i)
    {
        auto& row = *rows[i];
        const int source = row.source.getSelectedId();
        const bool fromField = source == messageFieldSource;
        const bool hardcoded = source == hardcodedSource;

        for (juce::Component* control : std::initializer_list<juce::Component*> {
                 &row.source, &row.field, &row.value, &row.width })
            control->setEnabled (editable);

        // The field choice and the three hard-coded controls exclude each other; an "Unknown" row
        // shows none of them.
        row.field.setVisible (fromField);
        row.dataType.setVisible (hardcoded);
        row.value.setVisible (hardcoded);
        row.width.setVisible (hardcoded);
        xsetBackground (row.value, editable ? enabledBoxColour : disabledBoxColour);
    }
}

void XGUIBuilderMessageProcessing::XupdateLayout()
{
    if (record == nullptr)
        return;

    valueSourceLabel.setBounds (0, 10, 100, controlHeight);
    valueSource.setBounds (110, 10, 100, controlHeight);
    maskLabel.setBounds (220, 10, 90, controlHeight);
    maskBox.setBounds (320, 10, 100, controlHeight);
    shiftLabel.setBounds (430, 10, 90, controlHeight);
    shiftBox.setBounds (530, 10, 100, controlHeight);
    createProxyLabel.setBounds (640, 10, 70, controlHeight);
    createProxyToggle.setBounds (720, 10, 30, controlHeight);

    // Headers and rows go through the same lambda, so a changed column constant moves both
    // together.
    const auto placeColumns = [] (int y, juce::Component& name, juce::Component& source, juce::Component& field,
                                  juce::Component& type, juce::Component& value, juce::Component& width)
    {
        name.setBounds (nameX, y, nameWidth, controlHeight);
        source.setBounds (sourceX, y, sourceWidth, controlHeight);
        field.setBounds (fieldX, y, fieldWidth, controlHeight);
        type.setBounds (typeX, y, typeWidth, controlHeight);
        value.setBounds (valueX, y, valueWidth, controlHeight);
        width.setBounds (widthX, y, widthWidth, controlHeight);
    };

    placeColumns (40, parametersHeader, sourceHeader, fieldsHeader, typeHeader, valueHeader, widthHeader);

    for (int i = 0; i < rows.size(); ++i)
    {
        auto& row = *rows[i];
        // Row 0 sits at y 65 and row 2 at 65 + 30 * 2 = 125.
        placeColumns (firstRowTop + rowSpacing * i, row.name, row.source, row.field, row.dataType, row.value, row.width);
    }

    // With three rows the height is 65 + 30 * 3 = 155; with none, just the top part of 65 remains.
    xapplySize (widgetWidth, firstRowTop + rowSpacing * rows.size());
}

void XGUIBuilderMessageProcessing::paint (juce::Graphics& g)
{
    // The fill leaves 3 pixels free above and below, and the outline is drawn 1.5 pixels further
    // in, so that its stroke lies on the fill.
    const auto frame = getLocalBounds().toFloat().withTrimmedTop (3.0f).withTrimmedBottom (3.0f);
    g.setColour (juce::Colour (0xfff0f8ff));
    g.fillRoundedRectangle (frame, 5.0f);
    g.setColour (juce::Colour (0xff555555));
    g.drawRoundedRectangle (frame.reduced (1.5f), 5.0f, 1.0f);
}

//==============================================================================
void XGUIBuilderMessageProcessing::rebuildAll()
{
    xbuildParameterRows();
    xloadFromRecord();
    xapplyEditState();
    XupdateLayout();
}

// Keeps the row controls and refreshes what they show. chooseRowSource and commitRowValue run
// inside callbacks of those controls, which rebuildAll would delete under them.
void XGUIBuilderMessageProcessing::reloadRows()
{
    xloadFromRecord();
    xapplyEditState();
    XupdateLayout();
}

void XGUIBuilderMessageProcessing::XparameterKeysChanged()
{
    if (record == nullptr || keyDefinitions == nullptr)
        return;

    record->XfitToKeyDefinitions (*keyDefinitions);
    numRows = keyDefinitions->size();
    // Pending entries are row indexes, and after a change of definitions the same index may stand
    // for another key.
    pendingHardcodedRows.clear();
    rebuildAll();
}

void XGUIBuilderMessageProcessing::XmessageFieldsChanged()
{
    if (record == nullptr || fieldIds == nullptr)
        return;

    // The references are fitted first, so that the rebuilt rows are loaded from a record that
    // matches the new field list.
    record->XfitToFields (*fieldIds);
    rebuildAll();
}

void XGUIBuilderMessageProcessing::XremapFieldIDs (const std::map<int, int>& oldToNew)
{
    if (record == nullptr)
        return;

    record->remapFieldIds (oldToNew);
    // The field choices carry the old ids.
    rebuildAll();
}

void XGUIBuilderMessageProcessing::XremapParameterKeyNumbers (const std::map<int, int>& oldToNew)
{
    if (record == nullptr)
        return;

    record->remapHardcodedKeyNumbers (oldToNew);
    // Reloading is enough here: the items in the row choices carry field ids, not key numbers.
    reloadRows();
}

//==============================================================================
int XGUIBuilderMessageProcessing::mappedFieldType (int row) const
{
    const auto* definition = keyDefinitions != nullptr ? (*keyDefinitions)[row] : nullptr;
    return XgetFieldTypeForParamType ((definition != nullptr ? definition->getDataType() : 0) - 1);
}

void XGUIBuilderMessageProcessing::chooseRowSource (int row, int id)
{
    // The row starts out not pending, so choosing another source drops the mark; the hard-coded
    // branch sets it again if it is still needed.
    pendingHardcodedRows.removeFirstMatchingValue (row);

    if (id == messageFieldSource)
    {
        // The first field, so that the row shows a field to change; field 0 exists only after a save.
        const int first = fieldIds != nullptr && ! fieldIds->isEmpty() ? fieldIds->getFirst() : 0;
        record->XsetKeyField (row, first);
    }
    else if (id == hardcodedSource)
    {
        // Rows exist only when there were key definitions to build them from, so the list can be
        // read here without a null check.
        const auto* definition = (*keyDefinitions)[row];
        // The type's neutral text gives the key a first value. Asking the record afterwards shows
        // whether that text produced a key; if not, the row is marked pending.
        record->XsetHardcodedKey (row, definition != nullptr ? definition->XgetNeutralValueText() : juce::String(),
                                  mappedFieldType (row));

        if (! hasHardcodedKey (row))
            pendingHardcodedRows.add (row);
    }
    else
    {
        record->XclearKey (row);
    }

    reloadRows();
}

void XGUIBuilderMessageProcessing::comboBoxChanged (juce::ComboBox* choice)
{
    if (record == nullptr || ! editable)
        return;

    const int id = choice->getSelectedId();

    if (choice == &valueSource)
    {
        // Undoes the + 1 of the item ids; an empty selection has id 0 and stores -1.
        record->setValueField (id - 1);
        xloadFromRecord();
        return;
    }

    for (int i = 0; i < rows.size(); ++i)
    {
        if (choice == &rows[i]->source)
        {
            chooseRowSource (i, id);
            return;
        }

        if (choice == &rows[i]->field)
        {
            // "Unknown" or an id that is no longer listed writes nothing, and the reload below
            // puts the stored field back in the box.
            if (id != unknownItem && isMessageField (id - 1))
                record->XsetKeyField (i, id - 1);

            xloadFromRecord();
            return;
        }
    }
}

void XGUIBuilderMessageProcessing::buttonClicked (juce::Button* button)
{
    if (record == nullptr || ! editable || button != &createProxyToggle)
        return;

    record->setCreatesProxyIfNeeded (createProxyToggle.getToggleState());
    xloadFromRecord();
}

//==============================================================================
void XGUIBuilderMessageProcessing::commitByte (XTextEditor& box, void (XGenericProcessProxy::* setter) (juce::uint8) noexcept)
{
    const auto hexText = box.getText().replace ("0x", {}, true);

    if (! XUtility::XisHexText (hexText))
    {
        // Returns without loading, so the typed text stays in the box. A value out of range does
        // reach the load below, which brings the stored byte back.
        XshowWarningOkCancelBox (nonHexByteMessage);
        return;
    }

    const int value = parseHexByte (hexText);

    if (value < 0 || value > 255)
        XshowWarningOkCancelBox ("Value must be between 0 - 255");
    else
        (record->*setter) ((juce::uint8) value);

    xloadFromRecord();
}

void XGUIBuilderMessageProcessing::commitRowValue (int row)
{
    const auto* definition = keyDefinitions != nullptr ? (*keyDefinitions)[row] : nullptr;

    if (definition == nullptr)
        return;

    // Unchanged text of a stored key ends here, so leaving the box without typing neither checks
    // nor writes. A pending row has no stored key and goes on to the check even when its text is
    // the same.
    const auto text = rows[row]->value.getText();
    juce::String current;
    int type = 0, width = 0;

    if (record->XgetHardcodedKey (row, current, type, width) && text == current)
        return;

    juce::String message;

    if (! definition->XcheckValueText (text, message))
    {
        XshowWarningOkCancelBox (message);
        return;
    }

    record->XsetHardcodedKey (row, text, mappedFieldType (row));

    // The mark goes only once the record reports a key; an accepted text that still gives none
    // leaves the row pending.
    if (hasHardcodedKey (row))
        pendingHardcodedRows.removeFirstMatchingValue (row);

    reloadRows();
}

void XGUIBuilderMessageProcessing::textEditorReturnKeyPressed (juce::TextEditor& box)
{
    // Return and loss of focus commit in the same way, so a box may be committed twice; the second
    // time a row value is unchanged and is skipped.
    textEditorFocusLost (box);
}

void XGUIBuilderMessageProcessing::textEditorFocusLost (juce::TextEditor& box)
{
    if (record == nullptr || ! editable)
        return;

    if (&box == &maskBox)
    {
        commitByte (maskBox, &XGenericProcessProxy::setValueBitMask);
        return;
    }

    if (&box == &shiftBox)
    {
        commitByte (shiftBox, &XGenericProcessProxy::setValueBitShift);
        return;
    }

    // The loop may go on after a commit because commitRowValue reloads the rows and does not
    // rebuild them.
    for (int i = 0; i < rows.size(); ++i)
        if (&box == &rows[i]->value)
            commitRowValue (i);
}

// Escape throws away what was typed by loading the stored values over it.
void XGUIBuilderMessageProcessing::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (record == nullptr)
        return;

    xloadFromRecord();
    xapplyEditState();
}

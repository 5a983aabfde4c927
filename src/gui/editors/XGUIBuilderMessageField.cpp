/*
 * Drives one row of controls that edits a single message field, keeping the field itself as the
 * only store of the data. User changes arrive in the listener callbacks, which do nothing without
 * a field or when not editable, and otherwise write to the field through its setters. Changes that
 * can alter the row's shape then run reloadAll, which copies the field into the controls, sets
 * colours and enabled states, and lays the row out. Direction, source and field type together
 * decide what is visible. Programmatic updates suppress notifications, so loading does not come
 * back as a user edit.
 */
#include "gui/editors/XGUIBuilderMessageField.h"

#include "foundation/XMessageBoxPresenter.h"
#include "protocol/XGenericFieldTypes.h"

namespace
{
    // Pairs a menu text with the field type it stands for; the combo box item id is the type plus
    // one, because JUCE reserves item id 0 for "nothing selected".
    struct TypeItem
    {
        const char* name;
        int fieldType;
    };

    // The order here is the order in the data type menu. The checksum type is absent because it
    // has a box of its own, checksumType, which is shown in place of this one.
    const TypeItem dataTypes[] = {
        { "Binary Data", X_FIELD_BINARY }, { "uint8", X_FIELD_UINT8 }, { "uint16", X_FIELD_UINT16 },
        { "uint32", X_FIELD_UINT32 }, { "uint64", X_FIELD_UINT64 }, { "int8", X_FIELD_INT8 },
        { "int16", X_FIELD_INT16 }, { "int32", X_FIELD_INT32 }, { "int64", X_FIELD_INT64 },
        { "double", X_FIELD_DOUBLE }, { "float", X_FIELD_FLOAT },
        { "boolean (True/False)", X_FIELD_BOOL_TRUE_FALSE }, { "boolean (Yes/No)", X_FIELD_BOOL_YES_NO },
        { "boolean (On/off)", X_FIELD_BOOL_ON_OFF }, { "ASCII", X_FIELD_ASCII },
        { "Quoted ASCII", X_FIELD_QUOTED_ASCII }, { "Double Quoted ASCII", X_FIELD_DOUBLE_QUOTED_ASCII },
        { "ASCII (Hex Byte)", X_FIELD_ASCII_HEX_BYTE }, { "ASCII (Double)", X_FIELD_ASCII_DOUBLE },
        { "ASCII (int32)", X_FIELD_ASCII_INT32 },
    };

    // Five pixels taller than the controls, which sit at the top of the row, so stacked rows keep
    // a gap between them.
    constexpr int rowHeight = 25;
    constexpr int controlHeight = 20;

    // Also makes the control visible, so in XupdateLayout a group has to be hidden before the
    // members that apply are placed.
    void place (juce::Component& control, int x, int width)
    {
        control.setBounds (x, 0, width, controlHeight);
        control.setVisible (true);
    }

    void hide (std::initializer_list<juce::Component*> controls)
    {
        for (auto* control : controls)
            control->setVisible (false);
    }
}

// Keeps the pointers as given and copies nothing, so the field and the lists must outlive this
// widget or be dropped first with XdetachRecord. A null field is accepted: the choices are still
// filled, but loading, edit state and layout return early.
XGUIBuilderMessageField::XGUIBuilderMessageField (XGenericFieldDescription* fieldToEdit, int messageDirection,
                                                  const juce::Array<int>* keyNumberList,
                                                  const juce::OwnedArray<XGenericParameterKeyDefinition>* keyDefinitionList,
                                                  const juce::Array<int>* deviceNumberList,
                                                  const juce::OwnedArray<XGenericParameterKeyDefinition>* deviceDefinitionList,
                                                  const juce::Array<int>* tableIdList,
                                                  bool isEditable)
    : field (fieldToEdit), direction (messageDirection),
      keyNumbers (keyNumberList), keyDefinitions (keyDefinitionList),
      deviceNumbers (deviceNumberList), deviceDefinitions (deviceDefinitionList),
      tableIds (tableIdList), editable (isEditable)
{
    title.setColour (juce::Label::textColourId, juce::Colour (labelTextColour));
    addAndMakeVisible (title);

    // The order in which children are added is also their stacking order and their default
    // keyboard focus order in JUCE.
    for (auto* choice : { &dataSource, &incomingUse, &dataType, &checksumType, &hardcodedType, &width })
        xaddChoice (*choice, this);

    xaddLabel (valueLabel, "Hardcoded Value :");
    xsetBackground (valueBox, builtBoxColour);
    valueBox.addListener (this);
    addAndMakeVisible (valueBox);

    xaddLabel (parameterLabel, "Parameter :");
    xaddChoice (keyParameter, this);
    xaddChoice (deviceParameter, this);
    xaddLabel (terminationLabel, "Termination Byte :");
    xaddChoice (termination, this);

    // Matched by index with the toggles array below: entry i labels toggle i. The loop bound of 3
    // has to change together with both arrays.
    const std::pair<juce::Label*, const char*> toggleLabels[] = {
        { &readLabel, "Read Term Byte :" }, { &writeLabel, "Write Term Byte :" },
        { &endianLabel, "Little Endian Byte Order :" }
    };
    juce::ToggleButton* toggles[] = { &readToggle, &writeToggle, &endianToggle };

    for (int i = 0; i < 3; ++i)
    {
        xaddLabel (*toggleLabels[i].first, toggleLabels[i].second);
        toggles[i]->addListener (this);
        addAndMakeVisible (*toggles[i]);
    }

    xaddLabel (tableLabel, "String look up table :");
    xaddChoice (lookupTable, this);
    xaddLabel (formatLabel, "Format String :");
    xsetBackground (formatBox, builtBoxColour);
    formatBox.addListener (this);
    addAndMakeVisible (formatBox);
    xaddLabel (checksumLabel, "Include in ChcekSum :");
    checksumToggle.addListener (this);
    addAndMakeVisible (checksumToggle);

    // The items must exist before xloadFromRecord selects among them, since a combo box finds its
    // text by item id. XupdateLayout is virtual, but called from a constructor it runs this
    // class's version.
    fillFixedChoices();
    XfillKeyParameterChoices();
    XfillDeviceParameterChoices();
    XfillLookupTableChoices();
    xloadFromRecord();
    xapplyEditState();
    XupdateLayout();
}

// The field and the lists are plain pointers owned elsewhere, so nothing is deleted through them
// here.
XGUIBuilderMessageField::~XGUIBuilderMessageField() = default;

// Fills the choices that do not depend on the owner's lists. It does not clear the boxes first, so
// it must run once only; a second call would add duplicate ids. Proxy and dynamic UDP port are
// recognised by xloadFromRecord but are not offered as items.
void XGUIBuilderMessageField::fillFixedChoices()
{
    dataSource.addItem ("Hardcode Value", hardcodedSource);
    dataSource.addSeparator();
    dataSource.addItem ("Control Objet Value", valueSource);
    dataSource.addSeparator();
    dataSource.addItem ("Control Object Parameter", keySource);
    dataSource.addItem ("Device Parameter", deviceKeySource);
    dataSource.addSeparator();
    dataSource.addItem ("Message Sequence Number", sequenceSource);
    dataSource.addItem ("Message Check Sum", checksumSource);
    dataSource.addSeparator();
    dataSource.addItem ("Unknown", unknownSource);

    incomingUse.addItem ("Validate Incoming Value", validateUse);
    incomingUse.addSeparator();
    incomingUse.addItem ("General Data", generalDataUse);

    // Stored type plus one, undone by the "id - 1" in comboBoxChanged. The checksum and hardcoded
    // boxes below use the same mapping, so one branch there serves all three.
    for (const auto& type : dataTypes)
        dataType.addItem (type.name, type.fieldType + 1);

    checksumType.addItem ("CheckSum", X_FIELD_CHECKSUM + 1);
    // A hardcoded value can be entered as raw bytes or as text; the numeric types are not offered
    // for it.
    hardcodedType.addItem ("Binary Data", X_FIELD_BINARY + 1);
    hardcodedType.addItem ("ASCII", X_FIELD_ASCII + 1);

    // The ids of the width items are the byte counts themselves, without the plus one, as a width
    // of 0 is not offered. The id for "Variable" lies far above 60 so that it cannot meet a real
    // width.
    width.addItem ("Variable", variableWidth);
    width.addSeparator();

    for (int bytes = 1; bytes <= 60; ++bytes)
        width.addItem (juce::String (bytes), bytes);

    // Byte 0 needs id 1, hence the offset: the item "0x0d" has id 14, and choosing it stores 14 -
    // 1 = 13.
    for (int byte = 0; byte < 256; ++byte)
        termination.addItem (juce::String::formatted ("0x%02x", byte), byte + 1);
}

// Rebuilds one parameter box from the definitions and selects the field's parameter if "selected"
// says the field refers to this kind. The items come from the definitions, while the selection is
// accepted on the strength of the numbers list. Number 4, for instance, is selected as item id 5.
// In the other cases the box falls back to "Unknown" in the warning colour. Either list may be
// null.
void XGUIBuilderMessageField::fillParameterChoice (juce::ComboBox& choice, const juce::Array<int>* numbers,
                                                   const juce::OwnedArray<XGenericParameterKeyDefinition>* definitions,
                                                   bool selected)
{
    choice.clear (juce::dontSendNotification);

    // Definitions without a name or with id -1 are left out; -1 would also map to item id 0, which
    // JUCE does not allow.
    if (definitions != nullptr)
        for (auto* definition : *definitions)
            if (definition->getName().isNotEmpty() && definition->getId() != -1)
                choice.addItem (definition->getName(), definition->getId() + 1);

    choice.addItem ("Unknown", unknownParameter);

    if (field != nullptr && selected && numbers != nullptr && numbers->contains (field->getParameterNumber()))
    {
        // The background is not reset here; xapplyEditState does that afterwards for a box that no
        // longer shows "Unknown".
        choice.setSelectedId (field->getParameterNumber() + 1, juce::dontSendNotification);
        return;
    }

    choice.setSelectedId (unknownParameter, juce::dontSendNotification);
    xsetBackground (choice, warningBoxColour);
}

void XGUIBuilderMessageField::XfillKeyParameterChoices()
{
    fillParameterChoice (keyParameter, keyNumbers, keyDefinitions, field != nullptr && field->isKey());
}

void XGUIBuilderMessageField::XfillDeviceParameterChoices()
{
    fillParameterChoice (deviceParameter, deviceNumbers, deviceDefinitions, field != nullptr && field->isDeviceKey());
}

// Offers "None" plus the owner's table ids, skipping -1, which stands for no table. A stored table
// 3 is selected as item id 4 if the list holds it. A table that is not listed shows as "None", but
// the field keeps its stored number until the user picks something.
void XGUIBuilderMessageField::XfillLookupTableChoices()
{
    lookupTable.clear (juce::dontSendNotification);
    lookupTable.addItem ("None", noTable);

    if (tableIds != nullptr)
        for (auto id : *tableIds)
            if (id != -1)
                lookupTable.addItem (juce::String (id), id + 1);

    const auto table = field != nullptr ? field->getStringLookupTable() : -1;
    const bool listed = table >= 0 && tableIds != nullptr && tableIds->contains (table);
    lookupTable.setSelectedId (listed ? table + 1 : noTable, juce::dontSendNotification);
}

// True for the sources whose data type the user picks freely from dataTypes. Hardcoded values and
// checksums are not among them, as they have their own type boxes. Like the three helpers below,
// it reads the field without a null check, so callers test that first.
bool XGUIBuilderMessageField::hasTypedSource() const
{
    return field->isKey() || field->isDeviceKey() || field->isValue() || field->isDynamicUdpPort()
        || field->isProxy() || field->isSequenceNumber();
}

// A defined value can be present beside another source; the other source then takes precedence, in
// the same way as in xloadFromRecord.
bool XGUIBuilderMessageField::isOnlyHardcoded() const
{
    return field->hasDefinedValue() && ! hasTypedSource();
}

// Decides both whether the value box is placed and whether it can be enabled, so layout and edit
// state agree. An outgoing field shows the value it sends, an incoming one the value it is checked
// against.
bool XGUIBuilderMessageField::showsHardcodedValue() const
{
    return (direction == outgoing && isOnlyHardcoded()) || (direction == incoming && field->validates());
}

// Text without a fixed width needs a terminator to mark its end, so this decides whether the
// termination controls are loaded and shown.
bool XGUIBuilderMessageField::isVariableText() const
{
    return isGenericTextFieldType (field->getFieldType()) && ! field->isFixedWidth();
}

// Copies the field into the controls without writing to the field. Only the type box that fits the
// current source is selected; the other two keep their earlier selection and are hidden by
// XupdateLayout.
void XGUIBuilderMessageField::xloadFromRecord()
{
    if (field == nullptr)
        return;

    const auto typeId = field->getFieldType() + 1;

    if (direction == outgoing)
    {
        xsetBackground (dataSource, builtBoxColour);

        // The first match wins, so the order matters: the typed sources come before the defined
        // value, and the checksum type is tested last. A key field that also holds a defined value
        // therefore loads as a key, in agreement with hasTypedSource.
        int source = unknownSource;

        if (field->isKey())                                   source = keySource;
        else if (field->isDeviceKey())                        source = deviceKeySource;
        else if (field->isValue())                            source = valueSource;
        else if (field->isDynamicUdpPort())                   source = udpPortSource;
        else if (field->isProxy())                            source = proxySource;
        else if (field->isSequenceNumber())                   source = sequenceSource;
        else if (field->hasDefinedValue())                    source = hardcodedSource;
        else if (field->getFieldType() == X_FIELD_CHECKSUM)   source = checksumSource;

        dataSource.setSelectedId (source, juce::dontSendNotification);

        if (source == unknownSource)
            xsetBackground (dataSource, warningBoxColour);
        else if (source == hardcodedSource)
        {
            // Passing false suppresses the text change message, as dontSendNotification does for
            // the boxes.
            valueBox.setText (field->getDefinedValueText(), false);
            hardcodedType.setSelectedId (typeId, juce::dontSendNotification);
        }
        else if (source == checksumSource)
            checksumType.setSelectedId (typeId, juce::dontSendNotification);
        else
            dataType.setSelectedId (typeId, juce::dontSendNotification);
    }
    else if (field->validates())
    {
        incomingUse.setSelectedId (validateUse, juce::dontSendNotification);
        valueBox.setText (field->getDefinedValueText(), false);
        hardcodedType.setSelectedId (typeId, juce::dontSendNotification);
    }
    else
    {
        incomingUse.setSelectedId (generalDataUse, juce::dontSendNotification);
        dataType.setSelectedId (typeId, juce::dontSendNotification);
    }

    // A fixed width of 4 selects item id 4 directly; there is no offset here.
    width.setSelectedId (field->isFixedWidth() ? field->getWidth() : variableWidth, juce::dontSendNotification);

    XfillKeyParameterChoices();
    XfillDeviceParameterChoices();

    // For other fields the termination controls are hidden, so their old contents may stay.
    if (isVariableText())
    {
        termination.setSelectedId (field->getTerminatorByte() + 1, juce::dontSendNotification);
        readToggle.setToggleState (field->readsTerminator(), juce::dontSendNotification);
        writeToggle.setToggleState (field->writesTerminator(), juce::dontSendNotification);
    }

    endianToggle.setToggleState (field->isLittleEndian(), juce::dontSendNotification);
    checksumToggle.setToggleState (field->isInChecksum(), juce::dontSendNotification);
    formatBox.setText (field->getStringFormat(), false);
    XfillLookupTableChoices();
}

// Sets enabled states and colours from the field, the direction and the editable flag. It runs
// after the choices are filled, because it reads their selection to decide whether a warning
// colour stays.
void XGUIBuilderMessageField::xapplyEditState()
{
    if (field == nullptr)
        return;

    const auto colourFor = [] (bool enabled) { return enabled ? enabledBoxColour : disabledBoxColour; };

    dataSource.setEnabled (editable);
    incomingUse.setEnabled (editable);
    // The checksum kind is a source too: only a field showing "Unknown" gets the warning.
    const bool noSource = ! hasTypedSource() && ! field->hasDefinedValue()
                       && ! (direction == outgoing && field->getFieldType() == X_FIELD_CHECKSUM);
    xsetBackground (dataSource, ! editable ? disabledBoxColour : (noSource ? warningBoxColour : builtBoxColour));
    xsetBackground (incomingUse, colourFor (editable));

    // At most one of the three type boxes can be enabled. The pointer stays null when the field
    // has no source that a type could belong to, and then all three are disabled.
    juce::ComboBox* enabledType = nullptr;

    if ((direction == outgoing && hasTypedSource()) || (direction == incoming && ! field->validates()))
        enabledType = &dataType;
    else if (field->hasDefinedValue())
        enabledType = &hardcodedType;
    else if (field->getFieldType() == X_FIELD_CHECKSUM)
        enabledType = &checksumType;

    for (auto* type : { &dataType, &hardcodedType, &checksumType })
    {
        const bool enabled = editable && type == enabledType;
        type->setEnabled (enabled);
        xsetBackground (*type, colourFor (enabled));
    }

    const auto fieldType = field->getFieldType();
    // Only text and binary fields have a width the user can set. For an incoming field that
    // validates, the box is locked, since commitText takes the width from the size of the expected
    // value.
    const bool widthEnabled = editable && (isGenericTextFieldType (fieldType) || fieldType == X_FIELD_BINARY)
                           && (direction == outgoing || ! field->validates());
    width.setEnabled (widthEnabled);
    xsetBackground (width, colourFor (widthEnabled));

    const bool valueEnabled = editable && showsHardcodedValue();
    valueBox.setEnabled (valueEnabled);
    xsetBackground (valueBox, colourFor (valueEnabled));

    // These are enabled without regard to whether they apply to the field; XupdateLayout hides the
    // ones that do not.
    for (juce::Component* control : std::initializer_list<juce::Component*> {
             &termination, &readToggle, &writeToggle, &keyParameter, &deviceParameter,
             &endianToggle, &checksumToggle, &formatBox, &lookupTable })
        control->setEnabled (editable);

    for (juce::Component* box : std::initializer_list<juce::Component*> { &termination, &formatBox, &lookupTable })
        xsetBackground (*box, colourFor (editable));

    // A parameter choice that shows "Unknown" keeps its warning colour.
    for (auto* choice : { &keyParameter, &deviceParameter })
        if (! editable || choice->getSelectedId() != unknownParameter)
            xsetBackground (*choice, colourFor (editable));
}

// Places the controls from left to right, with x as the start of the next free slot, each step
// adding the group's width plus a gap of 20. An outgoing hardcoded field of fixed width puts the
// width box at 410, the value label at 500 and the value box at 600, leaving x at 820. That
// becomes the component's width, or 980 if the checksum toggle follows.
void XGUIBuilderMessageField::XupdateLayout()
{
    if (field == nullptr)
        return;

    place (title, 0, 80);
    int x = 100;
    // Hidden first because the direction or source may have changed since the last layout, and
    // place only shows controls.
    hide ({ &dataType, &hardcodedType, &checksumType, &incomingUse, &dataSource });

    if (direction == outgoing)
    {
        if (hasTypedSource())                                 place (dataType, 100, 120);
        else if (field->hasDefinedValue())                    place (hardcodedType, 100, 120);
        else if (field->getFieldType() == X_FIELD_CHECKSUM)   place (checksumType, 100, 120);

        place (dataSource, 240, 150);
        x = 410;
    }
    else if (direction == incoming)
    {
        place (field->validates() ? hardcodedType : dataType, 100, 120);
        place (incomingUse, 240, 150);
        x = 410;
    }

    place (width, x, 70);
    x += 90;

    if (showsHardcodedValue())
    {
        place (valueLabel, x, 100);
        place (valueBox, x + 100, 200);
        x += 320;
    }
    else
        hide ({ &valueLabel, &valueBox });

    hide ({ &parameterLabel, &keyParameter, &deviceParameter });

    if (direction == outgoing && (field->isKey() || field->isDeviceKey()))
    {
        place (parameterLabel, x, 100);
        place (field->isKey() ? keyParameter : deviceParameter, x + 100, 120);
        x += 240;
    }

    hide ({ &terminationLabel, &termination, &readLabel, &readToggle, &writeLabel, &writeToggle });

    if (isVariableText())
    {
        place (terminationLabel, x, 120);
        place (termination, x + 120, 70);
        x += 210;

        // One toggle is shown, depending on the direction: an incoming message reads the
        // terminator, an outgoing one writes it.
        auto& label = direction == incoming ? readLabel : writeLabel;
        auto& toggle = direction == incoming ? readToggle : writeToggle;
        place (label, x, 120);
        place (toggle, x + 120, 20);
        x += 160;
    }

    hide ({ &endianLabel, &endianToggle, &tableLabel, &lookupTable, &formatLabel, &formatBox, &checksumLabel, &checksumToggle });
    const bool textKind = isGenericTextFieldType (field->getFieldType());

    if (field->isValue())
    {
        place (endianLabel, x, 140);
        place (endianToggle, x + 140, 20);
        x += 180;

        if (textKind)
        {
            place (tableLabel, x, 100);
            place (lookupTable, x + 100, 100);
            x += 220;

            // A format string applies to outgoing text values that do not use a lookup table, for
            // which the stored table is -1.
            if (direction == outgoing && field->getStringLookupTable() == -1)
            {
                place (formatLabel, x, 80);
                place (formatBox, x + 80, 100);
                x += 200;
            }
        }
    }

    // The checksum field itself is not offered for inclusion. The flag comes from
    // XsetHasChecksumField, which does not lay out by itself.
    if (direction == outgoing && messageHasChecksum && field->getFieldType() != X_FIELD_CHECKSUM)
    {
        place (checksumLabel, x, 120);
        place (checksumToggle, x + 120, 20);
        x += 160;
    }

    xapplySize (x, rowHeight);
}

// The order counts: loading sets the selections that xapplyEditState examines for "Unknown". The
// layout reads the field directly and comes last.
void XGUIBuilderMessageField::reloadAll()
{
    xloadFromRecord();
    xapplyEditState();
    XupdateLayout();
}

// Writes nothing to the field; only the edit state and the layout follow the new direction.
void XGUIBuilderMessageField::XsetDirection (int newDirection)
{
    direction = newDirection;
    xapplyEditState();
    XupdateLayout();
}

void XGUIBuilderMessageField::XclearChecksumInclusion()
{
    if (field == nullptr)
        return;

    field->setInChecksum (false);
    XupdateLayout();
}

void XGUIBuilderMessageField::XsetTitle (const juce::String& text)
{
    title.setText (text, juce::dontSendNotification);
}

// Follows a renumbering of the parameters. Each call makes a single lookup, so with the map {3 to
// 2, 2 to 1} a field holding 3 ends at 2 and is not moved on to 1. Numbers missing from the map
// stay as they are. The choice box is not refreshed here.
void XGUIBuilderMessageField::XremapKeyParameterNumber (const std::map<int, int>& oldToNew)
{
    if (field == nullptr || ! field->isKey())
        return;

    if (auto found = oldToNew.find (field->getParameterNumber()); found != oldToNew.end())
        field->setParameterNumber ((juce::int8) found->second);
}

// The key and device versions test different sources, so a field is not renumbered by the map of
// the other kind even though both kinds share one stored number.
void XGUIBuilderMessageField::XremapDeviceParameterNumber (const std::map<int, int>& oldToNew)
{
    if (field == nullptr || ! field->isDeviceKey())
        return;

    if (auto found = oldToNew.find (field->getParameterNumber()); found != oldToNew.end())
        field->setParameterNumber ((juce::int8) found->second);
}

// Lets the owner destroy the field and the lists while the widget still exists. Later callbacks
// return early, and refilling the choices is harmless: with null lists just "Unknown" or "None" is
// offered.
void XGUIBuilderMessageField::XdetachRecord()
{
    field = nullptr;
    keyNumbers = deviceNumbers = tableIds = nullptr;
    keyDefinitions = deviceDefinitions = nullptr;
    editable = false;
}

// Needs a non-null field, which comboBoxChanged has checked. "Unknown" has no case, so picking it
// writes nothing and the reload that follows shows the field's actual source again.
void XGUIBuilderMessageField::chooseSource (int id)
{
    switch (id)
    {
        case hardcodedSource:  field->XsetSourceHardcoded(); break;
        case valueSource:      field->XsetSourceValue(); break;
        case keySource:        field->XsetSourceKey(); break;
        case deviceKeySource:  field->XsetSourceDeviceKey(); break;
        case proxySource:      field->XsetSourceProxy(); break;
        case udpPortSource:    field->XsetSourceDynamicUDPPort(); break;
        case sequenceSource:   field->XsetSourceSequenceNumber(); break;
        case checksumSource:   field->XsetSourceChecksum(); break;
        default:               break;
    }
}

void XGUIBuilderMessageField::chooseIncomingUse (int id)
{
    if (id == validateUse)
        field->XsetSourceValidateIncoming();
    else if (id == generalDataUse)
        field->XsetSourceGeneralData();
}

// Accepts a number only if the owner's list holds it. Picking "Unknown" gives 1001 - 1 = 1000;
// when that is not listed, the box turns to the warning colour and the field keeps its previous
// number.
void XGUIBuilderMessageField::chooseParameter (juce::ComboBox& choice, const juce::Array<int>* numbers)
{
    const auto number = choice.getSelectedId() - 1;

    if (numbers != nullptr && numbers->contains (number))
    {
        if (field->isKey() || field->isDeviceKey())
            field->setParameterNumber ((juce::int8) number);

        return;
    }

    xsetBackground (choice, warningBoxColour);
    choice.setSelectedId (unknownParameter, juce::dontSendNotification);
}

void XGUIBuilderMessageField::comboBoxChanged (juce::ComboBox* choice)
{
    if (field == nullptr || ! editable)
        return;

    const auto id = choice->getSelectedId();

    if (choice == &dataSource)
    {
        // Must be read before chooseSource, which can change the type. Both leaving and taking up
        // the checksum kind are announced, and this happens before the reload so that the layout
        // sees a checksum flag updated in the meantime.
        const bool wasChecksum = field->getFieldType() == X_FIELD_CHECKSUM;
        chooseSource (id);

        if (wasChecksum || id == checksumSource)
            xnotifyFieldKindChanged();

        reloadAll();
    }
    else if (choice == &incomingUse)
    {
        chooseIncomingUse (id);
        reloadAll();
    }
    else if (choice == &dataType || choice == &checksumType || choice == &hardcodedType)
    {
        field->XsetFieldType (id - 1);
        reloadAll();
    }
    else if (choice == &width)
    {
        // Variable width is stored as -1. The reload is needed because the termination controls
        // depend on whether the width is fixed.
        field->setWidth (id == variableWidth ? -1 : id);
        reloadAll();
    }
    else if (choice == &lookupTable)
        field->setStringLookupTable (id == noTable ? -1 : id - 1);
    else if (choice == &termination)
    {
        // Both terminator flags are rewritten along with the byte: the one for the current
        // direction takes its toggle's state and the opposite one is cleared.
        field->setTerminatorByte ((juce::uint8) (id - 1));
        field->setWritesTerminator (direction == outgoing && writeToggle.getToggleState());
        field->setReadsTerminator (direction == incoming && readToggle.getToggleState());
    }
    else if (choice == &keyParameter)
        chooseParameter (keyParameter, keyNumbers);
    else if (choice == &deviceParameter)
        chooseParameter (deviceParameter, deviceNumbers);
}

// The read and write flags exclude each other: a click on either toggle sets its own flag and
// clears the other.
void XGUIBuilderMessageField::buttonClicked (juce::Button* button)
{
    if (field == nullptr || ! editable)
        return;

    const bool on = button->getToggleState();

    if (button == &endianToggle)
        field->setLittleEndian (on);
    else if (button == &checksumToggle)
        field->setInChecksum (on);
    else if (button == &readToggle)
    {
        field->setReadsTerminator (on);
        field->setWritesTerminator (false);
    }
    else if (button == &writeToggle)
    {
        field->setWritesTerminator (on);
        field->setReadsTerminator (false);
    }
}

// Called on both Return and loss of focus, so the same text can arrive twice; comparing it with
// the stored text makes the second call do nothing.
void XGUIBuilderMessageField::commitText (juce::TextEditor& box)
{
    if (field == nullptr || ! editable)
        return;

    const auto text = box.getText();

    if (&box == &formatBox)
    {
        // No reload follows, because no other control in the row depends on the format string.
        if (text != field->getStringFormat())
            field->XsetStringFormat (text);

        return;
    }

    if (&box != &valueBox || text == field->getDefinedValueText())
        return;

    juce::String message;

    // A refused text stays in the box so the user can correct it, and the field is left untouched.
    // Escape brings the stored text back.
    if (! field->XcheckDefinedValueText (text, message))
    {
        XshowWarningOkCancelBox (message);
        return;
    }

    field->XsetDefinedValue (text);
    // The width follows the number of bytes in the parsed value, so it must be set after the value
    // is stored: a value of three bytes gives width 3. This replaces any width chosen before.
    field->setWidth ((int) field->getDefinedValue().getSize());
    reloadAll();
}

void XGUIBuilderMessageField::textEditorReturnKeyPressed (juce::TextEditor& box)  { commitText (box); }
void XGUIBuilderMessageField::textEditorFocusLost (juce::TextEditor& box)         { commitText (box); }

// Drops the uncommitted text by loading the whole row from the field again.
void XGUIBuilderMessageField::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (field != nullptr)
        reloadAll();
}

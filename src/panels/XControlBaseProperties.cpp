/*
 * Presents a control's binding, range and display settings as rows of a property table and writes
 * edited rows back. Filling runs the base class first, then one branch chosen by sourceKind, then
 * the range rows. Writing also offers the row to the base class first, then handles the settings
 * held by the control itself and passes the remaining rows to the first parameter identifier. Both
 * directions meet only through the row numbers, so an offset added while filling has to be taken
 * off while writing. A true result means the row was dealt with, not that something changed.
 */
#include "panels/XControlBaseComponent.h"

#include "containers/ProjectDeviceDirectory.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XObjectPropertyTable.h"
#include "model/XTypeIdentifiers.h"

namespace
{
    // These numbers are the key shared by the fill and set methods. XsetPropertyValue takes
    // controlListRow (19) and controlDescriptionRow (162) as the ends of its editable range, so a
    // new editable row numbered outside them would be refused before its case is reached.
    enum Row
    {
        deviceNameRow = 13,
        moduleNameRow = 14,
        parameterRow = 15,
        moduleTypeRow = 16,
        channelRow = 17,
        auxRow = 18,
        controlListRow = 19,
        maximumRow = 23,
        minimumRow = 24,
        stepRow = 25,
        showUnitRow = 95,
        descriptionRow = 137,
        ipRow = 138,
        portRow = 139,
        transportRow = 140,
        keepConnectedRow = 141,
        periodicReadRow = 142,
        decimalsRow = 143,
        unitRow = 144,
        networkDelayRow = 159,
        nonControllableRow = 160,
        controlDescriptionRow = 162,
        actionValueTextRow = 26,
        actionValueChoiceRow = 27
    };

    // Message texts of the refused edits.
    constexpr int invalidIPMessageRow = 53;
    constexpr int removeFailedMessageRow = 63;
    // Message numbers are a separate series from the row numbers: 143 is a message here, while
    // decimalsRow is 143 in the property table.
    constexpr int invalidPortMessageRow = 143;
    constexpr int maximumBelowMinimumMessageRow = 145;
    constexpr int minimumAboveMaximumMessageRow = 146;

    // Checked in setIdentifierProperty before an identifier is asked. With the offset of 1, the
    // decimals row accepts 1 to 5.
    constexpr int maximumDecimals = 4;
    constexpr const char* presetButtonClassName = "XControlPresetButtonComponent";

    // The answer given in the box is not used; the caller has already decided to drop the edit.
    void warn (int messageRow)
    {
        XshowOkCancelWarningBox (XTextLookup::XgetInstance().XgetMessageText (messageRow));
    }

    // Each choice carries its position in lines as its value. XsetPropertyValue reads that value
    // as a position in parameterIDs, so the order of the lines matters.
    void putList (XObjectPropertyTable& table, int row, bool readOnly, const juce::StringArray& lines)
    {
        juce::Array<int> indexes;

        for (int i = 0; i < lines.size(); ++i)
            indexes.add (i);

        // The row's own value is the line count, which matches no choice: three lines get the
        // indexes 0, 1 and 2, and the row holds 3.
        table.XsetPropertyValue (row, readOnly, lines.size());

        if (auto* entry = table.XgetEntry (row))
            entry->XmergeChoices (lines, indexes);
    }

    // Returns true only when the field was written, so callers can leave the modified state alone
    // when an edit repeats the current value, such as 5 over 5.
    template <typename Value>
    bool storeIfDifferent (Value& field, const Value& candidate)
    {
        if (field == candidate)
            return false;

        field = candidate;
        return true;
    }
}

//==============================================================================
bool XControlBaseComponent::isPresetButton() const
{
    // The class name is compared as a juce::String, that is by its characters; comparing the two
    // char pointers would compare addresses. A type ID without a range, or a range without a class
    // name, does not count as a preset button.
    auto* range = XTypeIdentifiers::XfindTypeIdentifier (XgetObjectTypeID());
    return range != nullptr && range->className != nullptr && juce::String (range->className) == presetButtonClassName;
}

// When the base class refuses, the result is false and no row of this class is added.
bool XControlBaseComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDragableComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    const bool locked = areControlRowsLocked (permission1, permission2);
    // The directory is looked up only under a project container. Without a directory, generic and
    // own-device bindings get no binding rows, while third-party rows still appear because they
    // are read from the identifier alone.
    auto* directory = XfindProjectContainer() != nullptr ? findDeviceDirectory() : nullptr;

    if (sourceKind == thirdParty)
        fillThirdPartyRows (table, locked);
    else if (sourceKind == generic && directory != nullptr)
        fillGenericRows (table, locked, directory);
    else if (sourceKind == ownDevice && directory != nullptr)
        fillOwnDeviceRows (table, locked, directory);

    // The range rows answer to the permissions alone, not to the lock.
    const bool rangeReadOnly = ! permission1 || ! permission2;
    // The range rows hold display text rather than raw numbers; setOverrideFromText parses that
    // text and converts it back to raw.
    table.XsetPropertyValue (maximumRow, rangeReadOnly, XgetValueText (XgetMaximumValue()));
    table.XsetPropertyValue (minimumRow, rangeReadOnly, XgetValueText (XgetMinimumValue()));
    table.XsetPropertyValue (stepRow, rangeReadOnly, XgetValueText (XgetStepValue()));
    table.XsetPropertyValue (showUnitRow, rangeReadOnly, showUnit);
    return true;
}

// Describes the first identifier only. If there is none, or it is of another class, the cast
// yields null and no row is added.
void XControlBaseComponent::fillThirdPartyRows (XObjectPropertyTable& table, bool locked)
{
    auto* first = dynamic_cast<XDSP3rdPartyParameterID*> (XgetFirstParameterID());

    if (first == nullptr)
        return;

    // The row counts from 1 and the identifier from 0: two decimals are shown as 3, and
    // setIdentifierProperty subtracts the 1 again. The transport row below works the same way.
    table.XsetPropertyValue (decimalsRow, locked, first->getDecimalCount() + 1);
    table.XsetPropertyValue (unitRow, locked, first->getUnit());
    table.XsetPropertyValue (descriptionRow, locked, first->getDescriptionName());
    table.XsetPropertyValue (ipRow, locked, first->getIP());
    table.XsetPropertyValue (portRow, locked, first->getPort());
    table.XsetPropertyValue (transportRow, locked, first->getTransport() + 1);

    // The keep-connected row is filled for transport 0 alone, which the transport row shows as 1.
    if (first->getTransport() == 0)
        table.XsetPropertyValue (keepConnectedRow, locked, first->keepsTcpConnection());

    table.XsetPropertyValue (periodicReadRow, locked, first->isPeriodicRead());
}

void XControlBaseComponent::fillGenericRows (XObjectPropertyTable& table, bool locked, ProjectDeviceDirectory* directory)
{
    auto* first = dynamic_cast<XDSPGenericParameterID*> (XgetFirstParameterID());

    if (first == nullptr)
        return;

    // Decimals, unit and control description are opened by the super user setting, not by the
    // lock, so locked has no effect on them in this method.
    const bool superUser = XSystemSettings::XgetSystemSettings().superUser;
    const auto deviceName = [directory] (const XDSPParameterID& identifier)
    {
        // A device ID of 0 means that no device is bound; the name is then left empty and the
        // directory is not asked.
        const auto device = identifier.XgetDevicePermID();
        return device != 0 ? directory->XgetChildName (device) : juce::String();
    };

    table.XsetPropertyValue (decimalsRow, ! superUser, first->getDecimals() + 1);
    table.XsetPropertyValue (unitRow, ! superUser, first->getUnit());

    // A single identifier is spelled out in separate rows. Several are gathered in one list row
    // instead, and the device, address and description rows are not filled.
    if (parameterIDs.size() == 1)
    {
        table.XsetPropertyValue (deviceNameRow, true, deviceName (*first));
        table.XsetPropertyValue (controlDescriptionRow, ! superUser, controlDescription);

        if (superUser)
        {
            table.XsetPropertyValue (ipRow, locked, first->getIP());
            table.XsetPropertyValue (periodicReadRow, locked, first->isPeriodicRead());
            table.XsetPropertyValue (networkDelayRow, locked, networkDelay);
            table.XsetPropertyValue (nonControllableRow, locked, nonControllable);
        }

        return;
    }

    juce::StringArray lines;

    // A list line is the device name, a line break, two spaces and the description name.
    for (auto* identifier : parameterIDs)
        if (dynamic_cast<XDSPGenericParameterID*> (identifier) != nullptr)
            lines.add (deviceName (*identifier) + "\n  " + identifier->getDescriptionName());

    putList (table, controlListRow, locked, lines);
}

// Module type and parameter come from the first identifier and are read-only whatever the lock
// says, as are the preset button's rows. The lock applies to the control list alone.
void XControlBaseComponent::fillOwnDeviceRows (XObjectPropertyTable& table, bool locked, ProjectDeviceDirectory* directory)
{
    auto* first = dynamic_cast<XDSPTavrinParameterID*> (XgetFirstParameterID());

    if (first == nullptr)
        return;

    const auto device = first->XgetDevicePermID();
    const auto module = first->XgetComponentID();

    table.XsetPropertyValue (moduleTypeRow, true, (int) first->XgetModType());
    // The ID is added in brackets after the name: a parameter called Gain with ID 7 reads "Gain
    // (7)".
    table.XsetPropertyValue (parameterRow, true,
                             directory->XgetDSPDeviceParameterName (device, module, first->XgetParamID())
                                 + " (" + juce::String (first->XgetParamID()) + ")");

    // A preset button shows its single target in separate read-only rows and returns before the
    // list is built, so its identifiers cannot be removed through the list row.
    if (isPresetButton())
    {
        table.XsetPropertyValue (deviceNameRow, true, directory->XgetChildName (device));
        table.XsetPropertyValue (moduleNameRow, true,
                                 directory->XgetDSPDeviceModuleName (device, module) + " (" + juce::String (module) + ")");
        // Channel and auxiliary indexes start at 0 and are shown from 1, here and in the list
        // lines below.
        table.XsetPropertyValue (channelRow, true, first->XgetChannelID() + 1);
        table.XsetPropertyValue (auxRow, true, first->XgetAuxID() + 1);
        return;
    }

    juce::StringArray lines;

    for (auto* identifier : parameterIDs)
    {
        if (dynamic_cast<XDSPTavrinParameterID*> (identifier) == nullptr)
            continue;

        const auto lineDevice = identifier->XgetDevicePermID();
        const auto lineModule = identifier->XgetComponentID();

        // With channel index 0 and auxiliary index 2, a line ends in "Ch 1 Aux 3".
        lines.add (directory->XgetChildName (lineDevice) + "\n  "
                   + directory->XgetDSPDeviceModuleName (lineDevice, lineModule)
                   + " (" + juce::String (lineModule) + "): Ch " + juce::String (identifier->XgetChannelID() + 1)
                   + " Aux " + juce::String (identifier->XgetAuxID() + 1));
    }

    putList (table, controlListRow, locked, lines);
}

//==============================================================================
bool XControlBaseComponent::XsetPropertyValue (int propertyNumber, const juce::var& newValue)
{
    // The base class has first claim: a row it accepts never reaches the cases below.
    if (XDragableComponent::XsetPropertyValue (propertyNumber, newValue))
        return true;

    // Turns away the device, module, parameter, channel and auxiliary rows, 13 to 18, which are
    // display only. Rows 26 and 27 lie inside the range but have no case, so they end as false in
    // setIdentifierProperty; setActionValueFromRow handles them.
    if (propertyNumber < controlListRow || propertyNumber > controlDescriptionRow)
        return false;

    switch (propertyNumber)
    {
        case controlListRow:
        {
            const int index = newValue;

            // The last remaining identifier cannot be removed here, and the index has to lie
            // within the array. With three identifiers, 0 to 2 remove one, while the row's initial
            // value 3 does nothing.
            if (parameterIDs.size() > 1 && juce::isPositiveAndBelow (index, parameterIDs.size()))
            {
                if (XremoveDSPParameterID (parameterIDs.getUnchecked (index)))
                {
                    // Comes after the removal so that the cache is updated from the remaining
                    // identifiers.
                    XupdateDSPParameterCache();
                    XsetModified (true);
                }
                else
                {
                    warn (removeFailedMessageRow);
                }
            }

            return true;
        }

        case maximumRow:
        case minimumRow:
        case stepRow:
            return setOverrideFromText (propertyNumber, newValue);

        case showUnitRow:
            if (storeIfDifferent (showUnit, (bool) newValue))
            {
                // Has to follow the store, so that the refresh runs with the new showUnit.
                XrefreshValueCache();
                XsetModified (true);
            }

            return true;

        case networkDelayRow:
            if (storeIfDifferent (networkDelay, (int) newValue))
                XsetModified (true);

            return true;

        case nonControllableRow:
            if (storeIfDifferent (nonControllable, (bool) newValue))
                XsetModified (true);

            return true;

        case controlDescriptionRow:
            // For other kinds of binding the row is reported as not handled, and the text stays
            // untouched.
            if (sourceKind != generic)
                return false;

            controlDescription = newValue.toString();
            XsetModified (true);
            return true;

        default:
            return setIdentifierProperty (propertyNumber, newValue);
    }
}

// Takes real-world text, converts it to raw and compares it with the overrides, which are raw too.
// It returns true in all cases, including refused or unchanged input.
bool XControlBaseComponent::setOverrideFromText (int propertyNumber, const juce::var& newValue)
{
    const auto text = newValue.toString();

    // Text that is not a number is dropped without a message, and the old override stays.
    if (! XUtility::XisNumberText (text))
        return true;

    const int raw = XconvertRealToRawValue (text.getDoubleValue());

    if (propertyNumber == maximumRow)
    {
        if (raw == maximumOverride)
            return true;

        // Equality is refused as well, which keeps the minimum strictly below the maximum: with a
        // minimum override of 10, a new maximum of 10 is rejected and 11 is stored. The minimum
        // branch applies the same rule from the other side.
        if (minimumOverride >= raw)
        {
            warn (maximumBelowMinimumMessageRow);
            return true;
        }

        maximumOverride = raw;
    }
    else if (propertyNumber == minimumRow)
    {
        if (raw == minimumOverride)
            return true;

        if (raw >= maximumOverride)
        {
            warn (minimumAboveMaximumMessageRow);
            return true;
        }

        minimumOverride = raw;
    }
    else
    {
        if (raw == stepOverride)
            return true;

        stepOverride = raw;
    }

    XsetModified (true);
    return true;
}

// Edits the first identifier only, even when the control holds several. False means the row does
// not fit this kind of binding or, for decimals, that the count was refused; a refused address or
// port shows a message and still returns true.
bool XControlBaseComponent::setIdentifierProperty (int propertyNumber, const juce::var& newValue)
{
    // At most one of the two pointers is set, because sourceKind is tested before the cast. The
    // cases can therefore use a null test to tell the kinds apart.
    auto* thirdPartyID = sourceKind == thirdParty ? dynamic_cast<XDSP3rdPartyParameterID*> (XgetFirstParameterID())
                                                  : nullptr;
    auto* genericID = sourceKind == generic ? dynamic_cast<XDSPGenericParameterID*> (XgetFirstParameterID())
                                            : nullptr;
    bool changed = false;

    switch (propertyNumber)
    {
        case descriptionRow:
            if (thirdPartyID == nullptr)
                return false;

            thirdPartyID->setDescriptionName (newValue.toString());
            XsetModified (true);
            return true;

        case ipRow:
        {
            if (thirdPartyID == nullptr && genericID == nullptr)
                return false;

            const auto text = newValue.toString();

            // A value of 0 marks text that gives no usable address; the identifier is left as it
            // was.
            if (XUtility::XgetIPAddressValue (text) == 0)
            {
                warn (invalidIPMessageRow);
                return true;
            }

            if (thirdPartyID != nullptr)
                thirdPartyID->setIP (text, changed);
            else
                genericID->setIP (text);

            XsetModified (true);
            return true;
        }

        case portRow:
        {
            if (thirdPartyID == nullptr)
                return false;

            const int port = newValue;

            // Both ends are valid ports. Text without a leading number converts to 0 and is
            // refused here as well.
            if (port < 1 || port > 65535)
            {
                warn (invalidPortMessageRow);
                return true;
            }

            // The setter has to stand to the left of &&: it fills in changed, which is read only
            // after the call has returned true.
            if (thirdPartyID->setPort (port, changed) && changed)
                XsetModified (true);

            return true;
        }

        case transportRow:
            if (thirdPartyID == nullptr)
                return false;

            // Choice 1 stands for transport 0, the reverse of the offset in fillThirdPartyRows.
            if (thirdPartyID->setTransport ((int) newValue - 1, changed) && changed)
                XsetModified (true);

            return true;

        case keepConnectedRow:
            if (thirdPartyID == nullptr)
                return false;

            if (thirdPartyID->setKeepsTcpConnection ((bool) newValue, changed) && changed)
                XsetModified (true);

            return true;

        case periodicReadRow:
            if (thirdPartyID != nullptr)
            {
                if (thirdPartyID->setPeriodicRead ((bool) newValue, changed) && changed)
                    XsetModified (true);

                return true;
            }

            if (genericID == nullptr)
                return false;

            // The generic setter is not handed a changed flag, so the comparison is made here
            // before the call.
            if (genericID->isPeriodicRead() != (bool) newValue)
            {
                genericID->setPeriodicRead ((bool) newValue);
                XsetModified (true);
            }

            return true;

        case decimalsRow:
        {
            // The setters refuse more than four decimals; fewer than none is no count either.
            const int decimals = (int) newValue - 1;

            // Row value 1 means no decimals and 5 means four; 0 and 6 are turned away before an
            // identifier is touched.
            if (decimals < 0 || decimals > maximumDecimals)
                return false;

            // Only the setter of the bound kind is called. Without an identifier of either kind
            // the result is false, and the row counts as not handled.
            const bool accepted = thirdPartyID != nullptr ? thirdPartyID->XsetDecimalCount (decimals, changed)
                                : genericID != nullptr    ? genericID->XsetDecimals (decimals, changed)
                                                          : false;

            if (! accepted)
                return false;

            XsetModified (true);
            return true;
        }

        case unitRow:
        {
            const auto unit = newValue.toString();

            if (thirdPartyID != nullptr)
                thirdPartyID->setUnit (unit, changed);
            else if (genericID != nullptr)
                genericID->setUnit (unit);
            else
                return false;

            // The value itself has not changed, so the displayed text is composed again here to
            // carry the new unit.
            valueText = withUnit (XgetValueText (XgetValue()), unit);
            XsetModified (true);
            return true;
        }

        default:
            return false;
    }
}

//==============================================================================
bool XControlBaseComponent::areControlRowsLocked (bool permission1, bool permission2)
{
    // Both permissions and an editable control are needed to unlock; lacking one of them is enough
    // to lock.
    return ! permission1 || ! permission2 || ! XisEditable();
}

// Shows valueField in one of two rows: free text when there are no value names, otherwise a choice
// list. setActionValueFromRow reads the same two rows back and needs the same list of names for
// the choice row.
void XControlBaseComponent::fillActionValueRow (XObjectPropertyTable& table, bool locked,
                                                const juce::StringArray& valueNames)
{
    if (valueNames.isEmpty())
    {
        table.XsetPropertyValue (actionValueTextRow, locked, XgetValueText (valueField));
        return;
    }

    table.XsetPropertyValue (actionValueChoiceRow, locked, XgetValueText (valueField));

    if (auto* entry = table.XgetEntry (actionValueChoiceRow))
        entry->XmergeChoices (valueNames, XgetMapValueList());
}

// Returns true only when a new value was stored. An unchanged value gives false, just like bad
// input or a foreign row, unlike the property setters above.
bool XControlBaseComponent::setActionValueFromRow (int propertyNumber, const juce::var& newValue,
                                                   const juce::StringArray& valueNames)
{
    int candidate = 0;

    if (propertyNumber == actionValueTextRow)
    {
        const auto text = newValue.toString();

        if (! XUtility::XisNumberText (text))
            return false;

        candidate = XconvertRealToValue (text.getDoubleValue());
    }
    else if (propertyNumber == actionValueChoiceRow)
    {
        // Names and map values are parallel lists, so the position of the name selects the value.
        // An unknown name gives position -1, which the check below rejects.
        const int position = valueNames.indexOf (newValue.toString());
        const auto values = XgetMapValueList();

        if (! juce::isPositiveAndBelow (position, values.size()) || values[position] < 1)
            return false;

        // Map values count from 1 and the field from 0: a map value of 3 is stored as 2. The test
        // for values below 1 keeps the result from going negative.
        candidate = values[position] - 1;
    }
    else
    {
        return false;
    }

    if (! storeIfDifferent (valueField, candidate))
        return false;

    XsetModified (true);
    return true;
}

// Resets the entry and does nothing if the table has none for this number.
void XControlBaseComponent::removeRow (XObjectPropertyTable& table, int propertyNumber)
{
    if (auto* entry = table.XgetEntry (propertyNumber))
        entry->Xreset();
}

/*
 * Models a control whose item kind decides which rows its property sheet offers and whether its
 * value field holds an action value. Loading and changeItemKind both set the kind and derive the
 * force-send setting from it, so the two stay paired. Option texts are split from one
 * comma-separated string, saved joined again, and used as value names when the source is generic.
 * For other sources the map list and value texts come from the base class.
 */
#include "panels/XControlPelmaControlComponent.h"

#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"
#include "model/XParameterDefinition.h"
#include "panels/HardwarePanelControlRows.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Rows = HardwarePanelControlRows;

namespace
{
    constexpr int listTooLongMessageRow = 425;

    // The invert row depends on this test as well as the two text rows.
    bool hasOnOffTexts (int kind) noexcept
    {
        return kind == XControlPelmaControlComponent::toggleItem || kind == XControlPelmaControlComponent::momentaryItem;
    }
}

//==============================================================================
void XControlPelmaControlComponent::resetPelmaFields()
{
    // Clears fields of this class alone; XobjectInitialize runs it before the base sets its own
    // start values.
    controllerNumber = 0;
    label = {};
    reverse = 0;
    itemKind = noItem;
    onText = {};
    offText = {};
    options.clear();
    advanceOnly = false;
}

void XControlPelmaControlComponent::XobjectInitialize()
{
    resetPelmaFields();
    XControlBaseComponent::XobjectInitialize();
}

void XControlPelmaControlComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XControlBaseComponent::XobjectClone (target, complete);

    auto* other = dynamic_cast<XControlPelmaControlComponent*> (&target);

    if (other == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlPelmaControlComponent::XobjectClone: Invalid object type!");
        return;
    }

    // Reached only when the target is of this class; for another one the base's copy has already
    // run by the time the error is logged.
    other->controllerNumber = controllerNumber;
    other->label = label;
    other->reverse = reverse;
    other->itemKind = itemKind;
    other->onText = onText;
    other->offText = offText;
    other->options = options;
    other->advanceOnly = advanceOnly;
}

//==============================================================================
juce::StringArray XControlPelmaControlComponent::splitOptions (const juce::String& text)
{
    juce::StringArray result;
    juce::String current;
    bool quoted = false;

    // A comma inside single quotes does not split, and the quotes stay in the entry: a,'b,c',d
    // gives a, then 'b,c', then d. Keeping them lets the joined text split the same way on the
    // next load. After an unclosed quote the rest of the text is one entry.
    for (auto character : text)
    {
        if (character == '\'')
            quoted = ! quoted;

        if (character == ',' && ! quoted)
        {
            result.add (current);
            current.clear();
            continue;
        }

        current << character;
    }

    // The last entry has no comma after it, so it is added here. A text ending in a comma
    // therefore yields an empty last entry.
    result.add (current);
    return result;
}

void XControlPelmaControlComponent::XsetOptionText (const juce::String& text)
{
    options.clear();

    // splitOptions turns an empty text into one empty entry. The test keeps the list truly empty
    // instead, which is what the save checks before leaving the attribute out.
    if (text.isNotEmpty())
        options = splitOptions (text);
}

bool XControlPelmaControlComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    controllerNumber = (juce::uint8) XreadInteger (element, Attributes::controllerId, 0);
    label = XreadText (element, Attributes::pelmaLabel);
    reverse = (juce::uint8) XreadInteger (element, Attributes::reverse, 0);
    itemKind = XreadInteger (element, Attributes::actionType, 0);
    onText = XreadText (element, Attributes::toggleOnText);
    offText = XreadText (element, Attributes::toggleOffText);
    advanceOnly = XreadFlag (element, Attributes::advance);
    XsetOptionText (XreadText (element, Attributes::optionStrings));
    // Force-send is not read from a field of its own here but derived from the kind, so this must
    // come after itemKind is read.
    setForceSend (itemKind == actionItem);
    return true;
}

bool XControlPelmaControlComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport,
                                                       bool definitionDetails) const
{
    using XObjectXML::XwriteAttribute;

    const auto writeText = [&stream] (const XObjectXMLKey& key, const juce::String& text)
    {
        return text.isEmpty() || XObjectXML::writeEncodedAttribute (stream, key, text);
    };

    juce::StringArray encodedOptions;

    // Each option is encoded by itself, so the joined text goes to the plain XwriteAttribute and
    // not to writeEncodedAttribute, which would encode it a second time.
    for (const auto& option : options)
        encodedOptions.add (XUtility::XencodeXMLEntities (option));

    return XControlBaseComponent::XsaveXMLAttribute (stream, definitionExport, definitionDetails)
        && (controllerNumber == 0 || XwriteAttribute (stream, Attributes::controllerId, controllerNumber))
        && writeText (Attributes::pelmaLabel, label)
        && (reverse != 1 || XwriteAttribute (stream, Attributes::reverse, "1"))
        && (itemKind == noItem || XwriteAttribute (stream, Attributes::actionType, itemKind))
        && writeText (Attributes::toggleOnText, onText)
        && writeText (Attributes::toggleOffText, offText)
        && (! advanceOnly || XwriteAttribute (stream, Attributes::advance, XObjectXMLNames::Values::trueText))
        && (options.isEmpty() || XwriteAttribute (stream, Attributes::optionStrings, encodedOptions.joinIntoString (",")));
}

//==============================================================================
bool XControlPelmaControlComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XControlBaseComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    const bool locked = areControlRowsLocked (permission1, permission2);
    removeRow (table, Rows::showUnit);
    table.XsetPropertyValue (Rows::label, locked, label);

    // Only a slider keeps the range rows. They are removed after the base's fill, which could
    // otherwise put them back.
    if (itemKind != sliderItem)
        for (int row : { Rows::maximum, Rows::minimum, Rows::step })
            removeRow (table, row);

    if (hasOnOffTexts (itemKind))
    {
        table.XsetPropertyValue (Rows::invert, locked, reverse == 1);
        table.XsetPropertyValue (Rows::onText, locked, onText);
        table.XsetPropertyValue (Rows::offText, locked, offText);
    }

    // The qualified call bypasses this class's own XgetMapStringList, so the options of a generic
    // source are not offered here. XsetPropertyValue reads the row back with the same base list.
    if (itemKind == actionItem)
        fillActionValueRow (table, locked, XControlBaseComponent::XgetMapStringList());

    if (XhasParameterID())
    {
        // The row holds the kind plus one, and XsetPropertyValue subtracts it again: kind 2 is
        // shown as 3, and a chosen 3 gives kind 2.
        table.XsetPropertyValue (Rows::wallControlType, locked, itemKind + 1);
        table.XsetPropertyValue (Rows::advanceOnly, locked, advanceOnly);
    }

    return true;
}

bool XControlPelmaControlComponent::XsetPropertyValue (int propertyNumber, const juce::var& newValue)
{
    if (XControlBaseComponent::XsetPropertyValue (propertyNumber, newValue))
        return true;

    switch (propertyNumber)
    {
        case Rows::label:       label = newValue.toString(); break;
        case Rows::invert:      reverse = (bool) newValue ? 1 : 0; break;
        case Rows::onText:      onText = newValue.toString(); break;
        case Rows::offText:     offText = newValue.toString(); break;
        case Rows::advanceOnly: advanceOnly = (bool) newValue; break;

        // Returns directly because changeItemKind marks the control modified itself, and only when
        // the kind really changes.
        case Rows::wallControlType:
            return changeItemKind ((int) newValue - 1);

        default:
            return setActionValueFromRow (propertyNumber, newValue, XControlBaseComponent::XgetMapStringList());
    }

    XsetModified (true);
    return true;
}

bool XControlPelmaControlComponent::fitsListKind() const
{
    // Widened before the subtraction: 2147483647 minus -2147483648 is 4294967295, too large for a
    // 32-bit int.
    auto maximum = (juce::int64) getMaximumOverride();
    auto minimum = (juce::int64) getMinimumOverride();
    auto step = (juce::int64) getStepOverride();

    if (const auto* parameter = getDefinition())
    {
        // The narrower range and the coarser step win. A definition of 0 to 100 with step 1, under
        // overrides of maximum 50 and step 5, gives (50 - 0) / 5 = 10 to compare with
        // maxListItems. An unset step override leaves the definition's step in force.
        maximum = juce::jmin (maximum, (juce::int64) parameter->XgetMaximum());
        minimum = juce::jmax (minimum, (juce::int64) parameter->XgetMinimum());
        step = getStepOverride() == unsetStep ? (juce::int64) parameter->XgetStep()
                                              : juce::jmax ((juce::int64) parameter->XgetStep(), step);
    }

    // Counted in 64 bits; a step of 0 or less names no list.
    return step > 0 && (maximum - minimum) / step <= maxListItems;
}

bool XControlPelmaControlComponent::changeItemKind (int newKind)
{
    // Checked before anything is changed, so after the warning the old kind, value field and
    // force-send setting still stand.
    if (newKind == listItem && ! fitsListKind())
    {
        XshowOkCancelWarningBox (XTextLookup::XgetInstance().XgetMessageText (listTooLongMessageRow)
                                 + juce::String (maxListItems));
        return false;
    }

    // The sheet cannot take a control back to noItem. Choosing the current kind again also ends
    // here, which keeps its value field.
    if (newKind == itemKind || newKind == noItem)
        return false;

    itemKind = newKind;
    // An action starts from the effective minimum; the other kinds carry -1, so an earlier action
    // value does not survive the change.
    XsetValueField (itemKind == actionItem ? XgetMinimumValue() : -1);
    setForceSend (itemKind == actionItem);
    XsetModified (true);
    return true;
}

//==============================================================================
juce::StringArray XControlPelmaControlComponent::XgetMapStringList()
{
    if (XgetSourceKind() == generic)
        return options;

    return XControlBaseComponent::XgetMapStringList();
}

juce::String XControlPelmaControlComponent::XgetValueText (int v)
{
    const auto minimum = (juce::int64) getMinimumOverride();
    const auto maximum = (juce::int64) getMaximumOverride();
    const auto step = (juce::int64) getStepOverride();

    if (XgetSourceKind() == generic && step > 0 && v >= minimum && v <= maximum)
    {
        // The range test above keeps the index from going negative. With minimum 10 and step 5,
        // the value 20 gives index 2, the third option, and 22 gives 2 as well because the
        // division truncates. An index past the last option falls through to the base's text.
        const auto index = ((juce::int64) v - minimum) / step;

        if (index < options.size())
            return options[(int) index];
    }

    return XControlBaseComponent::XgetValueText (v);
}

juce::String XControlPelmaControlComponent::XgetDisplayValueText (int v)
{
    // The value goes to its display form and back before the lookup, so the option shown is the
    // one for the value that the display form converts to.
    if (XgetSourceKind() == generic)
        return XgetValueText (XconvertRealToValue (XconvertValueToDisplayReal (v)));

    return XControlBaseComponent::XgetDisplayValueText (v);
}

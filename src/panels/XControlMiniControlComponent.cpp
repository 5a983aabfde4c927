/*
 * Carries the reverse flag, controller number and label of a mini panel control through set-up,
 * copying, XML and the property sheet, and packs its bindings into fixed-size big-endian records.
 * The clone, load, save and sheet methods run the base class's step first and then handle their
 * own fields. For the records, appendRecord claims the next 64 bytes of the shared image and
 * RecordWriter fills them strictly in order. The button adds an action switch; changing it on the
 * sheet also resets the value field, which later goes out in its records.
 */
#include "panels/XControlMiniControlComponent.h"

#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlText.h"
#include "model/XDSPParameterID.h"
#include "model/XDefinitionAttributes.h"
#include "model/XHalvoranMiniPanelConfig.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"
#include "panels/HardwarePanelControlRows.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Rows = HardwarePanelControlRows;

namespace
{
    // XfillPropertyList shows these texts and XsetPropertyValue compares against them, so both
    // must look up the same rows.
    constexpr int actionButtonTextRow = 780;
    constexpr int toggleButtonTextRow = 781;
    constexpr int ownerNameBytes = 8;

    /** Writes big-endian fields one after the other. */
    class RecordWriter
    {
    public:
        explicit RecordWriter (juce::uint8* recordStart) : position (recordStart) {}

        // The argument's type decides how many bytes are written, so callers must pass each value
        // in the width the record needs. The value becomes unsigned before the shift: an int32 of
        // -1 gives FF FF FF FF, and a uint16 of 0x0102 gives 01, then 02.
        template <typename Integer>
        void put (Integer value)
        {
            for (int shift = 8 * ((int) sizeof (Integer) - 1); shift >= 0; shift -= 8)
                *position++ = (juce::uint8) ((std::make_unsigned_t<Integer>) value >> shift);
        }

        /** The text's first bytes, 0x00 after a shorter one, no terminator. */
        void putFixedText (const juce::String& text, int size)
        {
            // The byte count leaves out the terminator and is capped at size. Exactly size bytes
            // are written for short and long texts alike, so the fields that follow keep their
            // offsets.
            const auto* bytes = text.toRawUTF8();
            const int length = juce::jmin ((int) text.getNumBytesAsUTF8(), size);

            for (int i = 0; i < size; ++i)
                *position++ = i < length ? (juce::uint8) bytes[i] : 0;
        }

    private:
        juce::uint8* position;
    };

    /** Room for one more record: its bytes, the image's used size advanced. */
    juce::uint8* appendRecord (XHalvoranMiniPanelConfig& image)
    {
        const int used = image.getUsedSize();

        // Tested before anything changes, so a null answer leaves the image as it was. A record
        // that ends exactly at imageSize still fits.
        if (used + XControlMiniControlComponent::recordSize > XHalvoranMiniPanelConfig::imageSize)
            return nullptr;

        int length = 0;
        auto* record = image.XgetImageBuffer (length) + used;
        // The fill supplies the tail that the writer never reaches and the whole record of an
        // unbound control. The used size then grows by 64, which is where the next call starts.
        std::fill (record, record + XControlMiniControlComponent::recordSize, (juce::uint8) 0xFF);
        image.XsetDataSize (used + XControlMiniControlComponent::recordSize);
        return record;
    }
}

//==============================================================================
void XControlMiniControlComponent::XobjectInitialize()
{
    reverse = 0;
    XControlBaseComponent::XobjectInitialize();
}

void XControlMiniControlComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    // The base's part is copied before the class test, so a target of another class has already
    // been through that copy when the error is logged.
    XControlBaseComponent::XobjectClone (target, complete);

    auto* other = dynamic_cast<XControlMiniControlComponent*> (&target);

    if (other == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlMiniControlComponent::XobjectClone: Invalid object type!");
        return;
    }

    other->reverse = reverse;
    other->controllerNumber = controllerNumber;
    other->label = label;
}

bool XControlMiniControlComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    // A missing number reads as 0, the value the save leaves out. The cast keeps the low byte, so
    // 300 becomes 44.
    controllerNumber = (juce::uint8) XreadInteger (element, Attributes::controllerId, 0);
    label = XreadText (element, Attributes::miniLabel);
    return true;
}

bool XControlMiniControlComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport,
                                                      bool definitionDetails) const
{
    using XObjectXML::XwriteAttribute;

    // A field at its default counts as success without a write. The chain stops at the first write
    // that fails, and later attributes are not tried.
    return XControlBaseComponent::XsaveXMLAttribute (stream, definitionExport, definitionDetails)
        && (controllerNumber == 0 || XwriteAttribute (stream, Attributes::controllerId, controllerNumber))
        && (label.isEmpty() || XObjectXML::writeEncodedAttribute (stream, Attributes::miniLabel, label));
}

bool XControlMiniControlComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XControlBaseComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    // Must follow the base's fill, which could otherwise put the row back.
    removeRow (table, Rows::showUnit);
    table.XsetPropertyValue (Rows::label, areControlRowsLocked (permission1, permission2), label);
    return true;
}

bool XControlMiniControlComponent::XsetPropertyValue (int propertyNumber, const juce::var& newValue)
{
    if (XControlBaseComponent::XsetPropertyValue (propertyNumber, newValue))
        return true;

    if (propertyNumber != Rows::label)
        return false;

    label = newValue.toString();
    XsetModified (true);
    return true;
}

//==============================================================================
bool XControlMiniControlComponent::XwriteMiniPanelRecords (const juce::Array<juce::uint64>& dspDeviceKeys,
                                                           XHalvoranMiniPanelConfig& image)
{
    const auto& identifiers = getParameterIDs();

    if (identifiers.isEmpty())
    {
        // A full image loses nothing here: the record would say nothing.
        if (image.getUsedSize() < XHalvoranMiniPanelConfig::imageSize)
            appendRecord (image);

        return true;
    }

    const auto writeRecord = [this, &image] (XDSPParameterID& identifier, juce::uint64 deviceKey)
    {
        // A false answer does not roll back: records appended earlier stay in the image and count
        // in its used size.
        auto* record = appendRecord (image);

        if (record == nullptr)
            return false;

        // The order and widths of these calls are the record layout: key at byte 0, module 8, MT
        // 10, name 11, C 19, A 20, P 21, maximum 22, minimum 26, step 30, value 34, controller
        // number 38, reverse 39. Bytes 40 to 63 keep the fill. Changing one type moves everything
        // after it.
        RecordWriter writer (record);
        writer.put ((juce::uint64) deviceKey);
        writer.put ((juce::uint16) identifier.XgetComponentID());
        writer.put ((juce::uint8) identifier.XgetModType());
        writer.putFixedText (identifier.XgetModuleName(), ownerNameBytes);
        writer.put ((juce::uint8) identifier.XgetChannelID());
        writer.put ((juce::uint8) identifier.XgetAuxID());
        writer.put ((juce::uint8) identifier.XgetParamID());
        writer.put ((juce::int32) XgetMaximumValue());
        writer.put ((juce::int32) XgetMinimumValue());
        writer.put ((juce::int32) XgetStepValue());
        writer.put ((juce::int32) XgetValueField());
        writer.put (controllerNumber);
        writer.put (reverse);
        return true;
    };

    if (! isToAllDevices())
    {
        for (auto* identifier : identifiers)
            if (! writeRecord (*identifier, identifier->XgetDeviceID()))
                return false;

        return true;
    }

    // Devices form the outer loop: keys A and B with identifiers 1 and 2 give A1, A2, B1, B2. With
    // no keys nothing is written and the answer is true.
    for (auto deviceKey : dspDeviceKeys)
        for (auto* identifier : identifiers)
            if (! writeRecord (*identifier, deviceKey))
                return false;

    return true;
}

//==============================================================================
void XControlMiniButtonComponent::XobjectInitialize()
{
    asAction = false;
    XControlMiniControlComponent::XobjectInitialize();
}

void XControlMiniButtonComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XControlMiniControlComponent::XobjectClone (target, complete);

    if (auto* other = dynamic_cast<XControlMiniButtonComponent*> (&target))
        other->asAction = asAction;
}

bool XControlMiniButtonComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    if (! XControlMiniControlComponent::XloadXMLAttribute (element))
        return false;

    // The shared class holds the flag and writes it into the records, but the button is the class
    // here that loads and saves it.
    setReverse ((juce::uint8) XreadInteger (element, Attributes::reverse, 0));
    asAction = XreadFlag (element, Attributes::asAction);
    return true;
}

bool XControlMiniButtonComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport,
                                                     bool definitionDetails) const
{
    using XObjectXML::XwriteAttribute;

    return XControlMiniControlComponent::XsaveXMLAttribute (stream, definitionExport, definitionDetails)
        && (getReverse() == 0 || XwriteAttribute (stream, Attributes::reverse, getReverse()))
        && (! asAction || XwriteAttribute (stream, Attributes::asAction, XObjectXMLNames::Values::trueText));
}

bool XControlMiniButtonComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XControlMiniControlComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    const bool locked = areControlRowsLocked (permission1, permission2);

    for (int row : { Rows::maximum, Rows::minimum, Rows::step })
        removeRow (table, row);

    const auto& texts = XTextLookup::XgetInstance();
    table.XsetPropertyValue (Rows::invert, locked, getReverse() == 1);
    table.XsetPropertyValue (Rows::asAction, locked, texts.XgetGUIText (asAction ? actionButtonTextRow : toggleButtonTextRow));

    if (asAction)
        fillActionValueRow (table, locked, XControlBaseComponent::XgetMapStringList());

    return true;
}

bool XControlMiniButtonComponent::XsetPropertyValue (int propertyNumber, const juce::var& newValue)
{
    if (XControlMiniControlComponent::XsetPropertyValue (propertyNumber, newValue))
        return true;

    if (propertyNumber == Rows::invert)
    {
        setReverse ((bool) newValue ? 1 : 0);
        XsetModified (true);
        return true;
    }

    if (propertyNumber == Rows::asAction)
    {
        // Any text other than the action text selects toggle.
        const bool newAsAction = newValue.toString() == XTextLookup::XgetInstance().XgetGUIText (actionButtonTextRow);

        // Choosing the current mode again answers false and leaves the value field alone, so a
        // chosen action value is not reset to the minimum.
        if (newAsAction == asAction)
            return false;

        asAction = newAsAction;
        XsetValueField (asAction ? XgetMinimumValue() : -1);
        XsetModified (true);
        return true;
    }

    // Reads the row with the same string list that XfillPropertyList filled it from; the two calls
    // must stay in step.
    return setActionValueFromRow (propertyNumber, newValue, XControlBaseComponent::XgetMapStringList());
}

/*
 * Holds a module's parameter values in a map from key to owned value, and loads, saves, clones and
 * transfers them. Every insertion goes through XaddValue, which refuses null and duplicates, so no
 * entry is null and the loops can dereference without a check. Lookups that change or read a value
 * go through findValue. Two sets are combined in two ways: XcopyPreset makes the key sets equal,
 * while XapplyPreset changes only values the target already has.
 */
#include "schematic/XModulePreset.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XBoundedAttributes.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Elements = XObjectXMLNames::Elements;
namespace Framing = XObjectXMLNames::Framing;

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Guards XsetPresetID only; loading writes the ID without passing through here.
    bool isValidPresetID (juce::uint16 id) noexcept
    {
        return id < XModulePreset::numStoredPresets || id == XModulePreset::currentValuesID;
    }
}

XModulePreset::XModulePreset() = default;
XModulePreset::~XModulePreset() = default;

//==============================================================================
void XModulePreset::XobjectInitialize()
{
    XBaseObject::XobjectInitialize();
    presetID = 0;
}

void XModulePreset::XobjectClone (XBaseObject& target, bool complete) const
{
    auto* preset = dynamic_cast<XModulePreset*> (&target);

    if (preset == nullptr)
    {
        logError ("XModulePreset::XobjectClone: Invalid object type!");
        return;
    }

    XBaseObject::XobjectClone (target, complete);
    preset->presetID = presetID;

    // XaddValue's answer is not used: where the target already holds a key, its own value stays
    // and the refusal is logged. Only a target that starts without values ends up as an exact
    // copy.
    for (const auto& [key, value] : values)
    {
        auto copy = std::make_unique<XModulePresetValue>();
        copy->copyFrom (*value);
        preset->XaddValue (std::move (copy));
    }
}

bool XModulePreset::XloadXML (const juce::XmlElement& element)
{
    if (! XBaseObject::XloadXML (element))
        return false;

    // Values already held are not cleared first, so on a preset in use a loaded value with a known
    // key loses to the one held. A refused value does not fail the load.
    for (auto* child : element.getChildWithTagNameIterator (Elements::presetValue))
    {
        auto value = std::make_unique<XModulePresetValue>();
        value->loadFromElement (*child);
        XaddValue (std::move (value));
    }

    return true;
}

bool XModulePreset::XloadXMLAttribute (const juce::XmlElement& element)
{
    return XBoundedAttributes::readField (element, Attributes::id, juce::uint16 (0), presetID,
                                          "XModulePreset::XloadXMLAttribute");
}

bool XModulePreset::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    if (! XUtility::writeToStream (stream, Framing::elementStart, Elements::preset)
        || ! XBaseObject::XsaveXML (stream, flag1, flag2, flag3))
        return false;

    // A value that cannot be written ends the save at once, with the preset's end tag left out of
    // the stream.
    for (const auto& [key, value] : values)
        if (! value->writeElement (stream))
            return false;

    return XUtility::writeToStream (stream, Framing::endTagStart, Elements::preset, Framing::endTagEnd);
}

bool XModulePreset::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    return XBaseObject::XsaveXMLAttribute (stream, flag2, flag3)
        && XObjectXML::XwriteAttribute (stream, Attributes::id, presetID);
}

//==============================================================================
void XModulePreset::XsetPresetID (juce::uint16 newID)
{
    if (! isValidPresetID (newID))
    {
        logError ("XModulePreset::XsetPresetID: Error Setting preset ID:" + juce::String (newID));
        return;
    }

    presetID = newID;
}

bool XModulePreset::XaddValue (std::unique_ptr<XModulePresetValue> value)
{
    // Null is tested first, as the key can only be asked of an existing value.
    if (value == nullptr || values.count (value->getKey()) != 0)
    {
        logError ("XModulePreset::XaddValue: Error adding DSP value to preset");
        return false;
    }

    const auto key = value->getKey();
    values.emplace (key, std::move (value));
    return true;
}

bool XModulePreset::XremoveValue (juce::uint32 key)
{
    if (values.erase (key) == 0)
    {
        logError ("XModulePreset::XremoveValue: Error removing DSP value from preset");
        return false;
    }

    return true;
}

// Moves the pointer out before erasing the entry, since erasing alone would delete the value. The
// four parts form the key: mt 1, c 0, a 2, p 5 gives 0x01000205. Unlike XremoveValue, an absent
// key is not logged.
std::unique_ptr<XModulePresetValue> XModulePreset::XtakeValue (juce::uint8 mt, juce::uint8 c, juce::uint8 a,
                                                               juce::uint8 p)
{
    const auto found = values.find (XModulePresetValue::makeKey (mt, c, a, p));

    if (found == values.end())
        return {};

    auto value = std::move (found->second);
    values.erase (found);
    return value;
}

bool XModulePreset::XsetValueByKey (juce::uint32 key, const juce::var& value)
{
    // A held value is changed in place, so pointers obtained from findValue stay valid.
    if (auto* held = findValue (key))
    {
        held->setValue (value);
        return true;
    }

    return XaddValue (std::make_unique<XModulePresetValue> (key, value));
}

bool XModulePreset::XsetValue (juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p, const juce::var& value)
{
    return XsetValueByKey (XModulePresetValue::makeKey (mt, c, a, p), value);
}

bool XModulePreset::XgetValueByKey (juce::uint32 key, juce::var& value) const
{
    if (auto* held = findValue (key))
    {
        value = held->getValue();
        return true;
    }

    return false;
}

bool XModulePreset::XgetValue (juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p, juce::var& value) const
{
    return XgetValueByKey (XModulePresetValue::makeKey (mt, c, a, p), value);
}

bool XModulePreset::XhasValueByKey (juce::uint32 key) const
{
    return values.count (key) != 0;
}

bool XModulePreset::XhasValue (juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p) const
{
    return XhasValueByKey (XModulePresetValue::makeKey (mt, c, a, p));
}

void XModulePreset::XcopyPreset (const XModulePreset& source)
{
    if (&source == this)
        return;

    // Drops the keys the source lacks; erase returns the next iterator, which keeps the walk
    // valid. With keys {1, 2} here and {2, 3} in the source, 1 is erased, then the second loop
    // updates 2 and adds 3. The preset ID is not copied.
    for (auto it = values.begin(); it != values.end();)
        it = source.XhasValueByKey (it->first) ? std::next (it) : values.erase (it);

    for (const auto& [key, value] : source.values)
        XsetValueByKey (key, value->getValue());
}

void XModulePreset::XapplyPreset (XModulePreset& target) const
{
    // With keys {1, 2} here and {2, 3} in the target, 1 is logged and skipped, 2 is set and 3 is
    // left alone. No key is added to the target.
    for (const auto& [key, value] : values)
    {
        auto* held = target.findValue (key);

        if (held == nullptr)
        {
            // The padding restores leading zeros: key 0x01000205 is logged as 01000205, so each
            // pair of digits is one part of the address.
            logError ("XModulePreset::XapplyPreset: Error applying preset value key:"
                      + juce::String::toHexString ((juce::int64) key).paddedLeft ('0', 8));
            continue;
        }

        held->setValue (value->getValue());
    }
}

void XModulePreset::clearValues()
{
    values.clear();
}

// The set keeps ownership. The pointer can be used to change the value even though the method is
// const, and it dangles once the key is removed or the set is cleared.
XModulePresetValue* XModulePreset::findValue (juce::uint32 key) const
{
    const auto found = values.find (key);
    return found != values.end() ? found->second.get() : nullptr;
}

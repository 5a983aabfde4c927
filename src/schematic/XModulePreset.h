#pragma once

#include "model/XBaseObject.h"
#include "schematic/XModulePresetValue.h"

#include <map>
#include <memory>

/**
    A set of DSP parameter values of one module, at most one per parameter key
    (MT<<24 | C<<16 | A<<8 | P): one of a module's 200 stored presets (ID 0 to
    199) or its current values (ID 1000). The factory builds it as type 230000
    with the module as parent.

    Saved as "\n<PRESET DEF_ID=.. ID=..>", the values (DSP_V elements, in key
    order) and "\n</PRESET>". Reading takes ID (0 when absent, not checked
    here: the module decides what an ID means) and every DSP_V child; a value
    whose key is already held is refused with a log line and the rest load.

    Owned by its module (or the copy buffer); owns its values. Message thread.
    Refusals are logged at XlogError and answered with false.
*/
class XModulePreset : public XBaseObject
{
public:
    static constexpr int typeID = 230000;
    static constexpr juce::uint16 currentValuesID = 1000;
    static constexpr int numStoredPresets = 200;

    XModulePreset();
    ~XModulePreset() override;

    //==============================================================================
    /** The base reset and preset ID 0; the values stay. */
    void XobjectInitialize() override;

    /** The base copy and the preset ID, then a copy of every value added to
        the target's. A target that is no preset is logged and left alone. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    bool XloadXML (const juce::XmlElement& element) override;

    /** ID only (no base attributes). */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** DEF_ID, then ID in decimal. */
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    //==============================================================================
    /** Takes 0 to 199 and 1000; any other ID is logged and the old one kept. */
    void XsetPresetID (juce::uint16 newID);
    juce::uint16 XgetPresetID() const noexcept          { return presetID; }

    bool XisEmpty() const noexcept                      { return values.empty(); }
    int getNumValues() const noexcept                   { return (int) values.size(); }

    /** Takes the value and files it under its key; a null value or a key
        already held is logged and refused (the value is deleted). */
    bool XaddValue (std::unique_ptr<XModulePresetValue> value);

    /** Deletes the value of the key; an absent key is logged (false). */
    bool XremoveValue (juce::uint32 key);

    /** Hands the value of the address over to the caller; null when absent. */
    std::unique_ptr<XModulePresetValue> XtakeValue (juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p);

    /** Sets the value (and its type) of a key held, else adds a new value;
        answers the add's result, or true. */
    bool XsetValueByKey (juce::uint32 key, const juce::var& value);
    bool XsetValue (juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p, const juce::var& value);

    /** Copies the value out; false, leaving it alone, when the key is absent. */
    bool XgetValueByKey (juce::uint32 key, juce::var& value) const;
    bool XgetValue (juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p, juce::var& value) const;

    bool XhasValueByKey (juce::uint32 key) const;
    bool XhasValue (juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p) const;

    /** Makes this set hold exactly the source's keys with its values. */
    void XcopyPreset (const XModulePreset& source);

    /** Sets every key of this set that the target holds to this value; each
        key the target lacks is logged in 8 hexadecimal digits and skipped.
        The target's other keys keep their values. */
    void XapplyPreset (XModulePreset& target) const;

    /** Deletes every value; the ID stays. */
    void clearValues();

    /** The value of a key, or null. */
    XModulePresetValue* findValue (juce::uint32 key) const;

    /** The values in key order, for walks that leave the set unchanged. */
    const std::map<juce::uint32, std::unique_ptr<XModulePresetValue>>& getValues() const noexcept  { return values; }

private:
    juce::uint16 presetID = 0;
    std::map<juce::uint32, std::unique_ptr<XModulePresetValue>> values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XModulePreset)
};

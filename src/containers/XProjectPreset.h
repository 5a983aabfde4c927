#pragma once

#include "model/XComponent.h"

/**
    One project preset: a number (0 to 199) and a name that the whole
    installation recalls as module preset n of every DSP device, and whether
    recalling it leaves the outputs unmuted.

    Saved as "PROJECT_PRESET" without children: the component's attributes
    and, unless the number is 200 (no preset), ID, NAME (entity-encoded) and
    NOMUTE. Absent on load: ID 200, NAME empty, NOMUTE false.

    Owned by the project's preset container (XProjectPresetContainer), which
    keeps its table in step with the number and name: rename through the
    container. Message thread only. A clone into another class is logged.
*/
class XProjectPreset : public XComponent
{
public:
    /** The number of a preset never set, and of "no preset" to the name lookup. */
    static constexpr juce::uint16 unsetPresetID = 1000;

    /** The number that means no preset: "Last Power Off Value", and absent ID. */
    static constexpr juce::uint16 noPresetID = 200;

    XProjectPreset();
    ~XProjectPreset() override;

    //==============================================================================
    /** The component's initialisation; then an empty name, number 1000 and no-mute set. */
    void XobjectInitialize() override;

    /** The component's copy; then, into another preset, name, number and flag.
        Another target logs "XProjectPreset::XobjectClone: Invalid object type!". */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** Reads the attributes only. */
    bool XloadXML (const juce::XmlElement& element) override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    /** The whole "PROJECT_PRESET" element. */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    //==============================================================================
    const juce::String& XgetName() const noexcept      { return name; }
    juce::uint16 XgetPresetID() const noexcept         { return presetID; }
    bool XgetNoMute() const noexcept                   { return noMute; }

    /** Store a value as given: no check, no modified mark. */
    void setName (const juce::String& newName)         { name = newName; }
    void setPresetID (juce::uint16 newID) noexcept     { presetID = newID; }
    void setNoMute (bool shouldNotMute) noexcept       { noMute = shouldNotMute; }

private:
    juce::String name;
    juce::uint16 presetID = unsetPresetID;
    bool noMute = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XProjectPreset)
};

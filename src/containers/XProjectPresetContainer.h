#pragma once

#include "containers/XNamedContainer.h"

#include <array>

class XProjectPreset;
class XProjectPresetContainerListener;

/**
    The project's presets: numbered, named slots (0 to 199) that the whole
    installation recalls, with a table of their names by number, the presets
    last recalled online and offline, and the choice list of the project's
    power-on preset ("Last Power Off Value", then the presets in child order).

    A named container without undo, saved as "PROJECT_PRESET_LIST" (the named
    attributes, LAST_ONLINE and LAST_OFFLINE; absent: 200) with
    "PROJECT_PRESET" children. The table and the choice lists are not saved:
    they follow the children.

    Tells its listeners (XProjectPresetContainerListener) whenever presets are
    added, removed or renamed through its operations.

    Owned by the project. Message thread only. Refusals are logged (XlogError)
    and answered with false, or with the "Invalid Preset" text for names.
*/
class XProjectPresetContainer : public XNamedContainer
{
public:
    static constexpr int numPresets = 200;
    static constexpr int presetTypeID = 78101;
    static constexpr int containerKindBit = 4;

    /** The choice identifier of "Last Power Off Value"; a preset's is its number + 1. */
    static constexpr int lastPowerOffChoiceID = 201;

    /** Interface text rows of the names of no preset and of a missing one. */
    static constexpr int lastPowerOffTextRow = 696;
    static constexpr int invalidPresetTextRow = 652;

    XProjectPresetContainer();
    ~XProjectPresetContainer() override;

    //==============================================================================
    /** Makes a preset and adds it; false, logged, for a number above 199, an
        empty name, a number or an exact name already used, or when the factory
        makes none. Then the choice lists are rebuilt and the listeners told. */
    bool XaddProjectPresetData (juce::uint16 presetID, const juce::String& presetName, bool noMute);

    /** Removes and deletes the preset with the number; false, logged, when
        there is none or it cannot be removed. */
    bool XremoveProjectPresetData (juce::uint16 presetID);

    /** Renames the preset with the number and marks the container modified.
        False, logged, when there is none, or the name is empty or another
        preset's. Its own name is accepted without a change. */
    bool XmodifyProjectPresetName (juce::uint16 presetID, const juce::String& newName);

    /** The first preset with the number, or null. */
    XProjectPreset* XgetProjectPreset (juce::uint16 presetID) const;

    /** 200 and 1000: "Last Power Off Value"; a preset's name; otherwise
        logged, and "Invalid Preset". Both texts in the current language. */
    juce::String XgetPresetName (juce::uint16 presetID) const;

    /** The number of the first preset with exactly this name; 1000 for
        "Last Power Off Value" and for a name no preset has. */
    juce::uint16 XgetPresetIDByName (const juce::String& presetName) const;

    const juce::StringArray& XgetPresetChoiceNames() const noexcept  { return choiceNames; }
    const juce::Array<int>& XgetPresetChoiceIDs() const noexcept     { return choiceIDs; }

    /** The name of the preset with the number, from the table; empty when
        there is none. */
    juce::String getTableName (int presetID) const;

    //==============================================================================
    /** Stores the number; marks nothing modified. */
    void XsetLastOnlinePreset (juce::uint16 presetID) noexcept        { lastOnlinePreset = presetID; }
    juce::uint16 XgetLastOnlinePreset() const noexcept                { return lastOnlinePreset; }

    /** Stores a new number and marks the container modified, except when a
        container that never had one gets "no preset" (200): the two mean the
        same to the user, and the project title bar reports that choice for a
        list it has just filled, which is no edit. */
    void XsetLastOfflinePreset (juce::uint16 presetID);
    juce::uint16 XgetLastOfflinePreset() const noexcept               { return lastOfflinePreset; }

    /** Calls every listener, the last registered first. */
    void XnotifyPresetListeners();

    /** Registers a listener unless it is null or registered already. */
    void XaddPresetListener (XProjectPresetContainerListener* listener);
    void XremovePresetListener (XProjectPresetContainerListener* listener);

    /** Rebuilds the choice lists from the children. */
    void rebuildChoiceLists();

    //==============================================================================
    /** Adds the child and marks the container modified; a preset numbered
        below 200 with a name enters the table, any other is logged (and
        stays a child). */
    void XaddChild (std::unique_ptr<XBaseObject> child) override;

    /** A preset numbered above 199 is logged and kept; otherwise its table
        entry is cleared and it is removed, marking the container modified. */
    void XremoveChild (XBaseObject* child) override;

    /** Bit 4. */
    bool XisContainerKindInMask (int kindMask) const override;

    /** The attributes and children; on success the choice lists are rebuilt. */
    bool XloadXML (const juce::XmlElement& element) override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

private:
    XProjectPreset* findPresetNamed (const juce::String& presetName) const;

    std::array<juce::String, numPresets> presetNames;
    juce::uint16 lastOnlinePreset = 1000;
    juce::uint16 lastOfflinePreset = 1000;
    juce::StringArray choiceNames;
    juce::Array<int> choiceIDs;
    juce::Array<XProjectPresetContainerListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XProjectPresetContainer)
};

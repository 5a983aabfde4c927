/*
 * Keeps a list of preset children and two things derived from it: a name table indexed by number,
 * and parallel lists of choice names and identifiers. The add, remove and rename operations check
 * everything first, then change the children, rebuild the choice lists and finally call the
 * listeners, so a listener reads finished data. The table is filled and cleared in XaddChild and
 * XremoveChild, which also serve callers that bypass those operations; such callers must run
 * rebuildChoiceLists and XnotifyPresetListeners themselves.
 */
#include "containers/XProjectPresetContainer.h"

#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainerListener.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlText.h"
#include "model/XBoundedAttributes.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    const juce::String& lastPowerOffText()
    {
        return XTextLookup::XgetInstance().XgetGUIText (XProjectPresetContainer::lastPowerOffTextRow);
    }

    // Guards each index into presetNames. The argument is an int, so a uint16 preset number widens
    // without loss and getTableName can pass a negative number: -1 and 200 are refused, 0 and 199
    // accepted.
    bool isInTable (int presetID) noexcept
    {
        return presetID >= 0 && presetID < XProjectPresetContainer::numPresets;
    }
}

XProjectPresetContainer::XProjectPresetContainer()
{
    setAllowedChildElements ({ XObjectXMLNames::Elements::projectPreset });
    setAllowedChildFamilies ({ XObjectFamily::projectRecord });
}

XProjectPresetContainer::~XProjectPresetContainer() = default;

//==============================================================================
XProjectPreset* XProjectPresetContainer::XgetProjectPreset (juce::uint16 presetID) const
{
    // Searches the children, not the table, so it also finds presets whose number lies outside 0
    // to 199. Children of another class are skipped.
    for (auto* child : getChildren())
        if (auto* preset = dynamic_cast<XProjectPreset*> (child))
            if (preset->XgetPresetID() == presetID)
                return preset;

    return nullptr;
}

// The comparison is exact and case-sensitive, so "Show" and "show" count as two different names.
// If several children share a name, the first in child order is returned.
XProjectPreset* XProjectPresetContainer::findPresetNamed (const juce::String& presetName) const
{
    for (auto* child : getChildren())
        if (auto* preset = dynamic_cast<XProjectPreset*> (child))
            if (preset->XgetName() == presetName)
                return preset;

    return nullptr;
}

bool XProjectPresetContainer::XaddProjectPresetData (juce::uint16 presetID, const juce::String& presetName, bool noMute)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (! isInTable (presetID))
    {
        logError ("XProjectPresetContainer::XaddProjectPresetData: Invalid preset ID:" + juce::String (presetID));
        return false;
    }

    if (presetName.isEmpty())
    {
        logError ("XProjectPresetContainer::XaddProjectPresetData: Preset name cannot be empty string.");
        return false;
    }

    // Number and name must both be unique, because each is used alone as a lookup key. All checks
    // come before the object is made, so a refusal leaves children, table and lists as they were.
    if (XgetProjectPreset (presetID) != nullptr || findPresetNamed (presetName) != nullptr)
    {
        logError ("XProjectPresetContainer::XaddProjectPresetData: Duplicate ID or name");
        return false;
    }

    auto created = XBaseObject::XcreateObject (presetTypeID, this);
    auto* preset = dynamic_cast<XProjectPreset*> (created.get());

    if (preset == nullptr)
    {
        logError ("XProjectPresetContainer::XaddProjectPresetData: Error creating preset.");
        return false;
    }

    // Number and name must be set before XaddChild, which copies them into the table. A fresh
    // preset has number 1000 and an empty name; added like that, it would be logged as invalid and
    // get no table entry.
    preset->setPresetID (presetID);
    preset->setName (presetName);
    preset->setNoMute (noMute);
    XaddChild (std::move (created));

    rebuildChoiceLists();
    XnotifyPresetListeners();
    return true;
}

bool XProjectPresetContainer::XremoveProjectPresetData (juce::uint16 presetID)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* preset = XgetProjectPreset (presetID);

    if (preset == nullptr)
    {
        logError ("XProjectPresetContainer::XremoveProjectPresetData: Cannot locate preset:" + juce::String (presetID));
        return false;
    }

    // The removal deletes the preset, so the pointer must not be used after this call; the code
    // below works with the number alone.
    XremoveChild (preset);

    // A preset numbered above the table is refused by the removal and stays.
    if (! isInTable (presetID))
        return false;

    rebuildChoiceLists();
    XnotifyPresetListeners();
    return true;
}

bool XProjectPresetContainer::XmodifyProjectPresetName (juce::uint16 presetID, const juce::String& newName)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* preset = XgetProjectPreset (presetID);

    if (preset == nullptr)
    {
        logError ("XProjectPresetContainer::XmodifyProjectPresetName: Cannot locate preset:" + juce::String (presetID));
        return false;
    }

    // Must come before the duplicate search, which would otherwise find this very preset and
    // refuse its own name.
    if (newName == preset->XgetName())
        return true;

    // An empty or shared name would make the name lookups pick the wrong preset.
    if (newName.isEmpty())
    {
        logError ("XProjectPresetContainer::XmodifyProjectPresetName: Preset name cannot be empty string.");
        return false;
    }

    if (findPresetNamed (newName) != nullptr)
    {
        logError ("XProjectPresetContainer::XmodifyProjectPresetName: Duplicate name");
        return false;
    }

    preset->setName (newName);

    // Renaming does not pass through XaddChild, so the table entry is replaced here. A preset
    // numbered outside the table is still renamed, but has no entry to update.
    if (isInTable (presetID))
        presetNames[(size_t) presetID] = newName;

    // setName marks nothing, so the change has to be flagged here.
    XsetModified (true);
    rebuildChoiceLists();
    XnotifyPresetListeners();
    return true;
}

juce::String XProjectPresetContainer::XgetPresetName (juce::uint16 presetID) const
{
    // Tested before the search, so these two numbers give the text without an error being logged,
    // even though no preset may carry them.
    if (presetID == XProjectPreset::noPresetID || presetID == XProjectPreset::unsetPresetID)
        return lastPowerOffText();

    if (auto* preset = XgetProjectPreset (presetID))
        return preset->XgetName();

    logError ("XProjectPresetContainer::XgetPresetName: Cannot locate preset:" + juce::String (presetID));
    return XTextLookup::XgetInstance().XgetGUIText (invalidPresetTextRow);
}

juce::uint16 XProjectPresetContainer::XgetPresetIDByName (const juce::String& presetName) const
{
    // The displayed text wins over a preset with the same name. The answer is 1000, not 200,
    // although XgetPresetName gives this text for both, so number to name and back turns 200 into
    // 1000.
    if (presetName == lastPowerOffText())
        return XProjectPreset::unsetPresetID;

    if (auto* preset = findPresetNamed (presetName))
        return preset->XgetPresetID();

    return XProjectPreset::unsetPresetID;
}

// Unlike XgetPresetName, this logs nothing and has no substitute text: an unused slot and a number
// outside the table both give an empty string.
juce::String XProjectPresetContainer::getTableName (int presetID) const
{
    return isInTable (presetID) ? presetNames[(size_t) presetID] : juce::String();
}

//==============================================================================
void XProjectPresetContainer::XsetLastOfflinePreset (juce::uint16 presetID)
{
    if (presetID == lastOfflinePreset)
        return;

    // Going from 1000 to 200 is stored but is no edit. 1000 to 5, 5 to 200 and 200 to 5 all count
    // as edits.
    const bool isEdit = ! (lastOfflinePreset == XProjectPreset::unsetPresetID && presetID == XProjectPreset::noPresetID);
    lastOfflinePreset = presetID;

    if (isEdit)
        XsetModified (true);
}

void XProjectPresetContainer::XnotifyPresetListeners()
{
    // A copy: a listener may unregister itself while it is told.
    const auto toTell = listeners;

    // The live list is checked before each call, so a listener removed by one called earlier in
    // this round is skipped. One added during the round is not in the copy and first hears of the
    // next change.
    for (int i = toTell.size(); --i >= 0;)
        if (listeners.contains (toTell.getUnchecked (i)))
            toTell.getUnchecked (i)->XpresetsChanged (this);
}

void XProjectPresetContainer::XaddPresetListener (XProjectPresetContainerListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XProjectPresetContainer::XremovePresetListener (XProjectPresetContainerListener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

// Names and identifiers are filled in pairs, so the same index in both lists means the same
// choice. The names are copies and stay as they are until the next rebuild.
void XProjectPresetContainer::rebuildChoiceLists()
{
    choiceNames.clearQuick();
    choiceIDs.clearQuick();

    choiceNames.add (lastPowerOffText());
    choiceIDs.add (lastPowerOffChoiceID);

    for (auto* child : getChildren())
    {
        if (auto* preset = dynamic_cast<XProjectPreset*> (child))
        {
            choiceNames.add (preset->XgetName());
            // Presets 0 to 199 become identifiers 1 to 200. That avoids 0, which a JUCE combo box
            // uses for no selection, and stays clear of 201, the power-off choice.
            choiceIDs.add (preset->XgetPresetID() + 1);
        }
    }
}

//==============================================================================
void XProjectPresetContainer::XaddChild (std::unique_ptr<XBaseObject> child)
{
    // The pointer is taken before the move, which leaves child empty.
    auto* preset = dynamic_cast<XProjectPreset*> (child.get());
    XNamedContainer::XaddChild (std::move (child));

    if (preset == nullptr)
        return;

    if (isInTable (preset->XgetPresetID()) && preset->XgetName().isNotEmpty())
        presetNames[(size_t) preset->XgetPresetID()] = preset->XgetName();
    else
        logError ("XProjectPresetContainer::XaddChild: Invalid preset ID or name");
}

void XProjectPresetContainer::XremoveChild (XBaseObject* child)
{
    if (auto* preset = dynamic_cast<XProjectPreset*> (child))
    {
        // The number is unsigned, so only the upper bound needs checking. Returning here also
        // skips the base removal, which is why XremoveProjectPresetData tests the number again
        // afterwards.
        if (preset->XgetPresetID() >= numPresets)
        {
            logError ("XProjectPresetContainer::XremoveChild: Invalid preset ID");
            return;
        }

        // Cleared while the preset still exists, because its number is the index and the removal
        // below deletes it.
        presetNames[(size_t) preset->XgetPresetID()].clear();
    }

    XNamedContainer::XremoveChild (child);
}

// One shared bit is enough: a mask of 6 contains bit 4 and matches, a mask of 3 does not.
bool XProjectPresetContainer::XisContainerKindInMask (int kindMask) const
{
    return (kindMask & containerKindBit) != 0;
}

//==============================================================================
bool XProjectPresetContainer::XloadXML (const juce::XmlElement& element)
{
    if (! XSizableComponent::XloadXML (element))
        return false;

    // The choices come from the children, so they can be built only once these are loaded. A
    // failed load leaves the earlier lists in place, and listeners are not called in either case.
    rebuildChoiceLists();
    return true;
}

bool XProjectPresetContainer::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    if (! XNamedComponent::XloadXMLAttribute (element))
        return false;

    constexpr auto origin = "XProjectPresetContainer::XloadXMLAttribute";

    // Absent attributes give 200, while a new container starts at 1000. After such a load,
    // XsetLastOfflinePreset with 200 finds the number unchanged and returns at once.
    return XBoundedAttributes::readField (element, Attributes::lastOnline, XProjectPreset::noPresetID, lastOnlinePreset, origin)
        && XBoundedAttributes::readField (element, Attributes::lastOffline, XProjectPreset::noPresetID, lastOfflinePreset, origin);
}

bool XProjectPresetContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    using namespace XObjectXMLNames;

    return XUtility::writeToStream (stream, Framing::elementStart, Elements::projectPresetList)
        && XSizableComponent::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::projectPresetList, Framing::endTagEnd);
}

bool XProjectPresetContainer::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    return XNamedComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && XwriteAttribute (stream, Attributes::lastOnline, lastOnlinePreset)
        && XwriteAttribute (stream, Attributes::lastOffline, lastOfflinePreset);
}

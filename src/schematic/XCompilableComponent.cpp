/*
 * Keeps a schematic module's current parameter values, stored presets and editing record, together
 * with the state of a compile. The definition and the module's shape decide which value keys
 * exist; regenerating the value list brings it into line with them and prunes the presets to the
 * same keys. A compile runs in order: resetForCompile clears the state, XcompileObject passes hop
 * counts along the connections, and XassignIOBuffer gives the points their buffers and starts
 * releasing them. Loading and saving cover the values, presets and editing record after the base
 * class has done its part.
 */
#include "schematic/XCompilableComponent.h"

#include "foundation/PrefetchObjects.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "model/ParameterScopes.h"
#include "model/XComponentEditingAttributes.h"
#include "model/XConnectivityObjectDefinition.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"
#include "schematic/DSPParameterValueSource.h"
#include "schematic/ModuleParameterFile.h"
#include "schematic/XCompilableIO.h"
#include "schematic/XModuleParamCopyBuffer.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Elements = XObjectXMLNames::Elements;

namespace
{
    /** The preset ID that compact-family files used for the current values. */
    constexpr int compactCurrentValuesID = 70;

    constexpr int internalErrorMessageRow = 71;
    constexpr int wrongFileTypeMessageRow = 291;
    constexpr int otherModuleMessageRow = 292;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Slots run from 0 to numStoredPresets - 1. Methods that are handed a preset ID index
    // `presets` only after this test, which also turns away negative IDs.
    bool isStoredPresetID (int presetID) noexcept
    {
        return presetID >= 0 && presetID < XModulePreset::numStoredPresets;
    }

    juce::String internalError (const char* code)
    {
        return XTextLookup::XgetInstance().XgetMessageText (internalErrorMessageRow) + code + "\n";
    }

    // The first field that differs decides, and the parameter number settles a full tie. An aux of
    // -1, used where the definition has no auxiliary index, sorts before 0. The export fields of
    // both values must already be filled.
    bool isListedBefore (const XModulePresetValue& a, const XModulePresetValue& b)
    {
        const auto& x = a.getExportFields();
        const auto& y = b.getExportFields();

        if (x.ownerText != y.ownerText)   return x.ownerText < y.ownerText;
        if (x.dataText != y.dataText)     return x.dataText < y.dataText;
        if (x.channel != y.channel)       return x.channel < y.channel;
        if (x.aux != y.aux)               return x.aux < y.aux;

        return a.getParameter() < b.getParameter();
    }
}

//==============================================================================
XCompilableComponent::XCompilableComponent() = default;
XCompilableComponent::~XCompilableComponent() = default;

void XCompilableComponent::XobjectInitialize()
{
    editingAttributes.reset();
    dspType = 0;
    frequencyCount = 0;
    // computeShape never yields a negative entry, so this value equals no real shape.
    shape = { -1, -1, -1 };
    currentValues.reset();

    for (auto& preset : presets)
        preset.reset();

    XModuleConnectivityComponent::XobjectInitialize();
}

// Copies the base part, then the values and presets into objects that the target creates for
// itself, so their parent is the target and not this module. A target of another class has already
// received the base part when the mismatch is logged.
void XCompilableComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XModuleConnectivityComponent::XobjectClone (target, complete);

    auto* module = dynamic_cast<XCompilableComponent*> (&target);

    if (module == nullptr)
    {
        logError ("XCompilableComponent::XobjectClone: Invalid object type!");
        return;
    }

    module->dspType = dspType;
    module->frequencyCount = frequencyCount;
    module->currentValues.reset();

    if (currentValues != nullptr)
    {
        module->currentValues = module->createPreset (XModulePreset::currentValuesID);

        if (module->currentValues != nullptr)
            currentValues->XobjectClone (*module->currentValues, complete);

        // The copied list was built for this shape.
        module->shape = shape;
    }

    for (int i = 0; i < XModulePreset::numStoredPresets; ++i)
    {
        // The target's slot is emptied first, so a preset that is absent here does not survive in
        // the copy.
        module->presets[(size_t) i].reset();

        if (const auto& preset = presets[(size_t) i])
        {
            module->xcreateEmptyPreset (i);

            if (auto* copy = module->getPreset (i))
                preset->XobjectClone (*copy, complete);
        }
    }
}

bool XCompilableComponent::XloadXML (const juce::XmlElement& element)
{
    // The base class loads first because loadPresetElement judges preset IDs by dspType, which
    // comes from the element's attributes.
    if (! XModuleConnectivityComponent::XloadXML (element))
        return false;

    bool loadedCurrentValues = false;

    for (auto* child : element.getChildWithTagNameIterator (Elements::preset))
        if (! loadPresetElement (*child, loadedCurrentValues))
            return false;

    // Values from the file are kept as read and only the shape is noted, so a later regeneration
    // of the same shape works in place. Without them the list is built from the definition's
    // defaults.
    if (loadedCurrentValues)
        rememberShape();
    else
        xreGenerateCurrentValueList (true, false, 0);

    // A record that cannot be loaded fails the whole module. If there are several, the last one
    // stays.
    for (auto* child : element.getChildWithTagNameIterator (Elements::editAttributes))
        if (! loadEditingAttributesElement (*child))
            return false;

    return true;
}

bool XCompilableComponent::loadPresetElement (const juce::XmlElement& child, bool& loadedCurrentValues)
{
    // The slot is unknown until the element has been read, so the preset starts with ID 0 and its
    // real ID is asked for afterwards.
    auto preset = createPreset (0);

    if (preset == nullptr || ! preset->XloadXML (child))
    {
        logError ("XCompilableComponent->XloadXML: Error loading Preset data!");
        return false;
    }

    const int presetID = preset->XgetPresetID();

    // With dspType 0, ID 70 means the current values and is changed to currentValuesID, so later
    // code meets one ID only. With any other dspType, 70 goes on to the slot test below.
    if (presetID == XModulePreset::currentValuesID || (dspType == 0 && presetID == compactCurrentValuesID))
    {
        preset->XsetPresetID (XModulePreset::currentValuesID);
        currentValues = std::move (preset);
        loadedCurrentValues = true;
        return true;
    }

    if (! isStoredPresetID (presetID))
    {
        logError ("XCompilableComponent->XloadXML: Invalid Preset id:" + juce::String (presetID));
        return false;
    }

    // A second element with the same ID replaces the first.
    presets[(size_t) presetID] = std::move (preset);
    return true;
}

bool XCompilableComponent::loadEditingAttributesElement (const juce::XmlElement& child)
{
    const auto recordTypeID = XBaseObject::XreadDefinitionID (child);
    std::unique_ptr<XComponentEditingAttributes> attributes;

    // The file names the class: only an editing attributes record belongs here.
    if (XBaseObject::XgetObjectFamily (recordTypeID) == XObjectFamily::editingAttributes)
    {
        auto created = XBaseObject::XcreateObject (recordTypeID, this);

        // `created` keeps ownership until the cast has succeeded, so an object of the wrong class
        // is freed at the end of the block.
        if (auto* record = dynamic_cast<XComponentEditingAttributes*> (created.get()))
        {
            created.release();
            attributes.reset (record);
        }
    }

    // A record of another family, a failed creation and a failed load all end here. An earlier
    // record is dropped as well, so none is left over from before the failure.
    if (attributes == nullptr || ! attributes->XloadXML (child))
    {
        logError ("XCompilableComponent->XloadXML: Error loading Editing Attriubte!");
        editingAttributes.reset();
        return false;
    }

    editingAttributes = std::move (attributes);
    return true;
}

bool XCompilableComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XModuleConnectivityComponent::XloadXMLAttribute (element))
        return false;

    // An absent attribute reads 0, the DSP type under which preset ID 70 is taken as the current
    // values.
    dspType = XDefinitionAttributes::XreadInteger (element, Attributes::dspType);
    return true;
}

bool XCompilableComponent::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    // The slots of the stored presets, mostly empty, load while the points are written.
    if (flag1)
        PrefetchObjects::prefetchBytes (presets.data(), sizeof (presets));

    if (! XModuleConnectivityComponent::XsaveXML (stream, flag1, flag2, flag3))
        return false;

    // Without flag1 only the base class's part is written; values, presets and the editing record
    // are left out.
    if (! flag1)
        return true;

    if (currentValues != nullptr && ! currentValues->XsaveXML (stream, flag1, flag2, flag3))
        return false;

    // Empty slots write nothing. Each preset carries its own ID, which is how loadPresetElement
    // finds its slot again.
    for (const auto& preset : presets)
        if (preset != nullptr && ! preset->XsaveXML (stream, flag1, flag2, flag3))
            return false;

    return editingAttributes == nullptr || editingAttributes->XsaveXML (stream, flag1, flag2, flag3);
}

bool XCompilableComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    return XModuleConnectivityComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && XObjectXML::XwriteAttribute (stream, Attributes::dspType, dspType);
}

bool XCompilableComponent::XreConstructIOPointsFromDefinition()
{
    const bool rebuilt = XModuleConnectivityComponent::XreConstructIOPointsFromDefinition();
    // Runs whatever the rebuild answered, because the channel counts may have changed. With reset
    // false, values whose keys still exist are kept and only new keys get defaults.
    xreGenerateCurrentValueList (false, false, 0);
    return rebuilt;
}

bool XCompilableComponent::XcheckLoopFree (XConnectivityComponent* startComponent, int flag, juce::int64 walkMark)
{
    return XisLoopFree (startComponent, flag, walkMark);
}

//==============================================================================
bool XCompilableComponent::XisLoopFree (XConnectivityComponent* module, int passThrough, juce::int64 stamp)
{
    // The stamp marks modules already met in this walk. Where A feeds B and C and both feed D, D
    // is walked once and answers true the second time. Each walk needs a stamp of its own, or
    // modules marked by an earlier one would answer without being searched.
    if (loopCheckStamp == stamp)
        return true;

    // The mark is set before going on to the outputs, so a cycle that does not contain the wanted
    // module still ends.
    loopCheckStamp = stamp;

    // Arriving at the wanted module is what proves a loop; the false is handed back through every
    // caller of the walk.
    if (module == this)
        return false;

    for (auto* point : getOutputPoints())
        if (point != nullptr && ! point->XisLoopFree (module, passThrough, stamp))
            return false;

    return true;
}

// With false, XcompileObject waits for the connected inputs. A true answer makes it compile at hop
// 1 without looking at them.
bool XCompilableComponent::XisSourceModule()                       { return false; }
bool XCompilableComponent::XisOutputModule()                       { return false; }
bool XCompilableComponent::XisSourceAndOutputModule()              { return XisSourceModule() && XisOutputModule(); }
juce::String XCompilableComponent::XgetModuleDefinitionName() const { return {}; }
int XCompilableComponent::XgetCoreNumber() const                   { return 0; }
int XCompilableComponent::XgetDSPType() const                      { return dspType; }
XComponentEditingAttributes* XCompilableComponent::XgetEditingAttributes() { return nullptr; }

// A number out of range is ignored without a log line, and the change message goes out only when a
// point was really relabelled.
void XCompilableComponent::XsetOutputPointLabel (int number, const juce::String& label)
{
    if (number < 0 || number >= getOutputCount())
        return;

    if (auto* point = XgetOutputPoint (number))
    {
        point->xsetLabel (label);
        xsendChangeMessage (this);
    }
}

void XCompilableComponent::XsetInputPointLabel (int number, const juce::String& label)
{
    if (number < 0 || number >= getInputCount())
        return;

    if (auto* point = XgetInputPoint (number))
    {
        point->xsetLabel (label);
        xsendChangeMessage (this);
    }
}

int XCompilableComponent::XisSignalSource() const
{
    // Callers compare with 0 and 1: a module without a DSP definition is neither.
    constexpr int neitherAnswer = 99;
    auto* moduleDefinition = getDSPModuleDefinition();
    return moduleDefinition != nullptr ? (moduleDefinition->XisSignalSource() ? 1 : 0) : neitherAnswer;
}

// Takes ownership and frees the record held before. With null the module has no record and
// XsaveXML writes none.
void XCompilableComponent::setEditingAttributes (std::unique_ptr<XComponentEditingAttributes> newAttributes)
{
    editingAttributes = std::move (newAttributes);
}

//==============================================================================
XCompilableIO* XCompilableComponent::compilablePoint (XIO* point) const noexcept
{
    // Callers treat a null answer as a point that takes no part in the compile.
    return XCompilableIO::of (point);
}

// Must run before each compile: XcompileObject returns at once while `compiled` is still set from
// the last one. The hop count of -1 means not compiled yet, since a compiled module has at least
// 1.
bool XCompilableComponent::resetForCompile()
{
    hopCount = -1;
    largestInputHop = 0;
    ready = false;
    compiled = false;
    readyForAssignment = false;
    released = false;

    bool allReset = true;
    PrefetchObjects::prefetchAll (getInputPoints());
    PrefetchObjects::prefetchAll (getOutputPoints());

    // The call stands to the left of the && so that every point is reset even after an earlier one
    // has failed.
    for (int i = 0; i < getInputCount(); ++i)
        if (auto* point = compilablePoint (XgetInputPoint (i)))
            allReset = point->XcompileInitialization() && allReset;

    for (int i = 0; i < getOutputCount(); ++i)
        if (auto* point = compilablePoint (XgetOutputPoint (i)))
            allReset = point->XcompileInitialization() && allReset;

    // A module without input points has nothing to wait for, so it is ready with a largest input
    // hop of 0 and compiles at hop 1.
    if (getInputCount() < 1)
        ready = true;

    return allReset;
}

// Finds the largest hop count among the connected inputs. Hops 2 and 4 give 4; if one of them is
// negative the scan stops and the module is not ready. Unconnected inputs are passed over, so a
// module with none connected is ready with 0.
bool XCompilableComponent::scanInputHops()
{
    ready = true;
    largestInputHop = 0;

    for (int i = 0; i < getInputCount(); ++i)
    {
        auto* point = compilablePoint (XgetInputPoint (i));

        if (point == nullptr || ! point->isConnected())
            continue;

        // Another direction logs there and answers -1: the module waits.
        const int hop = point->XgetInputHopCount();

        if (hop < 0)
        {
            ready = false;
            break;
        }

        largestInputHop = juce::jmax (largestInputHop, hop);
    }

    return ready;
}

// Gives this module its hop count, passes it to the outputs and goes on to the modules behind
// them. False means that an input is still waiting or that a destination did not compile. In the
// second case `ready` stays set, so another call skips the input scan and tries the destinations
// again.
bool XCompilableComponent::XcompileObject()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (compiled)
        return true;

    if (XisSourceModule())
    {
        ready = true;
        largestInputHop = 0;
    }
    else if (! ready && ! scanInputHops())
    {
        return false;
    }

    // One more than the furthest input, so a module always stands behind everything that feeds it:
    // inputs at 2 and 4 give 5.
    hopCount = largestInputHop + 1;

    // Every connected output gets its hop count before any destination is compiled. Otherwise a
    // module fed by two of these outputs could be reached while one of its inputs still had none.
    for (int i = 0; i < getOutputCount(); ++i)
        if (auto* point = compilablePoint (XgetOutputPoint (i)); point != nullptr && point->isConnected())
            point->XsetOutputHopCount (hopCount);

    // Set before the destinations are visited, so a call that comes back to this module returns at
    // once instead of compiling it again.
    compiled = true;
    juce::Array<juce::uint16> visitedIDs;

    // The loop goes on after a failure, so the other outputs still get their destinations
    // compiled; one failure is enough to take back `compiled`. The ID list is shared by all the
    // outputs.
    for (int i = 0; i < getOutputCount(); ++i)
        if (auto* point = compilablePoint (XgetOutputPoint (i)); point != nullptr && point->isConnected())
            if (! point->XcompileDestinationObjects (visitedIDs))
                compiled = false;

    return compiled;
}

// Also true for a module without input points.
bool XCompilableComponent::XhasNoConnectedInput() const
{
    for (int i = 0; i < getInputCount(); ++i)
        if (auto* point = compilablePoint (XgetInputPoint (i)); point != nullptr && point->isConnected())
            return false;

    return true;
}

// Only a connected input can take a hop count. A bad index or an unconnected point is logged and
// changes nothing.
void XCompilableComponent::XsetComponentInputHopCount (int inputIndex, int hop)
{
    if (inputIndex < 0 || inputIndex >= getInputCount())
    {
        logError ("XCompilableComponent::XsetComponentInputHopCount: Invalid Input point index!");
        return;
    }

    auto* point = compilablePoint (XgetInputPoint (inputIndex));

    if (point == nullptr || ! point->isConnected())
    {
        logError ("XCompilableComponent::XsetComponentInputHopCount: Invalid Input point or non connected input point!");
        return;
    }

    point->XsetInputHopCount (hop);
}

// Refuses the same inputs as XsetComponentInputHopCount. Unconnected inputs get their buffer in
// XassignIOBuffer instead.
void XCompilableComponent::XsetComponentInputIOBuffer (int inputIndex, juce::uint16 buffer)
{
    if (inputIndex < 0 || inputIndex >= getInputCount())
    {
        logError ("XCompilableComponent::XsetComponentInputIOBuffer: Invalid Input point index!");
        return;
    }

    auto* point = compilablePoint (XgetInputPoint (inputIndex));

    if (point == nullptr || ! point->isConnected())
    {
        logError ("XCompilableComponent::XsetComponentInputIOBuffer: Invalid Input point or non connected input point!");
        return;
    }

    point->XsetIOBuffer (buffer);
}

// Gives buffers to the unconnected inputs and to all outputs, then starts the release.
// resetForCompile clears readyForAssignment, so it must be set again after each reset or the call
// is logged and does nothing.
void XCompilableComponent::XassignIOBuffer (juce::uint16& largestAudio, juce::uint16& largestLogic)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (! readyForAssignment)
    {
        logError ("XCompilableComponent::XassignIOBuffer: Module not ready for assignment");
        return;
    }

    // Connected inputs are left alone here, because XsetComponentInputIOBuffer sets theirs.
    for (int i = 0; i < getInputCount(); ++i)
        if (auto* point = compilablePoint (XgetInputPoint (i)); point != nullptr && ! point->isConnected())
            point->XsetIOBuffer (XgetEmptyInputIOBuffer (point->getPointType(), largestAudio, largestLogic));

    for (int i = 0; i < getOutputCount(); ++i)
    {
        auto* point = compilablePoint (XgetOutputPoint (i));

        if (point == nullptr)
            continue;

        const auto type = point->getPointType();
        point->XsetIOBuffer (point->isConnected() ? XgetNextIOBuffer (type, largestAudio, largestLogic)
                                                  : XgetEmptyOutputIOBuffer (type, largestAudio, largestLogic));
        // An output has just taken a buffer, so the release pass below must not stop at its first
        // test.
        released = false;
    }

    // The release comes last, so the input links are still held while the outputs take their
    // buffers.
    xreleaseIOBuffers();
}

// May be called repeatedly until every connected output has given its buffer back; after that it
// returns at once.
void XCompilableComponent::xreleaseIOBuffers()
{
    if (released)
        return;

    // Assumes that everything is released until an output proves otherwise. Of two connected
    // outputs, one with all its links released and one without, the first returns its buffer and
    // the second sets this back to false, so a later call tries again.
    released = true;

    for (int i = 0; i < getOutputCount(); ++i)
    {
        auto* point = compilablePoint (XgetOutputPoint (i));

        if (point == nullptr || ! point->isConnected() || point->XisReleased())
            continue;

        if (point->XisAllOutputLinkReleased())
        {
            XreleaseIOBuffer (point->getPointType(), point->getIOBuffer());
            // The mark keeps a later call from returning the same buffer twice.
            point->XsetReleased (true);
        }
        else
        {
            released = false;
        }
    }

    // This runs even when an output above still holds its buffer, so a waiting output does not
    // delay the release of the inputs.
    for (int i = 0; i < getInputCount(); ++i)
    {
        if (auto* point = compilablePoint (XgetInputPoint (i)); point != nullptr && point->isConnected())
        {
            point->XsetReleased (true);
            point->xreleaseInputLink();
        }
    }
}

bool XCompilableComponent::XisControlDefinitionFlagSet() const
{
    auto* control = dynamic_cast<XControlDefinition*> (XgetDefinition());
    // A missing definition, or one that is not a control definition, counts as set.
    return control == nullptr || control->XisDravikOnly();
}

//==============================================================================
XDSPModuleDefinition* XCompilableComponent::getDSPModuleDefinition() const noexcept
{
    // Null both without a definition and with one of another class, so each caller has to test it.
    return dynamic_cast<XDSPModuleDefinition*> (XgetDefinition());
}

XModulePreset* XCompilableComponent::getPreset (int presetID) const noexcept
{
    // Null stands both for an ID outside the slots and for an empty slot. Where the difference
    // matters, as in XcopyPreset, isStoredPresetID is asked separately.
    return isStoredPresetID (presetID) ? presets[(size_t) presetID].get() : nullptr;
}

// The preset is created with this module as its parent. If the factory gives nothing or another
// class, the answer is null and `created` frees whatever was made.
std::unique_ptr<XModulePreset> XCompilableComponent::createPreset (juce::uint16 presetID)
{
    auto created = XBaseObject::XcreateObject (XModulePreset::typeID, this);
    auto* preset = dynamic_cast<XModulePreset*> (created.get());

    if (preset == nullptr)
        return {};

    created.release();
    preset->XsetPresetID (presetID);
    return std::unique_ptr<XModulePreset> (preset);
}

// Key 0 together with true tells listeners that every value may have changed; XsetCurrentValue
// sends its own key with false.
void XCompilableComponent::notifyAllValuesChanged()
{
    currentValueListeners.call ([] (XModuleComponentListener& l) { l.currentValueChanged (0, true); });
}

// Any preset already in the slot is destroyed, so callers that want to keep one test the slot
// first. When creation fails the slot stays empty, and callers find that out by asking getPreset
// again.
void XCompilableComponent::xcreateEmptyPreset (int presetID)
{
    if (! isStoredPresetID (presetID))
    {
        logError ("XCompilableComponent::xcreateEmptyPreset: Invalid Preset ID:" + juce::String (presetID));
        return;
    }

    auto& slot = presets[(size_t) presetID];
    slot.reset();
    slot = createPreset ((juce::uint16) presetID);

    if (slot == nullptr)
        logError ("XCompilableComponent::xcreateEmptyPreset: Error creating Preset ID:" + juce::String (presetID));
}

bool XCompilableComponent::XsetCurrentValueToPreset (int presetID)
{
    auto* moduleDefinition = getDSPModuleDefinition();

    // A module that has nothing to store answers success and leaves its presets as they are.
    if (moduleDefinition == nullptr || ! moduleDefinition->XisPresettable())
        return true;

    if (currentValues == nullptr)
    {
        logError ("XCompilableComponent::XsetCurrentValueToPreset: Current value does not exists!");
        return false;
    }

    // For an ID outside the slots xcreateEmptyPreset only logs, so the test below still finds null
    // and the call fails.
    if (getPreset (presetID) == nullptr)
        xcreateEmptyPreset (presetID);

    auto* preset = getPreset (presetID);

    if (preset == nullptr)
    {
        logError ("XCompilableComponent::XsetCurrentValueToPreset: Error copying Preset ID:" + juce::String (presetID));
        return false;
    }

    preset->XcopyPreset (*currentValues);
    return true;
}

bool XCompilableComponent::XcopyPreset (int from, int to)
{
    auto* source = getPreset (from);

    if (! isStoredPresetID (to))
        return false;

    // Copying from an empty slot, an empty preset or an invalid source ID clears the target slot
    // and counts as success, so the target ends up as empty as its source.
    if (source == nullptr || source->XisEmpty())
    {
        presets[(size_t) to].reset();
        return true;
    }

    if (getPreset (to) == nullptr)
        xcreateEmptyPreset (to);

    auto* target = getPreset (to);

    if (target == nullptr)
    {
        logError ("XDSPModuleComponent::XcopyPreset: Error copying Preset to ID:" + juce::String (to));
        return false;
    }

    target->XcopyPreset (*source);
    return true;
}

bool XCompilableComponent::XapplyPreset (int presetID)
{
    auto* preset = getPreset (presetID);

    if (preset == nullptr || currentValues == nullptr)
        return false;

    // The values are changed first, so listeners that read them back during the notification see
    // the new ones. A missing preset or value list returned earlier, with no notification.
    preset->XapplyPreset (*currentValues);
    notifyAllValuesChanged();
    XsetModified (true);
    return true;
}

// Removing from an empty slot or with an ID outside the slots also answers true.
bool XCompilableComponent::XremovePreset (int presetID)
{
    if (isStoredPresetID (presetID))
        presets[(size_t) presetID].reset();

    return true;
}

bool XCompilableComponent::XhasPreset (int presetID) const
{
    return getPreset (presetID) != nullptr;
}

bool XCompilableComponent::XisValueInPreset (int presetID, juce::uint32 key) const
{
    auto* preset = getPreset (presetID);
    return preset != nullptr && preset->XhasValueByKey (key);
}

bool XCompilableComponent::XremoveValueFromPreset (int presetID, juce::uint32 key)
{
    auto* preset = getPreset (presetID);

    if (preset == nullptr || ! preset->XhasValueByKey (key))
        return false;

    const bool removed = preset->XremoveValue (key);

    // A preset that loses its last value is freed, after which XhasPreset answers false for the
    // slot.
    if (preset->XisEmpty())
        presets[(size_t) presetID].reset();

    return removed;
}

bool XCompilableComponent::XsetPresetValue (int presetID, juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p,
                                            const juce::var& value)
{
    // The preset is created on demand, so after the first call on an empty slot it holds this one
    // value only.
    if (getPreset (presetID) == nullptr)
        xcreateEmptyPreset (presetID);

    auto* preset = getPreset (presetID);

    if (preset == nullptr)
        return false;

    preset->XsetValue (mt, c, a, p, value);
    return true;
}

bool XCompilableComponent::XcopyCurrentValueToPresetByKey (int presetID, juce::uint32 key)
{
    juce::var value;

    // The value is fetched before a preset is created, so an unknown key does not leave an empty
    // preset behind.
    if (currentValues == nullptr || ! currentValues->XgetValueByKey (key, value))
        return false;

    if (getPreset (presetID) == nullptr)
        xcreateEmptyPreset (presetID);

    auto* preset = getPreset (presetID);

    if (preset == nullptr)
        return false;

    preset->XsetValueByKey (key, value);
    return true;
}

bool XCompilableComponent::XsetCurrentValue (juce::uint32 key, const juce::var& value)
{
    // Listeners are told and the module is marked modified only when the list took the value.
    if (currentValues == nullptr || ! currentValues->XsetValueByKey (key, value))
        return false;

    currentValueListeners.call ([key] (XModuleComponentListener& l) { l.currentValueChanged (key, false); });
    XsetModified (true);
    return true;
}

bool XCompilableComponent::XgetCurrentValue (juce::uint32 key, juce::var& value) const
{
    return currentValues != nullptr && currentValues->XgetValueByKey (key, value);
}

bool XCompilableComponent::XgetCurrentValueForChannel (juce::uint8 mt, juce::uint8 c, juce::uint8 p, juce::var& value) const
{
    // The aux index is fixed at 0, so other aux indices need XgetCurrentValue with their full key.
    return currentValues != nullptr && currentValues->XgetValue (mt, c, 0, p, value);
}

bool XCompilableComponent::XsetModuleDataBlock (const juce::var& value)
{
    // Going through XsetCurrentValue means that a new data block also reaches the listeners and
    // marks the module modified.
    return XsetCurrentValue (moduleDataBlockKey, value);
}

void XCompilableComponent::XresetCurrentValues()
{
    xreGenerateCurrentValueList (true, false, 0);
    notifyAllValuesChanged();
    XsetModified (true);
}

// Takes values from the parameter source's cache, with the default where it holds none. With
// device ID 0 existing values stay and only missing keys are added. Unlike XresetCurrentValues,
// this neither tells the listeners nor marks the module modified.
bool XCompilableComponent::XreadCurrentValuesFromDevice (juce::uint64 deviceID)
{
    xreGenerateCurrentValueList (false, true, deviceID);
    return true;
}

void XCompilableComponent::XaddCurrentValueListener (XModuleComponentListener* listener)
{
    currentValueListeners.add (listener);
}

void XCompilableComponent::XremoveCurrentValueListener (XModuleComponentListener* listener)
{
    currentValueListeners.remove (listener);
}

// The maximum comes before the minimum in both pairs, and swapped arguments would still compile.
// Without a DSP definition or for an unknown parameter, all numbers are 0 and the unit is empty.
void XCompilableComponent::XgetParameterRange (int parameterID, double& maximum, double& minimum, int& rawMaximum,
                                               int& rawMinimum, juce::String& unit) const
{
    auto* moduleDefinition = getDSPModuleDefinition();
    auto* parameter = moduleDefinition != nullptr ? moduleDefinition->xfindParameterDefinitionByIndex (parameterID) : nullptr;

    if (parameter == nullptr)
    {
        maximum = minimum = 0.0;
        rawMaximum = rawMinimum = 0;
        unit = {};
        return;
    }

    maximum = parameter->XgetRealMaximum();
    minimum = parameter->XgetRealMinimum();
    rawMaximum = parameter->XgetMaximum();
    rawMinimum = parameter->XgetMinimum();
    unit = parameter->XgetUnit();
}

juce::String XCompilableComponent::XgetParameterName (int parameterID) const
{
    auto* moduleDefinition = getDSPModuleDefinition();
    auto* parameter = moduleDefinition != nullptr ? moduleDefinition->xfindParameterDefinitionByIndex (parameterID) : nullptr;
    return parameter != nullptr ? parameter->XgetName() : juce::String();
}

// A module without a DSP definition answers true here but false in XisExportSupported, so the two
// cannot stand in for each other.
bool XCompilableComponent::XisPresetSupported() const
{
    auto* moduleDefinition = getDSPModuleDefinition();
    return moduleDefinition == nullptr || moduleDefinition->XisPresettable();
}

bool XCompilableComponent::XisExportSupported() const
{
    auto* moduleDefinition = getDSPModuleDefinition();
    return moduleDefinition != nullptr && moduleDefinition->XsupportsConfigurationExport();
}

//==============================================================================
std::array<int, 3> XCompilableComponent::computeShape (const XDSPModuleDefinition* moduleDefinition) const
{
    // A value's channel and aux are single bytes, and channel 255 stands for
    // the whole module: more channels or aux indices than that have no keys
    // of their own, whatever counts a file gives.
    constexpr int maxChannels = 255;
    constexpr int maxAuxes = 256;

    // The lower bound of 1 lets the loops over channels and aux indices run even for a module
    // without inputs. 0 channels give 1, and 300 give 255.
    const int channels = juce::jlimit (1, maxChannels, getInputChannels());
    // Output channels serve as aux indices when there are any, otherwise the frequency count does.
    // With 2 inputs, 4 outputs and 5 parameters the shape is {2, 4, 5}; with no outputs and a
    // frequency count of 10 it is {2, 10, 5}.
    const int auxes = juce::jlimit (1, maxAuxes, getOutputChannels() >= 1 ? getOutputChannels() : frequencyCount);
    return { channels, auxes, moduleDefinition != nullptr ? moduleDefinition->XgetParameterIDs().size() : 0 };
}

void XCompilableComponent::rememberShape()
{
    shape = computeShape (getDSPModuleDefinition());
}

// The definition's default is the answer unless a device is asked for, its ID is not 0, a value
// source exists and that source has the key in its cache.
juce::var XCompilableComponent::initialValue (const XParameterDefinition& parameter, const juce::String& moduleName,
                                              juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p,
                                              bool fromDevice, juce::uint64 deviceID) const
{
    auto* source = DSPParameterValueSource::getInstance();

    if (! fromDevice || deviceID == 0 || source == nullptr)
        return parameter.XgetDefaultValue();

    // The name is part of the key (the rack target path, the compact name
    // hash): without it no proxy's key would ever match.
    XDSPTavrinParameterID address;
    address.XsetDeviceID (deviceID);
    address.XsetComponentID (XgetComponentID());
    address.XsetModuleName (moduleName);
    address.setProcessingKind (XgetParameterProcessingKind (parameter.XgetValueType()));
    address.XsetModType (mt);
    address.XsetChannelID (c);
    address.XsetAuxID (a);
    address.XsetParamID (p);
    // XsetDSPType comes last because its return value is the lookup key, so the fields above must
    // be in place by then.
    const auto key = address.XsetDSPType (XgetDSPType());

    if (auto cached = source->getCachedValue (deviceID, key))
        return *cached;

    return parameter.XgetDefaultValue();
}

// Brings the value list into line with the definition and the shape. With neither flag, existing
// values stay and missing keys get defaults; with reset, every value goes back to its default;
// with a device, values come from the cache. Without a DSP definition the old list is left
// untouched.
void XCompilableComponent::xreGenerateCurrentValueList (bool reset, bool readFromDevice, juce::uint64 deviceID)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* moduleDefinition = getDSPModuleDefinition();

    if (moduleDefinition == nullptr)
    {
        logError ("XCompilableComponent::xreGenerateCurrentValueList: Module definition not found");
        return;
    }

    const auto newShape = computeShape (moduleDefinition);
    // The same shape lets the existing list be updated key by key. Any other shape builds a new
    // list and moves over the old values that still have a place.
    const bool inPlace = currentValues != nullptr && newShape == shape;
    // The first flag decides which value is worked out, the second whether it overwrites one
    // already there. With reset set as well, initialValue answers the default, so reset wins over
    // the device.
    const bool fromDevice = readFromDevice && ! reset;
    const bool setFromDevice = readFromDevice && deviceID != 0;
    std::unique_ptr<XModulePreset> built;

    if (! inPlace)
    {
        // The new list is built beside the old one, so a failed creation leaves the current values
        // as they were.
        built = createPreset (XModulePreset::currentValuesID);

        if (built == nullptr)
            return;
    }

    const auto channelCount = newShape[0];
    const auto auxCount = newShape[1];
    const auto& parameterIDs = moduleDefinition->XgetParameterIDs();
    const juce::String operation ("XCompilableComponent::xreGenerateCurrentValueList: ");

    // There is one pass more than there are channels: 2 channels give n = 0, 1 and 2.
    // ParameterScopes::emitsValue decides for each n and i whether a parameter has a value there,
    // and sets the channel and aux it is stored under.
    for (int n = 0; n <= channelCount; ++n)
    {
        for (int i = 0; i < auxCount; ++i)
        {
            for (auto parameterID : parameterIDs)
            {
                auto* parameter = moduleDefinition->xfindParameterDefinitionByIndex (parameterID);

                if (parameter == nullptr)
                {
                    logError (operation + "Not able to locate parameter Definition for ID:" + juce::String (parameterID));
                    continue;
                }

                juce::uint8 channel = 0, aux = 0;

                if (! parameter->XisCurrentValueParameter()
                    || ! ParameterScopes::emitsValue (parameter->XgetDuplicatePolicy(), n, i, channelCount, channel, aux))
                    continue;

                const auto mt = parameter->XgetModuleType();
                const auto p = (juce::uint8) parameterID;
                const auto key = XModulePresetValue::makeKey (mt, channel, aux, p);
                const auto value = initialValue (*parameter, moduleDefinition->XgetName(), mt, channel, aux, p,
                                                 fromDevice, deviceID);

                if (! inPlace)
                {
                    // Moves the old value out of the old list if its key existed. Going from 2
                    // channels to 4, values whose keys exist in both shapes survive and the new
                    // keys get the value worked out above; going back, the surplus ones are
                    // dropped together with the old list.
                    if (auto kept = currentValues != nullptr ? currentValues->XtakeValue (mt, channel, aux, p) : nullptr)
                    {
                        if (reset)
                            kept->setValue (value);

                        built->XaddValue (std::move (kept));
                    }
                    else if (! built->XsetValue (mt, channel, aux, p, value))
                    {
                        logError (operation + "Error setting new parameter ID:" + juce::String (parameterID));
                    }

                    continue;
                }

                // Made only for a line that is written: this runs per parameter and channel.
                const auto logFailure = [&] (const char* failure)
                {
                    logError (operation + failure + XgetName() + "(" + moduleDefinition->XgetName() + ")"
                              + " Channel:" + juce::String (channel) + " Parameter ID:" + juce::String (parameterID));
                };

                // First a missing key is created, then reset or a device may overwrite it. With
                // neither, an existing value passes through all three steps unchanged.
                if (! currentValues->XhasValueByKey (key) && ! currentValues->XsetValueByKey (key, value))
                    logFailure ("Error creating current value :");

                if (reset && ! currentValues->XsetValueByKey (key, value))
                    logFailure ("Error resetting current value :");

                if (setFromDevice && ! currentValues->XsetValueByKey (key, value))
                    logFailure ("Error settinbg current value from proxy :");
            }
        }
    }

    // The exchange waits until the loops are done, because they still take values out of the old
    // list.
    if (! inPlace)
        currentValues = std::move (built);

    shape = newShape;
    // Pruning compares the presets with the new keys, so it has to follow the exchange.
    pruneStoredPresets();
}

void XCompilableComponent::pruneStoredPresets()
{
    // Without a list there is nothing to compare with, and the presets stay whole instead of
    // losing every value.
    if (currentValues == nullptr)
        return;

    for (auto& preset : presets)
    {
        if (preset == nullptr)
            continue;

        // The keys are collected first, because removing a value inside the loop would change the
        // container being walked.
        juce::Array<juce::uint32> stale;

        for (const auto& [key, value] : preset->getValues())
            if (! currentValues->XhasValueByKey (key))
                stale.add (key);

        for (auto key : stale)
            preset->XremoveValue (key);
    }
}

void XCompilableComponent::xaddChannelCurrentValues (int channel)
{
    auto* moduleDefinition = getDSPModuleDefinition();

    if (moduleDefinition == nullptr || currentValues == nullptr)
    {
        logError ("XCompilableComponent::xreGenerateCurrentValueList: Module definition not found");
        return;
    }

    for (auto parameterID : moduleDefinition->XgetParameterIDs())
    {
        auto* parameter = moduleDefinition->xfindParameterDefinitionByIndex (parameterID);

        if (parameter == nullptr)
        {
            logError ("XCompilableComponent::xreGenerateCurrentValueList: Not able to locate parameter Definition for ID:"
                      + juce::String (parameterID));
            continue;
        }

        const auto policy = parameter->XgetDuplicatePolicy();

        // Only parameters that are not presettable and are repeated per channel, or per channel
        // and aux, get a value here. It is the default, stored at aux 0.
        if (parameter->XisPresettable() || (policy != ParameterScopes::perChannel && policy != ParameterScopes::perChannelAndAux))
            continue;

        if (! currentValues->XsetValue (parameter->XgetModuleType(), (juce::uint8) channel, 0, (juce::uint8) parameterID,
                                        parameter->XgetDefaultValue()))
            logError ("XCompilableComponent::xreGenerateCurrentValueList: Error setting parameter ID:"
                      + juce::String (parameterID));
    }
}

// Adds the notification and the modified mark that the lowercase method leaves to its caller.
void XCompilableComponent::XaddChannelCurrentValues (int channel)
{
    xaddChannelCurrentValues (channel);
    notifyAllValuesChanged();
    XsetModified (true);
}

// Merges a preset's presettable values into the caller's list in the order of isListedBefore. The
// list may already hold values of other modules and stays sorted if it came sorted. It receives
// plain pointers to values the preset owns, so they must not be used after the preset or the value
// is removed.
void XCompilableComponent::XcollectPresetExportValues (int presetID, juce::Array<XModulePresetValue*>& list,
                                                       const juce::String& ownerText, const juce::String& dataText)
{
    auto* preset = getPreset (presetID);
    auto* moduleDefinition = getDSPModuleDefinition();

    if (preset == nullptr || moduleDefinition == nullptr)
        return;

    for (const auto& [key, value] : preset->getValues())
    {
        auto* parameter = dynamic_cast<XDSPParameterDefinition*> (
            moduleDefinition->xfindParameterDefinitionByIndex (value->getParameter()));

        if (parameter == nullptr)
            continue;

        auto& fields = value->getExportFields();

        // The texts are filled in on the first collection and then kept; a later call with other
        // owner or data texts does not change them.
        if (! fields.filled)
        {
            fields.filled = true;
            fields.ownerText = ownerText;
            fields.dataText = dataText;
            fields.channel = value->getChannel();
            fields.aux = moduleDefinition->XusesAuxiliaryIndex() ? (int) value->getAux() : -1;
            fields.parameterName = parameter->XgetName();
            fields.displayText = parameter->XgetValueText ((int) value->getValue()) + parameter->XgetUnit();
        }

        // Values of module type 1 and of parameters that are not presettable have their fields
        // filled but stay out of the list.
        if (value->getModuleType() == 1 || ! parameter->XisPresettable())
            continue;

        int index = 0;

        // Stops at the first entry that the new value precedes, so a value that ties with an entry
        // goes in after it.
        while (index < list.size() && ! isListedBefore (*value, *list.getUnchecked (index)))
            ++index;

        list.insert (index, value.get());
    }
}

//==============================================================================
bool XCompilableComponent::XcopyToParamCopyBuffer()
{
    auto* moduleDefinition = getDSPModuleDefinition();

    if (moduleDefinition == nullptr || currentValues == nullptr)
        return false;

    auto& buffer = XModuleParamCopyBuffer::getInstance();
    // The buffer is emptied before the new source and values go in, so nothing of an earlier copy
    // remains. The definition name and counts stored here are what XisParamCopyBufferCompatible
    // compares.
    buffer.clear();
    buffer.setSource (moduleDefinition->XgetName(), getInputChannels(), getOutputChannels(), frequencyCount);
    buffer.XcopyPreset (*currentValues);
    return true;
}

bool XCompilableComponent::XisParamCopyBufferCompatible() const
{
    auto* moduleDefinition = getDSPModuleDefinition();
    const auto& buffer = XModuleParamCopyBuffer::getInstance();

    // All four must be equal: values copied from a module with 2 inputs do not fit one of the same
    // definition with 4.
    return moduleDefinition != nullptr
        && moduleDefinition->XgetName() == buffer.getDefinitionName()
        && getInputChannels() == buffer.getNumIn()
        && getOutputChannels() == buffer.getNumOut()
        && frequencyCount == buffer.getFrequencyCount();
}

bool XCompilableComponent::XpasteFromParamCopyBuffer()
{
    if (! XisParamCopyBufferCompatible() || currentValues == nullptr)
        return false;

    // The values are applied to the existing list, which is not replaced. The buffer is not
    // cleared here.
    XModuleParamCopyBuffer::getInstance().XapplyPreset (*currentValues);
    notifyAllValuesChanged();
    XsetModified (true);
    return true;
}

bool XCompilableComponent::XexportCurrentValueToFile (const juce::File& target, juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    using Result = ModuleParameterFile::WriteResult;
    auto* moduleDefinition = getDSPModuleDefinition();

    if (moduleDefinition == nullptr || currentValues == nullptr)
    {
        errorText = internalError ("DSP0009");
        return false;
    }

    // The members are filled by position, and the three counts are plain integers, so a changed
    // order would compile and write wrong attributes. The import must build its kind in the same
    // order.
    const ModuleParameterFile::ModuleKind kind { moduleDefinition->XgetName(), getInputChannels(), getOutputChannels(),
                                                 frequencyCount };
    const juce::String operation ("XCompilableComponent::XexportCurrentValueToFile: ");

    // Each way of failing has its own code in the user's text. Header, footer and save failures
    // are also logged.
    switch (ModuleParameterFile::write (target, kind, *currentValues))
    {
        case Result::written:
            return true;

        case Result::headerFailed:
            logError (operation + "Error writing header");
            errorText = internalError ("DSP0003");
            break;

        case Result::startFailed:
            errorText = internalError ("DSP0004");
            break;

        case Result::valuesFailed:
            errorText = internalError ("DSP0005");
            break;

        case Result::endFailed:
            errorText = internalError ("DSP0006");
            break;

        case Result::footerFailed:
            logError (operation + "Error writing footer");
            errorText = internalError ("DSP0007");
            break;

        case Result::saveFailed:
            logError (operation + "Error copying temp file");
            errorText = internalError ("DSP0008");
            break;
    }

    return false;
}

bool XCompilableComponent::XimportCurrentValueFromFile (const juce::File& source, juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    using Result = ModuleParameterFile::ReadResult;
    auto* moduleDefinition = getDSPModuleDefinition();

    // A missing definition, value list or file gives the same text as a file without usable
    // values; a file of the wrong type or for another module gets a text of its own.
    if (moduleDefinition == nullptr || currentValues == nullptr || source.getFullPathName().isEmpty()
        || ! source.existsAsFile())
    {
        errorText = internalError ("DSP0010");
        return false;
    }

    const ModuleParameterFile::ModuleKind kind { moduleDefinition->XgetName(), getInputChannels(), getOutputChannels(),
                                                 frequencyCount };
    // The file is read into a separate preset, so any failure leaves the current values as they
    // were.
    std::unique_ptr<XModulePreset> loaded;

    switch (ModuleParameterFile::read (source, kind, this, loaded))
    {
        case Result::loaded:
            // The whole list is exchanged and the old one destroyed, so pointers to its values do
            // not outlive this line.
            currentValues = std::move (loaded);
            return true;

        case Result::wrongFileType:
            errorText = XTextLookup::XgetInstance().XgetMessageText (wrongFileTypeMessageRow);
            break;

        case Result::otherModuleKind:
            errorText = XTextLookup::XgetInstance().XgetMessageText (otherModuleMessageRow);
            break;

        case Result::nothingUsable:
            errorText = internalError ("DSP0010");
            break;
    }

    return false;
}

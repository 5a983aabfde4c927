/*
 * Gives a DSP module its frequency count, validity mark, third-party control list, editing record
 * and IO buffer numbers. The count and the list are saved, loaded and cloned with the module, and
 * a change of count goes through applyFrequencyCount, which rebuilds the value list and tells the
 * listeners. The control list and the editing record are made when first needed and owned by the
 * module. Buffer numbers come from allocators shared by all modules, so XsetIOBufferAllocators
 * must run before a compile asks for numbers and XclearIOBufferAllocators after it.
 */
#include "schematic/XDSPModuleComponent.h"

#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"
#include "model/XSharedConstantTables.h"
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"
#include "schematic/XDSP3rdPartyControlList.h"
#include "schematic/XDSPComponentEditingAttributes.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Elements = XObjectXMLNames::Elements;
namespace Framing = XObjectXMLNames::Framing;

namespace
{
    /** Definitions whose frequency count is chosen in rows of their own. */
    constexpr int coefficientModuleID = 65;
    constexpr int coefficientLoaderModuleID = 66;
    constexpr int bandCountModuleID = 125;

    constexpr int loadCoefficientsTextRow = 846;
    constexpr juce::uint16 noBuffer = 0xFFFF;
    // Loading compares with this text exactly, case included, so it must match what saving writes.
    const char* const invalidText = "TRUE";

    enum class BufferFamily
    {
        audio,
        logic,
        none
    };

    // Point types 1 and 6 share the logic numbers and therefore also one largest counter. A type
    // that is not listed has no buffers, and the callers log it.
    BufferFamily familyOf (int pointType) noexcept
    {
        switch (pointType)
        {
            case 0:   return BufferFamily::audio;
            case 1:
            case 6:   return BufferFamily::logic;
            default:  return BufferFamily::none;
        }
    }

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    /** A number handed out raises the compile's largest counter of its family; "none" does not. */
    juce::uint16 raiseLargest (BufferFamily family, juce::uint16 number, juce::uint16& largestAudio,
                               juce::uint16& largestLogic) noexcept
    {
        // Without this test a single failed request would push the counter to 65535, where it
        // would stay.
        if (number != noBuffer)
        {
            // The counter only rises: at 12, a number of 9 leaves it and 15 raises it to 15.
            // Anything but audio counts as logic, so callers must sort out type none first.
            auto& largest = family == BufferFamily::audio ? largestAudio : largestLogic;
            largest = juce::jmax (largest, number);
        }

        return number;
    }

    /** The empty input or output number of the installed allocator of the
        family; 0xFFFF, logged, when the compile installed none. */
    juce::uint16 emptyBuffer (BufferFamily family, bool forInput, const char* operation)
    {
        // The else branch takes every family but audio as logic; both callers have turned away
        // type none before they get here.
        if (family == BufferFamily::audio)
        {
            if (auto* audio = XUniqueAudioIOBufferID::getCurrent())
                return forInput ? audio->XgetEmptyInputIOBufferID() : audio->XgetEmptyOutputIOBufferID();
        }
        else if (auto* logic = XUniqueLogicIOBufferID::getCurrent())
        {
            return forInput ? logic->XgetEmptyInputIOBufferID() : logic->XgetEmptyOutputIOBufferID();
        }

        logError (juce::String ("XDSPModuleComponent::") + operation + ": No IO buffer allocator is installed");
        return noBuffer;
    }
}

//==============================================================================
XDSPModuleComponent::XDSPModuleComponent() = default;
// Defined here, where the included list class is complete and can be deleted by its owning
// pointer.
XDSPModuleComponent::~XDSPModuleComponent() = default;

void XDSPModuleComponent::XobjectInitialize()
{
    valid = true;
    thirdPartyList.reset();
    XCompilableComponent::XobjectInitialize();
    setIOElementNames (XSharedConstants::XgetDSPModuleIOElementNames());

    // A multi-frequency module starts with the first count its definition offers. An empty list of
    // counts leaves the value from the base reset.
    if (auto* moduleDefinition = getDSPModuleDefinition())
        if (moduleDefinition->XisMultiFrequency() && ! moduleDefinition->XgetBandCounts().isEmpty())
            setFrequencyCount (moduleDefinition->XgetBandCounts().getFirst());
}

void XDSPModuleComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XCompilableComponent::XobjectClone (target, complete);

    auto* module = dynamic_cast<XDSPModuleComponent*> (&target);

    if (module == nullptr)
    {
        logError ("XDSPModuleComponent::XobjectClone: Invalid object type!");
        return;
    }

    // Validity and frequency count go along in every copy, the control list only in a complete
    // one. An incomplete copy leaves the target's own list alone.
    module->valid = valid;
    module->setFrequencyCount (getFrequencyCount());

    if (! complete)
        return;

    // A complete copy from a module without a list also removes the target's, so that both end up
    // alike.
    if (thirdPartyList == nullptr)
    {
        module->thirdPartyList.reset();
        return;
    }

    // The target makes a fresh list of its own and the entries are copied into it, so the two
    // modules never share one.
    if (auto* copy = module->XcreateThirdPartyControlList())
        thirdPartyList->XobjectClone (*copy, complete);
}

bool XDSPModuleComponent::XloadXML (const juce::XmlElement& element)
{
    if (! XCompilableComponent::XloadXML (element))
        return false;

    auto* listElement = element.getChildByName (Elements::dsp3rdPartyList);

    // The element is optional. Without it the load succeeds and any list already held stays.
    if (listElement == nullptr)
        return true;

    auto* list = XcreateThirdPartyControlList();

    // The list is in place before it is read, so a failure has to drop it again; otherwise a
    // half-read list would remain in the module.
    if (list == nullptr || ! list->XloadXML (*listElement))
    {
        logError ("XDSPModuleComponent->XloadXML: Error loading 3rd Party Config data!");
        thirdPartyList.reset();
        return false;
    }

    return true;
}

bool XDSPModuleComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XCompilableComponent::XloadXMLAttribute (element))
        return false;

    setFrequencyCount (XDefinitionAttributes::XreadInteger (element, Attributes::numFrequencies));
    // A missing attribute reads as an empty text and so means valid, which matches saving, where
    // only an invalid module gets the mark.
    valid = element.getStringAttribute (Attributes::invalid.name) != invalidText;
    return true;
}

bool XDSPModuleComponent::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    using XUtility::writeToStream;

    // The order makes the nesting: the control list goes between the base content and the end tag,
    // so that XloadXML finds it as a child of the component. The first refused write ends the
    // chain with false.
    return writeToStream (stream, Framing::elementStart, Elements::component)
        && XCompilableComponent::XsaveXML (stream, flag1, flag2, flag3)
        && (thirdPartyList == nullptr || thirdPartyList->XsaveXML (stream, flag1, flag2, flag3))
        && writeToStream (stream, Framing::endTagStart, Elements::component, Framing::endTagEnd);
}

bool XDSPModuleComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    // The frequency count is written for every module, even one that offers no choice of it.
    return XCompilableComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && XObjectXML::XwriteAttribute (stream, Attributes::numFrequencies, getFrequencyCount())
        && (valid || XObjectXML::XwriteAttribute (stream, Attributes::invalid, invalidText));
}

bool XDSPModuleComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XCompilableComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    auto* moduleDefinition = getDSPModuleDefinition();

    if (moduleDefinition == nullptr || ! moduleDefinition->XisMultiFrequency())
        return true;

    // Editing takes both permissions and an editable module; lacking one of the three, the rows
    // are only shown.
    const bool readOnly = ! permission1 || ! permission2 || ! XisEditable();
    const int definitionID = XgetObjectTypeID();

    // These two definitions take the count as a plain number, without the list of choices merged
    // in further down.
    if (definitionID == coefficientModuleID || definitionID == coefficientLoaderModuleID)
    {
        table.XsetPropertyValue (coefficientFrequencyRow, readOnly, getFrequencyCount());

        if (definitionID == coefficientLoaderModuleID)
        {
            table.XsetPropertyValue (loadCoefficientsRow, readOnly,
                                     XTextLookup::XgetInstance().XgetGUIText (loadCoefficientsTextRow));

            juce::var block;
            int words = 0;

            // The size is shown in whole 32-bit words: a block of 4096 bytes gives 1024. A missing
            // value or one that is not binary gives 0. The row is read-only whatever the
            // permissions, since it follows from the data.
            if (XgetCurrentValue (moduleDataBlockKey, block))
                if (auto* data = block.getBinaryData())
                    words = (int) (data->getSize() / sizeof (juce::uint32));

            table.XsetPropertyValue (coefficientWordsRow, true, words);
        }

        return true;
    }

    const int row = definitionID == bandCountModuleID ? bandCountRow : frequencyCountRow;
    table.XsetPropertyValue (row, readOnly, getFrequencyCount());

    // Texts and counts are passed as two parallel lists, so the definition must keep them in the
    // same order.
    if (auto* entry = table.XgetEntry (row))
        entry->XmergeChoices (moduleDefinition->XgetBandCountTexts(), moduleDefinition->XgetBandCounts());

    return true;
}

bool XDSPModuleComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // The base is asked first, and only a row it does not take is tried here. False tells the
    // caller that nobody knew the row.
    if (XCompilableComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    // Both choice rows lead to the same count without a call to the value listeners; only the
    // coefficient row asks for that.
    if (propertyNumber == frequencyCountRow || propertyNumber == bandCountRow)
        applyFrequencyCount ((int) value, false);
    else if (propertyNumber == coefficientFrequencyRow)
        applyFrequencyCount ((int) value, true);
    else
        return false;

    return true;
}

void XDSPModuleComponent::applyFrequencyCount (int newCount, bool tellValueListeners)
{
    // The count is stored before the value list is regenerated and before any listener runs, so a
    // listener that asks the module gets the new count. The number is taken as given, with no
    // range check at this point.
    setFrequencyCount (newCount);
    xreGenerateCurrentValueList (false, false, 0);
    callModuleRebuilt();

    if (tellValueListeners)
        callCurrentValueListeners ([newCount] (XModuleComponentListener& l) { l.frequencyCountChanged (newCount); });

    XsetModified (true);
}

void XDSPModuleComponent::callModuleRebuilt()
{
    moduleListeners.call ([this] (XModuleComponentListener& l) { l.moduleRebuilt (this); });
}

//==============================================================================
juce::String XDSPModuleComponent::XgetModuleDefinitionName() const
{
    auto* moduleDefinition = getDSPModuleDefinition();
    // A module whose definition is not found has an empty name.
    return moduleDefinition != nullptr ? moduleDefinition->XgetName() : juce::String();
}

juce::uint16 XDSPModuleComponent::XgetNextIOBuffer (int pointType, juce::uint16& largestAudio,
                                                    juce::uint16& largestLogic)
{
    const auto family = familyOf (pointType);

    if (family == BufferFamily::none)
    {
        logError ("XDSPModuleComponent::XgetNextIOBuffer: Invalid point type!");
        // An unknown point type answers 0 and leaves both counters alone, unlike a missing
        // allocator, which answers 0xFFFF.
        return 0;
    }

    // Without an installed allocator the family logs and answers 0xFFFF.
    const auto number = family == BufferFamily::audio ? XUniqueAudioIOBufferID::XgetNextIOBufferID()
                                                      : XUniqueLogicIOBufferID::XgetNextIOBufferID();
    // The counters belong to the caller and run through the whole compile, so they end at the
    // highest number handed out in each family.
    return raiseLargest (family, number, largestAudio, largestLogic);
}

void XDSPModuleComponent::XreleaseIOBuffer (int pointType, juce::uint16 buffer)
{
    // Only the number goes back to its allocator. The largest counters are not lowered, since they
    // record the peak.
    switch (familyOf (pointType))
    {
        case BufferFamily::audio:   XUniqueAudioIOBufferID::XreleaseIOBufferID (buffer); break;
        case BufferFamily::logic:   XUniqueLogicIOBufferID::XreleaseIOBufferID (buffer); break;
        case BufferFamily::none:    logError ("XDSPModuleComponent::XreleaseIOBuffer: Invalid point type!"); break;
    }
}

juce::uint16 XDSPModuleComponent::XgetEmptyInputIOBuffer (int pointType, juce::uint16& largestAudio,
                                                          juce::uint16& largestLogic)
{
    const auto family = familyOf (pointType);

    if (family == BufferFamily::none)
    {
        logError ("XDSPModuleComponent::XgetEmptyInputIOBuffer: Invalid point type!");
        return 0;
    }

    // The shared empty number raises the counter as well, so the range in use also covers inputs
    // with nothing connected.
    return raiseLargest (family, emptyBuffer (family, true, "XgetEmptyInputIOBuffer"), largestAudio, largestLogic);
}

juce::uint16 XDSPModuleComponent::XgetEmptyOutputIOBuffer (int pointType, juce::uint16& largestAudio,
                                                           juce::uint16& largestLogic)
{
    const auto family = familyOf (pointType);

    if (family == BufferFamily::none)
    {
        logError ("XDSPModuleComponent::XgetEmptyOutputIOBuffer: Invalid point type!");
        return 0;
    }

    return raiseLargest (family, emptyBuffer (family, false, "XgetEmptyOutputIOBuffer"), largestAudio,
                         largestLogic);
}

int XDSPModuleComponent::XgetParameterProcessingKind (int valueType) const
{
    constexpr int binaryValueType = 4;
    constexpr int binaryProcessingKind = 2;
    // Only value type 4 gets kind 2; every other type is answered with 0.
    return valueType == binaryValueType ? binaryProcessingKind : 0;
}

XComponentEditingAttributes* XDSPModuleComponent::XgetEditingAttributes()
{
    // The record is made on the first request, and later calls return the same one.
    if (auto* held = getHeldEditingAttributes())
        return held;

    auto created = XBaseObject::XcreateObject (XDSPComponentEditingAttributes::typeID, this);

    if (auto* record = dynamic_cast<XComponentEditingAttributes*> (created.get()))
    {
        // Ownership is let go only once the cast has succeeded. An object of another type stays
        // with created and is deleted on return, and the caller then gets null.
        created.release();
        setEditingAttributes (std::unique_ptr<XComponentEditingAttributes> (record));
    }

    return getHeldEditingAttributes();
}

// The -1 tells a module that has no such count from an IO module with no active points, which
// answers 0.
int XDSPModuleComponent::XgetActivePhysicalInputCount() const   { return -1; }
int XDSPModuleComponent::XgetActivePhysicalOutputCount() const  { return -1; }
int XDSPModuleComponent::XgetFirstPointNumber() const           { return 0; }

//==============================================================================
XDSP3rdPartyControlList* XDSPModuleComponent::XcreateThirdPartyControlList()
{
    // The old list goes first, so its entries are lost even if no new one can be made. Callers
    // must want a replacement, not just access.
    thirdPartyList.reset();

    auto created = XBaseObject::XcreateObject (XDSP3rdPartyControlList::typeID, this);

    if (auto* list = dynamic_cast<XDSP3rdPartyControlList*> (created.get()))
    {
        created.release();
        thirdPartyList.reset (list);
        // The limit depends on the DSP type of this module: type 0 gets the default maximum, any
        // other the rack maximum.
        list->setMaximum (XgetDSPType() != 0 ? XDSP3rdPartyControlList::rackMaximum
                                             : XDSP3rdPartyControlList::defaultMaximum);
    }

    return thirdPartyList.get();
}

bool XDSPModuleComponent::XaddModule3rdPartyControl (int key, const juce::String& entryName, XUniqueName& registry,
                                                     int& entryCount)
{
    // The list is made with the first control. If the entry is then refused, the empty list stays,
    // and the module is not marked as modified.
    if (thirdPartyList == nullptr && XcreateThirdPartyControlList() == nullptr)
        return false;

    if (! thirdPartyList->XaddOrRenameEntry (key, entryName, registry, entryCount))
        return false;

    XsetModified (true);
    return true;
}

bool XDSPModuleComponent::XremoveModule3rdPartyControl (int key, XUniqueName& registry, int& entryCount)
{
    if (thirdPartyList == nullptr)
        return false;

    // One special key clears the whole list, any other removes a single entry. The list object
    // itself stays even when it is empty.
    const bool removed = key == XDSP3rdPartyControlList::allEntriesKey
                           ? thirdPartyList->XremoveAllEntries (registry, entryCount)
                           : thirdPartyList->XremoveEntry (key, registry, entryCount);

    if (removed)
        XsetModified (true);

    return removed;
}

void XDSPModuleComponent::XcollectModule3rdPartyControlList (juce::Array<XDSP3rdPartyControlEntry*>& result,
                                                             int& runningCounter, juce::uint16 deviceComponentID,
                                                             const juce::String& deviceName)
{
    // Entries are appended to the caller's array as plain pointers, and the counter is passed on
    // by reference so that numbering can continue from module to module.
    if (thirdPartyList != nullptr)
        thirdPartyList->XcollectEntries (result, runningCounter, deviceComponentID, deviceName, XgetComponentID(),
                                         XgetName(), getDSPModuleDefinition());
}

void XDSPModuleComponent::XcollectModule3rdPartyControlNames (XUniqueName& registry) const
{
    if (thirdPartyList != nullptr)
        thirdPartyList->XregisterEntryNames (registry);
}

// Takes the module's control names out of use but keeps the entries. There is no registry at hand
// here, so the withdrawal goes through XremoveModulePreset with the key for all entries, and that
// may empty the list. The entries are therefore copied beforehand and put back afterwards;
// settleModule3rdPartyControlNames can later enter them in a registry.
void XDSPModuleComponent::withdrawModule3rdPartyControlNames()
{
    std::unique_ptr<XBaseObject> kept;

    if (hasModule3rdPartyControls())
    {
        kept = XBaseObject::XcreateObject (XDSP3rdPartyControlList::typeID, this);

        if (kept != nullptr)
            thirdPartyList->XobjectClone (*kept, true);
    }

    const bool forgotten = XremoveModulePreset (XDSP3rdPartyControlList::allEntriesKey, 0, XgetComponentID());

    // The copy goes back only if the removal reported success and left an empty list. In any other
    // case the list still holds its entries or is gone, and the copy is dropped.
    if (forgotten && kept != nullptr && thirdPartyList != nullptr && thirdPartyList->size() == 0)
        kept->XobjectClone (*thirdPartyList, true);
}

bool XDSPModuleComponent::hasModule3rdPartyControls() const
{
    // A list can outlive its last entry, so the size counts and not just the pointer.
    return thirdPartyList != nullptr && thirdPartyList->size() > 0;
}

void XDSPModuleComponent::settleModule3rdPartyControlNames (XUniqueName& registry, int& entryCount)
{
    // The module is marked as modified only when the list reports true, so settling without an
    // effect does not ask for a save.
    if (thirdPartyList != nullptr && thirdPartyList->settleEntryNames (registry, entryCount))
        XsetModified (true);
}

bool XDSPModuleComponent::XgetModule3rdPartyControlName (int key, juce::String& entryName) const
{
    if (thirdPartyList != nullptr)
        return thirdPartyList->XgetEntryName (key, entryName);

    // The text is emptied so that the caller cannot go on with a name from an earlier call.
    entryName = {};
    return false;
}

bool XDSPModuleComponent::XhasModule3rdPartyControl (int key) const
{
    return thirdPartyList != nullptr && thirdPartyList->XhasEntry (key);
}

//==============================================================================
void XDSPModuleComponent::XaddModuleListener (XModuleComponentListener* listener)
{
    if (listener != nullptr)
        moduleListeners.add (listener);
}

void XDSPModuleComponent::XremoveModuleListener (XModuleComponentListener* listener)
{
    moduleListeners.remove (listener);
}

void XDSPModuleComponent::XsetIOBufferAllocators (XUniqueAudioIOBufferID* audio, XUniqueLogicIOBufferID* logic) noexcept
{
    // The allocators are set for all modules at once, and both are replaced together. The caller
    // has to keep them alive until XclearIOBufferAllocators, since the modules reach them through
    // these pointers.
    XUniqueAudioIOBufferID::setCurrent (audio);
    XUniqueLogicIOBufferID::setCurrent (logic);
}

void XDSPModuleComponent::XclearIOBufferAllocators() noexcept
{
    XsetIOBufferAllocators (nullptr, nullptr);
}

/*
 * Keeps the third-party control entries of one module in hash buckets, keyed by the packed
 * parameter address. Entries come in through XML loading, cloning or XaddOrRenameEntry, and all
 * three end in xaddConfig, which refuses duplicate keys. Names must also be unique across a
 * registry that the caller owns and passes in together with an entry counter; the methods that
 * take both keep them in step with the buckets. From there the entries are collected into a sorted
 * display list or written to a device's config data.
 */
#include "schematic/XDSP3rdPartyControlList.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/StoredParameterBinding.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDSPTargetPath.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"
#include "model/XUniqueName.h"
#include "schematic/XCompilableComponent.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Elements = XObjectXMLNames::Elements;
namespace Framing = XObjectXMLNames::Framing;

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Takes the key apart from the top byte down: 0x01020304 gives module type 1, channel 2, aux 3
    // and parameter 4. This has to mirror getPackedAddress, because makeEntry works the key out
    // again from the address and find compares against that result.
    XDSPParamAddress addressOfKey (int key) noexcept
    {
        const auto packed = (juce::uint32) key;
        XDSPParamAddress address;
        address.setModuleType ((juce::uint8) (packed >> 24));
        address.setChannel ((juce::uint8) (packed >> 16));
        address.setAux ((juce::uint8) (packed >> 8));
        address.setParameter ((juce::uint8) packed);
        return address;
    }

    std::unique_ptr<XDSP3rdPartyControlEntry> makeEntry (const juce::String& name, const XDSPParamAddress& address)
    {
        auto entry = std::make_unique<XDSP3rdPartyControlEntry>();
        entry->name = name;
        entry->address = address;
        // Called for its side effect: it stores the key in the entry. find and bucketOf are given
        // the key field as it stands, so an entry must not reach a bucket before this has run.
        entry->XgetEntryKey();
        return entry;
    }

    /** Whether a name fits a device record's name. */
    bool fitsRecord (const juce::String& name)
    {
        return name.length() <= XDSP3rdPartyControlList::maximumNameLength;
    }

    /** The first name the registry does not hold, starting from the name itself. */
    juce::String freeNameFor (const juce::String& name, const XUniqueName& registry)
    {
        auto candidate = name;

        // Shortening can turn a fresh name back into one that is taken, so each candidate is
        // tested again before it is accepted.
        while (registry.XisNameUsed (candidate))
            candidate = XUniqueName::XshortenBeforeNumber (registry.XgenerateUniqueName (candidate), fitsRecord);

        return candidate;
    }

    /** The collect order: device name, module name, channel, aux, P. */
    bool isListedBefore (const XDSP3rdPartyControlEntry& a, const XDSP3rdPartyControlEntry& b)
    {
        if (a.deviceName != b.deviceName)   return a.deviceName < b.deviceName;
        if (a.moduleName != b.moduleName)   return a.moduleName < b.moduleName;
        if (a.channel != b.channel)         return a.channel < b.channel;
        if (a.aux != b.aux)                 return a.aux < b.aux;

        // Entries equal in every field give false both ways, which lets XcollectEntries place the
        // later one behind the earlier one.
        return a.address.getParameter() < b.address.getParameter();
    }

    void fillDisplayFields (XDSP3rdPartyControlEntry& entry, const XDSPModuleDefinition* moduleDefinition)
    {
        // Channel and module type come from the address alone, so they are set even without a
        // definition. The fields below need the parameter's definition and keep their previous
        // values when it is not found.
        entry.channel = entry.address.getChannel();
        entry.moduleTypeOne = entry.address.getModuleType() == 1;

        if (moduleDefinition == nullptr)
            return;

        auto* parameter = dynamic_cast<XDSPParameterDefinition*> (
            moduleDefinition->xfindParameterDefinitionByIndex (entry.address.getParameter()));

        if (parameter == nullptr)
            return;

        // Modules without an auxiliary index get -1, which sorts ahead of any real aux value in
        // isListedBefore.
        entry.aux = moduleDefinition->XusesAuxiliaryIndex() ? (int) entry.address.getAux() : -1;
        entry.parameterName = parameter->XgetName();
        entry.thirdPartyType = parameter->XgetThirdPartyType();
        entry.maximumText = parameter->XgetMaximumText();
        entry.minimumText = parameter->XgetMinimumText();
        entry.maximum = parameter->XgetMaximum();
        entry.minimum = parameter->XgetMinimum();
        entry.toggle = parameter->XisThirdPartyToggle();
        entry.increment = parameter->XisThirdPartyIncrement();
    }
}

//==============================================================================
int XDSP3rdPartyControlEntry::XgetEntryKey()
{
    // Here -1 means not worked out yet. Once stored, the key no longer follows the address, so
    // changing the address of a listed entry would leave it under its old key. An address that
    // packs to 0xFFFFFFFF yields -1 again, and xaddConfig turns it away.
    if (key == -1)
        key = (int) address.getPackedAddress();

    return key;
}

//==============================================================================
XDSP3rdPartyControlList::XDSP3rdPartyControlList() = default;
XDSP3rdPartyControlList::~XDSP3rdPartyControlList() = default;

size_t XDSP3rdPartyControlList::bucketOf (int key) noexcept
{
    // The remainder is taken unsigned because keys with the top bit set are negative as int, and a
    // signed remainder could then give a negative index.
    return (size_t) ((juce::uint32) key % (juce::uint32) numBuckets);
}

// The pointer returned stays owned by its bucket. It survives other insertions, since the bucket
// moves only the owning pointers, and ends when the entry is removed.
XDSP3rdPartyControlEntry* XDSP3rdPartyControlList::find (int key) const
{
    for (const auto& entry : buckets[bucketOf (key)])
        if (entry->key == key)
            return entry.get();

    return nullptr;
}

int XDSP3rdPartyControlList::size() const noexcept
{
    size_t count = 0;

    for (const auto& bucket : buckets)
        count += bucket.size();

    return (int) count;
}

// The order is bucket by bucket, newest first within a bucket, because xaddConfig inserts at the
// front. Saving, running numbers, name settling and the config data all follow this order, not the
// display order. The pointers do not own the entries.
juce::Array<XDSP3rdPartyControlEntry*> XDSP3rdPartyControlList::getEntries() const
{
    juce::Array<XDSP3rdPartyControlEntry*> entries;

    for (const auto& bucket : buckets)
        for (const auto& entry : bucket)
            entries.add (entry.get());

    return entries;
}

//==============================================================================
void XDSP3rdPartyControlList::XobjectInitialize()
{
    XBaseObject::XobjectInitialize();
    maximum = defaultMaximum;
}

void XDSP3rdPartyControlList::XobjectClone (XBaseObject& target, bool complete) const
{
    XBaseObject::XobjectClone (target, complete);

    auto* list = dynamic_cast<XDSP3rdPartyControlList*> (&target);

    if (list == nullptr)
    {
        logError ("XDSP3rdPartyControlList::XobjectClone: Invalid object type!");
        return;
    }

    list->maximum = maximum;

    for (auto* entry : getEntries())
    {
        // Only name and address are carried over; the key is derived again, and display fields are
        // left for XcollectEntries to fill on the copy. Front insertion reverses the order of
        // entries that share a bucket.
        auto copy = makeEntry (entry->name, entry->address);

        // Refused when the target already holds the key. The failure is logged and the remaining
        // entries are still copied.
        if (! list->xaddConfig (copy))
            logError ("XDSP3rdPartyControlList::XobjectClone: Error cloning key: "
                      + juce::String::toHexString ((juce::uint32) entry->key).paddedLeft ('0', 8));
    }
}

bool XDSP3rdPartyControlList::XloadXML (const juce::XmlElement& element)
{
    XloadXMLAttribute (element);

    // The definition is reached through the parent, so the list must already belong to its module
    // when it loads. Otherwise the addresses are taken as read.
    auto* module = dynamic_cast<const XCompilableComponent*> (XgetParentObject());
    auto* moduleDefinition = module != nullptr ? module->getDSPModuleDefinition() : nullptr;

    for (auto* child : element.getChildWithTagNameIterator (Elements::dsp3rdParty))
    {
        XDSPParamAddress address;
        address.XloadXMLAttribute (*child);

        // This has to come before makeEntry, which fixes the key from the address it is given.
        if (moduleDefinition != nullptr)
            address = StoredParameterBinding::heldAddress (*moduleDefinition, address);

        // Names go in unchecked, duplicates included, and neither the registry nor the limit is
        // consulted. Registering them is the work of settleEntryNames or XregisterEntryNames.
        auto entry = makeEntry (child->getStringAttribute (Attributes::n.name), address);

        // A repeated key is logged there and dropped here.
        xaddConfig (entry);
    }

    return true;
}

bool XDSP3rdPartyControlList::XloadXMLAttribute (const juce::XmlElement& element)
{
    maximum = XDefinitionAttributes::XreadInteger (element, Attributes::maxConfig, defaultMaximum);
    return true;
}

bool XDSP3rdPartyControlList::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    using XUtility::XwriteStringToStream;

    if (! XwriteStringToStream (juce::String (Framing::elementStart) + Elements::dsp3rdPartyList, stream)
        || ! XBaseObject::XsaveXML (stream, flag1, flag2, flag3))
        return false;

    // Only address and name are written, the two things XloadXML reads back; keys and display
    // fields are derived again. The first failed write ends the save, leaving what was already
    // written in the stream.
    for (auto* entry : getEntries())
    {
        if (! XwriteStringToStream (juce::String (Framing::elementStart) + Elements::dsp3rdParty, stream)
            || ! entry->address.XsaveXMLAttribute (stream)
            || ! XObjectXML::writeEncodedAttribute (stream, Attributes::n, entry->name)
            || ! XwriteStringToStream (juce::String (Framing::leafCloseTight) + Elements::dsp3rdParty
                                           + Framing::endTagEnd, stream))
            return false;
    }

    return XwriteStringToStream (juce::String (Framing::endTagStart) + Elements::dsp3rdPartyList + Framing::endTagEnd,
                                 stream);
}

bool XDSP3rdPartyControlList::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    return XBaseObject::XsaveXMLAttribute (stream, flag2, flag3)
        && XObjectXML::XwriteAttribute (stream, Attributes::maxConfig, maximum);
}

//==============================================================================
bool XDSP3rdPartyControlList::xaddConfig (std::unique_ptr<XDSP3rdPartyControlEntry>& entry)
{
    // Key -1 stands for every entry of a module: the address that packs to it is never published.
    if (entry == nullptr || entry->XgetEntryKey() == allEntriesKey || find (entry->key) != nullptr)
    {
        logError ("XDSP3rdPartyControlList::xaddConfig: Error adding 3rd party config to list");
        return false;
    }

    // The bucket is chosen while the entry is still readable, before the move. On success the
    // caller's pointer is left empty; on refusal it still owns the entry. The limit is not tested
    // here but in XaddOrRenameEntry.
    auto& bucket = buckets[bucketOf (entry->key)];
    bucket.insert (bucket.begin(), std::move (entry));
    return true;
}

bool XDSP3rdPartyControlList::xremoveConfig (const XDSP3rdPartyControlEntry* entry)
{
    if (entry != nullptr)
    {
        // Searches by identity, not by key, so the pointer must belong to a living entry of this
        // list. Erasing destroys the entry and leaves the caller's pointer dangling; the registry
        // and the counter are the caller's to update.
        auto& bucket = buckets[bucketOf (entry->key)];

        for (auto it = bucket.begin(); it != bucket.end(); ++it)
        {
            if (it->get() == entry)
            {
                bucket.erase (it);
                return true;
            }
        }
    }

    logError ("XDSP3rdPartyControlList::xremoveConfig: Error removing 3rd party config from list");
    return false;
}

bool XDSP3rdPartyControlList::XaddOrRenameEntry (int key, const juce::String& name, XUniqueName& registry,
                                                 int& entryCount)
{
    if (auto* entry = find (key))
    {
        // Must come before the registry test: the entry's own name is registered, so keeping it
        // would otherwise be refused as taken.
        if (entry->name == name)
            return true;

        if (registry.XisNameUsed (name))
            return false;

        // The old name becomes free for others at once. The counter stays as it is, since a rename
        // adds no entry.
        registry.XremoveName (entry->name);
        registry.XaddName (name);
        entry->name = name;
        return true;
    }

    // All refusals happen before the registry or counter is touched. The limit is compared with
    // the caller's counter, not with size(): with a maximum of 10, a counter of 9 admits one more
    // entry and a counter of 10 admits none.
    if (key == allEntriesKey || registry.XisNameUsed (name) || entryCount >= maximum)
        return false;

    auto entry = makeEntry (name, addressOfKey (key));
    registry.XaddName (name);
    ++entryCount;
    // find has shown the key to be free and -1 is excluded above, so the name and count recorded
    // just before belong to an entry that is accepted.
    return xaddConfig (entry);
}

bool XDSP3rdPartyControlList::XremoveEntry (int key, XUniqueName& registry, int& entryCount)
{
    auto* entry = find (key);

    if (entry == nullptr)
        return false;

    // Copied because xremoveConfig destroys the entry, and its name is still needed for the
    // registry.
    const auto name = entry->name;

    if (! xremoveConfig (entry))
        return false;

    registry.XremoveName (name);

    // The counter never goes below zero, even if the caller's count did not include this entry.
    if (entryCount > 0)
        --entryCount;

    return true;
}

bool XDSP3rdPartyControlList::XremoveAllEntries (XUniqueName& registry, int& entryCount)
{
    for (auto& bucket : buckets)
    {
        for (const auto& entry : bucket)
        {
            // Names are given back before the bucket is cleared, while they still exist. The
            // counter drops by one per entry, so a counter of 5 and a list of 3 leave 2 for
            // entries counted elsewhere.
            registry.XremoveName (entry->name);

            if (entryCount > 0)
                --entryCount;
        }

        bucket.clear();
    }

    return true;
}

void XDSP3rdPartyControlList::XcollectEntries (juce::Array<XDSP3rdPartyControlEntry*>& result, int& runningCounter,
                                               juce::uint16 deviceComponentID, const juce::String& deviceName,
                                               juce::uint16 moduleComponentID, const juce::String& moduleName,
                                               const XDSPModuleDefinition* moduleDefinition)
{
    for (auto* entry : getEntries())
    {
        // Numbers continue from the caller's counter in bucket order: a counter of 4 gives the
        // first entry 5. They are renewed on each call and need not match the position in the
        // sorted result.
        entry->runningNumber = ++runningCounter;

        // Names, identifiers and definition fields are taken on the first collection only; later
        // calls keep them. They must be in place before the search below, which sorts by them.
        if (! entry->filled)
        {
            entry->deviceName = deviceName;
            entry->moduleName = moduleName;
            entry->deviceComponentID = deviceComponentID;
            entry->moduleComponentID = moduleComponentID;
            entry->filled = true;
            fillDisplayFields (*entry, moduleDefinition);
        }

        int index = 0;

        // An insertion sort into a result shared by several lists, so the array passed in must
        // already be in this order. With device names A and C present, an entry of device B stops
        // at index 1 and goes between them.
        while (index < result.size() && ! isListedBefore (*entry, *result.getUnchecked (index)))
            ++index;

        result.insert (index, entry);
    }
}

void XDSP3rdPartyControlList::XregisterEntryNames (XUniqueName& registry) const
{
    // Adds the names as they are, without looking for clashes; settleEntryNames is the variant
    // that renames.
    for (auto* entry : getEntries())
        registry.XaddName (entry->name);
}

bool XDSP3rdPartyControlList::settleEntryNames (XUniqueName& registry, int& entryCount)
{
    bool renamed = false;

    for (auto* entry : getEntries())
    {
        // Each name is registered before the next entry is tested, so clashes inside this list are
        // found too. If two entries are called Gain and the name is free, the first in bucket
        // order keeps it and the second gets a new one.
        if (registry.XisNameUsed (entry->name))
        {
            entry->name = freeNameFor (entry->name, registry);
            renamed = true;
        }

        registry.XaddName (entry->name);
        // Counts every entry without comparing against the maximum, so a loaded list may bring the
        // counter above it.
        ++entryCount;
    }

    return renamed;
}

bool XDSP3rdPartyControlList::XgetEntryName (int key, juce::String& name) const
{
    if (auto* entry = find (key))
    {
        name = entry->name;
        return true;
    }

    // Cleared so that a caller does not go on with a name left over from an earlier lookup.
    name = {};
    return false;
}

bool XDSP3rdPartyControlList::XhasEntry (int key) const
{
    return find (key) != nullptr;
}

bool XDSP3rdPartyControlList::XwriteEntriesToConfigData (juce::uint16 moduleComponentID,
                                                         XDSPTavrin3rdPartyControlConfig& configData,
                                                         const XDSPModuleDefinition* moduleDefinition) const
{
    // The concrete type of the config data picks the record format. If it is neither, the first
    // entry gives false, while an empty list gives true for any type.
    auto* compact = dynamic_cast<XDSPHalvoran3rdPartyControlConfig*> (&configData);
    auto* rack = dynamic_cast<XDSPDravik3rdPartyControlConfig*> (&configData);

    for (auto* entry : getEntries())
    {
        const auto& address = entry->address;
        auto* parameter = moduleDefinition != nullptr
                            ? dynamic_cast<XDSPParameterDefinition*> (
                                  moduleDefinition->xfindParameterDefinitionByIndex (address.getParameter()))
                            : nullptr;

        // Without its parameter definition an entry cannot be described, and writing stops.
        // Entries before it have already been handed to the config data.
        if (parameter == nullptr)
            return false;

        // Bit 0 is toggle, bit 1 increment, the third-party type starts at bit 2, and 16 marks a
        // module type other than 1. A toggle of type 2 on module type 3 gives 1 + 8 + 16 = 25. The
        // type has to stay within 0 to 3, or it would run into the 16.
        const auto flags = (juce::uint8) ((parameter->XisThirdPartyToggle() ? 1 : 0)
                                          + (parameter->XisThirdPartyIncrement() ? 2 : 0)
                                          + 4 * parameter->XgetThirdPartyType()
                                          + (parameter->XgetModuleType() != 1 ? 16 : 0));
        const auto stringType = parameter->XgetThirdPartyStringType();
        const auto valueType = (juce::uint8) parameter->XgetValueType();
        const auto scale = (juce::uint32) parameter->XgetScaleFactor();
        const auto rawMinimum = (juce::uint32) parameter->XgetMinimum();
        const auto rawMaximum = (juce::uint32) parameter->XgetMaximum();

        if (compact != nullptr)
        {
            if (! compact->XwriteHalvoranNextConfigValue (entry->name, flags, stringType, valueType, scale, rawMinimum,
                                                          rawMaximum, moduleComponentID, address.getChannel(),
                                                          address.getAux(), address.getParameter()))
                return false;
        }
        else if (rack != nullptr)
        {
            // This format takes one target path in place of the separate component, channel, aux
            // and parameter numbers. A value type of 0 selects the DSP processing part of the
            // path, any other the DB part. The definition cannot be null here, since the parameter
            // was found through it.
            const auto path = XUtility::XgenerateDSPTargetPath (parameter->XgetValueType() != 0
                                                                    ? XUtility::processingDB
                                                                    : XUtility::processingDSP,
                                                                moduleDefinition->XgetName(), moduleComponentID,
                                                                parameter->XgetModuleType(), address.getChannel(),
                                                                address.getAux(), address.getParameter());

            if (! rack->XwriteDravikNextConfigValue (entry->name, flags, stringType, valueType, scale, rawMinimum,
                                                     rawMaximum, path))
                return false;
        }
        else
        {
            return false;
        }
    }

    return true;
}

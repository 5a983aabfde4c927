#pragma once

#include "model/XBaseObject.h"
#include "model/XDSPParamAddress.h"

#include <array>
#include <memory>
#include <vector>

class XDSPModuleDefinition;
class XDSPTavrin3rdPartyControlConfig;
class XUniqueName;

/**
    One parameter of a DSP module published to third-party controllers: a
    project-wide unique name bound to the parameter's address (MT, C, A, P).

    The display fields (device and module names and identifiers, channel,
    aux, the parameter's name, type, range texts and flags) are filled once,
    by the first collect that sees the entry; the running number by every
    collect. Only the name and the address are saved.

    Owned by its list; a plain record, message thread.
*/
struct XDSP3rdPartyControlEntry
{
    bool filled = false;
    int runningNumber = 0;
    juce::String deviceName;
    juce::String moduleName;
    juce::uint16 deviceComponentID = 0;
    juce::uint16 moduleComponentID = 0;
    int channel = 0;
    int aux = 0;                    ///< -1 when the module definition uses no aux index
    juce::String parameterName;
    juce::uint8 thirdPartyType = 0;
    bool moduleTypeOne = true;
    juce::String maximumText;
    juce::String minimumText;
    int maximum = 0;
    int minimum = 0;
    bool toggle = false;
    bool increment = false;
    juce::String name;
    XDSPParamAddress address;
    int key = -1;                   ///< -1 until computed

    /** MT<<24 | C<<16 | A<<8 | P as a signed number, computed once and kept. */
    int XgetEntryKey();
};

//==============================================================================
/**
    The parameters a DSP module publishes to third-party controllers (type
    230003): entries keyed by their parameter key, at most one per key, and
    a maximum entry count (MAX_CONFIG, 100 by default) that add checks
    against the caller's running count.

    Entries are walked in table order: keys by their remainder modulo 101
    ascending and, among keys with the same remainder, the most recently
    added first. Saving, name registration, collecting and the
    configuration-data write all walk in that order, so files and device
    data keep it.

    Saved inside the module's element: "\n<DSP_3RDPARTY_LIST" DEF_ID
    MAX_CONFIG ">", then per entry "\n<DSP_3RD_PARTY" MT C A P N (encoded)
    "></DSP_3RD_PARTY>", then "\n</DSP_3RDPARTY_LIST>".

    Key -1 stands for "all entries" in the module's remove operation, and the
    address 255/255/255/255 packs to it: that address is never published.

    Owned by its module and deleted with it; owns its entries. Message thread
    only. Refusals answer false; those of xaddConfig, xremoveConfig and the
    clone are logged at XlogError, the others are the caller's to report.
*/
class XDSP3rdPartyControlList : public XBaseObject
{
public:
    static constexpr int typeID = 230003;
    static constexpr int defaultMaximum = 100;
    static constexpr int rackMaximum = 1000;

    /** The longest name a device record holds whole (its field is 33 bytes). */
    static constexpr int maximumNameLength = 32;

    /** The key that means "every entry" to the module's remove operation. */
    static constexpr int allEntriesKey = -1;

    XDSP3rdPartyControlList();
    ~XDSP3rdPartyControlList() override;

    //==============================================================================
    /** The object reset, maximum 100. Entries stay. */
    void XobjectInitialize() override;

    /** The object copy; then, on a list target, the maximum and a new entry
        with the same name and address for each entry (display fields are not
        copied). Another target is logged and gets only the object copy. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The attributes, then every DSP_3RD_PARTY child as a new entry (N and
        the address, moved to the value the owning module holds where it was
        published from a panel drawn before the duplicate policies were
        followed: StoredParameterBinding); a duplicate key is logged and
        dropped. True. */
    bool XloadXML (const juce::XmlElement& element) override;

    /** MAX_CONFIG (100 when absent). True. */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    //==============================================================================
    /** Takes the entry when no entry has its key; otherwise (and for a null
        entry or key -1) logs and answers false, the entry staying the caller's. */
    bool xaddConfig (std::unique_ptr<XDSP3rdPartyControlEntry>& entry);

    /** Removes and deletes the entry; false, logged, when it is not in the list. */
    bool xremoveConfig (const XDSP3rdPartyControlEntry* entry);

    /** Renames the entry of the key, or publishes the key under the name:
        the same name again is true and changes nothing; a name the registry
        holds, a full list (count at or above the maximum) or key -1 is
        refused. A new entry registers its name and raises the count. */
    bool XaddOrRenameEntry (int key, const juce::String& name, XUniqueName& registry, int& entryCount);

    /** Removes the entry of the key, its name from the registry, and lowers
        the count (never below 0); false when there is no such entry. */
    bool XremoveEntry (int key, XUniqueName& registry, int& entryCount);

    /** Removes every entry as XremoveEntry does. True. */
    bool XremoveAllEntries (XUniqueName& registry, int& entryCount);

    /** Numbers every entry (counter + 1, + 2, ... in table order), fills the
        display fields of those not yet filled and inserts each into the
        result sorted by device name, module name, channel, aux and P (equal
        entries keep their order). The result refers to entries of this list. */
    void XcollectEntries (juce::Array<XDSP3rdPartyControlEntry*>& result, int& runningCounter,
                          juce::uint16 deviceComponentID, const juce::String& deviceName,
                          juce::uint16 moduleComponentID, const juce::String& moduleName,
                          const XDSPModuleDefinition* moduleDefinition);

    /** Registers every entry's name. */
    void XregisterEntryNames (XUniqueName& registry) const;

    /** Registers every entry's name and counts the entry, as a device's
        rebuild does; but an entry whose name the registry already holds (an
        entry met before has it) first gets the next free name, one that
        XUniqueName::XgenerateUniqueName proposes, cut before its number where
        it would run past maximumNameLength. Answers whether any entry was
        renamed. */
    bool settleEntryNames (XUniqueName& registry, int& entryCount);

    /** The entry's name and true, or empty text and false. */
    bool XgetEntryName (int key, juce::String& name) const;
    bool XhasEntry (int key) const;

    /** Appends one record per entry to the device's configuration data (the
        compact or the rack kind). False at the first entry whose parameter
        has no DSP parameter definition, for data of another kind, or when
        the data refuse a record. */
    bool XwriteEntriesToConfigData (juce::uint16 moduleComponentID, XDSPTavrin3rdPartyControlConfig& configData,
                                    const XDSPModuleDefinition* moduleDefinition) const;

    //==============================================================================
    int getMaximum() const noexcept                     { return maximum; }
    void setMaximum (int newMaximum) noexcept           { maximum = newMaximum; }

    /** The number of entries. */
    int size() const noexcept;

    /** The entries in table order. */
    juce::Array<XDSP3rdPartyControlEntry*> getEntries() const;

private:
    static constexpr size_t numBuckets = 101;

    static size_t bucketOf (int key) noexcept;
    XDSP3rdPartyControlEntry* find (int key) const;

    std::array<std::vector<std::unique_ptr<XDSP3rdPartyControlEntry>>, numBuckets> buckets;
    int maximum = defaultMaximum;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSP3rdPartyControlList)
};

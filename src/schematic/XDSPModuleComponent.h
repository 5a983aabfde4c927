#pragma once

#include "schematic/XCompilableComponent.h"

#include <memory>

class XDSP3rdPartyControlList;
struct XDSP3rdPartyControlEntry;
class XDSPTavrin3rdPartyControlConfig;
class XUniqueAudioIOBufferID;
class XUniqueLogicIOBufferID;
class XUniqueName;

/**
    The common base of every module of a device's DSP schematic: processing
    modules, DSP IO modules and physical IO card modules.

    It adds to a compilable module:
    - the buffer slots, which draw numbers from the device family's audio
      allocator (point type 0) or logic allocator (1 and 6) that the compile
      installed (XsetIOBufferAllocators). A slot asked for another point type
      logs and answers 0; asked while no allocator pair is installed it logs
      and answers 0xFFFF. Neither touches the compile's largest counters;
    - the frequency count (NUM_FRQ) of multi-frequency modules, chosen in the
      property sheet (row 12, 167 or 176 by definition);
    - the valid flag, cleared by the device checks and saved as INVALID;
    - the third-party control list, created on first use;
    - the editing record of DSP modules, made when first asked;
    - the module listeners, told when the module's points or values were
      rebuilt (moduleRebuilt).

    Saved as the whole "\n<COMPONENT" element: the compilable module's
    attributes (then NUM_FRQ, and INVALID="TRUE" only when invalid), points,
    values and editing record, then the third-party list, then
    "\n</COMPONENT>".

    Owned by its schematic; owns its third-party list. Message thread only.
    Failures are logged at XlogError and answered with false, 0 or 0xFFFF.
*/
class XDSPModuleComponent : public XCompilableComponent
{
public:
    /** Property rows of the frequency count. */
    static constexpr int frequencyCountRow = 12;
    static constexpr int bandCountRow = 167;
    static constexpr int coefficientFrequencyRow = 176;
    static constexpr int loadCoefficientsRow = 177;
    static constexpr int coefficientWordsRow = 178;

    XDSPModuleComponent();
    ~XDSPModuleComponent() override;

    //==============================================================================
    /** Valid, frequency count 0, no third-party list; the compilable reset;
        the DSP point element names; then a multi-frequency definition's
        first listed frequency count. */
    void XobjectInitialize() override;

    /** The compilable copy; then, on a DSP module target, valid, the
        frequency count and, for a complete copy, a copy of the third-party
        list (the target's list is deleted when this module has none). A copy
        that is not complete (an undo's saved state) leaves the target's list
        alone: the list's changes are not undo steps, and its names are the
        device's to keep unique. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The compilable load; then the first DSP_3RDPARTY_LIST child into a new
        list (a failure deletes it and fails the load). */
    bool XloadXML (const juce::XmlElement& element) override;

    /** The compilable attributes, NUM_FRQ (0 when absent) and INVALID. */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The module rows; on a multi-frequency module also the frequency count
        row of its definition (176, with 177 and 178 for definition 66; 167
        for 125; 12 for the others) with the definition's choices. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The module rows first; rows 12, 167 and 176 set the frequency count,
        regenerate the current values (keeping values) and tell the module
        listeners; 176 also tells the current-value listeners. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    //==============================================================================
    juce::String XgetModuleDefinitionName() const override;

    juce::uint16 XgetNextIOBuffer (int pointType, juce::uint16& largestAudio, juce::uint16& largestLogic) override;
    void XreleaseIOBuffer (int pointType, juce::uint16 buffer) override;
    juce::uint16 XgetEmptyInputIOBuffer (int pointType, juce::uint16& largestAudio, juce::uint16& largestLogic) override;
    juce::uint16 XgetEmptyOutputIOBuffer (int pointType, juce::uint16& largestAudio, juce::uint16& largestLogic) override;

    /** 2 for value type 4 (binary block), else 0. */
    int XgetParameterProcessingKind (int valueType) const override;

    /** The DSP editing record, made (parent this module) when there is none. */
    XComponentEditingAttributes* XgetEditingAttributes() override;

    /** How many of the first input (output) points stand for physical IO the
        device has; -1 here (IO modules say). */
    virtual int XgetActivePhysicalInputCount() const;
    virtual int XgetActivePhysicalOutputCount() const;

    /** The device point number of the module's first point; 0 here (cards say). */
    virtual int XgetFirstPointNumber() const;

    //==============================================================================
    // The third-party control list. Each operation that changes it marks the
    // module modified when it succeeds.

    /** Deletes any list and makes a new empty one (maximum 1000 on a rack
        module, DSP type other than 0, else 100). */
    XDSP3rdPartyControlList* XcreateThirdPartyControlList();

    /** Publishes or renames the parameter of the key (the list made first
        when there is none). */
    bool XaddModule3rdPartyControl (int key, const juce::String& entryName, XUniqueName& registry, int& entryCount);

    /** Removes the entry of the key, or every entry for key -1; false without a list. */
    bool XremoveModule3rdPartyControl (int key, XUniqueName& registry, int& entryCount);

    /** On the module's way out of its schematic: the device forgets the
        module's entries (XremoveModulePreset with key -1, through the
        project), but when it did, the module takes them back into its list,
        names and all, for an undo that returns it. */
    void withdrawModule3rdPartyControlNames();

    /** Whether the module has a list with at least one entry. */
    bool hasModule3rdPartyControls() const;

    /** Adds the module's entries to the sorted list (nothing without a list). */
    void XcollectModule3rdPartyControlList (juce::Array<XDSP3rdPartyControlEntry*>& result, int& runningCounter,
                                            juce::uint16 deviceComponentID, const juce::String& deviceName);

    void XcollectModule3rdPartyControlNames (XUniqueName& registry) const;

    /** Registers and counts the module's entries, renaming those whose name
        the registry already holds (XDSP3rdPartyControlList::settleEntryNames);
        nothing without a list. */
    void settleModule3rdPartyControlNames (XUniqueName& registry, int& entryCount);

    bool XgetModule3rdPartyControlName (int key, juce::String& entryName) const;
    bool XhasModule3rdPartyControl (int key) const;

    /** The list, or null. */
    XDSP3rdPartyControlList* getThirdPartyControlList() const noexcept   { return thirdPartyList.get(); }

    //==============================================================================
    /** Adds a listener once; removing one not added does nothing. */
    void XaddModuleListener (XModuleComponentListener* listener);
    void XremoveModuleListener (XModuleComponentListener* listener);

    /** Installs the family's allocator pair for the buffer slots (not owned),
        and clears it again; the compile driver brackets the buffer assignment. */
    static void XsetIOBufferAllocators (XUniqueAudioIOBufferID* audio, XUniqueLogicIOBufferID* logic) noexcept;
    static void XclearIOBufferAllocators() noexcept;

    bool isValid() const noexcept                       { return valid; }
    void setValid (bool isValidNow) noexcept            { valid = isValidNow; }

protected:
    /** Tells every module listener that the module was rebuilt. */
    void callModuleRebuilt();

    /** Sets the frequency count from a property row and tells who should know. */
    void applyFrequencyCount (int newCount, bool tellValueListeners);

private:
    std::unique_ptr<XDSP3rdPartyControlList> thirdPartyList;
    bool valid = true;
    ReentrantListenerList<XModuleComponentListener> moduleListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPModuleComponent)
};

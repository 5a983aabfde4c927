#pragma once

#include "foundation/ReentrantListenerList.h"
#include "model/XModuleConnectivityComponent.h"
#include "schematic/XModuleComponentListener.h"
#include "schematic/XModulePreset.h"

#include <array>
#include <memory>
#include <optional>

class XComponentEditingAttributes;
class XCompilableIO;
class XDSPModuleDefinition;
class XParameterDefinition;

/**
    The base of every schematic module that takes part in a compile: DSP
    processing modules, DSP IO modules, physical IO card modules and
    control-logic blocks. It adds to a module with definition-built points:

    - the ordering step (XcompileObject): a module's hop count is one more
      than the largest hop count of the modules feeding its connected
      inputs, so that every module comes after every module that feeds it;
      a module on a closed loop is never ordered unless it is a source;
    - IO-buffer assignment (XassignIOBuffer): every output takes a number
      from the device family's allocators through the buffer slots the
      subclasses fill (XgetNextIOBuffer and its twins), the inputs its links
      end at receive the number, and the number goes back (xreleaseIOBuffers)
      once every module reading it has been given its own buffers. Outputs
      are numbered before the module's inputs are released, so no output
      shares a number with an input of its own module;
    - the signal-loop check asked before a link is drawn (XisLoopFree);
    - the module's parameter values: the current values (a value set with
      ID 1000) that the device runs with, generated from the module
      definition's parameters, and 200 stored preset slots; operations on
      them, the copy-and-paste buffer and the parameter file;
    - an editing-attributes record (the DSP module kinds make theirs).

    Saved (after the module's attributes): DSP_TYPE. With the with-values
    flag (flag1) the element also holds, after the points, the current
    values, the presets 0 to 199 in order and the editing attributes. The
    compile fields (hop count, flags, buffer numbers) are never saved.

    Owned by its container; owns its value sets and editing attributes.
    Message thread only. Failures are logged at XlogError; the compile steps
    go on after them (the driver finds modules left unordered), and only the
    load, the point reset and the operations that say so answer false.
*/
class XCompilableComponent : public XModuleConnectivityComponent
{
public:
    /** The key of the module-wide data block (MT 0, channel 255, aux 0, P 6). */
    static constexpr juce::uint32 moduleDataBlockKey = 0x00FF0006;

    XCompilableComponent();

    bool isCompilableModule() const noexcept final      { return true; }

    /** The component as a compilable module, or null (also for null). */
    static XCompilableComponent* of (XConnectivityComponent* component) noexcept
    {
        return component != nullptr && component->isCompilableModule() ? static_cast<XCompilableComponent*> (component)
                                                                        : nullptr;
    }
    ~XCompilableComponent() override;

    //==============================================================================
    // Object slots.

    /** No editing attributes, DSP type and frequency count 0, no value shape,
        no current values, all preset slots empty; then the module reset. */
    void XobjectInitialize() override;

    /** The module copy; then DSP type, frequency count, a copy of the current
        values and of every preset (slots the source leaves empty are emptied).
        A target that is no compilable module is logged and gets only the
        module copy. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The module (attributes, points, links); then the PRESET children: ID
        1000, and ID 70 on a compact-family module (DSP type 0), become the
        current values (ID 1000), IDs 0 to 199 fill their slots, any other ID
        fails the load. Without saved current values the list is generated
        from the definition. Then the EDIT_ATTR children (the last one wins),
        each of the class its DEF_ID names, which must be an editing
        attributes class. */
    bool XloadXML (const juce::XmlElement& element) override;

    /** The module's attributes, then DSP_TYPE (0 when absent). */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    /** The module's attributes and points; with flag1 (with values) then the
        current values, presets and editing attributes. */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The module rebuild, then the current values regenerated for the new
        shape, keeping the values of the keys that stay. */
    bool XreConstructIOPointsFromDefinition() override;

    /** XisLoopFree: a compilable module walks its outputs. */
    bool XcheckLoopFree (XConnectivityComponent* startComponent, int flag, juce::int64 walkMark) override;

    //==============================================================================
    // Module slots.

    /** Whether a link may be drawn from a point of module X into this module
        without closing a signal loop: false when this module is X or one of
        the modules downstream of it is. A module visited with the same stamp
        answers true at once. */
    virtual bool XisLoopFree (XConnectivityComponent* module, int passThrough, juce::int64 stamp);

    /** Whether the module starts a signal (ordered first whatever its inputs),
        ends one (ordered last), or both. False here. */
    virtual bool XisSourceModule();
    virtual bool XisOutputModule();
    virtual bool XisSourceAndOutputModule();

    /** The module definition's name; empty here. */
    virtual juce::String XgetModuleDefinitionName() const;

    /** The DSP core the module runs on; 0 here. */
    virtual int XgetCoreNumber() const;

    /** The buffer slots, by point type: the next general number of the
        family's allocator of that type, its number for an empty input or
        output, and handing a number back. The three getters raise the
        compile's largest audio or logic number to the one they return. */
    virtual juce::uint16 XgetNextIOBuffer (int pointType, juce::uint16& largestAudio, juce::uint16& largestLogic) = 0;
    virtual void XreleaseIOBuffer (int pointType, juce::uint16 buffer) = 0;
    virtual juce::uint16 XgetEmptyInputIOBuffer (int pointType, juce::uint16& largestAudio, juce::uint16& largestLogic) = 0;
    virtual juce::uint16 XgetEmptyOutputIOBuffer (int pointType, juce::uint16& largestAudio, juce::uint16& largestLogic) = 0;

    /** DSP_TYPE: 0 compact family, 1 rack family. */
    virtual int XgetDSPType() const;

    /** Stores DSP_TYPE; the schematic that holds the module sets it. */
    void XsetDSPType (int newType) noexcept                 { dspType = newType; }

    /** The processing kind (DRV_PROC_T) of a parameter of the value type. */
    virtual int XgetParameterProcessingKind (int valueType) const = 0;

    /** The editing attributes; none here. */
    virtual XComponentEditingAttributes* XgetEditingAttributes();

    //==============================================================================
    // Point labels set from outside the editor (a device reporting the names
    // of its card points).

    /** Stores the label on output (input) point `number` (blanks only: empty)
        and posts the module's change message; a number outside the points
        does nothing. */
    void XsetOutputPointLabel (int number, const juce::String& label);
    void XsetInputPointLabel (int number, const juce::String& label);

    /** IS_SIGNAL_SOURCE of the module's DSP module definition (0 or 1); 99,
        which is neither, without one. */
    int XisSignalSource() const;

    //==============================================================================
    // Ordering and buffers. The compile driver resets each module
    // (resetForCompile), runs XcompileObject on the modules that start the
    // signal, then gives buffers (XassignIOBuffer) module by module in
    // ascending hop order, marking each ready for assignment first.

    /** The ordering step; true when the module and everything downstream of
        it are ordered, false while a connected input still waits for its hop. */
    bool XcompileObject();

    /** True when no compilable input point is connected. */
    bool XhasNoConnectedInput() const;

    /** The link layer's delivery of a hop count (buffer number) to an input. */
    void XsetComponentInputHopCount (int inputIndex, int hop);
    void XsetComponentInputIOBuffer (int inputIndex, juce::uint16 buffer);

    /** Numbers the module's points, then releases what it no longer needs.
        Refused, logged, unless the module is ready for assignment. */
    void XassignIOBuffer (juce::uint16& largestAudio, juce::uint16& largestLogic);

    /** The release step: hands back the numbers of outputs whose every link
        is released, then releases the links into the connected inputs (which
        lets the modules feeding them do the same). */
    void xreleaseIOBuffers();

    /** Whether the module's definition allows it where the control flag
        matters: the flag of a control definition, true for any other. */
    bool XisControlDefinitionFlagSet() const;

    /** The per-module reset a compile starts with: hop count -1, largest
        input hop 0, the four flags false, every compilable point reset (false
        when one refuses); a module without input points is ready at once. */
    bool resetForCompile();

    int getHopCount() const noexcept                        { return hopCount; }
    void setHopCount (int newHopCount) noexcept             { hopCount = newHopCount; }
    bool isReady() const noexcept                           { return ready; }
    bool isCompiled() const noexcept                        { return compiled; }
    bool isReadyForAssignment() const noexcept              { return readyForAssignment; }
    void setReadyForAssignment (bool isReadyNow) noexcept   { readyForAssignment = isReadyNow; }
    bool areBuffersReleased() const noexcept                { return released; }

    //==============================================================================
    // Presets (IDs 0 to 199) and current values.

    /** Puts a new empty preset of the ID in its slot (the old one deleted);
        an ID outside 0 to 199 is logged and changes nothing. */
    void xcreateEmptyPreset (int presetID);

    /** Stores the current values as the preset; true at once for a module
        that keeps no presets; false, logged, without current values or for
        an invalid ID. */
    bool XsetCurrentValueToPreset (int presetID);

    /** Copies a preset that holds values into slot `to`; copying an empty or
        missing preset deletes the one in `to`. False for `to` outside 0 to 199. */
    bool XcopyPreset (int from, int to);

    /** Applies the preset onto the current values and tells the listeners;
        false without preset or current values. */
    bool XapplyPreset (int presetID);

    /** Deletes the preset of a slot; true. */
    bool XremovePreset (int presetID);

    bool XhasPreset (int presetID) const;
    bool XisValueInPreset (int presetID, juce::uint32 key) const;

    /** Removes a key from a preset, deleting a preset left empty; false when
        the preset does not hold the key. */
    bool XremoveValueFromPreset (int presetID, juce::uint32 key);

    /** Sets a value in a preset, creating the preset when the slot is empty;
        false for an invalid ID. */
    bool XsetPresetValue (int presetID, juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p,
                          const juce::var& value);

    /** Copies one current value into a preset (created when missing); false
        when the current values lack the key or the ID is invalid. */
    bool XcopyCurrentValueToPresetByKey (int presetID, juce::uint32 key);

    /** Sets a current value, tells the listeners (the key, not all values)
        and marks the module modified; false without current values or when
        the value is refused. */
    bool XsetCurrentValue (juce::uint32 key, const juce::var& value);

    /** A current value; false without current values or when absent. */
    bool XgetCurrentValue (juce::uint32 key, juce::var& value) const;
    bool XgetCurrentValueForChannel (juce::uint8 mt, juce::uint8 c, juce::uint8 p, juce::var& value) const;

    /** Sets the module-wide data block (moduleDataBlockKey). */
    bool XsetModuleDataBlock (const juce::var& value);

    /** Every current value back to its default; listeners told, module modified. */
    void XresetCurrentValues();

    /** The current values taken from the device's parameter proxies (defaults
        where none holds a value). True. */
    bool XreadCurrentValuesFromDevice (juce::uint64 deviceID);

    /** Adds a listener once; removing one not added does nothing. */
    void XaddCurrentValueListener (XModuleComponentListener* listener);
    void XremoveCurrentValueListener (XModuleComponentListener* listener);

    /** The range of a parameter: real maximum and minimum (D_MAX and D_MIN
        over 10^PRECISION), the raw ones and the unit; zeros and empty text
        without its definition. */
    void XgetParameterRange (int parameterID, double& maximum, double& minimum, int& rawMaximum, int& rawMinimum,
                             juce::String& unit) const;

    /** The parameter's name; empty without its definition. */
    juce::String XgetParameterName (int parameterID) const;

    /** Whether the definition lets the module keep presets; whether it may
        export its configuration. */
    bool XisPresetSupported() const;
    bool XisExportSupported() const;

    /** Builds the current values from the definition: one value per key its
        parameters emit for the module's channels (NUM_IN, at least 1, at most
        255) and aux indices (NUM_OUT when set, else the frequency count; at
        least 1, at most 256), as the duplicate policies say. An unchanged shape updates the list in place;
        a new shape builds a new list that keeps the values of surviving keys.
        reset puts every value back to its default; readFromDevice (with a
        device ID other than 0) takes the values the device's proxies hold.
        Presets then lose the keys the list no longer holds. */
    void xreGenerateCurrentValueList (bool reset, bool readFromDevice, juce::uint64 deviceID);

    /** Gives a new channel of a card module the defaults of its per-channel
        parameters that keep no presets; the X form also tells the listeners
        and marks the module modified. */
    void xaddChannelCurrentValues (int channel);
    void XaddChannelCurrentValues (int channel);

    /** Adds the preset's values to the schematic's preset parameter list,
        sorted by owner text, data text, channel, aux and parameter: values of
        DSP parameters other than meters (MT 1) and parameters that keep no
        presets. Each value's list fields are filled the first time. */
    void XcollectPresetExportValues (int presetID, juce::Array<XModulePresetValue*>& list,
                                     const juce::String& ownerText, const juce::String& dataText);

    /** The copy buffer: copy this module's current values in; whether this
        module matches the module they came from (definition, NUM_IN, NUM_OUT,
        frequency count); apply them here (listeners told, module modified). */
    bool XcopyToParamCopyBuffer();
    bool XisParamCopyBufferCompatible() const;
    bool XpasteFromParamCopyBuffer();

    /** Writes the current values to a parameter file (XML type 12) through an
        atomic save; false with "Internal Error! Code=DSP000n\n" in errorText. */
    bool XexportCurrentValueToFile (const juce::File& target, juce::String& errorText);

    /** Replaces the current values with those of a parameter file written
        for a module of the same definition, NUM_IN, NUM_OUT and frequency
        count; false with the reason in errorText. The list is taken as it
        is: no listener is told and the shape is not recomputed. */
    bool XimportCurrentValueFromFile (const juce::File& source, juce::String& errorText);

    //==============================================================================
    /** The module's DSP module definition, or null. */
    XDSPModuleDefinition* getDSPModuleDefinition() const noexcept;

    /** The current values (ID 1000), or null. */
    XModulePreset* getCurrentValues() const noexcept        { return currentValues.get(); }

    /** The preset in a slot; null when empty or outside 0 to 199. */
    XModulePreset* getPreset (int presetID) const noexcept;

    int getFrequencyCount() const noexcept                  { return frequencyCount; }

    /** The shape the current values were last built for: channel count, aux
        count, parameter count; -1 each before the first build. */
    std::array<int, 3> getCurrentValueShape() const noexcept  { return shape; }

protected:
    /** The DSP module kinds keep their frequency count (NUM_FRQ) here too. */
    void setFrequencyCount (int newCount) noexcept          { frequencyCount = newCount; }

    /** The editing attributes the module holds (null: none); the DSP module
        kinds create theirs on demand. */
    XComponentEditingAttributes* getHeldEditingAttributes() const noexcept  { return editingAttributes.get(); }
    void setEditingAttributes (std::unique_ptr<XComponentEditingAttributes> newAttributes);

    /** Tells every current-value listener, the last added first. */
    template <typename Callback>
    void callCurrentValueListeners (Callback&& callback)
    {
        currentValueListeners.call (std::forward<Callback> (callback));
    }

private:
    XCompilableIO* compilablePoint (XIO* point) const noexcept;
    bool scanInputHops();
    bool loadPresetElement (const juce::XmlElement& child, bool& loadedCurrentValues);
    bool loadEditingAttributesElement (const juce::XmlElement& child);
    void rememberShape();
    std::array<int, 3> computeShape (const XDSPModuleDefinition* moduleDefinition) const;
    juce::var initialValue (const XParameterDefinition& parameter, const juce::String& moduleName, juce::uint8 mt,
                            juce::uint8 c, juce::uint8 a, juce::uint8 p, bool fromDevice, juce::uint64 deviceID) const;
    void pruneStoredPresets();
    void notifyAllValuesChanged();
    std::unique_ptr<XModulePreset> createPreset (juce::uint16 presetID);

    int hopCount = -1;
    int largestInputHop = 0;
    bool ready = false;
    bool compiled = false;
    bool readyForAssignment = false;
    bool released = false;
    int dspType = 0;
    int frequencyCount = 0;
    std::unique_ptr<XModulePreset> currentValues;
    std::array<std::unique_ptr<XModulePreset>, XModulePreset::numStoredPresets> presets;
    std::unique_ptr<XComponentEditingAttributes> editingAttributes;
    std::array<int, 3> shape { -1, -1, -1 };
    ReentrantListenerList<XModuleComponentListener> currentValueListeners;
    std::optional<juce::int64> loopCheckStamp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCompilableComponent)
};

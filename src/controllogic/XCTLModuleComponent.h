#pragma once

#include "controllogic/XCTLModuleListener.h"
#include "schematic/XCompilableComponent.h"
#include "transport/LockedListenerList.h"

#include <atomic>
#include <memory>

class XDSPParameterID;

/**
    The base of every control-logic block: a compilable schematic module whose
    definition comes from the control-logic library, with

    - an optional binding to one external parameter (a device, third-party or
      generic-protocol parameter identifier, owned), which only the IO modules
      use; it is saved after the preset children as the identifier's own
      element (DSP_CONTROL, THIRD_PARTY_CONTROL or GENERIC_CONTROL);
    - COMPILED_ID (saved; the DSP type is the compilable module's DSP_TYPE);
    - the runtime contract: five operations through which a block turns
      changed inputs into changed outputs, a pending flag, a re-entrant block
      lock and a list of module listeners.

    Runtime contract. Whoever runs a compiled control schematic owns, for
    buffer numbers 0 to the schematic's largest one, a value array (pointers
    to variants), a valid-flag array and a changed-flag array; every output of
    a block owns a buffer number and every input reads the buffer of the
    output feeding it (0 when unconnected). It calls XinitializeProcessControl
    on every block, then repeatedly XprocessControlModule on the blocks in
    compile order (DYNAMIC_ID) whose XisProcessRequired is true, passes
    external sets of a block parameter on through XupdateControlParameter and
    finally calls XreleaseProcessControl. Reports are (target path, value
    text) pairs appended to two lists at the same position; the path texts
    belong to the block and live until its next initialisation or release.

    Saved (after the compilable attributes): COMPILED_ID; the binding
    element after the children. The listener list, pending flag and runtime
    state are never saved.

    Owned by its control schematic. XML, clone, property and binding
    operations run on the message thread and take no lock. The runtime
    operations run on the one driver thread; the pending flag is atomic, so
    the driver may read it while a network thread sets it. Failures are a
    false result with an XlogError line.
*/
class XCTLModuleComponent : public XCompilableComponent
{
public:
    /** The kinds of parameter identifier a block can be bound to. */
    enum class BindingKind
    {
        device,         ///< XDSPTavrinParameterID, element DSP_CONTROL
        thirdParty,     ///< XDSP3rdPartyParameterID, THIRD_PARTY_CONTROL (or 3RD_PARTY_CONTROL)
        generic         ///< XDSPGenericParameterID, GENERIC_CONTROL
    };

    /** Highest input and output index that carries an IO-buffer number. */
    static constexpr int maxBufferedPoints = 64;

    XCTLModuleComponent();
    ~XCTLModuleComponent() override;

    //==============================================================================
    // Object slots.

    /** COMPILED_ID 0, no binding, pending flag clear; the compilable reset;
        then the control-logic point element names. */
    void XobjectInitialize() override;

    /** The compilable copy; then, into another control-logic block, COMPILED_ID
        and a copy of the binding (a target keeps its own binding when this
        block has none). Any other target is logged
        ("XCTLModuleComponent::XobjectClone: Invalid object type!"). */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The compilable load (attributes, points, presets); then the binding
        elements in the order DSP_CONTROL, THIRD_PARTY_CONTROL,
        3RD_PARTY_CONTROL, GENERIC_CONTROL, each replacing the binding before
        it. An element that its identifier refuses aborts the load (false,
        logged "... XML read aborted!"). */
    bool XloadXML (const juce::XmlElement& element) override;

    /** The compilable attributes, DSP_TYPE and COMPILED_ID (0 when absent). */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    /** The whole COMPONENT element: attributes, the children of the bases
        (points, then the values with flag1), the binding element, the end tag. */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** The compilable attributes, then COMPILED_ID. */
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    //==============================================================================
    // Module slots.

    /** The module definition's NAME; empty without one. */
    juce::String XgetModuleDefinitionName() const override;

    /** Block parameters are addressed with the control-logic prefix: 1. */
    int XgetParameterProcessingKind (int valueType) const override;

    /** The editing attributes record (type 231000), made on first use and kept. */
    XComponentEditingAttributes* XgetEditingAttributes() override;

    //==============================================================================
    // Runtime operations (driver thread).

    /** Prepares the runtime state from the current values; here it only sets
        the pending flag under the block lock. */
    virtual void XinitializeProcessControl();

    /** Frees what the initialisation built; nothing here. Safe to call twice. */
    virtual void XreleaseProcessControl();

    /** Whether the block must be processed; false here. flags is a
        buffer-indexed flag array (the changed flags). */
    virtual bool XisProcessRequired (const juce::uint8* flags);

    /** One processing step; here it only clears the pending flag under the
        block lock. values, valid and changed are the buffer-indexed arrays;
        reserved is read by no block; reports are appended to paths and texts. */
    virtual void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                        juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                        juce::StringArray& texts);

    /** A parameter of the block was set from outside (channel 255: a
        module-wide parameter); here it only sets the pending flag. */
    virtual void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                          const juce::String& value);

    /** Whether the pending flag is set; any thread. */
    bool isProcessPending() const noexcept              { return pending.load(); }

    /** Module listeners: not owned; a listener is added once. Any thread. */
    void addModuleListener (XCTLModuleListener* listener);
    void removeModuleListener (XCTLModuleListener* listener);

    //==============================================================================
    // Binding (message thread).

    /** The binding's description; empty when unbound. */
    juce::String XgetBindingText() const;

    bool XhasBinding() const noexcept                   { return binding != nullptr; }
    XDSPParameterID* XgetBinding() const noexcept       { return binding.get(); }

    /** Without a binding: binds a copy of the identifier (same kind), keyed
        anew, marks the block modified and returns true. With a binding, or
        for an identifier of no known kind: false, nothing changed. */
    bool XsetBindingFromParameterID (const XDSPParameterID& id);

    /** Adds a generic binding's protocol ID to the list unless it holds it. */
    void XcollectGenericProtocolID (juce::Array<juce::int32>& list) const;

    /** The kind of an identifier; false for a kind a block cannot be bound to. */
    static bool getBindingKind (const XDSPParameterID& id, BindingKind& kind);

    //==============================================================================
    juce::uint16 getCompiledID() const noexcept         { return compiledID; }
    void setCompiledID (juce::uint16 newID) noexcept    { compiledID = newID; }

protected:
    /** A new, empty identifier of the kind, for loads, clones and binds. */
    virtual std::unique_ptr<XDSPParameterID> createParameterID (BindingKind kind) const;

    /** The block lock: guards the pending flag's changes and the runtime state. */
    juce::CriticalSection& getBlockLock() noexcept      { return blockLock; }

    /** Sets or clears the pending flag under the block lock. */
    void setProcessPending (bool shouldBePending);

    /** Tells every module listener, from the last added to the first; call it
        after queuing data, holding no lock. */
    void callModuleListeners();

private:
    bool loadBindingElements (const juce::XmlElement& element, const char* tag, BindingKind kind,
                              const char* failureText);
    std::unique_ptr<XDSPParameterID> copyParameterID (const XDSPParameterID& source) const;

    std::unique_ptr<XDSPParameterID> binding;
    std::atomic<bool> pending { false };
    juce::CriticalSection blockLock;
    LockedListenerList<XCTLModuleListener> moduleListeners;
    juce::uint16 compiledID = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLModuleComponent)
};

#pragma once

#include "controllogic/PanelControlRange.h"
#include "controllogic/XCTLCompilableComponent.h"

#include <map>

class DSPParameterProxy;
class XGenericFieldBuffer;

/**
    The base of the IO modules, which connect a control schematic to one
    external parameter named by the block's binding: the input ("Control") is
    written to the parameter through its DSP parameter proxy, and the
    parameter's value comes back on the output ("Read") in every processing
    step, so the output follows the device even when the input does not
    change.

    Holds the device value range (DSP_MAX, DSP_MIN) and the user-facing range
    (UI_MAX, UI_MIN, UI_STEP), taken from the panel control the module was
    made from. The proxy is not owned: whoever runs the schematic supplies it
    with setProxy (the proxy manager owns it) and takes it away before the
    proxy goes; a module without proxy does nothing when processed.

    Saved (after the compilable attributes): UI_MAX, UI_MIN, UI_STEP, DSP_MAX,
    DSP_MIN. The proxy and the runtime state are never saved.

    Owned by its control schematic. XML, clone, range and binding operations
    on the message thread; the runtime operations on the one driver thread,
    the processing step under the block lock. The proxy's value is copied
    under the proxy's own lock. Failures are a false result with an XlogError
    line; processing never fails.
*/
class XCTLIOModuleComponent : public XCTLCompilableComponent
{
public:
    /** The unset values of the ranges. */
    static constexpr juce::int32 unsetDSPMaximum = 2147483647;
    static constexpr juce::int32 unsetDSPMinimum = -2147483647;
    static constexpr double unsetUIMaximum = 2147483647.0;
    static constexpr double unsetUIMinimum = -2147483647.0;
    static constexpr double unsetUIStep = 2147483647.0;

    ~XCTLIOModuleComponent() override;

    //==============================================================================
    /** No proxy, the five range fields unset, then the compilable reset. */
    void XobjectInitialize() override;

    /** The compilable copy; then, into another IO module, the five range
        fields. Any other target is logged
        ("XCTLIOModuleComponent::XobjectClone: Invalid object type!"). */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The compilable attributes; then UI_MAX, UI_MIN, UI_STEP (reals) and
        DSP_MAX, DSP_MIN (integers), each unset when absent. */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    /** The compilable attributes, then the five range fields (reals in the
        shortest text that reads back exactly). */
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** An IO module reads its device back in every step: always true. */
    bool XisProcessRequired (const juce::uint8* flags) override;

    //==============================================================================
    /** Whether a module of this kind can stand for the control; false here. */
    virtual bool XisControlCompatible (PanelControlRange* control);

    /** Takes the ranges from the control; false here. */
    virtual bool XsetRangeFromControl (PanelControlRange* control);

    /** Compile step: a binding whose owner device component ID is not 0 takes
        that device's key from deviceKeys (0 when absent); a generic binding
        also takes a copy of the device's field buffer from genericProtocols
        when there is one. Message thread. */
    void XresolveBindingDevice (const std::map<juce::uint16, juce::uint64>& deviceKeys,
                                const std::map<juce::uint16, const XGenericFieldBuffer*>& genericProtocols);

    //==============================================================================
    /** The proxy of the binding, supplied by the driver, which keeps it alive
        while the module uses it; null to stop writing and reading. An
        attached proxy is detached first. Set while the driver does not
        process the block. */
    void setProxy (DSPParameterProxy* proxyToUse);

    /** For a driver that has no proxy at hand: obtains the device binding's
        proxy from the registered proxy manager and counts the module as one
        of its users. False, with an XlogError line, without device binding,
        manager or proxy. Message thread, before the block is initialised. */
    bool attachProxy();

    /** Gives up a proxy taken with attachProxy: the users' count goes down
        and, at 0, the manager is asked to purge. Message thread, after the
        block was released; nothing when none is attached. The module must
        not outlive an attached proxy: detach before the manager goes. */
    void detachProxy();
    DSPParameterProxy* getProxy() const noexcept               { return parameterProxy; }

    juce::int32 getDSPMaximum() const noexcept                 { return dspMaximum; }
    juce::int32 getDSPMinimum() const noexcept                 { return dspMinimum; }
    double getUIMaximum() const noexcept                       { return uiMaximum; }
    double getUIMinimum() const noexcept                       { return uiMinimum; }
    double getUIStep() const noexcept                          { return uiStep; }

    void setDSPRange (juce::int32 minimum, juce::int32 maximum) noexcept;
    void setUIRange (double minimum, double maximum, double step) noexcept;

protected:
    XCTLIOModuleComponent() = default;

    /** The target path of the module's value (MT 9, C 255, P 0); built at
        initialisation, emptied at release. */
    juce::String valuePath;

private:
    DSPParameterProxy* parameterProxy = nullptr;
    bool proxyAttached = false;
    juce::int32 dspMaximum = unsetDSPMaximum;
    juce::int32 dspMinimum = unsetDSPMinimum;
    double uiMaximum = unsetUIMaximum;
    double uiMinimum = unsetUIMinimum;
    double uiStep = unsetUIStep;

    JUCE_DECLARE_NON_COPYABLE (XCTLIOModuleComponent)
};

//==============================================================================
/**
    The shared step of the logic and numeric modules: a changed input is
    stored, reported when it differs from the cache and written to an online
    proxy; then the proxy's value, when it has one, becomes the cache and the
    output (reported when it changed or the output was not valid yet) and is
    written back. The subclass gives the conversions.
*/
class ScalarIOModule : public XCTLIOModuleComponent
{
public:
    ~ScalarIOModule() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

protected:
    ScalarIOModule() = default;

    /** A value (an input or the module's current value) as a number of the
        kind: 1 or 0 for logic. */
    virtual double inputNumber (const juce::var& value) const = 0;

    /** Stores v in the cache; whether the cache changed. */
    virtual bool storeValue (double v) = 0;

    /** The cache as the output value and as its report text. */
    virtual juce::var getCachedValue() const = 0;
    virtual juce::String getCachedText() const = 0;

    /** Device value conversions of the cache. */
    virtual juce::int32 toDevice() const = 0;
    virtual double fromDevice (juce::int32 raw) const = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (ScalarIOModule)
};

//==============================================================================
/** LIN____C (800000): a logic value; true writes DSP_MAX, false DSP_MIN, and
    any device value other than DSP_MIN reads as true. */
class XCTLLogicIOModuleComponent final : public ScalarIOModule
{
public:
    XCTLLogicIOModuleComponent() = default;
    ~XCTLLogicIOModuleComponent() override = default;

    /** A control whose definition maximum minus minimum is 1. */
    bool XisControlCompatible (PanelControlRange* control) override;

    /** As the numeric module but without conversion (whole numbers);
        false unless the control is compatible. */
    bool XsetRangeFromControl (PanelControlRange* control) override;

    bool getCachedState() const noexcept        { return state; }

protected:
    double inputNumber (const juce::var& value) const override;
    bool storeValue (double v) override;
    juce::var getCachedValue() const override;
    juce::String getCachedText() const override;
    juce::int32 toDevice() const override;
    double fromDevice (juce::int32 raw) const override;

private:
    bool state = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLLogicIOModuleComponent)
};

//==============================================================================
/**
    NIN____C (800001): a real value, scaled linearly between the UI range and
    the DSP range. Towards the device the scaled offset is cut towards zero,
    worked out in 64 bits and kept within 32; equal bounds on either side map
    to the lower bound of the other, and a real that is not a number is never
    written.
*/
class XCTLNumericIOModuleComponent final : public ScalarIOModule
{
public:
    XCTLNumericIOModuleComponent() = default;
    ~XCTLNumericIOModuleComponent() override = default;

    /** Any control. */
    bool XisControlCompatible (PanelControlRange* control) override;

    /** UI_MAX, UI_MIN and UI_STEP: the control's conversions of its effective
        maximum, minimum and step; DSP_MAX and DSP_MIN: its definition limits.
        False for no control. */
    bool XsetRangeFromControl (PanelControlRange* control) override;

    /** The device value of a real, and the real of a device value. */
    juce::int32 scaleToDevice (double v) const;
    double scaleFromDevice (juce::int32 raw) const;

    double getCachedValueNumber() const noexcept     { return value; }

protected:
    double inputNumber (const juce::var& value) const override;
    bool storeValue (double v) override;
    juce::var getCachedValue() const override;
    juce::String getCachedText() const override;
    juce::int32 toDevice() const override;
    double fromDevice (juce::int32 raw) const override;

private:
    double value = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNumericIOModuleComponent)
};

//==============================================================================
/**
    BIN____C (800006): a byte stream passed unchanged. Every valid, changed
    input is stored, reported and written to an online proxy; a byte block
    the proxy holds is stored, output and reported in every step, without
    comparing and without writing it back.
*/
class XCTLBinaryIOModuleComponent final : public XCTLIOModuleComponent
{
public:
    XCTLBinaryIOModuleComponent() = default;
    ~XCTLBinaryIOModuleComponent() override;

    /** Any control. */
    bool XisControlCompatible (PanelControlRange* control) override;

    /** True for a control, the ranges unchanged. */
    bool XsetRangeFromControl (PanelControlRange* control) override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

private:
    juce::MemoryBlock bytes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBinaryIOModuleComponent)
};

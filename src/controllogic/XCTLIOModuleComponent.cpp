/*
 * Links control schematic blocks to device parameters through a DSPParameterProxy. The base keeps
 * the binding, the device and display ranges and the proxy, which is either lent through setProxy
 * or obtained and counted by attachProxy. Once initialised, a block's processing first sends a
 * changed input to the proxy, then takes over a value the proxy has ready, so the device has the
 * last word in a round. Scalar blocks share one processing method and differ in the conversion
 * hooks it calls; the binary block passes bytes unscaled.
 */
#include "controllogic/XCTLIOModuleComponent.h"

#include "controllogic/ControlBlockRuntime.h"
#include "foundation/XLog.h"
#include "model/DSPProxyRoles.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"

#include <charconv>
#include <cmath>
#include <limits>

using namespace ControlBlockRuntime;

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    using Paths = juce::Array<const juce::String*>;

    constexpr juce::uint8 valueParameter = 0;

    // Saturates instead of wrapping: 3000000000 becomes 2147483647.
    juce::int32 clampTo32 (juce::int64 value) noexcept
    {
        return (juce::int32) juce::jlimit ((juce::int64) std::numeric_limits<juce::int32>::min(),
                                           (juce::int64) std::numeric_limits<juce::int32>::max(), value);
    }

    /** The shortest text that reads back as the same double: the six-digit
        form would turn the unset 2147483647 into 2147480000. */
    juce::String exactText (double value)
    {
        // The shortest round-trip form of a double takes at most 24 characters, so the conversion
        // fits and its error code need not be examined.
        char buffer[32] {};
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer) - 1, value);
        return juce::String (buffer, (size_t) (result.ptr - buffer));
    }

    /** Writes a device value when the proxy can reach its device. */
    void writeToProxy (DSPParameterProxy& proxy, const juce::var& deviceValue)
    {
        // While the proxy is offline the value is not sent or queued here; the block's cached
        // value is kept all the same.
        if (proxy.isOnline())
            proxy.XupdateNetwork (deviceValue, false);
    }
}

//==============================================================================
XCTLIOModuleComponent::~XCTLIOModuleComponent() = default;

// Resets the proxy fields without giving back a user count, so an attached block has to go through
// detachProxy before it is initialised again.
void XCTLIOModuleComponent::XobjectInitialize()
{
    parameterProxy = nullptr;
    proxyAttached = false;
    dspMaximum = unsetDSPMaximum;
    dspMinimum = unsetDSPMinimum;
    uiMaximum = unsetUIMaximum;
    uiMinimum = unsetUIMinimum;
    uiStep = unsetUIStep;

    XCTLCompilableComponent::XobjectInitialize();
}

void XCTLIOModuleComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    // The base part is copied before the type check, so a target of another type has received that
    // much when the error is logged.
    XCTLCompilableComponent::XobjectClone (target, complete);

    auto* module = dynamic_cast<XCTLIOModuleComponent*> (&target);

    if (module == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XCTLIOModuleComponent::XobjectClone: Invalid object type!");
        return;
    }

    // Only the ranges are copied here, not the proxy: the clone holds no user count and has to
    // obtain a proxy of its own.
    module->dspMaximum = dspMaximum;
    module->dspMinimum = dspMinimum;
    module->uiMaximum = uiMaximum;
    module->uiMinimum = uiMinimum;
    module->uiStep = uiStep;
}

// An absent attribute takes its unset value instead of failing the load. If the base fails, the
// ranges keep their earlier values.
bool XCTLIOModuleComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XCTLCompilableComponent::XloadXMLAttribute (element))
        return false;

    uiMaximum = element.getDoubleAttribute (Attributes::uiMax.name, unsetUIMaximum);
    uiMinimum = element.getDoubleAttribute (Attributes::uiMin.name, unsetUIMinimum);
    uiStep = element.getDoubleAttribute (Attributes::uiStep.name, unsetUIStep);
    dspMaximum = XDefinitionAttributes::XreadInteger (element, Attributes::dspMax, unsetDSPMaximum);
    dspMinimum = XDefinitionAttributes::XreadInteger (element, Attributes::dspMin, unsetDSPMinimum);
    return true;
}

bool XCTLIOModuleComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    // The chain stops at the first failed write, so false can mean that some attributes are
    // already in the stream. The display limits go through exactText so that loading restores the
    // same doubles.
    return XCTLCompilableComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && XObjectXML::XwriteAttribute (stream, Attributes::uiMax, exactText (uiMaximum))
        && XObjectXML::XwriteAttribute (stream, Attributes::uiMin, exactText (uiMinimum))
        && XObjectXML::XwriteAttribute (stream, Attributes::uiStep, exactText (uiStep))
        && XObjectXML::XwriteAttribute (stream, Attributes::dspMax, dspMaximum)
        && XObjectXML::XwriteAttribute (stream, Attributes::dspMin, dspMinimum);
}

bool XCTLIOModuleComponent::XisProcessRequired (const juce::uint8*)
{
    // A device value can become ready without any input changing, and it is only picked up during
    // processing, so the block asks for every round.
    return true;
}

bool XCTLIOModuleComponent::XisControlCompatible (PanelControlRange*)
{
    // Refusal is the default; block kinds that can follow a panel control override this and
    // XsetRangeFromControl together.
    return false;
}

bool XCTLIOModuleComponent::XsetRangeFromControl (PanelControlRange*)
{
    return false;
}

// Translates the permanent ID in the binding into the current device ID. With deviceKeys holding 7
// -> 500, a binding to 7 gets 500 and one to 8 gets 0. A permanent ID of 0 leaves the binding as
// it is.
void XCTLIOModuleComponent::XresolveBindingDevice (const std::map<juce::uint16, juce::uint64>& deviceKeys,
                                                   const std::map<juce::uint16, const XGenericFieldBuffer*>& genericProtocols)
{
    auto* identifier = XgetBinding();

    if (identifier == nullptr || identifier->XgetDevicePermID() == 0)
        return;

    const auto ownerDevice = identifier->XgetDevicePermID();
    const auto key = deviceKeys.find (ownerDevice);
    identifier->XsetDeviceID (key != deviceKeys.end() ? key->second : 0);

    if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (identifier))
    {
        const auto protocol = genericProtocols.find (ownerDevice);

        // Without a usable protocol entry, the generic parameter keeps the fields it already has.
        if (protocol != genericProtocols.end() && protocol->second != nullptr)
            generic->getDeviceParameterFields().XcopyFrom (protocol->second);
    }
}

// The lent proxy is not counted: proxyAttached stays false and detachProxy will not release it, so
// the caller must keep it alive while it is set here. A proxy attached earlier is released first.
void XCTLIOModuleComponent::setProxy (DSPParameterProxy* proxyToUse)
{
    detachProxy();
    parameterProxy = proxyToUse;
}

bool XCTLIOModuleComponent::attachProxy()
{
    JUCE_ASSERT_MESSAGE_THREAD

    detachProxy();
    // Three cases end in a null proxy and the same error: a binding of another type, no manager,
    // or a manager that returns none.
    auto* identifier = dynamic_cast<XDSPTavrinParameterID*> (XgetBinding());
    auto* manager = DSPProxyManagerRole::getInstance();
    auto* obtained = identifier != nullptr && manager != nullptr
                         ? manager->XobtainDSPProxy (identifier->XgetDeviceID(), *identifier)
                         : nullptr;

    // After a failure no attached proxy remains, but one lent through setProxy is still in place,
    // because detachProxy skips it.
    if (obtained == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XCTLIOModuleComponent::attachProxy: Cannot obtain DSP Proxy");
        return false;
    }

    // Balanced by releaseUser in detachProxy; proxyAttached records that this block owes that
    // release.
    obtained->addUser();
    parameterProxy = obtained;
    proxyAttached = true;
    return true;
}

void XCTLIOModuleComponent::detachProxy()
{
    // Returning before the thread assertion lets a block with no attached proxy call this from
    // elsewhere.
    if (! proxyAttached)
        return;

    JUCE_ASSERT_MESSAGE_THREAD

    auto* held = parameterProxy;
    // The fields are cleared before the count is released, so the block no longer refers to the
    // proxy when a purge is requested.
    parameterProxy = nullptr;
    proxyAttached = false;

    // The last user to leave triggers the purge. The manager is looked up again because it may no
    // longer exist.
    if (held->releaseUser() == 0)
        if (auto* manager = DSPProxyManagerRole::getInstance())
            manager->requestPurge();
}

// Stores the limits unchecked; equal or reversed limits are left to the conversions to handle.
void XCTLIOModuleComponent::setDSPRange (juce::int32 minimum, juce::int32 maximum) noexcept
{
    dspMinimum = minimum;
    dspMaximum = maximum;
}

void XCTLIOModuleComponent::setUIRange (double minimum, double maximum, double step) noexcept
{
    uiMinimum = minimum;
    uiMaximum = maximum;
    uiStep = step;
}

//==============================================================================
ScalarIOModule::~ScalarIOModule() = default;

void ScalarIOModule::XinitializeProcessControl()
{
    XreleaseProcessControl();

    valuePath = makePath (*this, moduleChannel, valueParameter);
    juce::var holder;
    // Seeds the cache and ignores the result, so a first input equal to the current value is not
    // reported as a change. A void value seeds 0 or false.
    storeValue (inputNumber (readValue (*this, holder, runtimeType, moduleChannel, valueParameter)));

    XCTLCompilableComponent::XinitializeProcessControl();
}

void ScalarIOModule::XreleaseProcessControl()
{
    valuePath.clear();
}

// Handles both directions through the one cache. Without a proxy neither the input nor the output
// is touched, and just the base processing runs.
void ScalarIOModule::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                            juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    if (auto* proxy = getProxy())
    {
        const int in = getInputBuffer (0);
        const int out = getOutputBuffer (0);

        // A buffer index below 1 counts as no input, which leaves the block reading from the
        // device only.
        if (in >= 1 && valid[in] != 0 && changed[in] != 0)
        {
            const double v = inputNumber (*values[in]);

            // NaN is dropped before it reaches the cache, where it would differ from itself at
            // each comparison.
            if (! std::isnan (v))
            {
                // Output and report need a new value, but the device is written for each changed
                // input, even one equal to the cache.
                if (storeValue (v))
                {
                    writeOutput (values, valid, changed, out, getCachedValue());
                    report (paths, texts, valuePath, getCachedText());
                }

                writeToProxy (*proxy, toDevice());
            }
        }

        if (proxy->isValueReady())
        {
            const auto deviceValue = proxy->copyValue();
            // Runs after the input branch, so if both occur in one round the device value replaces
            // the input in the cache and the output.
            const bool cacheChanged = storeValue (fromDevice ((int) deviceValue));
            *values[out] = getCachedValue();

            // The first valid value is announced even when it equals the cache. An unchanged one
            // does not raise the flag, but a flag set by the input branch above stays set.
            if (valid[out] == 0 || cacheChanged)
            {
                changed[out] = 1;
                report (paths, texts, valuePath, getCachedText());
            }

            // Set after the test above, which needs the old flag to recognise a first value.
            valid[out] = 1;
            // Writes back the cached value in device form. For a logic block with limits 0 and 1,
            // a raw 5 is taken as true and returned as 1.
            writeToProxy (*proxy, toDevice());
        }
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

//==============================================================================
bool XCTLLogicIOModuleComponent::XisControlCompatible (PanelControlRange* control)
{
    // The device limits must be exactly one step apart: 0 and 1 pass, 0 and 2 do not, and neither
    // do reversed limits. Widening to 64 bits keeps far-apart limits from overflowing the
    // subtraction.
    return control != nullptr
        && (juce::int64) control->XgetDefinitionMaximum() - (juce::int64) control->XgetDefinitionMinimum() == 1;
}

bool XCTLLogicIOModuleComponent::XsetRangeFromControl (PanelControlRange* control)
{
    // The compatibility test also rejects null, which makes the calls below valid.
    if (! XisControlCompatible (control))
        return false;

    setUIRange (control->XgetMinimumValue(), control->XgetMaximumValue(), control->XgetStepValue());
    setDSPRange (control->XgetDefinitionMinimum(), control->XgetDefinitionMaximum());
    return true;
}

double XCTLLogicIOModuleComponent::inputNumber (const juce::var& v) const
{
    return (bool) v ? 1.0 : 0.0;
}

bool XCTLLogicIOModuleComponent::storeValue (double v)
{
    // Compares states rather than numbers, so 1.0 followed by 3.0 is no change.
    const bool newState = v != 0.0;
    const bool differs = newState != state;
    state = newState;
    return differs;
}

juce::var XCTLLogicIOModuleComponent::getCachedValue() const
{
    return state;
}

juce::String XCTLLogicIOModuleComponent::getCachedText() const
{
    return stateText (state);
}

juce::int32 XCTLLogicIOModuleComponent::toDevice() const
{
    return state ? getDSPMaximum() : getDSPMinimum();
}

double XCTLLogicIOModuleComponent::fromDevice (juce::int32 raw) const
{
    // Anything but the minimum is on, even outside the range: with limits 3 and 4, raw 3 is off,
    // while 4 and 0 are both on.
    return raw != getDSPMinimum() ? 1.0 : 0.0;
}

//==============================================================================
bool XCTLNumericIOModuleComponent::XisControlCompatible (PanelControlRange* control)
{
    return control != nullptr;
}

bool XCTLNumericIOModuleComponent::XsetRangeFromControl (PanelControlRange* control)
{
    if (control == nullptr)
        return false;

    // The display limits are converted to real values here, unlike in the logic block, because
    // scaleToDevice compares them with real inputs. The device limits stay raw.
    setUIRange (control->XconvertValueToReal (control->XgetMinimumValue()),
                control->XconvertValueToReal (control->XgetMaximumValue()),
                control->XconvertValueToReal (control->XgetStepValue()));
    setDSPRange (control->XgetDefinitionMinimum(), control->XgetDefinitionMaximum());
    return true;
}

// Maps the display range linearly onto the device range. With display 0 to 10 and device -100 to
// 100, 2.5 gives 200 * 2.5 / 10 = 50 steps, hence -50. Values outside the display range are
// extrapolated: 12 gives 140.
juce::int32 XCTLNumericIOModuleComponent::scaleToDevice (double v) const
{
    const double uiSpan = getUIMaximum() - getUIMinimum();
    // The span of two 32-bit limits can need 33 signed bits, so it is formed in 64 bits.
    const auto dspSpan = (juce::int64) getDSPMaximum() - (juce::int64) getDSPMinimum();

    // An empty display range would divide by zero, so it maps to the device minimum.
    if (uiSpan == 0.0)
        return getDSPMinimum();

    const double offset = (double) dspSpan * (v - getUIMinimum()) / uiSpan;

    // Has to precede the limiting below, which does not remove NaN; casting NaN to an integer is
    // undefined.
    if (std::isnan (offset))
        return getDSPMinimum();

    // Past 2^33 the result is clamped anyway; this keeps the cast defined.
    constexpr double limit = 8589934592.0;
    // Truncation drops the fraction toward zero: an offset of 50.9 gives 50 steps and -50.9 gives
    // -50.
    const auto steps = (juce::int64) std::trunc (juce::jlimit (-limit, limit, offset));
    return clampTo32 ((juce::int64) getDSPMinimum() + steps);
}

// The reverse mapping, also without limiting. With display 0 to 10 and device -100 to 100, raw -50
// gives 10 * 50 / 200 = 2.5.
double XCTLNumericIOModuleComponent::scaleFromDevice (juce::int32 raw) const
{
    const auto dspSpan = (juce::int64) getDSPMaximum() - (juce::int64) getDSPMinimum();

    // Equal device limits carry no position and would divide by zero, so the display minimum is
    // used.
    if (dspSpan == 0)
        return getUIMinimum();

    return getUIMinimum() + (getUIMaximum() - getUIMinimum()) * (double) ((juce::int64) raw - getDSPMinimum())
                                / (double) dspSpan;
}

double XCTLNumericIOModuleComponent::inputNumber (const juce::var& v) const
{
    return (double) v;
}

bool XCTLNumericIOModuleComponent::storeValue (double v)
{
    // An exact comparison with no tolerance: the smallest difference counts as a change and is
    // reported.
    const bool differs = v != value;
    value = v;
    return differs;
}

juce::var XCTLNumericIOModuleComponent::getCachedValue() const
{
    return value;
}

juce::String XCTLNumericIOModuleComponent::getCachedText() const
{
    return numberText (value);
}

juce::int32 XCTLNumericIOModuleComponent::toDevice() const
{
    return scaleToDevice (value);
}

double XCTLNumericIOModuleComponent::fromDevice (juce::int32 raw) const
{
    return scaleFromDevice (raw);
}

//==============================================================================
XCTLBinaryIOModuleComponent::~XCTLBinaryIOModuleComponent() = default;

bool XCTLBinaryIOModuleComponent::XisControlCompatible (PanelControlRange* control)
{
    return control != nullptr;
}

bool XCTLBinaryIOModuleComponent::XsetRangeFromControl (PanelControlRange* control)
{
    // Accepts the control without taking a range from it, since bytes are passed on unscaled.
    return control != nullptr;
}

void XCTLBinaryIOModuleComponent::XinitializeProcessControl()
{
    // Empties the cached bytes too. Unlike the scalar blocks, no current value is loaded, because
    // processing does not compare new bytes with old ones.
    XreleaseProcessControl();
    valuePath = makePath (*this, moduleChannel, valueParameter);
    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLBinaryIOModuleComponent::XreleaseProcessControl()
{
    valuePath.clear();
    bytes.reset();
}

// Each changed input and each ready device value is emitted and reported, even when the bytes are
// the same as before.
void XCTLBinaryIOModuleComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid,
                                                         juce::uint8* changed, juce::int32 reserved, Paths& paths,
                                                         juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    if (auto* proxy = getProxy())
    {
        const int in = getInputBuffer (0);
        const int out = getOutputBuffer (0);

        if (in >= 1 && valid[in] != 0 && changed[in] != 0)
        {
            XUtility::XcopyBytes (bytes, bytesOf (*values[in]));
            writeOutput (values, valid, changed, out, bytes);
            report (paths, texts, valuePath, bytesText (bytes));
            writeToProxy (*proxy, bytes);
        }

        if (proxy->isValueReady())
        {
            // The local copy must stay alive while deviceBytes is used, because that pointer
            // refers to data inside it.
            const auto deviceValue = proxy->copyValue();

            // A device value that is not binary is ignored, leaving cache and output alone.
            // Accepted bytes are not written back to the proxy, unlike scalar values.
            if (const auto* deviceBytes = deviceValue.getBinaryData())
            {
                XUtility::XcopyBytes (bytes, *deviceBytes);
                writeOutput (values, valid, changed, out, bytes);
                report (paths, texts, valuePath, bytesText (bytes));
            }
        }
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

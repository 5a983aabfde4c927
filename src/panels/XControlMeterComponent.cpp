/*
 * Implements two display controls for panels, a level meter and a single LED, on top of
 * XControlBaseComponent. Both follow one pattern: loading, saving, property access and cloning run
 * the base step first and then handle their own fields, and a refusal by the base ends the load,
 * save or property listing. Values equal to the reader's fallback are left out when saving, so the
 * two sides must keep the same defaults. For web pages each control builds its script fields and
 * markup and hands them, with the base generation as a callback, to writeWebEntry.
 */
#include "panels/XControlMeterComponent.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"
#include "model/XWebScriptText.h"

#include <array>

namespace Attributes = XObjectXMLNames::Attributes;
namespace Values = XObjectXMLNames::Values;

namespace
{
    // Row numbers of the property table. XfillPropertyList and XsetPropertyValue must use the same
    // number for a field; the threshold, lamp colour and invert rows belong to the LED, the others
    // to the meter.
    enum Row
    {
        ledThresholdRow = 29,
        lampColourRow = 30,
        invertRow = 32,
        ledCountRow = 75,
        ledColourRow = 76,
        ledOffColourRow = 77,
        meterKindRow = 87,
        maximumLabelRow = 90,
        minimumLabelRow = 91
    };

    // Indexed by the meter kind: odd kinds are vertical, even ones horizontal, and 3 and 4 are the
    // peak forms. Entry 0 is empty because kind 0 means that no kind is known.
    constexpr std::array<const char*, 5> meterWebKinds
    {
        "", "VerticalMeter", "HorizontalMeter", "VerticalPeakMeter", "HorizontalPeakMeter"
    };

    /** The kind an element without METER_TYPE takes from its definition name. */
    int kindFromDefinitionName (const juce::String& name)
    {
        // Whole names are compared, so the order of the tests does not matter; a name that matches
        // none gives 0, which callers treat as unknown.
        if (name == Values::verticalPeakMeter)      return 3;
        if (name == Values::verticalMeter)          return 1;
        if (name == Values::horizontalPeakMeter)    return 4;
        if (name == Values::horizontalMeter)        return 2;
        return 0;
    }

    bool isHorizontalKind (int kind) noexcept      { return kind == 2 || kind == 4; }

    juce::String colourOf (const juce::var& value)
    {
        // The word DEFAULT becomes an empty colour, and the savers write no attribute for an empty
        // colour. The comparison is case-sensitive.
        return value.toString() == "DEFAULT" ? juce::String() : value.toString();
    }

    juce::String meterMarkup (const juce::String& family, const juce::String& id)
    {
        // The family gives the class names and the id gives the element ids: "Vertical" with id
        // "M1" yields class XVerticalMeterScale and id M1_Scale. Style sheets and scripts that
        // address these parts depend on the suffixes.
        const auto cls = "X" + family + "Meter";
        juce::String markup;
        markup << "   <!-- " << family << " Meter -->\n"
               << "   <div class=\"" << cls << "Object\" id=\"" << id << "_Obj\" >\n"
               << "   <div class=\"" << cls << "Scale\" id=\"" << id << "_Scale\"></div>\n"
               << "   <div class=\"" << cls << "Mask\" id=\"" << id << "_Mask\"></div>\n"
               << "   <div class=\"" << cls << "OffMask\" id=\"" << id << "_OffMask\"></div>\n"
               << "   <div class=\"" << cls << "Peak\" id=\"" << id << "_Peak\"></div>\n"
               << "   <div class=\"" << cls << "ValueHolder\" id=\"" << id << "_ValueHolder\">\n"
               << "   <input class=\"" << cls << "Value\" id=\"" << id << "_Value\" type=\"text\" readonly></div>\n"
               << "   <div class=\"XControlOff\" id=\"" << id << "_Off\"></div>\n   </div>\n";
        return markup;
    }
}

//==============================================================================
XControlMeterComponent::XControlMeterComponent() = default;
XControlMeterComponent::~XControlMeterComponent() = default;

juce::String XControlMeterComponent::getWebKind (int meterKind)
{
    // Kinds outside 0 to 4, negative ones included, give an empty name instead of reading past the
    // array.
    return juce::isPositiveAndBelow (meterKind, (int) meterWebKinds.size()) ? meterWebKinds[(size_t) meterKind] : "";
}

void XControlMeterComponent::XobjectInitialize()
{
    // A new meter starts as vertical, unlike a loaded one, whose kind falls back to 0 so that the
    // definition name can decide.
    kind = 1;
    ledCount = defaultLedCount;
    ledColour = {};
    ledOffColour = {};
    maximumLabel = {};
    minimumLabel = {};
    definitionName = {};

    XControlBaseComponent::XobjectInitialize();
    // Availability and size are set after the base initialisation, so that the base cannot replace
    // them. 50 x 100 is upright, in keeping with kind 1.
    setAvailable (false);
    setSize (50, 100);
}

juce::Point<int> XControlMeterComponent::getSmallestSize() const
{
    // The same limit holds for upright and horizontal kinds; it is not turned with the meter.
    return { 20, 40 };
}

void XControlMeterComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    // The base part is copied before the target's type is checked, so a target of another class
    // has already received it when the error is logged.
    XControlBaseComponent::XobjectClone (target, complete);

    auto* other = dynamic_cast<XControlMeterComponent*> (&target);

    if (other == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlMeterComponent::XobjectClone: Invalid object type!");
        return;
    }

    other->kind = kind;
    other->ledColour = ledColour;
    other->ledOffColour = ledOffColour;
    other->ledCount = ledCount;
    other->maximumLabel = maximumLabel;
    other->minimumLabel = minimumLabel;
}

bool XControlMeterComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    // Leaving here keeps the meter's own fields as they were before the call.
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    // A negative count would leave the widgets nothing sensible to draw.
    ledCount = juce::jlimit (0, maxLedCount, XreadInteger (element, Attributes::numLed, defaultLedCount));
    ledColour = XreadText (element, Attributes::ledColour);
    ledOffColour = XreadText (element, Attributes::ledOffColour);
    kind = XreadInteger (element, Attributes::meterType, 0);
    maximumLabel = XreadText (element, Attributes::maxLabel);
    minimumLabel = XreadText (element, Attributes::minLabel);
    definitionName = XreadText (element, Attributes::defName);

    // An explicit kind wins; the definition name is consulted only when the kind read is 0. A name
    // without a match leaves 0, for which no web markup is made.
    if (kind == 0 && definitionName.isNotEmpty())
        kind = kindFromDefinitionName (definitionName);

    return true;
}

void XControlMeterComponent::takeKindFromDefinition()
{
    const auto named = kindFromDefinitionName (XgetDefinitionName());

    // An unknown definition name changes neither kind nor size.
    if (named == 0)
        return;

    kind = named;

    // An upright box is turned on its side, so 50 x 100 becomes 100 x 50. Both arguments are read
    // before setSize runs, so no temporary is needed, and a second call finds the box wide and
    // leaves it. A vertical kind does not turn a wide box back.
    if (isHorizontalKind (kind) && getHeight() > getWidth())
        setSize (getHeight(), getWidth());
}

bool XControlMeterComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport,
                                                bool definitionDetails) const
{
    using XObjectXML::XwriteAttribute;

    const auto writeText = [&stream] (const XObjectXMLKey& key, const juce::String& text, bool encode)
    {
        // Empty text counts as success, so the chain of writes below goes on; only a refused write
        // gives false.
        return text.isEmpty() || XwriteAttribute (stream, key, encode ? XUtility::XencodeXMLEntities (text) : text);
    };

    // The chain stops at the first refused write, and its order is the order of the attributes.
    // The labels are entity-encoded, while colours and the definition name are written as they
    // stand. The definition name is written only when definitionDetails is set.
    return XControlBaseComponent::XsaveXMLAttribute (stream, definitionExport, definitionDetails)
        && (ledCount == defaultLedCount || XwriteAttribute (stream, Attributes::numLed, ledCount))
        && (kind == 0 || XwriteAttribute (stream, Attributes::meterType, kind))
        && writeText (Attributes::ledColour, ledColour, false)
        && writeText (Attributes::ledOffColour, ledOffColour, false)
        && writeText (Attributes::maxLabel, maximumLabel, true)
        && writeText (Attributes::minLabel, minimumLabel, true)
        && (! definitionDetails || writeText (Attributes::defName, definitionName, false));
}

bool XControlMeterComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XControlBaseComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    // One answer locks or unlocks all the meter's rows together.
    const bool locked = areControlRowsLocked (permission1, permission2);
    table.XsetPropertyValue (meterKindRow, locked, kind);
    table.XsetPropertyValue (ledCountRow, locked, ledCount);
    table.XsetPropertyValue (ledColourRow, locked, ledColour);
    table.XsetPropertyValue (ledOffColourRow, locked, ledOffColour);
    table.XsetPropertyValue (maximumLabelRow, locked, maximumLabel);
    table.XsetPropertyValue (minimumLabelRow, locked, minimumLabel);
    return true;
}

bool XControlMeterComponent::XsetPropertyValue (int propertyNumber, const juce::var& newValue)
{
    // The base is asked first, so a row it accepts does not reach the switch below.
    if (XControlBaseComponent::XsetPropertyValue (propertyNumber, newValue))
        return true;

    // Answers whether the field changed, which lets the label rows return false without marking
    // the control modified.
    const auto replaceIfDifferent = [&newValue] (juce::String& field)
    {
        if (field == newValue.toString())
            return false;

        field = newValue.toString();
        return true;
    };

    // The count and colour rows are stored without comparison and count as a change even when
    // equal. The kind and label rows return false for an equal value, so false means either an
    // unknown row or nothing to do.
    switch (propertyNumber)
    {
        case ledCountRow:       ledCount = (int) newValue; break;
        case ledColourRow:      ledColour = colourOf (newValue); break;
        case ledOffColourRow:   ledOffColour = colourOf (newValue); break;

        case meterKindRow:
            if ((int) newValue == kind)
                return false;

            kind = (int) newValue;
            break;

        case maximumLabelRow:
            if (! replaceIfDifferent (maximumLabel))
                return false;

            break;

        case minimumLabelRow:
            if (! replaceIfDifferent (minimumLabel))
                return false;

            break;

        default:
            return false;
    }

    XsetModified (true);
    return true;
}

bool XControlMeterComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                                ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    juce::String fields;
    // Escaping keeps a quote or backslash in a colour from ending the script string early.
    fields << ",\nobjLEDColor:\"" << XWebScriptText::escapeForScriptString (ledColour)
           << "\", objLEDOffColor:\"" << XWebScriptText::escapeForScriptString (ledOffColour) << "\"";

    juce::String markup;

    // Peak kinds share the markup of their orientation; only the name from getWebKind tells them
    // apart. Any other kind leaves the markup empty.
    if (kind == 1 || kind == 3)
        markup = meterMarkup ("Vertical", getWebObjectName());
    else if (kind == 2 || kind == 4)
        markup = meterMarkup ("Horizontal", getWebObjectName());

    // The lambda captures by reference, including the counter and the page map, so it may only be
    // run while this call lasts.
    return writeWebEntry (pageStream, scriptStream, objectCounter, getWebKind (kind), [&]
    {
        return XControlBaseComponent::XgenerateWebFiles (pageStream, scriptStream, pageMap, pageIndex, objectCounter);
    }, fields, markup);
}

//==============================================================================
XControlLedComponent::XControlLedComponent() = default;
XControlLedComponent::~XControlLedComponent() = default;

void XControlLedComponent::XobjectInitialize()
{
    // These match the fallbacks used when loading, so a new LED and one loaded without a threshold
    // or colour agree on both.
    threshold = 0;
    ledColour = {};
    reverse = false;

    XControlBaseComponent::XobjectInitialize();
    setAvailable (false);
    setSize (70, 30);
}

void XControlLedComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XControlBaseComponent::XobjectClone (target, complete);

    auto* other = dynamic_cast<XControlLedComponent*> (&target);

    // A wrong target is logged and not thrown; by then the base part has been copied.
    if (other == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlLedComponent::XobjectClone: Invalid object type!");
        return;
    }

    other->threshold = threshold;
    other->ledColour = ledColour;
    other->reverse = reverse;
}

bool XControlLedComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    // If the base refuses the element, threshold, colour and inversion keep their earlier values.
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    threshold = XreadInteger (element, Attributes::threshold, 0);
    ledColour = XreadText (element, Attributes::ledColour);
    reverse = XreadFlag (element, Attributes::reverse);
    return true;
}

bool XControlLedComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport,
                                              bool definitionDetails) const
{
    using XObjectXML::XwriteAttribute;

    // Each field is written only when it differs from its initial value: a threshold of 0, no
    // colour and no inversion add nothing to the element. Inversion therefore appears only as the
    // true text.
    return XControlBaseComponent::XsaveXMLAttribute (stream, definitionExport, definitionDetails)
        && (threshold == 0 || XwriteAttribute (stream, Attributes::threshold, threshold))
        && (ledColour.isEmpty() || XwriteAttribute (stream, Attributes::ledColour, ledColour))
        && (! reverse || XwriteAttribute (stream, Attributes::reverse, Values::trueText));
}

bool XControlLedComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XControlBaseComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    const bool locked = areControlRowsLocked (permission1, permission2);
    table.XsetPropertyValue (ledThresholdRow, locked, threshold);
    table.XsetPropertyValue (lampColourRow, locked, ledColour);
    table.XsetPropertyValue (invertRow, locked, reverse);
    return true;
}

bool XControlLedComponent::XsetPropertyValue (int propertyNumber, const juce::var& newValue)
{
    if (XControlBaseComponent::XsetPropertyValue (propertyNumber, newValue))
        return true;

    // None of the three rows compares with the old value, so setting an equal one still marks the
    // control modified; false is left for rows that neither the base nor the LED has.
    switch (propertyNumber)
    {
        case ledThresholdRow:   threshold = (int) newValue; break;
        case lampColourRow:     ledColour = colourOf (newValue); break;
        case invertRow:         reverse = (bool) newValue; break;
        default:                return false;
    }

    XsetModified (true);
    return true;
}

bool XControlLedComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                              ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    juce::String fields;
    // The flag and the threshold go out as bare script literals, so the flag is spelled out as
    // true or false; only the colour needs quotes and escaping.
    fields << ",\nreverse:" << (reverse ? "true" : "false") << ", threshold:" << juce::String (threshold)
           << ", ledColor:\"" << XWebScriptText::escapeForScriptString (ledColour) << "\"\n";

    // The non-controllable state decides whether the page's value field can be edited.
    const auto markup = ledMarkup ("Led", getWebObjectName(), XisNonControllable());

    return writeWebEntry (pageStream, scriptStream, objectCounter, "Led", [&]
    {
        return XControlBaseComponent::XgenerateWebFiles (pageStream, scriptStream, pageMap, pageIndex, objectCounter);
    }, fields, markup);
}

// Builds the markup from its arguments alone, so the same parts can be made under another comment
// and id. With id "L1" the lit and unlit masks become L1_OnMask and L1_OffMask. Unlike the meter's
// value field, which is always read-only, this one is read-only only for a non-controllable LED.
juce::String XControlLedComponent::ledMarkup (const juce::String& comment, const juce::String& id, bool nonControllable)
{
    juce::String markup;
    markup << "   <!-- " << comment << " -->\n"
           << "   <div class=\"XLedObject\" id=\"" << id << "_Obj\" >\n"
           << "   <div class=\"XLedOnMask\" id=\"" << id << "_OnMask\"></div>\n"
           << "   <div class=\"XLedOffMask\" id=\"" << id << "_OffMask\"></div>\n"
           << "   <div class=\"XLedValueHolder\" id=\"" << id << "_ValueHolder\">\n"
           << "   <input class=\"XLedValue\" id=\"" << id << "_Value\" type=\"text\" "
           << (nonControllable ? "readonly" : "") << "></div>\n"
           << "   <div class=\"XControlOff\" id=\"" << id << "_Off\"></div>\n   </div>\n";
    return markup;
}

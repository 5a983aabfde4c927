/*
 * Implements a panel dial whose kind, 1 to 12, selects the property rows, the smallest size, the
 * web kind and the page markup. The kind comes from the saved attribute, from a definition name or
 * from the property sheet. With remapping on, values of the definition range are shown on a
 * second, real-valued range: remappedText converts towards the display and remapToDefinition
 * converts back before the base class does its own conversion. Loading, saving, filling and
 * cloning run the base class first and then add the dial's fields, so a failed base load, save or
 * fill ends the call.
 */
#include "panels/XControlDialComponent.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XGeneralNumberText.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"
#include "model/XWebScriptText.h"
#include "panels/DialLookSizes.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Attributes = XObjectXMLNames::Attributes;
namespace Values = XObjectXMLNames::Values;

namespace
{
    // Row numbers of the property table. XfillPropertyList and XsetPropertyValue must use the same
    // number for a field. The maximum, minimum, step and unit rows are not filled here; they are
    // listed so that they can be removed.
    enum Row
    {
        maximumRow = 23,
        minimumRow = 24,
        stepRow = 25,
        actionValueTextRow = 26,
        actionValueChoiceRow = 27,
        kindRow = 86,
        maximumLabelRow = 90,
        minimumLabelRow = 91,
        optionLabelRow = 92,
        knobColourRow = 93,
        railColourRow = 94,
        unitRow = 144,
        noTextInputRow = 163,
        remapMaximumRow = 168,
        remapMinimumRow = 169,
        remapDecimalsRow = 170,
        remapUnitRow = 171
    };

    // Indexed by the kind, so the order is fixed. Entry 0 is empty for "no kind", and "OptionDial"
    // stands at both 7 and 12.
    constexpr std::array<const char*, 13> webKinds
    {
        "", "Dial", "VerticalSlider", "HorizontalSlider", "TextDial", "UpDownDial", "UpDownScaleDial",
        "OptionDial", "CompactDial", "VerticalSimpleSlider", "HorizontalSimpleSlider", "SimpleDial", "OptionDial"
    };

    /** The kind an element without DIAL_TYPE takes from its definition name. */
    int kindFromDefinitionName (const juce::String& name)
    {
        // The position gives the kind, less one: textDial at index 3 returns 4. Kinds 8 to 12 have
        // no name here.
        const std::array<const char*, 7> names { Values::dial, Values::verticalSlider, Values::horizontalSlider,
                                                 Values::textDial, Values::upDownDial, Values::upDownScaleDial,
                                                 Values::optionDial };

        for (size_t i = 0; i < names.size(); ++i)
            if (name == names[i])
                return (int) i + 1;

        // An unknown name leaves the dial without a kind, which has neither a web kind nor markup.
        return 0;
    }

    // The kinds with a knob and a rail colour, both on the property sheet and in the web script
    // entry.
    bool isPlainKind (int kind) noexcept     { return kind >= 9 && kind <= 11; }

    constexpr int horizontalSliderKind = 3, horizontalPlainSliderKind = 10;

    // Converting a double outside the int range is undefined in C++, so NaN and infinity become 0
    // and the rest is limited first: 3e9 gives 2147483647, and -2.7 gives -2.
    int truncatedToInt (double number) noexcept
    {
        if (! std::isfinite (number))
            return 0;

        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), number);
    }

    /** The markup lines of one dial on its page. */
    class Markup
    {
    public:
        // The calls append text in order and return the object for chaining. A dial's markup
        // starts with object() and has to end with off(), because the first opens the outer div
        // and the second closes it.
        Markup (const juce::String& objectName, bool isNonControllable)
            : id (objectName), nonControllable (isNonControllable) {}

        Markup& comment (const juce::String& text)              { out << "   <!-- " << text << " -->\n"; return *this; }
        Markup& object (const juce::String& cls)                { out << "   <div class=\"" << cls << "\" id=\"" << id << "_Obj\" >\n"; return *this; }
        Markup& dialPart (const juce::String& cls, const juce::String& part)
        {
            out << "   <div class=\"" << cls << "\" id=\"" << id << "_" << part << "\" ></div>\n";
            return *this;
        }

        Markup& sliderPart (const juce::String& cls, const juce::String& part)
        {
            out << "   <div class=\"" << cls << "\" id=\"" << id << "_" << part << "\"></div>\n";
            return *this;
        }

        // Leaves its div open; value() writes the closing tag, so the two must be called as a
        // pair.
        Markup& holder (const juce::String& cls)                { out << "   <div class=\"" << cls << "\" id=\"" << id << "_ValueHolder\">\n"; return *this; }

        Markup& value (const juce::String& cls)
        {
            // The div closed at the end is the one holder() opened. A dial that is not
            // controllable still shows its value, but the field is read-only.
            out << "   <input class=\"" << cls << "\" id=\"" << id << "_Value\" type=\"text\" "
                << (nonControllable ? "readonly" : "") << "></div>\n";
            return *this;
        }

        Markup& select()
        {
            // The select is written without options; a dial that is not controllable gets it
            // disabled.
            out << "   <select class=\"XOptionSelect\" id=\"" << id << "_Select\" "
                << (nonControllable ? "disabled" : "") << "></select>\n";
            return *this;
        }

        Markup& plainRotate()
        {
            // The mark lies inside the thumb, so this part closes two divs, unlike dialPart().
            out << "   <div class=\"XDialSimpleRotateThumb\" id=\"" << id << "_RotateThumb\" >\n"
                << "        <div class=\"XDialSimpleRotateMark\" id=\"" << id << "_RotateMark\" ></div>\n</div>\n";
            return *this;
        }

        // Writes the overlay and then closes the object's div, so nothing of this dial may follow
        // it.
        Markup& off()                                   { out << "   <div class=\"XControlOff\" id=\"" << id << "_Off\"></div>\n   </div>\n"; return *this; }

        Markup& slider (const juce::String& direction, bool plain)
        {
            // Plain and full sliders share their classes except for the thumb: "Vertical" gives
            // XVerticalSliderThumb, or XVerticalSimpleSliderThumb when plain.
            const auto family = "X" + direction;

            comment (direction + (plain ? " Simple Slider" : " Slider"));
            object (family + "SliderObject");
            sliderPart (family + "SliderSlit", "Slit");
            sliderPart (family + (plain ? "SimpleSliderThumb" : "SliderThumb"), "Thumb");
            holder (family + "SliderValueHolder");
            value (family + "SliderValue");
            return off();
        }

        // The common ending of the dials with a text field: holder, value and overlay, with the
        // open divs closed.
        Markup& dialValue()                             { holder ("XDialValueHolder"); value ("XDialValue"); return off(); }

        juce::String getText() const                    { return out.toString(); }

    private:
        juce::String id;
        bool nonControllable;
        juce::MemoryOutputStream out;
    };

    // Builds the page markup for a kind; kind 0 and unknown kinds give an empty text.
    juce::String markupOf (int kind, const juce::String& id, bool nonControllable)
    {
        Markup m (id, nonControllable);

        switch (kind)
        {
            case 1:
                m.comment ("Round Dial").object ("XDialObject").dialPart ("XDialRotateThumb", "RotateThumb")
                 .dialPart ("XDialUp", "Up").dialPart ("XDialDown", "Down").dialValue();
                break;

            case 2:  m.slider ("Vertical", false); break;
            case 3:  m.slider ("Horizontal", false); break;
            case 9:  m.slider ("Vertical", true); break;
            case 10: m.slider ("Horizontal", true); break;

            // Both kinds get identical markup; on the web they are told apart by their web kind,
            // "TextDial" or "CompactDial".
            case 4:
            case 8:
                m.comment ("Text Dial").object ("XDialObject").dialPart ("XDialThumb", "Thumb")
                 .dialPart ("XDialIndicator", "Indicator").dialValue();
                break;

            case 5:
                m.comment ("Up Down Dial").object ("XDialObject").dialPart ("XDialUp", "Up")
                 .dialPart ("XDialDown", "Down").dialValue();
                break;

            case 6:
                m.comment ("Up Down Scale Dial").object ("XDialObject").dialPart ("XDialUp", "Up")
                 .dialPart ("XDialDown", "Down").dialPart ("XDial1X", "1X").dialPart ("XDial5X", "5X")
                 .dialPart ("XDial10X", "10X").dialValue();
                break;

            case 7:
                m.comment ("Option Dial").object ("XOptionObject").select().off();
                break;

            case 11:
                m.comment ("Simple Round Dial").object ("XDialObject").plainRotate().dialPart ("XDialUp", "Up")
                 .dialPart ("XDialDown", "Down").dialValue();
                break;

            // Apart from the comment line this is the markup of kind 7, in line with the web kind
            // the two share.
            case 12:
                m.comment ("Radio Button Dial TEMP use Option menu").object ("XOptionObject").select().off();
                break;

            default:
                break;
        }

        return m.getText();
    }
}

//==============================================================================
XControlDialComponent::XControlDialComponent() = default;
XControlDialComponent::~XControlDialComponent() = default;

juce::String XControlDialComponent::getWebKind (int dialKind)
{
    // The kind is stored as it was read, so the index is checked here; a negative kind or one
    // above 12 gives an empty text.
    return juce::isPositiveAndBelow (dialKind, (int) webKinds.size()) ? webKinds[(size_t) dialKind] : "";
}

void XControlDialComponent::resetDialFields()
{
    // A fresh dial is a vertical slider, whereas a loaded element without a kind starts from 0.
    // The definition name is not reset here.
    kind = 2;
    maximumLabel = {};
    minimumLabel = {};
    optionLabel = {};
    knobColour = {};
    railColour = {};
    noTextInput = false;
    remapEnabled = false;
    remapMaximum = 0.0;
    remapMinimum = 0.0;
    remapDecimals = 0;
    remapUnit = {};
    remapText = {};
}

void XControlDialComponent::XobjectInitialize()
{
    // The size and the availability are set after the base call so that the dial's own defaults
    // are the ones that remain.
    resetDialFields();
    XControlBaseComponent::XobjectInitialize();
    setSize (50, 100);
    setAvailable (false);
}

void XControlDialComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    // Runs before the type check, so a target of another class still receives the control's fields
    // and misses just the dial's.
    XControlBaseComponent::XobjectClone (target, complete);

    auto* other = dynamic_cast<XControlDialComponent*> (&target);

    if (other == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlDialComponent::XobjectClone: Invalid object type!");
        return;
    }

    // The definition name is not copied; the target keeps its own. A new dial field has to be
    // added here as well as to the reset, the load and the save.
    other->kind = kind;
    other->maximumLabel = maximumLabel;
    other->minimumLabel = minimumLabel;
    other->optionLabel = optionLabel;
    other->knobColour = knobColour;
    other->railColour = railColour;
    other->noTextInput = noTextInput;
    other->remapEnabled = remapEnabled;
    other->remapMaximum = remapMaximum;
    other->remapMinimum = remapMinimum;
    other->remapDecimals = remapDecimals;
    other->remapUnit = remapUnit;
    other->remapText = remapText;
}

//==============================================================================
bool XControlDialComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    // When the base fails, the dial's fields keep their former values.
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    // Tells an absent attribute from one that holds 0. Text that is not a number reads as 0.
    const auto readDouble = [&element] (const XObjectXMLKey& key, double absent)
    {
        return element.hasAttribute (key.name) ? element.getStringAttribute (key.name).getDoubleValue() : absent;
    };

    // The 0 for an absent attribute is what lets the definition name decide further down.
    kind = XreadInteger (element, Attributes::dialType, 0);
    maximumLabel = XreadText (element, Attributes::maxLabel);
    minimumLabel = XreadText (element, Attributes::minLabel);
    optionLabel = XreadText (element, Attributes::optionLabel);
    knobColour = XreadText (element, Attributes::knobColour);
    railColour = XreadText (element, Attributes::railColour);
    noTextInput = XreadFlag (element, Attributes::noTextInput);
    remapEnabled = XreadFlag (element, Attributes::controlRemap);
    // The defaults 1 and 0 keep the remap range from being empty when the attributes are absent.
    remapMaximum = readDouble (Attributes::controlRemapMax, 1.0);
    remapMinimum = readDouble (Attributes::controlRemapMin, 0.0);
    // Limited on loading, as in the property row, so that a file cannot ask for more decimals than
    // the sheet allows.
    remapDecimals = juce::jlimit (0, maxRemapDecimals, XreadInteger (element, Attributes::controlRemapDecimal, 0));
    remapUnit = XreadText (element, Attributes::controlRemapUnit);
    definitionName = XreadText (element, Attributes::defName);

    // A stored kind wins; the name is looked at when there is none.
    if (kind == 0 && definitionName.isNotEmpty())
        kind = kindFromDefinitionName (definitionName);

    return true;
}

// Depends on the kind and on the font size, so XsetPropertyValue calls keepSmallestSize after
// changes to either. The label height is cut to whole pixels: a font size of 15 gives 22.
juce::Point<int> XControlDialComponent::getSmallestSize() const
{
    // As high as the widget's value label: a line of the font and a half.
    return DialLookSizes::getSmallestSize (kind, (int) (getFontSize() * 1.5), { getWidth(), getHeight() });
}

// Compares the name with the web kinds, not with the names used for loading, and so can also find
// kinds 8 to 11. Without a match the kind stays as it is.
void XControlDialComponent::takeKindFromDefinition()
{
    const auto name = XgetDefinitionName();

    // The first kind of a web kind: "OptionDial" is the option box, not the radio button.
    for (size_t k = 1; k < webKinds.size(); ++k)
    {
        if (name == webKinds[k])
        {
            kind = (int) k;

            // A horizontal slider that stands upright is turned on its side: 50 by 100 becomes 100
            // by 50. One that is already wide keeps its size.
            if ((kind == horizontalSliderKind || kind == horizontalPlainSliderKind) && getHeight() > getWidth())
                setSize (getHeight(), getWidth());

            return;
        }
    }
}

bool XControlDialComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport,
                                               bool definitionDetails) const
{
    using XObjectXML::XwriteAttribute;

    // An empty text counts as success without writing, and reading an absent attribute gives the
    // empty text back.
    const auto writeText = [&stream] (const XObjectXMLKey& key, const juce::String& text)
    {
        return text.isEmpty() || XObjectXML::writeEncodedAttribute (stream, key, text);
    };

    // One chain in file order: a part with nothing to write yields true, and the first failed
    // write stops the rest and returns false. The remap values are written just while remapping is
    // on, so the limits of a switched-off remap return as 1 and 0 after loading.
    return XControlBaseComponent::XsaveXMLAttribute (stream, definitionExport, definitionDetails)
        && (kind == 0 || XwriteAttribute (stream, Attributes::dialType, kind))
        && writeText (Attributes::maxLabel, maximumLabel)
        && writeText (Attributes::minLabel, minimumLabel)
        && writeText (Attributes::optionLabel, optionLabel)
        && writeText (Attributes::knobColour, knobColour)
        && writeText (Attributes::railColour, railColour)
        && (! noTextInput || XwriteAttribute (stream, Attributes::noTextInput, Values::trueText))
        && (! remapEnabled
            || (XwriteAttribute (stream, Attributes::controlRemap, Values::trueText)
                && XwriteAttribute (stream, Attributes::controlRemapMax, XUtility::XformatGeneralNumber (remapMaximum))
                && XwriteAttribute (stream, Attributes::controlRemapMin, XUtility::XformatGeneralNumber (remapMinimum))
                && XwriteAttribute (stream, Attributes::controlRemapDecimal, remapDecimals)
                && XObjectXML::writeEncodedAttribute (stream, Attributes::controlRemapUnit, remapUnit)))
        && (! definitionDetails || definitionName.isEmpty()
            || XwriteAttribute (stream, Attributes::defName, definitionName));
}

//==============================================================================
bool XControlDialComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    // The base rows have to be there first, because some of them are removed below.
    if (! XControlBaseComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    const bool locked = areControlRowsLocked (permission1, permission2);
    table.XsetPropertyValue (kindRow, locked, kind);

    // Kind 12 offers one action value instead of a range, so it has no labels for the ends.
    if (kind != 12)
    {
        table.XsetPropertyValue (maximumLabelRow, locked, maximumLabel);
        table.XsetPropertyValue (minimumLabelRow, locked, minimumLabel);
    }

    // Kinds 7 and 12 are drawn as a select and have no text field whose input could be turned off.
    if (kind != 7 && kind != 12)
        table.XsetPropertyValue (noTextInputRow, locked, noTextInput);

    if (isPlainKind (kind))
    {
        table.XsetPropertyValue (knobColourRow, locked, knobColour);
        table.XsetPropertyValue (railColourRow, locked, railColour);
    }

    if (kind == 7 && (XgetSourceKind() == thirdParty || XgetSourceKind() == generic))
        table.XsetPropertyValue (optionLabelRow, locked, optionLabel);

    if (kind == 12)
    {
        // The radio button replaces the unit row with the row for the value it sends.
        fillRadioButtonRow (table, locked);
        removeRow (table, unitRow);
    }

    if (remapEnabled)
    {
        // The remap rows answer to the permissions alone, not to the lock.
        const bool remapReadOnly = ! permission1 || ! permission2;
        table.XsetPropertyValue (remapMaximumRow, remapReadOnly, formatRemapNumber (remapMaximum));
        table.XsetPropertyValue (remapMinimumRow, remapReadOnly, formatRemapNumber (remapMinimum));
        // The row counts its choices from 1, so 2 decimals are passed as 3; XsetPropertyValue
        // takes the 1 off again.
        table.XsetPropertyValue (remapDecimalsRow, remapReadOnly, remapDecimals + 1);
        table.XsetPropertyValue (remapUnitRow, remapReadOnly, remapUnit);

        // Comes last because the two label rows were filled above. The remap limits take the place
        // of the definition's range.
        for (int row : { maximumRow, minimumRow, stepRow, maximumLabelRow, minimumLabelRow })
            removeRow (table, row);
    }

    return true;
}

juce::String XControlDialComponent::actionChoiceText (int v)
{
    // The number in brackets keeps values with equal names apart, and setRadioButtonValue finds
    // the value by this exact text, so both sides must use this method.
    return XgetValueText (v) + " (" + juce::String (v) + ")";
}

// Takes one of three ways: a plain text row without names, the control's shared action value row
// for a negative minimum, and otherwise a list stepping down from the top.
void XControlDialComponent::fillRadioButtonRow (XObjectPropertyTable& table, bool locked)
{
    const auto names = XgetMapStringList();

    if (names.isEmpty())
    {
        table.XsetPropertyValue (actionValueTextRow, locked, XgetDisplayValueText (XgetValueField()));
        return;
    }

    const int minimum = XgetMinimumValue();

    if (minimum < 0)
    {
        fillActionValueRow (table, locked, names);
        return;
    }

    juce::StringArray texts;
    juce::Array<int> choiceValues;
    // The arithmetic uses 64 bits because maximum minus minimum, or one step past the end, can
    // leave the int range.
    const auto step = (juce::int64) XgetStepValue();

    // Without a step there is no list to offer; a huge range is cut short.
    if (step > 0)
    {
        const auto count = ((juce::int64) XgetMaximumValue() - minimum) / step;

        // Starts at the highest value that whole steps from the minimum reach: 0 to 10 in steps of
        // 4 offers 8, 4 and 0. When the limit cuts the list, the low values are the ones dropped.
        for (auto u = minimum + count * step; u >= minimum && texts.size() < maxActionChoices; u -= step)
        {
            texts.add (actionChoiceText ((int) u));
            // The top of the int range has no identifier above it; it keeps its own.
            choiceValues.add ((int) juce::jmin (u + 1, (juce::int64) std::numeric_limits<int>::max()));
        }
    }

    // Shows the current value even when it is not among the choices, as with an unset value or a
    // shortened list.
    table.XsetPropertyValue (actionValueChoiceRow, locked, actionChoiceText (XgetValueField()));

    if (auto* entry = table.XgetEntry (actionValueChoiceRow))
        entry->XmergeChoices (texts, choiceValues);
}

// Walks the same values as fillRadioButtonRow, with the same start, step and limit, so a text that
// was not offered is refused. Change the two loops together.
bool XControlDialComponent::setRadioButtonValue (const juce::String& text)
{
    const auto names = XgetMapStringList();

    if (names.isEmpty())
        return false;

    const int minimum = XgetMinimumValue();

    // Mirrors the fill, which hands a negative minimum to the shared action value row.
    if (minimum < 0)
        return setActionValueFromRow (actionValueChoiceRow, text, names);

    const auto step = (juce::int64) XgetStepValue();

    if (step <= 0)
        return false;

    const auto count = ((juce::int64) XgetMaximumValue() - minimum) / step;
    bool matched = false;
    int chosen = 0;
    int offered = 0;

    for (auto u = minimum + count * step; u >= minimum && offered < maxActionChoices; u -= step, ++offered)
    {
        if (actionChoiceText ((int) u) == text)
        {
            chosen = (int) u;
            matched = true;
        }
    }

    // An unknown text or the value already set changes nothing and does not mark the object as
    // modified.
    if (! matched || chosen == XgetValueField())
        return false;

    XsetValueField (chosen);
    XsetModified (true);
    return true;
}

bool XControlDialComponent::setColour (juce::String& colour, const juce::String& text)
{
    // The default colour is held as an empty text, which the save then leaves out.
    const auto newColour = text == "DEFAULT" ? juce::String() : text;

    if (newColour == colour)
        return false;

    colour = newColour;
    return true;
}

bool XControlDialComponent::XsetPropertyValue (int propertyNumber, const juce::var& newValue)
{
    // The base gets the first try. Its false leads on to the dial's own rows, so it is not yet a
    // refusal.
    if (XControlBaseComponent::XsetPropertyValue (propertyNumber, newValue))
    {
        // A larger font needs a taller value row.
        keepSmallestSize();
        return true;
    }

    const auto text = newValue.toString();
    bool changed = false;

    const auto replaceText = [&changed, &text] (juce::String& field)
    {
        if (field != text)
        {
            field = text;
            changed = true;
        }
    };

    switch (propertyNumber)
    {
        case actionValueTextRow:
            return setActionValueFromRow (actionValueTextRow, newValue, XgetMapStringList());

        case actionValueChoiceRow:
            // Returns directly because setRadioButtonValue marks the modification itself.
            return setRadioButtonValue (text);

        case kindRow:
            // The comparison must come before the assignment, and the size check after it, since
            // the smallest size depends on the new kind.
            changed = (int) newValue != kind;
            kind = (int) newValue;
            keepSmallestSize();
            break;

        case maximumLabelRow:   replaceText (maximumLabel); break;
        case minimumLabelRow:   replaceText (minimumLabel); break;
        case optionLabelRow:    replaceText (optionLabel); break;
        case remapUnitRow:      replaceText (remapUnit); break;
        case knobColourRow:     changed = setColour (knobColour, text); break;
        case railColourRow:     changed = setColour (railColour, text); break;

        case noTextInputRow:
            changed = (bool) newValue != noTextInput;
            noTextInput = (bool) newValue;
            break;

        case remapMaximumRow:
        {
            const auto number = text.getDoubleValue();
            // The maximum has to stay strictly above the minimum, which keeps the range from being
            // empty or reversed; any other number is dropped and the old one stays.
            changed = number != remapMaximum && number > remapMinimum;

            if (changed)
                remapMaximum = number;

            break;
        }

        case remapMinimumRow:
        {
            const auto number = text.getDoubleValue();
            // The limits are checked against each other one at a time, so order matters: to move
            // 0..1 to 10..20, the maximum must be set first, as 10 is refused while the maximum is
            // 1.
            changed = number != remapMinimum && number < remapMaximum;

            if (changed)
                remapMinimum = number;

            break;
        }

        case remapDecimalsRow:
        {
            // Turns the choice back into a count: choice 1 means no decimals.
            const int decimals = juce::jlimit (0, maxRemapDecimals, (int) newValue - 1);
            changed = decimals != remapDecimals;
            remapDecimals = decimals;
            break;
        }

        default:
            // A row unknown to both the base and the dial is reported as unchanged.
            return false;
    }

    if (changed)
        XsetModified (true);

    return changed;
}

//==============================================================================
bool XControlDialComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                               ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    // Extra script fields, filled for the plain kinds alone. The text begins with a comma so that
    // it can follow other fields, and the colours are escaped because they stand inside quotes.
    juce::String fields;

    if (isPlainKind (kind))
        fields << ",\nobjKnobColor:\"" << XWebScriptText::escapeForScriptString (knobColour)
               << "\", objRailColor:\"" << XWebScriptText::escapeForScriptString (railColour) << "\"";

    // The base output is passed as a callback, so writeWebEntry decides whether and when it is
    // written. The web kind and the markup are worked out before the call.
    return writeWebEntry (pageStream, scriptStream, objectCounter, getWebKind (kind), [&]
    {
        return XControlBaseComponent::XgenerateWebFiles (pageStream, scriptStream, pageMap, pageIndex, objectCounter);
    }, fields, markupOf (kind, getWebObjectName(), XisNonControllable()));
}

//==============================================================================
juce::String XControlDialComponent::formatRemapNumber (double number) const
{
    // Room for the widest double in fixed notation with the most decimals.
    char buffer[400] = {};
    // Rounds to the chosen decimals: with 2 of them, 3.14159 becomes "3.14".
    std::snprintf (buffer, sizeof (buffer), "%.*f", juce::jlimit (0, maxRemapDecimals, remapDecimals), number);
    return juce::String (buffer);
}

juce::String XControlDialComponent::remappedText (int v)
{
    // Widened to 64 bits before subtracting, since the distance between two int limits may not fit
    // an int.
    const auto lo = (juce::int64) XgetDefinitionMinimum();
    const auto hi = (juce::int64) XgetDefinitionMaximum();

    // A one-value range shows the bottom of the remap range.
    const double r = hi == lo ? remapMinimum
                              : (double) ((juce::int64) v - lo) * (remapMaximum - remapMinimum) / (double) (hi - lo)
                                    + remapMinimum;

    // Linear, without limiting to the range: with a definition of 0 to 200 and a remap range of 0
    // to 10, 50 gives 2.5 and 250 gives 12.5. The text is also kept in the member.
    remapText = formatRemapNumber (r);

    // The unit follows the number without a space, so a space has to be part of the unit text.
    if (XisShowUnit())
        remapText << remapUnit;

    return remapText;
}

// The reverse of remappedText, except that the fraction is cut off: with a definition of 0 to 127
// and a remap range of 0 to 1, 0.5 gives 63.5 and returns 63.
int XControlDialComponent::remapToDefinition (double real) const
{
    const auto lo = (double) XgetDefinitionMinimum();
    const auto hi = (double) XgetDefinitionMaximum();

    // An empty remap range converts everything to the bottom of the definition.
    if (remapMaximum == remapMinimum)
        return truncatedToInt (lo);

    const double t = (hi - lo) * (real - remapMinimum) / (remapMaximum - remapMinimum) + lo;
    // A NaN input or an overflow falls back to the bottom of the definition, not to the 0 that
    // truncatedToInt would give.
    return std::isfinite (t) ? truncatedToInt (t) : truncatedToInt (lo);
}

juce::String XControlDialComponent::XgetDisplayText()
{
    if (! remapEnabled)
        return XControlBaseComponent::XgetDisplayText();

    // Uses the same conversion as XgetDisplayValueText, so a current value and a listed one read
    // alike.
    return remappedText (XgetValue());
}

juce::String XControlDialComponent::XgetDisplayValueText (int v)
{
    if (! remapEnabled)
        return XControlBaseComponent::XgetDisplayValueText (v);

    return remappedText (v);
}

juce::var XControlDialComponent::XconvertRealToValueVar (double real)
{
    // Goes from the remap range to a definition value and on to the display number, because the
    // base conversion is then given the same kind of number as without remapping.
    if (remapEnabled)
        real = XconvertValueToDisplayReal (remapToDefinition (real));

    return XControlBaseComponent::XconvertRealToValueVar (real);
}

int XControlDialComponent::XconvertRealToValue (double real)
{
    // Without this step the base would take a number of the remap range for one of the control's
    // own display range.
    if (remapEnabled)
        real = XconvertValueToDisplayReal (remapToDefinition (real));

    return XControlBaseComponent::XconvertRealToValue (real);
}

int XControlDialComponent::XconvertRealToRawValue (double real)
{
    // The same two steps as in the other conversions; a change to one belongs in all of them.
    if (remapEnabled)
        real = XconvertValueToDisplayReal (remapToDefinition (real));

    return XControlBaseComponent::XconvertRealToRawValue (real);
}

double XControlDialComponent::XconvertValueToReal (int v)
{
    // The base takes an int here, so the display number loses its fraction and is limited to the
    // int range before it is passed on.
    if (remapEnabled)
        v = truncatedToInt (XconvertValueToDisplayReal (remapToDefinition ((double) v)));

    return XControlBaseComponent::XconvertValueToReal (v);
}

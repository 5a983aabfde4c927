/*
 * Runs a button control whose kind number decides nearly everything else. The kind indexes a table
 * that gives its family, and the family and kind together select the property rows, the saved
 * image attributes, the forced sending and the web output. Edits change the kind through
 * changeKind, which also adjusts the action value, while loading and cloning set it directly. Web
 * export first checks the action value against the parameter's range and then wraps the base
 * class's output with the button's own fields and markup.
 */
#include "panels/XControlButtonComponent.h"

#include "containers/ProjectImageFiles.h"
#include "foundation/XLog.h"
#include "foundation/XMemoryBlockText.h"
#include "foundation/XTextChecks.h"
#include "foundation/XTextLookup.h"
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
    // Row numbers of the property table, used both to fill rows and to recognise an edited one, so
    // the two directions must keep the same numbers.
    enum Row
    {
        objectColourRow = 7,
        invertRow = 32,
        onLabelRow = 78,
        offLabelRow = 79,
        onImageNameRow = 80,
        offImageNameRow = 81,
        offColourRow = 82,
        buttonKindRow = 88,
        holdTimeRow = 173,
        repeatTimeRow = 174,
        actionValueTextRow = 26,
        actionValueChoiceRow = 27
    };

    /** The message: "The Control Action Value lies outside the range of its parameter: " */
    constexpr int actionValueOutOfRangeRow = 450;

    // What a kind number stands for: the family that steers behaviour, the object name written to
    // the script and the comment placed in the page.
    struct KindDescription
    {
        XControlButtonComponent::Family family;
        const char* webKind;
        const char* markupComment;
    };

    using F = XControlButtonComponent::Family;

    // The position is the kind number that is saved with the button, so entries must not be
    // reordered and new ones belong at the end. Kind 8, for example, is a toggle button written as
    // ToggleImageButton. The script name alone does not identify a kind: 2 and 5 share one and
    // differ in family.
    constexpr std::array<KindDescription, 14> kinds
    {{
        { F::noFamily,        "",                   "" },
        { F::actionFamily,    "ActionButton",       "Action Button" },
        { F::actionFamily,    "ToggleColorButton",  "Action Button" },
        { F::actionFamily,    "ToggleRoundButton",  "Action Button" },
        { F::toggleFamily,    "ToggleButton",       "Toggle Button" },
        { F::toggleFamily,    "ToggleColorButton",  "Toggle Button" },
        { F::toggleFamily,    "ToggleRoundButton",  "Toggle Button" },
        { F::actionFamily,    "ActionImageButton",  "Action Button" },
        { F::toggleFamily,    "ToggleImageButton",  "Toggle Button" },
        { F::actionFamily,    "ActionSimpleButton", "Action Button" },
        { F::toggleFamily,    "ToggleSimpleButton", "Toggle Button" },
        { F::momentaryFamily, "ToggleRoundButton",  "Momentary Button" },
        { F::momentaryFamily, "ToggleImageButton",  "Momentary Button" },
        { F::momentaryFamily, "ToggleSimpleButton", "Momentary Button" }
    }};

    const KindDescription& describe (int kind) noexcept
    {
        // A number outside the table, such as -1 or 14, is treated like kind 0, which has no
        // family.
        return juce::isPositiveAndBelow (kind, (int) kinds.size()) ? kinds[(size_t) kind] : kinds[0];
    }

    bool isActionKind (int kind) noexcept
    {
        return XControlButtonComponent::getFamily (kind) == F::actionFamily;
    }

    /** The kind an older file names by its definition; 0 for any other name. */
    int kindFromDefinitionName (const juce::String& name)
    {
        // The order matches kinds 1 to 6 of the table above, because the position plus 1 is
        // returned. The fourth name, toggleButton, therefore gives kind 4. Later kinds have no
        // name here.
        const std::array<const char*, 6> names { Values::actionButton, Values::actionColourButton,
                                                 Values::actionRoundButton, Values::toggleButton,
                                                 Values::toggleColorButton, Values::toggleRoundButton };

        for (size_t i = 0; i < names.size(); ++i)
            if (name == names[i])
                return (int) i + 1;

        return 0;
    }

    juce::String scriptText (const juce::String& text)
    {
        // Line breaks are turned into spaces before the escaping, so that the text stays on one
        // line inside its quotes.
        return XWebScriptText::escapeForScriptString (XUtility::XreplaceNewlinesWithSpaces (text));
    }

    /** The image data is written when there are bytes that no embedded
        resource of the unchanged name stands for. */
    bool isDataSaved (const PanelImage& image)
    {
        return ! image.data.isEmpty() && ! XUtility::XhasNamedResource (image.name);
    }
}

//==============================================================================
XControlButtonComponent::XControlButtonComponent() = default;
XControlButtonComponent::~XControlButtonComponent() = default;

XControlButtonComponent::Family XControlButtonComponent::getFamily (int buttonKind) noexcept
{
    return describe (buttonKind).family;
}

void XControlButtonComponent::resetButtonFields()
{
    // Kind 1 is an action kind, which agrees with the forced sending that XobjectInitialize
    // switches on.
    kind = 1;
    offLabel = {};
    onLabel = {};
    offColour = {};
    offImage.name = {};
    onImage.name = {};
    offImage.sysMark = true;
    onImage.sysMark = true;
    offImage.reloadPending = false;
    onImage.reloadPending = false;
    invert = false;
    // The shortest hold time and a repeat time of 0 are the values that saving leaves out.
    holdTime = minimumHoldTime;
    repeatTime = 0;
}

void XControlButtonComponent::XobjectInitialize()
{
    resetButtonFields();
    XControlBaseComponent::XobjectInitialize();

    // Every press is sent, also when it repeats the value.
    setForceSend (true);
    setAvailable (false);
}

// The base class copies its part before the type is tested, so a target of another type has
// already received the base fields when the error is logged.
void XControlButtonComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XControlBaseComponent::XobjectClone (target, complete);

    auto* other = dynamic_cast<XControlButtonComponent*> (&target);

    if (other == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlButtonComponent::XobjectClone: Invalid object type!");
        return;
    }

    // The kind is copied directly, since changeKind could replace the target's action value and
    // would mark it as modified.
    other->kind = kind;
    other->offLabel = offLabel;
    other->onLabel = onLabel;
    other->offColour = offColour;
    other->offImage = offImage;
    other->onImage = onImage;
    other->invert = invert;
    other->holdTime = holdTime;
    other->repeatTime = repeatTime;
}

//==============================================================================
bool XControlButtonComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    offLabel = XreadText (element, Attributes::buttonText);
    onLabel = XreadText (element, Attributes::buttonOnText);
    offImage.name = XreadText (element, Attributes::buttonImageName);
    onImage.name = XreadText (element, Attributes::buttonOnImageName);
    offColour = XreadText (element, Attributes::buttonOffColour);
    XUtility::decodeMemoryBlockText (XreadText (element, Attributes::buttonImageData), offImage.data);
    XUtility::decodeMemoryBlockText (XreadText (element, Attributes::buttonOnImageData), onImage.data);
    offImage.sysMark = XreadFlag (element, Attributes::imageSys);
    onImage.sysMark = XreadFlag (element, Attributes::onImageSys);

    // With neither label present, the object's name serves as both. A single label is enough to
    // leave the other one empty.
    if (offLabel.isEmpty() && onLabel.isEmpty())
    {
        offLabel = XreadText (element, Attributes::name);
        onLabel = offLabel;
    }

    invert = XreadFlag (element, Attributes::reverse);
    // The default matches XsaveXMLAttribute, which writes no attribute for a hold time at or below
    // the minimum.
    holdTime = XreadInteger (element, Attributes::buttonMinHoldTime, minimumHoldTime);
    repeatTime = XreadInteger (element, Attributes::buttonRepeatTime, 0);
    kind = XreadInteger (element, Attributes::buttonType, 0);
    definitionName = XreadText (element, Attributes::defName);

    // The definition name is consulted when the button type is missing or 0, so a stored type
    // wins. The kind is assigned without changeKind because loading must neither mark the object
    // as modified nor overwrite the action value.
    if (kind == 0 && definitionName.isNotEmpty())
        kind = kindFromDefinitionName (definitionName);

    // Has to follow the two steps above, since the kind is final just here.
    setForceSend (isActionKind (kind));
    return true;
}

void XControlButtonComponent::takeKindFromDefinition()
{
    // A name that stands for no kind gives 0 and leaves the button alone. Unlike loading, this
    // goes through changeKind, so the action value is adjusted and the object is marked as
    // modified.
    if (const auto named = kindFromDefinitionName (XgetDefinitionName()); named != 0)
        changeKind (named);
}

// Values that loading can supply by default are left out of the stream. The kind decides which
// image attributes are written, so a button switched to a kind without images loses its image
// names on saving.
bool XControlButtonComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport,
                                                 bool definitionDetails) const
{
    using XObjectXML::XwriteAttribute;

    // These helpers return true when there is nothing to write, so that a skipped attribute does
    // not end the chain below. False is left for a failed write.
    const auto writeText = [&stream] (bool when, const XObjectXMLKey& key, const juce::String& text)
    {
        return ! when || text.isEmpty() || XObjectXML::writeEncodedAttribute (stream, key, text);
    };

    const auto writeData = [&stream] (bool when, const XObjectXMLKey& key, const PanelImage& image)
    {
        return ! when || ! isDataSaved (image) || XwriteAttribute (stream, key, image.data.toBase64Encoding());
    };

    // A flag is written when it is true; a false one leaves no attribute behind.
    const auto writeFlag = [&stream] (bool when, const XObjectXMLKey& key)
    {
        return ! when || XwriteAttribute (stream, key, Values::trueText);
    };

    const bool offImageKind = isImageKind (kind);
    const bool onImageKind = hasOnImage (kind);

    // The chain stops at the first failed write and returns false, so later attributes are then
    // missing from the stream. The base attributes come first. Kind 0 is not written, which lets
    // loading fall back to the definition name.
    return XControlBaseComponent::XsaveXMLAttribute (stream, definitionExport, definitionDetails)
        && writeText (true, Attributes::buttonText, offLabel)
        && writeText (true, Attributes::buttonOnText, onLabel)
        && writeText (true, Attributes::buttonOffColour, offColour)
        && writeText (offImageKind, Attributes::buttonImageName, offImage.name)
        && writeText (onImageKind, Attributes::buttonOnImageName, onImage.name)
        && writeData (offImageKind, Attributes::buttonImageData, offImage)
        && writeData (onImageKind, Attributes::buttonOnImageData, onImage)
        && writeFlag (offImageKind && offImage.sysMark, Attributes::imageSys)
        && writeFlag (onImageKind && onImage.sysMark, Attributes::onImageSys)
        && (kind == 0 || XwriteAttribute (stream, Attributes::buttonType, kind))
        && writeText (definitionDetails, Attributes::name, onLabel)
        && writeFlag (invert, Attributes::reverse)
        && (holdTime <= minimumHoldTime || XwriteAttribute (stream, Attributes::buttonMinHoldTime, holdTime))
        && (repeatTime <= 0 || XwriteAttribute (stream, Attributes::buttonRepeatTime, repeatTime))
        && (! definitionDetails || definitionName.isEmpty()
            || XwriteAttribute (stream, Attributes::defName, definitionName));
}

//==============================================================================
bool XControlButtonComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XControlBaseComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    const bool locked = areControlRowsLocked (permission1, permission2);
    const auto family = getFamily (kind);
    table.XsetPropertyValue (buttonKindRow, locked, kind);

    // The rows follow what a kind can show: two labels, two images, one image, or a single label.
    // The default covers kinds 0, 1, 2, 3 and 9, whose one text is kept in offLabel.
    switch (kind)
    {
        case 4: case 5: case 6: case 10: case 11: case 13:
            table.XsetPropertyValue (onLabelRow, locked, onLabel);
            table.XsetPropertyValue (offLabelRow, locked, offLabel);
            break;

        case 8: case 12:
            table.XsetPropertyValue (onImageNameRow, locked, onImage.name);
            table.XsetPropertyValue (offImageNameRow, locked, offImage.name);
            break;

        case 7:
            table.XsetPropertyValue (offImageNameRow, locked, offImage.name);
            break;

        default:
            table.XsetPropertyValue (offLabelRow, locked, offLabel);
            break;
    }

    table.XsetPropertyValue (invertRow, locked, invert);

    // An action button sends a fixed value, so this family alone gets a row for it, together with
    // the texts of the parameter's value map.
    if (family == actionFamily)
        fillActionValueRow (table, locked, XgetMapStringList());

    // These are the toggle and momentary kinds without images, except the plain toggle button,
    // kind 4.
    if (kind == 5 || kind == 6 || kind == 10 || kind == 11 || kind == 13)
        table.XsetPropertyValue (offColourRow, locked, offColour);

    // Plain buttons take their look from the theme, not from an object colour.
    if (kind == 1 || kind == 4)
        removeRow (table, objectColourRow);

    if (family == momentaryFamily)
    {
        table.XsetPropertyValue (holdTimeRow, locked, holdTime);
        table.XsetPropertyValue (repeatTimeRow, locked, repeatTime);
    }

    return true;
}

// The base class is offered the change first, and a row it accepts does not reach the switch.
// False means that the row is unknown or that nothing changed.
bool XControlButtonComponent::XsetPropertyValue (int propertyNumber, const juce::var& newValue)
{
    if (XControlBaseComponent::XsetPropertyValue (propertyNumber, newValue))
        return true;

    switch (propertyNumber)
    {
        case actionValueTextRow:
        case actionValueChoiceRow:
            return setActionValueFromRow (propertyNumber, newValue, XgetMapStringList());

        case invertRow:         invert = (bool) newValue; break;
        case onLabelRow:        onLabel = newValue.toString(); break;
        case offLabelRow:       offLabel = newValue.toString(); break;

        case onImageNameRow:
            onImage.setEnteredName (newValue.toString(), ProjectImageFiles::findProjectFolder (*this));
            // The new name does not load the picture here; the flag records that the loading is
            // still to be done.
            onImage.reloadPending = true;
            break;

        case offImageNameRow:
            offImage.setEnteredName (newValue.toString(), ProjectImageFiles::findProjectFolder (*this));
            offImage.reloadPending = true;
            break;

        case offColourRow:
            // DEFAULT is kept as an empty text, which saving leaves out.
            offColour = newValue.toString() == "DEFAULT" ? juce::String() : newValue.toString();
            break;

        case buttonKindRow:
            // Returns directly because changeKind marks the object as modified itself, and does so
            // just when the kind differs.
            return changeKind ((int) newValue);

        case holdTimeRow:
            // The entered number is compared before it is raised to the minimum. An entry below
            // the minimum therefore still counts as a change, even if the stored time ends up the
            // same.
            if ((int) newValue == holdTime)
                return false;

            holdTime = juce::jmax ((int) newValue, minimumHoldTime);
            break;

        case repeatTimeRow:
            if ((int) newValue == repeatTime)
                return false;

            // Stored without a lower limit, but saving writes the repeat time just when it is
            // above 0.
            repeatTime = (int) newValue;
            break;

        default:
            return false;
    }

    // Reached by the cases that leave the switch with break; those that return have dealt with the
    // modified mark on their own path.
    XsetModified (true);
    return true;
}

// Moves the button to another kind and keeps the action value in step. Going from 4 to 1 sets it
// to the minimum and from 1 to 4 sets it to -1, while a change within the action kinds, such as 1
// to 3, keeps it.
bool XControlButtonComponent::changeKind (int newKind)
{
    if (newKind == kind)
        return false;

    // Both answers are taken before kind is overwritten, because the value depends on the
    // direction of the change.
    const bool wasAction = isActionKind (kind);
    const bool willBeAction = isActionKind (newKind);

    if (wasAction && ! willBeAction)
        XsetValueField (-1);
    else if (! wasAction && willBeAction)
        XsetValueField (XgetMinimumValue());

    kind = newKind;
    setForceSend (willBeAction);

    if (willBeAction)
        resetRangeOverrides();

    XsetModified (true);
    return true;
}

//==============================================================================
juce::Result XControlButtonComponent::checkWebExport()
{
    // Other families carry no action value, and without a bound parameter there is no range to
    // test against.
    if (! isActionKind (kind) || ! XhasParameterID())
        return juce::Result::ok();

    const auto actionValue = XgetValueField();
    const auto minimum = XgetMinimumValue(), maximum = XgetMaximumValue();

    if (actionValue >= minimum && actionValue <= maximum)
        return juce::Result::ok();

    const auto& reason = XTextLookup::XgetInstance().XgetMessageText (actionValueOutOfRangeRow);
    // The number and its limits are added to the message: a value of 150 in a range of 0 to 100
    // ends it with 150 [0, 100].
    return juce::Result::fail (reason + juce::String (actionValue) + " [" + juce::String (minimum) + ", "
                               + juce::String (maximum) + "]");
}

bool XControlButtonComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                                 ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    // A press in the browser writes the action value to every bound parameter.
    if (const auto check = checkWebExport(); check.failed())
    {
        // The failure leaves before anything is written, so neither stream holds a half-finished
        // button and no page is recorded for it.
        XUtility::XlogMessageString (XUtility::XlogError, "XControlButtonComponent::XgenerateWebFiles: "
                                                              + getWebObjectName() + ": " + check.getErrorMessage());
        return false;
    }

    const auto& description = describe (kind);
    const auto family = description.family;
    juce::String fields;

    // Kind 7 shows a single picture, so it is handled before the kinds that have a second one for
    // the on state.
    if (kind == 7)
        fields << ",\nimage:\"" << scriptText (offImage.name) << "\"";
    else if (hasOnImage (kind))
        fields << ",\nimage:\"" << scriptText (offImage.name) << "\", onImage:\"" << scriptText (onImage.name) << "\"";

    if (family == actionFamily)
    {
        // The fields start with a comma because the base class ends its own list without one. An
        // action button has one label and the value it sends.
        fields << ",\nobjLabel:\"" << scriptText (offLabel) << "\", actionValue:" << juce::String (XgetValueField()) << "\n";
    }
    else if (family != noFamily)
    {
        // Toggle and momentary buttons have two states and therefore write both labels, the off
        // colour and the reversal instead of an action value.
        fields << ",\nobjLabel:\"" << scriptText (offLabel) << "\", objOnLabel:\"" << scriptText (onLabel)
               << "\", objOffColor:\"" << scriptText (offColour) << "\", reverse:" << (invert ? "true" : "false") << "\n";
    }

    juce::String markup;

    // A button without a family, such as kind 0, gets no markup.
    if (family != noFamily)
    {
        // The element ids are the object's web name plus a suffix, so the script can find the
        // parts of this button; a changed suffix has to be changed there too.
        const auto id = getWebObjectName();
        markup << "   <!-- " << description.markupComment << " -->\n"
               << "   <div class=\"XButtonObject\" id=\"" << id << "_Obj\" >\n"
               << "   <div class=\"XButtonOffMask\" id=\"" << id << "_OffMask\"></div>\n"
               << "   <div class=\"XButtonName\" id=\"" << id << "_Name\"></div>\n"
               << "   <div class=\"XButtonAction\" id=\"" << id << "_Action\"></div>\n"
               << "   <div class=\"XControlOff\" id=\"" << id << "_Off\"></div>\n   </div>\n";
    }

    // The base class's output is handed over as a callback, so writeWebEntry decides when it runs
    // in relation to the entry's own text. The button's fields and markup are passed ready-made.
    return writeWebEntry (pageStream, scriptStream, objectCounter, description.webKind, [&]
    {
        return XControlBaseComponent::XgenerateWebFiles (pageStream, scriptStream, pageMap, pageIndex, objectCounter);
    }, fields, markup);
}

//==============================================================================
bool XControlButtonComponent::XassignPanelImageID (XHalvoranPanelImageConfig& panelImages, int& errorFlag,
                                                   juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    offImage.assignPanelImageID (panelImages, errorFlag, errorText);
    // The second image is handled even if the first one reported a problem. Errors come back
    // through errorFlag and errorText, as the return value is true in either case.
    onImage.assignPanelImageID (panelImages, errorFlag, errorText);
    return true;
}

bool XControlButtonComponent::XloadFirstImage (juce::String& errorText)
{
    // The stored image name is resolved with the project folder, which is looked up anew on each
    // call. XloadFirstImageFile takes a path from the caller instead.
    return offImage.loadImageData (ProjectImageFiles::findProjectFolder (*this), errorText);
}

bool XControlButtonComponent::XloadSecondImage (juce::String& errorText)
{
    return onImage.loadImageData (ProjectImageFiles::findProjectFolder (*this), errorText);
}

bool XControlButtonComponent::XloadFirstImageFile (const juce::String& path, juce::String& errorText)
{
    return offImage.loadImageFile (path, errorText);
}

bool XControlButtonComponent::XloadSecondImageFile (const juce::String& path, juce::String& errorText)
{
    return onImage.loadImageFile (path, errorText);
}

/*
 * Carries the expansion settings and display names of a control through reset, cloning, loading
 * and saving. Each of these also runs the sizable base's own step, and when the base fails to load
 * or save, the fields here are not touched or written. Loading and saving share the same attribute
 * keys, so a new setting has to be added to both, and to resetFields and XobjectClone. The display
 * names also have a route of their own, by which they can be copied, cleared or replaced without
 * the other settings.
 */
#include "model/XExpandableComponent.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Values = XObjectXMLNames::Values;

namespace
{
    // Used by both loading and saving, so a name is looked up under the same number it was written
    // with: index 3 is DYN_NAME_3.
    juce::String displayNameAttribute (int index)
    {
        return XObjectXML::XgetNumberedName (Attributes::dynNamePrefix, index);
    }
}

XExpandableComponent::XExpandableComponent() = default;

//==============================================================================
void XExpandableComponent::resetFields()
{
    hasDisplayNames = false;
    displayNames.clear();
    perInput = false;
    perOutput = false;
    perFrequency = false;
    expandedCopy = false;
    maximumOffset = 0;
    inputMaximum = false;
    outputMaximum = false;
    frequencyMaximum = false;
    inputLabel = false;
    outputLabel = false;
    vertical = false;
    copyOffsetX = 0;
    copyOffsetY = 0;
}

void XExpandableComponent::XobjectInitialize()
{
    // This is where the expanded-copy mark is cleared; loading and cloning leave it as it is.
    resetFields();
    XSizableComponent::XobjectInitialize();
}

void XExpandableComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    // Runs before the type check, so a target that is not expandable still receives the sizable
    // copy.
    XSizableComponent::XobjectClone (target, complete);

    auto* expandable = dynamic_cast<XExpandableComponent*> (&target);

    if (expandable == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XExpandableComponent::XobjectClone: Invalid object type!");
        return;
    }

    // The expanded-copy mark stays the target's: a clone of a copy is a new control.
    expandable->maximumOffset = maximumOffset;
    expandable->inputMaximum = inputMaximum;
    expandable->outputMaximum = outputMaximum;
    expandable->frequencyMaximum = frequencyMaximum;
    expandable->inputLabel = inputLabel;
    expandable->outputLabel = outputLabel;
    expandable->hasDisplayNames = hasDisplayNames;
    expandable->displayNames = displayNames;
    expandable->perInput = perInput;
    expandable->perOutput = perOutput;
    expandable->perFrequency = perFrequency;
    expandable->vertical = vertical;
    expandable->copyOffsetX = copyOffsetX;
    expandable->copyOffsetY = copyOffsetY;
}

bool XExpandableComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    if (! XSizableComponent::XloadXMLAttribute (element))
        return false;

    maximumOffset = XreadInteger (element, Attributes::dynMaxOffset);
    inputMaximum = XreadFlag (element, Attributes::dynInputMax);
    outputMaximum = XreadFlag (element, Attributes::dynOutputMax);
    frequencyMaximum = XreadFlag (element, Attributes::dynFreqMax);
    inputLabel = XreadFlag (element, Attributes::dynInputLabel);
    outputLabel = XreadFlag (element, Attributes::dynOutputLabel);
    // Decides whether the names are read below. They are appended, so entry n matches DYN_NAME_n
    // only if the list was empty before the load, as it is after XobjectInitialize or
    // XclearDynamicDisplayNames.
    hasDisplayNames = XreadFlag (element, Attributes::hasDynName);
    perInput = XreadFlag (element, Attributes::perInput);
    perOutput = XreadFlag (element, Attributes::perOutput);
    perFrequency = XreadFlag (element, Attributes::perFrequency);
    // Any text other than the vertical one counts as horizontal.
    vertical = XreadText (element, Attributes::channelDirection) == Values::vertical;
    copyOffsetX = XreadInteger (element, Attributes::multiXOffset);
    copyOffsetY = XreadInteger (element, Attributes::multiYOffset);

    // Every index is read, so a copy's name keeps its position when an
    // earlier one is empty (and was therefore not saved).
    if (hasDisplayNames)
        for (int index = 0; index <= maxDisplayNameIndex; ++index)
            displayNames.add (XreadText (element, displayNameAttribute (index)));

    return true;
}

bool XExpandableComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    if (! XSizableComponent::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    // An unset flag answers true without writing, so in the chain below false can only mean a
    // failed write.
    const auto writeFlag = [&stream] (const XObjectXMLKey& key, bool flag)
    {
        return ! flag || XwriteAttribute (stream, key, Values::trueText);
    };

    const auto writeNumber = [&stream] (const XObjectXMLKey& key, int value)
    {
        return value == 0 || XwriteAttribute (stream, key, value);
    };

    // The direction is saved only with a per flag; a vertical component without one loses that
    // setting when saved.
    const bool perSomething = perInput || perOutput || perFrequency;

    // The order of the terms is the order of the attributes, and the first failed write skips the
    // rest. A horizontal component with offset 2, perInput and copyOffsetX 40 writes
    // DYN_MAX_OFFSET, PER_INPUT, CHANNEL_DIRECTION and MULTI_X_OFFSET.
    const bool written = writeNumber (Attributes::dynMaxOffset, maximumOffset)
                      && writeFlag (Attributes::dynInputMax, inputMaximum)
                      && writeFlag (Attributes::dynOutputMax, outputMaximum)
                      && writeFlag (Attributes::dynFreqMax, frequencyMaximum)
                      && writeFlag (Attributes::dynInputLabel, inputLabel)
                      && writeFlag (Attributes::dynOutputLabel, outputLabel)
                      && writeFlag (Attributes::hasDynName, hasDisplayNames)
                      && writeFlag (Attributes::perInput, perInput)
                      && writeFlag (Attributes::perOutput, perOutput)
                      && writeFlag (Attributes::perFrequency, perFrequency)
                      && (! perSomething
                          || XwriteAttribute (stream, Attributes::channelDirection,
                                              vertical ? Values::vertical : Values::horizontal))
                      && writeNumber (Attributes::multiXOffset, copyOffsetX)
                      && writeNumber (Attributes::multiYOffset, copyOffsetY);

    if (! written)
        return false;

    if (! hasDisplayNames)
        return true;

    // Names beyond index 256 are not saved, as loading would not look for them: of 300 names the
    // first 257 are written.
    const int count = juce::jmin (displayNames.size(), maxDisplayNameIndex + 1);

    for (int index = 0; index < count; ++index)
    {
        const auto& name = displayNames.getReference (index);

        // Skipping an empty name does not shift the others: "A", "" and "C" are saved as
        // DYN_NAME_0 and DYN_NAME_2. Entities are encoded first because a raw quote or ampersand
        // would break the attribute.
        if (name.isNotEmpty()
            && ! XObjectXML::XwriteNamedAttribute (stream, displayNameAttribute (index), XUtility::XencodeXMLEntities (name)))
            return false;
    }

    return true;
}

//==============================================================================
void XExpandableComponent::XcloneDynamicDisplayNames (XBaseObject& target) const
{
    auto* expandable = dynamic_cast<XExpandableComponent*> (&target);

    if (expandable == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XExpandableComponent::XcloneDynamicDisplayNames: Invalid object type!");
        return;
    }

    // Flag and list travel together, since saving ignores the names when the flag is off.
    expandable->hasDisplayNames = hasDisplayNames;
    expandable->displayNames = displayNames;
}

void XExpandableComponent::XclearDynamicDisplayNames()
{
    // Unlike setting a list, clearing posts no change message.
    hasDisplayNames = false;
    displayNames.clear();
}

void XExpandableComponent::XsetDynamicDisplayNames (const juce::StringArray* names)
{
    hasDisplayNames = true;
    // The list passed in must not be this component's own, which getDynamicDisplayNames hands out
    // by reference: it would be emptied here before it is copied.
    displayNames.clear();

    if (names == nullptr)
        return;

    displayNames = *names;
    // Sent after the copy, so the new names are in place by then; a list with no entries sends it
    // too.
    XComponent::xsendChangeMessage (this);
}

/*
 * Carries one preset's number, name and no-mute flag between memory, copies and XML. Copying, and
 * loading or saving attributes, run the component's part first and then handle these three fields.
 * The number also steers saving: at 200 none of the three is written.
 */
#include "containers/XProjectPreset.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XBoundedAttributes.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;

XProjectPreset::XProjectPreset() = default;

XProjectPreset::~XProjectPreset() = default;

//==============================================================================
void XProjectPreset::XobjectInitialize()
{
    XComponent::XobjectInitialize();
    name.clear();
    presetID = unsetPresetID;
    noMute = true;
}

void XProjectPreset::XobjectClone (XBaseObject& target, bool complete) const
{
    XComponent::XobjectClone (target, complete);

    auto* preset = dynamic_cast<XProjectPreset*> (&target);

    // The component's part has been copied by now, so a target of another class still receives
    // that part before the error is logged.
    if (preset == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XProjectPreset::XobjectClone: Invalid object type!");
        return;
    }

    preset->name = name;
    preset->presetID = presetID;
    preset->noMute = noMute;
}

bool XProjectPreset::XloadXML (const juce::XmlElement& element)
{
    return XloadXMLAttribute (element);
}

bool XProjectPreset::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    if (! XComponent::XloadXMLAttribute (element))
        return false;

    name = XreadText (element, Attributes::name);
    // The name is already stored when the number is refused, so after a false return the preset
    // can hold a new name beside its old flag.
    if (! XBoundedAttributes::readField (element, Attributes::id, noPresetID, presetID, "XProjectPreset::XloadXMLAttribute"))
        return false;

    noMute = XreadFlag (element, Attributes::noMute);
    return true;
}

bool XProjectPreset::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    using namespace XObjectXMLNames;

    return XUtility::writeToStream (stream, Framing::elementStart, Elements::projectPreset)
        && XComponent::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::projectPreset, Framing::endTagEnd);
}

bool XProjectPreset::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    if (! XComponent::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    // A missing ID loads as 200, so this number comes back without being written. A preset never
    // numbered holds 1000, passes this test and is written in full.
    if (presetID == noPresetID)
        return true;

    return XwriteAttribute (stream, Attributes::id, presetID)
        && XObjectXML::writeEncodedAttribute (stream, Attributes::name, name)
        && XwriteAttribute (stream, Attributes::noMute, noMute ? XObjectXMLNames::Values::trueText : XObjectXMLNames::Values::falseText);
}

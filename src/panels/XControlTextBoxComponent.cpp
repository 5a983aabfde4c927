/*
 * Implements four small panel controls that lean on the base control and add little state of their
 * own. Only the first puts anything into a web page: it wraps the base class's fields in a
 * numbered script entry and then writes its markup. The other three report success without output,
 * so they do not stop an export. Attributes are saved only when they differ from what loading
 * yields for an absent one, so leaving them out loses nothing.
 */
#include "panels/XControlTextBoxComponent.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLWriting.h"
#include "panels/XControlMeterComponent.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Values = XObjectXMLNames::Values;

//==============================================================================
XControlTextBoxComponent::XControlTextBoxComponent() = default;
XControlTextBoxComponent::~XControlTextBoxComponent() = default;

void XControlTextBoxComponent::XobjectInitialize()
{
    XControlBaseComponent::XobjectInitialize();
    // Size and availability come after the base call, so that its defaults cannot overwrite them.
    setSize (100, 30);
    setAvailable (false);
}

juce::Point<int> XControlTextBoxComponent::getSmallestSize() const
{
    return { 40, 20 };
}

void XControlTextBoxComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XControlBaseComponent::XobjectClone (target, complete);

    // The class has no fields to copy, so the cast serves only to check the target; the base part
    // is already copied by then.
    if (dynamic_cast<XControlTextBoxComponent*> (&target) == nullptr)
        XUtility::XlogMessage (XUtility::XlogError, "XControlTextBoxComponent::XobjectClone: Invalid object type!");
}

bool XControlTextBoxComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                                  ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    // One call serves both uses below: alone when a stream is missing, and as the middle of the
    // entry otherwise.
    const auto baseFields = [&]
    {
        return XControlBaseComponent::XgenerateWebFiles (pageStream, scriptStream, pageMap, pageIndex, objectCounter);
    };

    // With either stream missing no entry is opened and no number is taken here; the base call
    // alone decides the result.
    if (pageStream == nullptr || scriptStream == nullptr)
        return baseFields();

    // The text box's entry names neither a kind nor an object.
    const int objectNumber = objectCounter++;

    // With the counter at 7 the entry becomes G_objectList[7] and the counter is already 8 when
    // the base fields are written. The first failed write ends the chain, so the markup reaches
    // the page only after the script entry has been closed.
    return XUtility::XwriteStringToStream ("G_objectList[" + juce::String (objectNumber) + "] =\n{\n", *scriptStream)
        && baseFields()
        && XUtility::XwriteStringToStream ("\n};\n", *scriptStream)
        && XUtility::XwriteStringToStream (XControlLedComponent::ledMarkup ("Text Box", getWebObjectName(),
                                                                            XisNonControllable()),
                                           *pageStream);
}

//==============================================================================
XControlCTLTextBoxComponent::XControlCTLTextBoxComponent() = default;
XControlCTLTextBoxComponent::~XControlCTLTextBoxComponent() = default;

void XControlCTLTextBoxComponent::XobjectInitialize()
{
    // The fields are reset here as well as in the class, so an object initialised again starts
    // like a new one.
    textValueType = 0;
    hexConversion = 0;
    XControlBaseComponent::XobjectInitialize();
    setSize (100, 30);
    setAvailable (false);
}

void XControlCTLTextBoxComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XControlBaseComponent::XobjectClone (target, complete);

    auto* other = dynamic_cast<XControlCTLTextBoxComponent*> (&target);

    // Returning here keeps the null pointer from being used by the two assignments below.
    if (other == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlCTLTextBoxComponent::XobjectClone: Invalid object type!");
        return;
    }

    other->textValueType = textValueType;
    other->hexConversion = hexConversion;
}

bool XControlCTLTextBoxComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    // When the base class refuses the element, both fields keep their former values.
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    // The fallback 0 matches the save, which leaves a 0 out: a type of 2 is written and read back,
    // a type of 0 is restored by its absence.
    textValueType = XreadInteger (element, Attributes::textValueType, 0);
    hexConversion = XreadInteger (element, Attributes::hexConversion, 0);
    return true;
}

bool XControlCTLTextBoxComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport,
                                                     bool definitionDetails) const
{
    using XObjectXML::XwriteAttribute;

    // A field at 0 counts as success without a write, so the chain goes on to the next one.
    return XControlBaseComponent::XsaveXMLAttribute (stream, definitionExport, definitionDetails)
        && (textValueType == 0 || XwriteAttribute (stream, Attributes::textValueType, textValueType))
        && (hexConversion == 0 || XwriteAttribute (stream, Attributes::hexConversion, hexConversion));
}

// The counter is left alone too, so the next object takes the number this one would have used and
// the list gets no gap.
bool XControlCTLTextBoxComponent::XgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, ParameterPageMap&, int, int&)
{
    // Web pages have no widget for it; an entry without its head would break the page's script.
    return true;
}

//==============================================================================
XControlCTLTextEditorComponent::XControlCTLTextEditorComponent() = default;
XControlCTLTextEditorComponent::~XControlCTLTextEditorComponent() = default;

void XControlCTLTextEditorComponent::XobjectInitialize()
{
    loadFile = true;
    // No size is set here, unlike in the two text boxes, so it stays whatever the base class
    // gives.
    XControlBaseComponent::XobjectInitialize();
}

juce::Point<int> XControlCTLTextEditorComponent::getSmallestSize() const
{
    return { 200, 200 };
}

void XControlCTLTextEditorComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XControlBaseComponent::XobjectClone (target, complete);

    auto* other = dynamic_cast<XControlCTLTextEditorComponent*> (&target);

    if (other == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlCTLTextEditorComponent::XobjectClone: Invalid object type!");
        return;
    }

    other->loadFile = loadFile;
}

bool XControlCTLTextEditorComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    // This replaces the true set by initialisation even when the attribute is absent, which is how
    // a cleared flag survives saving and loading.
    loadFile = XDefinitionAttributes::XreadFlag (element, Attributes::loadFile);
    return true;
}

bool XControlCTLTextEditorComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport,
                                                        bool definitionDetails) const
{
    // Only the set flag is written; a cleared one is expressed by leaving the attribute out.
    return XControlBaseComponent::XsaveXMLAttribute (stream, definitionExport, definitionDetails)
        && (! loadFile || XObjectXML::XwriteAttribute (stream, Attributes::loadFile, Values::trueText));
}

bool XControlCTLTextEditorComponent::XgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, ParameterPageMap&, int, int&)
{
    // As the CTL text box: no web widget, so no entry.
    return true;
}

//==============================================================================
XControlPresetUpdateComponent::XControlPresetUpdateComponent() = default;
// With no fields of its own, this class leaves initialising, cloning, loading and saving entirely
// to the base control.
XControlPresetUpdateComponent::~XControlPresetUpdateComponent() = default;

// The override is needed even though it does nothing: without it the base version would run for
// this button.
bool XControlPresetUpdateComponent::XgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, ParameterPageMap&, int, int&)
{
    // Presets are updated from the editors, not from web pages.
    return true;
}

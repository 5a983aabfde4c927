/*
 * Keeps a preset number and name on top of the base control, saves and loads them, and writes them
 * into the exported web page. Initialisation looks up the enclosing project and registers the
 * button with its preset list; from then on a change of the list refreshes the name, until the
 * destructor or the end of the list breaks the link. The number is the lasting reference, while
 * the name is a copy that each change of the list overwrites.
 */
#include "panels/XControlPresetButtonComponent.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlText.h"
#include "model/XBoundedAttributes.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"
#include "model/XWebScriptText.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    enum Row
    {
        maximumRow = 23,
        minimumRow = 24,
        stepRow = 25
    };

    /** The message: "The control is not bound to a parameter." */
    constexpr int notBoundRow = 451;
}

//==============================================================================
XControlPresetButtonComponent::XControlPresetButtonComponent() = default;

XControlPresetButtonComponent::~XControlPresetButtonComponent()
{
    // Passing null only unregisters, so the list is not left with a pointer to a button that is
    // gone.
    listenTo (nullptr);
}

void XControlPresetButtonComponent::listenTo (XProjectPresetContainer* list)
{
    // Initialising again with the same list stops here, so the button is not registered a second
    // time.
    if (list == presetList)
        return;

    if (presetList != nullptr)
    {
        // Both registrations are undone while presetList still points to the old list, that is,
        // before it is overwritten below.
        presetList->XremovePresetListener (this);
        presetList->XremoveComponentDestroyedListener (this);
    }

    presetList = list;
    presetListIdentity = list;

    if (presetList != nullptr)
    {
        presetList->XaddPresetListener (this);
        presetList->XaddComponentDestroyedListener (this);
    }
}

// Comparing with the stored identity avoids converting a pointer to a list that is already being
// destroyed. Both pointers are cleared without a call to the list, so the later listenTo (nullptr)
// in the destructor returns at once.
void XControlPresetButtonComponent::XcomponentDestroyed (XComponent* component)
{
    // The list is going with its project; only its identity may be used now.
    if (presetList != nullptr && component == presetListIdentity)
    {
        presetList = nullptr;
        presetListIdentity = nullptr;
    }

    XControlBaseComponent::XcomponentDestroyed (component);
}

juce::Point<int> XControlPresetButtonComponent::getSmallestSize() const
{
    return { 30, 20 };
}

void XControlPresetButtonComponent::XobjectInitialize()
{
    presetName = {};
    presetNumber = noPreset;

    XControlBaseComponent::XobjectInitialize();
    setSize (80, 40);
    setAvailable (false);

    // The same number is sent again on every press.
    setForceSend (true);

    // Outside a project nothing is registered here. A null preset list is accepted as well:
    // listenTo then drops the old link and stays without one.
    if (auto* project = dynamic_cast<XProjectContainer*> (XfindProjectContainer()))
        listenTo (project->XgetPresetContainer());
}

void XControlPresetButtonComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XControlBaseComponent::XobjectClone (target, complete);

    // The base part is already copied at this point, so a target of another class has received
    // that much and only lacks the preset.
    auto* other = dynamic_cast<XControlPresetButtonComponent*> (&target);

    if (other == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlPresetButtonComponent::XobjectClone: Invalid object type!");
        return;
    }

    // The link to the preset list is not copied; the target keeps whatever registration it has.
    other->presetName = presetName;
    other->presetNumber = presetNumber;
}

//==============================================================================
bool XControlPresetButtonComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    // The name read here stands until the next XpresetsChanged looks it up again by number.
    presetName = XreadText (element, Attributes::presetName);
    return XBoundedAttributes::readField (element, Attributes::presetId, noPreset, presetNumber,
                                          "XControlPresetButtonComponent::XloadXMLAttribute");
}

bool XControlPresetButtonComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport,
                                                       bool definitionDetails) const
{
    using XObjectXML::XwriteAttribute;

    // The chain stops at the first failed write. An empty name counts as success, so preset 12
    // without a name adds just its number after the base attributes.
    return XControlBaseComponent::XsaveXMLAttribute (stream, definitionExport, definitionDetails)
        && (presetName.isEmpty()
            || XObjectXML::writeEncodedAttribute (stream, Attributes::presetName, presetName))
        && XwriteAttribute (stream, Attributes::presetId, presetNumber);
}

bool XControlPresetButtonComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XControlBaseComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    // The number, not a range, is what the button sends.
    for (int row : { maximumRow, minimumRow, stepRow })
        removeRow (table, row);

    return true;
}

//==============================================================================
void XControlPresetButtonComponent::XpresetsChanged (XProjectPresetContainer* container)
{
    // The number stays as it is even when the container is null; only the name is emptied then.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    presetName = container != nullptr ? container->XgetPresetName (presetNumber) : juce::String();
    XComponent::xsendChangeMessage (this);
}

//==============================================================================
juce::Result XControlPresetButtonComponent::checkWebExport()
{
    if (XhasParameterID())
        return juce::Result::ok();

    return juce::Result::fail (XTextLookup::XgetInstance().XgetMessageText (notBoundRow));
}

bool XControlPresetButtonComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                                       ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    juce::String fields (",\n");
    const auto& keys = getAllDeviceKeys();

    // With the flag set but no keys, the device part is left out. Two keys with the texts A and B
    // give toAllDevice:true, deviceList:[A, B].
    if (isToAllDevices() && ! keys.isEmpty())
    {
        juce::StringArray deviceTexts;

        for (auto key : keys)
            deviceTexts.add (deviceKeyText (key));

        fields << "toAllDevice:true, deviceList:[" << deviceTexts.joinIntoString (", ") << "],\n";
    }

    // The name lands between double quotes in the script, so it is escaped first; a quote inside
    // it could otherwise end the string early.
    fields << "presetID:" << juce::String (presetNumber) << ", presetNameString:\""
           << XWebScriptText::escapeForScriptString (presetName) << "\"\n";

    // The four element ids share the object name as their prefix, which keeps buttons with
    // different names apart on one page.
    const auto id = getWebObjectName();
    juce::String markup;
    markup << "   <!-- Preset Button -->\n"
           << "   <div class=\"XPresetObject\" id=\"" << id << "_Obj\" >\n"
           << "   <div class=\"XPresetNumber\" id=\"" << id << "_Number\"></div>\n"
           << "   <div class=\"XPresetName\" id=\"" << id << "_Name\"></div>\n"
           << "   <div class=\"XPresetAction\" id=\"" << id << "_Action\"></div>\n   </div>\n";

    return writeWebEntry (pageStream, scriptStream, objectCounter, "PresetButton", [&]
    {
        // The class name in the call is needed: a plain virtual call would enter this override
        // again without end.
        if (! XControlBaseComponent::XgenerateWebFiles (pageStream, scriptStream, pageMap, pageIndex, objectCounter))
            return false;

        // A button that recalls nothing abandons the page.
        if (const auto check = checkWebExport(); check.failed())
        {
            XUtility::XlogMessageString (XUtility::XlogError, "XControlPresetButtonComponent::XgenerateWebFiles: "
                                                                  + getWebObjectName() + ": " + check.getErrorMessage());
            return false;
        }

        return true;
    }, fields, markup);
}

/*
 * Keeps a component's name in step with its container's unique-name table and passes it on to XML,
 * the property table, the DXF drawing, the bill of material and the web script. A property edit
 * runs through XsetPropertyValue to XreplaceName, which swaps the names in the table before
 * storing the new one. Initialising, cloning, loading and XsetName write the name directly and
 * leave the table alone, so their callers have to bring it in line. The load, save, property list,
 * drawing and web steps run the XSizableComponent version first and stop when it fails.
 */
#include "model/XNamedComponent.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextChecks.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlText.h"
#include "model/XComponentContainer.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"
#include "model/XUniqueName.h"
#include "model/XWebScriptText.h"

namespace
{
    constexpr int nameRow = 1;

    constexpr int emptyNameMessageRow = 90;
    constexpr int nameUsedMessageRow = 155;
    constexpr int nameTooLongMessageRow = 458;

    constexpr int nameBarHeight = 15;
    constexpr juce::uint16 nameBarCornerRadius = 4;

    // Keeps the lower 24 bits: 0xFF102030 becomes 0x00102030.
    juce::uint32 withoutAlpha (int argb) noexcept
    {
        return (juce::uint32) argb & 0x00FFFFFFu;
    }

    void logReplaceName (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XNamedComponent::XreplaceName: " + text);
    }
}

XNamedComponent::XNamedComponent() = default;

//==============================================================================
void XNamedComponent::XobjectInitialize()
{
    name = initialName;
    XSizableComponent::XobjectInitialize();
}

void XNamedComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    // Runs before the type check, so a target without a name still gets the sizable part before
    // the error is logged.
    XSizableComponent::XobjectClone (target, complete);

    auto* named = dynamic_cast<XNamedComponent*> (&target);

    if (named == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XNamedComponent::XobjectClone: Invalid object type!");
        return;
    }

    named->name = name;
}

bool XNamedComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XSizableComponent::XloadXMLAttribute (element))
        return false;

    name = XDefinitionAttributes::XreadText (element, XObjectXMLNames::Attributes::name);
    return true;
}

bool XNamedComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    if (! XSizableComponent::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    // An empty name writes nothing and counts as success; otherwise the result is that of the
    // write.
    return name.isEmpty()
        || XObjectXML::writeEncodedAttribute (stream, XObjectXMLNames::Attributes::name, name);
}

bool XNamedComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XSizableComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    table.XsetPropertyValue (nameRow, ! permission1 || ! permission2 || ! XisEditable(), name);
    return true;
}

bool XNamedComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    if (XSizableComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    if (propertyNumber != nameRow)
        return false;

    const auto newName = value.toString();

    if (newName == name)
        return false;

    // Tested here because XreplaceName has no check of its own for an empty name.
    if (newName.isEmpty())
    {
        XshowOkCancelWarningBox (XTextLookup::XgetInstance().XgetMessageText (emptyNameMessageRow));
        return false;
    }

    if (! XreplaceName (newName))
    {
        // XreplaceName answers just false, so the reason is worked out afterwards: a name that
        // does not fit gets the length message, and any other refusal, a missing container
        // included, gets the name-used message.
        XshowOkCancelWarningBox (XTextLookup::XgetInstance().XgetMessageText (fitsContainer (newName) ? nameUsedMessageRow
                                                                                                     : nameTooLongMessageRow));
        return false;
    }

    XsetModified (true);
    return true;
}

bool XNamedComponent::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                            int& handleCounter, juce::uint32)
{
    if (! XSizableComponent::XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour))
        return false;

    // Such a component has no box of its own to carry a name bar, so the base drawing is the
    // complete result.
    if (drawsOnlyChildren())
        return true;

    // DXF y grows upwards and component y downwards, hence the subtraction. With origin (0, 1000)
    // and a component at (20, 50) that is 100 wide, left is 23, top is 948 and the bar is 94 wide,
    // which leaves 3 units free on each side.
    const int left = origin.x + getX() + 3;
    const int top = origin.y - getY() - 2;
    const int barWidth = getWidth() - 6;

    if (! XUtility::XwriteDXFRectangleHatch (dxf, handleCounter, left, top, barWidth, nameBarHeight, nameBarCornerRadius,
                                             withoutAlpha (XUtility::XgetColourFromName (getComponentColour()))))
        return false;

    return XUtility::XwriteDXFMText (dxf, handleCounter, name, barWidth, nameBarHeight, (float) (getFontSize() / 2), 5,
                                     withoutAlpha (XUtility::XgetColourFromName (getTextColour())), left, top);
}

void XNamedComponent::XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                                    juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                                    int& equipmentCounter, int& cableCounter)
{
    if (item == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XNamedComponent::XfillBOMList: null bomData");
        return;
    }

    // Set before the base call, which takes the item by reference and may move it into the list;
    // afterwards item could be null.
    item->name.set (name);
    XComponent::XfillBOMList (item, add, added, list, asEquipment, equipmentCounter, cableCounter);
}

bool XNamedComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                         ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    if (! XSizableComponent::XgenerateWebFiles (pageStream, scriptStream, pageMap, pageIndex, objectCounter))
        return false;

    // Line breaks become blanks before the escaping, so the label stays on one line of the script
    // and the escaping works on the final text.
    const auto label = XWebScriptText::escapeForScriptString (XUtility::XreplaceNewlinesWithSpaces (name));
    // The trailing comma leaves the script entry open for more properties. scriptStream is
    // dereferenced, so it must not be null here.
    XUtility::XwriteStringToStream ("objLabel:\"" + label + "\",\n", *scriptStream);
    return true;
}

//==============================================================================
bool XNamedComponent::XreplaceName (const juce::String& newName)
{
    // Comes before the container lookup, so an unchanged name is accepted even for a component
    // without a container.
    if (newName == name)
        return true;

    auto* container = dynamic_cast<XComponentContainer*> (XgetParentObject());

    if (container == nullptr)
    {
        logReplaceName ("Error container is null");
        return false;
    }

    auto* table = container->getUniqueNameTable();

    // A container without a table sets no rule, so the name is then stored as it is, duplicates
    // included.
    if (table != nullptr)
    {
        if (! table->XisNameFree (newName))
        {
            logReplaceName ("Cannot use name :" + newName + " in container");
            return false;
        }

        table->XaddName (newName);

        // The old name is missing when component and table have drifted apart, for instance after
        // XsetName. If the component is called Pump but the table has no Pump, the Valve just
        // added is removed again and the rename is refused.
        if (! table->XisNameUsed (name))
        {
            // Leave the table as it was: the component keeps its old name.
            table->XremoveName (newName);
            logReplaceName ("Cannot release name :" + name + " in container");
            return false;
        }

        // Renaming Pump to Valve leaves Valve in the table and frees Pump for a sibling.
        table->XremoveName (name);
    }

    name = newName;
    return true;
}

// Without a container or a table there is no length limit, so the answer is true.
// XsetPropertyValue uses this just to choose its warning.
bool XNamedComponent::fitsContainer (const juce::String& newName) const
{
    auto* container = dynamic_cast<XComponentContainer*> (XgetParentObject());
    auto* table = container != nullptr ? container->getUniqueNameTable() : nullptr;
    return table == nullptr || table->XdoesNameFit (newName);
}

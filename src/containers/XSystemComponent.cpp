/*
 * Adds to a module with connectors what a piece of equipment needs: its own XML element,
 * manufacturer and model texts, and an icon in the drawing. Each override hands the main work to a
 * base class and adds its part before or after it. The two texts come from the same getters for
 * the property table and the bill of material, so both show the same values.
 */
#include "containers/XSystemComponent.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XObjectDefinition.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLNames.h"
#include "model/XSharedConstantTables.h"

namespace Elements = XObjectXMLNames::Elements;
namespace Framing = XObjectXMLNames::Framing;

namespace
{
    constexpr int manufacturerRow = 20;
    constexpr int modelRow = 42;

    // The icon sits below the name bar, inside the box.
    constexpr int iconInset = 3;
    // Measured down from the top edge, whereas iconInset is measured from the left edge.
    constexpr int iconDrop = 19;
    constexpr int iconNarrowing = 4;
}

XSystemComponent::XSystemComponent() = default;

void XSystemComponent::XobjectInitialize()
{
    // The inherited reset runs first, so the names set next are the ones that remain.
    XModuleConnectivityComponent::XobjectInitialize();
    setIOElementNames (XSharedConstants::XgetSystemComponentIOElementNames());
}

bool XSystemComponent::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return XUtility::writeToStream (stream, Framing::elementStart, Elements::component)
        && XModuleConnectivityComponent::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::component, Framing::endTagEnd);
}

bool XSystemComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    // The inherited rows go in first, and if they fail neither text is written. The second
    // argument of the calls below is the read-only flag, hence the negated permission; permission2
    // matters only to the base class.
    if (! XModuleConnectivityComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    table.XsetPropertyValue (manufacturerRow, ! permission1, getManufacturerText());
    table.XsetPropertyValue (modelRow, ! permission1, getModelText());
    return true;
}

bool XSystemComponent::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                             int& handleCounter, juce::uint32)
{
    // This names XNamedComponent directly, so an export added to XModuleConnectivityComponent
    // would not run for these components. The caller's colour is ignored.
    if (! XNamedComponent::XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour))
        return false;

    auto* library = dynamic_cast<XDragableDefinition*> (XgetDefinition());
    auto& icon = XUtility::XfindOrAddDXFImageDef (library != nullptr ? library->XgetImage() : juce::String(),
                                                  handleCounter);

    // Y grows upwards in the drawing but downwards on screen, so getY() is subtracted. With origin
    // (0, 1000) and a box at (50, 40) that is 100 wide, the icon goes to x 53, y 941 and is 96
    // wide, leaving 1 unit at the right.
    return XUtility::XwriteDXFImage (dxf, handleCounter, getWidth() - iconNarrowing, icon,
                                     origin.x + getX() + iconInset, origin.y - getY() - iconDrop);
}

void XSystemComponent::XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                                     juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                                     int& equipmentCounter, int& cableCounter)
{
    if (item == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSystemComponent::XfillBOMList: null bomData");
        return;
    }

    // Both texts are set before the base call, which receives the owning pointer by reference and
    // may take the entry; item must not be relied on after it.
    item->manufacturer.set (getManufacturerText());
    item->model.set (getModelText());
    XModuleConnectivityComponent::XfillBOMList (item, add, added, list, asEquipment, equipmentCounter, cableCounter);
}

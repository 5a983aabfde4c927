/*
 * Adds to a compilable module the knowledge of which of its first points stand for real physical
 * IO, and ties its point labels to the physical side. The schematic sets a count through
 * setActivePhysicalCount; the drawing export and the two count getters read it, and a reset clears
 * it. A label change passes XvalidateIOPointLabel for the check and XsyncIOPointLabel for the
 * mirroring, which goes through the parent schematic and not straight to the linked point.
 */
#include "schematic/XDSPIOModuleComponent.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XIO.h"
#include "model/XObjectPropertyTable.h"
#include "schematic/DantePointLabels.h"

namespace
{
    constexpr int dantePointType = 2;

    constexpr juce::uint32 activeFrameColour = 0x6F6F6F;
    constexpr juce::uint32 activeTextColour = 0x000000;
    constexpr int activeTextHeight = 10;
    constexpr int frameInset = 16;
    constexpr int rowHeight = 10;
    const char* const activeText = "Active Physical IO";
}

XDSPIOModuleComponent::XDSPIOModuleComponent (int pointType)
    : physicalPointType (pointType)
{
}

void XDSPIOModuleComponent::XobjectInitialize()
{
    // After a reset no point counts as physical until setActivePhysicalCount is called again.
    activeInputs = 0;
    activeOutputs = 0;
    XDSPCompilableComponent::XobjectInitialize();
}

void XDSPIOModuleComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XDSPCompilableComponent::XobjectClone (target, complete);

    auto* module = dynamic_cast<XDSPIOModuleComponent*> (&target);

    // The base copy has already run here, so a target of another type keeps that part and only
    // misses the counts.
    if (module == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDSPIOModuleComponent::XobjectClone: Invalid object type!");
        return;
    }

    module->activeInputs = activeInputs;
    module->activeOutputs = activeOutputs;
}

bool XDSPIOModuleComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDSPCompilableComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    // A compact device's IO modules have the channels of the device: nothing to choose.
    if (XgetDSPType() == 0)
        for (auto row : { inputChannelsRow, outputChannelsRow })
            if (auto* entry = table.XgetEntry (row))
                entry->Xreset();

    return true;
}

bool XDSPIOModuleComponent::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                                  juce::Point<int> extent, int& handleCounter, juce::uint32 colour)
{
    if (! XDSPCompilableComponent::XexportDXFWithColour (dxf, origin, extent, handleCounter, colour))
        return false;

    // A module normally has one of the two counts set, so the larger one gives the number of rows
    // to frame.
    const int activeRows = juce::jmax (activeInputs, activeOutputs);

    if (activeRows <= 0)
        return true;

    // Component y grows downwards and drawing y upwards, hence the minus: with origin (100, 500) a
    // module at (20, 30) has its top left corner at (120, 470).
    const int left = origin.x + getX();
    const int top = origin.y - getY();

    // For a module 120 wide with 3 active rows, the frame starts 16 in from the left and 10 below
    // the top, and measures 88 by 29.
    if (! XUtility::XwriteDXFMText (dxf, handleCounter, activeText, getWidth(), activeTextHeight,
                                    (float) activeTextHeight / 2.0f, 4, activeTextColour, left, top)
        || ! XUtility::XwriteDXFRectangleHatch (dxf, handleCounter, left + frameInset, top - activeTextHeight,
                                                getWidth() - 2 * frameInset, rowHeight * activeRows - 1, 0,
                                                activeFrameColour))
        return false;

    const auto mark = [] (const juce::OwnedArray<XIO>& points, int count)
    {
        // The count comes from the schematic and may exceed the points the module has: with 8
        // active and 4 points, 4 are marked.
        for (int i = 0; i < juce::jmin (count, points.size()); ++i)
            if (auto* point = points.getUnchecked (i))
                point->setLabelColour ((int) activePointLabelColour);
    };

    mark (getInputPoints(), activeInputs);
    mark (getOutputPoints(), activeOutputs);
    return true;
}

bool XDSPIOModuleComponent::XisRemovable()  { return false; }
bool XDSPIOModuleComponent::XisCopyable()   { return false; }

bool XDSPIOModuleComponent::XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                                   const juce::String& label, juce::String& errorText)
{
    // The Dante rule runs before the general check and only for a point found among this module's
    // own inputs; all others go straight to the base.
    if (physicalPointType == dantePointType && origin != nullptr && origin->getDirection() == XIO::input
        && getInputPoints().contains (origin))
        if (! DantePointLabels::isAcceptable (*this, *origin, label, errorText))
            return false;

    return XDSPCompilableComponent::XvalidateIOPointLabel (propagate, origin, originatingPoint, label, errorText);
}

bool XDSPIOModuleComponent::XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                               const juce::String& label)
{
    if (origin == nullptr || origin->getDirection() == XIO::inOut)
        return true;

    // The physical point this one is linked to faces the other way.
    XIO physicalSide;
    // This local point only describes the one to look for. It carries the label as it is now,
    // while the new text travels separately in the call below, and it lives no longer than that
    // call.
    physicalSide.setPointType (physicalPointType);
    physicalSide.setDirection (origin->getDirection() == XIO::input ? XIO::output : XIO::input);
    physicalSide.setNumber (origin->getNumber());
    physicalSide.setGroupType (origin->getGroupType());
    physicalSide.setGroupIndex (origin->getGroupIndex());
    physicalSide.XsetBaseLabel (origin->getBaseLabel());
    physicalSide.xsetLabel (origin->getLabel());

    if (auto* schematic = getParentComponent())
        schematic->XsetIOPointLabel (propagate, &physicalSide, originatingPoint, 0, label);

    return true;
}

int XDSPIOModuleComponent::XgetActivePhysicalInputCount() const    { return activeInputs; }
int XDSPIOModuleComponent::XgetActivePhysicalOutputCount() const   { return activeOutputs; }

void XDSPIOModuleComponent::setActivePhysicalCount (int count)
{
    auto* moduleDefinition = getDSPModuleDefinition();

    // A source module offers physical inputs on its output points, so the count belongs to the
    // outputs. A module without a definition is treated as a non-source.
    if (moduleDefinition != nullptr && moduleDefinition->XisSignalSource())
        activeOutputs = count;
    else
        activeInputs = count;

    xsendChangeMessage (this);
}

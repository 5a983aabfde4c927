/*
 * Answers questions about a DSP device's modules, presets, third-party controls and point labels
 * by passing them on to its schematics. Lookups by module identifier and label mirroring use the
 * first child alone, while the preset and control calls walk the schematics in child order. The
 * name registry and the entry count are handed by reference from schematic to schematic, so a
 * later one works with what the earlier ones left there. Labels travel between device and
 * schematic by type, direction and ordinal instead of by pointer.
 */
#include "devices/DSPDeviceServices.h"

#include "compile/XSchematicContainer.h"
#include "containers/XBaseDevice.h"
#include "containers/DravikDSPUnit.h"
#include "containers/XProjectContainer.h"
#include "model/XConnectivityComponent.h"
#include "model/XIO.h"
#include "model/XNamedComponent.h"
#include "schematic/XDSPModuleComponent.h"

DSPDeviceServices::DSPDeviceServices (XBaseDevice& device, XNamedComponent& namedDevice)
    : serviceDevice (device), serviceNamedDevice (namedDevice)
{
}

DSPDeviceServices::~DSPDeviceServices() = default;

juce::Array<XSchematicContainer*> DSPDeviceServices::getSchematics() const
{
    juce::Array<XSchematicContainer*> schematics;

    int index = 0;

    // XgetNextChild moves the index on by itself and ends the loop with null. Children of other
    // classes are passed over, so a schematic, another object and a schematic give two entries.
    // The array is a snapshot of plain pointers and owns nothing.
    while (auto* child = serviceDevice.XgetNextChild (index))
        if (auto* schematic = dynamic_cast<XSchematicContainer*> (child))
            schematics.add (schematic);

    return schematics;
}

XSchematicContainer* DSPDeviceServices::getFirstSchematic() const
{
    // Just the child at index 0 is looked at. A schematic that stands behind another kind of child
    // is listed by getSchematics() but gives null here.
    int index = 0;
    return dynamic_cast<XSchematicContainer*> (serviceDevice.XgetNextChild (index));
}

//==============================================================================
juce::String DSPDeviceServices::XgetModuleName (juce::uint16 moduleComponentID)
{
    if (auto* schematic = getFirstSchematic())
        return schematic->XgetChildName (moduleComponentID);

    return {};
}

juce::String DSPDeviceServices::XgetParameterName (juce::uint16 moduleComponentID, int parameterNumber)
{
    // A cast of null gives null, so a missing child and a child that is no DSP module both end in
    // the empty string.
    if (auto* schematic = getFirstSchematic())
        if (auto* module = dynamic_cast<XDSPModuleComponent*> (schematic->XgetChildByComponentID (moduleComponentID)))
            return module->XgetParameterName (parameterNumber);

    return {};
}

void DSPDeviceServices::XgetParameterRange (juce::uint16 moduleComponentID, int parameterNumber, double& maximum,
                                            double& minimum, int& rawMaximum, int& rawMinimum, juce::String& unit)
{
    // Without a matching module the outputs keep what the caller put in them, and nothing reports
    // this, so the caller has to set usable values first.
    if (auto* schematic = getFirstSchematic())
        if (auto* module = dynamic_cast<XDSPModuleComponent*> (schematic->XgetChildByComponentID (moduleComponentID)))
            module->XgetParameterRange (parameterNumber, maximum, minimum, rawMaximum, rawMinimum, unit);
}

//==============================================================================
bool DSPDeviceServices::recallPresetOnDevice (int presetNumber, PresetRecall::Answer::Ptr answer)
{
    // The cast gives null both for an unmapped device and for a unit of another class, so both
    // take the way out below and the answer is not passed on.
    if (auto* unit = dynamic_cast<DravikDSPUnit*> (serviceDevice.getMappedPhysicalDevice()))
        return unit->XrecallDravikPreset (presetNumber, std::move (answer));

    return true;
}

bool DSPDeviceServices::recallPreset (int presetNumber, PresetRecall& recall)
{
    auto* mapped = serviceDevice.getMappedPhysicalDevice();
    // The short circuit matters: ask is called just when a device is mapped, so no answer is
    // requested under a name that does not exist. The call is virtual and reaches a device's own
    // way of recalling.
    return mapped == nullptr || recallPresetOnDevice (presetNumber, recall.ask (mapped->XgetDeviceName()));
}

bool DSPDeviceServices::XapplyPreset (int presetNumber)
{
    for (auto* schematic : getSchematics())
        schematic->XapplyPreset (presetNumber);

    return true;
}

bool DSPDeviceServices::XhasModulePreset (int presetNumber)
{
    // The walk stops at the first schematic that has the preset; a device without schematics
    // answers false.
    for (auto* schematic : getSchematics())
        if (schematic->XhasModulePreset (presetNumber))
            return true;

    return false;
}

bool DSPDeviceServices::XhasModule3rdPartyControls()
{
    for (auto* schematic : getSchematics())
        if (schematic->XhasModule3rdPartyControls())
            return true;

    return false;
}

bool DSPDeviceServices::XsetCurrentValueToPreset (int presetNumber)
{
    // The first refusal ends the walk without undoing anything: if the second of three schematics
    // refuses, the first keeps its change and the third is not asked. With no schematics the
    // answer is true.
    for (auto* schematic : getSchematics())
        if (! schematic->XsetCurrentValueToPreset (presetNumber))
            return false;

    return true;
}

bool DSPDeviceServices::XcopyPreset (int sourcePresetNumber, int targetPresetNumber)
{
    for (auto* schematic : getSchematics())
        if (! schematic->XcopyPreset (sourcePresetNumber, targetPresetNumber))
            return false;

    return true;
}

bool DSPDeviceServices::XremoveModulePresets (int presetNumber)
{
    for (auto* schematic : getSchematics())
        schematic->XremoveModulePresets (presetNumber);

    return true;
}

//==============================================================================
bool DSPDeviceServices::XisModule3rdPartyControlNameFree (const juce::String& name)
{
    // Answered from the registry without asking the modules, so it is only as current as the last
    // rebuild, settling, add or remove.
    return ! thirdPartyControlNames.XisNameUsed (name);
}

// The count is handed on and not reset here, so a caller that wants a total has to pass 0, as
// rebuildThirdPartyControlState() does.
void DSPDeviceServices::XcountModule3rdPartyControls (int& count)
{
    for (auto* schematic : getSchematics())
        schematic->XcountModule3rdPartyControls (count);
}

void DSPDeviceServices::XcollectModule3rdPartyControlNames()
{
    // Cleared first, since names of modules that are gone would otherwise stay taken. The entry
    // count is not touched here.
    thirdPartyControlNames.XclearNames();

    for (auto* schematic : getSchematics())
        schematic->XcollectModule3rdPartyControlNames (thirdPartyControlNames);
}

void DSPDeviceServices::XcollectModule3rdPartyControlList (juce::Array<XDSP3rdPartyControlEntry*>& list)
{
    // One counter serves the whole walk: it starts at 0 for each call and is handed on by
    // reference, so it does not restart at the second schematic. The list is not cleared here.
    int runningCounter = 0;
    const auto deviceID = serviceDevice.XgetComponentID();
    const auto deviceName = serviceNamedDevice.XgetName();

    for (auto* schematic : getSchematics())
        schematic->XcollectModule3rdPartyControlList (list, runningCounter, deviceID, deviceName);
}

void DSPDeviceServices::XcollectPresetParameterList (juce::Array<XModulePresetValue*>& list, int presetNumber)
{
    const auto deviceName = serviceNamedDevice.XgetName();

    for (auto* schematic : getSchematics())
        schematic->XcollectPresetParameterList (list, presetNumber, deviceName);
}

int DSPDeviceServices::XgetModule3rdPartyControlCount()
{
    return thirdPartyControlCount;
}

bool DSPDeviceServices::XaddModule3rdPartyControl (int entryKey, juce::uint16 moduleComponentID,
                                                   const juce::String& name)
{
    // The walk does not end at a schematic that accepts; it goes on until one refuses or none is
    // left. Registry and count are passed along so that the schematic can update them with its
    // entry.
    for (auto* schematic : getSchematics())
        if (! schematic->XaddModule3rdPartyControl (entryKey, moduleComponentID, name, thirdPartyControlNames,
                                                    thirdPartyControlCount))
            return false;

    return true;
}

bool DSPDeviceServices::XremoveModule3rdPartyControl (int entryKey, juce::uint16 moduleComponentID)
{
    for (auto* schematic : getSchematics())
        if (! schematic->XremoveModule3rdPartyControl (entryKey, moduleComponentID, thirdPartyControlNames,
                                                       thirdPartyControlCount))
            return false;

    return true;
}

void DSPDeviceServices::settleThirdPartyControlNames()
{
    // Both start from nothing and are filled again schematic by schematic, so child order decides:
    // a name registered by an earlier schematic is already taken when a later one settles its own.
    thirdPartyControlNames.XclearNames();
    thirdPartyControlCount = 0;

    for (auto* schematic : getSchematics())
        schematic->settleModule3rdPartyControlNames (thirdPartyControlNames, thirdPartyControlCount);
}

void DSPDeviceServices::rebuildThirdPartyControlState()
{
    // The counting walk works on the value it is given, so without this reset a second rebuild
    // would start from the old total.
    thirdPartyControlCount = 0;
    XcountModule3rdPartyControls (thirdPartyControlCount);
    XcollectModule3rdPartyControlNames();
}

//==============================================================================
void DSPDeviceServices::rebuildProjectPresetNames()
{
    // The search starts at the device's parent and climbs to the nearest project; running out of
    // parents ends it quietly.
    for (auto* parent = serviceNamedDevice.XgetParentObject(); parent != nullptr; parent = parent->XgetParentObject())
    {
        if (auto* project = dynamic_cast<XProjectContainer*> (parent))
        {
            project->XcreateMissingProjectPresets();
            return;
        }
    }
}

int DSPDeviceServices::getPointOrdinal (const XIO& point) const
{
    auto* connectivity = dynamic_cast<const XConnectivityComponent*> (&serviceNamedDevice);

    // An in/out point belongs to neither of the two lists searched below, so it has no ordinal.
    if (connectivity == nullptr || point.getDirection() == XIO::inOut)
        return -1;

    const auto& points = point.getDirection() == XIO::input ? connectivity->getInputPoints()
                                                            : connectivity->getOutputPoints();
    int ordinal = 0;

    for (auto* candidate : points)
    {
        // Identity is tested before counting, so the result is the number of like points in front
        // of this one. With analogue, network, analogue in the list, the second analogue point
        // gets 1, because the network point is not counted.
        if (candidate == &point)
            return ordinal;

        if (candidate != nullptr && candidate->getPointType() == point.getPointType()
            && candidate->getDirection() == point.getDirection())
            ++ordinal;
    }

    return -1;
}

XIO* DSPDeviceServices::findPointByOrdinal (int pointType, int direction, int ordinal) const
{
    auto* connectivity = dynamic_cast<const XConnectivityComponent*> (&serviceNamedDevice);

    if (connectivity == nullptr || ordinal < 0 || (direction != XIO::input && direction != XIO::output))
        return nullptr;

    const auto& points = direction == XIO::input ? connectivity->getInputPoints() : connectivity->getOutputPoints();

    // The reverse of getPointOrdinal, with the same test of kind and direction, which must stay
    // alike in both or labels land on the wrong point. For ordinal 1 the first match compares 1
    // and lowers it to 0, and the second match is returned.
    for (auto* candidate : points)
        if (candidate != nullptr && candidate->getPointType() == pointType && candidate->getDirection() == direction)
            if (ordinal-- == 0)
                return candidate;

    return nullptr;
}

bool DSPDeviceServices::mirrorPointLabelToSchematic (const XIO* point, const juce::String& label, LabelTarget target)
{
    auto* schematic = getFirstSchematic();

    if (point == nullptr || schematic == nullptr)
        return true;

    const int ordinal = getPointOrdinal (*point);

    // A negative ordinal marks a point that is not the device's own or is in/out; it must not
    // reach the schematic as an address.
    if (ordinal < 0)
        return true;

    if (target == LabelTarget::physicalIOCardModule)
        schematic->XsetPhysicalIOCardModulePointLabel (point->getPointType(), point->getDirection(), ordinal, label);
    else
        schematic->XsetIOModulePointLabel (point->getPointType(), point->getDirection(), ordinal, label);

    return true;
}

bool DSPDeviceServices::takePointLabelFromSchematic (const XIO* describedPoint, const juce::String& label)
{
    // The device's own points hand their labels up here too: those are set already.
    if (describedPoint == nullptr || getPointOrdinal (*describedPoint) >= 0)
        return true;

    // The described point's number serves as a zero-based ordinal: 0 is the first point of that
    // kind and direction, and a negative number finds nothing.
    if (auto* point = findPointByOrdinal (describedPoint->getPointType(), describedPoint->getDirection(),
                                          describedPoint->getNumber()))
    {
        // Setting the label can bring this point back here through the hand-up; the own-point test
        // above ends that second call.
        point->xsetLabel (label);
        XComponent::xsendChangeMessage (&serviceNamedDevice);
    }

    return true;
}

bool DSPDeviceServices::rereadCurrentValuesFromUnit (bool mappedToOnlineUnit)
{
    if (! mappedToOnlineUnit)
        return true;

    // The mapped device's key is read only past the test above, and the first schematic that fails
    // ends the walk, leaving later ones with their old values.
    for (auto* schematic : getSchematics())
        if (! schematic->XregenerateCurrentValueLists (serviceDevice.getMappedDeviceKey()))
            return false;

    return true;
}

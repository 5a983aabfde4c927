/*
 * Fills hardware definitions from the attributes of one definition element. Each loadDefinition
 * lets its base class read first and stops on a result of 0; otherwise it reads its own attributes
 * and passes the base's result on unchanged. Lists are appended to, not cleared, so an object is
 * meant to be loaded once. The lookups by number answer 0 outside their arrays.
 */
#include "model/XHardwareDefinitions.h"

#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionKeyTables.h"
#include "model/XDefinitionXMLNames.h"
#include "foundation/XLog.h"

namespace A = XDefinitionXMLNames::Attributes;
using namespace XDefinitionAttributes;

int XDeviceModelDefinition::loadDefinition (const DefinitionElement& element)
{
    const auto result = XManufacturerDefinition::loadDefinition (element);

    if (result == 0)
        return 0;

    cpuFirmware = XreadText (element, A::cpuFirmware);
    analogFirmware = XreadText (element, A::analogFirmware);
    panelFirmware = XreadText (element, A::panelFirmware);
    bootID = XreadHexadecimal (element, A::bootID);
    proxyTypeID = XreadInteger (element, A::proxyID);
    networkViewTypeID = XreadInteger (element, A::networkViewGUI);

    for (const auto& key : XDefinitionKeys::XgetModelNameKeys())
    {
        // Empty names are skipped, so a position in the list need not match the key's number: with
        // just the first and third names present, they land at indices 0 and 1.
        const auto modelName = XreadText (element, key.toRawUTF8());

        if (modelName.isNotEmpty())
            modelNames.add (modelName);
    }

    // The attribute name is the prefix followed by the card type number, and that number is also
    // the array index, so XgetIOBoardType can look it up directly.
    for (int cardType = 0; cardType < XnumIOBoardTypes; ++cardType)
        ioBoardTypes[(size_t) cardType] = XreadInteger (element, (A::ioBoardTypePrefix + juce::String (cardType)).toRawUTF8());

    return result;
}

int XDeviceModelDefinition::XgetIOBoardType (int cardType) const noexcept
{
    return juce::isPositiveAndBelow (cardType, XnumIOBoardTypes) ? ioBoardTypes[(size_t) cardType] : 0;
}

//==============================================================================
int XDeviceProcessorDefinition::loadDefinition (const DefinitionElement& element)
{
    const auto result = XObjectDefinition::loadDefinition (element);

    if (result == 0)
        return 0;

    numDSPCores = XreadInteger (element, A::numDSPCores, 1);
    maxMips = XreadInteger (element, A::maxMips);

    const auto memory = XreadTokenList (element, A::maxMemory);

    // A short list leaves the remaining kinds at 0 and a long one has its surplus ignored: three
    // values fill kinds 0 to 2, and kinds 3 to 6 get 0.
    for (int kind = 0; kind < XnumMemoryKinds; ++kind)
        maxMemory[(size_t) kind] = kind < memory.size() ? memory[kind] : 0;

    // The cast keeps the low 16 bits, so a value must lie within 0 to 65535 to come through
    // unchanged.
    const auto read16 = [&element] (const XObjectXMLKey& key) { return (juce::uint16) XreadInteger (element, key); };

    maxAudioIO = read16 (A::maxAudioIO);
    maxNetworkIO = read16 (A::maxNetworkIO);
    maxReservedIO = read16 (A::maxReservedIO);
    maxLogicIO = read16 (A::maxLogicIO);
    maxControlIO = read16 (A::maxControlIO);
    maxTriggerIO = read16 (A::maxTriggerIO);
    hardwareModuleID = read16 (A::hardwareModuleID);
    hardwareModuleDefinition = read16 (A::hardwareModuleDefinition);
    systemModuleID = read16 (A::systemModuleID);
    systemModuleDefinition = read16 (A::systemModuleDefinition);
    cpuModuleID = read16 (A::cpuModuleID);
    cpuModuleDefinition = read16 (A::cpuModuleDefinition);

    samplingRates.addArray (XreadTokenList (element, A::sampleRates));
    return result;
}

int XDeviceProcessorDefinition::XgetMaxMemory (int memoryKind) const noexcept
{
    return juce::isPositiveAndBelow (memoryKind, XnumMemoryKinds) ? maxMemory[(size_t) memoryKind] : 0;
}

//==============================================================================
namespace
{
    // Both counts size the list of choices, and the channel count the card's points.
    int readPointCount (const DefinitionElement& element, const XObjectXMLKey& key, int absent)
    {
        const auto count = XreadInteger (element, key, absent);

        // This JUCE check accepts 0 as well as the upper limit itself.
        if (juce::isPositiveAndNotGreaterThan (count, maxPointCount))
            return count;

        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XIOBoardDefinition->XloadXML: Point count out of range for :"
                                         + juce::String (key.name) + ". Skipping!");
        return absent;
    }
}

int XIOBoardDefinition::loadDefinition (const DefinitionElement& element)
{
    const auto result = XConnectivityObjectDefinition::loadDefinition (element);

    if (result == 0)
        return 0;

    ioFixed = XreadFlag (element, A::ioFixed);
    master = XreadFlag (element, A::master);
    cardModuleID = XreadInteger (element, A::cardModuleID, XTypeIdentifiers::XnoTypeID);
    // Must be read before the minimum, which uses it as its fallback.
    numPoints = readPointCount (element, A::numPoints, 0);
    minimumPoints = readPointCount (element, A::minNumPoints, numPoints);
    supportedRate = XreadInteger (element, A::supportRate, XeveryRate);
    affiliatedCards.addArray (XreadTokenList (element, A::affiliates));
    orderCode = XreadText (element, A::orderCode);

    // With a minimum of 4 and a number of 8 the choices are 4, 5, 6, 7 and 8. An absent minimum
    // equals the number, so the card offers no choice. Values and texts are added in pairs and
    // share their indices.
    if (minimumPoints != 0 && minimumPoints < numPoints)
    {
        for (int count = minimumPoints; count <= numPoints; ++count)
        {
            pointCountChoices.add (count);
            pointCountTexts.add (juce::String (count));
        }
    }

    return result;
}

const juce::String& XIOBoardDefinition::XgetOrderCodeText() const noexcept
{
    // Both branches must name strings that outlive the call, because a reference is returned.
    return orderCode.isNotEmpty() ? orderCode : XgetDescription();
}

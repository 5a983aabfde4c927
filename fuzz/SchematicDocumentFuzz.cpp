// A DSP schematic as design files and device data bring it: the SCHEMATIC
// element under a root, with its resource figures, module children, links
// and the CPU_COMP, HW_COMP, SYS_COMP and SYS_COMP_CORE2 system modules; read
// through the real classes and the shipped module definitions, then saved
// with values, cloned into another schematic, its rows filled, its module
// services run and its card modules replaced, renumbered and labelled as a
// rack device does.
// The first byte picks the card operation's slot and type, the second the
// preset number and label point.

#include "support/FuzzSupport.h"

#include "compile/XCompileClasses.h"
#include "compile/XSchematicContainer.h"
#include "containers/XContainerClasses.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XModelClasses.h"
#include "model/XObjectPropertyTable.h"
#include "model/XUniqueName.h"
#include "schematic/XSchematicClasses.h"

#include <juce_events/juce_events.h>

namespace
{
    std::unique_ptr<XSchematicContainer> makeSchematic()
    {
        auto created = XBaseObject::XcreateObject (XSchematicContainer::typeID);

        if (dynamic_cast<XSchematicContainer*> (created.get()) == nullptr)
            return {};

        return std::unique_ptr<XSchematicContainer> (static_cast<XSchematicContainer*> (created.release()));
    }

    // Card types a rack device fits: serial, Dante, network logic and control, GPIO, analog, relay, trigger.
    constexpr int cardTypes[] = { 65507, 65525, 65511, 65509, 65522, 65523, 65527, 65526, 65505, 65520, 9999999 };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    // This thread is the message thread the model expects.
    juce::MessageManager::getInstance();
    XregisterModelClasses();
    XregisterContainerClasses();
    XregisterSchematicClasses();
    XregisterCompileClasses();

    auto& manager = XDefinitionLibraryManager::XgetInstance();
    manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());
    manager.XloadDefinitionLibraries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;

    const int cardByte = data[0];
    const int presetByte = data[1];
    data += 2;
    size -= 2;

    auto schematic = makeSchematic();
    auto other = makeSchematic();

    if (schematic == nullptr || other == nullptr || ! schematic->XloadContainerXMLFromDataBuffer (data, size))
        return 0;

    juce::MemoryOutputStream saved;
    schematic->XsaveXML (saved, true, false, false);
    schematic->XcloneChildren (other.get());

    XObjectPropertyTable table;
    schematic->setAllowedSamplingRates ({ 0, 1, 2 });
    schematic->XfillPropertyList (table, true, true);
    schematic->XsetPropertyValue (XSchematicContainer::samplingRateRow, 1 + presetByte % 3);

    schematic->XsetModulePresetValue (presetByte, 2, 1, 0, 0, 0, presetByte);
    schematic->XapplyPreset (presetByte);
    schematic->XcopyPreset (presetByte, (presetByte + 1) % 200);
    schematic->XhasModulePreset (presetByte);

    XUniqueName registry;
    int count = 0;
    schematic->XcollectModule3rdPartyControlNames (registry);
    schematic->XcountModule3rdPartyControls (count);
    schematic->XremoveModule3rdPartyControl (-1, 0, registry, count);

    const int cardType = cardTypes[(size_t) (cardByte >> 4) % std::size (cardTypes)];
    const int slot = cardByte & 15;
    schematic->XreplaceCardModuleToSchematic (cardType, 1 + slot, 1 + presetByte % 16);
    schematic->XreplaceNetworkCardModuleToSchematic (cardType, 31 + slot % 4, presetByte % 64);
    schematic->XsetPhysicalIOCardModulePointLabel (14 + slot % 3, presetByte & 1, presetByte >> 1, "Label");
    schematic->XsetIOModulePointLabel (slot, presetByte & 1, presetByte >> 1, "Label");
    schematic->xclearCardModuleFromSchematic (slot);
    schematic->xclearCardModuleFromSchematic();
    return 0;
}

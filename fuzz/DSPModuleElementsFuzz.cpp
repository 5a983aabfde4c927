// The element of a DSP module as project and schematic files bring it: a
// processing module, a DSP IO module or a card module, with its cost
// attributes, frequency count, card slot attributes, physical points and
// their links, editing record and third-party control list; read through the
// real classes and the shipped module definitions, then saved, cloned, given
// a card slot and a frequency count, its third-party entries collected and
// written to both families' configuration data as a compile does.
// The first byte picks the module among the shipped DSP module definitions,
// the second the slot and points per card, the third the frequency row's value.

#include "support/FuzzSupport.h"
#include "support/ModelFuzzing.h"

#include "foundation/XXmlText.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XModelClasses.h"
#include "model/XObjectPropertyTable.h"
#include "model/XUniqueName.h"
#include "schematic/XDSP3rdPartyControlList.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"
#include "schematic/XSchematicClasses.h"

#include <juce_events/juce_events.h>

namespace
{
    juce::Array<int> moduleTypes;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    // This thread is the message thread the model expects.
    juce::MessageManager::getInstance();
    XregisterModelClasses();
    XregisterSchematicClasses();

    auto& manager = FuzzSupport::loadShippedDefinitions();

    for (auto typeID : manager.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindDSP))
        if (FuzzSupport::createObjectAs<XDSPModuleComponent> (typeID) != nullptr)
            moduleTypes.add (typeID);

    moduleTypes.sort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 3 || moduleTypes.isEmpty())
        return 0;

    const auto typeID = moduleTypes[data[0] % moduleTypes.size()];
    const int slotByte = data[1];
    const int frequencyByte = data[2];
    data += 3;
    size -= 3;

    auto module = FuzzSupport::createObjectAs<XDSPModuleComponent> (typeID);
    auto other = FuzzSupport::createObjectAs<XDSPModuleComponent> (typeID);

    if (module == nullptr || other == nullptr)
        return 0;

    // Project and schematic files are read through the system's guarded parser.
    const auto element = XUtility::parseXmlText (FuzzSupport::toText (data, size));

    if (element == nullptr || ! module->XloadXML (*element))
        return 0;

    juce::MemoryOutputStream saved;
    module->XsaveXML (saved, true, false, false);
    module->XobjectClone (*other, true);

    if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (module.get()))
    {
        card->setIOBase ((juce::uint16) (slotByte * 97));
        card->XsetCardSlot (1 + (slotByte & 15), slotByte >> 4);
        card->XaddPointCurrentValues();

        for (int i = 0; i < card->getInputCount() + card->getOutputCount(); ++i)
            card->XgetIOBufferForPhysicalPoint (i);
    }

    XObjectPropertyTable table;
    module->XfillPropertyList (table, true, true);
    module->XsetPropertyValue (XDSPModuleComponent::frequencyCountRow, frequencyByte);

    XUniqueName registry;
    module->XcollectModule3rdPartyControlNames (registry);

    juce::Array<XDSP3rdPartyControlEntry*> collected;
    int counter = 0;
    module->XcollectModule3rdPartyControlList (collected, counter, 1, "device");

    if (auto* list = module->getThirdPartyControlList())
    {
        XDSPHalvoran3rdPartyControlConfig compact;
        XDSPDravik3rdPartyControlConfig rack;
        list->XwriteEntriesToConfigData (module->XgetComponentID(), compact, module->getDSPModuleDefinition());
        list->XwriteEntriesToConfigData (module->XgetComponentID(), rack, module->getDSPModuleDefinition());
    }

    int count = 0;
    module->XremoveModule3rdPartyControl (XDSP3rdPartyControlList::allEntriesKey, registry, count);
    return 0;
}

// One system component element of a project file: its connectors in the
// current or the older form, the cables stored in them, its channel counts,
// read through the real classes and the shipped definitions; then saved,
// copied, drawn and listed in a bill of material as the system view does.
// The first byte picks the component's type among the shipped system
// component definitions.

#include "support/ModelFuzzing.h"
#include "support/FuzzSupport.h"

#include "containers/XContainerClasses.h"
#include "containers/XSystemComponent.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XModelClasses.h"

#include <juce_events/juce_events.h>

namespace
{
    juce::Array<int> componentTypes;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    // This thread is the message thread the model expects.
    juce::MessageManager::getInstance();
    XregisterModelClasses();
    XregisterContainerClasses();

    auto& manager = FuzzSupport::loadShippedDefinitions();
    componentTypes = manager.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindSystemComponent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1 || componentTypes.isEmpty())
        return 0;

    const auto typeID = componentTypes[data[0] % componentTypes.size()];
    // Project files are read through the system's guarded parser.
    const auto created = FuzzSupport::loadSaveCloneAndDraw<XSystemComponent> (typeID, FuzzSupport::toText (data + 1, size - 1));
    auto* component = dynamic_cast<XSystemComponent*> (created.get());

    if (component == nullptr)
        return 0;

    juce::OwnedArray<XBOMItem> lines;
    auto item = std::make_unique<XBOMItem>();
    bool added = false;
    int equipment = 0, cables = 0;
    component->XfillBOMList (item, true, added, lines, true, equipment, cables);

    component->XremoveAllLinks();
    return 0;
}

// A whole project file as the shell opens it: the PROJECT element with its
// attributes, its devices with their schematics, modules, points and links,
// system components, the preset list (or the bare presets of older files), the
// schedules and the control schematic, read through the real project, device,
// schematic, preset and schedule classes, registered as the shell registers
// them; then saved as element and as file (the file's save checks every
// device), its power-on choice listed, every schedule line written and the
// site manager's web file made.

#include "support/ModelFuzzing.h"
#include "support/FuzzSupport.h"

#include "compile/XCompileClasses.h"
#include "containers/XContainerClasses.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectScheduleComponent.h"
#include "containers/XProjectScheduleContainer.h"
#include "controllogic/XControlLogicClasses.h"
#include "devices/XDeviceClasses.h"
#include "model/XModelClasses.h"
#include "model/XObjectPropertyTable.h"
#include "panels/XPanelClasses.h"
#include "schematic/XSchematicClasses.h"

#include <juce_events/juce_events.h>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    // This thread is the message thread the model expects.
    juce::MessageManager::getInstance();
    XregisterModelClasses();
    XregisterContainerClasses();
    XregisterSchematicClasses();
    XregisterCompileClasses();
    XregisterControlLogicClasses();
    XregisterPanelClasses();
    XregisterDeviceClasses();
    FuzzSupport::loadShippedDefinitions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = FuzzSupport::writeScratchFile ("fuzzed.pjxml", data, size);
    auto project = FuzzSupport::createObjectAs<XProjectContainer> (130001);

    if (project == nullptr || ! project->XloadProjectXML (file))
        return 0;

    juce::MemoryOutputStream saved;
    project->XsaveXML (saved, true, false, false);

    // A save checks every device first: the DSP devices order their schematics' modules along the links.
    project->XsaveProjectXML (FuzzSupport::getScratchFolder().getChildFile ("saved.pjxml"));

    XObjectPropertyTable table;
    project->XfillPropertyList (table, true, true);

    if (auto* presets = project->XgetPresetContainer())
    {
        presets->XgetPresetName (project->XgetPowerOnPreset());
        presets->XgetPresetIDByName (presets->getTableName (0));
        presets->XremoveProjectPresetData (project->XgetPowerOnPreset());
    }

    if (auto* schedule = project->getScheduleContainer())
    {
        juce::Array<XProjectScheduleComponent*> entries;
        schedule->XcollectScheduleComponents (entries, true);
        juce::MemoryOutputStream lines;

        for (auto* entry : entries)
            entry->XwriteScheduleConfigLine (lines);
    }

    project->XgenerateProjectWebConfigFile (FuzzSupport::getScratchFolder());
    return 0;
}

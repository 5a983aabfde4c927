/*
 * Registers the object classes layer by layer, then runs the benchmarks with a callback that
 * releases the definition libraries. The registration comes first because the benchmarks create
 * their devices, schematics and modules by type ID, which needs registered classes.
 */
#include "support/BenchRunner.h"

#include "compile/XCompileClasses.h"
#include "containers/XContainerClasses.h"
#include "controllogic/XControlLogicClasses.h"
#include "devices/XDeviceClasses.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"
#include "schematic/XSchematicClasses.h"

int main (int argc, char** argv)
{
    XregisterModelClasses();
    XregisterContainerClasses();
    XregisterSchematicClasses();
    XregisterCompileClasses();
    XregisterControlLogicClasses();
    XregisterPanelClasses();
    XregisterDeviceClasses();

    // The project benchmarks load the shipped definitions once for the process.
    return HarborlineBench::runBenchmarks (argc, argv, []
    {
        XDefinitionLibraryManager::XgetInstance().XreleaseDefinitionLibraries();
    });
}

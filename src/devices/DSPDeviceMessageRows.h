#pragma once

/** The message-table rows the DSP devices' compile and push report with. */
namespace DSPDeviceMessageRows
{
    enum Row
    {
        loadFailedRow = 67,
        compiledDataMissingRow = 68,
        designMissingRow = 69,
        unsupportedModulesRow = 125,
        removeModulesRow = 126
    };
}

#include "foundation/XDXFExportState.h"

namespace XUtility
{
namespace
{
    // Constant-initialised: usable before and during static initialisation.
    XDXFExportState exportState;
}

XDXFExportState& XgetDXFExportState() noexcept
{
    return exportState;
}
}

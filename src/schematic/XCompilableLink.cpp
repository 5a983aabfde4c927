#include "schematic/XCompilableLink.h"

XCompilableLink::XCompilableLink() = default;

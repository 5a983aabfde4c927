#include "schematic/XCompilableIO.h"

XCompilableIO::XCompilableIO() = default;

/*
 * Takes a snapshot by value, so later changes to the edition or settings do not reach it.
 */
#include "gui/editors/XLibraryScope.h"

#include "foundation/XEditions.h"
#include "foundation/XSystemSettings.h"

XLibraryScope XLibraryScope::current()
{
    const auto& settings = XSystemSettings::XgetSystemSettings();
    return { XUtility::XgetCurrentEdition(), settings.region, settings.superUser };
}

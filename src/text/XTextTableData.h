#pragma once

#include "XTextTables.h"

/**
    The cells of the three text tables as UTF-8 literals, generated at build
    time from the files in data/. Only XTextTables.cpp reads them, to build the
    tables' strings once at start-up.
*/
namespace XTextTableData
{
    extern const char* const guiTextCells[XUtility::XNumLanguages * XUtility::XNumGUITextRows];
    extern const char* const messageTextCells[XUtility::XNumLanguages * XUtility::XNumMessageTextRows];
    extern const char* const hintTextCells[XUtility::XNumLanguages * XUtility::XNumHintTextRows];
}

#pragma once

#include "text/XTextTables.h"

/**
    The cells of the three text tables as UTF-8 literals, generated at build
    time from the files in data/. Only XTextTables.cpp reads them, to build the
    tables' strings once at start-up.
*/
namespace XTextTableData
{
    extern const char* const guiTextCells[XUtility::XnumLanguages * XUtility::XnumGUITextRows];
    extern const char* const messageTextCells[XUtility::XnumLanguages * XUtility::XnumMessageTextRows];
    extern const char* const hintTextCells[XUtility::XnumLanguages * XUtility::XnumHintTextRows];
}

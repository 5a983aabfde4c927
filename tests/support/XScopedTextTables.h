#pragma once

#include "foundation/XTextLookup.h"
#include "text/XTextTableLookup.h"

/** The real text tables while it lives; the lookup registered before comes
    back. Header only: the test program links the text library. */
class XScopedTextTables
{
public:
    XScopedTextTables()
    {
        auto& current = XTextLookup::XgetInstance();
        XTextLookup::XsetInstance (nullptr);
        auto* fallback = &XTextLookup::XgetInstance();
        previous = &current != fallback ? &current : nullptr;
        XTextLookup::XsetInstance (&tables);
    }

    ~XScopedTextTables()  { XTextLookup::XsetInstance (previous); }

private:
    XTextTableLookup tables;
    XTextLookup* previous = nullptr;
};

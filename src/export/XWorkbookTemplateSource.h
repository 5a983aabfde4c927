#pragma once

#include <juce_core/juce_core.h>

/**
    Where the workbook writers find their template packages: by default the
    embedded resources ("BOM_Excel_xlsx", "ThirdParty_Excel_xlsx").

    A test puts its own source in place to hand the writers a damaged or
    missing template; it must put the previous one back before it goes.
    Read and set on the message thread, like every export.
*/
class XWorkbookTemplateSource
{
public:
    virtual ~XWorkbookTemplateSource() = default;

    /** The bytes of the named template package; an empty block when there is none. */
    virtual juce::MemoryBlock getTemplate (const juce::String& resourceName) const = 0;

    /** Makes this source the one the writers ask and returns the one set
        before (null for the embedded resources); null goes back to the
        embedded resources. The object must outlive its use. */
    static XWorkbookTemplateSource* setInstance (XWorkbookTemplateSource* source) noexcept;

    /** The source set, or the embedded resources. */
    static const XWorkbookTemplateSource& getInstance() noexcept;
};

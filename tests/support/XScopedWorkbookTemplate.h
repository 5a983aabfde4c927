#pragma once

#include "export/XWorkbookTemplateSource.h"

/**
    Hands the workbook writers the given bytes as the named template while it
    lives (an empty block: the template is missing); every other name finds
    nothing. The source set before comes back when it goes. Header only: the
    test program links the export library.
*/
class XScopedWorkbookTemplate final : public XWorkbookTemplateSource
{
public:
    XScopedWorkbookTemplate (const juce::String& resourceName, const juce::MemoryBlock& bytes)
        : name (resourceName), data (bytes), previous (XWorkbookTemplateSource::setInstance (this))
    {
    }

    ~XScopedWorkbookTemplate() override  { XWorkbookTemplateSource::setInstance (previous); }

    juce::MemoryBlock getTemplate (const juce::String& resourceName) const override
    {
        return resourceName == name ? data : juce::MemoryBlock();
    }

private:
    const juce::String name;
    const juce::MemoryBlock data;
    XWorkbookTemplateSource* const previous;

    JUCE_DECLARE_NON_COPYABLE (XScopedWorkbookTemplate)
};

/*
 * Chooses where template packages come from: a source that has been set, or else the embedded
 * resources. The replacement is held as a bare pointer and never deleted here, so its owner must
 * unset it before destroying it.
 */
#include "export/XWorkbookTemplateSource.h"
#include "foundation/XEmbeddedResources.h"

#include <utility>

namespace
{
    class EmbeddedTemplates final : public XWorkbookTemplateSource
    {
    public:
        juce::MemoryBlock getTemplate (const juce::String& resourceName) const override
        {
            std::int32_t size = 0;
            const auto* data = XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size);

            if (data == nullptr || size <= 0)
                return {};

            // The block copies the bytes, so the caller owns what it gets.
            return { data, (size_t) size };
        }
    };

    const EmbeddedTemplates embeddedTemplates;
    XWorkbookTemplateSource* current = nullptr;
}

XWorkbookTemplateSource* XWorkbookTemplateSource::setInstance (XWorkbookTemplateSource* source) noexcept
{
    return std::exchange (current, source);
}

const XWorkbookTemplateSource& XWorkbookTemplateSource::getInstance() noexcept
{
    if (current != nullptr)
        return *current;

    return embeddedTemplates;
}

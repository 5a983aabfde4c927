#pragma once

#include <juce_core/juce_core.h>

/**
    The texts a project keeps about itself that its documents print in the
    title block of the system drawing: the company name and address and the
    author, saved as the project's COMPANY_NAME, COMPANY_ADDRESS and AUTHOR.
    The project's own name is its name as a named component.

    The project container implements it; a document finds its project
    (XComponent::XfindProjectContainer) and looks at it as this role.
    Message thread only.
*/
class XProjectInformation
{
public:
    virtual ~XProjectInformation() = default;

    /** Each text as saved; empty when absent. */
    virtual juce::String XgetCompanyName() const = 0;
    virtual juce::String XgetCompanyAddress() const = 0;
    virtual juce::String XgetAuthor() const = 0;
};

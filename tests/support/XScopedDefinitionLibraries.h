#pragma once

#include "model/XDefinitionLibraryManager.h"
#include "XLogCapture.h"
#include "XScopedShippedDefinitions.h"
#include "XSettingsSandbox.h"

#include <map>
#include <memory>
#include <utility>

/**
    Fills the process's definition library manager from small documents for
    as long as it lives: each library document given by resource name (for
    example "TavrinDSPComponentConf_xml") holds the given LIBRARY content,
    every other one is empty; several documents may be given as a map from
    resource name to LIBRARY content. The user's protocol file is looked for
    in a sandboxed application folder, where there is none. Shipped
    definitions kept for a suite are released first. At the end the libraries
    are released and the manager reads the embedded documents again.
    Header only: the test program links the model library.
*/
class XScopedDefinitionLibraries final : private XDefinitionDocumentSource
{
public:
    XScopedDefinitionLibraries (const juce::String& resourceName, const juce::String& libraryContent)
        : XScopedDefinitionLibraries (std::map<juce::String, juce::String> { { resourceName, libraryContent } })
    {
    }

    explicit XScopedDefinitionLibraries (std::map<juce::String, juce::String> libraryContents)
        : contents (std::move (libraryContents))
    {
        // The log must live outside the sandbox, which is deleted at the end.
        { XLogCapture opener (1); }
        sandbox = std::make_unique<XSettingsSandbox>();
        XScopedShippedDefinitions::endKeptLoad();

        auto& manager = XDefinitionLibraryManager::XgetInstance();
        manager.XsetDocumentSource (*this);
        manager.XloadDefinitionLibraries();
    }

    ~XScopedDefinitionLibraries() override
    {
        auto& manager = XDefinitionLibraryManager::XgetInstance();
        manager.XreleaseDefinitionLibraries();
        manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());
    }

private:
    bool XgetDocumentText (const juce::String& resourceName, juce::String& text) const override
    {
        const auto found = contents.find (resourceName);
        const auto library = found != contents.end() ? found->second : juce::String();

        text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n"
               "<TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>\n<LIBRARY>\n" + library + "\n</LIBRARY>\n</TAVRIN>\n";
        return true;
    }

    std::map<juce::String, juce::String> contents;
    std::unique_ptr<XSettingsSandbox> sandbox;

    JUCE_DECLARE_NON_COPYABLE (XScopedDefinitionLibraries)
};

#pragma once

#include "model/XDefinitionLibraryManager.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"

#include <memory>

/**
    Fills the process's definition library manager from small documents for
    as long as it lives: each library document given by resource name (for
    example "TavrinDSPComponentConf_xml") holds the given LIBRARY content,
    every other one is empty. The user's protocol file is looked for in a
    sandboxed application folder, where there is none. At the end the
    libraries are released and the manager reads the embedded documents again.
    Header only: the test program links the model library.
*/
class XScopedDefinitionLibraries final : private XDefinitionDocumentSource
{
public:
    XScopedDefinitionLibraries (const juce::String& resourceName, const juce::String& libraryContent)
        : documentName (resourceName), content (libraryContent)
    {
        // The log must live outside the sandbox, which is deleted at the end.
        { XLogCapture opener (1); }
        sandbox = std::make_unique<XSettingsSandbox>();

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
        const auto library = resourceName == documentName ? content : juce::String();

        text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n"
               "<TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>\n<LIBRARY>\n" + library + "\n</LIBRARY>\n</TAVRIN>\n";
        return true;
    }

    juce::String documentName;
    juce::String content;
    std::unique_ptr<XSettingsSandbox> sandbox;

    JUCE_DECLARE_NON_COPYABLE (XScopedDefinitionLibraries)
};

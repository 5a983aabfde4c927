#pragma once

#include "foundation/XXmlFileHeader.h"
#include "model/XDefinitionLibraryManager.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"

#include <memory>

/**
    Fills the process's definition library manager from the embedded library
    documents for as long as it lives, with an empty custom protocol file (XML
    type 4) in a sandboxed application folder, so the load succeeds. At the end
    the libraries are released. Header only: the test program links the model
    library.
*/
class XScopedShippedDefinitions final
{
public:
    XScopedShippedDefinitions()
    {
        // The log must live outside the sandbox, which is deleted at the end.
        { XLogCapture opener (1); }
        sandbox = std::make_unique<XSettingsSandbox>();
        writeEmptyCustomProtocolFile (sandbox->getApplicationFolder());

        auto& manager = XDefinitionLibraryManager::XgetInstance();
        manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());
        loaded = manager.XloadDefinitionLibraries();
    }

    ~XScopedShippedDefinitions()
    {
        XDefinitionLibraryManager::XgetInstance().XreleaseDefinitionLibraries();
    }

    /** What XloadDefinitionLibraries answered. */
    bool isLoaded() const noexcept  { return loaded; }

    /** Writes a custom protocol file without protocols into the folder
        "ConfigXML" of an application folder. */
    static void writeEmptyCustomProtocolFile (const juce::File& applicationFolder)
    {
        const auto folder = applicationFolder.getChildFile ("ConfigXML");
        folder.createDirectory();

        juce::MemoryOutputStream text;
        XUtility::XwriteXMLFileHeader (text, XUtility::XXmlType::general);
        XUtility::XwriteXMLFileFooter (text);
        folder.getChildFile (XDefinitionLibraryManager::XcustomProtocolFileName).replaceWithData (text.getData(), text.getDataSize());
    }

private:
    std::unique_ptr<XSettingsSandbox> sandbox;
    bool loaded = false;

    JUCE_DECLARE_NON_COPYABLE (XScopedShippedDefinitions)
};

#pragma once

#include "foundation/XXmlFileHeader.h"
#include "model/XDefinitionLibraryManager.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

#include <memory>

/**
    Fills the process's definition library manager from the embedded library
    documents for as long as it lives, with an empty custom protocol file (XML
    type 4) in a sandboxed application folder, so the load succeeds. At the end
    the libraries are released. Header only: the test program links the model
    library.

    Loading every shipped document costs more than most cases take. A test
    program whose suites load them in many cases appends a KeepPerSuite to
    GoogleTest's listeners: then the first load in a suite stays until the
    suite ends, and the suite's later cases find the definitions loaded (each
    still gets a settings sandbox of its own). Loading other documents
    (XScopedDefinitionLibraries) ends a kept load first.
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

        auto& kept = keptLoad();

        if (kept.held)
        {
            loaded = kept.loaded;
            return;
        }

        auto& manager = XDefinitionLibraryManager::XgetInstance();
        manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());
        loaded = manager.XloadDefinitionLibraries();

        if (kept.keeping)
        {
            kept.held = true;
            kept.loaded = loaded;
        }
    }

    ~XScopedShippedDefinitions()
    {
        if (! keptLoad().held)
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

    /** Releases a kept load now; the next instance loads again. */
    static void endKeptLoad()
    {
        auto& kept = keptLoad();

        if (kept.held)
            XDefinitionLibraryManager::XgetInstance().XreleaseDefinitionLibraries();

        kept.held = false;
    }

    /** Keeps the shipped definitions loaded from a suite's first load to the
        suite's end; made once per program and handed to GoogleTest's
        listeners, which own it until the program ends. */
    class KeepPerSuite final : public ::testing::EmptyTestEventListener
    {
    public:
        KeepPerSuite()  { keptLoad().keeping = true; }

        void OnTestSuiteEnd (const ::testing::TestSuite&) override     { endKeptLoad(); }
    };

private:
    struct KeptLoad
    {
        bool keeping = false;   // a KeepPerSuite is listening
        bool held = false;      // the libraries are loaded and outlive their instance
        bool loaded = false;    // what that load answered
    };

    static KeptLoad& keptLoad()
    {
        static KeptLoad kept;
        return kept;
    }

    std::unique_ptr<XSettingsSandbox> sandbox;
    bool loaded = false;

    JUCE_DECLARE_NON_COPYABLE (XScopedShippedDefinitions)
};

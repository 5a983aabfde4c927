#pragma once

#include "model/DefinitionElement.h"

#include <memory>

namespace pugi { class xml_document; }

/**
    A definition library document parsed by pugixml, whose tree the loaders
    read directly (DefinitionElement): the framework's parser and tree took
    more than half of loading the libraries.

    Only a text that both parsers read alike is parsed here. Any other text,
    and every text this parser refuses, is left to the framework's parser
    (XUtility::parseXmlText), so its refusals, reasons and readings stay
    exactly what they are. Alike means: the framework parse's own bounds and
    checks pass (XUtility::passesXmlTextChecks); no document type declaration;
    before the document element only white space, comments and processing
    instructions; every '&' starts one of the five named references, spelled
    in lower case, or a decimal character reference to a character below the
    surrogates.

    Owns its tree; elements handed out are valid while it lives. Any thread.
*/
class DefinitionDocument
{
public:
    /** The parsed document, or null when the text must go the framework's way. */
    static std::unique_ptr<DefinitionDocument> parse (const juce::String& text);

    ~DefinitionDocument();

    DefinitionElement getDocumentElement() const;

private:
    explicit DefinitionDocument (std::unique_ptr<pugi::xml_document> parsed) noexcept;

    std::unique_ptr<pugi::xml_document> document;

    JUCE_DECLARE_NON_COPYABLE (DefinitionDocument)
};

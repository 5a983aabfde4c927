#pragma once

#include "model/XObjectDefinition.h"

#include <memory>
#include <unordered_map>
#include <vector>

/**
    Where the definition libraries get their documents from: the text of a
    document by its resource name.

    The default is the table of embedded resources; a test hands the manager a
    source of its own to load fixture documents. A source must outlive every
    load that uses it. Called on the message thread.
*/
class XDefinitionDocumentSource
{
public:
    virtual ~XDefinitionDocumentSource() = default;

    /** Sets text to the document under the resource name and returns true;
        returns false and leaves text empty when there is none. */
    virtual bool XgetDocumentText (const juce::String& resourceName, juce::String& text) const = 0;

    /** The embedded resources: a document is the resource's bytes, exactly as
        many as the resource table gives as its size. */
    static const XDefinitionDocumentSource& XgetEmbeddedDocuments();
};

//==============================================================================
/**
    An indexed collection of the definitions of one family, read from library
    documents (TAVRIN root; LIBRARY elements; one DEFINITION element each).

    Each library class creates its own definition class (xcreateDefinition)
    and names itself in its log lines (XgetLibraryClassName). The library keeps
    its definitions in an identifier index and a name index; the name index is
    hashed by XgetNameHash and compares the name text on a hit, so two names
    that hash alike never stand for each other. A definition whose name is
    already taken is in the identifier index only.

    Ownership: the library owns every definition it indexes and every
    definition it has removed (the retired list); callers get plain pointers,
    which stay valid until XreleaseLibrary (or the library's destruction), also
    after the definition was removed or replaced.

    No locks: loaded, changed and released on the message thread.
*/
class XObjectDefinitionLibrary
{
public:
    XObjectDefinitionLibrary();

    /** Deletes every definition still held, retired ones included. */
    virtual ~XObjectDefinitionLibrary();

    //==============================================================================
    /** Slot 1: deletes every definition (indexed and retired) and empties the library. */
    virtual void XreleaseLibrary();

    /** Loads the document of a resource name from the source.

        The text is parsed by DefinitionDocument where that reads it as the
        framework's parser does, else by XUtility::parseXmlText; either way the
        same definitions load and the same lines are logged. A document that
        cannot be parsed (also an empty text, or a name the
        source does not know) logs "XObjectDeifnitionLibrary->XloadLibraryXML:
        Cannot Parse XML from resource:" with the name, " *** Error : " and the
        parser's error at level 1 and returns false. A root other than TAVRIN
        logs "...: Empty library, no definition found" with the name at level 2
        and returns true. Otherwise every DEFINITION of every LIBRARY is loaded
        in document order (other elements skipped, tags in any letter case);
        the first definition rejected ends the load with false, and what was
        loaded before stays.
    */
    bool XloadLibraryXML (const juce::String& resourceName,
                          const XDefinitionDocumentSource& source = XDefinitionDocumentSource::XgetEmbeddedDocuments());

    /** Loads a user library file: the file name itself when it starts with "/",
        else the file in the folder "ConfigXML" of the application data folder.

        False without a message when there is no such file (a folder counts as
        none) or its header is not of XML type 4, and for a bare file name while
        no application data folder is known: it is never looked for at the
        file-system root. A file that cannot be parsed
        logs "XObjectDefinitionLibrary->XloadLibraryConfigFile: Cannot Parse XML
        from file:" with the file name, " *** Error : " and the parser's error
        at level 1 and returns false. Then loads like XloadLibraryXML.
    */
    bool XloadLibraryConfigFile (const juce::String& fileName);

    //==============================================================================
    /** Removes the definition under the identifier (it stays valid, retired);
        false when there is none. */
    bool XremoveDefinitionByID (int identifier);

    /** Puts a new definition in the place of the definition under the identifier.

        Refused (false, nothing changed, the caller keeps the new definition) when
        the new definition is null, when its NAME belongs to a definition under
        another identifier, or when its own identifier differs from the one given
        and is held by another definition. Otherwise the old definition (if any)
        is retired, the library takes the new one and the result is true.
    */
    bool XreplaceDefinition (int identifier, std::unique_ptr<XObjectDefinition>& newDefinition);

    /** The definition under the identifier, or null. */
    XObjectDefinition* XfindDefinitionByID (int identifier) const;

    /** The definition indexed under this NAME (exact text), or null. */
    XObjectDefinition* XfindDefinitionByName (const juce::String& name) const;

    /** Whether the name index holds the name. */
    bool XisDefinitionNameUsed (const juce::String& name) const;

    /** The identifiers of every indexed definition, in no meaningful order. */
    juce::Array<int> XgetDefinitionIDList() const;

    /** The DESC texts of every indexed definition, in no meaningful order. */
    juce::StringArray XgetDefinitionDescriptionList() const;

    /** The library class's own name, which starts its log lines. */
    virtual const char* XgetLibraryClassName() const = 0;

    /** The hash of a name: 0, then hash * 101 + code point for each code point,
        modulo 2 to the 64. */
    static juce::uint64 XgetNameHash (const juce::String& name) noexcept;

protected:
    //==============================================================================
    /** Slot 2: enters a definition in the indexes. Returns whether it was
        entered in the identifier index.

        A null definition logs "XObjectDefinitionLibrary::xaddDefinition: Null
        definition to add, skipping"; an identifier already indexed logs "...:
        try to add in duplicate definition id=" with the identifier, and the
        refused definition is deleted (the earlier one stays); a NAME already
        indexed logs "...: try to add in duplicate definition name=" with the
        name, and the definition is indexed by identifier only. All at level 1.
    */
    virtual bool xaddDefinition (std::unique_ptr<XObjectDefinition> definition);

    /** Slot 3: takes an indexed definition out of both indexes (an index entry
        is taken only when it refers to this very definition) and retires it.
        Null logs "XObjectDefinitionLibrary::xremoveDefinition: Null definition
        to remove, skipping"; a definition the library does not index is left
        alone. */
    virtual void xremoveDefinition (XObjectDefinition* definition);

    /** Slot 4: creates a definition of the library's class, loads it from the
        element and adds it (slot 2): true. When the load gives identifier 0,
        logs the library's class name followed by "->xloadComponentDefinition:
        Invalid definition detected!! Skipping definition!" at level 1, deletes
        the definition and returns false. */
    virtual bool xloadComponentDefinition (const DefinitionElement& element);

    /** A new, default definition of the library's definition class. */
    virtual std::unique_ptr<XObjectDefinition> xcreateDefinition() const = 0;

private:
    struct NameHasher
    {
        size_t operator() (const juce::String& name) const noexcept { return (size_t) XgetNameHash (name); }
    };

    bool xloadDocument (const DefinitionElement& root, const juce::String& resourceName);
    bool xloadLibraries (const DefinitionElement& root);

    std::unordered_map<int, std::unique_ptr<XObjectDefinition>> definitionsByID;
    std::unordered_map<juce::String, XObjectDefinition*, NameHasher> definitionsByName;
    std::vector<std::unique_ptr<XObjectDefinition>> retiredDefinitions;

    JUCE_DECLARE_NON_COPYABLE (XObjectDefinitionLibrary)
};

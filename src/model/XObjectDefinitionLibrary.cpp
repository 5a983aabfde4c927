/*
 * Loads definitions from embedded documents or user files and finds them by identifier or name.
 * Both sources end in xloadLibraries, which has each DEFINITION element read into a new object and
 * added to the indexes. The identifier map owns the objects and the name map only points to them,
 * so the two must change together. Removed definitions move to a retired list and live on until
 * XreleaseLibrary, because other code may still hold plain pointers to them.
 */
#include "model/XObjectDefinitionLibrary.h"

#include "model/DefinitionDocument.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionXMLNames.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"

namespace E = XDefinitionXMLNames::Elements;

namespace
{
    /** The folder of the application data folder that holds user library files. */
    constexpr const char* configFolderName = "ConfigXML";

    // Serves documents from the resources embedded in the program. A resource that exists but is
    // empty answers true with an empty text; only an unknown name answers false.
    class XEmbeddedDocumentSource final : public XDefinitionDocumentSource
    {
    public:
        bool XgetDocumentText (const juce::String& resourceName, juce::String& text) const override
        {
            std::int32_t size = 0;
            const auto* data = XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size);
            // Cleared before the lookup result is tested, so a failure does not leave the caller's
            // earlier text in place.
            text = {};

            if (data == nullptr)
                return false;

            // The size bounds the read: a block need not end in a zero byte.
            if (size > 0)
                text = juce::String::fromUTF8 (data, (int) size);

            return true;
        }
    };
}

const XDefinitionDocumentSource& XDefinitionDocumentSource::XgetEmbeddedDocuments()
{
    // Built on the first call, which the language makes thread-safe for a local static, and shared
    // by later callers; it has no fields that could differ between them.
    static const XEmbeddedDocumentSource source;
    return source;
}

//==============================================================================
XObjectDefinitionLibrary::XObjectDefinitionLibrary()
{
    // This sets capacity, not a limit: the indexes still grow past 101 definitions.
    definitionsByID.reserve (101);
    definitionsByName.reserve (101);
}

XObjectDefinitionLibrary::~XObjectDefinitionLibrary() = default;

// Multiplies by 101 and adds each character in turn, so order counts: "AB" gives 65 * 101 + 66 =
// 6631, "BA" gives 6731. An empty name gives 0, and long names wrap modulo 2^64, which is well
// defined for unsigned values.
juce::uint64 XObjectDefinitionLibrary::XgetNameHash (const juce::String& name) noexcept
{
    juce::uint64 hash = 0;

    for (auto character : name)
        hash = hash * 101u + (juce::uint64) character;

    return hash;
}

// The name index goes first because it points into objects the other containers own. Pointers
// handed out earlier, those to retired definitions included, are invalid after this call.
void XObjectDefinitionLibrary::XreleaseLibrary()
{
    definitionsByName.clear();
    definitionsByID.clear();
    retiredDefinitions.clear();
}

//==============================================================================
bool XObjectDefinitionLibrary::XloadLibraryXML (const juce::String& resourceName, const XDefinitionDocumentSource& source)
{
    juce::String text;
    // The answer is not tested: for an unknown name the embedded source leaves the text empty, and
    // the parsers below decide what becomes of it.
    source.XgetDocumentText (resourceName, text);

    // Two parsers are tried in turn. When the first gives no document, the general XML parser
    // reads the same text and also supplies the error for the log. The document lives until
    // xloadDocument returns, as its elements are read there.
    if (const auto document = DefinitionDocument::parse (text))
        return xloadDocument (document->getDocumentElement(), resourceName);

    juce::String parseError;
    const auto root = XUtility::parseXmlText (text, &parseError);

    if (root == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XObjectDeifnitionLibrary->XloadLibraryXML: Cannot Parse XML from resource:"
                                         + resourceName + " *** Error : " + parseError);
        return false;
    }

    return xloadDocument (DefinitionElement (*root), resourceName);
}

bool XObjectDefinitionLibrary::xloadDocument (const DefinitionElement& root, const juce::String& resourceName)
{
    // A document with a different root counts as a library without definitions: it logs a warning
    // and still answers true, so callers do not see a failed load.
    if (! XDefinitionAttributes::XhasTagName (root, XUtility::XXmlFrame::rootTag))
    {
        XUtility::XlogMessageString (XUtility::XlogWarning,
                                     "XObjectDeifnitionLibrary->XloadLibraryXML: Empty library, no definition found"
                                         + resourceName);
        return true;
    }

    return xloadLibraries (root);
}

// Loads a user file. A name starting with a slash is taken as a full path and needs no application
// folder; with the folder /data, the name a.xml becomes /data/ConfigXML/a.xml.
bool XObjectDefinitionLibrary::XloadLibraryConfigFile (const juce::String& fileName)
{
    const auto& applicationFolder = XSystemSettings::XgetSystemSettings().applicationDataFolder;

    // Without an application folder the path would start at the file-system root.
    if (! fileName.startsWith ("/") && applicationFolder.isEmpty())
        return false;

    const auto path = fileName.startsWith ("/") ? fileName
                                                : applicationFolder + "/" + configFolderName + "/" + fileName;

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);

    if (! file.existsAsFile())
        return false;

    juce::String application, version;
    int edition = 0;

    // Checking the header first turns away files of another kind before the whole document is
    // parsed.
    if (XUtility::XreadXMLFileHeader (file, application, version, edition) != XUtility::XXmlType::general)
        return false;

    juce::String parseError;
    const auto root = XUtility::XparseXMLFile (file, &parseError);

    if (root == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XObjectDefinitionLibrary->XloadLibraryConfigFile: Cannot Parse XML from file:"
                                         + fileName + " *** Error : " + parseError);
        return false;
    }

    // The root tag is not checked on this path; the header test above has already settled the kind
    // of file.
    return xloadLibraries (DefinitionElement (*root));
}

// Elements with other tags are passed over at both levels. The first definition that cannot be
// loaded ends the whole run, yet those added before it stay, so false can leave the library partly
// filled.
bool XObjectDefinitionLibrary::xloadLibraries (const DefinitionElement& root)
{
    for (const auto& library : root.getChildren())
    {
        if (! XDefinitionAttributes::XhasTagName (library, E::library))
            continue;

        for (const auto& definition : library.getChildren())
            if (XDefinitionAttributes::XhasTagName (definition, E::definition))
                if (! xloadComponentDefinition (definition))
                    return false;
    }

    return true;
}

bool XObjectDefinitionLibrary::xloadComponentDefinition (const DefinitionElement& element)
{
    auto definition = xcreateDefinition();

    if (definition == nullptr || definition->loadDefinition (element) == 0)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     juce::String (XgetLibraryClassName())
                                         + "->xloadComponentDefinition: Invalid definition detected!! Skipping definition!");
        return false;
    }

    // The answer is dropped on purpose of the flow: a duplicate identifier is logged and left out,
    // while loading goes on and still counts as a success.
    xaddDefinition (std::move (definition));
    return true;
}

//==============================================================================
bool XObjectDefinitionLibrary::xaddDefinition (std::unique_ptr<XObjectDefinition> definition)
{
    if (definition == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XObjectDefinitionLibrary::xaddDefinition: Null definition to add, skipping");
        return false;
    }

    const auto identifier = definition->XgetID();

    if (definitionsByID.find (identifier) != definitionsByID.end())
    {
        // Nobody else holds the refused definition: it goes with this scope.
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XObjectDefinitionLibrary::xaddDefinition: try to add in duplicate definition id="
                                         + juce::String (identifier));
        return false;
    }

    // Taken before the move, which empties the owning pointer. The object itself stays where it
    // is, so this address remains good for the name index.
    auto* added = definition.get();
    definitionsByID.emplace (identifier, std::move (definition));

    // The first holder keeps the name. If 5 and 9 are both called "Gain", both are found by
    // identifier, the name finds 5, and adding 9 still answers true.
    if (! definitionsByName.emplace (added->XgetName(), added).second)
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XObjectDefinitionLibrary::xaddDefinition: try to add in duplicate definition name="
                                         + added->XgetName());

    return true;
}

void XObjectDefinitionLibrary::xremoveDefinition (XObjectDefinition* definition)
{
    if (definition == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XObjectDefinitionLibrary::xremoveDefinition: Null definition to remove, skipping");
        return;
    }

    // Both lookups use the definition's present identifier and name, so these must still be the
    // ones it was added under.
    const auto byID = definitionsByID.find (definition->XgetID());

    // Comparing addresses keeps a foreign object from removing the library's own definition that
    // merely has the same identifier.
    if (byID == definitionsByID.end() || byID->second.get() != definition)
        return;

    // A definition left out of the name index shares its name with another
    // one: that one's entry must stay.
    const auto byName = definitionsByName.find (definition->XgetName());

    if (byName != definitionsByName.end() && byName->second == definition)
        definitionsByName.erase (byName);

    // Ownership moves out before the entry is erased; the other way round, the erase would destroy
    // an object that others may still point to.
    retiredDefinitions.push_back (std::move (byID->second));
    definitionsByID.erase (byID);
}

bool XObjectDefinitionLibrary::XremoveDefinitionByID (int identifier)
{
    auto* definition = XfindDefinitionByID (identifier);

    if (definition == nullptr)
        return false;

    xremoveDefinition (definition);
    return true;
}

// Every check runs before the old definition is removed, so false leaves both the library and the
// caller's pointer as they were. On success the caller's pointer is null. If nothing is held under
// the identifier, this is a plain add.
bool XObjectDefinitionLibrary::XreplaceDefinition (int identifier, std::unique_ptr<XObjectDefinition>& newDefinition)
{
    if (newDefinition == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XObjectDefinitionLibrary::xaddDefinition: Null definition to add, skipping");
        return false;
    }

    // The name may belong to the definition being replaced, but to no other: replacing 7 with one
    // called "Gain" is refused when 3 owns that name and goes on when 7 does.
    if (auto* nameOwner = XfindDefinitionByName (newDefinition->XgetName()))
        if (nameOwner->XgetID() != identifier)
            return false;

    // Under an identifier another definition holds, the new one would be
    // refused after the old one had already gone.
    if (newDefinition->XgetID() != identifier && XfindDefinitionByID (newDefinition->XgetID()) != nullptr)
        return false;

    if (auto* previous = XfindDefinitionByID (identifier))
        xremoveDefinition (previous);

    // By now the new identifier is free, either never taken or just released above, so the add has
    // no duplicate to refuse.
    xaddDefinition (std::move (newDefinition));
    return true;
}

//==============================================================================
XObjectDefinition* XObjectDefinitionLibrary::XfindDefinitionByID (int identifier) const
{
    // The pointer returned stays the library's property; callers must not delete it.
    const auto found = definitionsByID.find (identifier);
    return found != definitionsByID.end() ? found->second.get() : nullptr;
}

XObjectDefinition* XObjectDefinitionLibrary::XfindDefinitionByName (const juce::String& name) const
{
    const auto found = definitionsByName.find (name);
    return found != definitionsByName.end() ? found->second : nullptr;
}

bool XObjectDefinitionLibrary::XisDefinitionNameUsed (const juce::String& name) const
{
    return definitionsByName.find (name) != definitionsByName.end();
}

juce::Array<int> XObjectDefinitionLibrary::XgetDefinitionIDList() const
{
    juce::Array<int> identifiers;
    identifiers.ensureStorageAllocated ((int) definitionsByID.size());

    for (const auto& entry : definitionsByID)
        identifiers.add (entry.first);

    return identifiers;
}

// Walks the same map as XgetDefinitionIDList, so entries of the two lists match by position as
// long as nothing is added or removed between the calls. The order is the map's own, not a sorted
// one.
juce::StringArray XObjectDefinitionLibrary::XgetDefinitionDescriptionList() const
{
    juce::StringArray descriptions;

    for (const auto& entry : definitionsByID)
        descriptions.add (entry.second->XgetDescription());

    return descriptions;
}

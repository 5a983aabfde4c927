/*
 * Keeps the device-model library's boot-identifier index in step with the definitions the common
 * library holds, adding an entry only once a definition has been accepted and dropping it before
 * the definition is removed, because the index stores plain pointers that own nothing.
 */
#include "model/XDefinitionLibraries.h"

#include "foundation/XLog.h"

void XDeviceModelDefinitionLibrary::XreleaseLibrary()
{
    definitionsByBootID.clear();
    XDefinitionLibraryOf<XDeviceModelDefinition>::XreleaseLibrary();
}

XDeviceModelDefinition* XDeviceModelDefinitionLibrary::XgetDefinitionByBootID (juce::uint16 bootID) const
{
    const auto found = definitionsByBootID.find (bootID);
    return found != definitionsByBootID.end() ? found->second : nullptr;
}

bool XDeviceModelDefinitionLibrary::xloadComponentDefinition (const DefinitionElement& element)
{
    auto definition = std::make_unique<XDeviceModelDefinition>();

    if (definition->loadDefinition (element) == 0)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     juce::String (XgetLibraryClassName())
                                         + "->xloadComponentDefinition: Invalid definition detected!! Skipping definition!");
        return false;
    }

    // Taken before the move, which leaves definition null. The pointer may be used only after
    // xaddDefinition has accepted the definition.
    auto* model = definition.get();

    // A definition refused as a duplicate identifier is gone: it must not be indexed.
    if (! xaddDefinition (std::move (definition)))
        return true;

    if (! definitionsByBootID.emplace (model->XgetBootID(), model).second)
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XDeviceModelDefinitionLibrary::xloadComponentDefinition: try to add in duplicate boot ID="
                                         + juce::String ((int) model->XgetBootID()));

    return true;
}

void XDeviceModelDefinitionLibrary::xremoveDefinition (XObjectDefinition* definition)
{
    if (auto* model = dynamic_cast<XDeviceModelDefinition*> (definition))
    {
        // The entry may belong to another model: if A and then B load with boot ID 7, the index
        // holds A, and removing B must leave it there. This runs before the base call because it
        // still reads the model.
        const auto found = definitionsByBootID.find (model->XgetBootID());

        if (found != definitionsByBootID.end() && found->second == model)
            definitionsByBootID.erase (found);
    }

    XDefinitionLibraryOf<XDeviceModelDefinition>::xremoveDefinition (definition);
}

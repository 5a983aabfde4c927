#pragma once

#include "foundation/XDXFExportState.h"
#include "foundation/XXmlText.h"
#include "model/XBaseObject.h"
#include "model/XDefinitionLibraryManager.h"

#include <memory>

namespace FuzzSupport
{
    /** Loads the definition libraries from the shipped documents and answers the
        manager; call once, after the classes are registered. */
    inline XDefinitionLibraryManager& loadShippedDefinitions()
    {
        auto& manager = XDefinitionLibraryManager::XgetInstance();
        manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());
        manager.XloadDefinitionLibraries();
        return manager;
    }

    /** An object of the type made by the factory, or null when it is no T. */
    template <typename ObjectType>
    std::unique_ptr<ObjectType> createObjectAs (int typeID)
    {
        auto created = XBaseObject::XcreateObject (typeID);

        if (dynamic_cast<ObjectType*> (created.get()) == nullptr)
            return {};

        return std::unique_ptr<ObjectType> (static_cast<ObjectType*> (created.release()));
    }

    /** A component of the given type read from the input as a project file's element
        (through the system's guarded parser), then saved, copied and drawn as the
        project does. Answers the created object, or null when the text does not parse
        or the type is no T; the caller goes on with what only its kind does.
    */
    template <typename ComponentType>
    std::unique_ptr<XBaseObject> loadSaveCloneAndDraw (int typeID, const juce::String& text)
    {
        const auto element = XUtility::parseXmlText (text);

        if (element == nullptr)
            return {};

        auto created = XBaseObject::XcreateObject (typeID);
        auto* component = dynamic_cast<ComponentType*> (created.get());

        if (component == nullptr)
            return {};

        component->XloadXML (*element);

        juce::MemoryOutputStream saved;
        component->XsaveXML (saved, false, false, false);

        if (auto copy = XBaseObject::XcreateObject (typeID))
            component->XobjectClone (*copy, true);

        juce::MemoryOutputStream drawing;
        int handles = 1000;
        component->XexportDXF (drawing, { 0, 1000 }, { 0, 0 }, handles);
        XUtility::XgetDXFExportState().imageDefinitions.clear();

        return created;
    }
}

/*
 * Groups the container identifiers of the type table by class name, registers one test container
 * class for each name, then loads the shipped definitions. With both in place, it creates a
 * container for each identifier and checks that it carries the definition with its own number,
 * listed under the expected library kind. The registrations are held until the test ends, because
 * creating the objects depends on them.
 */
#include "model/XDefinitionLibraryManager.h"
#include "model/XTypeIdentifiers.h"
#include "XContainerTestObjects.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

TEST (ContainerDefinitions, EveryFactoryMadeContainerFindsItsShippedDefinition)
{
    // Stand-ins for the container classes of the table, each registered once.
    std::map<juce::String, std::vector<int>> identifiersByClass;

    for (int i = 0; i < XTypeIdentifiers::XgetNumTypeIdentifierRanges(); ++i)
    {
        const auto& row = XTypeIdentifiers::XgetTypeIdentifierRange (i);

        // Both ends of a range count, so a row whose first and last are equal still adds one
        // identifier.
        if (row.kind == XTypeIdentifierKind::object && row.family == XObjectFamily::container)
            for (int id = row.first; id <= row.last; ++id)
                identifiersByClass[row.className].push_back (id);
    }

    std::vector<std::unique_ptr<XScopedClassRegistration>> standIns;

    for (const auto& entry : identifiersByClass)
        standIns.push_back (std::make_unique<XScopedClassRegistration> (entry.first, makePlainCreator<XTestContainer>()));

    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());
    ASSERT_FALSE (identifiersByClass.empty());

    for (const auto& [className, identifiers] : identifiersByClass)
    {
        for (auto id : identifiers)
        {
            auto container = createObjectAs<XNamedContainer> (id);
            ASSERT_NE (container, nullptr) << className << " " << id;
            ASSERT_NE (container->XgetDefinition(), nullptr) << className << " " << id;
            EXPECT_EQ (container->XgetDefinition()->XgetID(), id) << className;

            // The mini panel list covers 210000 to 210005 with both ends included; 210005 is
            // looked up there, while 210006 would be looked up among the containers.
            const auto expectedKind = id >= 210000 && id <= 210005 ? XDefinitionLibraryManager::XkindMiniPanel
                                                                   : XDefinitionLibraryManager::XkindContainer;
            EXPECT_TRUE (XDefinitionLibraryManager::XgetInstance().XgetLibraryDefinitionList (expectedKind).contains (id))
                << className << " " << id;
        }
    }
}

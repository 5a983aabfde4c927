#include "containers/XControlPanelContainer.h"

#include "XContainerTestObjects.h"

namespace
{
    /** Device definitions of both families, with and without the flag, and
        stand-ins for the devices that own panels. */
    struct OwnerFixture
    {
        // The definitions and the class registrations must be in place before a test creates an
        // owner, which is why the fixture is built ahead of the loop over the cases.
        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinDravikDeviceComponentConf_xml",
              "<DEFINITION ID=\"701001\" NAME=\"Rack\" DRAVIK_CTL=\"FALSE\"/>"
              "<DEFINITION ID=\"701008\" NAME=\"Rack 2U\" DRAVIK_CTL=\"TRUE\"/>" },
            { "TavrinHalvoranDeviceComponentConf_xml",
              "<DEFINITION ID=\"700000\" NAME=\"Compact\" DRAVIK_CTL=\"TRUE\"/>"
              "<DEFINITION ID=\"700001\" NAME=\"Compact 2\"/>" },
            { "TavrinSystemComponentConf_xml", "<DEFINITION ID=\"70000\" NAME=\"Amp\"/>" } } };

        XScopedClassRegistration racks { "XDravikDSPDevice", makePlainCreator<XTestNamed>() };
        XScopedClassRegistration compacts { "XHalvoranDSPDevice", makePlainCreator<XTestNamed>() };
        XScopedClassRegistration systemComponents { "XSystemComponent", makePlainCreator<XTestNamed>() };
        PanelFixture panels;
    };
}

TEST (ControlPanelContainer, AsksTheOwningDevicesDefinitionWhetherItTakesRackControls)
{
    struct Case { const char* name; int ownerType; bool expected; };

    const Case cases[] {
        { "rack definition with the flag off", 701001, false },
        { "rack definition with the flag on", 701008, true },
        { "compact definition with the flag on", 700000, true },
        { "compact definition without the flag", 700001, false },
        { "an owner of another kind", 70000, false },
    };

    OwnerFixture fixture;

    for (const auto& c : cases)
    {
        auto owner = createObjectAs<XTestNamed> (c.ownerType);
        ASSERT_NE (owner, nullptr) << c.name;
        // Without this check a definition that failed to load would also give false, and the cases
        // that expect false would pass for the wrong reason.
        ASSERT_NE (owner->XgetDefinition(), nullptr) << c.name;

        auto panel = fixture.panels.makePanel (PanelTypes::pcPanel, owner.get());
        EXPECT_EQ (panel->XownerSupportsDravikControls(), c.expected) << c.name;
    }
}

TEST (ControlPanelContainer, WithoutAnOwningComponentTakesNoRackControls)
{
    OwnerFixture fixture;
    auto panel = fixture.panels.makePanel (PanelTypes::pcPanel);
    EXPECT_FALSE (panel->XownerSupportsDravikControls());

    // A parent that is a bare object has no definition to ask, so it must be answered like no
    // parent at all.
    XBaseObject notAComponent;
    panel->XsetParentObject (&notAComponent);
    EXPECT_FALSE (panel->XownerSupportsDravikControls());
}

/*
 * Tests the two entry points of CompactDesignSupport against a real device: replacing a device's
 * design from a file, and adding a child from a named resource. Each test builds a DesignFixture,
 * whose device starts with one schematic, makes the call, then checks the answer and the device's
 * children. Refusals must leave that first child in place, while a successful replacement leaves
 * one new child.
 */
#include "../compile/XSchematicCompileTestObjects.h"
#include "XFakeTextLookup.h"
#include "XTemporaryFolder.h"

#include "devices/CompactDesignSupport.h"
#include "devices/XHalvoranDSPDevice.h"

namespace
{
    namespace C = CompileTestModules;

    /** A compact DSP device holding one compact schematic, and design files
        of the compact and the rack family. */
    struct DesignFixture
    {
        // The raw pointer is taken before the move hands ownership to the device, so tests can
        // later ask whether the very same object is still the child.
        DesignFixture()
        {
            auto held = XSchematicFixture::loadSchematic (C::compactDocument());
            kept = held.get();
            device.XaddChild (std::move (held));
            saved = compactFile.replaceWithText (C::compactDocument()) && rackFile.replaceWithText (C::rackDocument());
        }

        XFakeTextLookup texts;
        XTemporaryFolder folder;
        // Both paths are built from folder, so folder must stay declared above them.
        juce::File compactFile = folder.getFolder().getChildFile ("compact.xml");
        juce::File rackFile = folder.getFolder().getChildFile ("rack.xml");
        XHalvoranDSPDevice device;
        XBaseObject* kept = nullptr;
        bool saved = false;
    };
}

TEST (CompactDesignSupport, ARefusedDesignKeepsTheChildrenAndReplacesTheMessage)
{
    struct Case
    {
        const char* name;
        const char* fileName;
        const char* expected;
    };

    const Case cases[] = {
        { "a file that is not there", "missing.xml", "message row 260" },
        { "a design of another DSP family", "rack.xml", "message row 261" },
    };

    for (const auto& c : cases)
    {
        DesignFixture fixture;
        ASSERT_NE (fixture.kept, nullptr) << c.name;
        ASSERT_TRUE (fixture.saved) << c.name;
        const auto source = fixture.folder.getFolder().getChildFile (c.fileName);

        // Filled beforehand, so the comparison below shows that the refusal overwrites old text
        // instead of appending to it.
        juce::String message = "earlier text";
        EXPECT_FALSE (CompactDesignSupport::replaceDesignFromFile (fixture.device, fixture.device, source, 0, message))
            << c.name;
        EXPECT_EQ (message, c.expected) << c.name;
        ASSERT_EQ (fixture.device.XgetChildCount(), 1) << c.name;
        int index = 0;
        EXPECT_EQ (fixture.device.XgetNextChild (index), fixture.kept) << c.name;
    }
}

TEST (CompactDesignSupport, ADesignOfTheFamilyBecomesTheOnlyChild)
{
    DesignFixture fixture;
    ASSERT_TRUE (fixture.saved);
    // With a second child present, a replacement that removed just the first one would leave two
    // children and fail the count below.
    fixture.device.XaddChild (XSchematicFixture::loadSchematic (C::compactDocument()));
    ASSERT_EQ (fixture.device.XgetChildCount(), 2);

    juce::String message;
    EXPECT_TRUE (CompactDesignSupport::replaceDesignFromFile (fixture.device, fixture.device, fixture.compactFile, 0,
                                                              message)) << message;
    ASSERT_EQ (fixture.device.XgetChildCount(), 1);
    int index = 0;
    auto* replacement = dynamic_cast<XSchematicContainer*> (fixture.device.XgetNextChild (index));
    ASSERT_NE (replacement, nullptr);
    // Only the address is compared; kept must not be dereferenced once its schematic has been
    // replaced.
    EXPECT_NE (replacement, fixture.kept);
    EXPECT_EQ (replacement->getDSPType(), 0);
}

TEST (CompactDesignSupport, ADocumentThatCannotBeMadeAddsNothing)
{
    struct Case
    {
        const char* name;
        int typeID;
        const char* resource;
    };

    // The last row pairs type 0 with a missing resource, so it does not tell which of the two
    // causes the null answer.
    const Case cases[] = {
        { "no resource name", XSchematicContainer::typeID, "" },
        { "a resource that does not exist", XSchematicContainer::typeID, "no_such_design_xml" },
        { "a type that is no container", 0, "no_such_design_xml" },
    };

    for (const auto& c : cases)
    {
        DesignFixture fixture;
        EXPECT_EQ (CompactDesignSupport::addChildFromResource (fixture.device, fixture.device, c.typeID, c.resource),
                   nullptr) << c.name;
        EXPECT_EQ (fixture.device.XgetChildCount(), 1) << c.name;
    }
}

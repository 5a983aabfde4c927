/*
 * Compares the resources built into the program with the folder they were made from, then checks
 * names that must not be found. A resource's name is derived from its file name, and a lookup
 * returns a pointer and sets a size; one zero byte, not counted in the size, follows the data of a
 * plain file. Package folders are skipped in the byte comparison and checked as zip archives
 * instead. The hash used by the lookup is tested on its own, including two names that share a
 * value.
 */
#include "foundation/XEmbeddedResources.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstring>

namespace
{
    juce::File resourcesFolder()
    {
        return juce::File (HARBORLINE_RESOURCES_DIR);
    }

    // The folder plays no part in the name, so files in different subfolders need different names,
    // also after replacement: "a-b.png" and "a_b.png" both become "a_b_png".
    juce::String resourceNameOf (const juce::File& file)
    {
        return file.getFileName().replaceCharacters (".-", "__");
    }

    // A folder named *.xlsx is a package unpacked: the build zips it into one resource.
    bool isInsidePackageFolder (const juce::File& file)
    {
        // The closing slash limits the match to what lies inside such a folder, and turning
        // backslashes round makes it work with Windows paths.
        return file.getRelativePathFrom (resourcesFolder()).replaceCharacter ('\\', '/').contains (".xlsx/");
    }
}

TEST (EmbeddedResources, SystemDeviceFileIsServedWithATrailingZero)
{
    // Starts at a value no resource can have, so a lookup that left the size alone would show.
    std::int32_t size = -1;
    const auto* data = XEmbeddedResources::XgetNamedResource ("SystemDevice_xml", size);

    ASSERT_NE (data, nullptr);
    ASSERT_GT (size, 0);
    // 39 is the length of the XML declaration, so the comparison stops before the text that
    // follows it.
    EXPECT_EQ (std::strncmp (data, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>", 39), 0);
    EXPECT_EQ (data[size], 0);
    // Equal lengths mean there is no zero byte inside the text, so it can be read as a C string.
    EXPECT_EQ (std::strlen (data), static_cast<size_t> (size));
}

TEST (EmbeddedResources, EveryResourceFileIsServedByteForByte)
{
    const auto files = resourcesFolder().findChildFiles (juce::File::findFiles, true, "*",
                                                         juce::File::FollowSymlinks::no);
    ASSERT_FALSE (files.isEmpty());

    for (const auto& file : files)
    {
        if (file.getFileName().startsWithChar ('.') || isInsidePackageFolder (file))
            continue;

        const auto name = resourceNameOf (file);
        juce::MemoryBlock expected;
        ASSERT_TRUE (file.loadFileAsData (expected)) << file.getFullPathName();

        std::int32_t size = -1;
        const auto* data = XEmbeddedResources::XgetNamedResource (name.toRawUTF8(), size);

        ASSERT_NE (data, nullptr) << name;
        // Has to stop the test on a mismatch, or the comparison below could read past the shorter
        // block.
        ASSERT_EQ (static_cast<size_t> (size), expected.getSize()) << name;
        EXPECT_EQ (std::memcmp (data, expected.getData(), expected.getSize()), 0) << name;
        EXPECT_EQ (data[size], 0) << name << " lacks its trailing zero byte";
    }
}

TEST (EmbeddedResources, PackageFolderIsServedAsAZipOfItsParts)
{
    const auto folders = resourcesFolder().findChildFiles (juce::File::findDirectories, false, "*.xlsx",
                                                           juce::File::FollowSymlinks::no);
    ASSERT_FALSE (folders.isEmpty());

    for (const auto& folder : folders)
    {
        std::int32_t size = -1;
        const auto* data = XEmbeddedResources::XgetNamedResource (resourceNameOf (folder).toRawUTF8(), size);
        ASSERT_NE (data, nullptr) << resourceNameOf (folder);

        // The stream reads the embedded bytes in place, and the archive keeps using the stream, so
        // it has to be declared first and outlive the archive.
        juce::MemoryInputStream in (data, (size_t) size, false);
        juce::ZipFile package (in);
        const auto parts = folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);

        // Hidden parts ("_rels/.rels") belong to the package too; folders are no entries.
        EXPECT_EQ (package.getNumEntries(), parts.size()) << resourceNameOf (folder);

        for (const auto& part : parts)
        {
            // Zip entries are named relative to the package folder, with forward slashes on every
            // platform.
            const auto path = part.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
            const int index = package.getIndexOfFileName (path);
            ASSERT_GE (index, 0) << resourceNameOf (folder) << ": " << path;

            std::unique_ptr<juce::InputStream> entry (package.createStreamForEntry (index));
            ASSERT_NE (entry, nullptr) << path;
            juce::MemoryBlock stored, expected;
            entry->readIntoMemoryBlock (stored);
            part.loadFileAsData (expected);
            EXPECT_EQ (stored, expected) << resourceNameOf (folder) << ": " << path;
        }
    }
}

TEST (EmbeddedResources, NamesOutsideTheTableMiss)
{
    // "SystemDevice_xnM" has the same hash as "SystemDevice_xml" ('m' + 1, 'l' - 31).
    ASSERT_EQ (XEmbeddedResources::XgetResourceNameHash ("SystemDevice_xnM"),
               XEmbeddedResources::XgetResourceNameHash ("SystemDevice_xml"));

    // The colliding name reaches a hash that is in the table, so only comparing the name itself
    // turns it away. The other misses include a different case, one character less or more, and a
    // byte above 127.
    const char* misses[] = { "systemdevice_xml", "SystemDevice.xml", "SystemDevice_xm", "SystemDevice_xml_",
                             "LogoWhiteOnBlack_png", "SystemDevice_xnM", "\xE9" };

    for (const auto* name : misses)
    {
        std::int32_t size = 1234;
        EXPECT_EQ (XEmbeddedResources::XgetNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
}

TEST (EmbeddedResources, NullAndEmptyNamesMissAndClearTheSize)
{
    std::int32_t size = 77;
    EXPECT_EQ (XEmbeddedResources::XgetNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);

    size = -3;
    EXPECT_EQ (XEmbeddedResources::XgetNamedResource ("", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedResources, FileNamesHitAfterDotsAndDashesBecomeUnderscores)
{
    std::int32_t size = 0;
    EXPECT_EQ (XEmbeddedResources::XgetNamedResource ("SystemDevice.xml", size), nullptr);
    // The path need not exist: only its text is used to derive the name.
    EXPECT_NE (XEmbeddedResources::XgetNamedResource (resourceNameOf (juce::File ("/x/SystemDevice.xml")).toRawUTF8(), size), nullptr);
}

TEST (EmbeddedResources, NameHashTakesBytesAsSigned)
{
    struct Case { const char* name; std::uint32_t hash; };
    // Each step multiplies by 31 and adds the next byte: "abc" gives 97 * 31 + 98 = 3105, then
    // 3105 * 31 + 99 = 96354 = 0x17862. A signed byte 0xE9 counts as -23, which wraps to
    // 0xFFFFFFE9.
    const Case cases[] = {
        { "",                 0x00000000u },
        { "a",                0x00000061u },
        { "abc",              0x00017862u },
        { "SystemDevice_xml", 0x38DDE65Du },
        { "\xE9",             0xFFFFFFE9u },
        { "\x80",             0xFFFFFF80u },
        { "a\xFF",            0x00000BBEu },  // 97 * 31 - 1
    };

    for (const auto& c : cases)
        EXPECT_EQ (XEmbeddedResources::XgetResourceNameHash (c.name), c.hash) << "name \"" << c.name << "\"";

    // Keeps the hash usable in constant expressions; losing that stops the build.
    static_assert (XEmbeddedResources::XgetResourceNameHash ("abc") == 0x00017862u);
}

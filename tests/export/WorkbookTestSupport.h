#pragma once

#include "XLogCapture.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace juce
{
    /** Lets a failed check show the texts: "a" | "b". */
    inline void PrintTo (const StringArray& texts, std::ostream* out)
    {
        *out << '"' << texts.joinIntoString ("\" | \"") << '"';
    }
}

/** One entry of a zip package as its central directory lists it. */
struct PackageEntry
{
    juce::String path;
    int method = -1;    // 0 stored, 8 deflated
};

/** The entries the package's central directory lists, in order; empty for data that is no zip. */
std::vector<PackageEntry> listPackageEntries (const juce::MemoryBlock& package);

/** The whole package file, or an empty block. */
juce::MemoryBlock loadPackage (const juce::File& package);

/** The UTF-8 text of one entry, or the empty text when there is no such entry. */
juce::String readPackageEntry (const juce::MemoryBlock& package, const juce::String& path);

/** The package rebuilt with the text of the entry at path replaced by what
    change gives for it, or left out when change gives nothing; the other
    entries stay as they were. */
juce::MemoryBlock rebuildPackage (const juce::MemoryBlock& package, const juce::String& path,
                                  const std::function<std::optional<juce::String> (const juce::String&)>& change);

/** The texts of a shared-string part, in position order, with the character
    references turned back into "&", "<" and ">" (_xHHHH_ escapes stay as written). */
juce::StringArray parseSharedStrings (const juce::String& part);

/** The rows from 8 on of a sheet: each cell's shared string, or a number cell's digits. */
std::vector<juce::StringArray> parseGeneratedRows (const juce::String& sheet, const juce::StringArray& sharedStrings);

/** The settings record pointing at a fresh application data folder, the log
    read from the start of the test, and a folder for the targets. */
class WorkbookTest : public ::testing::Test
{
protected:
    juce::File getTarget (const juce::String& name) const  { return targets.getFolder().getChildFile (name); }

    XSettingsSandbox sandbox;
    XLogCapture log;
    XTemporaryFolder targets;
};

/*
 * Reads and rebuilds zip packages and picks the generated texts out of a workbook's XML parts, for
 * the export tests. The entry listing walks the central directory by hand, because it reports the
 * compression method and the stored paths as they are, while reading and rebuilding go through
 * juce::ZipFile. The two parsers belong together: the shared strings come first, and the row
 * parser then resolves cell indexes against them.
 */
#include "WorkbookTestSupport.h"

namespace
{
    // Zip signatures as little-endian numbers; the sizes below are those of the fixed parts,
    // without the name, extra field and comment that can follow.
    constexpr juce::uint32 endRecordSignature = 0x06054b50;
    constexpr juce::uint32 centralHeaderSignature = 0x02014b50;
    constexpr size_t endRecordSize = 22;
    constexpr size_t centralHeaderSize = 46;

    // Neither reader checks bounds, so callers make sure that the bytes from the given position
    // lie within the block.
    juce::uint32 read32 (const juce::MemoryBlock& b, size_t at)  { return juce::ByteOrder::littleEndianInt (static_cast<const char*> (b.getData()) + at); }
    juce::uint16 read16 (const juce::MemoryBlock& b, size_t at)  { return juce::ByteOrder::littleEndianShort (static_cast<const char*> (b.getData()) + at); }
}

std::vector<PackageEntry> listPackageEntries (const juce::MemoryBlock& package)
{
    std::vector<PackageEntry> entries;

    // Without this check the subtraction below would wrap around, as size_t is unsigned.
    if (package.getSize() < endRecordSize)
        return entries;

    // The writers add no archive comment, so the end record closes the data.
    const size_t end = package.getSize() - endRecordSize;

    if (read32 (package, end) != endRecordSignature)
        return entries;

    // Offset 10 holds the total number of entries and offset 16 the start of the central
    // directory.
    const int count = read16 (package, end + 10);
    size_t at = read32 (package, end + 16);

    // A header's fixed part must end before the end record, so a count that is too high stops the
    // walk and the entries found so far are returned.
    for (int i = 0; i < count && at + centralHeaderSize <= end; ++i)
    {
        // A wrong signature discards the entries already collected, so damaged data counts as no
        // zip.
        if (read32 (package, at) != centralHeaderSignature)
            return {};

        const size_t nameLength = read16 (package, at + 28);
        // Name, extra field and comment follow the fixed part. For "[Content_Types].xml" with
        // neither of the other two, the next header lies 46 + 19 = 65 bytes further on.
        const size_t skip = nameLength + read16 (package, at + 30) + read16 (package, at + 32);
        entries.push_back ({ juce::String::fromUTF8 (static_cast<const char*> (package.getData()) + at + centralHeaderSize,
                                                     (int) nameLength),
                             read16 (package, at + 10) });
        at += centralHeaderSize + skip;
    }

    return entries;
}

juce::MemoryBlock loadPackage (const juce::File& package)
{
    juce::MemoryBlock bytes;
    package.loadFileAsData (bytes);
    return bytes;
}

juce::String readPackageEntry (const juce::MemoryBlock& package, const juce::String& path)
{
    // The stream refers to the package's bytes without copying them, so the block must outlive it.
    juce::MemoryInputStream in (package, false);
    juce::ZipFile zip (in);
    const int index = zip.getIndexOfFileName (path);

    if (index < 0)
        return {};

    std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (index));
    return entry == nullptr ? juce::String() : entry->readEntireStreamAsString();
}

juce::MemoryBlock rebuildPackage (const juce::MemoryBlock& package, const juce::String& path,
                                  const std::function<std::optional<juce::String> (const juce::String&)>& change)
{
    // Each entry passes through a juce::String, so this suits packages made of text parts.
    juce::MemoryInputStream in (package, false);
    juce::ZipFile zip (in);
    juce::ZipFile::Builder builder;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto name = zip.getEntry (i)->filename;
        std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (i));
        auto text = entry->readEntireStreamAsString();

        if (name == path)
        {
            const auto changed = change (text);

            // Skipping the rest of the round leaves the entry out of the new package.
            if (! changed.has_value())
                continue;

            text = *changed;
        }

        // The stream keeps its own copy (the last argument), because the text is gone by the time
        // the builder writes. The builder takes ownership of the stream.
        auto* bytes = new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true);
        // A fixed time, 1 January 1980 with months counted from 0, keeps the clock out of the
        // result.
        builder.addEntry (bytes, 9, name, juce::Time (1980, 0, 1, 0, 0, 0));
    }

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

juce::StringArray parseSharedStrings (const juce::String& part)
{
    // The writer's own layout: each text between "<si><t>" and "</t></si>".
    const juce::String open ("<si><t>"), close ("</t></si>");
    juce::StringArray texts;

    for (int at = part.indexOf (open); at >= 0; at = part.indexOf (at, open))
    {
        at += open.length();
        const int end = part.indexOf (at, close);

        // An unclosed text ends the search; the texts before it are kept.
        if (end < 0)
            break;

        // "&amp;" is turned back last. "&amp;lt;" thus becomes the text "&lt;"; done first, it
        // would go on to become "<".
        texts.add (part.substring (at, end).replace ("&lt;", "<").replace ("&gt;", ">").replace ("&amp;", "&"));
        at = end;
    }

    return texts;
}

std::vector<juce::StringArray> parseGeneratedRows (const juce::String& sheet, const juce::StringArray& sharedStrings)
{
    juce::XmlDocument document (sheet);
    const auto root = document.getDocumentElement();
    std::vector<juce::StringArray> rows;

    if (root == nullptr || root->getChildByName ("sheetData") == nullptr)
        return rows;

    for (const auto* row : root->getChildByName ("sheetData")->getChildWithTagNameIterator ("row"))
    {
        // The rows above 8 are headings; a row without a number reads as 0 and is skipped too.
        if (row->getIntAttribute ("r") < 8)
            continue;

        juce::StringArray cells;

        for (const auto* cell : row->getChildWithTagNameIterator ("c"))
        {
            const auto* valueElement = cell->getChildByName ("v");
            const auto value = valueElement != nullptr ? valueElement->getAllSubText() : juce::String();
            // Type "s" means that the value is a position in the shared strings; other cells give
            // their value as written.
            cells.add (cell->getStringAttribute ("t") == "s" ? sharedStrings[value.getIntValue()] : value);
        }

        rows.push_back (cells);
    }

    return rows;
}

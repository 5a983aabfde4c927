/*
 * Creates a folder with a random name, writes and reads fixture files, and deletes the tree at the
 * end.
 */
#include "XTemporaryFolder.h"

#include <fstream>
#include <sstream>

XTemporaryFolder::XTemporaryFolder()
    : folder (std::filesystem::temp_directory_path() / ("harborline_test_" + juce::Uuid().toString().toStdString()))
{
    std::filesystem::create_directories (folder);
}

XTemporaryFolder::~XTemporaryFolder()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}

std::filesystem::path XTemporaryFolder::addFile (const std::string& relativePath, const std::string& bytes) const
{
    // An absolute relativePath would replace the folder here.
    const auto file = folder / relativePath;
    std::filesystem::create_directories (file.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the path is returned.
    std::ofstream (file, std::ios::binary) << bytes;
    return file;
}

juce::File XTemporaryFolder::writeFile (const juce::String& relativePath, const juce::String& text) const
{
    auto file = getFolder().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return file;
}

std::string XTemporaryFolder::readFile (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

#include "foundation/FileLinks.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
    // As many links as the system itself follows in one path.
    constexpr int maxLinksFollowed = 40;

    fs::path toPath (const juce::File& file)
    {
        return fs::path (file.getFullPathName().toStdString());
    }

    juce::File toFile (const fs::path& path)
    {
        return juce::File (juce::String (path.string()));
    }

    bool isBelow (const fs::path& file, const fs::path& folder)
    {
        auto fileElement = file.begin();

        for (const auto& element : folder)
        {
            // A folder spelled with a trailing separator ends in an empty element.
            if (element.empty())
                continue;

            if (fileElement == file.end() || *fileElement != element)
                return false;

            ++fileElement;
        }

        return fileElement != file.end();
    }
}

juce::File FileLinks::findRealFile (const juce::File& file)
{
    if (file == juce::File())
        return {};

    std::error_code error;
    const auto real = fs::canonical (toPath (file), error);
    return error ? juce::File() : toFile (real);
}

juce::File FileLinks::findRealFileWithin (const juce::File& file, const juce::File& folder)
{
    const auto realFile = findRealFile (file);
    const auto realFolder = findRealFile (folder);

    if (realFile == juce::File() || realFolder == juce::File())
        return {};

    return isBelow (toPath (realFile), toPath (realFolder)) ? realFile : juce::File();
}

juce::File FileLinks::findWriteTarget (const juce::File& file)
{
    if (file == juce::File())
        return {};

    auto path = toPath (file);

    for (int followed = 0;; ++followed)
    {
        std::error_code error;

        if (! fs::is_symlink (fs::symlink_status (path, error)))
            break;

        if (followed == maxLinksFollowed)
            return {};

        const auto target = fs::read_symlink (path, error);

        if (error || target.empty())
            return {};

        path = target.is_absolute() ? target : path.parent_path() / target;
    }

    // The folder is taken as it really is (the link's folder may itself be
    // reached through links); a part of it not made yet is kept as written.
    std::error_code error;
    const auto folder = fs::weakly_canonical (path.parent_path(), error);

    if (error)
        return {};

    const auto name = path.filename();

    if (name.empty() || name == "." || name == "..")
        return findRealFile (toFile (path));

    return toFile (folder / name);
}

// Runs a fuzz target over saved inputs without mutating them, so that the
// normal test build replays every seed and every past finding. Arguments are
// files or folders (searched recursively); a missing folder counts as empty.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
// Weak, so that a target without an initialiser still links; the address is then null, which main
// tests before the call.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv) __attribute__ ((weak));

namespace
{
    bool replayFile (const std::filesystem::path& path)
    {
        std::ifstream stream (path, std::ios::binary);

        if (! stream)
        {
            std::fprintf (stderr, "cannot read %s\n", path.c_str());
            return false;
        }

        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::vector<char> bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
        std::printf ("replaying %s (%zu bytes)\n", path.c_str(), bytes.size());
        // Flushed before the target runs, so that the name of an input that ends the process has
        // already been written.
        std::fflush (stdout);
        LLVMFuzzerTestOneInput (reinterpret_cast<const uint8_t*> (bytes.data()), bytes.size());
        return true;
    }
}

int main (int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize (&argc, &argv);

    size_t replayed = 0;
    bool allRead = true;

    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path (argv[i]);

        if (std::filesystem::is_directory (path))
        {
            std::vector<std::filesystem::path> files;

            for (const auto& entry : std::filesystem::recursive_directory_iterator (path))
                if (entry.is_regular_file())
                    files.push_back (entry.path());

            // Directory iteration has no fixed order; sorting makes runs over the same folder
            // replay in the same order.
            std::sort (files.begin(), files.end());

            for (const auto& file : files)
            {
                // replayFile stands left of the && so that it still runs after an earlier file
                // could not be read.
                allRead = replayFile (file) && allRead;
                ++replayed;
            }
        }
        else if (std::filesystem::exists (path))
        {
            allRead = replayFile (path) && allRead;
            ++replayed;
        }
    }

    std::printf ("replayed %zu inputs\n", replayed);
    // Only an unreadable file gives 1. A path that does not exist is passed over, and a check that
    // aborts in the target ends the process before this line.
    return allRead ? 0 : 1;
}

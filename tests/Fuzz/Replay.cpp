// Replays inputs through one fuzz target's entry point, as libFuzzer does with
// file arguments but without the fuzzer: every file named, and every file
// below a named folder, once, in name order. A reader that crashes, aborts or
// hangs on an input fails the run; so does finding no input at all.
//   fuzz_replay_<target> FILE|FOLDER...
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s FILE|FOLDER...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        std::error_code error;
        if (fs::is_directory(argv[i], error))
        {
            for (auto const& entry : fs::recursive_directory_iterator(argv[i], error))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        }
        else if (fs::is_regular_file(argv[i], error))
        {
            inputs.push_back(argv[i]);
        }
        else
        {
            std::fprintf(stderr, "%s: no such file or folder: %s\n", argv[0], argv[i]);
            return 1;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty())
    {
        std::fprintf(stderr, "%s: no inputs\n", argv[0]);
        return 1;
    }

    LLVMFuzzerInitialize(&argc, &argv);
    for (fs::path const& input : inputs)
    {
        std::ifstream in(input, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Named before it runs, so that the last line of a crashed run says which.
        std::fprintf(stderr, "%s\n", input.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());

    // The targets' scratch files of this process.
    std::string const scratch = "velmora-fuzz-" + std::to_string(getpid());
    std::error_code error;
    for (auto const& entry : fs::directory_iterator("/tmp", error))
        if (entry.path().filename().string().rfind(scratch, 0) == 0)
            fs::remove(entry.path(), error);
    return 0;
}

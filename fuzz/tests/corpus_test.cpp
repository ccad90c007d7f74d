// Every input of the checked-in corpus through its entry, at every commit, without clang: the
// entries stop the process on a broken promise, and the sanitizers of the test build watch.

#include "entries.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace tavro::fuzz {
// Test names and messages show an entry by its name.
void PrintTo(const NamedEntry& entry, std::ostream* out) {
    *out << entry.name;
}
} // namespace tavro::fuzz

namespace {

std::vector<fs::path> CorpusOf(const std::string& entry) {
    std::vector<fs::path> files;
    const fs::path folder = fs::path(TAVRO_FUZZ_DIR) / "corpus" / entry;
    if (fs::is_directory(folder))
        for (const auto& item : fs::directory_iterator(folder))
            if (item.is_regular_file()) files.push_back(item.path());
    std::sort(files.begin(), files.end());
    return files;
}

class Corpus : public ::testing::TestWithParam<tavro::fuzz::NamedEntry> {};

TEST_P(Corpus, EveryInputRunsClean) {
    tavro::fuzz::Initialise();
    const auto files = CorpusOf(GetParam().name);
    ASSERT_GE(files.size(), 5u) << "the corpus of " << GetParam().name << " is missing";
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        GetParam().run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Corpus, ::testing::ValuesIn(tavro::fuzz::Entries()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every class the text-form entry reads has seeds: the first byte of a seed picks its class.
TEST(FuzzCorpus, TextFormSeedsCoverEveryClass) {
    const auto classes = tavro::fuzz::TextFormClasses();
    std::vector<bool> seen(classes.size(), false);
    for (const fs::path& file : CorpusOf("textforms")) {
        std::ifstream in(file, std::ios::binary);
        const int first = in.get();
        if (first >= 0) seen[static_cast<std::size_t>(first) % classes.size()] = true;
    }
    for (std::size_t i = 0; i < classes.size(); ++i)
        EXPECT_TRUE(seen[i]) << classes[i];
}

} // namespace

// A process leaves no scratch file behind, whichever entry made it: the settings entry's
// "TAVRO.INI" once stayed in the temporary folder after every run.
TEST(FuzzCorpus, NoScratchFileOutlivesTheCleanUp) {
    tavro::fuzz::Initialise();
    const std::string settings = "[MainForm]\nTop=10\n";
    tavro::fuzz::AppSettings(reinterpret_cast<const std::uint8_t*>(settings.data()), settings.size());
    tavro::fuzz::RemoveScratchFiles();
    const std::string prefix = "tavro_fuzz_" + std::to_string(::getpid()) + "_";
    for (const auto& item : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_FALSE(item.path().filename().string().starts_with(prefix)) << item.path();
}

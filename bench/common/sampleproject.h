#pragma once
// Project files of a given size for the load and open benchmarks: the sample part with one
// element of every kind, repeated to the size, written once per size into the temporary folder
// and removed by RemoveSampleProjects.

#include "boundset.h"
#include "geometricset.h"
#include "oneofeach.h"
#include "projectfile.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace sampleproject {

// The sample part's elements' lines (its text after the unit line), and how many elements.
struct TSamplePart {
    std::string elements;
    std::size_t count = 0;
};

inline const TSamplePart& Sample() {
    static const TSamplePart sample = [] {
        TBoundSet rig(160, 120);
        AddOneOfEachKind(rig.set);
        std::ostringstream out;
        {
            const TGeometricSet::TViewScope scope(rig.set);
            WriteProject(out, false, rig.set.Elements);
        }
        const std::string text = out.str();
        const std::size_t flagEnd = text.find('\n') + 1;
        return TSamplePart{text.substr(flagEnd), rig.set.Elements.size()};
    }();
    return sample;
}

// The project files written so far, by element count.
inline std::map<std::size_t, std::filesystem::path>& Written() {
    static std::map<std::size_t, std::filesystem::path> files;
    return files;
}

// A project file of about the given number of elements (whole copies of the sample part).
inline const std::filesystem::path& ProjectOf(std::size_t elements) {
    auto& file = Written()[elements];
    if (file.empty()) {
        file = std::filesystem::temp_directory_path() /
               ("tavro_bench_" + std::to_string(::getpid()) + "_" + std::to_string(elements) + ".kdp");
        std::ofstream out(file, std::ios::binary);
        const std::size_t copies = elements / Sample().count;
        // The first line tells the count, as a saved project's does.
        out << ProjectUnitLine(false, copies * Sample().count);
        for (std::size_t n = 0; n < copies; ++n)
            out << Sample().elements;
    }
    return file;
}

inline void RemoveSampleProjects() {
    std::error_code ec;
    for (const auto& [elements, file] : Written())
        std::filesystem::remove(file, ec);
}

} // namespace sampleproject

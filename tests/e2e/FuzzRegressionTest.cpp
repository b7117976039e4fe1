// Inputs the fuzz targets once failed on, replayed through the targets' own entry points:
// each must now load, decode or run without a crash, a leak or a sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzInputs.h"
#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/QtApp.h"

namespace fs = std::filesystem;

namespace {

struct Target {
    const char* Name;  // its folder in tests/fuzz-regressions
    void (*Run)(const uint8_t* data, size_t size);
};

const Target kTargets[] = {
    {"LoaderFuzz", LoaderInput},
    {"PictureFuzz", PictureInput},
    {"RtfFuzz", RtfInput},
    {"ScriptFuzz", ScriptInput},
    {"StateFuzz", StateInput},
};

std::vector<fs::path> Inputs(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzRegressionTest : public GameFixture {
protected:
    void SetUp() override {
        EnsureQtApplication();
        GameFixture::SetUp();
    }
};

TEST_F(FuzzRegressionTest, SavedInputsRunCleanly) {
    const fs::path root = fs::path(KESSARY_SOURCE_DIR) / "tests" / "fuzz-regressions";
    size_t replayed = 0;
    for (const Target& target : kTargets) {
        for (const fs::path& input : Inputs(root / target.Name)) {
            SCOPED_TRACE(input.string());
            const std::string bytes = ReadFile(input);
            target.Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0u);
}

}  // namespace

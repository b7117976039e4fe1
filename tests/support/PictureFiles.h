// Picture files for the readers' tests: a folder of them per test, and the pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

// A fresh folder for the test's picture files, removed after it; Qt is ready.
class PictureFiles : public ::testing::Test {
protected:
    PictureFiles();
    ~PictureFiles() override;

    // Writes bytes as the file name and gives its path.
    std::string File(const std::string& name, const std::string& bytes) const;
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

// The pixels of a picture, top row first.
std::vector<WinColor> Pixels(const Bitmap& b);

// One character per pixel, a line per row: '.' white, 'P' red (the pen's colour of the
// canvas tests), 'B' blue (their brush's), '?' anything else.
std::string Art(const Bitmap& b);

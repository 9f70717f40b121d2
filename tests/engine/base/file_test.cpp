/*
 * Writes files into a temporary folder and reads them back whole, checking content, the size limit
 * and the reported errors. The result is an optional string, so an empty file and a failed read
 * stay distinct.
 */
#include "engine/base/file.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "support/temp_folder.h"

namespace bw {
namespace {

TEST(ReadWholeFile, ReadsEveryByteOfFilesOfAnySize) {
    test::TempFolder folder("read-whole-file");
    std::string big(300 * 1024 + 7, '\0');  // past one read's worth, with NULs and high bytes
    // 131 is odd, so each run of 256 indexes produces every byte value once.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 131 % 256);
    for (const std::string& content : {std::string(), std::string("a\r\nb\0c", 6), big}) {
        const auto file = folder.write("f.bin", content);
        EXPECT_EQ(readWholeFile(file), content) << content.size() << " bytes";
    }
}

TEST(ReadWholeFile, AFileOverTheLimitReadsOneByteMoreThanIt) {
    test::TempFolder folder("read-whole-file");
    const auto file = folder.write("f.txt", std::string(100, 'x'));
    EXPECT_EQ(readWholeFile(file, 100)->size(), 100u);
    // The extra byte tells a cut file from one that fits: a size above the limit means there was
    // more.
    EXPECT_EQ(readWholeFile(file, 99)->size(), 100u);
    EXPECT_EQ(readWholeFile(file, 10)->size(), 11u);
    // A device without an end is read only up to the limit.
    EXPECT_EQ(readWholeFile("/dev/zero", 1000), std::string(1001, '\0'));
}

TEST(ReadWholeFile, WhatCannotBeReadGivesNothingAndSaysWhy) {
    test::TempFolder folder("read-whole-file");
    std::error_code error;
    EXPECT_FALSE(readWholeFile(folder.path() / "missing.txt", error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(readWholeFile(folder.path(), error));  // a folder
    EXPECT_EQ(error, std::errc::is_a_directory);
    // The error still holds the folder's failure here, so a successful read has to clear it.
    EXPECT_EQ(readWholeFile(folder.write("f.txt", "x"), error), "x");
    EXPECT_FALSE(error);
}

}  // namespace
}  // namespace bw

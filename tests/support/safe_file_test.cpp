// The one way files a user names are written: owner-only, complete or not at all, never through a planted link.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/safe_file.h"

namespace vendrox {
namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "safe-file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // Every name in the folder: nothing is left behind but what a case made.
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(folder))
            all.push_back(entry.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }

    fs::path folder;
};

TEST_F(SafeFileTest, WritesANewFileOwnerOnly)
{
    const ::mode_t previous = ::umask(0);
    std::string error;
    const fs::path target = folder / "export.txt";
    const bool written = writeFileSafely(target.string(), "data\n", false, error);
    ::umask(previous);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(contents(target), "data\n");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(names(), std::vector<std::string>{"export.txt"});
}

// A link at the target, to a file or to nowhere yet, is refused whether replacing was asked for or not: the file it
// leads to is untouched and nothing is created where it leads.
TEST_F(SafeFileTest, ALinkAtTheTargetIsRefusedAndWhatItLeadsToIsUntouched)
{
    const fs::path notes = folder / "notes.txt";
    put(notes, "my notes\n");
    struct Case
    {
        const char* name;
        fs::path leadsTo;
        bool replace;
    };
    const Case cases[] = {
        {"to a file, replacing", notes, true},
        {"to a file, not replacing", notes, false},
        {"to no file yet", folder / "Vendrox.db", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = folder / "kari.pdf";
        fs::create_symlink(c.leadsTo, target);
        std::string error;
        EXPECT_FALSE(writeFileSafely(target.string(), "%PDF\n", c.replace, error));
        EXPECT_NE(error.find(target.string()), std::string::npos) << error;
        EXPECT_NE(error.find("symbolsk lenke"), std::string::npos) << error;
        EXPECT_EQ(contents(notes), "my notes\n");
        EXPECT_FALSE(fs::exists(folder / "Vendrox.db"));
        EXPECT_TRUE(fs::is_symlink(target));
        fs::remove(target);
        EXPECT_EQ(names(), std::vector<std::string>{"notes.txt"});
    }
}

// A link or a file planted while the file is being written: the rename does not go through the link, and a file
// is replaced only when the user asked for that.
TEST_F(SafeFileTest, WhatAppearsAtTheTargetWhileWritingIsNotWrittenThrough)
{
    const fs::path notes = folder / "notes.txt";
    put(notes, "my notes\n");
    const fs::path target = folder / "export.txt";
    struct Case
    {
        const char* name;
        bool plantLink;
        bool replace;
        SafeFileStatus status;
        const char* targetHolds; // after the commit, read through the target's name
    };
    const Case cases[] = {
        {"link, replacing", true, true, SafeFileStatus::TargetIsSymlink, "my notes\n"},
        {"link, not replacing", true, false, SafeFileStatus::TargetIsSymlink, "my notes\n"},
        {"file, not replacing", false, false, SafeFileStatus::TargetExists, "theirs\n"},
        {"file, replacing", false, true, SafeFileStatus::Done, "ours\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SafeFileWriter writer;
        ASSERT_EQ(writer.open(target.string(), c.replace), SafeFileStatus::Done) << writer.error();
        ASSERT_EQ(::write(writer.fd(), "ours\n", 5), 5);
        if (c.plantLink)
            fs::create_symlink(notes, target);
        else
            put(target, "theirs\n");
        EXPECT_EQ(writer.commit(), c.status) << writer.error();
        EXPECT_EQ(contents(target), c.targetHolds);
        EXPECT_EQ(contents(notes), "my notes\n");
        EXPECT_EQ(names(), (std::vector<std::string>{"export.txt", "notes.txt"}));
        fs::remove(target);
    }
}

TEST_F(SafeFileTest, ACancelledOrAbandonedFileLeavesNothingBehind)
{
    const fs::path target = folder / "export.txt";
    put(target, "old\n");
    {
        SafeFileWriter writer;
        ASSERT_EQ(writer.open(target.string(), true), SafeFileStatus::Done);
        ASSERT_EQ(::write(writer.fd(), "new\n", 4), 4);
        EXPECT_EQ(fs::path(writer.temporaryPath()).parent_path(), folder);
    }
    EXPECT_EQ(contents(target), "old\n");
    EXPECT_EQ(names(), std::vector<std::string>{"export.txt"});

    SafeFileWriter writer;
    EXPECT_EQ(writer.open(target.string(), false), SafeFileStatus::TargetExists);
    EXPECT_EQ(writer.open((folder / "missing" / "x.txt").string(), true), SafeFileStatus::Failed);
    EXPECT_NE(writer.error().find("missing"), std::string::npos) << writer.error();
}

} // namespace
} // namespace vendrox

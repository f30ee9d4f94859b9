/*
 * Tests the marks file's line format, how stored marks match URIs, and replace_file with the
 * reading helpers. parse_marks splits bytes into raw entries, and format_marks joins them with a
 * line feed after each. Matching, whether by contains or through MarkSet's collation keys, finds
 * only exact, valid entries. The ReplaceFile fixture gives each test a private directory made by
 * g_mkdtemp and removes it after.
 */
#include "catalogue/text_rules.h"
#include "marks/mark_file.h"
#include "marks/mark_set.h"
#include "support/files.h"
#include "support/ustring_printer.h"

#include <chrono>
#include <filesystem>
#include <glib.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace quillon::marks {
namespace {

TEST(MarkFormat, RoundTripKeepsEveryByte)
{
  // Six lines, including one ending in a carriage return, an empty one, a repeat and one that is
  // not UTF-8. Each is kept raw, neither trimmed nor merged, so writing back gives identical
  // bytes.
  const std::string bytes =
    "urn:a\r\n\nurn:b\nurn:a\nbad \xff\xfe utf8\nurn:last\n";
  const auto entries = parse_marks(bytes);
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].raw(), "urn:a\r");
  EXPECT_EQ(entries[1].raw(), "");
  EXPECT_EQ(entries[3].raw(), "urn:a");
  EXPECT_EQ(entries[4].raw(), "bad \xff\xfe utf8");
  EXPECT_EQ(format_marks(entries), bytes);
}

TEST(MarkFormat, LastLineNeedsNoLineFeedAndEmptyFileIsEmpty)
{
  EXPECT_TRUE(parse_marks("").empty());
  // A final line without a line feed is still an entry, and format_marks adds the missing line
  // feed. A lone line feed is one empty entry.
  const auto entries = parse_marks("urn:a\nurn:b");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1], "urn:b");
  EXPECT_EQ(format_marks(entries), "urn:a\nurn:b\n");
  EXPECT_EQ(parse_marks("\n").size(), 1u);
  EXPECT_EQ(format_marks({}), "");
}

TEST(MarkMembership, InvalidOrDifferentEntriesMatchNothing)
{
  // A trailing carriage return or leading invalid bytes keep an entry from matching its URI.
  const std::vector<Glib::ustring> marks = { "urn:a\r",
                                             "\xff\xfeurn:b",
                                             "urn:c" };
  EXPECT_FALSE(contains(marks, "urn:a"));
  EXPECT_FALSE(contains(marks, "urn:b"));
  EXPECT_TRUE(contains(marks, "urn:c"));
  const MarkSet set(marks);
  EXPECT_FALSE(set.contains_key(collation_key("urn:a")));
  EXPECT_TRUE(set.contains_key(collation_key("urn:c")));
}

class ReplaceFile : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // g_mkdtemp rewrites the XXXXXX in place, hence a writable string copied to directory only
    // afterwards.
    std::string pattern = fs::temp_directory_path() / "quillon-marks-XXXXXX";
    ASSERT_TRUE(g_mkdtemp(pattern.data()));
    directory = pattern;
  }
  void TearDown() override { fs::remove_all(directory); }

  fs::path directory;
};

TEST_F(ReplaceFile, CreatesMissingDirectoriesPrivately)
{
  const fs::path file = directory / "config" / "deeper" / "quillon.conf";
  const Result<> saved = replace_file(file, "urn:a\n");
  ASSERT_TRUE(saved) << saved.reason();
  EXPECT_EQ(test::read_file(file), "urn:a\n");
  struct stat info;
  ASSERT_EQ(stat((directory / "config").c_str(), &info), 0);
  // replace_file creates missing parents, and they get mode 0700.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ReplaceFile, KeepsModeAndWritesThroughSymbolicLinks)
{
  const fs::path real = directory / "kept" / "marks";
  fs::create_directories(real.parent_path());
  test::write_file(real, "old\n");
  // The symbolic link is followed: the target gets the new text and keeps its 0640 mode, and the
  // link itself stays a link.
  fs::permissions(real, fs::perms(0640));
  const fs::path link = directory / "quillon.conf";
  fs::create_symlink(real, link);
  const Result<> saved = replace_file(link, "new\n");
  ASSERT_TRUE(saved) << saved.reason();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(test::read_file(real), "new\n");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
  // Nothing is left beside the file.
  EXPECT_EQ(std::distance(fs::directory_iterator(real.parent_path()),
                          fs::directory_iterator()),
            1);
}

TEST_F(ReplaceFile, RemovesOnlyItsOwnOldLeftovers)
{
  const fs::path file = directory / "quillon.conf";
  // Only old regular files named after the target plus a dot and six characters are removed.
  // Shorter suffixes, other stems, fresh files and symbolic links stay.
  const auto place = [&](const std::string& name, bool old) {
    test::write_file(directory / name, "partial");
    if (old)
      fs::last_write_time(directory / name,
                          fs::file_time_type::clock::now() -
                            std::chrono::minutes(5));
  };
  place("quillon.conf.Ab3xY9", true);  // a save killed midway
  place("quillon.conf.Zz9aB1", false); // a save under way
  place("quillon.conf.old", true);
  place("quillon.back.Ab3xY9", true);
  place("quillon.conf.Ab3xY", true);
  fs::create_symlink("quillon.conf.old", directory / "quillon.conf.Lnk123");
  const Result<> saved = replace_file(file, "urn:a\n");
  ASSERT_TRUE(saved) << saved.reason();
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(directory))
    left.insert(entry.path().filename());
  EXPECT_EQ(left,
            (std::set<std::string>{ "quillon.conf",
                                    "quillon.conf.Zz9aB1",
                                    "quillon.conf.old",
                                    "quillon.back.Ab3xY9",
                                    "quillon.conf.Ab3xY",
                                    "quillon.conf.Lnk123" }));
}

TEST_F(ReplaceFile, ReadErrorsAreReported)
{
  // A missing path and a directory both fail with a non-empty reason.
  for (const fs::path& path : { directory / "missing", directory }) {
    const Result<std::string> read = read_file(path);
    ASSERT_FALSE(read) << path;
    EXPECT_FALSE(read.reason().empty()) << path;
  }
  EXPECT_TRUE(path_exists(directory));
  EXPECT_FALSE(path_exists(directory / "missing"));
}

} // namespace
} // namespace quillon::marks

// The owner of file descriptors: each descriptor is closed once, by
// whoever holds it last.

#include "common/posix_io.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace quillon {
namespace {

bool
is_open(int fd)
{
  return fcntl(fd, F_GETFD) != -1;
}

TEST(FileDescriptorTest, ClosingReleasingAndListingHandOverOwnership)
{
  FileDescriptor read_end;
  FileDescriptor write_end;
  ASSERT_TRUE(open_pipe(read_end, write_end));
  EXPECT_NE(fcntl(read_end.get(), F_GETFD) & FD_CLOEXEC, 0);
  // A checked close empties the holder: the reader meets the end at once.
  const int written = write_end.get();
  EXPECT_EQ(write_end.close_checked(), 0);
  EXPECT_FALSE(write_end);
  EXPECT_FALSE(is_open(written));
  std::string text;
  EXPECT_TRUE(read_all(read_end.get(), text));
  EXPECT_EQ(text, "");

  // Released, the descriptor outlives the holder.
  const int released = read_end.release();
  EXPECT_FALSE(read_end);
  EXPECT_TRUE(is_open(released));
  // A listing of something that is no directory closes what it was given.
  EXPECT_FALSE(list_directory(FileDescriptor(released)));
  EXPECT_FALSE(is_open(released));

  // A listing owns the directory's descriptor and closes it.
  const std::string here = std::filesystem::temp_directory_path().string();
  FileDescriptor directory(open(here.c_str(), O_RDONLY | O_DIRECTORY));
  const int listed = directory.get();
  ASSERT_TRUE(directory);
  {
    const Listing listing = list_directory(std::move(directory));
    ASSERT_TRUE(listing);
    EXPECT_EQ(dirfd(listing.get()), listed);
    EXPECT_TRUE(is_open(listed));
  }
  EXPECT_FALSE(is_open(listed));
}

} // namespace
} // namespace quillon

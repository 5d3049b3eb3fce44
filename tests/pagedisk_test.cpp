// Tests of the page's disk: the program's data files opened, examined, read and closed as the C
// library's calls would, and the errors each call answers with.
#include "hosts/web/pagedisk.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Ten bytes long: the piece sizes 1, 3, 10 and 11 in the reading test are chosen around this
// length.
const std::vector<unsigned char> kDriver = {'E', 'B', 'G', 'D', 1, 2, 3, 4, 5, 6};
const std::vector<unsigned char> kFont = {'E', 'B', 'S', 'F'};

// GoogleTest builds a new fixture for each test, so descriptors left open and files added or
// removed in one test do not reach the next.
class PageDiskTest : public testing::Test {
 protected:
  PageDiskTest() {
    disk.Add("EGAVGA.BGI", kDriver);
    disk.Add("LITT.CHR", kFont);
  }

  // The rest of the open file Fd, read into Count buffers of Piece bytes a call.
  std::string ReadAll(int fd, size_t piece, size_t count = 1) {
    std::string all;
    for (;;) {
      std::vector<std::string> buffers(count, std::string(piece, '\0'));
      std::vector<iovec> vectors;
      // The vectors point into the strings of buffers, which must not be resized or moved until
      // Read has filled them.
      for (std::string& buffer : buffers) vectors.push_back({buffer.data(), buffer.size()});
      const ssize_t read = disk.Read(fd, vectors);
      EXPECT_GE(read, 0);
      // Zero is the end of the file; a negative error also ends the loop, after the check above
      // has recorded it, so a failing Read cannot spin here.
      if (read <= 0) return all;
      for (const std::string& buffer : buffers) all += buffer;
      // The buffers were appended whole, so the unfilled tail is cut off. With ten bytes, piece 3
      // and count 2, the second call reads 4 of 6: all grows to 12 and loses 2.
      all.resize(all.size() - (piece * count - static_cast<size_t>(read)));
    }
  }

  PageDisk disk;
};

std::string AsText(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(PageDiskTest, OpensAFileOfTheCurrentDirectoryByEachOfItsPaths) {
  for (const char* path : {"EGAVGA.BGI", "/EGAVGA.BGI", "./EGAVGA.BGI"}) {
    const int fd = disk.Open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, PageDisk::kFirstDescriptor) << path;
    EXPECT_EQ(ReadAll(fd, 4096), AsText(kDriver)) << path;
    EXPECT_EQ(disk.Close(fd), 0) << path;
  }
}

TEST_F(PageDiskTest, OpenRefusesWhatIsNotThereAndWriting) {
  struct Case {
    const char* path;
    int flags, error;
  };
  // Names match by case and with their folder, and an empty path is ENOENT. The writing cases name
  // a file that is there, so EROFS cannot be mistaken for a missing file.
  for (const Case& c : {Case{"SANS.CHR", O_RDONLY, ENOENT}, Case{"egavga.bgi", O_RDONLY, ENOENT},
                        Case{"fonts/LITT.CHR", O_RDONLY, ENOENT}, Case{"", O_RDONLY, ENOENT},
                        Case{"LITT.CHR", O_WRONLY, EROFS}, Case{"LITT.CHR", O_RDWR, EROFS}}) {
    EXPECT_EQ(disk.Open(c.path, c.flags), -c.error) << c.path << " " << c.flags;
  }
}

TEST_F(PageDiskTest, StatTellsARegularFileOfItsSize) {
  const int fd = disk.Open("LITT.CHR", O_RDONLY);
  struct stat info {};
  // Set to a value Stat must overwrite: the zero expected below shows that nothing of the caller's
  // old contents stays.
  info.st_ino = 99;
  ASSERT_EQ(disk.Stat(fd, info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_TRUE(info.st_mode & S_IRUSR);
  EXPECT_EQ(info.st_size, static_cast<off_t>(kFont.size()));
  EXPECT_EQ(info.st_ino, 0u);
}

TEST_F(PageDiskTest, ReadsInPiecesAcrossBuffersToTheEnd) {
  // Pieces that end inside the file and past it, and several buffers in one call.
  for (const size_t piece : {1, 3, 10, 11}) {
    // Three buffers of 3 take nine bytes, then the last one; one buffer of 10 ends exactly at the
    // end of the file, and 11 runs past it.
    for (const size_t count : {1, 2, 3}) {
      const int fd = disk.Open("EGAVGA.BGI", O_RDONLY);
      EXPECT_EQ(ReadAll(fd, piece, count), AsText(kDriver)) << piece << " x " << count;
      disk.Close(fd);
    }
  }
}

TEST_F(PageDiskTest, EachDescriptorReadsOnItsOwn) {
  const int first = disk.Open("EGAVGA.BGI", O_RDONLY);
  const int second = disk.Open("EGAVGA.BGI", O_RDONLY);
  EXPECT_NE(first, second);
  // The first descriptor is read to its end before the second starts; a shared position would
  // leave the second nothing.
  EXPECT_EQ(ReadAll(first, 4), AsText(kDriver));
  EXPECT_EQ(ReadAll(second, 7), AsText(kDriver));
}

TEST_F(PageDiskTest, ACallOnADescriptorNotOpenIsRefused) {
  const int fd = disk.Open("LITT.CHR", O_RDONLY);
  ASSERT_EQ(disk.Close(fd), 0);
  char byte = 0;
  const iovec buffer{&byte, 1};
  struct stat info {};
  // A descriptor just closed, the standard streams' numbers, a negative one, one not yet given out
  // and one far too large.
  for (const int bad : {fd, 0, 1, 2, -1, fd + 1, 1 << 30}) {
    EXPECT_EQ(disk.Read(bad, {&buffer, 1}), -EBADF) << bad;
    EXPECT_EQ(disk.Stat(bad, info), -EBADF) << bad;
    EXPECT_EQ(disk.Close(bad), -EBADF) << bad;
  }
  // A descriptor closed is given again.
  EXPECT_EQ(disk.Open("LITT.CHR", O_RDONLY), fd);
}

TEST_F(PageDiskTest, DescriptorsAndFilesRunOut) {
  std::vector<int> open;
  for (size_t i = 0; i < PageDisk::kMostOpen; ++i) open.push_back(disk.Open("LITT.CHR", O_RDONLY));
  EXPECT_EQ(disk.Open("LITT.CHR", O_RDONLY), -EMFILE);
  disk.Close(open[1]);
  // Every other descriptor is taken, so the one just closed is the only one that can be given.
  EXPECT_EQ(disk.Open("LITT.CHR", O_RDONLY), open[1]);

  // Two files are on the disk; another of the same name takes its place.
  EXPECT_TRUE(disk.Add("LITT.CHR", kDriver));
  EXPECT_FALSE(disk.Add("", kFont));
  // The counts below rest on this: two files from the fixture and two more fill the disk, so
  // ONE.MORE would be a fifth.
  static_assert(PageDisk::kMostFiles == 4);
  for (const char* name : {"TRIP.CHR", "GOTH.CHR"}) EXPECT_TRUE(disk.Add(name, kFont)) << name;
  EXPECT_FALSE(disk.Add("ONE.MORE", kFont));
  EXPECT_EQ(disk.Open("ONE.MORE", O_RDONLY), -ENOENT);
  // All descriptors are in use again, so one is freed for the open below, which must find the
  // replaced contents.
  disk.Close(open[0]);
  EXPECT_EQ(ReadAll(disk.Open("LITT.CHR", O_RDONLY), 64), AsText(kDriver));
}

TEST_F(PageDiskTest, AFileTakenOffCannotBeOpenedButStaysReadableWhereOpen) {
  const int fd = disk.Open("EGAVGA.BGI", O_RDONLY);
  disk.Remove("EGAVGA.BGI");
  disk.Remove("NOSUCH.BGI");
  EXPECT_EQ(disk.Open("EGAVGA.BGI", O_RDONLY), -ENOENT);
  EXPECT_EQ(ReadAll(fd, 4096), AsText(kDriver));
  EXPECT_GE(disk.Open("LITT.CHR", O_RDONLY), PageDisk::kFirstDescriptor);
}

}  // namespace

/*
 * These tests fix the shared behaviour of the memory, file and read-only memory streams. Read may
 * return fewer bytes than asked for, while ReadBuffer either fills the request or raises; seeks
 * return the new absolute position. File tests use a temporary folder and close the writing stream
 * before the file is read back, so the check sees what reached the disk.
 */
#include "platform/streaming/Streams.h"

#include <sys/stat.h>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

using namespace streaming;

TEST(MemoryStream, ReadsWritesAndSeeks) {
  TMemoryStream m;
  m.WriteBuffer("hello world");
  EXPECT_EQ(m.Size(), 11);
  EXPECT_EQ(m.Position(), 11);
  m.SetPosition(6);
  char buf[8] = {};
  // From position 6 only 5 of the 11 bytes are left, so the count is 5 and not an error. At the
  // end the next call returns 0.
  EXPECT_EQ(m.Read(buf, 8), 5);
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(m.Read(buf, 8), 0);
  EXPECT_EQ(m.Seek(-5, TSeekOrigin::soEnd), 6);
  // Six bytes written at position 6 overwrite the last five and extend the stream by one, to 12.
  m.WriteBuffer("WORLD!");
  EXPECT_EQ(m.Bytes(), "hello WORLD!");
  // Writing past the end fills the gap with zeros.
  m.Seek(2, TSeekOrigin::soEnd);
  m.WriteBuffer("x");
  // The seek went to 14, so bytes 12 and 13 are zeros and "x" makes 15. The explicit length keeps
  // those zeros in the expected string.
  EXPECT_EQ(m.Bytes(), std::string("hello WORLD!\0\0x", 15));
  EXPECT_EQ(m.TakeBytes().size(), 15u);
  EXPECT_EQ(m.Size(), 0);
}

TEST(MemoryStream, ShortReadRaisesReadError) {
  TMemoryStream m(std::string("abc"));
  char buf[4];
  EXPECT_THROW_MSG(m.ReadBuffer(buf, 4), rtl::EReadError, "Stream read error");
  // Where a failed read leaves the position is not relied on, so it is set again.
  m.SetPosition(0);
  m.ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST(FileStream, WritesAndReadsBackAFile) {
  fwtest::TempDir dir;
  std::string name = dir.file("a.bin");
  {
    TFileStream out(name, TFileStream::Mode::fmCreate);
    // The zero and the line feed must pass through unchanged. The space after \x00 is needed: "b"
    // is a hex digit and would otherwise join the escape.
    out.WriteBuffer(std::string("\xFF\x0A\x00 bytes", 9));
    EXPECT_EQ(out.Size(), 9);
  }
  EXPECT_EQ(fwtest::readFile(name), std::string("\xFF\x0A\x00 bytes", 9));
  TFileStream in(name, TFileStream::Mode::fmOpenRead);
  in.SetPosition(4);
  char buf[5];
  in.ReadBuffer(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "bytes");
  EXPECT_THROW_MSG(in.ReadBuffer(buf, 1), rtl::EReadError, "Stream read error");
  // A stream opened for reading cannot be written.
  EXPECT_THROW_MSG(in.WriteBuffer("x"), rtl::EWriteError, "Stream write error");
  EXPECT_EQ(ReadFileBytes(name), std::string("\xFF\x0A\x00 bytes", 9));
}

TEST(FileStream, OpenAndCreateErrorsNameThePath) {
  fwtest::TempDir dir;
  std::string missing = dir.file("missing.dfm");
  EXPECT_THROW_MSG(TFileStream(missing, TFileStream::Mode::fmOpenRead), rtl::EFOpenError,
                   "Cannot open file \"" + missing + "\". No such file or directory");
  // On POSIX systems opening a folder for reading can succeed, so the error has to be raised
  // explicitly.
  EXPECT_THROW_MSG(ReadFileBytes(dir.path().string()), rtl::EFOpenError,
                   "Cannot open file \"" + dir.path().string() + "\". Is a directory");
  std::string inMissingFolder = dir.file("no/such/folder.dfm");
  EXPECT_THROW_MSG(TFileStream(inMissingFolder, TFileStream::Mode::fmCreate), rtl::EFCreateError,
                   "Cannot create file \"" + inMissingFolder + "\". No such file or directory");
}

TEST(FileStream, CreateTruncatesAnExistingFile) {
  fwtest::TempDir dir;
  std::string name = dir.write("f.txt", "a long old content");
  // Without truncation the file would read "newong old content".
  WriteFileBytes(name, "new");
  EXPECT_EQ(fwtest::readFile(name), "new");
}

TEST(FileStream, CopyFromCopiesTheWholeSource) {
  TMemoryStream src(std::string(100000, 'q'));
  src.SetPosition(500);
  TMemoryStream dst;
  // A count of 0 means the whole source from its start, whatever its position, so starting at 500
  // still copies all 100000 bytes.
  EXPECT_EQ(dst.CopyFrom(src, 0), 100000);
  EXPECT_EQ(dst.Bytes(), src.Bytes());
  src.SetPosition(10);
  dst.Clear();
  dst.CopyFrom(src, 3);
  EXPECT_EQ(dst.Bytes(), "qqq");
}

TEST(ReadOnlyMemoryStream, ReadsTheCallersBytesAndRefusesWrites) {
  std::string bytes = "abcdef";
  TReadOnlyMemoryStream m(bytes);
  EXPECT_EQ(m.Size(), 6);
  m.Seek(-2, TSeekOrigin::soEnd);
  char buf[4];
  EXPECT_EQ(m.Read(buf, 4), 2);
  EXPECT_EQ(std::string(buf, 2), "ef");
  m.SetPosition(1);
  m.ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "bcd");
  // The previous read ended at position 4, leaving two bytes for a request of three.
  EXPECT_THROW_MSG(m.ReadBuffer(buf, 3), rtl::EReadError, "Stream read error");
  EXPECT_THROW_MSG(m.WriteBuffer("x"), rtl::EWriteError, "Stream write error");
  EXPECT_EQ(bytes, "abcdef");
}
